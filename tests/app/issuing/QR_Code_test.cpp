// The verification text of sales and credit notes, and its QR picture read back by a decoder.
#include "../support/EntornoPrueba.h"

#include "issuing/QR_Code.h"
#include "core/ManejadorBD.h"
#include "records/ArchivosGuardados.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <filesystem>

namespace {

// The result is dereferenced without a check, so pass only amounts that can be parsed.
Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

// What zbarimg reads in the picture; a text naming the failure otherwise.
QString Decodificar(const QString& ruta) {
  // The failure texts can't equal a verification address, so a comparison with one fails and
  // prints the reason. The raw option keeps the decoder from putting the kind of code before the
  // text.
  QProcess p;
  p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ruta});
  if (!p.waitForFinished(10000)) return QStringLiteral("<zbarimg did not finish>");
  if (p.exitCode() != 0) return QStringLiteral("<zbarimg failed %1>").arg(p.exitCode());
  QString salida = QString::fromUtf8(p.readAllStandardOutput());
  // The decoder ends its output with a newline. Only one is taken off, so a newline belonging to
  // the picture's text would still show.
  if (salida.endsWith(u'\n')) salida.chop(1);
  return salida;
}

TEST(TotalQR, TwoDecimalsWithAPointAndNoGrouping) {
  // A comma-decimal locale as the default must change nothing.
  const QLocale antes;
  // Under this locale 1234567 would be written 1.234.567,00 by code that follows the default. The
  // checks in the loop are not fatal, so the line that restores the old locale is reached even
  // when one fails.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The third decimal decides the rounding: 10.005 goes up to 10.01, while 99.994 goes down to
  // 99.99.
  const std::pair<const char*, const char*> casos[] = {
      {"1234.5", "1234.50"}, {"0.5", "0.50"}, {"1234567", "1234567.00"}, {"0", "0.00"},
      {"10.005", "10.01"},   {"99.994", "99.99"}, {"-3.5", "-3.50"},
  };
  for (const auto& [total, texto] : casos) EXPECT_EQ(TotalQR(M(total)), QString::fromLatin1(texto)) << total;
  QLocale::setDefault(antes);
}

// A stamped CFDI's XML as stored: the values the verification takes, and nothing else of it.
QByteArray XmlSellado(const QString& uuid, const QString& rfcEmisor, const QString& rfcReceptor, const QString& total,
                      const QString& sello) {
  // The values are placed by number, not by position: the total is %4 though it comes first in the
  // text. One call with all five fills them in a single pass, so a percent sign inside a value is
  // not taken for another place.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
             "xmlns:pago10=\"http://www.sat.gob.mx/Pagos\" Version=\"3.3\" Total=\"%4\" Sello=\"%5\"><cfdi:Emisor "
             "Rfc=\"%2\" Nombre=\"EMISOR\"/><cfdi:Receptor Rfc=\"%3\" Nombre=\"RECEPTOR\"/><cfdi:Complemento>"
             "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
             "UUID=\"%1\"/></cfdi:Complemento></cfdi:Comprobante>")
      .arg(uuid, rfcEmisor, rfcReceptor, total, sello)
      .toUtf8();
}

// Each document is stored twice with different contents: decoy values in its row and the real ones
// in its stamped XML. A verification text built from the row would therefore fail its comparison.
class QRTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AbrirBaseDePrueba();
    // The rows say otherwise than the stamped documents: the verification never takes them.
    Empresa e;
    ASSERT_TRUE(e.Cargar(1));
    e.setRFC(QStringLiteral("AAA010101AAA"));
    ASSERT_TRUE(e.Grabar());
    cliente_ = Cliente(QStringLiteral("XEXX010101000"));
  }
  static qint32 Cliente(const QString& rfc) {
    Clientes c;
    c.setRFC(rfc);
    EXPECT_TRUE(c.Grabar());
    return c.Id();
  }
  // The XML is stored with the end mark that ConFinDeArchivo adds, so the reader meets the bytes
  // as a saved document has them and not the bare XML.
  static void Guardar(const char* tabla, qint32 id, const QByteArray& xml) {
    Conexion c(*GestorBD);
    EXPECT_TRUE(GestorBD->GrabarBlob(QString::fromLatin1(tabla), QStringLiteral("Archivo_XML"), id,
                                     ArchivosGuardados::ConFinDeArchivo(xml)));
  }
  // A sale whose row holds other values than its stamped XML `xml` (none: never stamped).
  qint32 Venta(const QByteArray& xml) {
    Ventas v;
    v.setId_Cliente(cliente_);
    v.setUUID(QStringLiteral("UUID-DE-LA-FILA"));
    v.setTotal(M("1"));
    v.setSelloEmisor(QStringLiteral("SELLO-DE-LA-FILA"));
    EXPECT_TRUE(v.Grabar());
    // With empty bytes nothing is stored, which leaves the sale as one that was never stamped.
    if (!xml.isEmpty()) Guardar("Ventas", v.Id(), xml);
    return v.Id();
  }
  qint32 cliente_ = 0;
};

TEST_F(QRTest, SaleTextIsTheVerificationAddressOfItsStampedXml) {
  const qint32 venta = Venta(XmlSellado(QStringLiteral(" 5FB2822E-396D-4725-8521-CDC4BDD20CCF "),
                                        QStringLiteral(" EKU9003173C9 "), QStringLiteral("XAXX010101000 "),
                                        QStringLiteral("1234.5"), QStringLiteral("AbCdEf==...XyZ12345==")));
  // The blanks around the UUID and both RFCs are gone, 1234.5 has become 1234.50, and fe holds the
  // last eight characters of the seal, Z12345==.
  EXPECT_EQ(TextoQRVenta(venta),
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx"
                           "?&id=5FB2822E-396D-4725-8521-CDC4BDD20CCF&re=EKU9003173C9&rr=XAXX010101000"
                           "&tt=1234.50&fe=Z12345=="));
}

TEST_F(QRTest, ShortSealsTrailingBlanksAndNoStamp) {
  const QString u = QStringLiteral("U"), e = QStringLiteral("EKU9003173C9"), r = QStringLiteral("XAXX010101000");
  const qint32 corto = Venta(XmlSellado(u, e, r, QStringLiteral("0.50"), QStringLiteral("abc")));
  // A seal shorter than eight characters is taken whole.
  EXPECT_TRUE(TextoQRVenta(corto).endsWith(QStringLiteral("&tt=0.50&fe=abc"))) << TextoQRVenta(corto).toStdString();
  // Blanks at the end are removed after the last eight characters are taken.
  const qint32 blancos = Venta(XmlSellado(u, e, r, QStringLiteral("1"), QStringLiteral("0123456789AB   ")));
  // The seal has 15 characters. Its last eight are 789AB and three blanks, which leaves 789AB;
  // trimming first would have given 456789AB.
  EXPECT_TRUE(TextoQRVenta(blancos).endsWith(QStringLiteral("&fe=789AB"))) << TextoQRVenta(blancos).toStdString();
  // No stamped XML stored: no text, and no picture (the rows never stand in for it).
  const qint32 sinTimbre = Venta({});
  EXPECT_EQ(TextoQRVenta(sinTimbre), QString());
  // Holds whether the function returns an empty path or the usual one: in neither case may a file
  // be there.
  EXPECT_FALSE(QFile::exists(GenerarQRVenta(sinTimbre)));
}

// What is read of a stamped XML: the Comprobante's own Emisor and Receptor, its one stamp; bytes
// that are no stamped CFDI give nothing.
TEST_F(QRTest, TheStampedXmlIsReadOrRefused) {
  const QByteArray bueno = XmlSellado(QStringLiteral("U1"), QStringLiteral("EKU9003173C9"),
                                      QStringLiteral("XAXX010101000"), QStringLiteral("0"), QStringLiteral("S"));
  const std::optional<ComprobanteSellado> c = LeerComprobanteSellado(ArchivosGuardados::ConFinDeArchivo(bueno));
  ASSERT_TRUE(c.has_value()) << "a stored blob's end mark after the root";
  // Compared as one list, so a failure prints all six values together. TotalQR turns the stored
  // total 0 into 0.00.
  EXPECT_EQ(QStringList({c->uuid, c->rfcEmisor, c->nombreEmisor, c->rfcReceptor, c->nombreReceptor, TotalQR(c->total)}),
            QStringList({"U1", "EKU9003173C9", "EMISOR", "XAXX010101000", "RECEPTOR", "0.00"}));
  // A receiver deeper in the document (a complement's) is not the Comprobante's.
  QByteArray anidado = bueno;
  // The nested receiver is put before the Comprobante's own, so a reader that takes the first one
  // it finds would return BBA830831LJ2.
  anidado.replace("<cfdi:Emisor", "<cfdi:CfdiRelacionados><cfdi:Receptor Rfc=\"BBA830831LJ2\"/></cfdi:CfdiRelacionados><cfdi:Emisor");
  ASSERT_TRUE(LeerComprobanteSellado(anidado).has_value());
  EXPECT_EQ(LeerComprobanteSellado(anidado)->rfcReceptor, QStringLiteral("XAXX010101000"));
  QByteArray dosTimbres = bueno;
  // With a second stamp nothing tells which UUID is the document's, so the whole XML is refused
  // instead of choosing one.
  dosTimbres.replace("</cfdi:Complemento>", "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/"
                                            "TimbreFiscalDigital\" UUID=\"U2\"/></cfdi:Complemento>");
  QByteArray sinTimbre = bueno;
  // The stamp element stays and only its UUID goes: an element without the value is no stamp
  // either.
  sinTimbre.replace("UUID=\"U1\"", "");
  QByteArray otroEspacio = bueno;
  // Only the namespace address changes, while the prefix stays cfdi, so the elements have to be
  // matched by namespace and not by the prefix they are written with.
  otroEspacio.replace("http://www.sat.gob.mx/cfd/3", "http://www.sat.gob.mx/cfd/4");
  QByteArray sinTotal = bueno;
  sinTotal.replace("Total=\"0\"", "Total=\"NaN\"");
  // Besides the four altered documents, one cut five bytes short, inside its last closing tag, and
  // an empty one. Each must give no value at all rather than a partly filled one.
  for (const QByteArray& x : {dosTimbres, sinTimbre, otroEspacio, sinTotal, bueno.left(bueno.size() - 5), QByteArray()})
    EXPECT_FALSE(LeerComprobanteSellado(x).has_value()) << x.toStdString();
}

TEST_F(QRTest, CreditNoteTextIsItsStampedXmls) {
  // The sale of the note has a stamped XML of its own, with another UUID, receiver, total and
  // seal. None of them may appear in the note's text.
  const qint32 venta = Venta(XmlSellado(QStringLiteral("V-UUID"), QStringLiteral("EKU9003173C9"),
                                        QStringLiteral("XAXX010101000"), QStringLiteral("2000"), QStringLiteral("SV")));
  Notas_de_Creditos n;
  n.setId_Venta(venta);
  n.setUUID(QStringLiteral("UUID-DE-LA-FILA"));
  n.setTotal(M("1"));
  n.setSello_Emisor(QStringLiteral("SELLO-DE-LA-FILA"));
  ASSERT_TRUE(n.Grabar());
  Guardar("Notas_de_Creditos", n.Id(),
          XmlSellado(QStringLiteral("NC-UUID "), QStringLiteral("EKU9003173C9"), QStringLiteral("BBA830831LJ2"),
                     QStringLiteral("116"), QStringLiteral("SELLO-DE-LA-NOTA")));
  EXPECT_EQ(TextoQRNotaCredito(n.Id()),
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx"
                           "?&id=NC-UUID&re=EKU9003173C9&rr=BBA830831LJ2&tt=116.00&fe=-LA-NOTA"));
}

TEST_F(QRTest, PictureDecodesToTheText) {
  // The last eight characters of this seal are +/TxgQ==, signs with a meaning of their own in an
  // address. They are expected in the text as they are, without percent encoding.
  const qint32 venta = Venta(XmlSellado(QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"),
                                        QStringLiteral("EKU9003173C9"), QStringLiteral("XAXX010101000"),
                                        QStringLiteral("1475.33"), QStringLiteral("kq2nZlN0fN3j7mQ0y+/TxgQ==")));
  const QString ruta = GenerarQRVenta(venta);
  EXPECT_TRUE(ruta.endsWith(QStringLiteral("/qr_temp.bmp")));
  ASSERT_TRUE(QFile::exists(ruta));
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Every BMP file starts with these two letters, so the content matches the extension.
  EXPECT_EQ(f.read(2), QByteArray("BM"));
  // Compared for equality: exactly reading and writing for the owner, and nothing for the group or
  // others.
  EXPECT_EQ(std::filesystem::status(QFile::encodeName(ruta).toStdString()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(Decodificar(ruta),
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx"
                           "?&id=5FB2822E-396D-4725-8521-CDC4BDD20CCF&re=EKU9003173C9&rr=XAXX010101000"
                           "&tt=1475.33&fe=+/TxgQ=="));

  // The next picture, of a credit note, replaces it at the same path.
  Notas_de_Creditos n;
  n.setId_Venta(venta);
  n.setUUID(QStringLiteral("6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D"));
  ASSERT_TRUE(n.Grabar());
  Guardar("Notas_de_Creditos", n.Id(),
          XmlSellado(QStringLiteral("6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D"), QStringLiteral("EKU9003173C9"),
                     QStringLiteral("XAXX010101000"), QStringLiteral("58"), QStringLiteral("xyz")));
  // The path is shared by sales and notes, so a picture has to be used before the next one is
  // made. Decoding it again shows that the old contents were really replaced.
  EXPECT_EQ(GenerarQRNotaCredito(n.Id()), ruta);
  EXPECT_EQ(Decodificar(ruta),
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx"
                           "?&id=6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D&re=EKU9003173C9&rr=XAXX010101000"
                           "&tt=58.00&fe=xyz"));
}

} // namespace
