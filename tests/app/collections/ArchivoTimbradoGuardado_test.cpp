// A pending document's stamped XML that the clerk saves under its file name (from the tax
// authority's portal, as the manual says) is registered only when it is that document's stamp: the
// document's seal verifies over its own original string with the issuer's certificate and is the
// seal stored when it was sent, the stamp's SelloSAT verifies with the tax authority's certificate
// over the stamp's original string, its UUID has its form. Any other file there (edited, another
// document's, no XML, empty, too large, a symbolic link) is left as it is, nothing is stored or
// sent, and one box names the file and says why. The stamped file the library itself wrote from a
// provider's answer to the attempt (the program ended before it stored it) is registered as the
// stamping's answer is, without the tax authority's certificate. Any other file that passes every
// check but the tax authority's seal, whose certificate is not installed, is settled by Ecodex's
// download of the same stamp, or else stays pending with nothing sent and one box that asks for
// that certificate. The fixtures are made and checked with openssl, xsltproc and xmllint, never
// with the code under test.
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"
#include "collections/CancelacionDeNotaDeCredito.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "admin/gui/Arranque.h"
#include "issuing/DiarioDeTimbrado.h"
#include "core/ArchivosINI.h"
#include "core/CambiosDeDocumentos.h"
#include "core/gui/frmMain.h"
#include "core/ManejadorBD.h"
#include "collections/NotaMostrada.h"
#include "core/Reloj.h"
#include "issuing/TrabajosCFDI.h"
#include "records/IntentosDeTimbrado.h"
#include "sales/CancelacionDeVenta.h"
#include "NombreDeFila.h"
#include "support/ProcesoHijo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <sqlite3.h>
#include <strings.h>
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
  // The library's own copy of the stamp it received is gone (written on another computer, or by
  // an earlier version): the file is then of unknown origin.
  bool sinCopia = false;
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
  if (c.sinCopia) {
    ASSERT_TRUE(QDir(Datos() + QStringLiteral("/timbres_recibidos")).removeRecursively());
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
    // Without the tax authority's certificate a file the library did not write for this attempt is
    // not taken on its own: Ecodex's download of the same stamp is what is stored, and the file,
    // which holds that stamp, stays as it is. The library's own file needs no download.
    EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), c.sinCertificadoSAT && c.sinCopia ? 1 : 0);
    if (c.sinCertificadoSAT && c.sinCopia) {
      EXPECT_EQ(LeerArchivo(Local(ruta)), bytesAntes);
    } else if (c.sinCertificadoSAT) {
      // Registered from the file as the stamping's answer is: the file then ends at its last tag.
      ASSERT_TRUE(bytesAntes.size() > 2 && bytesAntes.substr(bytesAntes.size() - 2) == "\r\n");
      EXPECT_EQ(LeerArchivo(Local(ruta)), bytesAntes.substr(0, bytesAntes.size() - 2));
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
        // The library wrote the stamped file and the program ended: that file is the stamping's
        // answer, whichever provider stamped it.
        Caso{"DeEcodexSinCertificadoSATAlIniciar", Archivo::Genuino, Camino::Inicio, nullptr, true, Timbro::Ecodex},
        Caso{"DeEcodexSinCertificadoSATAlTimbrar", Archivo::Genuino, Camino::Presion, nullptr, true, Timbro::Ecodex},
        Caso{"DeComercioDigitalSinCertificadoSATAlIniciar", Archivo::Genuino, Camino::Inicio, nullptr, true,
             Timbro::ComercioDigital},
        Caso{"DeComercioDigitalSinCertificadoSATAlTimbrar", Archivo::Genuino, Camino::Presion, nullptr, true,
             Timbro::ComercioDigital},
        // Without the library's copy the same file is of unknown origin: Ecodex's copy settles it.
        Caso{"DeEcodexSinCopiaSinCertificadoSATAlIniciar", Archivo::Genuino, Camino::Inicio, nullptr, true, Timbro::Ecodex,
             nullptr, true},
        // Comercio Digital stamped it: Ecodex has none, and nothing is sent while the file holds a stamp.
        Caso{"DeComercioDigitalSinCopiaSinCertificadoSATAlIniciar", Archivo::Genuino, Camino::Inicio, kFaltaCertificado,
             true, Timbro::ComercioDigital,
             "Respuesta de Ecodex al buscar el comprobante: (803) No se encontro el comprobante solicitado", true},
        Caso{"DeComercioDigitalSinCopiaSinCertificadoSATAlTimbrar", Archivo::Genuino, Camino::Presion, kFaltaCertificado,
             true, Timbro::ComercioDigital,
             "Respuesta de Ecodex al buscar el comprobante: (803) No se encontro el comprobante solicitado", true},
        // Only the SelloSAT covers the UUID, so without the certificate the file can't be told edited
        // there; Ecodex's stamp under another UUID keeps it from being registered.
        Caso{"UuidCambiadoSinCertificadoSAT", Archivo::UuidCambiado, Camino::Presion, kFaltaCertificado, true,
             Timbro::Ecodex, "Ecodex devolvió el timbrado de este documento con el UUID %1, y el archivo trae el UUID %2."},
        // The issuer's seal is checked before the tax authority's certificate is looked for.
        Caso{"TotalCambiadoSinCertificadoSAT", Archivo::TotalCambiado, Camino::Inicio,
             "el sello del CFDI del archivo no corresponde a su contenido", true}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// ---------------------------------------------------------------- the same road, every kind

// The sealing moment of every document below: the library's fixed clock, and the program's when
// the document is issued.
const QDateTime kSellado = QDateTime::fromSecsSinceEpoch(trabajos::kAhoraPrueba);

// The issuer's test certificate the program seals with, and its other one (the same RFC, an
// earlier edition): an issuer that renewed its certificate has both.
const char* const kCertificadoDelEmisor = "30001000000500003416";
const char* const kOtroCertificadoDelEmisor = "30001000000400002434";

// The value of attribute `nombre` of the Comprobante in `doc` replaced by `valor`.
std::string ConAtributo(std::string doc, const std::string& nombre, const std::string& valor) {
  const auto i = doc.find(" " + nombre + "=\"");
  EXPECT_NE(i, std::string::npos) << nombre;
  if (i == std::string::npos) return doc;
  const auto desde = i + nombre.size() + 3;
  return doc.replace(desde, doc.find('"', desde) - desde, valor);
}

// `sellado` changed (its date one second later) and sealed again by openssl with the issuer's test
// key `certificado` over its original string as xsltproc gives it: another document of the same
// series and folio. Sealed with another certificate than the program's, it carries that one (its
// number and its DER in Base64) and is dated within that certificate's validity.
std::string OtroSellado(const std::string& sellado, const std::string& carpeta,
                        const std::string& certificado = kCertificadoDelEmisor, const std::string& rfcEmisor = "") {
  std::string doc = sellado;
  if (!rfcEmisor.empty()) {
    // The Rfc of the Comprobante's Emisor, not the Receptor's.
    const auto emisor = doc.find("<cfdi:Emisor ");
    EXPECT_NE(emisor, std::string::npos);
    if (emisor != std::string::npos) {
      const auto i = doc.find(" Rfc=\"", emisor) + 6;
      doc.replace(i, doc.find('"', i) - i, rfcEmisor);
    }
  }
  const auto f = doc.find(" Fecha=\"");
  EXPECT_NE(f, std::string::npos);
  if (f == std::string::npos) return doc;
  const auto segundo = f + 8 + 18;  // "yyyy-MM-ddTHH:mm:s" then the last digit of the seconds
  doc[segundo] = doc[segundo] == '9' ? '8' : static_cast<char>(doc[segundo] + 1);
  if (certificado != kCertificadoDelEmisor) {
    doc.replace(f + 8, 4, "2023");
    std::string der;
    Ejecutar("base64 -w0 '" + kDatos + "/csd/" + certificado + ".cer'", &der);
    doc = ConAtributo(ConAtributo(doc, "NoCertificado", certificado), "Certificado", Recortado(der));
  }
  EscribirArchivo(carpeta + "/otro.xml", doc);
  Ejecutar("xsltproc '" + kDatos + "/xslt/cadenaoriginal_3_3.xslt' '" + carpeta + "/otro.xml' 2>/dev/null > '" + carpeta +
           "/otro.txt'");
  Ejecutar("openssl pkcs8 -inform DER -in '" + kDatos + "/csd/" + certificado + ".key' -passin pass:12345678a -out '" +
           carpeta + "/emisor.pem'");
  std::string firma;
  Ejecutar("openssl dgst -sha256 -sign '" + carpeta + "/emisor.pem' '" + carpeta + "/otro.txt' | base64 -w0", &firma);
  const auto i = doc.find(" Sello=\"") + 8;
  const auto fin = doc.find('"', i);
  return doc.replace(i, fin - i, Recortado(firma));
}

class PorTipo : public PruebaRecibos {
protected:
  void SetUp() override {
    FijarReloj([] { return kSellado; });
    PruebaRecibos::SetUp();
    if (HasFatalFailure()) return;
    RegistrarTimbradoDeNotasDeCredito();
    RegistrarTimbradoDeVentas();
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET SerieNotaCredito = 'NC', UltimoFolioNotaCredito = %1, "
                                      "UltimoFolioFactura = %1 WHERE Id = 1;")
                           .arg(F));
    relacion_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt();
    forma_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM FormasDePago WHERE Codigo = '03'")).toInt();
    ASSERT_GT(relacion_, 0);
    ASSERT_GT(forma_, 0);
    factura_ = Factura(F - 1, 1160000);
  }
  void TearDown() override {
    FijarReloj({});
    PruebaRecibos::TearDown();
  }

  // Issues a document of 30.00 of the kind on the test's invoice (an invoice: a sales note made
  // for it); its row's Id, or 0.
  qint32 Emitir(TipoDoc t, ResultadoTimbrado* r = nullptr) {
    ResultadoTimbrado res = ResultadoTimbrado::NoAplicable;
    qint32 id = 0;
    switch (t) {
    case TipoDoc::Factura:
      SqlDirecto(RutaBD, pendiente::SqlDeNotaDeVenta());
      id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
      dialogos->Responder(Mensajes::Respuesta::Si);
      res = TimbrarVenta(id);
      break;
    case TipoDoc::Nota: {
      EntradaNotaDeCredito e;
      e.idVenta = factura_;
      e.idTipoRelacion = relacion_;
      e.idFormaDePago = forma_;
      e.alicuota = Moneda::DesdeEntero(16);
      e.total = Moneda::DesdeEntero(30);
      const EmisionNotaDeCredito n = TimbrarNotaDeCredito(e);
      res = n.resultado;
      id = n.idNota;
      break;
    }
    case TipoDoc::Recibo: {
      PagoDeRecibo p;
      p.idFactura = factura_;
      p.fecha = QDate(2026, 12, 9);
      p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
      p.importe = Moneda::DesdeEntero(30);
      p.concepto = QStringLiteral("Abono");
      const ResultadoRecibo rr = EmitirRecibo(p, &id);
      res = rr == ResultadoRecibo::Timbrado    ? ResultadoTimbrado::Timbrada
            : rr == ResultadoRecibo::Pendiente ? ResultadoTimbrado::Pendiente
                                               : ResultadoTimbrado::NoTimbrada;
      break;
    }
    }
    if (r) *r = res;
    return id;
  }
  // The path of the document's file, folio F + 1.
  QString Ruta(TipoDoc t) const {
    const QString folio = QString::number(F + 1).rightJustified(8, u'0');
    return t == TipoDoc::Factura ? CarpetaComprobantes + QStringLiteral("/Factura_A") + folio + QStringLiteral(".xml")
           : t == TipoDoc::Nota  ? CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC") + folio + QStringLiteral(".xml")
                                 : CarpetaComprobantes + QStringLiteral("/RECIBO_P") + folio + QStringLiteral(".xml");
  }
  // "de la factura A…", "del recibo de pago P…", as the boxes join them.
  QString Del(TipoDoc t) const {
    const QString folio = QString::number(F + 1).rightJustified(8, u'0');
    return t == TipoDoc::Factura ? QStringLiteral("de la factura A") + folio
           : t == TipoDoc::Nota  ? QStringLiteral("de la nota de crédito NC") + folio
                                 : QStringLiteral("del recibo de pago P") + folio;
  }
  static QString Fila(TipoDoc t, qint32 id) { return ConsultaDirecta(RutaBD, pendiente::SqlDeFila(t, id)); }
  static QString IntentoDe(TipoDoc t, qint32 id) { return ConsultaDirecta(RutaBD, pendiente::SqlDeIntento(t, id)); }
  // The stamped XML stored in the document's row.
  static QByteArray Guardado(TipoDoc t, qint32 id) {
    Conexion c(*GestorBD);
    const QString tabla = t == TipoDoc::Factura ? QStringLiteral("Ventas")
                          : t == TipoDoc::Nota  ? QStringLiteral("Notas_de_Creditos")
                                                : QStringLiteral("Recibos");
    return GestorBD->LeerBlob(tabla, QStringLiteral("Archivo_XML"), id).value_or(QByteArray());
  }
  // The start's settling passes, in the order the program runs them.
  void Iniciar() {
    RecuperarTimbradosPendientes(true);
    DescartarBorradoresDeNotas();
    RecuperarRecibosPendientes(true);
  }

  qint32 relacion_ = 0, forma_ = 0, factura_ = 0;
};

struct CasoTipo {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
  // TimbreRecibido: the program did not end after the stamp; storing it failed (its box said so).
  bool guardadoFallido = false;
};
void PrintTo(const CasoTipo& c, std::ostream* os) { *os << c.nombre; }

const auto kCasosPorTipo = ::testing::Values(CasoTipo{"FacturaAlIniciar", TipoDoc::Factura, Camino::Inicio},
                                             CasoTipo{"FacturaAlTimbrar", TipoDoc::Factura, Camino::Presion},
                                             CasoTipo{"NotaAlIniciar", TipoDoc::Nota, Camino::Inicio},
                                             CasoTipo{"NotaAlTimbrar", TipoDoc::Nota, Camino::Presion},
                                             CasoTipo{"ReciboAlIniciar", TipoDoc::Recibo, Camino::Inicio},
                                             CasoTipo{"ReciboAlTimbrar", TipoDoc::Recibo, Camino::Presion});
const auto kNombrePorTipo = [](const ::testing::TestParamInfo<CasoTipo>& i) { return std::string(i.param.nombre); };

// A database copy put back holds a document pending under a folio that, since, another document
// took and had stamped: its genuine stamped file (both seals verify) lies at the document's path.
// Within the window, with Ecodex's coded "not found" for the pending one, the folio is neither
// given back nor given to the next document while that file is there; nothing is sent, the file
// stays as it is, and one box says the folio is stamped and what the program will do.
class FolioTimbrado : public PorTipo, public ::testing::WithParamInterface<CasoTipo> {};

// The course the "ya está timbrado" box announces.
const QString kCursoDelAviso = QStringLiteral(
    "Al volver a timbrarlo o al iniciar el sistema, el programa pregunta al PAC por el comprobante que se le envió para "
    "este documento: si lo timbró, queda registrado ese timbrado; si el PAC confirma que no lo timbró (lo puede "
    "confirmar desde 96 horas después de la fecha sellada en el comprobante), al volver a timbrarlo se timbrará con el "
    "siguiente folio libre, en un archivo nuevo, sin tocar ese archivo.");

TEST_P(FolioTimbrado, ElArchivoDeOtroComprobanteNoSeQuitaYElFolioNoSeLibera) {
  const CasoTipo& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(c.tipo, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Ruta(c.tipo);
  const std::string sellado = LeerArchivo(Local(ruta));
  ASSERT_FALSE(sellado.empty());

  // The other document: the same series and folio, sealed by the issuer, stamped by the tax authority.
  const std::string otro = Timbrar(OtroSellado(sellado, dir), dir);
  std::string detalle;
  ASSERT_TRUE(SelloVerifica(otro, dir));
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(otro, dir, detalle)) << detalle;
  EscribirArchivo(dir + "/otro_timbrado.xml", otro);
  ASSERT_NE(AtributoDelComprobante(dir + "/otro_timbrado.xml", "Sello"), AtributoDelComprobante(Local(ruta), "Sello"));
  ASSERT_EQ(AtributoDelComprobante(dir + "/otro_timbrado.xml", "Folio"), std::to_string(F + 1));
  EscribirArchivo(Local(ruta), otro);
  const QString fila = Fila(c.tipo, id);

  FijarReloj([] { return kSellado.addSecs(95 * 3600LL); });
  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  dialogos->Limpiar();
  if (c.camino == Camino::Inicio)
    Iniciar();
  else
    pendiente::Presionar(*dialogos, c.tipo, id);

  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("El folio ") + Del(c.tipo) +
                                  QStringLiteral(" ya está timbrado por otro comprobante: el archivo ") + ruta))
      << cajas[0].toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("(UUID ") + QString::fromStdString(kUuid) + u')')) << cajas[0].toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("No quite ni cambie ese archivo"))) << cajas[0].toStdString();
  EXPECT_FALSE(cajas[0].contains(QStringLiteral("Quite ese archivo"))) << cajas[0].toStdString();
  // What comes next, as the program does it.
  EXPECT_TRUE(cajas[0].contains(kCursoDelAviso)) << cajas[0].toStdString();
  // Pending as it was, its folio held, the file untouched, nothing sent; only its own attempt is
  // looked for.
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  EXPECT_EQ(LeerArchivo(Local(ruta)), otro);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_GE(ecodex_->Cuenta("ObtenerComprobante"), 1);
  EXPECT_EQ(ecodex_->Timbres(), antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, FolioTimbrado, kCasosPorTipo, kNombrePorTipo);

// The same, the other document sealed with the issuer's other certificate (its seal verifies with
// the certificate it carries, of the issuer's RFC, as its Emisor is), or with the program's own:
// the box says the folio is stamped and kept as such. Then the clerk removes the file anyway: the
// folio is never given out again, neither at once nor once the pending document is settled.
struct CasoRetenido {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
  const char* certificado;
};
void PrintTo(const CasoRetenido& c, std::ostream* os) { *os << c.nombre; }

class FolioRetenido : public PorTipo, public ::testing::WithParamInterface<CasoRetenido> {
protected:
  void Resolver(Camino camino, TipoDoc tipo, qint32 id) {
    ecodex_->Reiniciar();
    ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
    dialogos->Limpiar();
    if (camino == Camino::Inicio)
      Iniciar();
    else
      pendiente::Presionar(*dialogos, tipo, id);
  }
};

TEST_P(FolioRetenido, ElFolioDeUnTimbreAjenoNoSeVuelveADar) {
  const CasoRetenido& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(c.tipo, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Ruta(c.tipo);
  const std::string sellado = LeerArchivo(Local(ruta));
  ASSERT_FALSE(sellado.empty());
  EscribirArchivo(dir + "/sellado.xml", sellado);
  ASSERT_EQ(AtributoDelComprobante(dir + "/sellado.xml", "NoCertificado"), kCertificadoDelEmisor);

  const std::string otro = Timbrar(OtroSellado(sellado, dir, c.certificado), dir);
  std::string detalle;
  ASSERT_TRUE(SelloVerifica(otro, dir));
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(otro, dir, detalle)) << detalle;
  EscribirArchivo(dir + "/otro_timbrado.xml", otro);
  ASSERT_EQ(AtributoDelComprobante(dir + "/otro_timbrado.xml", "NoCertificado"), c.certificado);
  ASSERT_EQ(AtributoDelComprobante(dir + "/otro_timbrado.xml", "Folio"), std::to_string(F + 1));
  EscribirArchivo(Local(ruta), otro);
  const QString fila = Fila(c.tipo, id);

  // Within the window: its own attempt's "not found" settles nothing yet.
  FijarReloj([] { return kSellado.addSecs(95 * 3600LL); });
  Resolver(c.camino, c.tipo, id);
  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("El folio ") + Del(c.tipo) +
                                  QStringLiteral(" ya está timbrado por otro comprobante: el archivo ") + ruta))
      << cajas[0].toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("El programa guarda ese folio como timbrado (UUID ") +
                                QString::fromStdString(kUuid) + QStringLiteral(") y no lo volverá a asignar.")))
      << cajas[0].toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("No quite ni cambie ese archivo"))) << cajas[0].toStdString();
  EXPECT_FALSE(cajas[0].contains(QStringLiteral("Quite ese archivo"))) << cajas[0].toStdString();
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_EQ(LeerArchivo(Local(ruta)), otro);
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_GE(ecodex_->Cuenta("ObtenerComprobante"), 1);
  // What the program keeps of it: the kind, the series, the folio and the UUID.
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Tipo || '|' || Serie || '|' || Folio || '|' || UUID FROM "
                                                   "FoliosTimbradosAjenos")),
            QString::fromLatin1(pendiente::TipoDeIntento(c.tipo)) + u'|' + pendiente::Serie(c.tipo) + u'|' +
                QString::number(F + 1) + u'|' + QString::fromStdString(kUuid));

  // Removed anyway; the pending document is then settled, past the window, as nothing holds its own
  // stamp.
  ASSERT_TRUE(QFile::remove(ruta));
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
  dialogos->Limpiar();
  Resolver(c.camino, c.tipo, id);
  ecodex_->Esperar();
  // Settled, it holds the folio no more: only the program's record of the stamp does, and the box
  // does not call that folio free.
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("DESHECHO")) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos().join(u'\n').contains(
      QStringLiteral("se descartó y su folio no se vuelve a asignar, porque otro comprobante timbrado lo tiene")))
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_FALSE(dialogos->Textos().join(u'\n').contains(QStringLiteral("quedó libre")));
  EXPECT_FALSE(QFile::exists(ruta));
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2) << dialogos->Textos().join(u'\n').toStdString();
  // A second start changes nothing of it.
  Resolver(Camino::Inicio, c.tipo, id);
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  EXPECT_EQ(ecodex_->Timbres(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FolioRetenido,
    ::testing::Values(
        CasoRetenido{"FacturaOtroCertificadoAlIniciar", TipoDoc::Factura, Camino::Inicio, kOtroCertificadoDelEmisor},
        CasoRetenido{"FacturaOtroCertificadoAlTimbrar", TipoDoc::Factura, Camino::Presion, kOtroCertificadoDelEmisor},
        CasoRetenido{"NotaOtroCertificadoAlIniciar", TipoDoc::Nota, Camino::Inicio, kOtroCertificadoDelEmisor},
        CasoRetenido{"NotaOtroCertificadoAlTimbrar", TipoDoc::Nota, Camino::Presion, kOtroCertificadoDelEmisor},
        CasoRetenido{"ReciboOtroCertificadoAlIniciar", TipoDoc::Recibo, Camino::Inicio, kOtroCertificadoDelEmisor},
        CasoRetenido{"ReciboOtroCertificadoAlTimbrar", TipoDoc::Recibo, Camino::Presion, kOtroCertificadoDelEmisor},
        CasoRetenido{"FacturaMismoCertificadoAlIniciar", TipoDoc::Factura, Camino::Inicio, kCertificadoDelEmisor},
        CasoRetenido{"NotaMismoCertificadoAlTimbrar", TipoDoc::Nota, Camino::Presion, kCertificadoDelEmisor},
        CasoRetenido{"ReciboMismoCertificadoAlIniciar", TipoDoc::Recibo, Camino::Inicio, kCertificadoDelEmisor}),
    [](const ::testing::TestParamInfo<CasoRetenido>& i) { return std::string(i.param.nombre); });

// A stamped CFDI of the folio whose both seals verify, but of another issuer: sealed with another
// RFC's certificate, or naming another RFC as its Emisor. It is no stamp of this issuer: the box
// says so and asks to remove it; nothing is kept as held, sent or given back.
struct CasoAjeno {
  const char* nombre;
  const char* certificado;
  const char* rfcEmisor;  // "" keeps the issuer's
  const char* dicho;      // what the box says of it
};
void PrintTo(const CasoAjeno& c, std::ostream* os) { *os << c.nombre; }

class DeOtroEmisor : public PorTipo, public ::testing::WithParamInterface<CasoAjeno> {};

TEST_P(DeOtroEmisor, NoRetieneElFolio) {
  const CasoAjeno& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(TipoDoc::Factura, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Ruta(TipoDoc::Factura);
  const std::string otro = Timbrar(OtroSellado(LeerArchivo(Local(ruta)), dir, c.certificado, c.rfcEmisor), dir);
  std::string detalle;
  ASSERT_TRUE(SelloVerifica(otro, dir));
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(otro, dir, detalle)) << detalle;
  EscribirArchivo(Local(ruta), otro);

  ecodex_->Reiniciar();
  dialogos->Limpiar();
  Iniciar();
  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("No se registró el archivo ") + ruta)) << cajas[0].toStdString();
  EXPECT_TRUE(cajas[0].contains(QString::fromUtf8(c.dicho))) << cajas[0].toStdString();
  EXPECT_FALSE(cajas[0].contains(QStringLiteral("ya está timbrado"))) << cajas[0].toStdString();
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM FoliosTimbradosAjenos")), QStringLiteral("0"));
  EXPECT_EQ(IntentoDe(TipoDoc::Factura, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(LeerArchivo(Local(ruta)), otro);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DeOtroEmisor,
    ::testing::Values(CasoAjeno{"CertificadoDeOtroRfc", "30001000000400002336", "",
                                "y no es de este emisor (RFC EKU9003173C9): su emisor es EKU9003173C9 y su certificado "
                                "es de XIQB891116QE4."},
                      CasoAjeno{"EmisorDeOtroRfc", kOtroCertificadoDelEmisor, "XIQB891116QE4",
                                "y no es de este emisor (RFC EKU9003173C9): su emisor es XIQB891116QE4 y su certificado "
                                "es de EKU9003173C9."}),
    [](const ::testing::TestParamInfo<CasoAjeno>& i) { return std::string(i.param.nombre); });

// Comercio Digital stamped the document (Ecodex refused it first), the library wrote the stamped
// file, and the program ended right then, before it stored anything, or storing it failed; the tax
// authority's certificate is not installed. The next start, or the document's Timbrar, stores that stamp as the
// stamping's answer would have been stored, as the box of a failed save promises ("Se completará al
// volver a timbrar o al iniciar el sistema"), and sends nothing.
class TimbreRecibido : public PorTipo, public ::testing::WithParamInterface<CasoTipo> {};

TEST_P(TimbreRecibido, ElArchivoQueEscribioLaBibliotecaSeRegistraSinElCertificadoDelSAT) {
  const CasoTipo& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  ConRespaldo();
  ASSERT_TRUE(cd_ && cd_->Activo());
  ecodex_->Programar("TimbraXML", kRechazoEcodex, 1);
  if (c.guardadoFallido) {
    // The database refuses to record the stamp: the write of the attempt's end fails.
    SqlDirecto(RutaBD, QStringLiteral("CREATE TRIGGER SinGuardar BEFORE UPDATE OF Estado ON IntentosDeTimbrado WHEN "
                                      "NEW.Estado = 'TIMBRADO' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END;"));
    ResultadoTimbrado r{};
    Emitir(c.tipo, &r);
    EXPECT_EQ(r, ResultadoTimbrado::Pendiente);
    const QString dicho = dialogos->Textos().join(u'\n');
    EXPECT_TRUE(dicho.contains(QStringLiteral("pero no se pudo guardar en la base de datos. Se completará al volver a "
                                              "timbrar o al iniciar el sistema.")))
        << dicho.toStdString();
    SqlDirecto(RutaBD, QStringLiteral("DROP TRIGGER SinGuardar;"));
  } else {
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      EstablecerObservadorDePasos([](PasoTimbrado p) {
        if (p == PasoTimbrado::Timbrado) ::raise(SIGKILL);
      });
      Emitir(c.tipo);
      ::_exit(3);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
  }
  ecodex_->Esperar();
  cd_->Esperar();
  ASSERT_EQ(cd_->Cuenta("timbrar"), 1);
  const qint32 id = c.tipo == TipoDoc::Factura ? ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt()
                    : c.tipo == TipoDoc::Nota
                        ? ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Notas_de_Creditos")).toInt()
                        : ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos")).toInt();
  ASSERT_GT(id, 0);
  ASSERT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));
  const QString ruta = Ruta(c.tipo);
  const std::string timbrado = LeerArchivo(Local(ruta));
  std::string detalle, cadena;
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(timbrado, dir, detalle, &cadena)) << detalle;
  const std::string uuid = UuidDelTimbre(timbrado, dir);
  ASSERT_EQ(uuid.size(), 36u) << uuid;
  ASSERT_TRUE(QFile::remove(Datos() + kCertificadoSAT));

  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  cd_->Reiniciar();
  dialogos->Limpiar();
  QString resultado;
  if (c.camino == Camino::Inicio)
    Iniciar();
  else
    resultado = pendiente::Presionar(*dialogos, c.tipo, id);

  const QStringList cajas = pendiente::Cajas(*dialogos);
  if (c.camino == Camino::Inicio) {
    ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(cajas[0], QStringLiteral("Quedó registrado el timbrado ") + Del(c.tipo) +
                            QStringLiteral(", hecho en un intento anterior."));
  } else {
    EXPECT_EQ(resultado, QStringLiteral("timbrado"));
    // The kind's own success box, if any: a credit note's window tells it itself.
    EXPECT_EQ(cajas.size(), c.tipo == TipoDoc::Nota ? 0 : 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
    for (const QString& t : cajas) EXPECT_FALSE(t.contains(QStringLiteral("certificado"))) << t.toStdString();
  }
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("TIMBRADO"));
  EXPECT_TRUE(Fila(c.tipo, id).endsWith(u'|' + QString::fromStdString(uuid), Qt::CaseInsensitive)) << Fila(c.tipo, id).toStdString();
  EXPECT_EQ(LeerTimbre(Guardado(c.tipo, id)).uuid.toUpper().toStdString(), uuid);
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  // Nothing sent again to either provider.
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, TimbreRecibido, kCasosPorTipo, kNombrePorTipo);
INSTANTIATE_TEST_SUITE_P(
    GuardadoFallido, TimbreRecibido,
    ::testing::Values(CasoTipo{"FacturaAlIniciar", TipoDoc::Factura, Camino::Inicio, true},
                      CasoTipo{"NotaAlTimbrar", TipoDoc::Nota, Camino::Presion, true},
                      CasoTipo{"ReciboAlIniciar", TipoDoc::Recibo, Camino::Inicio, true}),
    kNombrePorTipo);

// The clerk did what the box about a file that is not the document's stamp says: removed it. The
// next Timbrar puts back the sealed document the attempt sent and, as nothing holds its stamp,
// sends that same document again, under its folio and transaction: it ends stamped, stamped once,
// with the seal it was sent with.
class ConsejoSeguido : public PorTipo, public ::testing::WithParamInterface<CasoTipo> {};

TEST_P(ConsejoSeguido, QuitarElArchivoQueNombraElAvisoLlevaAlTimbrado) {
  const CasoTipo& c = GetParam();
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(c.tipo, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Ruta(c.tipo);
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  EscribirArchivo(dir + "/sellado.xml", LeerArchivo(Local(ruta)));
  const std::string sello = AtributoDelComprobante(dir + "/sellado.xml", "Sello");
  ASSERT_FALSE(sello.empty());

  // What the clerk saved at the document's name.
  EscribirArchivo(Local(ruta), "Factura descargada del portal: ver adjunto\r\n");
  dialogos->Limpiar();
  if (c.camino == Camino::Inicio)
    Iniciar();
  else
    pendiente::Presionar(*dialogos, c.tipo, id);
  QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  ASSERT_TRUE(cajas[0].startsWith(QStringLiteral("No se registró el archivo ") + ruta)) << cajas[0].toStdString();
  ASSERT_TRUE(cajas[0].contains(QStringLiteral("Quite ese archivo de la carpeta"))) << cajas[0].toStdString();

  // The clerk removes it and presses Timbrar.
  ASSERT_TRUE(QFile::remove(ruta));
  ecodex_->Esperar();
  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  dialogos->Limpiar();
  EXPECT_EQ(pendiente::Presionar(*dialogos, c.tipo, id), QStringLiteral("timbrado"))
      << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("TIMBRADO"));
  // The very document sealed for the first send, under its folio; one stamp in all.
  EscribirArchivo(dir + "/guardado.xml", Guardado(c.tipo, id).toStdString());
  EXPECT_EQ(AtributoDelComprobante(dir + "/guardado.xml", "Sello"), sello);
  EXPECT_EQ(AtributoDelComprobante(dir + "/guardado.xml", "Folio"), std::to_string(F + 1));
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 1);
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  for (const QString& t : pendiente::Cajas(*dialogos))
    EXPECT_FALSE(t.contains(QStringLiteral("No se encontró el archivo"))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, ConsejoSeguido, kCasosPorTipo, kNombrePorTipo);

// The library's own copy of the stamp it received for an attempt (timbres_recibidos/<transaction>.xml)
// is taken as the stamping's answer only when it is a whole document holding this attempt's stamp.
// One cut short (the program killed while it was written: the stamp is whole, the document is not
// closed), or the stamp of another document of the same series and folio, is never registered and
// never written over the sealed document at the attempt's path; the document stays pending.
enum class Copia { Cortada, DeOtroComprobante };
struct CasoCopia {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
  Copia copia;
};
void PrintTo(const CasoCopia& c, std::ostream* os) { *os << c.nombre; }

class CopiaAjena : public PorTipo, public ::testing::WithParamInterface<CasoCopia> {};

TEST_P(CopiaAjena, NoSeRegistraNiSeEscribeSobreElSellado) {
  const CasoCopia& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", kSinRespuesta);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(c.tipo, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Ruta(c.tipo);
  const std::string sellado = LeerArchivo(Local(ruta));
  ASSERT_FALSE(sellado.empty());
  const QString transaccion = ConsultaDirecta(
      RutaBD, QStringLiteral("SELECT TransaccionID FROM IntentosDeTimbrado WHERE Tipo = '%1' AND Id_Documento = %2 ORDER BY "
                             "Id DESC LIMIT 1")
                  .arg(QLatin1String(pendiente::TipoDeIntento(c.tipo)))
                  .arg(id));
  ASSERT_EQ(transaccion.size(), 18) << transaccion.toStdString();

  std::string copia;
  std::string detalle;
  if (c.copia == Copia::Cortada) {
    // This very document stamped as the tax authority stamps it, cut right after its stamp.
    const std::string timbrado = Timbrar(sellado, dir);
    ASSERT_TRUE(quenta::prueba::TimbreVerifica(timbrado, dir, detalle)) << detalle;
    const auto fin = timbrado.find("</cfdi:Complemento>");
    ASSERT_NE(fin, std::string::npos);
    copia = timbrado.substr(0, fin);
    EscribirArchivo(dir + "/cortada.xml", copia);
    EXPECT_NE(Ejecutar("xmllint --noout '" + dir + "/cortada.xml' 2>/dev/null"), 0);
  } else {
    // Another document of the same series and folio, sealed by the issuer and stamped.
    copia = Timbrar(OtroSellado(sellado, dir), dir);
    ASSERT_TRUE(quenta::prueba::TimbreVerifica(copia, dir, detalle)) << detalle;
    ASSERT_TRUE(SelloVerifica(copia, dir));
    EscribirArchivo(dir + "/otro.xml", copia);
    ASSERT_NE(AtributoDelComprobante(dir + "/otro.xml", "Sello"), AtributoDelComprobante(Local(ruta), "Sello"));
  }
  const QString carpeta = Datos() + QStringLiteral("/timbres_recibidos");
  ASSERT_TRUE(QDir().mkpath(carpeta));
  EscribirArchivo(Local(carpeta + u'/' + transaccion + QStringLiteral(".xml")), copia);
  const QString fila = Fila(c.tipo, id);

  ecodex_->Esperar();
  ecodex_->Reiniciar();
  // Nothing holds a stamp of it: a send again, if any, is lost too.
  ecodex_->Programar("TimbraXML", kSinRespuesta);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  dialogos->Limpiar();
  if (c.camino == Camino::Inicio)
    Iniciar();
  else
    pendiente::Presionar(*dialogos, c.tipo, id);
  ecodex_->Esperar();
  const QString todas = pendiente::Cajas(*dialogos).join(QStringLiteral("\n---\n"));

  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO")) << todas.toStdString();
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_TRUE(Guardado(c.tipo, id).isEmpty());
  EXPECT_EQ(LeerArchivo(Local(ruta)), sellado);
  EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
  EXPECT_EQ(ecodex_->Timbres(), antes);
  EXPECT_FALSE(todas.contains(QStringLiteral("Quedó registrado"))) << todas.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CopiaAjena,
    ::testing::Values(CasoCopia{"CortadaFacturaAlIniciar", TipoDoc::Factura, Camino::Inicio, Copia::Cortada},
                      CasoCopia{"CortadaNotaAlTimbrar", TipoDoc::Nota, Camino::Presion, Copia::Cortada},
                      CasoCopia{"CortadaReciboAlIniciar", TipoDoc::Recibo, Camino::Inicio, Copia::Cortada},
                      CasoCopia{"CortadaReciboAlTimbrar", TipoDoc::Recibo, Camino::Presion, Copia::Cortada},
                      CasoCopia{"DeOtroComprobanteFacturaAlTimbrar", TipoDoc::Factura, Camino::Presion,
                                Copia::DeOtroComprobante},
                      CasoCopia{"DeOtroComprobanteNotaAlIniciar", TipoDoc::Nota, Camino::Inicio, Copia::DeOtroComprobante},
                      CasoCopia{"DeOtroComprobanteReciboAlTimbrar", TipoDoc::Recibo, Camino::Presion,
                                Copia::DeOtroComprobante}),
    [](const ::testing::TestParamInfo<CasoCopia>& i) { return std::string(i.param.nombre); });

// The clerk did what the "ya está timbrado" box says: pressed Timbrar again, or started the
// program, later. The pending document ends either way, one stamp in all: its own attempt, found
// stamped at its own service by its transaction, is stored under its folio (the other document's
// file at that path is never touched); or its own service confirms, past the window, that it holds
// nothing of it, and the document is stamped under the next folio no stamp holds, in a file of its
// own. A start settles what it finds; only the document's own Timbrar (or the receipts' pass at the
// start, which sends them) stamps it under another folio, and the start's box says so.
enum class Propio { Timbrado, NoTimbrado };
struct CasoCurso {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
  Propio propio;
};
void PrintTo(const CasoCurso& c, std::ostream* os) { *os << c.nombre; }

class CursoDelFolioTimbrado : public PorTipo, public ::testing::WithParamInterface<CasoCurso> {
protected:
  QString RutaDe(TipoDoc t, int folio) const {
    const QString f = QString::number(folio).rightJustified(8, u'0');
    return t == TipoDoc::Factura ? CarpetaComprobantes + QStringLiteral("/Factura_A") + f + QStringLiteral(".xml")
           : t == TipoDoc::Nota  ? CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC") + f + QStringLiteral(".xml")
                                 : CarpetaComprobantes + QStringLiteral("/RECIBO_P") + f + QStringLiteral(".xml");
  }
  static QString Nombre(TipoDoc t, int folio) {
    const QString f = QString::number(folio).rightJustified(8, u'0');
    return t == TipoDoc::Factura ? QStringLiteral("la factura A") + f
           : t == TipoDoc::Nota  ? QStringLiteral("la nota de crédito NC") + f
                                 : QStringLiteral("el recibo de pago P") + f;
  }
  static QString Estado(TipoDoc t) {
    return t == TipoDoc::Factura ? QStringLiteral("FACTURA") : QStringLiteral("ACTIVO");
  }
  // The road the clerk takes: the document's Timbrar, or the start.
  void Recorrer(const CasoCurso& c, qint32 id) {
    dialogos->Limpiar();
    if (c.camino == Camino::Inicio)
      Iniciar();
    else
      pendiente::Presionar(*dialogos, c.tipo, id);
  }
  // The road that ends the document, once its providers answer with what they hold: the press, or
  // the start, after which, when it sent nothing (`presionaTrasIniciar`; `trasElInicio` checks its
  // boxes), the clerk presses Timbrar. Every box told on the way.
  QStringList HastaElFin(const CasoCurso& c, qint32 id, bool presionaTrasIniciar,
                         const std::function<void(const QStringList&)>& trasElInicio) {
    QStringList dichas;
    dialogos->Limpiar();
    if (c.camino == Camino::Inicio) {
      Iniciar();
      dichas = pendiente::Cajas(*dialogos);
      if (!presionaTrasIniciar) return dichas;
      trasElInicio(dichas);
      dialogos->Limpiar();
    }
    // An invoice's question comes after the box that tells the folio goes.
    if (c.tipo == TipoDoc::Factura && c.propio == Propio::NoTimbrado) dialogos->Responder(Mensajes::Respuesta::Aceptar);
    EXPECT_EQ(pendiente::Presionar(*dialogos, c.tipo, id), QStringLiteral("timbrado"))
        << pendiente::Cajas(*dialogos).join(u'\n').toStdString();
    return dichas << pendiente::Cajas(*dialogos);
  }
  // How the document of row `id` ended: stamped once, under its folio when its own stamp was found
  // (`sello`, its seal), else under the next free one with the clerk told so (`todas`, the boxes);
  // the other document's file at its path as it was (`otro`).
  void Termino(const CasoCurso& c, qint32 id, const std::string& dir, const std::string& otro, const std::string& sello,
               const QString& todas) {
    const QString ruta = Ruta(c.tipo);
    std::string detalle;
    EXPECT_EQ(LeerArchivo(Local(ruta)), otro);
    EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("TIMBRADO")) << todas.toStdString();
    const QByteArray guardado = Guardado(c.tipo, id);
    ASSERT_FALSE(guardado.isEmpty()) << todas.toStdString();
    EscribirArchivo(dir + "/guardado.xml", guardado.toStdString());
    const std::string uuid = UuidDelTimbre(guardado.toStdString(), dir);
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    EXPECT_NE(uuid, kUuid);
    EXPECT_TRUE(quenta::prueba::TimbreVerifica(guardado.toStdString(), dir, detalle)) << detalle;
    EXPECT_TRUE(Fila(c.tipo, id).endsWith(u'|' + QString::fromStdString(uuid), Qt::CaseInsensitive))
        << Fila(c.tipo, id).toStdString();
    if (c.propio == Propio::Timbrado) {
      // Its own stamp: the document sealed for the first send, under its folio.
      EXPECT_EQ(AtributoDelComprobante(dir + "/guardado.xml", "Sello"), sello);
      EXPECT_EQ(AtributoDelComprobante(dir + "/guardado.xml", "Folio"), std::to_string(F + 1));
      EXPECT_EQ(Fila(c.tipo, id), Estado(c.tipo) + u'|' + pendiente::Serie(c.tipo) + u'|' + QString::number(F + 1) + u'|' +
                                      QString::fromStdString(uuid).toUpper())
          << Fila(c.tipo, id).toStdString();
      EXPECT_FALSE(QFile::exists(RutaDe(c.tipo, F + 2)));
      EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
      return;
    }
    // Under the next folio, which no stamp held, in its own file; the held folio is never given.
    EXPECT_EQ(AtributoDelComprobante(dir + "/guardado.xml", "Folio"), std::to_string(F + 2));
    EXPECT_NE(AtributoDelComprobante(dir + "/guardado.xml", "Sello"), sello);
    EXPECT_EQ(Fila(c.tipo, id).section(u'|', 0, 2),
              Estado(c.tipo) + u'|' + pendiente::Serie(c.tipo) + u'|' + QString::number(F + 2))
        << Fila(c.tipo, id).toStdString();
    const std::string nuevo = LeerArchivo(Local(RutaDe(c.tipo, F + 2)));
    EXPECT_EQ(UuidDelTimbre(nuevo, dir), uuid);
    EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 3);
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT GROUP_CONCAT(Folio || ':' || Estado, ' ') FROM (SELECT Folio, "
                                                     "Estado FROM IntentosDeTimbrado WHERE Tipo = '%1' AND Id_Documento = %2 "
                                                     "ORDER BY Id)")
                                          .arg(QLatin1String(pendiente::TipoDeIntento(c.tipo)))
                                          .arg(id)),
              QStringLiteral("%1:DESHECHO %2:TIMBRADO").arg(F + 1).arg(F + 2));
    // The clerk is told the document goes under another folio, before it does.
    EXPECT_TRUE(todas.contains(QStringLiteral("El PAC confirma que no timbró ") + Nombre(c.tipo, F + 1) +
                               QStringLiteral(", y ese folio ya está timbrado por otro comprobante (UUID ") +
                               QString::fromStdString(kUuid) + QStringLiteral(", en el archivo ") + ruta +
                               QStringLiteral(", que no se toca): el documento se timbra ahora con el siguiente folio "
                                              "libre.")))
        << todas.toStdString();
  }
};

TEST_P(CursoDelFolioTimbrado, ElDocumentoTerminaConUnTimbreYUnFolioQueNingunOtroTiene) {
  const CasoCurso& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  const int antes = ecodex_->Timbres();
  // The first send: the answer is lost; Ecodex stamped it, or nothing.
  ecodex_->Programar("TimbraXML", c.propio == Propio::Timbrado ? R"({"tipo": "cortar"})" : kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(c.tipo, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  ASSERT_EQ(ecodex_->Timbres() - antes, c.propio == Propio::Timbrado ? 1 : 0);
  const QString ruta = Ruta(c.tipo);
  const std::string sellado = LeerArchivo(Local(ruta));
  ASSERT_FALSE(sellado.empty());
  EscribirArchivo(dir + "/sellado.xml", sellado);
  const std::string sello = AtributoDelComprobante(dir + "/sellado.xml", "Sello");
  ASSERT_FALSE(sello.empty());
  // Another document of the same series and folio, stamped by the tax authority, at its path.
  const std::string otro = Timbrar(OtroSellado(sellado, dir), dir);
  std::string detalle;
  ASSERT_TRUE(SelloVerifica(otro, dir));
  ASSERT_TRUE(quenta::prueba::TimbreVerifica(otro, dir, detalle)) << detalle;
  EscribirArchivo(Local(ruta), otro);
  ASSERT_FALSE(QFile::exists(RutaDe(c.tipo, F + 2)));

  // The box, within the window: its own service does not answer yet, or says it holds nothing.
  FijarReloj([] { return kSellado.addSecs(3600LL); });
  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", c.propio == Propio::Timbrado ? kSinRespuesta : kNoEncontrado);
  Recorrer(c, id);
  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  ASSERT_TRUE(cajas[0].startsWith(QStringLiteral("El folio ") + Del(c.tipo) +
                                  QStringLiteral(" ya está timbrado por otro comprobante")))
      << cajas[0].toStdString();
  ASSERT_TRUE(cajas[0].contains(kCursoDelAviso)) << cajas[0].toStdString();
  ASSERT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));

  // Later, as the box says. Its own service now answers with what it holds: the stamp, or its coded
  // "not found" once no stamp can appear any more.
  if (c.propio == Propio::NoTimbrado) FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
  ecodex_->Reiniciar();
  if (c.propio == Propio::NoTimbrado) ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  // The start sends no invoice or note: it says the document's Timbrar stamps it under the next
  // free folio, and the clerk presses it.
  const QStringList dichas = HastaElFin(
      c, id, c.propio == Propio::NoTimbrado && c.tipo != TipoDoc::Recibo, [&](const QStringList& alIniciar) {
        ASSERT_EQ(alIniciar.size(), 1) << alIniciar.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(alIniciar[0].contains(QStringLiteral(
            "El PAC confirma que no timbró el comprobante que se le envió para este documento: al volver a timbrarlo, "
            "se timbrará con el siguiente folio libre, en un archivo nuevo, sin tocar ese archivo.")))
            << alIniciar[0].toStdString();
        EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));
        EXPECT_EQ(pendiente::Siguiente(c.tipo), F + 2);
      });
  ecodex_->Esperar();
  const QString todas = dichas.join(QStringLiteral("\n---\n"));

  // One stamp in all, the other document's file as it was; nothing sent again when its own was found.
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), c.propio == Propio::Timbrado ? 0 : 1);
  Termino(c, id, dir, otro, sello, todas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CursoDelFolioTimbrado,
    ::testing::Values(CasoCurso{"FacturaTimbradaAlTimbrar", TipoDoc::Factura, Camino::Presion, Propio::Timbrado},
                      CasoCurso{"NotaTimbradaAlIniciar", TipoDoc::Nota, Camino::Inicio, Propio::Timbrado},
                      CasoCurso{"ReciboTimbradoAlTimbrar", TipoDoc::Recibo, Camino::Presion, Propio::Timbrado},
                      CasoCurso{"FacturaTimbradaAlIniciar", TipoDoc::Factura, Camino::Inicio, Propio::Timbrado},
                      CasoCurso{"FacturaNoTimbradaAlTimbrar", TipoDoc::Factura, Camino::Presion, Propio::NoTimbrado},
                      CasoCurso{"NotaNoTimbradaAlTimbrar", TipoDoc::Nota, Camino::Presion, Propio::NoTimbrado},
                      CasoCurso{"ReciboNoTimbradoAlTimbrar", TipoDoc::Recibo, Camino::Presion, Propio::NoTimbrado},
                      CasoCurso{"FacturaNoTimbradaAlIniciar", TipoDoc::Factura, Camino::Inicio, Propio::NoTimbrado},
                      CasoCurso{"NotaNoTimbradaAlIniciar", TipoDoc::Nota, Camino::Inicio, Propio::NoTimbrado},
                      CasoCurso{"ReciboNoTimbradoAlIniciar", TipoDoc::Recibo, Camino::Inicio, Propio::NoTimbrado}),
    [](const ::testing::TestParamInfo<CasoCurso>& i) { return std::string(i.param.nombre); });

// The same course for a document whose send went to Comercio Digital, the backup: Ecodex refused it
// outright (a refusal of the moment, which rules out a stamp there) and Comercio Digital's answer was
// lost, having stamped it or nothing. Comercio Digital is asked only by sending it the same sealed
// document again, which within the window could stamp it anew, a second stamp of a folio another
// stamp holds: nothing goes to it then, and the box says when it is asked. Past the window its own
// stamp comes back and is stored once, or its refusal of the date says it holds none and the
// document is stamped under the next free folio. Invoices and credit notes are sent only by their
// own Timbrar; the start sends receipts.
const char* const kSinFoliosEcodex =
    R"({"tipo": "fault", "texto": "No existen Folios disponibles para el contribuyente"})";
const char* const kFueraDeRangoComercio = R"({"tipo": "error", "codigo": "401", "errmsg": "Fecha fuera de rango"})";

class CursoEnComercioDigital : public CursoDelFolioTimbrado {
protected:
  // What the box says comes next, for a document Ecodex is ruled out of.
  static QString Curso(TipoDoc t) {
    return QStringLiteral("Comercio Digital (el PAC de respaldo) pudo timbrar el comprobante que se le envió, y solo se "
                          "le puede preguntar enviándoselo de nuevo, lo que el programa hace cuando ya no lo puede "
                          "timbrar otra vez: ") +
           (t == TipoDoc::Recibo ? QStringLiteral("al volver a timbrarlo o al iniciar el sistema")
                                 : QStringLiteral("al volver a timbrarlo")) +
           QStringLiteral(" desde 96 horas después de la fecha sellada en el comprobante, el programa se lo envía a "
                          "Comercio Digital: si lo timbró, queda registrado ese timbrado; si confirma que no lo timbró, "
                          "se timbrará con el siguiente folio libre, en un archivo nuevo, sin tocar ese archivo.");
  }
  // The one "ya está timbrado" box, which tells that course.
  void UnaCajaDelCurso(TipoDoc t, const QStringList& cajas) {
    ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("El folio ") + Del(t) +
                                    QStringLiteral(" ya está timbrado por otro comprobante")))
        << cajas[0].toStdString();
    EXPECT_TRUE(cajas[0].contains(Curso(t))) << cajas[0].toStdString();
    EXPECT_FALSE(cajas[0].contains(kCursoDelAviso)) << cajas[0].toStdString();
  }
  // A document of kind `t` left pending by its first send: Ecodex refused it, and Comercio Digital
  // stamped it (`propio`) or nothing, its answer lost. Then another document's stamp of its folio is
  // put at its path (`otro`); `sello` is its own seal.
  void Pendiente(TipoDoc t, Propio propio, const std::string& dir, qint32& id, std::string& otro, std::string& sello) {
    ConRespaldo(true);
    ASSERT_TRUE(cd_ && cd_->Activo());
    const int antes = ecodex_->Timbres();
    ecodex_->Programar("TimbraXML", kSinFoliosEcodex, 1);
    cd_->Programar("timbrar", propio == Propio::Timbrado ? R"({"tipo": "cortar"})" : kSinRespuesta, 1);
    ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
    ResultadoTimbrado r{};
    id = Emitir(t, &r);
    ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
    ecodex_->Esperar();
    cd_->Esperar();
    ASSERT_EQ(cd_->Timbres(), propio == Propio::Timbrado ? 1 : 0);
    ASSERT_EQ(ecodex_->Timbres(), antes);
    const QString ruta = Ruta(t);
    const std::string sellado = LeerArchivo(Local(ruta));
    ASSERT_FALSE(sellado.empty());
    EscribirArchivo(dir + "/sellado.xml", sellado);
    sello = AtributoDelComprobante(dir + "/sellado.xml", "Sello");
    ASSERT_FALSE(sello.empty());
    otro = Timbrar(OtroSellado(sellado, dir), dir);
    std::string detalle;
    ASSERT_TRUE(SelloVerifica(otro, dir));
    ASSERT_TRUE(quenta::prueba::TimbreVerifica(otro, dir, detalle)) << detalle;
    EscribirArchivo(Local(ruta), otro);
  }
};

TEST_P(CursoEnComercioDigital, ElRespaldoSePreguntaPasadoElPlazoYElDocumentoTermina) {
  const CasoCurso& c = GetParam();
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  const int antes = ecodex_->Timbres();
  qint32 id = 0;
  std::string otro, sello;
  Pendiente(c.tipo, c.propio, dir, id, otro, sello);
  ASSERT_FALSE(HasFatalFailure());
  const QString ruta = Ruta(c.tipo);

  // Within the window, by either road: the box, and nothing sent to Comercio Digital.
  FijarReloj([] { return kSellado.addSecs(3600LL); });
  ecodex_->Reiniciar();
  cd_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  Recorrer(c, id);
  UnaCajaDelCurso(c.tipo, pendiente::Cajas(*dialogos));
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));
  cd_->Esperar();
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);

  // Past the window, as the box says. The start sends no invoice or credit note: the box again, and
  // its Timbrar asks.
  FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
  ecodex_->Reiniciar();
  cd_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  if (c.propio == Propio::NoTimbrado) cd_->Programar("timbrar", kFueraDeRangoComercio, 1);
  const QStringList dichas = HastaElFin(c, id, c.tipo != TipoDoc::Recibo, [&](const QStringList& alIniciar) {
    UnaCajaDelCurso(c.tipo, alIniciar);
    cd_->Esperar();
    EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
    EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("ENVIADO"));
  });
  ecodex_->Esperar();
  cd_->Esperar();
  const QString todas = dichas.join(QStringLiteral("\n---\n"));
  // The road that ended it tells no held folio any more.
  for (const QString& t : pendiente::Cajas(*dialogos))
    EXPECT_FALSE(t.startsWith(QStringLiteral("El folio ") + Del(c.tipo))) << t.toStdString();

  // Asked once; one stamp in all, Comercio Digital's own or a new one where a new send goes.
  const bool suyo = c.propio == Propio::Timbrado;
  EXPECT_EQ(cd_->Cuenta("timbrar"), 1);
  EXPECT_EQ(cd_->Timbres(), suyo ? 1 : 0);
  EXPECT_EQ(ecodex_->Timbres() - antes, suyo ? 0 : 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), suyo ? 0 : 1);
  Termino(c, id, dir, otro, sello, todas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CursoEnComercioDigital,
    ::testing::Values(CasoCurso{"FacturaTimbradaAlTimbrar", TipoDoc::Factura, Camino::Presion, Propio::Timbrado},
                      CasoCurso{"FacturaNoTimbradaAlTimbrar", TipoDoc::Factura, Camino::Presion, Propio::NoTimbrado},
                      CasoCurso{"FacturaNoTimbradaAlIniciar", TipoDoc::Factura, Camino::Inicio, Propio::NoTimbrado},
                      CasoCurso{"NotaTimbradaAlIniciar", TipoDoc::Nota, Camino::Inicio, Propio::Timbrado},
                      CasoCurso{"NotaNoTimbradaAlTimbrar", TipoDoc::Nota, Camino::Presion, Propio::NoTimbrado},
                      CasoCurso{"ReciboTimbradoAlIniciar", TipoDoc::Recibo, Camino::Inicio, Propio::Timbrado},
                      CasoCurso{"ReciboNoTimbradoAlTimbrar", TipoDoc::Recibo, Camino::Presion, Propio::NoTimbrado}),
    [](const ::testing::TestParamInfo<CasoCurso>& i) { return std::string(i.param.nombre); });

// A row that does not keep the sealed document it sent (an earlier version's) has nothing to send
// Comercio Digital again: it is never sent anything, and the box says so instead of a course that
// would not come.
class CursoSinSelladoGuardado : public CursoEnComercioDigital {};

TEST_F(CursoSinSelladoGuardado, NoSePreguntaAComercioDigitalYLaCajaLoDice) {
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  qint32 id = 0;
  std::string otro, sello;
  Pendiente(TipoDoc::Factura, Propio::NoTimbrado, dir, id, otro, sello);
  ASSERT_FALSE(HasFatalFailure());
  SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET XMLSellado = NULL WHERE Estado = 'ENVIADO';"));
  const QString fila = Fila(TipoDoc::Factura, id);
  FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
  ecodex_->Reiniciar();
  cd_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  cd_->Programar("timbrar", kFueraDeRangoComercio);
  dialogos->Limpiar();
  EXPECT_EQ(pendiente::Presionar(*dialogos, TipoDoc::Factura, id), QStringLiteral("pendiente"));
  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 1) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  EXPECT_TRUE(cajas[0].startsWith(QStringLiteral("El folio ") + Del(TipoDoc::Factura))) << cajas[0].toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral(
      "Comercio Digital (el PAC de respaldo) pudo timbrar el comprobante que se le envió, y no se le puede preguntar, "
      "porque el programa no guardó el comprobante sellado que se le envió: el timbrado de este documento sigue sin "
      "confirmar.")))
      << cajas[0].toStdString();
  EXPECT_FALSE(cajas[0].contains(QStringLiteral("siguiente folio libre"))) << cajas[0].toStdString();
  cd_->Esperar();
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(IntentoDe(TipoDoc::Factura, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(TipoDoc::Factura, id), fila);
  EXPECT_EQ(LeerArchivo(Local(Ruta(TipoDoc::Factura))), otro);
  EXPECT_EQ(pendiente::Siguiente(TipoDoc::Factura), F + 2);
}

// ---------------------------------------------------------------- a kill after every commit

// A business whose power can fail at any moment: each stamping road runs in a process of its own,
// whose commits are counted on the program's own connections; the process is killed (SIGKILL)
// right after its n-th commit, for every n up to the road's last, and the program starts again
// (the start's settling passes, then the document's own Timbrar if it is still pending). After
// each kill the document the clerk entered is stamped once, pending with its row, back to what it
// was (a sale note, a draft) or, where its row went, removed with a box that says so; no folio is
// given twice and no stamp a provider issued is lost.

using GanchoDeConfirmacion = int (*)(void*);
GanchoDeConfirmacion ConfirmacionDelPrograma();
// The program's own commit hook, which the counting hook calls on so that the connection works as
// it always does (an explicit instantiation may name a private member).
template <GanchoDeConfirmacion G>
struct GanchoDelPrograma {
  friend GanchoDeConfirmacion ConfirmacionDelPrograma() { return G; }
};
template struct GanchoDelPrograma<&ManejadorBD::AlConfirmar>;

// Counts the commits of every connection the process opens from now on with SQLite's commit hook,
// set beside the program's own on each connection ManejadorBD opens; tells each commit (the first
// write of its transaction) through `decir` and, once the n-th is done, ends the process at once.
// `antes`: the process ends on the n-th commit's way instead, before anything of it is written
// (everything the road did since the commit before, a provider's answer among it, is lost).
class CorteTrasConfirmar {
public:
  CorteTrasConfirmar(int n, bool antes, Proceso::Decir decir) : n_(n), antes_(antes), decir_(std::move(decir)) {
    Actual() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
  }
  ~CorteTrasConfirmar() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Instalar));
    Actual() = nullptr;
  }
  CorteTrasConfirmar(const CorteTrasConfirmar&) = delete;
  CorteTrasConfirmar& operator=(const CorteTrasConfirmar&) = delete;

private:
  static CorteTrasConfirmar*& Actual() {
    static CorteTrasConfirmar* actual = nullptr;
    return actual;
  }
  static int Instalar(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &Traza, nullptr);
    return SQLITE_OK;
  }
  static int Traza(unsigned tipo, void*, void* p, void* x) {
    CorteTrasConfirmar* c = Actual();
    if (!c || !p) return 0;
    auto* st = static_cast<sqlite3_stmt*>(p);
    sqlite3* db = sqlite3_db_handle(st);
    if (tipo == SQLITE_TRACE_PROFILE) {
      // The statement that committed has ended: nothing after the commit runs.
      if (c->matar_ && sqlite3_get_autocommit(db)) ::kill(::getpid(), SIGKILL);
      return 0;
    }
    const char* sql = static_cast<const char*>(x);
    // Trigger programs, and the connection's own upkeep (its statistics, with a hook of its own:
    // gathered by a PRAGMA, those of its empty indexes written to sqlite_stat1 after it).
    if (!sql || (sql[0] == '-' && sql[1] == '-') || ::strncasecmp(sql, "PRAGMA", 6) == 0 ||
        ::strstr(sql, "sqlite_stat1"))
      return 0;
    const bool control = ::strncasecmp(sql, "BEGIN", 5) == 0 || ::strncasecmp(sql, "COMMIT", 6) == 0 ||
                         ::strncasecmp(sql, "END", 3) == 0 || ::strncasecmp(sql, "ROLLBACK", 8) == 0 ||
                         ::strncasecmp(sql, "SAVEPOINT", 9) == 0 || ::strncasecmp(sql, "RELEASE", 7) == 0;
    if (c->escritura_.isEmpty() && !control && !sqlite3_stmt_readonly(st))
      c->escritura_ = QString::fromUtf8(sql).simplified().left(70);
    void* previo = sqlite3_commit_hook(db, &AlConfirmar, db);
    if (previo != db) c->delPrograma_[db] = previo;
    return 0;
  }
  static int AlConfirmar(void* db) {
    CorteTrasConfirmar* c = Actual();
    if (!c) return 0;
    const auto i = c->delPrograma_.find(db);
    if (i != c->delPrograma_.end() && i->second)
      if (const int r = ConfirmacionDelPrograma()(i->second); r != 0) return r;
    if (c->antes_ && c->confirmados_ + 1 == c->n_) {
      c->decir_(QStringLiteral("ANTES ") + c->escritura_);
      ::kill(::getpid(), SIGKILL);
    }
    ++c->confirmados_;
    c->decir_(QStringLiteral("CONFIRMADO ") + c->escritura_);
    c->escritura_.clear();
    if (c->confirmados_ == c->n_) c->matar_ = true;
    return 0;
  }

  const int n_;
  const bool antes_;
  const Proceso::Decir decir_;
  int confirmados_ = 0;
  bool matar_ = false;
  QString escritura_;
  std::map<void*, void*> delPrograma_;
};

// The roads, from the document the clerk entered.
enum class Via {
  PrimerEnvio,    // issued now, the providers answering
  Reenvio,        // its first send's answer lost (nothing stamped); its Timbrar sends it again
  Inicio,         // its first send's answer lost (Ecodex stamped it); the start settles it
  CursoEcodex,    // another stamp holds its folio; past the window Ecodex says it holds nothing
  CursoComercio,  // the same, sent to Comercio Digital, which refuses its date past the window
  Cancelacion,    // a stamped document cancelled at the provider
  Sustituto,      // the substitute of a cancelled receipt
};
struct Corte {
  std::string nombre;
  TipoDoc tipo;
  Via via;
  Camino camino;  // the document's Timbrar, or the start (roads that settle a pending document)
  // A long road's kill points are shared among rows of their own: this row kills after the n-th
  // commit for every n that leaves `parte` when divided by `partes`, up to the road's end.
  int parte = 0, partes = 1;
  // Killed also on each commit's way, before it is written (a provider's answer lost with it).
  bool antes = false;
  // The issuer's certificate file is gone since the document was stamped: Ecodex cancels it all
  // the same, and the backup, which needs the certificate, can't be asked.
  bool sinCertificado = false;
};
void PrintTo(const Corte& c, std::ostream* os) { *os << c.nombre; }

class CadaConfirmacion : public PorTipo, public ::testing::WithParamInterface<Corte> {
protected:
  void SetUp() override {
    AsegurarAplicacion();
    PorTipo::SetUp();
  }
  // The cancelled document's stamp, and its invoice's "Saldo|Pagado", before the cancellation road.
  QString uuidPrevio_, saldoPrevio_;

  // A world of its own for the next kill: database, folders, folios, clock and backup provider.
  void Renovar() {
    TearDown();
    SetUp();
  }
  int Timbres() {
    ecodex_->Esperar();
    if (cd_) cd_->Esperar();
    return ecodex_->Timbres() + (cd_ ? cd_->Timbres() : 0);
  }
  QString Consulta(const QString& sql) { return ConsultaDirecta(RutaBD, sql); }
  static QString Tabla(TipoDoc t) {
    return t == TipoDoc::Factura ? QStringLiteral("Ventas")
           : t == TipoDoc::Nota  ? QStringLiteral("Notas_de_Creditos")
                                 : QStringLiteral("Recibos");
  }
  qint32 Ultimo(TipoDoc t) { return Consulta(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM ") + Tabla(t)).toInt(); }
  void ConSi() {
    for (int i = 0; i < 4; ++i) dialogos->Responder(Mensajes::Respuesta::Si);
  }

  // Left pending by a first send whose answer was lost: Ecodex stamped it (`timbro`) or nothing.
  qint32 PendientePorEcodex(TipoDoc t, bool timbro) {
    ecodex_->Programar("TimbraXML", timbro ? R"({"tipo": "cortar"})" : kSinRespuesta, 1);
    ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
    ResultadoTimbrado r{};
    const qint32 id = Emitir(t, &r);
    EXPECT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
    ecodex_->Esperar();
    return id;
  }
  // Left pending by a send Ecodex refused outright, Comercio Digital's answer lost (nothing stamped).
  qint32 PendientePorComercio(TipoDoc t) {
    ConRespaldo(true);
    if (!cd_ || !cd_->Activo()) return 0;
    ecodex_->Programar("TimbraXML", kSinFoliosEcodex, 1);
    cd_->Programar("timbrar", kSinRespuesta, 1);
    ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
    ResultadoTimbrado r{};
    const qint32 id = Emitir(t, &r);
    EXPECT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
    ecodex_->Esperar();
    cd_->Esperar();
    return id;
  }
  // Another document's genuine stamp of the pending document's folio at its path.
  void FolioDeOtro(TipoDoc t) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string sellado = LeerArchivo(Local(Ruta(t)));
    ASSERT_FALSE(sellado.empty());
    EscribirArchivo(Local(Ruta(t)), Timbrar(OtroSellado(sellado, Local(dir.path())), Local(dir.path())));
  }

  // The world before the road, and the providers as they answer from then on; the document's row
  // (0: the road makes it).
  qint32 Preparar(const Corte& c) {
    qint32 id = 0;
    switch (c.via) {
    case Via::PrimerEnvio:
      if (c.tipo == TipoDoc::Factura) {
        SqlDirecto(RutaBD, pendiente::SqlDeNotaDeVenta());
        id = Ultimo(TipoDoc::Factura);
      }
      break;
    case Via::Reenvio:
      id = PendientePorEcodex(c.tipo, false);
      break;
    case Via::Inicio:
      id = PendientePorEcodex(c.tipo, true);
      break;
    case Via::CursoEcodex:
      id = PendientePorEcodex(c.tipo, false);
      FolioDeOtro(c.tipo);
      break;
    case Via::CursoComercio:
      id = PendientePorComercio(c.tipo);
      FolioDeOtro(c.tipo);
      break;
    case Via::Cancelacion:
    case Via::Sustituto: {
      ResultadoTimbrado r{};
      id = Emitir(c.tipo, &r);
      EXPECT_EQ(r, ResultadoTimbrado::Timbrada) << dialogos->Textos().join(u'\n').toStdString();
      uuidPrevio_ = Consulta(QStringLiteral("SELECT COALESCE(UUID, '') FROM %1 WHERE Id = %2").arg(Tabla(c.tipo)).arg(id));
      saldoPrevio_ = Consulta(QStringLiteral("SELECT Saldo || '|' || Pagado FROM Ventas WHERE Id = %1").arg(factura_));
      if (c.sinCertificado)
        SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET Archivo_Cer = '%1/ya-no-esta.cer' WHERE Id = 1").arg(Datos()));
      if (c.via == Via::Sustituto) {
        EXPECT_TRUE(CancelarReciboEnPAC(id)) << dialogos->Textos().join(u'\n').toStdString();
      }
      break;
    }
    }
    ecodex_->Reiniciar();
    if (cd_) cd_->Reiniciar();
    if (c.via == Via::CursoEcodex || c.via == Via::CursoComercio) {
      // Past the window: Ecodex's coded "not found", Comercio Digital's refusal of the date.
      FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
      ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
      if (cd_) cd_->Programar("timbrar", kFueraDeRangoComercio);
    }
    return id;
  }

  // The road itself, in the process that is killed.
  void Recorrer(const Corte& c, qint32 id) {
    if (c.tipo == TipoDoc::Factura || c.via == Via::Cancelacion) ConSi();
    switch (c.via) {
    case Via::PrimerEnvio:
      if (c.tipo == TipoDoc::Factura)
        TimbrarVenta(id);
      else
        Emitir(c.tipo);
      return;
    case Via::Cancelacion:
      Cancelar(c.tipo, id);
      return;
    case Via::Sustituto:
      EmitirReciboSustituto(id, {Moneda::DesdeEntero(30), QStringLiteral("03 - Transferencia electrónica de fondos")});
      return;
    default:
      if (c.camino == Camino::Inicio)
        Iniciar();
      else
        pendiente::Presionar(*dialogos, c.tipo, id);
      return;
    }
  }

  struct Corrida {
    QStringList confirmados;  // the first write of each commit
    bool muerto = false;
  };
  // The cancel press of the document's window, its question answered yes. True when cancelled.
  static bool Cancelar(TipoDoc t, qint32 id) {
    return t == TipoDoc::Factura ? CancelarCFDIVenta(id) : t == TipoDoc::Nota ? CancelarNotaDeCredito(id)
                                                                              : CancelarReciboEnPAC(id);
  }

  // The road in a child process with a connection of its own, killed after its n-th commit (on
  // its way, with `antes`).
  Corrida Correr(int n, bool antes, const Corte& c, qint32 id) {
    Corrida corrida;
    Proceso hijo;
    hijo.Iniciar([&](const Proceso::Decir& decir, const Proceso::Decir&) {
      (void)GestorBD.release();
      GestorBD = std::make_unique<ManejadorBD>(RutaBD);
      CorteTrasConfirmar corte(n, antes, decir);
      Recorrer(c, id);
      return 0;
    });
    for (const QString& l : hijo.Lineas(kSegundosHastaUnCuelgue))
      if (l.startsWith(QStringLiteral("CONFIRMADO "))) corrida.confirmados << l.mid(11);
      else if (l.startsWith(QStringLiteral("ANTES "))) corrida.confirmados << QStringLiteral("(lost) ") + l.mid(6);
    const int fin = hijo.Esperar(kSegundosHastaUnCuelgue);
    corrida.muerto = fin == 100 + SIGKILL;
    EXPECT_TRUE(corrida.muerto || fin == 0) << "the road ended with " << fin;
    return corrida;
  }

  // A stamped document whose cancellation was cut short: after the start it is still active with
  // its stamp, or cancelled; a later cancel press finishes an active one (the provider answers a
  // second request for a cancelled document as it did the first) and sends nothing for a cancelled
  // one. Either way it ends cancelled once, its stamp kept; the credited invoice counts only its
  // active notes, and its payments only its active stamped receipts.
  QString RevisarCancelacion(const Corte& c, qint32 id, int timbres, const QString& cajas) {
    const TipoDoc t = c.tipo;
    const auto estado = [&] {
      return Consulta(QStringLiteral("SELECT TRIM(Status) FROM %1 WHERE Id = %2").arg(Tabla(t)).arg(id));
    };
    const QString trasIniciar = estado();
    EXPECT_TRUE(trasIniciar == QStringLiteral("ACTIVO") || trasIniciar == QStringLiteral("CANCELADO"))
        << trasIniciar.toStdString() << "\n" << cajas.toStdString();
    // A receipt's invoice: paid what its active receipts pay (this one while active), owing the rest.
    const QString importe = t == TipoDoc::Recibo
                                ? Consulta(QStringLiteral("SELECT ImpPagado FROM Recibos WHERE Id = %1").arg(id))
                                : QString();
    const auto pagos = [&](bool activo) {
      EXPECT_EQ(Consulta(QStringLiteral("SELECT Pagado = %1 + %2 AND Saldo = MAX(Total - Pagado, 0) FROM Ventas WHERE Id = %3")
                             .arg(saldoPrevio_.section(u'|', 1, 1))
                             .arg(activo ? QStringLiteral("0") : QStringLiteral("-") + importe)
                             .arg(factura_)),
                QStringLiteral("1"))
          << Consulta(QStringLiteral("SELECT Saldo || '|' || Pagado FROM Ventas WHERE Id = %1").arg(factura_)).toStdString()
          << " before: " << saldoPrevio_.toStdString() << ", receipt " << importe.toStdString();
    };
    if (t == TipoDoc::Recibo) pagos(trasIniciar == QStringLiteral("ACTIVO"));
    // Every kill point comes after the provider answered the road's one request.
    ecodex_->Esperar();
    EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 1);
    dialogos->Limpiar();
    ConSi();
    const bool cancelada = Cancelar(t, id);
    ecodex_->Esperar();
    const std::string otras = pendiente::Cajas(*dialogos).join(QStringLiteral("\n---\n")).toStdString();
    if (trasIniciar == QStringLiteral("ACTIVO")) {
      EXPECT_TRUE(cancelada) << otras;
      EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 2);
    } else {
      EXPECT_FALSE(cancelada) << otras;
      EXPECT_EQ(ecodex_->Cuenta("CancelaMultiple"), 1) << "a cancelled document was sent to cancel again";
    }
    EXPECT_EQ(estado(), QStringLiteral("CANCELADO")) << otras;
    EXPECT_FALSE(uuidPrevio_.isEmpty());
    EXPECT_EQ(Consulta(QStringLiteral("SELECT COALESCE(UUID, '') FROM %1 WHERE Id = %2").arg(Tabla(t)).arg(id)), uuidPrevio_);
    EXPECT_EQ(Intentos(t, id, "'TIMBRADO'"), QStringLiteral("1"));
    EXPECT_EQ(timbres, 1);
    if (t == TipoDoc::Factura) {
      // The sale window's download of a cancelled invoice brings the provider's acknowledgement.
      dialogos->Limpiar();
      EXPECT_TRUE(RecuperarXMLVenta(id)) << pendiente::Cajas(*dialogos).join(u'\n').toStdString();
      EXPECT_TRUE(QFileInfo::exists(RutaAcuseCancelacion(id))) << RutaAcuseCancelacion(id).toStdString();
    }
    if (t == TipoDoc::Recibo) {
      pagos(false);
      return trasIniciar == QStringLiteral("CANCELADO") ? QStringLiteral("cancelado")
                                                        : QStringLiteral("activo; cancelado al pulsar de nuevo");
    }
    // The cancellation's trail, once.
    EXPECT_EQ(Consulta(QStringLiteral("SELECT (LENGTH(Notas) - LENGTH(REPLACE(Notas, ' - CANCELADO ', ''))) / 13 FROM %1 "
                                      "WHERE Id = %2").arg(Tabla(t)).arg(id)),
              QStringLiteral("1"));
    // The credited invoice: active, paid and owing as before, crediting none of its notes now.
    EXPECT_EQ(Venta(factura_, "Status"), QStringLiteral("ACTIVO"));
    EXPECT_EQ(Consulta(QStringLiteral("SELECT Saldo || '|' || Pagado FROM Ventas WHERE Id = %1").arg(factura_)), saldoPrevio_);
    EXPECT_EQ(Venta(factura_, "Total_NC"), QStringLiteral("0"));
    EXPECT_EQ(Consulta(QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Id_Venta = %1 AND Status <> 'CANCELADO'")
                           .arg(factura_)),
              QStringLiteral("0"));
    return trasIniciar == QStringLiteral("CANCELADO") ? QStringLiteral("cancelado")
                                                      : QStringLiteral("activo; cancelado al pulsar de nuevo");
  }

  QString Intentos(TipoDoc t, qint32 id, const char* estados) {
    return Consulta(QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Tipo = '%1' AND Id_Documento = %2 AND "
                                   "Estado IN (%3)")
                        .arg(QLatin1String(pendiente::TipoDeIntento(t)))
                        .arg(id)
                        .arg(QLatin1String(estados)));
  }

  // What became of the document after the start (and its Timbrar); checks the rule and says it in
  // a few words. `antes`: the providers' stamps before the world's first send.
  // `borrador`: the kill left the document a credit note's draft (before its folio, or before a
  // reopened note took its next one).
  QString Revisar(const Corte& c, qint32 id, int antes, const QStringList& cajas, bool borrador = false) {
    const TipoDoc t = c.tipo;
    const int timbres = Timbres() - antes;
    const QString todas = cajas.join(QStringLiteral("\n---\n"));
    // No folio given twice: no two documents of a kind hold one series and folio in the journal.
    EXPECT_EQ(Consulta(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM IntentosDeTimbrado WHERE Estado <> 'DESHECHO' "
                                      "GROUP BY Tipo, TRIM(Serie), Folio HAVING COUNT(DISTINCT Id_Documento) > 1)")),
              QStringLiteral("0"));
    if (c.via == Via::Cancelacion) return RevisarCancelacion(c, id, timbres, todas);
    const int previos = c.via == Via::Sustituto ? 1 : 0;  // the cancelled receipt's own stamp
    if (id == 0) {
      // Killed before the row was stored: nothing was entered, nothing stamped.
      EXPECT_EQ(timbres, previos);
      return QStringLiteral("sin documento");
    }
    const QString tipo = QLatin1String(c.via == Via::Sustituto ? "PAGO_SUSTITUTO" : pendiente::TipoDeIntento(t));
    const auto intentos = [&](const char* estados) {
      return Consulta(QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Tipo = '%1' AND Id_Documento = %2 "
                                     "AND Estado IN (%3)").arg(tipo).arg(id).arg(QLatin1String(estados))).toInt();
    };
    const bool existe = Consulta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = %2").arg(Tabla(t)).arg(id)) ==
                        QStringLiteral("1");
    const QString uuid = existe ? Consulta(QStringLiteral("SELECT COALESCE(UUID, '') FROM %1 WHERE Id = %2").arg(Tabla(t)).arg(id))
                                : QString();
    const int folio = existe ? Consulta(QStringLiteral("SELECT CAST(Folio AS INTEGER) FROM %1 WHERE Id = %2").arg(Tabla(t)).arg(id)).toInt()
                             : 0;
    if (!uuid.isEmpty()) {
      // Stamped once: one stamp issued for it, stored with its one closed attempt, under a folio no
      // other stamp holds.
      EXPECT_EQ(intentos("'TIMBRADO'"), 1) << todas.toStdString();
      EXPECT_EQ(intentos("'PREPARADO', 'ENVIADO'"), 0);
      EXPECT_EQ(timbres - previos, 1) << todas.toStdString();
      if (c.via == Via::CursoEcodex || c.via == Via::CursoComercio) {
        EXPECT_NE(folio, F + 1);
      }
      return QStringLiteral("timbrado %1").arg(folio == F + 1 ? QStringLiteral("F+1") : QStringLiteral("F+%1").arg(folio - F));
    }
    const int abiertos = intentos("'PREPARADO', 'ENVIADO'");
    if (existe && abiertos > 0) {
      // Pending with its row: its attempt open, its stamp (if any) to be found there.
      EXPECT_LE(timbres - previos, 1);
      return QStringLiteral("pendiente");
    }
    // Nothing of it stamped, whatever became of it.
    EXPECT_EQ(timbres - previos, 0) << todas.toStdString();
    if (existe) {
      const QString fila = Consulta(pendiente::SqlDeFila(t, id));
      if (t == TipoDoc::Factura) {
        EXPECT_TRUE(fila.startsWith(QStringLiteral("NOTA DE VENTA|"))) << fila.toStdString();
        return QStringLiteral("nota de venta");
      }
      // A credit note's draft is shown nowhere and can't be stamped later: the start removes it, with a box.
      ADD_FAILURE() << "a document left without a stamp nor a pending stamping: " << fila.toStdString() << "\n"
                    << todas.toStdString();
      return t == TipoDoc::Nota ? QStringLiteral("borrador") : QStringLiteral("recibo sin timbrar");
    }
    // Removed: only with a box that says so.
    EXPECT_TRUE(todas.contains(QStringLiteral("se descartó")) || todas.contains(QStringLiteral("Se descartó")))
        << "removed without a word:\n" << todas.toStdString();
    if (borrador) {
      // One box names the draft by its amount and invoice, and says why it was not stamped.
      const QString caja = QStringLiteral("La nota de crédito por $30.00 de la factura A") +
                           QString::number(F - 1).rightJustified(8, u'0') +
                           QStringLiteral(" no se timbró: el programa terminó antes de timbrarla. Se descartó");
      EXPECT_EQ(todas.count(caja), 1) << todas.toStdString();
      return QStringLiteral("borrador descartado con aviso");
    }
    return QStringLiteral("descartado con aviso");
  }
};

TEST_P(CadaConfirmacion, ElDocumentoQuedaTimbradoUnaVezPendienteOQuitadoConAviso) {
  const Corte& c = GetParam();
  std::string tabla;
  for (int k = 1 + c.parte;; k += c.partes) {
    // With `antes`, each commit is a kill point twice: on its way, then done.
    const int n = c.antes ? (k + 1) / 2 : k;
    const bool antesDe = c.antes && k % 2 == 1;
    if (k > 1 + c.parte) Renovar();
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE((antesDe ? "killed on the way of commit " : "killed after commit ") + std::to_string(n));
    const int antes = Timbres();
    const qint32 previo = Preparar(c);
    ASSERT_FALSE(HasFatalFailure());
    const TipoDoc t = c.tipo;
    const qint32 ultimo = Ultimo(t);
    dialogos->Limpiar();
    const Corrida corrida = Correr(n, antesDe, c, previo);
    // The road's own document: the one prepared, or the row it stored.
    const qint32 id = previo != 0 && c.via != Via::Sustituto ? previo : Ultimo(t) > ultimo ? Ultimo(t) : 0;
    const bool borrador = t == TipoDoc::Nota && id != 0 &&
                          Consulta(QStringLiteral("SELECT Status FROM Notas_de_Creditos WHERE Id = %1").arg(id)) ==
                              QStringLiteral("BORRADOR");
    // The program starts again: the start's passes; then, were the document still pending, its Timbrar.
    dialogos->Limpiar();
    Iniciar();
    const bool pendienteTrasIniciar =
        id != 0 && c.via != Via::Cancelacion &&
        (Intentos(t, id, "'PREPARADO', 'ENVIADO'") != QStringLiteral("0") ||
         (t == TipoDoc::Recibo && Consulta(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE Id = %1 AND "
                                                          "COALESCE(UUID, '') = ''").arg(id)) == QStringLiteral("1")));
    if (pendienteTrasIniciar) {
      if (t == TipoDoc::Factura) ConSi();
      pendiente::Presionar(*dialogos, t, id);
    }
    const QString visto = Revisar(c, id, antes, pendiente::Cajas(*dialogos), borrador);
    tabla += "  " + std::string(antesDe ? "on " : "") + std::to_string(n) + (corrida.muerto ? "" : " (no kill)") + ": " +
             (corrida.confirmados.size() >= n ? corrida.confirmados[n - 1].toStdString() : std::string("-")) + " -> " +
             (pendienteTrasIniciar ? "start, then Timbrar: " : "start: ") + visto.toStdString() + "\n";
    if (!corrida.muerto) {
      // The road ran to its end with fewer commits than n: every commit of this row's share has
      // been a kill point.
      EXPECT_LT(corrida.confirmados.size(), n);
      EXPECT_GE(corrida.confirmados.size() + c.partes, n);
      EXPECT_FALSE(corrida.confirmados.isEmpty()) << "the road committed nothing";
      break;
    }
    ASSERT_LE(n, 40) << "the road never ends";
  }
  std::cout << c.nombre << ":\n" << tabla;
  RecordProperty("cortes", tabla);
}

// Each road, with the number of rows its kill points are shared among.
std::vector<Corte> Cortes() {
  const struct {
    const char* nombre;
    TipoDoc tipo;
    Via via;
    Camino camino;
    int partes;
    bool antes = false;
    bool sinCertificado = false;
  } caminos[] = {
      {"FacturaPrimerEnvio", TipoDoc::Factura, Via::PrimerEnvio, Camino::Presion, 1},
      {"NotaPrimerEnvio", TipoDoc::Nota, Via::PrimerEnvio, Camino::Presion, 1},
      {"ReciboPrimerEnvio", TipoDoc::Recibo, Via::PrimerEnvio, Camino::Presion, 1},
      {"FacturaReenvio", TipoDoc::Factura, Via::Reenvio, Camino::Presion, 2},
      {"NotaReenvio", TipoDoc::Nota, Via::Reenvio, Camino::Presion, 2},
      {"ReciboReenvio", TipoDoc::Recibo, Via::Reenvio, Camino::Presion, 2},
      {"ReciboReenvioAlIniciar", TipoDoc::Recibo, Via::Reenvio, Camino::Inicio, 2},
      {"FacturaAlIniciar", TipoDoc::Factura, Via::Inicio, Camino::Inicio, 1},
      {"NotaAlIniciar", TipoDoc::Nota, Via::Inicio, Camino::Inicio, 1},
      {"ReciboAlIniciar", TipoDoc::Recibo, Via::Inicio, Camino::Inicio, 1},
      {"FacturaAlTimbrarTrasElTimbre", TipoDoc::Factura, Via::Inicio, Camino::Presion, 1},
      {"FacturaCursoEcodex", TipoDoc::Factura, Via::CursoEcodex, Camino::Presion, 4},
      {"NotaCursoEcodex", TipoDoc::Nota, Via::CursoEcodex, Camino::Presion, 4},
      {"ReciboCursoEcodex", TipoDoc::Recibo, Via::CursoEcodex, Camino::Presion, 4},
      {"ReciboCursoEcodexAlIniciar", TipoDoc::Recibo, Via::CursoEcodex, Camino::Inicio, 4},
      {"FacturaCursoComercioDigital", TipoDoc::Factura, Via::CursoComercio, Camino::Presion, 5},
      {"NotaCursoComercioDigital", TipoDoc::Nota, Via::CursoComercio, Camino::Presion, 5},
      {"ReciboCursoComercioDigital", TipoDoc::Recibo, Via::CursoComercio, Camino::Presion, 5},
      {"ReciboCursoComercioDigitalAlIniciar", TipoDoc::Recibo, Via::CursoComercio, Camino::Inicio, 5},
      {"ReciboCancelacion", TipoDoc::Recibo, Via::Cancelacion, Camino::Presion, 1, true},
      {"FacturaCancelacion", TipoDoc::Factura, Via::Cancelacion, Camino::Presion, 1, true},
      {"NotaCancelacion", TipoDoc::Nota, Via::Cancelacion, Camino::Presion, 1, true},
      {"FacturaCancelacionSinCertificado", TipoDoc::Factura, Via::Cancelacion, Camino::Presion, 1, true, true},
      {"NotaCancelacionSinCertificado", TipoDoc::Nota, Via::Cancelacion, Camino::Presion, 1, true, true},
      {"ReciboSustituto", TipoDoc::Recibo, Via::Sustituto, Camino::Presion, 2},
  };
  std::vector<Corte> cortes;
  for (const auto& c : caminos)
    for (int parte = 0; parte < c.partes; ++parte)
      cortes.push_back(Corte{c.partes == 1 ? std::string(c.nombre) : c.nombre + std::string(" parte ") + std::to_string(parte + 1),
                             c.tipo, c.via, c.camino, parte, c.partes, c.antes, c.sinCertificado});
  return cortes;
}

INSTANTIATE_TEST_SUITE_P(Casos, CadaConfirmacion, ::testing::ValuesIn(Cortes()), quenta::prueba::PorNombreDeFila());

// Comercio Digital is asked about a document only when it may have received it: a document whose
// send Ecodex alone received (its answer lost, the backup never reached), whose folio another
// stamp holds, is not sent to Comercio Digital past the window, where it would stamp that folio
// anew; Ecodex's coded "not found" settles it and it is stamped under the next free folio.
struct SoloEcodex {
  const char* nombre;
  TipoDoc tipo;
  Camino camino;
};
void PrintTo(const SoloEcodex& c, std::ostream* os) { *os << c.nombre; }
class SoloLoRecibioEcodex : public PorTipo, public ::testing::WithParamInterface<SoloEcodex> {};

TEST_P(SoloLoRecibioEcodex, NoSePreguntaAComercioDigital) {
  const SoloEcodex& c = GetParam();
  ConRespaldo(true);
  ASSERT_TRUE(cd_ && cd_->Activo());
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(c.tipo, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  cd_->Esperar();
  // The backup never received it.
  ASSERT_EQ(cd_->Cuenta("timbrar"), 0);
  ASSERT_TRUE(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Detalle FROM IntentosDeTimbrado WHERE Id_Documento = %1 AND "
                                                     "Tipo = '%2'").arg(id).arg(QLatin1String(pendiente::TipoDeIntento(c.tipo))))
                  .startsWith(QStringLiteral("Ecodex: ")));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string sellado = LeerArchivo(Local(Ruta(c.tipo)));
  ASSERT_FALSE(sellado.empty());
  const std::string otro = Timbrar(OtroSellado(sellado, Local(dir.path())), Local(dir.path()));
  EscribirArchivo(Local(Ruta(c.tipo)), otro);

  // Past the window; Comercio Digital would stamp whatever it is sent.
  FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
  ecodex_->Reiniciar();
  cd_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  dialogos->Limpiar();
  if (c.camino == Camino::Inicio) {
    Iniciar();
  } else {
    if (c.tipo == TipoDoc::Factura) dialogos->Responder(Mensajes::Respuesta::Aceptar);
    EXPECT_EQ(pendiente::Presionar(*dialogos, c.tipo, id), QStringLiteral("timbrado"))
        << pendiente::Cajas(*dialogos).join(u'\n').toStdString();
  }
  ecodex_->Esperar();
  cd_->Esperar();
  EXPECT_EQ(cd_->Cuenta("timbrar"), 0);
  EXPECT_EQ(cd_->Timbres(), 0);
  // Stamped by Ecodex under the next folio; the other document's file as it was.
  EXPECT_EQ(IntentoDe(c.tipo, id), QStringLiteral("TIMBRADO"));
  EXPECT_EQ(Fila(c.tipo, id).section(u'|', 2, 2), QString::number(F + 2)) << Fila(c.tipo, id).toStdString();
  EXPECT_EQ(LeerArchivo(Local(Ruta(c.tipo))), otro);
}

INSTANTIATE_TEST_SUITE_P(Casos, SoloLoRecibioEcodex,
                         ::testing::Values(SoloEcodex{"FacturaAlTimbrar", TipoDoc::Factura, Camino::Presion},
                                           SoloEcodex{"ReciboAlTimbrar", TipoDoc::Recibo, Camino::Presion},
                                           SoloEcodex{"ReciboAlIniciar", TipoDoc::Recibo, Camino::Inicio}),
                         quenta::prueba::PorNombreDeFila());

// A credit note's draft the start finds (the program ended before the note took its folio) is
// removed, each told in one box that names it, when the program that issued it is gone or unknown;
// while another computer's program may still be issuing it, it stays and nothing is said.
class BorradorAlIniciar : public PorTipo {};

TEST_F(BorradorAlIniciar, SeQuitaConAvisoSoloSiNadieLaEstaEmitiendo) {
  const auto borrador = [&](const QString& dueno, qint64 total) {
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Status, Total, Alicuota, Notas, "
                                      "Archivo_TXT) VALUES (%1, '2026-12-10', 'BORRADOR', %2, 160000, 'DESCUENTO', '%3')")
                           .arg(factura_)
                           .arg(total)
                           .arg(dueno));
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Notas_de_Creditos")).toInt();
  };
  // This machine, another boot: that program is gone.
  const QString terminado = IntentosDeTimbrado::DuenoDeEsteProceso().section(u'|', 0, 0) +
                            QStringLiteral("|00000000-0000-4000-8000-000000000000|4242|987654");
  const qint32 muerta = borrador(terminado, 300000);
  const qint32 sinDueno = borrador(QString(), 450000);
  const qint32 lejana = borrador(kDuenoLejano, 120000);
  dialogos->Limpiar();
  DescartarBorradoresDeNotas();
  const QString factura = QStringLiteral(" de la factura A") + QString::number(F - 1).rightJustified(8, u'0');
  const QString fin = QStringLiteral(" no se timbró: el programa terminó antes de timbrarla. Se descartó; revise los datos y "
                                     "genere la nota de nuevo.");
  EXPECT_EQ(dialogos->Textos(), QStringList({QStringLiteral("La nota de crédito por $30.00") + factura + fin,
                                             QStringLiteral("La nota de crédito por $45.00") + factura + fin}));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT GROUP_CONCAT(Id) FROM Notas_de_Creditos WHERE Id IN (%1, %2, %3)")
                                        .arg(muerta)
                                        .arg(sinDueno)
                                        .arg(lejana)),
            QString::number(lejana));
  EXPECT_EQ(Venta(factura_, "Total_NC"), QStringLiteral("0"));
}

// The same draft left by a crash, met by the program's own start as main wires it: the start's
// registered passes remove it and say so in one box.
class BorradorAlArrancar : public PorTipo {
protected:
  void TearDown() override {
    EstablecerAperturaDeCertificados({});
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    frmMain::Descargar();
    PorTipo::TearDown();
  }
};

TEST_F(BorradorAlArrancar, ElInicioDelProgramaLaQuitaConAviso) {
  AsegurarAplicacion();
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Status, Total, Alicuota, Notas, "
                                    "Archivo_TXT) VALUES (%1, '2026-12-10', 'BORRADOR', 300000, 160000, 'DESCUENTO', '')")
                         .arg(factura_));
  const QString id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Notas_de_Creditos"));
  {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((RutaBD + QStringLiteral("\r\n")).toUtf8());
  }
  dialogos->Limpiar();
  RegistrarArranque();
  ASSERT_TRUE(Arrancar()) << dialogos->Textos().join(u'\n').toStdString();
  const QString caja = QStringLiteral("La nota de crédito por $30.00 de la factura A") +
                       QString::number(F - 1).rightJustified(8, u'0') +
                       QStringLiteral(" no se timbró: el programa terminó antes de timbrarla. Se descartó; revise los "
                                      "datos y genere la nota de nuevo.");
  EXPECT_EQ(dialogos->Textos().count(caja), 1) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Id = %1").arg(id)),
            QStringLiteral("0"));
  EXPECT_EQ(Venta(factura_, "Total_NC"), QStringLiteral("0"));
}

// A pending credit note whose folio another document's stamp holds is built again, under the next
// folio, from the stored records: only while they are as the credit-note window showed them. The
// customer renamed since the window read it: nothing is sent, no folio is taken, and the note is
// given back for the clerk to issue again as the window now shows it.
class NotaReabierta : public PorTipo {};

TEST_F(NotaReabierta, SeConstruyeDeNuevoSoloComoLaVentanaLaMuestra) {
  QTemporaryDir trabajo;
  ASSERT_TRUE(trabajo.isValid());
  const std::string dir = Local(trabajo.path());
  // The first send: the answer is lost and nothing was stamped.
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
  ResultadoTimbrado r{};
  const qint32 id = Emitir(TipoDoc::Nota, &r);
  ASSERT_EQ(r, ResultadoTimbrado::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  const QString ruta = Ruta(TipoDoc::Nota);
  const std::string sellado = LeerArchivo(Local(ruta));
  ASSERT_FALSE(sellado.empty());
  // Another document of the same series and folio, stamped, at its path.
  EscribirArchivo(Local(ruta), Timbrar(OtroSellado(sellado, dir), dir));

  // What the window shows of the note's records, then another computer's rename of its customer.
  const qint32 cliente = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id_Cliente FROM Ventas WHERE Id = %1").arg(factura_)).toInt();
  const NotaMostrada mostrada = LeerNotaMostrada(cliente, factura_, relacion_, forma_);
  const FacturaMostrada factura = LeerFacturaMostrada(factura_);
  ASSERT_TRUE(mostrada.cliente.existe);
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'CLIENTE RENOMBRADO' WHERE Id = %1").arg(cliente));

  // Past the window for a stamp, the provider confirms it holds none: the note goes to the next folio.
  FijarReloj([] { return kSellado.addSecs(97 * 3600LL); });
  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", kNoEncontrado);
  dialogos->Limpiar();
  EXPECT_EQ(ReintentarNotaDeCredito(id, mostrada, factura), ResultadoTimbrado::NoTimbrada);
  const QStringList cajas = pendiente::Cajas(*dialogos);
  ASSERT_EQ(cajas.size(), 2) << cajas.join(QStringLiteral("\n---\n")).toStdString();
  EXPECT_TRUE(cajas[0].endsWith(QStringLiteral("el documento se timbra ahora con el siguiente folio libre.")))
      << cajas[0].toStdString();
  EXPECT_EQ(cajas[1], QStringLiteral("Se modificó el cliente \"%1\" mientras usted capturaba la nota de crédito. No se "
                                     "timbró la nota de crédito; revise los datos que se muestran y genere la nota de "
                                     "nuevo si son correctos.")
                          .arg(mostrada.cliente.texto));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Id = %1").arg(id)),
            QStringLiteral("0"));
  EXPECT_EQ(pendiente::Siguiente(TipoDoc::Nota), F + 2);
}

}  // namespace
