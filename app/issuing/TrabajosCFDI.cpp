#include "issuing/TrabajosCFDI.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "core/Mensajes.h"
#include "issuing/PunteroEspera.h"
#include "platform/ArchivoCompleto.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QFile>
#include <QStringList>
#include <utility>

namespace {

// The taxpayer the tax authority publishes for tests: its documents live on the provider's test
// service, so a credit note of it is cancelled there too.
const QString kRfcDePrueba = QStringLiteral("LAN7008173R5");

QString Lineas(const QStringList& lineas) { return lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// Series (trimmed) and folio with at least eight digits, as document file names write them.
QString SerieYFolio(const Ventas& v) {
  return v.Serie().trimmed() + QStringLiteral("%1").arg(v.Folio(), 8, 10, QLatin1Char('0'));
}

Ventas CargarVenta(qint32 idVenta) {
  Ventas v;
  v.Cargar(idVenta);
  return v;
}

QString EnComprobantes(const QString& prefijo, qint32 idVenta) {
  return CarpetaComprobantes + u'/' + prefijo + SerieYFolio(CargarVenta(idVenta)) + QStringLiteral(".xml");
}

// The lines of a cancellation job from [ECODEX] "Servicio=..." on.
QString Cancelacion(const QString& servicio, const QString& lineaRfc, const QString& uuid) {
  Folios f;
  f.Cargar(1);
  return Lineas({QStringLiteral("[Parametros]"), QStringLiteral("PAC = ECODEX"), QString(), QStringLiteral("[ECODEX]"),
                 servicio, lineaRfc, QStringLiteral("Certificado=") + f.Archivo_Cer(),
                 QStringLiteral("LlavePrivada=") + f.Archivo_Key(), QStringLiteral("ClaveLlave=") + f.Clave(),
                 QStringLiteral("UUID=") + uuid});
}

} // namespace

ArchivoTrabajo::~ArchivoTrabajo() { Borrar(); }

ArchivoTrabajo::ArchivoTrabajo(ArchivoTrabajo&& otro) noexcept
    : ruta_(std::exchange(otro.ruta_, QString())), llevaClave_(otro.llevaClave_) {}

ArchivoTrabajo& ArchivoTrabajo::operator=(ArchivoTrabajo&& otro) noexcept {
  if (this != &otro) {
    Borrar();
    ruta_ = std::exchange(otro.ruta_, QString());
    llevaClave_ = otro.llevaClave_;
  }
  return *this;
}

void ArchivoTrabajo::Borrar() {
  if (llevaClave_ && !ruta_.isEmpty()) QFile::remove(ruta_);
}

ArchivoTrabajo EscribirTrabajo(const QString& texto, const QString& nombre, bool llevaClave) {
  PunteroEspera espera;
  const QString ruta = ArchivosGuardados::EnCarpetaTemporal(nombre);
  QFile::remove(ruta);
  const QByteArray bytes = texto.toUtf8();
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(ruta).toStdString(),
                                    std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), 0600);
  } catch (const std::exception&) {
    QFile::remove(ruta);
    MsgCritico(QStringLiteral("No se pudo escribir el archivo %1").arg(ruta), TituloSistema);
    return {};
  }
  return ArchivoTrabajo(ruta, llevaClave);
}

QString RutaAcuseCancelacion(qint32 idVenta) {
  return EnComprobantes(QStringLiteral("AcuseDeCancelacion_Factura_"), idVenta);
}

QString RutaRecuperacion(qint32 idVenta) { return EnComprobantes(QStringLiteral("Recuperacion_Factura_"), idVenta); }

ArchivoTrabajo GrabarIniRecuperarAcuse(qint32 idVenta) {
  QString texto;
  {
    PunteroEspera espera;
    // The library reads the last key up to the end of the file: no line end after the UUID.
    texto = Lineas({QStringLiteral("[Parametros]"), QStringLiteral("XMLDestino=") + RutaAcuseCancelacion(idVenta),
                    QStringLiteral("PAC=ECODEX"), QString(), QStringLiteral("[ECODEX]"),
                    QStringLiteral("Servicio=Produccion"), QStringLiteral("RFC = ") + RfcEmpresa(),
                    QStringLiteral("TransaccionID=0")}) +
            QStringLiteral("UUID=") + CargarVenta(idVenta).UUID().trimmed();
  }
  return EscribirTrabajo(texto, QStringLiteral("RecuperarAcuseCancelacion.ini"), false);
}

ArchivoTrabajo GrabarIniRecuperarCFDI(qint32 idVenta) {
  QString texto;
  {
    PunteroEspera espera;
    texto = Lineas({QStringLiteral("[Parametros]"), QStringLiteral("XMLDestino=") + RutaRecuperacion(idVenta),
                    QStringLiteral("PAC=ECODEX"), QString(), QStringLiteral("[ECODEX]"),
                    QStringLiteral("Servicio=Produccion"), QStringLiteral("RFC=") + RfcEmpresa().trimmed(),
                    QStringLiteral("TransaccionID=0"), QStringLiteral("UUID=") + CargarVenta(idVenta).UUID().trimmed()});
  }
  return EscribirTrabajo(texto, QStringLiteral("Recupera.ini"), false);
}

ArchivoTrabajo GrabarIniCancelaFactura(qint32 idVenta) {
  QString texto;
  {
    PunteroEspera espera;
    texto = Cancelacion(QStringLiteral("Servicio=Produccion"), QStringLiteral("RFC = ") + RfcEmpresa(),
                        CargarVenta(idVenta).UUID().trimmed());
  }
  return EscribirTrabajo(texto, QStringLiteral("cancela.ini"), true);
}

ArchivoTrabajo GrabarIniCancelaRecibo(qint32 idRecibo) {
  QString texto;
  {
    PunteroEspera espera;
    Recibos r;
    r.Cargar(idRecibo);
    texto = Cancelacion(QStringLiteral("Servicio=Produccion"), QStringLiteral("RFC=") + RfcEmpresa(), r.UUID().trimmed());
  }
  return EscribirTrabajo(texto, QStringLiteral("cancelaRecibo.ini"), true);
}

ArchivoTrabajo GrabarIniCancelaNotaDeCredito(qint32 idNotaCredito) {
  QString texto;
  {
    PunteroEspera espera;
    Notas_de_Creditos n;
    n.Cargar(idNotaCredito);
    const QString rfc = RfcEmpresa();
    // Exact comparison: an RFC stored with blanks around it goes to production.
    const bool prueba = rfc == kRfcDePrueba;
    texto = Cancelacion(prueba ? QStringLiteral("Servicio=Prueba") : QStringLiteral("Servicio=Produccion"),
                        QStringLiteral("RFC=") + (prueba ? kRfcDePrueba : rfc.trimmed()), n.UUID().trimmed());
  }
  return EscribirTrabajo(texto, QStringLiteral("cancela_NC.ini"), true);
}
