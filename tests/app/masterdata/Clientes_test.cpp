#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "masterdata/Clientes.h"
#include "masterdata/Medidas.h"

namespace {

TEST(LimpiarCadena, CleansAsTheStoredDataAlwaysWas) {
  const struct {
    const char* entrada;
    const char* esperado;
    bool tabuladorABlanco;
  } casos[] = {
      {"  Ana   María  Pérez; O'Neil  ", "Ana  María Pérez, O´Neil", false},
      {"uno\tdos\r\ntres\n", "unodostres", false},
      {"uno\tdos", "uno dos", true},
      {"uno\t\tdos", "uno dos", true},
      {"a     b", "a b", false},      // five blanks: one
      {"a       b", "a  b", false},   // seven blanks: the passes leave two
      {"\t x \t", "x", false},
      {"", "", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(LimpiarCadena(QString::fromUtf8(c.entrada), c.tabuladorABlanco), QString::fromUtf8(c.esperado))
        << c.entrada;
  EXPECT_EQ(LimpiarCadena(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("ab"));
}

class ClientesTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  qint32 Nuevo(const QString& codigo) {
    Clientes c;
    c.setcodigo(codigo);
    c.setCliente(QStringLiteral("Cliente ") + codigo);
    c.setFechaAlta(QDateTime(QDate(2024, 2, 29), QTime(13, 5)));
    EXPECT_TRUE(c.Grabar());
    return c.Id();
  }
  void CrearVentas() {
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE IF NOT EXISTS Ventas (Id INTEGER PRIMARY KEY, Id_Cliente INTEGER, Status TEXT, "
                                    "Comprobante TEXT)"));
  }
  QString ruta;
};

TEST_F(ClientesTest, EveryColumnRoundTripsAndNullsTakeTheLoadDefaults) {
  const qint32 id = Nuevo(QStringLiteral("00001"));
  Clientes c;
  ASSERT_TRUE(c.Cargar(id));
  EXPECT_EQ(c.FechaAlta(), QDateTime(QDate(2024, 2, 29), QTime(13, 5)));
  c.setEmail(QStringLiteral(" ventas@ejemplo.mx "));
  c.setId_Uso_CFDI(3);
  c.setNotas(QStringLiteral("línea 1\r\nlínea 2"));
  ASSERT_TRUE(c.Grabar());
  Clientes d;
  ASSERT_TRUE(d.Cargar(id));
  EXPECT_EQ(d.Email(), QStringLiteral("ventas@ejemplo.mx"));
  EXPECT_EQ(d.Id_Uso_CFDI(), 3);
  EXPECT_EQ(d.Notas(), QStringLiteral("línea 1línea 2"));

  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo) VALUES (50, 'N')"));
  ASSERT_TRUE(d.Cargar(50));
  EXPECT_EQ(d.Notas(), QString());
  EXPECT_EQ(d.Id_Uso_CFDI(), 0);
  EXPECT_EQ(d.FechaAlta(), QDateTime(kAhoraDePrueba.date(), QTime(0, 0)));
}

TEST_F(ClientesTest, NextCodeProposalReadsTheLargestId) {
  Clientes c;
  EXPECT_EQ(c.GetSiguienteIdCliente(), 1);
  Nuevo(QStringLiteral("A"));
  const qint32 b = Nuevo(QStringLiteral("B"));
  EXPECT_EQ(c.GetSiguienteIdCliente(), b + 1);
  ASSERT_TRUE(c.Cargar(b));
  ASSERT_TRUE(c.Borrar());
  EXPECT_EQ(c.GetSiguienteIdCliente(), b) << "it reads the table, not the database's counter";
}

TEST_F(ClientesTest, DeletingTheOnlyCustomerLeavesAnEmptyRecordRegisteredToday) {
  const qint32 id = Nuevo(QStringLiteral("A"));
  Clientes c;
  ASSERT_TRUE(c.Cargar(id));
  ASSERT_TRUE(c.Borrar());
  EXPECT_EQ(c.Id(), 0);
  EXPECT_EQ(c.Cliente(), QString());
  EXPECT_EQ(c.FechaAlta().date(), kAhoraDePrueba.date());
}

TEST_F(ClientesTest, ActiveStampedInvoicesBlockTheDeletion) {
  CrearVentas();
  const qint32 a = Nuevo(QStringLiteral("A"));
  const qint32 b = Nuevo(QStringLiteral("B"));
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Status, Comprobante) VALUES "
                                  "(%1, 'ACTIVO', 'FACTURA'), (%1, 'ACTIVO', 'FACTURA'), (%1, 'CANCELADO', 'FACTURA'),"
                                  "(%2, 'ACTIVO', 'NOTA DE VENTA'), (%2, 'CANCELADO', 'FACTURA')")
                       .arg(a)
                       .arg(b));
  Clientes c;
  ASSERT_TRUE(c.Cargar(a));
  EXPECT_FALSE(c.Borrar());
  EXPECT_EQ(c.Id(), a);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Para el cliente seleccionado existen  2 facturas timbradas y "
                                                           "no puede borrarse de la base de datos."));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Operación Cancelada"));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_FALSE(GestorBD->EnTransaccion());
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("2"));

  ASSERT_TRUE(c.Cargar(b));
  dialogos->Limpiar();
  EXPECT_FALSE(c.Borrar()) << "sales notes and cancelled invoices name the customer too";
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("Para el cliente seleccionado existen  2 comprobantes (notas de venta, facturas, recibos de "
                           "pago o notas de crédito) y no puede borrarse de la base de datos."));
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("2"));
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("5"));
}

TEST_F(ClientesTest, ReceiptsAndCreditNotesCountAmongTheDocumentsThatBlock) {
  CrearVentas();
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE IF NOT EXISTS Recibos (Id INTEGER PRIMARY KEY, Id_Factura INTEGER);"
                                  "CREATE TABLE IF NOT EXISTS Notas_de_Creditos (Id INTEGER PRIMARY KEY, Id_Venta INTEGER)"));
  const qint32 a = Nuevo(QStringLiteral("A"));
  const qint32 libre = Nuevo(QStringLiteral("B"));
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Status, Comprobante) VALUES "
                                  "(10, %1, 'CANCELADO', 'FACTURA');"
                                  "INSERT INTO Recibos (Id_Factura) VALUES (10), (10);"
                                  "INSERT INTO Notas_de_Creditos (Id_Venta) VALUES (10)")
                       .arg(a));
  Clientes c;
  ASSERT_TRUE(c.Cargar(a));
  EXPECT_FALSE(c.Borrar());
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("Para el cliente seleccionado existen  4 "
                                                                        "comprobantes")))
      << dialogos->Mostrados()[0].texto.toStdString();
  ASSERT_TRUE(c.Cargar(libre));
  EXPECT_TRUE(c.Borrar()) << "a customer without documents is deleted";
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("1"));
}

TEST_F(ClientesTest, WithoutSalesTablesEveryCustomerCanBeDeleted) {
  // A database made before the sales tables existed, and so before the customers' triggers that
  // keep the sales' counts by day.
  SqlDirecto(ruta, QStringLiteral("DROP TABLE IF EXISTS Ventas_Detalles; DROP TABLE IF EXISTS Recibos; "
                                  "DROP TABLE IF EXISTS Notas_de_Creditos; DROP TABLE IF EXISTS Ventas; "
                                  "DROP TRIGGER IF EXISTS Clientes_PorDia_Alta; DROP TRIGGER IF EXISTS Clientes_PorDia_Baja; "
                                  "DROP TRIGGER IF EXISTS Clientes_PorDia_Cambio"));
  const qint32 a = Nuevo(QStringLiteral("A"));
  Clientes c;
  ASSERT_TRUE(c.Cargar(a));
  EXPECT_TRUE(c.Borrar());
  EXPECT_TRUE(Clientes::ComprobantesDelCliente(a).Vacio());
  EXPECT_TRUE(Clientes::ConceptosDelCliente(a).Vacio());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST(Medidas, TextSettersOnlyReplaceTheApostrophe) {
  Medidas m;
  m.setcodigo(QStringLiteral(" kg "));
  m.setMedida(QStringLiteral("Kilo's;\tgramo  "));
  EXPECT_EQ(m.codigo(), QStringLiteral(" kg "));
  EXPECT_EQ(m.Medida(), QStringLiteral("Kilo´s;\tgramo  "));
}

} // namespace
