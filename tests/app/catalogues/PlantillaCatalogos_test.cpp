// The template database carries the tax authority's catalogues as the repository keeps them.

#include "../support/EntornoPrueba.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The macro is a string literal set by the build, so it joins the folder text at compile time. The
// closing slash matters: Archivo appends the bare file name to it.
const QString kCatalogos = QStringLiteral(QUENTA_SOURCE_DIR "/data/sat/catalogos/");

// The bytes of a published file, unpacked when it is kept compressed.
QByteArray Archivo(const QString& nombre) {
  if (!nombre.endsWith(QLatin1String(".gz"))) {
    QFile f(kCatalogos + nombre);
    // A file that can't be opened gives the same empty array as an empty one; the caller's ASSERT
    // on emptiness then stops and names the file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QProcess gzip;
  // Needs a gzip program on the machine. With -dc it writes the unpacked bytes to its standard
  // output and leaves the packed file in place; a failure ends as an empty array, as above.
  gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), kCatalogos + nombre});
  gzip.waitForFinished(60000);
  return gzip.exitCode() == 0 ? gzip.readAllStandardOutput() : QByteArray();
}

// Records of a CSV text after its header: line ends outside double quotes.
int Registros(const QByteArray& csv) {
  // Counts line ends and takes the header off at the end. For the text a,b / 1,"x / y" on three
  // lines, the break inside the quotes is skipped, two line ends count and the result is 1.
  int registros = 0;
  bool comillas = false;
  for (qsizetype i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    // A doubled quote inside a quoted field flips the flag twice and so leaves it as it was; no
    // special case is needed.
    if (c == '"')
      comillas = !comillas;
    else if (c == '\n' && !comillas)
      ++registros;
  }
  // A last record without a closing line end still counts.
  if (!csv.isEmpty() && !csv.endsWith('\n')) ++registros;
  // The header is taken off unconditionally, so an empty text gives -1, never a valid count.
  return registros - 1;
}

class PlantillaCatalogos : public EntornoPrueba {
protected:
  // The first field of a query on the built template itself.
  static QString Uno(const QString& sql) {
    // Reads the file the build leaves in its output folder, not a test copy, so the template must
    // be built before these tests run.
    return ConsultaDirecta(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), sql);
  }
};

TEST_F(PlantillaCatalogos, EveryTableHoldsEveryRowOfItsPublishedFile) {
  const struct {
    const char* tabla;
    const char* archivo;
    int publicadas; // as the data folder's SOURCES.txt counts them
  } casos[] = {
      {"Uso_CFDI", "c_UsoCFDI.csv", 22},
      {"RegimenFiscal", "c_RegimenFiscal.csv", 23},
      {"CP", "c_CodigoPostal.csv.gz", 95748},
      {"Metodos_de_Pago", "c_MetodoPago.csv", 2},
      {"Claves_Productos_Servicios", "c_ClaveProdServ.csv.gz", 52845},
      {"Claves_Unidades_Medidas", "c_ClaveUnidad.csv", 2418},
      {"Tipos_Relacion", "c_TipoRelacion.csv", 9},
  };
  for (const auto& c : casos) {
    const QByteArray datos = Archivo(QString::fromLatin1(c.archivo));
    ASSERT_FALSE(datos.isEmpty()) << c.archivo;
    // The file is held to the noted count before the table is, so a replaced catalogue file fails
    // here and a faulty import fails below.
    EXPECT_EQ(Registros(datos), c.publicadas) << c.archivo;
    EXPECT_EQ(Uno(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.tabla))), QString::number(c.publicadas))
        << c.tabla;
    // COUNT(DISTINCT Id) skips NULL and repeated values, so it reaches the row count only when
    // every row has an Id of its own.
    EXPECT_EQ(Uno(QStringLiteral("SELECT count(DISTINCT Id) FROM %1").arg(QLatin1String(c.tabla))),
              QString::number(c.publicadas))
        << c.tabla;
  }
}

TEST_F(PlantillaCatalogos, CodesAndTextsAreThePublishedUtf8) {
  // In SQL, joining with || gives NULL as soon as one part is NULL. The unit '18', expected to end
  // in two bars, therefore also shows that its missing description and symbol are stored as empty
  // text.
  const struct {
    const char* sql;
    const char* esperado;
  } casos[] = {
      {"SELECT Uso || '|' || P_Fisica || '|' || P_Moral FROM Uso_CFDI WHERE Codigo = 'D09'",
       "Depósitos en cuentas para el ahorro, primas que tengan como base planes de pensiones.|-1|0"},
      {"SELECT Uso || '|' || P_Fisica || '|' || P_Moral FROM Uso_CFDI WHERE Codigo = 'G02'",
       "Devoluciones, descuentos o bonificaciones|-1|-1"},
      {"SELECT Regimen FROM RegimenFiscal WHERE Codigo = '626'", "Régimen Simplificado de Confianza"},
      {"SELECT Regimen FROM RegimenFiscal WHERE Codigo = '612'",
       "Personas Físicas con Actividades Empresariales y Profesionales"},
      {"SELECT Estado FROM CP WHERE CP = '01000'", "CMX"},
      {"SELECT CP || Estado FROM CP WHERE Id = 95748", "99999ZAC"},
      {"SELECT Metodo || '|' || Genera_CxC FROM Metodos_de_Pago WHERE Codigo = 'PUE'", "Pago en una sola exhibición|0"},
      {"SELECT Metodo || '|' || Genera_CxC FROM Metodos_de_Pago WHERE Codigo = 'PPD'",
       "Pago en parcialidades o diferido|1"},
      {"SELECT Descripcion FROM Claves_Productos_Servicios WHERE Clave = '01010101'", "No existe en el catálogo"},
      {"SELECT Descripcion FROM Claves_Productos_Servicios WHERE Clave = '10151812'",
       "Semillas o plántulas de champiñones"},
      {"SELECT Nombre || '|' || Simbolo FROM Claves_Unidades_Medidas WHERE Clave = 'MTK'", "Metro cuadrado|m²"},
      {"SELECT Nombre || '|' || Simbolo FROM Claves_Unidades_Medidas WHERE Clave = '29'",
       "Libra por mil pies cuadrados|Lb / kft²"},
      {"SELECT Nombre || '|' || Descripcion || '|' || Simbolo FROM Claves_Unidades_Medidas WHERE Clave = '18'",
       "Tambor de cincuenta y cinco galones (EUA)||"},
      {"SELECT Descripcion FROM Tipos_Relacion WHERE Codigo = '03'",
       "Devolución de mercancía sobre facturas o traslados previos"},
      // Ids follow the published order.
      {"SELECT Codigo FROM Uso_CFDI WHERE Id = 1", "G01"},
      {"SELECT Clave FROM Claves_Productos_Servicios WHERE Id = 52845", "95141904"},
  };
  // The queries are read as Latin-1 and must stay plain ASCII; accented text belongs in the
  // expected value, which is read as UTF-8.
  for (const auto& c : casos) EXPECT_EQ(Uno(QString::fromLatin1(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
}

// A new database can invoice at once: the catalogue's payment forms with cash proposed, and the
// common units, each named as its unit key; and still no business data.
TEST_F(PlantillaCatalogos, PaymentFormsAndUnitsAreReadyAndNothingElse) {
  // Some rows work together: 7 forms with 'SI' and 15 with 'NO' make the 22, so Bancarizado holds
  // no third value. The join drops a unit whose name has no match, and the count of 6 beside its
  // six pairs shows none was dropped.
  const struct {
    const char* sql;
    const char* esperado;
  } casos[] = {
      {"SELECT count(*) FROM FormasDePago", "22"},
      {"SELECT group_concat(Codigo || ' - ' || FormaDePago) FROM FormasDePago WHERE DefaultVentas = -1",
       "01 - Efectivo"},
      {"SELECT count(*) FROM FormasDePago WHERE DefaultVentas <> -1 AND DefaultVentas <> 0", "0"},
      {"SELECT group_concat(Codigo, ' ') FROM (SELECT Codigo FROM FormasDePago WHERE Bancarizado = 'SI' ORDER BY Codigo)",
       "02 03 04 05 06 28 29"},
      {"SELECT count(*) FROM FormasDePago WHERE Bancarizado = 'NO'", "15"},
      {"SELECT FormaDePago FROM FormasDePago WHERE Codigo = '03'", "Transferencia electrónica de fondos"},
      {"SELECT group_concat(Codigo || ':' || Clave, ' ') FROM (SELECT m.Codigo, c.Clave FROM Medidas m "
       "JOIN Claves_Unidades_Medidas c ON lower(c.Nombre) = lower(m.Medida) ORDER BY m.Codigo)",
       "CAJA:XBX KG:KGM LT:LTR M:MTR PZA:H87 SERV:E48"},
      {"SELECT count(*) FROM Medidas", "6"},
      {"SELECT (SELECT count(*) FROM Clientes) + (SELECT count(*) FROM Articulos) + (SELECT count(*) FROM Ventas)",
       "0"},
      {"SELECT RFC || '|' || Archivo_Cer || '|' || clave FROM Empresa, Folios", "||"},
  };
  for (const auto& c : casos) EXPECT_EQ(Uno(QString::fromLatin1(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
}

} // namespace
