// A pending document's stamped XML that the clerk saves under its file name (from the tax
// authority's portal, as the manual says) is registered only when it is that document's stamp: the
// document's seal verifies over its own original string with the issuer's certificate and is the
// seal stored when it was sent, the stamp's SelloSAT verifies with the tax authority's certificate
// over the stamp's original string, its UUID has its form. Any other file there (edited, another
// document's, no XML, empty, too large, a symbolic link) is left as it is, nothing is stored or
// sent, and one box names the file and says why. The fixtures are made and checked with openssl,
// xsltproc and xmllint, never with the code under test.
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using quenta::prueba::Ejecutar;
using quenta::prueba::EscribirArchivo;
using quenta::prueba::LeerArchivo;

std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }
const std::string kDatos = std::string(QUENTA_TEST_DATA) + "/sat";

const char* const kSinRespuesta = R"({"tipo": "nada"})";
const char* const kNoEncontradoSinCodigo = R"({"tipo": "fault", "texto": "No se encontro el comprobante solicitado"})";
const std::string kUuid = "5FB2822E-396D-4725-8521-CDC4BDD20CCF";
// The bound of a comprobante's file: a provider's answer's.
constexpr qint64 kBytesMaximos = qint64{32} << 20;

std::string Recortado(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// One attribute of the Comprobante of the CFDI in `archivo`, as xmllint reads it.
std::string AtributoDelComprobante(const std::string& archivo, const char* nombre) {
  std::string v;
  Ejecutar(std::string("xmllint --xpath 'string(/*[local-name()=\"Comprobante\"]/@") + nombre + ")' '" + archivo + "'",
           &v);
  return Recortado(v);
}

// `sellado` stamped as the tax authority stamps: a TimbreFiscalDigital 1.1 of its Sello in its
// Complemento, whose SelloSAT openssl makes with the tax authority's test key (the one the fakes
// stamp with) over the stamp's original string as xsltproc and the tax authority's transform give it.
std::string Timbrar(const std::string& sellado, const std::string& carpeta) {
  EscribirArchivo(carpeta + "/sellado.xml", sellado);
  const std::string sello = AtributoDelComprobante(carpeta + "/sellado.xml", "Sello");
  const std::string timbre =
      "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"http://www.sat.gob.mx/TimbreFiscalDigital "
      "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd\" Version=\"1.1\" UUID=\"" +
      kUuid + "\" FechaTimbrado=\"2026-12-10T11:05:00\" RfcProvCertif=\"SPR190613I52\" SelloCFD=\"" + sello +
      "\" NoCertificadoSAT=\"30001000000300023708\" SelloSAT=\"@\"/>";
  const std::string::size_type marca = timbre.find("SelloSAT=\"@\"") + 10;
  EscribirArchivo(carpeta + "/tfd.xml", timbre.substr(0, marca) + timbre.substr(marca + 1));
  Ejecutar("xsltproc '" + kDatos + "/xslt/cadenaoriginal_TFD_1_1.xslt' '" + carpeta + "/tfd.xml' 2>/dev/null > '" +
           carpeta + "/tfd.txt'");
  Ejecutar("openssl pkcs8 -inform DER -in '" + kDatos + "/csd/30001000000300023708.key' -passin pass:12345678a -out '" +
           carpeta + "/sat.pem'");
  std::string firma;
  Ejecutar("openssl dgst -sha256 -sign '" + carpeta + "/sat.pem' '" + carpeta + "/tfd.txt' | base64 -w0", &firma);
  const std::string tfd = timbre.substr(0, marca) + Recortado(firma) + timbre.substr(marca + 1);
  std::string doc = sellado;
  if (const auto i = doc.find("</cfdi:Complemento>"); i != std::string::npos) return doc.insert(i, tfd);
  const auto i = doc.rfind("</cfdi:Comprobante>");
  return doc.insert(i, "<cfdi:Complemento>" + tfd + "</cfdi:Complemento>");
}

// The CFDI's seal verifies, by openssl, over its original string as xsltproc gives it, with the
// certificate it carries.
bool SelloVerifica(const std::string& xml, const std::string& carpeta) {
  const std::string doc = carpeta + "/revisar.xml";
  EscribirArchivo(doc, xml);
  EscribirArchivo(carpeta + "/cert.b64", AtributoDelComprobante(doc, "Certificado"));
  EscribirArchivo(carpeta + "/sello.b64", AtributoDelComprobante(doc, "Sello"));
  return Ejecutar("cd '" + carpeta + "' && xsltproc '" + kDatos + "/xslt/cadenaoriginal_3_3.xslt' revisar.xml 2>/dev/null > "
                  "co.txt && base64 -d cert.b64 > cert.der && base64 -d sello.b64 > sello.bin && openssl x509 -inform DER "
                  "-in cert.der -noout -pubkey > pub.pem && openssl dgst -sha256 -verify pub.pem -signature sello.bin "
                  "co.txt > /dev/null 2>&1") == 0;
}

std::string Reemplazado(std::string texto, const std::string& de, const std::string& a) {
  const auto i = texto.find(de);
  EXPECT_NE(i, std::string::npos) << de;
  return i == std::string::npos ? texto : texto.replace(i, de.size(), a);
}

enum class Archivo {
  Genuino, UuidCambiado, TotalCambiado, SelloSATCambiado, DeOtroDocumento, NoEsXml, Vacio, Enorme, Enlace,
  SinCertificadoSAT,
};
enum class Camino { Inicio, Presion };

struct Caso {
  const char* nombre;
  Archivo archivo;
  Camino camino;
  // The reason the box gives; nullptr for the genuine file. "%1" stands for the other receipt's folio.
  const char* motivo;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class ArchivoGuardado : public PruebaRecibos, public ::testing::WithParamInterface<Caso> {
protected:
  PagoDeRecibo Pago(qint32 factura) {
    PagoDeRecibo p;
    p.idFactura = factura;
    p.fecha = QDate(2026, 12, 9);
    p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
    p.importe = Moneda::DesdeEntero(30);
    p.concepto = QStringLiteral("Abono");
    return p;
  }
  QString Intento(const char* columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM IntentosDeTimbrado WHERE Tipo = 'PAGO' ORDER BY Id "
                                                  "LIMIT 1")
                                       .arg(QLatin1String(columna)));
  }
};

TEST_P(ArchivoGuardado, SoloElTimbreDeEsteDocumentoSeRegistra) {
  const Caso& c = GetParam();
  // A receipt whose stamping answer was lost and that no download settles.
  const qint32 f = Factura(F - 1, 1160000);
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f), &id), ResultadoRecibo::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Xml(F + 1);
  const std::string sellado = LeerArchivo(Local(ruta));
  ASSERT_FALSE(sellado.empty());

  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  const std::string genuino = Timbrar(sellado, dir);
  std::string detalle;
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(genuino, dir, detalle)) << detalle;
  ASSERT_TRUE(SelloVerifica(genuino, dir));

  // What the clerk saves at the document's file name; the outside tools tell what is wrong with it.
  std::string guardado;
  QString otroFolio;
  switch (c.archivo) {
  case Archivo::Genuino:
  case Archivo::SinCertificadoSAT:
    guardado = genuino;
    break;
  case Archivo::UuidCambiado:
    guardado = Reemplazado(genuino, "UUID=\"" + kUuid + "\"", "UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CC0\"");
    EXPECT_FALSE(quenta::prueba::TimbreVerifica(guardado, dir, detalle));
    EXPECT_TRUE(SelloVerifica(guardado, dir));
    break;
  case Archivo::TotalCambiado:
    guardado = Reemplazado(genuino, " Total=\"0\"", " Total=\"30\"");
    EXPECT_FALSE(SelloVerifica(guardado, dir));
    EXPECT_TRUE(quenta::prueba::TimbreVerifica(guardado, dir, detalle)) << detalle;
    break;
  case Archivo::SelloSATCambiado: {
    const auto i = genuino.find("SelloSAT=\"") + 10;
    guardado = genuino;
    guardado.replace(i, 8, guardado.substr(i, 8) == "AAAAAAAA" ? "BBBBBBBB" : "AAAAAAAA");
    EXPECT_FALSE(quenta::prueba::TimbreVerifica(guardado, dir, detalle));
    EXPECT_TRUE(SelloVerifica(guardado, dir));
    break;
  }
  case Archivo::DeOtroDocumento: {
    // Another receipt of the same issuer, stamped for real.
    const qint32 f2 = Factura(F - 2, 1160000);
    qint32 id2 = 0;
    ASSERT_EQ(EmitirRecibo(Pago(f2), &id2), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
    guardado = LeerArchivo(Local(Xml(F + 2)));
    EXPECT_TRUE(quenta::prueba::TimbreVerifica(guardado, dir, detalle)) << detalle;
    EXPECT_TRUE(SelloVerifica(guardado, dir));
    otroFolio = QString::number(F + 2);
    break;
  }
  case Archivo::NoEsXml:
    guardado = "Factura descargada del portal: ver adjunto\r\n";
    break;
  case Archivo::Vacio:
  case Archivo::Enorme:
  case Archivo::Enlace:
    break;
  }
  ASSERT_TRUE(QFile::remove(ruta));
  if (c.archivo == Archivo::Enlace) {
    EscribirArchivo(dir + "/destino.xml", genuino);
    ASSERT_TRUE(QFile::link(trabajo.path() + QStringLiteral("/destino.xml"), ruta));
  } else if (c.archivo == Archivo::Enorme) {
    // Over the bound by one byte, its head the genuine document.
    EscribirArchivo(Local(ruta), genuino);
    QFile g(ruta);
    ASSERT_TRUE(g.resize(kBytesMaximos + 1));
  } else {
    EscribirArchivo(Local(ruta), guardado);
  }
  if (c.archivo == Archivo::SinCertificadoSAT) {
    ASSERT_TRUE(QFile::remove(Datos() + QStringLiteral("/certificados_sat/30001000000300023708.cer")));
  }
  const QFileInfo antes(ruta);
  const std::string bytesAntes = c.archivo == Archivo::Enorme ? std::string() : LeerArchivo(Local(ruta));
  const QString fila = ConsultaDirecta(RutaBD, pendiente::SqlDeFila(TipoDoc::Recibo, id));
  const QString detalleAntes = Intento("Detalle");

  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  dialogos->Limpiar();
  if (c.camino == Camino::Inicio) {
    RecuperarTimbradosPendientes(true);
    RecuperarRecibosPendientes(true);
  } else {
    TimbrarReciboPendiente(id);
  }
  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  const QString folio = QString::number(F + 1).rightJustified(8, u'0');
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);

  if (!c.motivo) {
    EXPECT_EQ(cajas[0], c.camino == Camino::Inicio
                            ? QStringLiteral("Quedó registrado el timbrado del recibo de pago P") + folio +
                                  QStringLiteral(", hecho en un intento anterior.")
                            : QStringLiteral("Recibo de pago timbrado con éxito."));
    EXPECT_EQ(Intento("Estado"), QStringLiteral("TIMBRADO"));
    EXPECT_EQ(Recibo(id, "UUID").toUpper().toStdString(), kUuid);
    std::string cadena;
    Ejecutar("xsltproc '" + kDatos + "/xslt/cadenaoriginal_TFD_1_1.xslt' '" + dir + "/tfd.xml' 2>/dev/null", &cadena);
    EXPECT_EQ(Recibo(id, "CadenaPac").toStdString(), cadena);
    EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("300000"));
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 0);  // taken from the file
    return;
  }

  const QString motivo = QString::fromUtf8(c.motivo).arg(otroFolio);
  EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("No se registró el archivo ") + ruta +
                                  QStringLiteral(" como el comprobante timbrado del recibo de pago P") + folio +
                                  QStringLiteral(": ") + motivo + QStringLiteral(".\r\n\r\n")))
      << cajas[0].toStdString();
  if (c.archivo == Archivo::SinCertificadoSAT) {
    EXPECT_TRUE(cajas[0].contains(QStringLiteral("guárdelo como ") + Datos() +
                                  QStringLiteral("/certificados_sat/30001000000300023708.cer")))
        << cajas[0].toStdString();
  }
  EXPECT_TRUE(cajas[0].endsWith(QStringLiteral("su folio queda reservado."))) << cajas[0].toStdString();
  // Nothing stored, nothing sent or downloaded while the file is there, the file as it was.
  EXPECT_EQ(Intento("Estado"), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Intento("Detalle"), detalleAntes);
  EXPECT_EQ(ConsultaDirecta(RutaBD, pendiente::SqlDeFila(TipoDoc::Recibo, id)), fila);
  EXPECT_TRUE(Blob(id).isEmpty());
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("0"));
  EXPECT_EQ(pendiente::Siguiente(TipoDoc::Recibo), F + 2 + (otroFolio.isEmpty() ? 0 : 1));
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 0);
  const QFileInfo despues(ruta);
  EXPECT_EQ(despues.isSymLink(), antes.isSymLink());
  EXPECT_EQ(despues.symLinkTarget(), antes.symLinkTarget());
  EXPECT_EQ(despues.size(), antes.size());
  if (c.archivo != Archivo::Enorme) {
    EXPECT_EQ(LeerArchivo(Local(ruta)), bytesAntes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ArchivoGuardado,
    ::testing::Values(
        Caso{"GenuinoAlIniciar", Archivo::Genuino, Camino::Inicio, nullptr},
        Caso{"GenuinoAlTimbrar", Archivo::Genuino, Camino::Presion, nullptr},
        Caso{"UuidCambiado", Archivo::UuidCambiado, Camino::Presion,
             "el sello del SAT (SelloSAT) no corresponde a los datos del timbre"},
        Caso{"TotalCambiado", Archivo::TotalCambiado, Camino::Inicio,
             "el sello del CFDI del archivo no corresponde a su contenido"},
        Caso{"SelloSATCambiado", Archivo::SelloSATCambiado, Camino::Presion,
             "el sello del SAT (SelloSAT) no corresponde a los datos del timbre"},
        Caso{"DeOtroDocumento", Archivo::DeOtroDocumento, Camino::Inicio,
             "es el CFDI de otro documento (serie P, folio %1)"},
        Caso{"NoEsXml", Archivo::NoEsXml, Camino::Presion, "no es un XML de un CFDI"},
        Caso{"Vacio", Archivo::Vacio, Camino::Inicio, "está vacío"},
        Caso{"Enorme", Archivo::Enorme, Camino::Presion, "mide 33554433 bytes, y ningún comprobante pasa de 33554432 bytes"},
        Caso{"Enlace", Archivo::Enlace, Camino::Inicio, "es un enlace simbólico, no un archivo"},
        Caso{"SinCertificadoSAT", Archivo::SinCertificadoSAT, Camino::Presion,
             "falta el certificado del SAT número 30001000000300023708, con el que se comprueba el sello del SAT de "
             "su timbre"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
