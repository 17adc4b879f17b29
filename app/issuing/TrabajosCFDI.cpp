/*
 * Turns the Id of a stored sale, receipt or credit note into the text of a provider job and writes
 * that text to a file. Each job builder first gets a LlamadaDelComprobante, which takes service
 * and RFC from the job text saved with the row or else from the current settings, and then fills a
 * TextoIni with them. Reading and composing happen in an inner block, and the file is written once
 * that block has closed. Download and acknowledgement jobs come back as a path, cancellation jobs
 * as an object that holds the file. The closing functions interpret the answer to a cancellation.
 */
#include "issuing/TrabajosCFDI.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "issuing/FormasNumericas.h"
#include "issuing/TextoIni.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

using issuing_detalle::PunteroOcupado;
using issuing_detalle::TextoIni;

namespace {

// The taxpayer the tax authority publishes for tests: its documents live on the provider's test
// service, so a credit note of it is cancelled there too.
const QString kRfcDePrueba = QStringLiteral("LAN7008173R5");

// Some lines carry blanks around "=", as these files have always been written: the blank before
// goes with the key, the one after with the value.
const QString kRfcConBlancos = QStringLiteral("RFC ");

QString ConBlanco(const QString& valor) { return u' ' + valor; }

// A call about a document stamped with the job text `texto`; `servicio` and `rfc` as today's
// settings would give them, for a text that does not tell.
LlamadaDelComprobante Llamada(const QString& texto, const QString& servicio, const QString& rfc) {
  LlamadaDelComprobante l;
  l.cuenta = CuentaDelTexto(texto);
  // The one flag decides all three values, so a call never mixes a stored service with the current
  // RFC or the reverse.
  l.servicio = l.cuenta.conocida ? l.cuenta.servicio : servicio;
  l.rfc = l.cuenta.conocida ? l.cuenta.rfc : rfc;
  // Without a stored account the service name decides, whatever its case: "Produccion" gives true,
  // "Prueba" gives false.
  l.produccion = l.cuenta.conocida ? l.cuenta.produccion
                                   : servicio.compare(QLatin1String("PRODUCCION"), Qt::CaseInsensitive) == 0;
  return l;
}

// A credit note of the tax authority's published test taxpayer goes to the test service.
QString ServicioDeNotaDeCredito(const QString& rfc) {
  // The settings are asked only for the other RFCs, so this one gets the test service even while
  // they name production.
  return rfc == kRfcDePrueba ? QStringLiteral("Prueba") : ServicioDeTimbrado();
}

// Each call reads the row again: GrabarIniRecuperarAcuse does so three times, for the account, the
// destination path and the UUID.
Ventas CargarVenta(qint32 idVenta) {
  Ventas v;
  v.Cargar(idVenta);
  return v;
}

// Both public path functions end here, so the XMLDestino written in a job and the path asked for
// later agree as long as the sale keeps its series and folio.
QString EnComprobantes(const QString& prefijo, qint32 idVenta) {
  const Ventas v = CargarVenta(idVenta);
  return CarpetaComprobantes + u'/' + prefijo + v.Serie().trimmed() + FormasNumericas::FolioOchoDigitos(v.Folio()) +
         QStringLiteral(".xml");
}

// The download and acknowledgement jobs up to "TransaccionID=0".
TextoIni Recuperacion(const QString& destino, const QString& servicio, const QString& claveRfc, const QString& rfc) {
  // Returned still open, so that each caller appends its own UUID line and decides how the file
  // ends. `claveRfc` is a parameter because the acknowledgement job writes the key with a blank
  // after it and the download job does not.
  TextoIni t;
  t.Seccion(QStringLiteral("Parametros")).Valor(QStringLiteral("XMLDestino"), destino);
  t.Valor(QStringLiteral("PAC"), QStringLiteral("ECODEX")).Blanco().Seccion(QStringLiteral("ECODEX"));
  t.Valor(QStringLiteral("Servicio"), servicio).Valor(claveRfc, rfc);
  t.Valor(QStringLiteral("TransaccionID"), QStringLiteral("0"));
  return t;
}

// The path is given only after a successful write, so an empty result is the one sign of failure
// for a caller that passed no `error`.
QString Grabar(const QString& texto, const QString& nombre, QString* error) {
  return GrabarArchivoIni(texto, nombre, error) ? RutaArchivoIni(nombre) : QString();
}

// A cancellation job: the service and RFC lines as each kind writes them, then the certificate,
// key, password and UUID.
QString Cancelacion(const QString& servicio, const QString& claveRfc, const QString& rfc, const QString& uuid) {
  // Certificate, key and password come from record 1 of Folios whatever the kind of document; only
  // service, RFC and UUID vary with the call.
  Folios f;
  f.Cargar(1);
  TextoIni t;
  // This PAC line has a blank on both sides of "=", while the download jobs write theirs without.
  t.Seccion(QStringLiteral("Parametros")).Valor(QStringLiteral("PAC "), ConBlanco(QStringLiteral("ECODEX"))).Blanco();
  t.Seccion(QStringLiteral("ECODEX")).Valor(QStringLiteral("Servicio"), servicio).Valor(claveRfc, rfc);
  t.Valor(QStringLiteral("Certificado"), f.RutaCer()).Valor(QStringLiteral("LlavePrivada"), f.RutaKey());
  t.Valor(QStringLiteral("ClaveLlave"), f.Clave()).Valor(QStringLiteral("UUID"), uuid);
  return t.Texto();
}

} // namespace

QString LlamadaDelComprobante::Nota() const {
  // The comparison with the current account is made only for a known one; an unknown account has
  // nothing to compare and goes on to the next text.
  if (cuenta.conocida && ComoLaDeAhora(cuenta)) return {};
  // Here `produccion` and `rfc` hold the fallbacks from the settings. The RFC is trimmed because
  // sales and receipts pass it on as RfcEmpresa gives it.
  if (!cuenta.conocida)
    return QStringLiteral("No se sabe con qué servicio del PAC (de producción o de prueba) ni con qué RFC se timbró el "
                          "comprobante: se consultó el ") +
           NombreDelServicio(produccion) + QStringLiteral(" del PAC con el RFC ") + rfc.trimmed() +
           QStringLiteral(", los de la configuración de ahora.");
  return QStringLiteral("Se consultó el ") + NombreDelServicio(produccion) + QStringLiteral(" del PAC con el RFC ") +
         rfc + QStringLiteral(", con los que se timbró el comprobante.");
}

QString LlamadaDelComprobante::CancelacionVedada() const {
  // A known account passes, and so does an unknown one while the settings name production; unknown
  // with "Prueba" gives the text. The cancellation builders below do not consult this, so whoever
  // sends the job has to ask first.
  if (cuenta.conocida || produccion) return {};
  return QStringLiteral("No se sabe con qué servicio del PAC (de producción o de prueba) ni con qué RFC se timbró el "
                        "comprobante, y con la configuración de ahora su cancelación iría al servicio de prueba. No se "
                        "envía: si el comprobante es de producción, el servicio de prueba podría darlo por cancelado "
                        "mientras ante el SAT sigue vigente. Para cancelarlo, quite el \"Modo de prueba\" en \"Set Up\" "
                        "y vuelva a cancelarlo.\r\nNO Se CANCELÓ el CFDI");
}

// The fallback RFC is handed over untrimmed: the download job trims it itself, while the
// acknowledgement and cancellation jobs write it as it comes.
LlamadaDelComprobante LlamadaDeVenta(qint32 idVenta) {
  return Llamada(CargarVenta(idVenta).ArchivoTXT(), ServicioDeTimbrado(), RfcEmpresa());
}

LlamadaDelComprobante LlamadaDeRecibo(qint32 idRecibo) {
  Recibos r;
  r.Cargar(idRecibo);
  return Llamada(r.Archivo_txt(), ServicioDeTimbrado(), RfcEmpresa());
}

LlamadaDelComprobante LlamadaDeNotaDeCredito(qint32 idNotaCredito) {
  Notas_de_Creditos n;
  n.Cargar(idNotaCredito);
  const QString rfc = RfcEmpresa();
  // Exact comparison: an RFC stored with blanks around it goes to production.
  const bool prueba = rfc == kRfcDePrueba;
  // Service and RFC are only fallbacks here: Llamada ignores both when the note's stored job text
  // names its account.
  return Llamada(n.Archivo_txt(), ServicioDeNotaDeCredito(rfc), prueba ? kRfcDePrueba : rfc.trimmed());
}

QString RutaAcuseCancelacion(qint32 idVenta) {
  return EnComprobantes(QStringLiteral("AcuseDeCancelacion_Factura_"), idVenta);
}

QString RutaRecuperacion(qint32 idVenta) { return EnComprobantes(QStringLiteral("Recuperacion_Factura_"), idVenta); }

QString GrabarIniRecuperarAcuse(qint32 idVenta, QString* error) {
  QString texto;
  {
    // `ocupado` lives only to the end of this block, so it is gone before the file is written;
    // `texto` is declared outside to outlast it.
    PunteroOcupado ocupado;
    const LlamadaDelComprobante l = LlamadaDeVenta(idVenta);
    TextoIni t = Recuperacion(RutaAcuseCancelacion(idVenta), l.servicio, kRfcConBlancos, ConBlanco(l.rfc));
    // The last line has no line end: the file ends with the UUID's last character.
    texto = t.Valor(QStringLiteral("UUID"), CargarVenta(idVenta).UUID().trimmed()).Texto().chopped(2);
  }
  return Grabar(texto, QStringLiteral("RecuperarAcuseCancelacion.ini"), error);
}

QString GrabarIniRecuperarCFDI(qint32 idVenta, QString* error) {
  QString texto;
  {
    PunteroOcupado ocupado;
    const LlamadaDelComprobante l = LlamadaDeVenta(idVenta);
    // Plain key and trimmed value, so no blanks surround "=", and the text keeps its final line
    // end, unlike the acknowledgement job.
    TextoIni t = Recuperacion(RutaRecuperacion(idVenta), l.servicio, QStringLiteral("RFC"), l.rfc.trimmed());
    texto = t.Valor(QStringLiteral("UUID"), CargarVenta(idVenta).UUID().trimmed()).Texto();
  }
  return Grabar(texto, QStringLiteral("Recupera.ini"), error);
}

QString GrabarIniRecuperarNotaDeCredito(qint32 idNota, const QString& destino, QString* error) {
  QString texto;
  {
    PunteroOcupado ocupado;
    Notas_de_Creditos n;
    n.Cargar(idNota);
    // Recuperacion cannot serve here, since it fixes TransaccionID at 0: this job identifies the
    // document by the note's Id and leaves UUID empty.
    TextoIni t;
    t.Seccion(QStringLiteral("Parametros")).Valor(QStringLiteral("XMLDestino"), destino);
    t.Valor(QStringLiteral("PAC"), QStringLiteral("ECODEX")).Blanco().Seccion(QStringLiteral("ECODEX"));
    const LlamadaDelComprobante l = LlamadaDeNotaDeCredito(idNota);
    t.Valor(QStringLiteral("Servicio"), l.servicio);
    t.Valor(QStringLiteral("RFC"), l.rfc.trimmed());
    // The number the stamping job sent (ArmarIniNotaDeCredito): the note's own row.
    t.Valor(QStringLiteral("TransaccionID"), QString::number(n.Id())).Valor(QStringLiteral("UUID"), QString());
    texto = t.Texto();
  }
  return Grabar(texto, QStringLiteral("Recupera_NC.ini"), error);
}

ArchivoIniTemporal GrabarIniCancelaFactura(qint32 idVenta) {
  QString texto;
  {
    PunteroOcupado ocupado;
    const LlamadaDelComprobante l = LlamadaDeVenta(idVenta);
    texto = Cancelacion(l.servicio, kRfcConBlancos, ConBlanco(l.rfc), CargarVenta(idVenta).UUID().trimmed());
  }
  // The object is created directly as the caller's, so no temporary dies on return and takes the
  // file with it.
  return ArchivoIniTemporal(texto, QStringLiteral("cancela.ini"));
}

ArchivoIniTemporal GrabarIniCancelaRecibo(qint32 idRecibo) {
  QString texto;
  {
    PunteroOcupado ocupado;
    Recibos r;
    r.Cargar(idRecibo);
    const LlamadaDelComprobante l = LlamadaDeRecibo(idRecibo);
    // Unlike the sale's job, this one writes the RFC line without blanks around "=".
    texto = Cancelacion(l.servicio, QStringLiteral("RFC"), l.rfc, r.UUID().trimmed());
  }
  return ArchivoIniTemporal(texto, QStringLiteral("cancelaRecibo.ini"));
}

ArchivoIniTemporal GrabarIniCancelaNotaDeCredito(qint32 idNotaCredito) {
  QString texto;
  {
    PunteroOcupado ocupado;
    Notas_de_Creditos n;
    n.Cargar(idNotaCredito);
    const LlamadaDelComprobante l = LlamadaDeNotaDeCredito(idNotaCredito);
    // A fallback RFC arrives already trimmed from LlamadaDeNotaDeCredito, so only the UUID needs
    // trimming.
    texto = Cancelacion(l.servicio, QStringLiteral("RFC"), l.rfc, n.UUID().trimmed());
  }
  return ArchivoIniTemporal(texto, QStringLiteral("cancela_NC.ini"));
}

bool CancelacionHecha(std::uint8_t resultado, const QString& errorExt) {
  if (resultado == 0) return true;
  // The match is exact and needs two lines: "Ecodex: Cancelado" followed by "PAC de Respaldo:
  // Error al cargar el certificado" passes. A third line, even the empty one that a closing line
  // break would produce, gives false.
  const QStringList lineas = errorExt.split(QStringLiteral("\r\n"));
  return lineas.size() == 2 &&
         (lineas[0] == QLatin1String("Ecodex: Cancelado") || lineas[0] == QLatin1String("Ecodex: Procesando")) &&
         (lineas[1] == QLatin1String("PAC de Respaldo: Error al cargar el certificado") ||
          lineas[1] == QLatin1String("PAC de Respaldo: Error al cargar la llave privada"));
}

QString PieDeCancelacionFallida(const QString& errorExt, const QString& pie) {
  // The phrase may stand anywhere in the text but must match letter for letter, without accents.
  // When found, the returned text replaces `pie` instead of being added to it.
  if (!errorExt.contains(QStringLiteral("no se sabe si cancelo el CFDI"))) return pie;
  return QStringLiteral("NO SE CONFIRMÓ la cancelación del CFDI: el PAC pudo haberla hecho. Vuelva a cancelarlo para "
                        "confirmarla; si ya estaba cancelado, el PAC lo confirma y se registra.");
}
