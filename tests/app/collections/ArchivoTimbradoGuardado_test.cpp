// A pending document's stamped XML that the clerk saves under its file name (from the tax
// authority's portal, as the manual says) is registered only when it is that document's stamp: the
// document's seal verifies over its own original string with the issuer's certificate and is the
// seal stored when it was sent, the stamp's SelloSAT verifies with the tax authority's certificate
// over the stamp's original string, its UUID has its form. Any other file there (edited, another
// document's, no XML, empty, too large, a symbolic link) is left as it is, nothing is stored or
// sent, and one box names the file and says why. A file that passes every check but the tax
// authority's seal, whose certificate is not installed (the stamped file the library wrote before
// the program ended, say), is settled by Ecodex's download of the same stamp, or else stays pending
// with nothing sent and one box that asks for that certificate. The fixtures are made and checked
// with openssl, xsltproc and xmllint, never with the code under test.
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quenta::prueba::Ejecutar;
using quenta::prueba::EscribirArchivo;
using quenta::prueba::LeerArchivo;

std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }
const std::string kDatos = std::string(QUENTA_TEST_DATA) + "/sat";

const char* const kSinRespuesta = R"({"tipo": "nada"})";
const char* const kNoEncontradoSinCodigo = R"({"tipo": "fault", "texto": "No se encontro el comprobante solicitado"})";
const char* const kNoEncontrado = R"({"tipo": "fault", "texto": "(803) No se encontro el comprobante solicitado"})";
const char* const kRechazoEcodex = R"({"tipo": "fault", "texto": "(302) Sello mal formado"})";
const QString kCertificadoSAT = QStringLiteral("/certificados_sat/30001000000300023708.cer");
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

// The UUID of the stamp of the CFDI `xml`, as xmllint reads it.
std::string UuidDelTimbre(const std::string& xml, const std::string& carpeta) {
  EscribirArchivo(carpeta + "/uuid.xml", xml);
  std::string v;
  Ejecutar("xmllint --xpath 'string(//*[local-name()=\"TimbreFiscalDigital\"]/@UUID)' '" + carpeta + "/uuid.xml'", &v);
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

enum class Archivo { Genuino, UuidCambiado, TotalCambiado, SelloSATCambiado, DeOtroDocumento, NoEsXml, Vacio, Enorme, Enlace };
enum class Camino { Inicio, Presion };
// Who stamped the receipt: nobody (the send's answer was lost, no provider holds a stamp, and the
// test stamps it as the tax authority does), or a provider whose stamped document the library wrote
// at the receipt's path before the program ended, nothing of it stored.
enum class Timbro { Prueba, Ecodex, ComercioDigital };

struct Caso {
  const char* nombre;
  Archivo archivo;
  Camino camino;
  // The reason the box gives; nullptr when the stamp is registered. "%1" stands for the other
  // receipt's folio.
  const char* motivo;
  bool sinCertificadoSAT = false;  // the tax authority's certificate that sealed the stamp not installed
  Timbro timbro = Timbro::Prueba;
  // Ecodex's answer to the download that the box ends with ("%1": the UUID Ecodex holds, "%2": the
  // file's); nullptr when Ecodex is not asked.
  const char* descarga = nullptr;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const char* const kFaltaCertificado =
    "falta el certificado del SAT número 30001000000300023708, con el que se comprueba el sello del SAT de su timbre";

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
  const qint32 f = Factura(F - 1, 1160000);
  const QString ruta = Xml(F + 1);
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  qint32 id = 0;
  std::string genuino;
  if (c.timbro == Timbro::Prueba) {
    // A receipt whose stamping answer was lost and that no download settles.
    ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
    ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
    ASSERT_EQ(EmitirRecibo(Pago(f), &id), ResultadoRecibo::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
    ecodex_->Esperar();
    const std::string sellado = LeerArchivo(Local(ruta));
    ASSERT_FALSE(sellado.empty());
    genuino = Timbrar(sellado, dir);
  } else {
    // The provider stamps, the library writes the stamped file, and the program ends right then.
    if (c.timbro == Timbro::ComercioDigital) {
      ConRespaldo();
      ASSERT_TRUE(cd_ && cd_->Activo());
      ecodex_->Programar("TimbraXML", kRechazoEcodex, 1);
    }
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      EstablecerObservadorDePasos([](PasoTimbrado p) {
        if (p == PasoTimbrado::Timbrado) ::raise(SIGKILL);
      });
      EmitirRecibo(Pago(f));
      ::_exit(3);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
    ecodex_->Esperar();
    if (cd_) cd_->Esperar();
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
    EXPECT_EQ(cd_ ? cd_->Cuenta("timbrar") : 0, c.timbro == Timbro::ComercioDigital ? 1 : 0);
    id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Intento("Estado"), QStringLiteral("ENVIADO"));
    genuino = LeerArchivo(Local(ruta));
  }
  std::string detalle, cadena;
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(genuino, dir, detalle, &cadena)) << detalle;
  ASSERT_TRUE(SelloVerifica(genuino, dir));
  const std::string uuid = UuidDelTimbre(genuino, dir);
  ASSERT_EQ(uuid.size(), 36u) << uuid;
  if (c.timbro == Timbro::Prueba) {
    ASSERT_EQ(uuid, kUuid);
  }

  // What the clerk saves at the document's file name; the outside tools tell what is wrong with it.
  std::string guardado;
  QString otroFolio;
  std::string uuidGuardado = uuid;
  switch (c.archivo) {
  case Archivo::Genuino:
    guardado = genuino;
    break;
  case Archivo::UuidCambiado:
    uuidGuardado.back() = uuidGuardado.back() == '0' ? '1' : '0';
    guardado = Reemplazado(genuino, "UUID=\"" + uuid + "\"", "UUID=\"" + uuidGuardado + "\"");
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
  if (c.sinCertificadoSAT) {
    ASSERT_TRUE(QFile::remove(Datos() + kCertificadoSAT));
  }
  const QFileInfo antes(ruta);
  const std::string bytesAntes = c.archivo == Archivo::Enorme ? std::string() : LeerArchivo(Local(ruta));
  const QString fila = ConsultaDirecta(RutaBD, pendiente::SqlDeFila(TipoDoc::Recibo, id));
  const QString detalleAntes = Intento("Detalle");

  ecodex_->Reiniciar();
  // Ecodex holds what it stamped; it answers that it holds nothing with its coded "not found" when
  // Comercio Digital stamped, and, when nobody did, with a text that rules nothing out.
  if (c.timbro == Timbro::Prueba) ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  if (c.timbro == Timbro::ComercioDigital) ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  if (cd_) cd_->Reiniciar();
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
  // Nothing is sent to be stamped, to either provider.
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  if (cd_) {
    EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
  }

  if (!c.motivo) {
    EXPECT_EQ(cajas[0], c.camino == Camino::Inicio
                            ? QStringLiteral("Quedó registrado el timbrado del recibo de pago P") + folio +
                                  QStringLiteral(", hecho en un intento anterior.")
                            : QStringLiteral("Recibo de pago timbrado con éxito."));
    EXPECT_EQ(Intento("Estado"), QStringLiteral("TIMBRADO"));
    EXPECT_EQ(Recibo(id, "UUID").toUpper().toStdString(), uuid);
    EXPECT_EQ(LeerTimbre(Blob(id)).uuid.toUpper().toStdString(), uuid);
    EXPECT_EQ(Recibo(id, "CadenaPac").toStdString(), cadena);
    EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("300000"));
    EXPECT_EQ(Contador(), QString::number(F + 1));
    EXPECT_EQ(pendiente::Siguiente(TipoDoc::Recibo), F + 2);
    // Without the tax authority's certificate the file is not taken on its own: Ecodex's download
    // of the same stamp is what is stored, and the file, which holds that stamp, stays as it is.
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), c.sinCertificadoSAT ? 1 : 0);
    if (c.sinCertificadoSAT) {
      EXPECT_EQ(LeerArchivo(Local(ruta)), bytesAntes);
    }
    return;
  }

  const QString motivo = QString::fromUtf8(c.motivo).replace(QStringLiteral("%1"), otroFolio);
  EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("No se registró el archivo ") + ruta +
                                  QStringLiteral(" como el comprobante timbrado del recibo de pago P") + folio +
                                  QStringLiteral(": ") + motivo + QStringLiteral(".\r\n\r\n")))
      << cajas[0].toStdString();
  if (c.sinCertificadoSAT && c.descarga) {
    EXPECT_TRUE(cajas[0].contains(QStringLiteral("guárdelo como ") + Datos() + kCertificadoSAT + QStringLiteral(" y vuelva")))
        << cajas[0].toStdString();
  }
  const QString fin = QStringLiteral("su folio queda reservado.");
  const QString descarga = QString::fromUtf8(c.descarga ? c.descarga : "")
                              .replace(QStringLiteral("%1"), QString::fromStdString(uuid))
                              .replace(QStringLiteral("%2"), QString::fromStdString(uuidGuardado));
  EXPECT_TRUE(cajas[0].endsWith(c.descarga ? fin + QStringLiteral("\r\n\r\n") + descarga : fin)) << cajas[0].toStdString();
  // Only a file whose every check passed but the tax authority's seal is checked against Ecodex's
  // download (the start's two passes over receipts each ask it).
  if (c.descarga) {
    EXPECT_GE(ecodex_->Cuenta("ObtenerComprobante"), 1);
  } else {
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 0);
  }
  // Nothing stored, nothing sent or given back while the file is there, the file as it was.
  EXPECT_EQ(Intento("Estado"), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Intento("Detalle"), detalleAntes);
  EXPECT_EQ(ConsultaDirecta(RutaBD, pendiente::SqlDeFila(TipoDoc::Recibo, id)), fila);
  EXPECT_TRUE(Blob(id).isEmpty());
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("0"));
  EXPECT_EQ(pendiente::Siguiente(TipoDoc::Recibo), F + 2 + (otroFolio.isEmpty() ? 0 : 1));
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
        Caso{"SinCertificadoSAT", Archivo::Genuino, Camino::Presion, kFaltaCertificado, true, Timbro::Prueba,
             "Respuesta de Ecodex al buscar el comprobante: No se encontro el comprobante solicitado"},
        // The library wrote the stamped file and the program ended: Ecodex's copy settles it.
        Caso{"DeEcodexSinCertificadoSATAlIniciar", Archivo::Genuino, Camino::Inicio, nullptr, true, Timbro::Ecodex},
        Caso{"DeEcodexSinCertificadoSATAlTimbrar", Archivo::Genuino, Camino::Presion, nullptr, true, Timbro::Ecodex},
        // Comercio Digital stamped it: Ecodex has none, and nothing is sent while the file holds a stamp.
        Caso{"DeComercioDigitalSinCertificadoSATAlIniciar", Archivo::Genuino, Camino::Inicio, kFaltaCertificado, true,
             Timbro::ComercioDigital, "Respuesta de Ecodex al buscar el comprobante: (803) No se encontro el comprobante "
                                      "solicitado"},
        Caso{"DeComercioDigitalSinCertificadoSATAlTimbrar", Archivo::Genuino, Camino::Presion, kFaltaCertificado, true,
             Timbro::ComercioDigital, "Respuesta de Ecodex al buscar el comprobante: (803) No se encontro el comprobante "
                                      "solicitado"},
        // Only the SelloSAT covers the UUID, so without the certificate the file can't be told edited
        // there; Ecodex's stamp under another UUID keeps it from being registered.
        Caso{"UuidCambiadoSinCertificadoSAT", Archivo::UuidCambiado, Camino::Presion, kFaltaCertificado, true,
             Timbro::Ecodex, "Ecodex devolvió el timbrado de este documento con el UUID %1, y el archivo trae el UUID %2."},
        // The issuer's seal is checked before the tax authority's certificate is looked for.
        Caso{"TotalCambiadoSinCertificadoSAT", Archivo::TotalCambiado, Camino::Inicio,
             "el sello del CFDI del archivo no corresponde a su contenido", true}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

}  // namespace
