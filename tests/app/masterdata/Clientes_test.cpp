/*
 * Exercises the customer record Clientes, its text cleaner LimpiarCadena and the setters of
 * Medidas against a scratch database. ClientesTest opens that database before each test; Nuevo
 * saves customers through the class, while SqlDirecto writes and ConsultaDirecta reads by path, so
 * rows can be planted or checked without going through the code under test. The deletion tests
 * plant sales, receipts and credit notes, call Borrar and read the refusal from the scripted
 * dialogs. The count test changes sales step by step through GestorBD and compares the kept counts
 * with the rows actually read.
 */
#include "../support/EntornoPrueba.h"

#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "masterdata/Clientes.h"
#include "masterdata/Medidas.h"

namespace {

// Cleaning turns a semicolon into a comma and an apostrophe into an acute accent, trims the ends
// and drops line breaks. Tabs vanish unless the second argument is true, when they become blanks
// and are squeezed with the rest. Runs of blanks are not fully collapsed: three leave two and five
// leave one. The expected values fix that uneven result, so a simpler "one blank between words"
// would fail here.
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
  // The zero character needs a check apart from the table, because a const char* entry would end
  // at it. It is dropped without leaving a blank.
  EXPECT_EQ(LimpiarCadena(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("ab"));
}

class ClientesTest : public EntornoPrueba {
protected:
  // The base class is set up first; the path is kept so that tests can reach the file behind the
  // class's back.
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  // Saves a customer through a fresh object and returns the id it received. The check inside is
  // EXPECT and not ASSERT because ASSERT can only be used in functions returning void; after a
  // failed save the caller therefore still runs on with whatever Id() holds.
  qint32 Nuevo(const QString& codigo) {
    Clientes c;
    c.setcodigo(codigo);
    c.setCliente(QStringLiteral("Cliente ") + codigo);
    c.setFechaAlta(QDateTime(QDate(2024, 2, 29), QTime(13, 5)));
    EXPECT_TRUE(c.Grabar());
    return c.Id();
  }
  // IF NOT EXISTS leaves a Ventas table that is already there as it is, with its own columns.
  // Tests that call this should name their columns in INSERT and keep to the four listed here, so
  // that they work with either table.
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
  // A second object does the reading, so the values compared come from the database and not from
  // what c still holds in memory.
  Clientes d;
  ASSERT_TRUE(d.Cargar(id));
  EXPECT_EQ(d.Email(), QStringLiteral("ventas@ejemplo.mx"));
  EXPECT_EQ(d.Id_Uso_CFDI(), 3);
  // The setter cleans the text: the line break goes and nothing takes its place, so the two lines
  // run together. The blanks round the e-mail address go in the same way.
  EXPECT_EQ(d.Notas(), QStringLiteral("línea 1línea 2"));

  // Writing the row directly gives it nothing but an id and a code, a state that saving through
  // Nuevo would not produce.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo) VALUES (50, 'N')"));
  ASSERT_TRUE(d.Cargar(50));
  EXPECT_EQ(d.Notas(), QString());
  EXPECT_EQ(d.Id_Uso_CFDI(), 0);
  // A missing registration date loads as the test clock's day at midnight, without the clock's
  // time of day.
  EXPECT_EQ(d.FechaAlta(), QDateTime(kAhoraDePrueba.date(), QTime(0, 0)));
}

TEST_F(ClientesTest, NextCodeProposalReadsTheLargestId) {
  Clientes c;
  // An empty table proposes 1, not 0 or an error.
  EXPECT_EQ(c.GetSiguienteIdCliente(), 1);
  Nuevo(QStringLiteral("A"));
  const qint32 b = Nuevo(QStringLiteral("B"));
  EXPECT_EQ(c.GetSiguienteIdCliente(), b + 1);
  ASSERT_TRUE(c.Cargar(b));
  ASSERT_TRUE(c.Borrar());
  // With A as 1 and B as 2, the proposal is 3 while both exist; once B is deleted the largest id
  // is 1 and the proposal falls back to 2, which is b again. A counter that remembers used ids
  // would still say 3.
  EXPECT_EQ(c.GetSiguienteIdCliente(), b) << "it reads the table, not the database's counter";
}

TEST_F(ClientesTest, DeletingTheOnlyCustomerLeavesAnEmptyRecordRegisteredToday) {
  const qint32 id = Nuevo(QStringLiteral("A"));
  Clientes c;
  ASSERT_TRUE(c.Cargar(id));
  ASSERT_TRUE(c.Borrar());
  // With no customer left, the object must not keep the deleted data: the id is 0, the name is
  // empty and the date is the test clock's day.
  EXPECT_EQ(c.Id(), 0);
  EXPECT_EQ(c.Cliente(), QString());
  EXPECT_EQ(c.FechaAlta().date(), kAhoraDePrueba.date());
}

TEST_F(ClientesTest, ActiveStampedInvoicesBlockTheDeletion) {
  CrearVentas();
  const qint32 a = Nuevo(QStringLiteral("A"));
  const qint32 b = Nuevo(QStringLiteral("B"));
  // Customer a gets two active invoices and a cancelled one; customer b gets an active sales note
  // and a cancelled invoice, so b has documents but no active invoice. The first arg fills all
  // three %1 markers, the second both %2.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Status, Comprobante) VALUES "
                                  "(%1, 'ACTIVO', 'FACTURA'), (%1, 'ACTIVO', 'FACTURA'), (%1, 'CANCELADO', 'FACTURA'),"
                                  "(%2, 'ACTIVO', 'NOTA DE VENTA'), (%2, 'CANCELADO', 'FACTURA')")
                       .arg(a)
                       .arg(b));
  Clientes c;
  ASSERT_TRUE(c.Cargar(a));
  EXPECT_FALSE(c.Borrar());
  // After a refusal the object still holds the same customer, so the window can go on showing it.
  EXPECT_EQ(c.Id(), a);
  // ASSERT stops the test here if no dialog was shown, since the next lines index the list.
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  // The number is 2 although a has three sales: the cancelled invoice is left out of this message.
  // The two blanks before the number belong to the expected text.
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Para el cliente seleccionado existen  2 facturas timbradas y "
                                                           "no puede borrarse de la base de datos."));
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Operación Cancelada"));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  // A refused deletion must not leave its transaction open, or later work on the same manager
  // would fall inside it.
  EXPECT_FALSE(GestorBD->EnTransaccion());
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("2"));

  ASSERT_TRUE(c.Cargar(b));
  // The list is emptied so that index 0 is the message of the second attempt.
  dialogos->Limpiar();
  EXPECT_FALSE(c.Borrar()) << "sales notes and cancelled invoices name the customer too";
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("Para el cliente seleccionado existen  2 comprobantes (notas de venta, facturas, recibos de "
                           "pago o notas de crédito) y no puede borrarse de la base de datos."));
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("2"));
  // All five sales are still there: neither attempt removed a customer's documents before
  // refusing.
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("5"));
}

TEST_F(ClientesTest, ReceiptsAndCreditNotesCountAmongTheDocumentsThatBlock) {
  CrearVentas();
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE IF NOT EXISTS Recibos (Id INTEGER PRIMARY KEY, Id_Factura INTEGER);"
                                  "CREATE TABLE IF NOT EXISTS Notas_de_Creditos (Id INTEGER PRIMARY KEY, Id_Venta INTEGER)"));
  const qint32 a = Nuevo(QStringLiteral("A"));
  const qint32 libre = Nuevo(QStringLiteral("B"));
  // The sale gets the fixed id 10 so that the receipts and the credit note can point at it; they
  // reach the customer through the sale, having no customer column of their own. The invoice is
  // cancelled, so the message about active invoices does not come first. The total is 1 invoice +
  // 2 receipts + 1 credit note = 4.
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

// The customer window's two counts are kept by the database as sales and lines come, change and
// go (through the program's connection, whose foreign keys take a deleted sale's lines with it):
// after each change each count is the number of rows its grid reads, and the last rows read from
// the end are the list's own last rows.
TEST_F(ClientesTest, TheWindowsCountsFollowEverySaleAndLine) {
  const qint32 a = Nuevo(QStringLiteral("A"));
  const qint32 b = Nuevo(QStringLiteral("B"));
  // Counts by reading the rows themselves, up to 1000. A missing query gives -1, which can match
  // no expected count.
  const auto filas = [](const std::optional<Consulta>& q) {
    return q ? TramoDeConsulta(*q, 0, 1000).Filas() : -1;
  };
  // The steps build on one another, so their order matters and each row of numbers is the state
  // after its change. Documents leave out cancelled invoices, but lines of cancelled sales still
  // count: after the second step A has 2 documents (10 and 12) and 3 lines, Z of cancelled sale 11
  // among them. Deleting sale 11 later takes Z along, so A's lines drop from 2 to 1. A sale whose
  // customer becomes NULL leaves both counts.
  const struct {
    const char* cambio;
    int documentosA, lineasA, documentosB, lineasB;
  } pasos[] = {
      {"INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Status) VALUES "
       "(10, %1, '2024-01-02', 'FACTURA', 'A', 1, 'ACTIVO'), (11, %1, '2024-01-02', 'FACTURA', 'A', 2, 'CANCELADO'), "
       "(12, %1, '2024-01-01', 'NOTA DE VENTA', NULL, 1, 'ACTIVO')",
       2, 0, 0, 0},
      {"INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (10, 'X'), (10, 'Y'), (11, 'Z')", 2, 3, 0, 0},
      {"UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 10", 1, 3, 0, 0},
      {"UPDATE Ventas SET Id_Cliente = %2 WHERE Id = 12", 0, 3, 1, 0},
      {"INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (12, 'W')", 0, 3, 1, 1},
      {"UPDATE Ventas_Detalles SET Id_Venta = 12 WHERE Codigo = 'Y'", 0, 2, 1, 2},
      {"UPDATE Ventas SET Status = 'ACTIVO' WHERE Id = 11", 1, 2, 1, 2},
      {"DELETE FROM Ventas WHERE Id = 11", 0, 1, 1, 2},
      {"DELETE FROM Ventas_Detalles WHERE Codigo = 'W'", 0, 1, 1, 1},
      {"UPDATE Ventas SET Id_Cliente = NULL WHERE Id = 12", 0, 1, 0, 0},
      {"UPDATE Ventas SET Id_Cliente = %2, Status = 'ACTIVO' WHERE Id IN (10, 12)", 0, 0, 2, 2},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.cambio);
    QString sql = QString::fromLatin1(p.cambio);
    // Uses replace and not arg, because arg fills the lowest marker present: in a step that has
    // only %2, the first arg would put customer a where b belongs.
    sql.replace(QStringLiteral("%1"), QString::number(a)).replace(QStringLiteral("%2"), QString::number(b));
    {
      Conexion c(*GestorBD);
      ASSERT_TRUE(GestorBD->EjecutarSQL(sql));
    }
    // Both customers are checked after each step, so a sale that moves must leave one count as
    // well as enter the other.
    for (const auto& [id, documentos, lineas] : {std::tuple{a, p.documentosA, p.lineasA}, std::tuple{b, p.documentosB, p.lineasB}}) {
      const auto comprobantes = Clientes::ConsultaComprobantesDelCliente(id);
      const auto conceptos = Clientes::ConsultaConceptosDelCliente(id);
      ASSERT_TRUE(comprobantes && conceptos);
      EXPECT_EQ(ContarFilas(*comprobantes), documentos) << "customer " << id;
      EXPECT_EQ(filas(comprobantes), documentos) << "customer " << id;
      EXPECT_EQ(ContarFilas(*conceptos), lineas) << "customer " << id;
      EXPECT_EQ(filas(conceptos), lineas) << "customer " << id;
    }
  }
  // The last page read backwards: the same rows as the end of the list read forwards.
  const auto conceptos = Clientes::ConsultaConceptosDelCliente(b);
  const Recordset todo = TramoDeConsulta(*conceptos, 0, 1000);
  // Asks for one row from position 1 and passes the total, 2, which is b's number of lines after
  // the last step. Knowing the total is what lets the row be read from the end.
  const Recordset ultima = TramoDeConsulta(*conceptos, 1, 1, 2);
  ASSERT_EQ(ultima.Filas(), 1);
  EXPECT_EQ(ultima.Campo(0, QStringLiteral("Codigo")).Texto(), todo.Campo(1, QStringLiteral("Codigo")).Texto());
  // Y comes first because its sale is older, although sale 10 and its line X were inserted before.
  // Ordering by id would give X.
  EXPECT_EQ(todo.Campo(0, QStringLiteral("Codigo")).Texto(), QStringLiteral("Y")) << "by date: sale 12 of 2024-01-01 first";
}

// The triggers sit on Clientes, so dropping the sales tables would not remove them; left in place,
// they would still name the missing tables and make the saving or deleting of a customer fail.
TEST_F(ClientesTest, WithoutSalesTablesEveryCustomerCanBeDeleted) {
  // A database made before the sales tables existed, and so before the customers' triggers that
  // keep the sales' counts by day and their short pieces (of the totals with any decimals).
  SqlDirecto(ruta, QStringLiteral("DROP TABLE IF EXISTS Ventas_Detalles; DROP TABLE IF EXISTS Recibos; "
                                  "DROP TABLE IF EXISTS Notas_de_Creditos; DROP TABLE IF EXISTS Ventas; "
                                  "DROP TRIGGER IF EXISTS Clientes_PorDia_Alta; DROP TRIGGER IF EXISTS Clientes_PorDia_Baja; "
                                  "DROP TRIGGER IF EXISTS Clientes_PorDia_Cambio; DROP TRIGGER IF EXISTS Clientes_Cortas_Alta; "
                                  "DROP TRIGGER IF EXISTS Clientes_Cortas_Baja; DROP TRIGGER IF EXISTS Clientes_Cortas_Cambio; "
                                  "DROP TRIGGER IF EXISTS Clientes_CortasDecimales_Alta; "
                                  "DROP TRIGGER IF EXISTS Clientes_CortasDecimales_Baja; "
                                  "DROP TRIGGER IF EXISTS Clientes_CortasDecimales_Cambio"));
  const qint32 a = Nuevo(QStringLiteral("A"));
  Clientes c;
  ASSERT_TRUE(c.Cargar(a));
  EXPECT_TRUE(c.Borrar());
  // The two lists come back empty when their tables are missing, and no error dialog appears.
  EXPECT_TRUE(Clientes::ComprobantesDelCliente(a).Vacio());
  EXPECT_TRUE(Clientes::ConceptosDelCliente(a).Vacio());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// Unlike the customer's text, these setters keep outer blanks, tabs and semicolons; the apostrophe
// alone becomes an acute accent.
TEST(Medidas, TextSettersOnlyReplaceTheApostrophe) {
  Medidas m;
  m.setcodigo(QStringLiteral(" kg "));
  m.setMedida(QStringLiteral("Kilo's;\tgramo  "));
  EXPECT_EQ(m.codigo(), QStringLiteral(" kg "));
  EXPECT_EQ(m.Medida(), QStringLiteral("Kilo´s;\tgramo  "));
}

} // namespace
