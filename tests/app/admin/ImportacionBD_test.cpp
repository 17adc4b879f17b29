/*
 * Checks the import of units, items, customers, the issuer's data and the certificates and folios
 * from a foreign database into the working one. Each case opens a working database of its own,
 * describes the source table by table in a fake source, runs one import method, and then looks at
 * two results: the summary text told to the user and the rows stored, read back by direct SQL.
 * Rows that cannot be taken must be named in the summary without stopping the others, while a
 * failed write must leave the table as it was. Running numbers must not fall below the working
 * ones. Values are built with the short helpers for integers, texts and Nulls, so that a column's
 * type can differ from row to row.
 */
#include "../support/EntornoPrueba.h"
#include "../support/FuenteFalsa.h"

#include "admin/ImportacionBD.h"
#include "core/ManejadorBD.h"
#include "masterdata/Articulos.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "records/Folios.h"

#include <QFile>

namespace {

// The order matters: Cliente() fills its row by position in this list (0 Id, 1 Codigo, 2 Cliente,
// 3 RFC, 4 Calle, 13 Pais, 21 FechaAlta). A column inserted in the middle shifts those indexes.
const QStringList kColumnasClientes{"Id",        "Codigo",    "Cliente", "RFC",    "Calle",   "NumExterior", "NumInterior",
                                    "Localidad", "Colonia",   "Referencia", "Municipio", "Estado", "CP", "Pais",
                                    "Telefono",  "celular",   "Fax",     "Email",  "url",     "Notas",       "Contacto",
                                    "FechaAlta"};

// Also read by position: the issuer tests set 0 Id, 1 Nombre, 2 RFC, 14 UltimaNotaDeVenta, 16
// InicioAnioFiscal and 18 MaximoFacturacionAnual, and leave the rest Null.
const QStringList kColumnasEmpresa{"Id",        "Nombre",      "RFC",         "Calle",     "NumExterior", "NumInterior", "Colonia",
                                   "Localidad", "Referencia",  "Municipio",   "Estado",    "Pais",        "CP",          "Leyenda",
                                   "UltimaNotaDeVenta", "SerieNotasDeVenta", "InicioAnioFiscal", "FinAnioFiscal",
                                   "MaximoFacturacionAnual", "MaximoPorFactura", "email", "telefono", "fax", "curp", "logo",
                                   "SucCalle",  "SucColonia",  "SucLocalidad", "SucEstado", "SucMunicipio", "SucPais", "SucCP"};

// A customer row: code, name, street (may be Null), the rest Null but RFC, country and date.
std::vector<ValorFuente> Cliente(qint64 id, ValorFuente codigo, ValorFuente nombre, ValorFuente calle = N()) {
  // Sized from the column list, so the row is as wide as its table and a column added at the end
  // is simply Null here.
  std::vector<ValorFuente> f(static_cast<size_t>(kColumnasClientes.size()), N());
  f[0] = E(id);
  f[1] = codigo;
  f[2] = nombre;
  f[3] = T("XAXX010101000");
  f[4] = calle;
  f[13] = T("México");
  f[21] = ValorFuente::DeFecha(QDateTime(QDate(2015, 3, 4), QTime(0, 0)));
  return f;
}

// Gives each case a working database without units and a source whose tables exist but are empty.
// A case declares again, with rows, only the table it is about.
class ImportacionTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    base = AbrirBaseDePrueba();
    // The template's own units aside: each case says what the working database holds.
    SqlDirecto(base, "DELETE FROM Medidas");
    fuente.Tabla("Medidas", {"Id", "Codigo", "Medida"});
    fuente.Tabla("Articulos", {"Id", "ClaveProdServ", "ClaveUnidad", "Codigo", "Articulo", "Precio", "Unidad"});
    fuente.Tabla("Clientes", kColumnasClientes);
    fuente.Tabla("ventas", {"Id"});
  }
  // Returns the text of whatever the query yields, not just counts; most cases join several rows
  // into one string with it.
  QString Contar(const char* sql) { return ConsultaDirecta(base, QString::fromLatin1(sql)); }

  QString base;
  FuenteFalsa fuente;
};

// Of the five source rows two are inserted. PZA is already in the working table and keeps its name
// "Pieza", kg equals the KG inserted two rows' worth earlier in the same run because letter case
// is ignored, and the row without a code is reported. KG and LT remain, hence the 2.
TEST_F(ImportacionTest, UnidadesSoloLasQueFaltanYCadaLineaCuentaLasInsertadas) {
  SqlDirecto(base, "INSERT INTO Medidas (Codigo, Medida) VALUES ('PZA', 'Pieza')");
  fuente.Tabla("Medidas", {"Id", "Codigo", "Medida"},
               {{E(1), T("PZA"), T("Pieza vieja")},
                {E(2), T("KG"), T("Kilogramo")},
                {E(3), T("kg"), T("otro kilo")},  // the code just inserted, in other letters
                {E(4), T("LT"), N()},             // a Null name becomes empty
                {E(5), N(), T("sin código")}});
  ImportacionBD i(fuente);
  i.ImportarUnidadesDeMedidas();
  EXPECT_EQ(Contar("SELECT group_concat(Codigo || '=' || Medida, ';') FROM (SELECT * FROM Medidas ORDER BY Id)"),
            QStringLiteral("PZA=Pieza;KG=Kilogramo;LT="));
  EXPECT_TRUE(i.Resumen().startsWith(QStringLiteral(" 2 Unidades de medidas importadas\r\n"))) << i.Resumen().toStdString();
  EXPECT_TRUE(i.Resumen().contains(QStringLiteral("codigo no tiene valor"))) << i.Resumen().toStdString();

  // A second import finds every code and inserts nothing.
  ImportacionBD otra(fuente);
  // A new object, so that its summary tells of this run alone and the count can be checked at its
  // very start.
  otra.ImportarUnidadesDeMedidas();
  EXPECT_TRUE(otra.Resumen().startsWith(QStringLiteral(" 0 Unidades de medidas importadas\r\n")));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM Medidas"), QStringLiteral("3"));
}

// A1 and A4 go in, A2 and A3 are refused and explained. The code of A3 has 51 letters, one over
// the limit of 50, so the row is left out rather than the code cut short. Nulls in the keys and
// the unit do not keep A4 out: its unit is stored as an empty text. Its real price 0.125 becomes
// 1250 ten-thousandths, while the 123456 of A1, already in that scale, is 12.3456.
TEST_F(ImportacionTest, ConceptosConPrecioExactoYLosValoresQueNoCabenSeInforman) {
  const QString largo(51, u'X');
  fuente.Tabla("Articulos", {"Id", "ClaveProdServ", "ClaveUnidad", "Codigo", "Articulo", "Precio", "Unidad"},
               {{E(1), T("01010101"), T("H87"), T("A1"), T("Tornillo"), ValorFuente::DeImporte(123456), T("PZA")},
                {E(2), T("01010101"), T("H87"), T("A2"), T("Tuerca"), T("doce pesos"), T("PZA")},
                {E(3), T("01010101"), T("H87"), ValorFuente::DeTexto(largo), T("Arandela"), E(3), T("PZA")},
                {E(4), N(), N(), T("A4"), T("Clavo"), ValorFuente::DeReal(0.125), N()}});
  ImportacionBD i(fuente);
  i.ImportarConceptos();
  const QString r = i.Resumen();
  EXPECT_TRUE(r.startsWith(QStringLiteral(" 2 Conceptos de facturación importados\r\n"))) << r.toStdString();
  EXPECT_TRUE(r.contains(QStringLiteral("«A2»"))) << r.toStdString();
  EXPECT_TRUE(r.contains(QStringLiteral("precio trae el texto «doce pesos»"))) << r.toStdString();
  EXPECT_TRUE(r.contains(QStringLiteral("tiene 51 caracteres (el máximo es 50)"))) << r.toStdString();
  // Prices in ten-thousandths exactly; VAT and quantity 0; the unit's code as the source held it.
  EXPECT_EQ(Contar("SELECT group_concat(Codigo || ':' || Precio || ':' || IVA || ':' || Cantidad || ':' || Unidad, ';') "
                   "FROM (SELECT * FROM Articulos ORDER BY Id)"),
            QStringLiteral("A1:123456:0:0:PZA;A4:1250:0:0:"));
}

// C1 exists and keeps its stored name; the second C2 loses to the first one inserted in this run;
// C3 has no name, which is required, and is reported. The code of the last row is the integer 44
// and is stored as the text "44". That leaves two customers imported.
TEST_F(ImportacionTest, ClientesNulosComoVaciosDuplicadosYExistentes) {
  SqlDirecto(base, "INSERT INTO Clientes (Codigo, Cliente) VALUES ('C1', 'Ya estaba')");
  fuente.Tabla("Clientes", kColumnasClientes,
               {Cliente(1, T("C1"), T("Otro nombre")), Cliente(2, T("C2"), T("Ana Pérez"), N()),
                Cliente(3, T("C2"), T("Duplicado")), Cliente(4, T("C3"), N()),
                Cliente(5, E(44), T("Código numérico"), T("Juárez 5"))});
  ImportacionBD i(fuente);
  i.ImportarClientes();
  const QString r = i.Resumen();
  EXPECT_TRUE(r.startsWith(QStringLiteral(" 2 clientes importados\r\n"))) << r.toStdString();
  EXPECT_TRUE(r.contains(QStringLiteral("«C3» no importado: cliente no tiene valor"))) << r.toStdString();
  // Each column that may be Null goes through ifnull, because in SQLite joining a Null with ||
  // makes the whole text Null and group_concat would then skip that customer silently.
  EXPECT_EQ(Contar("SELECT group_concat(Codigo || '|' || Cliente || '|' || ifnull(Calle, '') || '|' || ifnull(Id_Uso_CFDI, '') || "
                   "'|' || ifnull(FechaAlta, ''), ';') "
                   "FROM (SELECT * FROM Clientes ORDER BY Id)"),
            QStringLiteral("C1|Ya estaba|||;C2|Ana Pérez||0|2015-03-04 00:00:00;44|Código numérico|Juárez 5|0|2015-03-04 00:00:00"));
}

// A write that fails midway undoes the whole copy: the working table is as it was.
TEST_F(ImportacionTest, UnaFallaAMitadNoDejaMediaTabla) {
  SqlDirecto(base, "INSERT INTO Clientes (Codigo, Cliente) VALUES ('C0', 'Antes')");
  // The trigger aborts on the 30th of the 50 rows, after 29 inserts have gone through, so only a
  // rollback of the whole copy can bring the table back to C0 alone.
  SqlDirecto(base, "CREATE TRIGGER falla BEFORE INSERT ON Clientes WHEN NEW.Codigo = 'C30' "
                   "BEGIN SELECT RAISE(ABORT, 'falla de prueba'); END");
  std::vector<std::vector<ValorFuente>> filas;
  for (int n = 1; n <= 50; ++n) {
    const QByteArray c = "C" + QByteArray::number(n);
    filas.push_back(Cliente(n, T(c.constData()), T("Cliente")));
  }
  fuente.Tabla("Clientes", kColumnasClientes, filas);
  const QString antes = Contar("SELECT group_concat(Id || Codigo, ',') FROM Clientes");
  ImportacionBD i(fuente);
  i.ImportarClientes();
  EXPECT_EQ(Contar("SELECT group_concat(Id || Codigo, ',') FROM Clientes"), antes);
  EXPECT_TRUE(i.Resumen().contains(QStringLiteral("No se importaron los clientes: la base de datos de trabajo quedó como estaba")))
      << i.Resumen().toStdString();
  // The program works on afterwards: the next copy is written.
  SqlDirecto(base, "DROP TRIGGER falla");
  // The same import object is used again: the failed copy must not leave a transaction open that
  // would hinder the next one.
  fuente.Tabla("Medidas", {"Id", "Codigo", "Medida"}, {{E(1), T("KG"), T("Kilo")}});
  i.ImportarUnidadesDeMedidas();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM Medidas WHERE Codigo = 'KG'"), QStringLiteral("1"));
}

// Adds a source Folios table with the single row, Id 1, that the certificates import reads. The
// sales note series is fixed at NV; the rest is given by each case.
class FoliosImportadosTest : public ImportacionTest {
protected:
  void Fuente(qint64 factura, qint64 nota, const char* serie, const QString& cer, const QString& key, const char* clave) {
    fuente.Tabla("Folios",
                 {"Id", "UltimoFolioFactura", "UltimoFolioNotaDeVenta", "SerieFactura", "SerieNotaDeVenta", "Archivo_Cer",
                  "Archivo_Key", "clave"},
                 {{E(1), E(factura), E(nota), T(serie), T("NV"), ValorFuente::DeTexto(cer), ValorFuente::DeTexto(key), T(clave)}});
  }
};

// With the source table empty the summary still opens with its usual heading, so the heading alone
// does not prove that anything was written. The stored row is compared before and after; quote()
// keeps a Null apart from an empty text.
TEST_F(FoliosImportadosTest, SinFilaUnoNoEscribeNada) {
  fuente.Tabla("Folios", {"Id", "UltimoFolioFactura", "UltimoFolioNotaDeVenta", "SerieFactura", "SerieNotaDeVenta",
                          "Archivo_Cer", "Archivo_Key", "clave"});
  const QString antes = Contar("SELECT quote(SerieFactura) || UltimoFolioFactura || quote(clave) FROM Folios");
  ImportacionBD i(fuente);
  i.ImportarCertificadosYFolios();
  EXPECT_TRUE(i.Resumen().startsWith(QStringLiteral("Configuración de certificados y folios importados\r\n")));
  EXPECT_EQ(Contar("SELECT quote(SerieFactura) || UltimoFolioFactura || quote(clave) FROM Folios"), antes);
}

// The counters: the higher of the imported and the working one, and never a folio already issued.
TEST_F(FoliosImportadosTest, LosContadoresNuncaBajanNiRepitenUnFolioEmitido) {
  // The counter left is the greatest of the three numbers, and the summary warns when that is not
  // the imported one. With 250 imported, 120 in the working row and invoice 300 issued, it stays
  // at 300 and warns; with 500 against 120 it takes 500 and says nothing.
  const struct {
    qint64 importado;
    int contadorDeTrabajo;
    int emitido;  // an invoice of series B already issued with this folio (0: none)
    qint32 queda;
    bool avisa;
  } casos[] = {
      {500, 120, 0, 500, false},
      {100, 120, 0, 120, true},
      {250, 120, 300, 300, true},
      {0, 0, 0, 0, false},
  };
  const QString csd = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000400002434");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.importado);
    // All rounds share one database, so the counter and the invoices are set anew each time;
    // otherwise the 500 of the first round would win in the later ones.
    SqlDirecto(base, QStringLiteral("UPDATE Folios SET UltimoFolioFactura = %1 WHERE Id = 1").arg(c.contadorDeTrabajo));
    SqlDirecto(base, "DELETE FROM Ventas");
    if (c.emitido)
      SqlDirecto(base, QStringLiteral("INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', 'B', %1)").arg(c.emitido));
    // The imported series is B, the same as that of the issued invoice, since the folios already
    // issued are looked up in a series.
    Fuente(c.importado, 7, "B", csd + ".cer", csd + ".key", "12345678a");
    ImportacionBD i(fuente);
    i.ImportarCertificadosYFolios();
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    EXPECT_EQ(f.UltimoFolioFactura(), c.queda);
    EXPECT_EQ(f.SerieFactura(), QStringLiteral("B"));
    EXPECT_EQ(i.Resumen().contains(QStringLiteral("el último folio de factura queda en")), c.avisa) << i.Resumen().toStdString();
    // The right pair opens: no warning about stamping.
    EXPECT_FALSE(i.Resumen().contains(QStringLiteral("Atención"))) << i.Resumen().toStdString();
  }
}

// Three pairs that cannot stamp: a wrong password, a key belonging to another certificate, and a
// certificate path that does not exist here. Each gives its own reason in the warning, yet the
// paths and the password are stored all the same. Clave() gives the password back as typed, while
// the stored form must not contain it.
TEST_F(FoliosImportadosTest, LaClaveSeGuardaCifradaYUnParQueNoSirveSeAvisa) {
  const QString csd = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/");
  const struct {
    QString cer, key;
    const char* clave;
    const char* aviso;
  } casos[] = {
      {csd + "30001000000400002434.cer", csd + "30001000000400002434.key", "otra clave", "la llave no abre con la contraseña importada"},
      {csd + "30001000000400002434.cer", csd + "30001000000400002439.key", "12345678a", "la llave no corresponde al certificado"},
      {QStringLiteral("C:\\Korvex\\CSD\\empresa.cer"), csd + "30001000000400002439.key", "12345678a", "no se encontró el certificado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aviso);
    Fuente(10, 7, "A", c.cer, c.key, c.clave);
    ImportacionBD i(fuente);
    i.ImportarCertificadosYFolios();
    EXPECT_TRUE(i.Resumen().contains(QStringLiteral("Atención: ") + QString::fromUtf8(c.aviso))) << i.Resumen().toStdString();
    EXPECT_TRUE(i.Resumen().contains(QStringLiteral("no se podrá timbrar"))) << i.Resumen().toStdString();
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    EXPECT_EQ(f.Archivo_Cer(), c.cer);  // the paths are imported all the same
    EXPECT_EQ(f.Clave(), QString::fromUtf8(c.clave));
    EXPECT_FALSE(f.ClaveGuardada().contains(QString::fromUtf8(c.clave)));
  }
  // Searches the raw bytes of the database file, not just the current row: this password belongs
  // to the first round and the later rounds have replaced it, so a readable copy left behind in
  // the file would show too.
  QFile bd(base);
  ASSERT_TRUE(bd.open(QIODevice::ReadOnly));
  EXPECT_FALSE(bd.readAll().contains("otra clave"));
}

// The working row keeps its tax regime 7, and its last sales note 40 because the source brings
// only 25, which the summary tells. Nulls turn into defaults: an empty Leyenda, 1900-01-01 for the
// end of the fiscal year and 0 for the limit per invoice. The yearly limit of 10000000000
// ten-thousandths, one million, does not fit in 32 bits and must arrive whole.
TEST_F(ImportacionTest, DatosFiscalesConNulosYElRegimenQueSeQueda) {
  SqlDirecto(base, "UPDATE Empresa SET Id_RegimenFiscal = 7, UltimaNotaDeVenta = 40 WHERE Id = 1");
  std::vector<ValorFuente> fila(static_cast<size_t>(kColumnasEmpresa.size()), N());
  fila[0] = E(1);
  fila[1] = T("Ferretería Núñez");
  fila[2] = T("EKU9003173C9");
  fila[14] = E(25);  // lower than the working 40
  fila[16] = ValorFuente::DeFecha(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
  fila[18] = ValorFuente::DeImporte(10000000000);
  fuente.Tabla("Empresa", kColumnasEmpresa, {fila});
  ImportacionBD i(fuente);
  i.ImportarDatosFiscales();
  EXPECT_TRUE(i.Resumen().startsWith(QStringLiteral("Datos fiscales del emisor importados\r\n"))) << i.Resumen().toStdString();
  EXPECT_TRUE(i.Resumen().contains(QStringLiteral("la última nota de venta queda en 40"))) << i.Resumen().toStdString();
  EXPECT_EQ(Contar("SELECT Nombre || '|' || Leyenda || '|' || Id_RegimenFiscal || '|' || UltimaNotaDeVenta || '|' || "
                   "InicioAnioFiscal || '|' || FinAnioFiscal || '|' || MaximoFacturacionAnual || '|' || MaximoPorFactura "
                   "FROM Empresa WHERE Id = 1"),
            QStringLiteral("Ferretería Núñez||7|40|2020-01-01 00:00:00|1900-01-01 00:00:00|10000000000|0"));
}

// The source has an issuer, but with Id 2. Only row 1 counts, so another company's data is not
// taken in its place, and the summary still has its heading.
TEST_F(ImportacionTest, SinFilaDelEmisorNoEscribeNada) {
  std::vector<ValorFuente> fila(static_cast<size_t>(kColumnasEmpresa.size()), N());
  fila[0] = E(2);
  fila[1] = T("Otra");
  fuente.Tabla("Empresa", kColumnasEmpresa, {fila});
  const QString antes = Contar("SELECT quote(Nombre) FROM Empresa WHERE Id = 1");
  ImportacionBD i(fuente);
  i.ImportarDatosFiscales();
  EXPECT_TRUE(i.Resumen().startsWith(QStringLiteral("Datos fiscales del emisor importados\r\n")));
  EXPECT_EQ(Contar("SELECT quote(Nombre) FROM Empresa WHERE Id = 1"), antes);
}

// Validity depends on the tables being there, not on their having rows: Articulos is empty, so its
// own flag is false while the source remains valid. Taking away the ventas table makes it invalid,
// although nothing is imported from it in these tests.
TEST_F(ImportacionTest, ExaminarPideClientesArticulosYVentas) {
  fuente.Tabla("Clientes", kColumnasClientes, {Cliente(1, T("C1"), T("Uno"))});
  ImportacionBD::Contenido c = ImportacionBD::Examinar(fuente);
  EXPECT_TRUE(c.valida);
  EXPECT_TRUE(c.clientes);
  EXPECT_FALSE(c.articulos);
  fuente.QuitarTabla("ventas");
  EXPECT_FALSE(ImportacionBD::Examinar(fuente).valida);
}

} // namespace
