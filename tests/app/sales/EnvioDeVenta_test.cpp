// Mailing and copying a stamped invoice: the mail through a real SMTP server on loopback, read
// back with both attachments; the copy into a folder; the stamped XML of the documents folder
// never lost when a write fails; the messages of both actions.
#include "support/EntornoPrueba.h"
#include "support/ServidorSmtpPrueba.h"

#include "core/Ajustes.h"
#include "core/Config.h"
#include "core/General.h"
#include "masterdata/Empresa.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "sales/EnvioDeVenta.h"
#include "sales/gui/EnvioDeVentaPdf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSettings>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace EnvioDeVenta;

namespace {

// Factura stores this UUID in the sale's row whatever XML it is given, so a test makes row and
// document disagree just by passing XmlTimbrado another UUID.
const QString kUUID = QStringLiteral("5E2A1C3B-8D4F-4A6B-9C7D-1E2F3A4B5C6D");
// The same value goes to the test server's constructor and to the Correo/Clave setting, so
// changing it here keeps both ends in agreement.
const QString kClave = QStringLiteral("Cl4ve de prueba!");
const QString kCuenta = QStringLiteral("facturas@emisor.mx");
const QString kEmisor = QStringLiteral("ESCUELA KEMPER URGATE SA DE CV");
// The tail of the expected mail bodies. It opens with its own CR LF, so it follows the telephone
// and e-mail, or the issuer's name when there is no telephone, with no separator added.
const QString kNoResponder = QStringLiteral("\r\nNO RESPONDER A ESTE CORREO. NO SERA LEIDO. Esta cuenta de correo solo se "
                                            "utiliza para la entrega de comprobantes digitales de Korvex CFDI.");

// A stamped document as the library leaves it: its text ends with CR LF.
QByteArray XmlTimbrado(const QString& uuid) {
  // Series and folio match the sale Factura stores, but the total does not: 1365.50 here against
  // 116 in the row. The sends and copies below still succeed with it. The UUID comes near the end,
  // so a document cut at 200 bytes breaks off inside the root tag, before reaching it.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
         "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"3.3\" Serie=\"A\" Folio=\"123\" "
         "Total=\"1365.50\"><cfdi:Receptor Rfc=\"CNO010101AB1\" Nombre=\"CONSTRUCTORA PEÑA\"/><cfdi:Complemento>"
         "<tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\"" +
         uuid.toUtf8() + "\" FechaTimbrado=\"2026-12-10T12:00:00\"/></cfdi:Complemento></cfdi:Comprobante>\r\n";
}

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file and an
// empty one fail differently. Two missing files would compare equal, which is why the PDF
// comparisons below also check for "%PDF-".
QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

// ASSERT_TRUE needs a function returning void and leaves only this helper: a failed open marks the
// test as failed, but the caller goes on. The bytes reach the disk when f is destroyed on return.
void Escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
  f.write(bytes);
}

// Every entry of a folder, hidden ones too.
QStringList Contenido(const QString& carpeta) {
  // The sort is by name and upper case goes before lower, so FACTURAA00000123.pdf comes ahead of
  // Factura_A00000123.xml in the expected lists. Hidden entries are included so that a leftover
  // temporary file would show.
  return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder that takes no new file while the object lives: read-only, and immutable where the test
// runs as root (permissions do not stop root). `activo` is false where neither can be done.
class CarpetaSinEscritura {
public:
  // Whether the folder is blocked is decided by trying to create a file, not by what the
  // permission call reports. The immutable flag is tried only when that first attempt still
  // succeeds.
  explicit CarpetaSinEscritura(const QString& carpeta) : carpeta_(carpeta) {
    QFile::setPermissions(carpeta_, QFile::ReadOwner | QFile::ExeOwner);
    if (TomaArchivos()) {
      inmutable_ = Bandera(true);
      // Leaves `activo` false, which tells the test to skip. The destructor still runs and gives
      // the permissions back.
      if (!inmutable_) return;
    }
    activo = !TomaArchivos();
  }
  // The flag has to go first: Linux refuses to change the permissions of an immutable folder, so
  // in the other order it would stay read-only.
  ~CarpetaSinEscritura() {
    if (inmutable_) Bandera(false);
    QFile::setPermissions(carpeta_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool activo = false;

private:
  bool TomaArchivos() const {
    QFile prueba(carpeta_ + QStringLiteral("/.prueba"));
    // NewOnly makes the open fail if the name already exists, so the attempt cannot overwrite
    // anything. The file is removed at once to keep it out of the folder listings the tests
    // compare.
    if (!prueba.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    prueba.remove();
    return true;
  }
  // Sets or clears the immutable flag by reading the folder's flags, changing that one bit and
  // writing them back, so the others survive. Returns false where the file system or the process's
  // rights do not allow it.
  bool Bandera(bool poner) const {
    // Opening for reading is enough for both ioctls, and the constructor leaves the owner's read
    // permission in place for it.
    const int fd = ::open(QFile::encodeName(carpeta_).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int banderas = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &banderas) == 0;
    banderas = poner ? banderas | FS_IMMUTABLE_FL : banderas & ~FS_IMMUTABLE_FL;
    // The short circuit matters: if the flags could not be read, `banderas` does not hold the
    // folder's real ones and must not be written back.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &banderas) == 0;
    ::close(fd);
    return ok;
  }
  QString carpeta_;
  // True only once this object has set the flag, so the destructor never clears one it did not
  // set.
  bool inmutable_ = false;
};

// Points the program's global folders and invoice format at a fresh test database and two empty
// folders: `comprobantes`, where the program keeps its documents, and `destino`, where copies go.
// Factura then adds the one sale that a test mails or copies.
class EnvioDeVentaTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    comprobantes = Datos() + QStringLiteral("/comprobantes");
    destino = Datos() + QStringLiteral("/memoria");
    QDir().mkpath(comprobantes);
    QDir().mkpath(destino);
    // A global the program reads. A test may point it elsewhere, but must put it back before going
    // on; TearDown clears it for the next test.
    CarpetaComprobantes = comprobantes;
    FormatoFactura = QStringLiteral("CALIBRI1");
    // The mail test expects this name, telephone and e-mail in the body, so a change here has to
    // be repeated there.
    SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET Nombre='%1', RFC='EKU9003173C9', email='ventas@emisor.mx', "
                                    "telefono='55 1234 5678' WHERE Id = 1")
                         .arg(kEmisor));
    // Factura sells to customer 7, so this row must exist before it is called. Its RFC and name
    // are the receiver's in XmlTimbrado.
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC, CP) VALUES "
                                    "(7, 'C7', 'CONSTRUCTORA PEÑA', 'CNO010101AB1', '64000')"));
  }
  void TearDown() override {
    CarpetaComprobantes.clear();
    FormatoFactura.clear();
    EntornoPrueba::TearDown();
  }

  // The stamped invoice A-123 with one line, its XML (`xml` + the stored row's two zero bytes) and
  // its QR picture in the row.
  qint32 Factura(const QByteArray& xml) {
    // The amounts agree with each other: one drill at 100 plus 16 % tax gives 116, in the line and
    // in the sale alike. The sale and its line are saved first; the XML and the picture are then
    // stored into that saved sale through files.
    Ventas v;
    v.setId_Cliente(7);
    v.setFecha(QDateTime(QDate(2026, 12, 10), QTime(11, 58)));
    v.setComprobante(QStringLiteral("FACTURA"));
    v.setSerie(QStringLiteral("A"));
    v.setFolio(123);
    v.setStatus(QStringLiteral("ACTIVO"));
    v.setAlicuota(Moneda::DesdeEntero(16));
    v.setsubtotal1(Moneda::DesdeEntero(100));
    v.setSubTotalFinal(Moneda::DesdeEntero(100));
    v.setIVA(Moneda::DesdeEntero(16));
    v.setTotal(Moneda::DesdeEntero(116));
    v.setmoneda(QStringLiteral("MN"));
    v.setcotizacion(Moneda::DesdeEntero(1));
    v.setUUID(kUUID);
    v.setHoraTimbrado(QStringLiteral("2026-12-10T12:00:00"));
    Ventas_Detalles l;
    l.setcodigo(QStringLiteral("T-100"));
    l.setarticulo(QStringLiteral("Taladro"));
    l.setCantidad(1);
    l.setprecio(Moneda::DesdeEntero(100));
    l.setsubtotal1(Moneda::DesdeEntero(100));
    l.setSubTotalFinal(Moneda::DesdeEntero(100));
    l.setIVA(Moneda::DesdeEntero(16));
    l.setTotal(Moneda::DesdeEntero(116));
    std::vector<Ventas_Detalles> lineas{l};
    EXPECT_TRUE(v.GrabarConLineas(lineas));
    // The two intermediate files go beside the documents folder, not into it, so they do not
    // appear in the listings checked by Contenido.
    const QString archivo = Datos() + QStringLiteral("/guardado.xml");
    Escribir(archivo, xml);
    EXPECT_TRUE(v.GrabarArchivoXML(archivo));
    // A plain black square is enough, since no test here looks at the picture again.
    QImage qr(58, 58, QImage::Format_RGB32);
    qr.fill(Qt::black);
    const QString bmp = Datos() + QStringLiteral("/qr.bmp");
    EXPECT_TRUE(qr.save(bmp, "BMP"));
    EXPECT_TRUE(v.GrabarArchivoQrCode(bmp));
    return v.Id();
  }

  // The two names differ in more than the extension: "Factura_" for the XML, "FACTURA" with no
  // underscore for the PDF. Both go on with the series and the folio padded to eight digits, so A
  // and 123 give A00000123.
  QString XmlDeComprobantes() const { return comprobantes + QStringLiteral("/Factura_A00000123.xml"); }
  QString PdfDeComprobantes() const { return comprobantes + QStringLiteral("/FACTURAA00000123.pdf"); }

  QString ruta, comprobantes, destino;
};

// With the loopback SMTP server of the mail tests (started once per test program).
class CorreoDeVenta : public EnvioDeVentaTest {
protected:
  // The server is shared by the tests of this suite, so its count of received mails carries over
  // from one to the next. Each test therefore measures with Nuevos, not with the total.
  static void SetUpTestSuite() { servidor = std::make_unique<ServidorSmtpPrueba>(kClave); }
  static void TearDownTestSuite() { servidor.reset(); }
  void SetUp() override {
    EnvioDeVentaTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test tries to send mail
    // without a server.
    ASSERT_TRUE(servidor->Activo()) << "no arrancó el servidor SMTP de prueba";
    Ajustes::Leer(QStringLiteral("Correo/Servidor"));
    // The mail code is directed to the loopback server through the program's own settings file,
    // not through arguments, so these values must be written before the first send.
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Servidor"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Correo/Puerto"), servidor->puertoTls);
    ini.setValue(QStringLiteral("Correo/Cuenta"), kCuenta);
    ini.setValue(QStringLiteral("Correo/Clave"), kClave);
    ini.setValue(QStringLiteral("Correo/CABundle"), servidor->Certificado());
    ini.setValue(QStringLiteral("Correo/SegundosConexion"), 30);
    ini.setValue(QStringLiteral("Correo/SegundosTotal"), 60);
    ini.sync();
    // Taken last, as the starting point for Nuevos: if earlier tests delivered two mails, `antes`
    // is 2 and Nuevos begins at 0.
    antes = servidor->Recibidos();
  }
  int Nuevos() const { return servidor->Recibidos() - antes; }

  static std::unique_ptr<ServidorSmtpPrueba> servidor;
  int antes = 0;
};
std::unique_ptr<ServidorSmtpPrueba> CorreoDeVenta::servidor;

// The stored row is the source of the XML: it is attached and also written over the copy in the
// documents folder. The PDF is printed again on each send. Both files are spoiled before each of
// the two sends, so that reusing an old one would be noticed.
TEST_F(CorreoDeVenta, MailCarriesTheStoredXmlAndAFreshPdfAndReplacesTheOneStampedFile) {
  const QByteArray xml = XmlTimbrado(kUUID);
  const qint32 id = Factura(xml);
  // The documents folder as stamping left it (its CR LF removed) and a PDF printed before.
  Escribir(XmlDeComprobantes(), xml.chopped(2));
  // This text does not start with "%PDF-", so attaching the old file instead of a new print would
  // fail the check below.
  Escribir(PdfDeComprobantes(), "PDF anterior");

  // One field holds two addresses separated by a semicolon, and both must be in the envelope. The
  // subject of two spaces counts as blank and gives way to the default one.
  EXPECT_EQ(EnviarFacturaPorCorreo(id, QStringLiteral("compras@cliente.mx; pagos@cliente.mx"), QStringLiteral("  "),
                                   PdfDeLaVenta()),
            Envio::Enviado);

  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Mail enviado")});
  ASSERT_EQ(Nuevos(), 1);
  // The server numbers mails over its whole life, so the latest total is this mail's number and
  // the second send is n + 1.
  const int n = servidor->Recibidos();
  const QJsonObject sobre = servidor->Sobre(n);
  EXPECT_EQ(sobre[u"destinatarios"].toArray(),
            QJsonArray({QStringLiteral("compras@cliente.mx"), QStringLiteral("pagos@cliente.mx")}));
  EXPECT_EQ(sobre[u"encabezados"].toObject()[u"Subject"].toString(),
            QStringLiteral("Factura CFDI A00000123 de ") + kEmisor);
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("cuerpo.bin")),
            (QStringLiteral("Adjunto archivos PDF y XML correspondiente a la factura A00000123  -  Factura emitida por ") +
             kEmisor + QStringLiteral(" TEL: 55 1234 5678 ventas@emisor.mx") + kNoResponder)
                .toUtf8());
  // Part 0 is the body, part 1 the XML and part 2 the PDF; the server's adjunto-1 and adjunto-2
  // files follow the same numbers.
  const QJsonArray partes = sobre[u"partes"].toArray();
  ASSERT_EQ(partes.size(), 3);
  EXPECT_EQ(partes[1][u"nombre"].toString(), QStringLiteral("Factura_A00000123.xml"));
  EXPECT_EQ(partes[2][u"nombre"].toString(), QStringLiteral("FACTURAA00000123.pdf"));
  EXPECT_EQ(partes[2][u"tipo"].toString(), QStringLiteral("application/pdf"));
  // The stored document exactly: its two zero bytes gone, its own CR LF kept.
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("adjunto-1.bin")), xml);
  const QByteArray pdf = servidor->Archivo(n, QStringLiteral("adjunto-2.bin"));
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  // The PDF attached and the one left in the documents folder must be the same print, byte for
  // byte.
  EXPECT_EQ(pdf, Leer(PdfDeComprobantes()));

  // One XML in the folder, however its name is cased, holding the stored document; no leftovers.
  EXPECT_EQ(Contenido(comprobantes),
            (QStringList{QStringLiteral("FACTURAA00000123.pdf"), QStringLiteral("Factura_A00000123.xml")}));
  EXPECT_EQ(Leer(XmlDeComprobantes()), xml);
  // Mailing leaves this working copy behind, whereas copying to a folder must remove it, as the
  // copy test checks.
  EXPECT_EQ(Leer(CarpetaTemporal + QStringLiteral("/temp_fact.xml")), xml);

  // Sent again: the XML again from the row, the PDF printed again (a stale one is never sent).
  Escribir(XmlDeComprobantes(), "otro contenido");
  Escribir(PdfDeComprobantes(), "PDF anterior");
  dialogos->Limpiar();
  EXPECT_EQ(EnviarFacturaPorCorreo(id, QStringLiteral("compras@cliente.mx"), QStringLiteral("Su factura"),
                                   PdfDeLaVenta()),
            Envio::Enviado);
  // Counted from `antes`, so this is both sends of this test.
  ASSERT_EQ(Nuevos(), 2);
  EXPECT_EQ(servidor->Sobre(n + 1)[u"encabezados"].toObject()[u"Subject"].toString(), QStringLiteral("Su factura"));
  EXPECT_EQ(servidor->Archivo(n + 1, QStringLiteral("adjunto-1.bin")), xml);
  EXPECT_TRUE(servidor->Archivo(n + 1, QStringLiteral("adjunto-2.bin")).startsWith("%PDF-"));
}

// Each case gives the row one XML and the documents folder another, then expects a single critical
// message, no mail and a folder exactly as it was. The sale is A-123 throughout, so the file name
// in play is the same.
TEST_F(CorreoDeVenta, NothingIsSentOrReplacedWhenTheStoredXmlOrTheFolderFails) {
  const QString otroUUID = QStringLiteral("00000000-1111-2222-3333-444444444444");
  // Shared by two cases: an XML carrying another invoice's UUID and one cut off halfway are
  // refused with the same words.
  const QString noValido =
      QStringLiteral("El XML guardado de la factura A00000123 no es un comprobante timbrado válido. No se usó.");
  const QString xml = XmlDeComprobantes();
  struct Caso {
    const char* nombre;
    QByteArray guardado;       // the row's XML
    QByteArray enCarpeta;      // the documents folder's file of that name
    bool carpetaSinEscritura;  // the documents folder takes no new file
    QString mensaje;
  };
  // The folder's file is the row's document without its CR LF in the first three cases, so even a
  // rewrite with the right invoice would show as a change. In the last the row is good, but the
  // folder's file belongs to another UUID and must win.
  const Caso casos[] = {
      {"carpeta sin escritura", XmlTimbrado(kUUID), XmlTimbrado(kUUID).chopped(2), true,
       QStringLiteral("No se pudo escribir el archivo ") + xml},
      {"XML de otra factura", XmlTimbrado(otroUUID), XmlTimbrado(kUUID).chopped(2), false, noValido},
      {"XML cortado", XmlTimbrado(kUUID).left(200), XmlTimbrado(kUUID).chopped(2), false, noValido},
      {"otra factura en la carpeta", XmlTimbrado(kUUID), XmlTimbrado(otroUUID), false,
       QStringLiteral("El archivo ") + xml + QStringLiteral(" guarda otra factura timbrada (UUID ") + otroUUID +
           QStringLiteral("). No se reemplazó.")},
  };
  bool sinPermiso = false;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Leaves one invoice A-123 at a time, since Factura enters the same series and folio for each
    // case.
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas"));
    const qint32 id = Factura(c.guardado);
    // Must come before the folder is blocked: in the first case the file does not exist yet and
    // could not be created afterwards.
    Escribir(xml, c.enCarpeta);
    dialogos->Limpiar();
    std::unique_ptr<CarpetaSinEscritura> sinEscritura;
    if (c.carpetaSinEscritura) {
      sinEscritura = std::make_unique<CarpetaSinEscritura>(comprobantes);
      if (!sinEscritura->activo) {
        sinPermiso = true;  // root without the right to set the immutable flag
        // Skips just this case; the rest still run, and the test is reported as skipped at the end
        // so the gap is visible.
        continue;
      }
    }
    EXPECT_EQ(EnviarFacturaPorCorreo(id, QStringLiteral("compras@cliente.mx"), {}, PdfDeLaVenta()), Envio::Detenido);
    // Lifts the block before the next case has to write into the folder. The early `continue`
    // above does the same by destroying the pointer.
    sinEscritura.reset();
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, c.mensaje);
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
    EXPECT_EQ(Nuevos(), 0);
    EXPECT_EQ(Leer(xml), c.enCarpeta) << "the stamped file is untouched";
    // Neither a temporary file nor a PDF may be left, even in the cases where the folder could be
    // written.
    EXPECT_EQ(Contenido(comprobantes), QStringList{QStringLiteral("Factura_A00000123.xml")});
  }
  if (sinPermiso) GTEST_SKIP() << "este sistema no deja quitar la escritura de una carpeta: faltó ese caso";
}

// The address itself makes the delivery fail. NoEnviado sets this apart from Detenido, which the
// cases above return when the XML or the folder stops the action. The wording of the error is left
// open; it only has to be critical and not the success text.
TEST_F(CorreoDeVenta, ADeliveryFailureIsToldByTheMailAndReported) {
  const qint32 id = Factura(XmlTimbrado(kUUID));
  EXPECT_EQ(EnviarFacturaPorCorreo(id, QStringLiteral("rechazado@cliente.mx"), {}, PdfDeLaVenta()), Envio::NoEnviado);
  EXPECT_EQ(Nuevos(), 0);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_NE(dialogos->Mostrados()[0].texto, QStringLiteral("Mail enviado"));
}

// The actions' own messages, before anything is written.
TEST_F(EnvioDeVentaTest, BlankRecipientMissingFolderAndBlankDestinationStopWithTheirMessages) {
  // Three calls, each stopped by a different check, leave three messages in that order, and the
  // positions in `m` below depend on it.
  const qint32 id = Factura(XmlTimbrado(kUUID));
  using I = Mensajes::Icono;

  EXPECT_EQ(EnviarFacturaPorCorreo(id, QStringLiteral("   "), {}, PdfDeLaVenta()), Envio::SinDestinatario);
  CarpetaComprobantes = Datos() + QStringLiteral("/no existe");
  EXPECT_EQ(EnviarFacturaPorCorreo(id, QStringLiteral("compras@cliente.mx"), {}, PdfDeLaVenta()), Envio::Detenido);
  // Put back so that the copy is stopped by its blank destination and not by the missing folder
  // again.
  CarpetaComprobantes = comprobantes;
  EXPECT_FALSE(CopiarFactura(id, QStringLiteral("  "), PdfDeLaVenta()));

  const auto& m = dialogos->Mostrados();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].texto, QStringLiteral("Debe ingresar una dirección de mail"));
  EXPECT_EQ(m[0].titulo, QStringLiteral("El cliente no tiene mail registrado"));
  EXPECT_EQ(m[1].texto, QStringLiteral("No se encontró la carpeta ") + Datos() +
                            QStringLiteral("/no existe.\nConfigure esta información desde la opcion 'Archivo/Set Up - "
                                           "CARPETAS PARA XMLs Y PDFs' para poder timbrar"));
  EXPECT_EQ(m[1].titulo, QStringLiteral("Error de configuración"));
  EXPECT_EQ(m[2].texto, QStringLiteral("Debe seleccionar la unidad de destino"));
  EXPECT_EQ(m[2].titulo, TituloSistema);
  for (const auto& d : m) EXPECT_EQ(d.icono, I::Informacion);
  EXPECT_TRUE(Contenido(comprobantes).isEmpty());
  EXPECT_TRUE(Contenido(destino).isEmpty());
}

TEST_F(EnvioDeVentaTest, TheFolderDialogGivesTheDestinationOrNothing) {
  // One answer is scripted for two calls, so the second dialog finds none and counts as cancelled,
  // which gives an empty path.
  dialogos->ResponderTexto(destino);
  EXPECT_EQ(ElegirCarpetaDeCopia(), destino);
  EXPECT_EQ(ElegirCarpetaDeCopia(), QString()) << "cancelled";
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[0].tipo, MensajesGuion::Tipo::Carpeta);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Seleccione la unidad de destino y carpeta para copiar factura CFDI"));
}

// The two files follow opposite rules at the destination: an existing PDF copy is kept, while an
// XML copy is replaced with the row's document. The documents folder is only given a PDF if it
// lacks one.
TEST_F(EnvioDeVentaTest, CopyPrintsAMissingPdfKeepsAnOlderPdfCopyAndReplacesTheXmlCopy) {
  const QByteArray xml = XmlTimbrado(kUUID);
  const qint32 id = Factura(xml);
  Escribir(XmlDeComprobantes(), xml.chopped(2));
  Escribir(CarpetaTemporal + QStringLiteral("/temp_fact.xml"), "restos");

  // A fresh destination: the PDF is printed into the documents folder first.
  EXPECT_TRUE(CopiarFactura(id, destino, PdfDeLaVenta()));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Copia terminada")});
  EXPECT_EQ(Contenido(destino),
            (QStringList{QStringLiteral("FACTURAA00000123.pdf"), QStringLiteral("Factura_A00000123.xml")}));
  // The CR LF at the end shows that the copy comes from the row, since the file in the documents
  // folder lacks it.
  EXPECT_EQ(Leer(destino + QStringLiteral("/Factura_A00000123.xml")), xml);
  EXPECT_TRUE(Leer(PdfDeComprobantes()).startsWith("%PDF-"));
  EXPECT_EQ(Leer(destino + QStringLiteral("/FACTURAA00000123.pdf")), Leer(PdfDeComprobantes()));
  EXPECT_EQ(Leer(XmlDeComprobantes()), xml.chopped(2)) << "the copy leaves the documents folder's XML alone";
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/temp_fact.xml")));

  // Again over older copies: the PDF copy is kept, the XML copy replaced; an existing PDF in the
  // documents folder is used as it is.
  Escribir(destino + QStringLiteral("/FACTURAA00000123.pdf"), "PDF copiado antes");
  Escribir(destino + QStringLiteral("/Factura_A00000123.xml"), "XML copiado antes");
  Escribir(PdfDeComprobantes(), "PDF de la carpeta");
  dialogos->Limpiar();
  // Takes the place of the PDF printer and fails the test if it is called at all, because the
  // documents folder already has a PDF.
  EXPECT_TRUE(CopiarFactura(id, destino, [](qint32) {
    ADD_FAILURE() << "an existing PDF is not printed again";
    return QString();
  }));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Copia terminada")});
  // Neither the older copy's content nor its presence is touched, even though the documents folder
  // now holds a different PDF.
  EXPECT_EQ(Leer(destino + QStringLiteral("/FACTURAA00000123.pdf")), QByteArray("PDF copiado antes"));
  EXPECT_EQ(Leer(destino + QStringLiteral("/Factura_A00000123.xml")), xml);
  EXPECT_EQ(Contenido(destino).size(), 2);
}

// Covers two failures, a destination that takes no new file and a row without XML. Both must leave
// the earlier XML copy at the destination intact.
TEST_F(EnvioDeVentaTest, AFailedCopyKeepsTheOlderCopyAndSaysSo) {
  const qint32 id = Factura(XmlTimbrado(kUUID));
  Escribir(PdfDeComprobantes(), "PDF de la carpeta");
  Escribir(destino + QStringLiteral("/Factura_A00000123.xml"), "XML copiado antes");
  {
    // The inner block ends the write restriction before the second half, so the later refusal can
    // only be due to the missing XML.
    CarpetaSinEscritura sinEscritura(destino);
    if (!sinEscritura.activo) GTEST_SKIP() << "este sistema no deja quitar la escritura de una carpeta";
    EXPECT_FALSE(CopiarFactura(id, destino, PdfDeLaVenta()));
  }
  // The message names the PDF because it is the first write to fail; no PDF copy was there
  // beforehand, so one had to be written. The XML is not attempted afterwards, as the single
  // message shows.
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se pudo escribir el archivo ") + destino + QStringLiteral("/FACTURAA00000123.pdf")});
  EXPECT_EQ(Contenido(destino), QStringList{QStringLiteral("Factura_A00000123.xml")});
  EXPECT_EQ(Leer(destino + QStringLiteral("/Factura_A00000123.xml")), QByteArray("XML copiado antes"));

  // A sale without a stored XML copies nothing.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Archivo_XML = NULL"));
  dialogos->Limpiar();
  EXPECT_FALSE(CopiarFactura(id, destino, PdfDeLaVenta()));
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se pudo obtener el XML timbrado guardado de la factura A00000123")});
  EXPECT_EQ(Leer(destino + QStringLiteral("/Factura_A00000123.xml")), QByteArray("XML copiado antes"));
}

// Works on an issuer held in memory, with no database. Line breaks in the name are dropped without
// leaving a space, so "FERRETERÍA", "EL TORNILLO" and "SA" run together.
TEST(TextosDelCorreo, SubjectAndBodyFollowTheIssuer) {
  Empresa e;
  e.setNombre(QStringLiteral("FERRETERÍA\r\nEL TORNILLO\nSA"));
  EXPECT_EQ(CuerpoDeFactura(QStringLiteral("A"), 7, e),
            QStringLiteral("Adjunto archivos PDF y XML correspondiente a la factura A00000007  -  Factura emitida por "
                           "FERRETERÍAEL TORNILLOSA") +
                kNoResponder)
        << "no telephone: neither it nor the e-mail";
  e.setEmail(QStringLiteral("ventas@ferre.mx"));
  // The e-mail appears only along with a telephone: alone it is left out, and once the telephone
  // is set both are added.
  EXPECT_FALSE(CuerpoDeFactura(QString(), 7, e).contains(QStringLiteral("ventas@ferre.mx")));
  e.setTelefono(QStringLiteral("81 8888 0000"));
  // With no series, the number is just the eight padded digits: 7 becomes 00000007.
  EXPECT_EQ(CuerpoDeFactura(QString(), 7, e),
            QStringLiteral("Adjunto archivos PDF y XML correspondiente a la factura 00000007  -  Factura emitida por "
                           "FERRETERÍAEL TORNILLOSA TEL: 81 8888 0000 ventas@ferre.mx") +
                kNoResponder);
  // A subject with any text is used exactly as typed, outer spaces included; only a blank one is
  // replaced, as the mail test shows.
  EXPECT_EQ(AsuntoDeFactura(QStringLiteral(" Su factura "), QStringLiteral("A"), 7), QStringLiteral(" Su factura "));
}

} // namespace
