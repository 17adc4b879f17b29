// The verification text of sales and credit notes, and its QR picture read back by a decoder.
#include "../support/EntornoPrueba.h"

#include "issuing/QR_Code.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <filesystem>

namespace {

Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

// What zbarimg reads in the picture; a text naming the failure otherwise.
QString Decodificar(const QString& ruta) {
  QProcess p;
  p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ruta});
  if (!p.waitForFinished(10000)) return QStringLiteral("<zbarimg did not finish>");
  if (p.exitCode() != 0) return QStringLiteral("<zbarimg failed %1>").arg(p.exitCode());
  QString salida = QString::fromUtf8(p.readAllStandardOutput());
  if (salida.endsWith(u'\n')) salida.chop(1);
  return salida;
}

TEST(TotalQR, TwoDecimalsWithAPointAndNoGrouping) {
  // A comma-decimal locale as the default must change nothing.
  const QLocale antes;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::pair<const char*, const char*> casos[] = {
      {"1234.5", "1234.50"}, {"0.5", "0.50"}, {"1234567", "1234567.00"}, {"0", "0.00"},
      {"10.005", "10.01"},   {"99.994", "99.99"}, {"-3.5", "-3.50"},
  };
  for (const auto& [total, texto] : casos) EXPECT_EQ(TotalQR(M(total)), QString::fromLatin1(texto)) << total;
  QLocale::setDefault(antes);
}

class QRTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AbrirBaseDePrueba();
    Empresa e;
    ASSERT_TRUE(e.Cargar(1));
    e.setRFC(QStringLiteral(" EKU9003173C9 "));
    ASSERT_TRUE(e.Grabar());
    cliente_ = Cliente(QStringLiteral("XAXX010101000 "));
  }
  static qint32 Cliente(const QString& rfc) {
    Clientes c;
    c.setRFC(rfc);
    EXPECT_TRUE(c.Grabar());
    return c.Id();
  }
  static qint32 Venta(qint32 cliente, const QString& uuid, Moneda total, const QString& sello) {
    Ventas v;
    v.setId_Cliente(cliente);
    v.setUUID(uuid);
    v.setTotal(total);
    v.setSelloEmisor(sello);
    EXPECT_TRUE(v.Grabar());
    return v.Id();
  }
  qint32 cliente_ = 0;
};

TEST_F(QRTest, SaleTextIsTheVerificationAddress) {
  const qint32 venta = Venta(cliente_, QStringLiteral(" 5FB2822E-396D-4725-8521-CDC4BDD20CCF "), M("1234.5"),
                             QStringLiteral("AbCdEf==...XyZ12345=="));
  EXPECT_EQ(TextoQRVenta(venta),
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx"
                           "?&id=5FB2822E-396D-4725-8521-CDC4BDD20CCF&re=EKU9003173C9&rr=XAXX010101000"
                           "&tt=1234.50&fe=Z12345=="));
}

TEST_F(QRTest, ShortSealsAndTrailingBlanks) {
  const qint32 corto = Venta(cliente_, QStringLiteral("U"), M("0.5"), QStringLiteral("abc"));
  EXPECT_TRUE(TextoQRVenta(corto).endsWith(QStringLiteral("&tt=0.50&fe=abc")));
  // Blanks at the end are removed after the last eight characters are taken.
  const qint32 blancos = Venta(cliente_, QStringLiteral("U"), M("1"), QStringLiteral("0123456789AB   "));
  EXPECT_TRUE(TextoQRVenta(blancos).endsWith(QStringLiteral("&fe=789AB"))) << TextoQRVenta(blancos).toStdString();
  // Never stamped: empty values, no failure.
  const qint32 sinTimbre = Venta(cliente_, {}, M("0"), {});
  EXPECT_TRUE(TextoQRVenta(sinTimbre).endsWith(QStringLiteral("?&id=&re=EKU9003173C9&rr=XAXX010101000&tt=0.00&fe=")));
}

TEST_F(QRTest, CreditNoteReceiverIsTheCreditedSalesCustomer) {
  const qint32 otro = Cliente(QStringLiteral("BBA830831LJ2"));
  const qint32 venta = Venta(otro, QStringLiteral("V-UUID"), M("2000"), QStringLiteral("SELLOVENTA"));
  Notas_de_Creditos n;
  n.setId_Venta(venta);
  n.setUUID(QStringLiteral("NC-UUID "));
  n.setTotal(M("116"));
  n.setSello_Emisor(QStringLiteral("SELLO-DE-LA-NOTA"));
  ASSERT_TRUE(n.Grabar());
  EXPECT_EQ(TextoQRNotaCredito(n.Id()),
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx"
                           "?&id=NC-UUID&re=EKU9003173C9&rr=BBA830831LJ2&tt=116.00&fe=-LA-NOTA"));
}

TEST_F(QRTest, PictureDecodesToTheText) {
  const qint32 venta = Venta(cliente_, QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"), M("1475.33"),
                             QStringLiteral("kq2nZlN0fN3j7mQ0y+/TxgQ=="));
  const QString ruta = GenerarQRVenta(venta);
  EXPECT_TRUE(ruta.endsWith(QStringLiteral("/qr_temp.bmp")));
  ASSERT_TRUE(QFile::exists(ruta));
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(2), QByteArray("BM"));
  EXPECT_EQ(std::filesystem::status(QFile::encodeName(ruta).toStdString()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(Decodificar(ruta), TextoQRVenta(venta));

  // The next picture, of a credit note, replaces it at the same path.
  Notas_de_Creditos n;
  n.setId_Venta(venta);
  n.setUUID(QStringLiteral("6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D"));
  n.setTotal(M("58"));
  n.setSello_Emisor(QStringLiteral("xyz"));
  ASSERT_TRUE(n.Grabar());
  EXPECT_EQ(GenerarQRNotaCredito(n.Id()), ruta);
  EXPECT_EQ(Decodificar(ruta), TextoQRNotaCredito(n.Id()));
}

} // namespace
