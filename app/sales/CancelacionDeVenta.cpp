#include "sales/CancelacionDeVenta.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "issuing/QR_Code.h"
#include "issuing/Timbre.h"
#include "issuing/TrabajosCFDI.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "platform/SelvarLib.h"
#include "records/Ventas.h"

#include <QDesktopServices>
#include <QUrl>
#include <optional>

namespace {

const QString kCancelado = QStringLiteral("CANCELADO");
const QString kCRLF = QStringLiteral("\r\n");

bool FallaDeTrabajo(const QString& falla) {
  MsgCritico(falla, TituloSistema);
  return false;
}

// A box's text with where the provider was asked, when that is not what today's settings say.
QString ConNota(const QString& texto, const QString& nota) {
  return nota.isEmpty() ? texto : texto + kCRLF + kCRLF + nota;
}

}  // namespace

QString RastroDeCancelacion(const QString& usuario) {
  const QDateTime ahora = Ahora();
  return QStringLiteral(" - CANCELADO POR ") + usuario + QStringLiteral(" EL ") + Regional::FormatoFecha(ahora.date()) +
         QStringLiteral(" A LAS ") + ahora.time().toString(QStringLiteral("HH:mm:ss"));
}

bool VentaCancelable(qint32 idVenta) {
  const QString titulo = QStringLiteral("No se puede cancelar el comprobante.");
  Ventas v;
  if (!v.Cargar(idVenta)) return false;
  if (v.Status() == kCancelado) {
    MsgInformacion(QStringLiteral("La factura seleccionada ya está cancelada."), titulo);
    return false;
  }
  // The monthly sums move its amounts from one state to the other: a value that is no number
  // would be counted as another amount there, or keep the cancellation from being recorded once
  // the provider has cancelled it.
  if (const QString aviso = v.ValorNoNumerico({}, QStringLiteral("NO se canceló el CFDI.")); !aviso.isEmpty()) {
    MsgExclamacion(aviso, titulo);
    return false;
  }
  // A count that could not be read is no zero: the invoice may have receipts or credit notes.
  const std::optional<qint32> n = CantidadRecibosDeFactura(idVenta);
  if (!n) {
    MsgCritico(QStringLiteral("No se pudo leer cuántos recibos de pago tiene la factura; la base de datos no "
                              "respondió. NO se canceló el CFDI."),
               titulo);
    return false;
  }
  if (*n >= 1) {
    MsgInformacion(QStringLiteral("La factura seleccionada tiene  %1 recibos asociados.").arg(*n), titulo);
    return false;
  }
  const std::optional<qint32> m = CantidadNotasDeCreditoActivas(idVenta);
  if (!m) {
    MsgCritico(QStringLiteral("No se pudo leer cuántas notas de crédito activas tiene la factura; la base de datos no "
                              "respondió. NO se canceló el CFDI."),
               titulo);
    return false;
  }
  if (*m >= 1) {
    MsgInformacion(QStringLiteral("La factura seleccionada tiene  %1 notas de crédito activas asociadas.").arg(*m), titulo);
    return false;
  }
  if (const QString vedada = LlamadaDeVenta(idVenta).CancelacionVedada(); !vedada.isEmpty()) {
    MsgCritico(vedada, titulo);
    return false;
  }
  return true;
}

bool CancelarCFDIVenta(qint32 idVenta) {
  // Checked again right before the provider is asked: the window's checks ran before its question.
  if (!VentaCancelable(idVenta)) return false;
  // Asked where the invoice was stamped, never where today's settings point.
  const LlamadaDelComprobante llamada = LlamadaDeVenta(idVenta);
  std::uint8_t r = 7;
  QString error, errorExt;
  {
    // The job carries the key password: it goes when this scope ends, whatever happened.
    const ArchivoIniTemporal job = GrabarIniCancelaFactura(idVenta);
    if (!job.Escrito()) {
      MsgCritico(job.Error(), TituloSistema);
      return false;
    }
    r = Selvar::CancelarCFD(job.Ruta());
    error = Selvar::GetError();
    errorExt = Selvar::GetErrorExt();
  }
  // Only the library's own success counts (the provider cancelled it, or had already done so), or
  // Ecodex's acceptance that only the backup's unloadable certificate or key turned into an error.
  if (!CancelacionHecha(r, errorExt)) {
    MsgCritico(ConNota(QStringLiteral("Hubo un error ") + error + kCRLF + errorExt + kCRLF +
                           PieDeCancelacionFallida(errorExt, QStringLiteral("NO Se CANCELÓ el CFDI")),
                       llamada.Nota()),
               QStringLiteral("Error al tratar de Cancelar CFDI"));
    return false;
  }
  // The sale as it stands now: a payment or credit note recorded elsewhere during the call stays.
  bool guardada = false;
  {
    Transaccion t(*GestorBD);
    Ventas v;
    if (t.Activa() && v.Cargar(idVenta)) {
      v.setStatus(kCancelado);
      v.setNotas(v.Notas() + RastroDeCancelacion(UsuarioActual ? UsuarioActual->NombreCompleto() : QString()));
      guardada = v.Grabar() && t.Confirmar();
    }
  }
  if (!guardada) {
    MsgCritico(ConNota(QStringLiteral("El CFDI se canceló en el PAC, pero no se pudo guardar la cancelación de la venta."),
                       llamada.Nota()),
               TituloSistema);
    return false;
  }
  if (const QString nota = llamada.Nota(); !nota.isEmpty())
    MsgInformacion(ConNota(QStringLiteral("El CFDI se canceló en el PAC."), nota), TituloSistema);
  return true;
}

bool RecuperarXMLVenta(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return false;
  BorrarArchivosTemporales();
  bool ok = false;
  QString falla;
  // Asked where the invoice was stamped (the jobs carry that service and RFC).
  const QString nota = LlamadaDeVenta(idVenta).Nota();
  if (v.Status() == kCancelado) {
    const QString job = GrabarIniRecuperarAcuse(idVenta, &falla);
    if (job.isEmpty()) return FallaDeTrabajo(falla);
    const std::uint8_t r = Selvar::RecuperaAcuseCancelacion(job);
    const QString error = Selvar::GetError(), errorExt = Selvar::GetErrorExt();
    if (r == 0) {
      MsgInformacion(ConNota(QStringLiteral("El Acuse de cancelación ha sido recuperado, y se grabo en disco"), nota),
                     QStringLiteral("Recuperación de Acuse de cancelación de SAT"));
      MsgInformacion(QStringLiteral("El archivo es ") + RutaAcuseCancelacion(idVenta), TituloSistema);
      ok = true;
    } else {
      MsgCritico(ConNota(QStringLiteral("Hubo un error ") + kCRLF + error + kCRLF + errorExt, nota), TituloSistema);
    }
  } else {
    const QString job = GrabarIniRecuperarCFDI(idVenta, &falla);
    if (job.isEmpty()) return FallaDeTrabajo(falla);
    const std::uint8_t r = Selvar::RecuperarCFD(job);
    const QString error = Selvar::GetError(), errorExt = Selvar::GetErrorExt();
    if (r == 0) {
      MsgInformacion(ConNota(QStringLiteral("El CFDI ha sido recuperado del PAC y se grabo en disco"), nota),
                     QStringLiteral("Recuperación de XML del PAC"));
      MsgInformacion(QStringLiteral("El archivo es ") + RutaRecuperacion(idVenta), TituloSistema);
      ok = v.GrabarArchivoXML(RutaRecuperacion(idVenta));
    } else {
      MsgCritico(ConNota(QStringLiteral("Hubo un error ") + kCRLF + kCRLF + error + kCRLF + kCRLF + errorExt, nota),
                 TituloSistema);
    }
  }
  BorrarArchivosTemporales();
  return ok;
}

QString RestaurarQRVenta(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return {};
  const QString ruta = GenerarQRVenta(idVenta);
  return v.GrabarArchivoQrCode(ruta) ? ruta : QString();
}

void StatusSatVenta(qint32 idVenta) {
  // Asked as stamped: the customer's or the issuer's RFC may have changed since.
  const ComprobanteSellado c = ComprobanteSelladoGuardado(QStringLiteral("Ventas"), idVenta).value_or(ComprobanteSellado{});
  MsgInformacion(ConsultarStatusSat(c.rfcEmisor, c.rfcReceptor, TotalQR(c.total), c.uuid), TituloSistema);
}

void ConsultarEnSATVenta(qint32 idVenta) { QDesktopServices::openUrl(QUrl(TextoQRVenta(idVenta))); }

void VerCadenaValidacionVenta(qint32 idVenta) {
  Dialogos().Entrada(QStringLiteral("Verificación on line"), QStringLiteral("Cadena de validación"),
                     TextoQRVenta(idVenta));
}
