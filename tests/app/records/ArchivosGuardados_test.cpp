// Files kept in the rows of sales, receipts and credit notes: stored as the file plus two zero
// bytes, written back exactly as the file was.
#include "../support/EntornoPrueba.h"

#include "core/General.h"
#include "core/ManejadorBD.h"
#include "records/ArchivosGuardados.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// Runs five blob columns of three record classes through the same checks, using a table in which
// each Columna carries callbacks that create a row, store a file in it and write it back. The
// tests compare the written file with its source and read the stored bytes separately through
// GestorBD, so both ends of the round trip are seen. The callbacks save records, so the fixture
// has to open the database before they run. Both QR columns write back to one file name, so each
// check reads the file straight after its own recuperar.
QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  // A file that cannot be opened gives the text "<no file>", not empty bytes. Otherwise a missing
  // file would pass for a correctly restored empty one in the round-trip test.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

void Escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  // In a void helper a failed ASSERT leaves Escribir alone, and the calling test runs on with the
  // failure recorded. On success the QFile destructor closes the file, so the bytes are there for
  // the next reader.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// One blob column of one record class, reached through the class's own operations.
struct Columna {
  const char* caso;
  const char* tabla;
  const char* columna;
  const char* archivo; // the fixed name it is written back to
  std::function<qint32()> crear;
  std::function<bool(qint32, const QString&)> grabar;
  std::function<QString(qint32)> recuperar;
};

qint32 NuevaVenta() {
  Ventas v;
  v.setComprobante(QStringLiteral("FACTURA"));
  return v.Grabar() ? v.Id() : 0;
}

std::vector<Columna> Columnas() {
  // A receipt must point at a stored sale, so each gets a new one. If either save fails the result
  // is 0, which the ASSERT_GT in the first test catches.
  auto recibo = [] {
    Recibos r;
    r.setId_Factura(NuevaVenta());
    return r.Grabar() ? r.Id() : 0;
  };
  auto nota = [] {
    Notas_de_Creditos n;
    n.setId_Venta(NuevaVenta());
    return n.Grabar() ? n.Id() : 0;
  };
  // Loads the row into a new object for each operation, so nothing held in memory by an earlier
  // step can hide a blob that was not stored. EXPECT is used because ASSERT cannot appear in a
  // lambda that returns a value.
  auto venta = [](qint32 id) {
    Ventas v;
    EXPECT_TRUE(v.Cargar(id));
    return v;
  };
  auto rec = [](qint32 id) {
    Recibos r;
    EXPECT_TRUE(r.Cargar(id));
    return r;
  };
  auto nc = [](qint32 id) {
    Notas_de_Creditos n;
    EXPECT_TRUE(n.Cargar(id));
    return n;
  };
  // The loaders are captured by copy because these functions outlive the locals of Columnas; a
  // capture by reference would dangle once the vector is returned.
  return {
      {"sale XML", "Ventas", "Archivo_XML", "temp_fact.xml", NuevaVenta,
       [=](qint32 id, const QString& p) { return venta(id).GrabarArchivoXML(p); },
       [=](qint32 id) { return venta(id).RecuperarXML(); }},
      {"sale QR", "Ventas", "ArchivoQrCode", "qr_temp.bmp", NuevaVenta,
       [=](qint32 id, const QString& p) { return venta(id).GrabarArchivoQrCode(p); },
       [=](qint32 id) { return venta(id).RecuperarArchivoQrCode(); }},
      {"receipt XML", "Recibos", "Archivo_XML", "temp_rec.xml", recibo,
       [=](qint32 id, const QString& p) { return rec(id).GrabarArchivoXML(p); },
       [=](qint32 id) { return rec(id).RecuperarXML(); }},
      {"credit note XML", "Notas_de_Creditos", "Archivo_XML", "temp_nota_credito.xml", nota,
       [=](qint32 id, const QString& p) { return nc(id).GrabarArchivoXML(p); },
       [=](qint32 id) { return nc(id).RecuperarXML(); }},
      {"credit note QR", "Notas_de_Creditos", "ArchivoQrCode", "qr_temp.bmp", nota,
       [=](qint32 id, const QString& p) { return nc(id).GrabarArchivoQrCode(p); },
       [=](qint32 id) { return nc(id).RecuperarArchivoQrCode(); }},
  };
}

class ArchivosGuardadosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
  }
  QByteArray Blob(const Columna& c, qint32 id) {
    Conexion con(*GestorBD);
    return GestorBD->LeerBlob(QLatin1String(c.tabla), QLatin1String(c.columna), id).value_or("<none>");
  }
  QString ruta;
};

TEST_F(ArchivosGuardadosTest, AStampedCfdiComesBackByteForByte) {
  const QString muestra = QStringLiteral(QUENTA_TEST_DATA "/samples/cfdi33_nomina12_stamped_test_02.xml");
  const QByteArray original = Leer(muestra);
  ASSERT_TRUE(original.contains("TimbreFiscalDigital")) << "a stamped sample";
  for (const Columna& c : Columnas()) {
    SCOPED_TRACE(c.caso);
    const qint32 id = c.crear();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(c.grabar(id, muestra));
    const QByteArray blob = Blob(c, id);
    // The length is given because a QByteArray built from the bare literal would stop at its first
    // zero and hold nothing.
    EXPECT_EQ(blob, original + QByteArray("\0\0", 2)) << "the row holds the file and two zero bytes";
    const QString escrito = c.recuperar(id);
    EXPECT_EQ(escrito, CarpetaTemporal + u'/' + QLatin1String(c.archivo));
    EXPECT_EQ(Leer(escrito), original);
    EXPECT_EQ(QFile::permissions(escrito) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  }
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ArchivosGuardadosTest, EveryBytePatternRoundTrips) {
  // Sizes around the old 256-byte pieces, an empty file, and files that themselves end in zero
  // bytes (a bitmap may): only the two bytes that storing added are removed.
  const struct {
    const char* caso;
    QByteArray bytes;
  } archivos[] = {
      {"empty", QByteArray()},
      {"254 bytes", QByteArray(254, 'a')},
      {"256 bytes", QByteArray(256, 'b')},
      {"1000 bytes", QByteArray(1000, 'c')},
      {"ends in CR LF", QByteArray("<a/>\r\n")},
      {"ends in two zeros", QByteArray("BM\x01\x02\0\0", 6)},
      {"only zeros", QByteArray(5, '\0')},
  };
  const QString archivo = Datos() + QStringLiteral("/archivo.bin");
  // One sale's QR column takes all the files in turn, so each store must replace the previous blob
  // completely: after 1000 bytes, the six bytes of "<a/>" with CR LF must leave a blob of 8, not a
  // longer one with an old tail. The six-byte bitmap case is stored as 8 bytes ending in four
  // zeros and must come back as 6.
  const Columna c = Columnas()[1];
  const qint32 id = c.crear();
  for (const auto& a : archivos) {
    SCOPED_TRACE(a.caso);
    Escribir(archivo, a.bytes);
    ASSERT_TRUE(c.grabar(id, archivo));
    EXPECT_EQ(Blob(c, id).size(), a.bytes.size() + 2);
    EXPECT_EQ(Leer(c.recuperar(id)), a.bytes);
  }
}

TEST_F(ArchivosGuardadosTest, ABlobWithoutTheClosingZerosLosesNoByte) {
  EXPECT_EQ(ArchivosGuardados::SinFinDeArchivo(QByteArray("<x/>\r\n")), QByteArray("<x/>\r\n"));
  EXPECT_EQ(ArchivosGuardados::SinFinDeArchivo(QByteArray("<x/>\0", 5)), QByteArray("<x/>\0", 5));
  EXPECT_EQ(ArchivosGuardados::SinFinDeArchivo(QByteArray("<x/>\0\0", 6)), QByteArray("<x/>"));
  const Columna c = Columnas()[0];
  const qint32 id = c.crear();
  {
    Conexion con(*GestorBD);
    // Writes the blob through GestorBD, past the record class, so no zeros are appended. Reading
    // it through the class must then return all six bytes.
    ASSERT_TRUE(GestorBD->GrabarBlob(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), id, "<x/>\r\n"));
  }
  EXPECT_EQ(Leer(c.recuperar(id)), QByteArray("<x/>\r\n"));
}

TEST_F(ArchivosGuardadosTest, NoFileStoredAndPathsThatNameNoFile) {
  for (const Columna& c : Columnas()) {
    SCOPED_TRACE(c.caso);
    dialogos->Limpiar();
    const qint32 id = c.crear();
    const QString anterior = CarpetaTemporal + u'/' + QLatin1String(c.archivo);
    // The file already standing at the fixed path shows that a read without a stored blob neither
    // overwrites nor removes it; the empty path returned is what tells the caller.
    Escribir(anterior, "anterior");
    EXPECT_EQ(c.recuperar(id), QString()) << "a row without a file";
    EXPECT_EQ(Leer(anterior), QByteArray("anterior")) << "an older copy is left alone";

    EXPECT_FALSE(c.grabar(id, QString()));
    EXPECT_TRUE(dialogos->Mostrados().empty()) << "an empty path shows nothing";
    EXPECT_FALSE(c.grabar(id, Datos() + QStringLiteral("/no-existe.xml")));
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, QString::fromLatin1(c.columna) == QLatin1String("Archivo_XML")
                                                  ? QStringLiteral("No se encontró el archivo XML")
                                                  : QStringLiteral("No se encontró el archivo QR CODE"));
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
    EXPECT_EQ(Blob(c, id), QByteArray()) << "nothing stored";
  }
}

TEST_F(ArchivosGuardadosTest, StoringIntoARowThatDoesNotExistFails) {
  const QString archivo = Datos() + QStringLiteral("/a.xml");
  Escribir(archivo, "<a/>");
  Ventas v; // Id 0: no row
  EXPECT_FALSE(v.GrabarArchivoXML(archivo));
  EXPECT_EQ(dialogos->Mostrados().size(), 1u);
}

} // namespace
