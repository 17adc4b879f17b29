#include "collections/CancelacionDeNotaDeCredito.h"

#include "collections/ImportesNotaDeCredito.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "issuing/QR_Code.h"
#include "issuing/TrabajosCFDI.h"
#include "masterdata/Clientes.h"
#include "masterdata/DatosDelEmisor.h"
#include "platform/SelvarLib.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A box's text with where the provider was asked, when that is not what today's settings say.
QString ConNota(const QString& texto, const QString& nota) {
  return nota.isEmpty() ? texto : texto + kCRLF + kCRLF + nota;
}

// The note cancelled and its invoice's credited total brought in line, in one transaction. The
// note changes only while it is still active.
bool GuardarCancelacion(qint32 idNota) {
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  Notas_de_Creditos n;
  if (!n.Cargar(idNota) || n.Status().trimmed() != QLatin1String(NotasDeCredito::kActivo)) return false;
  n.setStatus(QString::fromLatin1(NotasDeCredito::kCancelado));
  n.setNotas(n.Notas() + RastroDeCancelacionNota());
  if (!n.Grabar()) return false;
  if (!t.Ejecutar(QStringLiteral("UPDATE Ventas SET Total_NC = (SELECT COALESCE(SUM(Total), 0) FROM Notas_de_Creditos "
                                 "WHERE Id_Venta = ?1 AND Status = ?2) WHERE Id = ?1"),
                  {static_cast<qint64>(n.Id_Venta()), QString::fromLatin1(NotasDeCredito::kActivo)}))
    return false;
  return t.Confirmar();
}

} // namespace

QString RastroDeCancelacionNota() {
  const QDateTime ahora = Ahora();
  return QStringLiteral(" - CANCELADO EL ") + Regional::FormatoFecha(ahora.date()) + QStringLiteral(" A LAS ") +
         ahora.time().toString(QStringLiteral("HH:mm:ss"));
}

namespace {

// Whether note `idNota` is active as the database stands now and its cancellation may be sent
// where it was stamped; otherwise said.
bool NotaCancelable(qint32 idNota) {
  Notas_de_Creditos n;
  if (!n.Cargar(idNota)) return false;
  if (n.Status().trimmed() != QLatin1String(NotasDeCredito::kActivo)) {
    MsgInformacion(QStringLiteral("Solo se puede cancelar una nota de crédito activa."),
                   QStringLiteral("Cancelar Nota de Crédito"));
    return false;
  }
  if (const QString vedada = LlamadaDeNotaDeCredito(idNota).CancelacionVedada(); !vedada.isEmpty()) {
    MsgCritico(vedada, QStringLiteral("Cancelar Nota de Crédito"));
    return false;
  }
  return true;
}

} // namespace

bool CancelarNotaDeCredito(qint32 idNota, const std::function<void(qint32)>& pdfCancelado) {
  if (!NotaCancelable(idNota)) return false;
  if (!MsgPregunta(QStringLiteral("¿Confirma cancelar la nota de crédito actual?"),
                   QStringLiteral("Cancelar Nota de Crédito")))
    return false;
  // Another computer may have cancelled it while the question was open: the provider is asked
  // only for a note that can still be recorded as cancelled.
  if (!NotaCancelable(idNota)) return false;
  // Asked where the note was stamped, never where today's settings point.
  const LlamadaDelComprobante llamada = LlamadaDeNotaDeCredito(idNota);
  std::uint8_t r = 7;
  QString error, errorExt;
  {
    // The job carries the key password: it goes when this scope ends, whatever happened.
    const ArchivoIniTemporal job = GrabarIniCancelaNotaDeCredito(idNota);
    if (!job.Escrito()) {
      MsgCritico(job.Error(), TituloSistema);
      return false;
    }
    r = Selvar::CancelarCFD(job.Ruta());
    error = Selvar::GetError();
    errorExt = Selvar::GetErrorExt();
  }
  // Only the library's own success counts, or Ecodex's acceptance that only the backup's unloadable
  // certificate or key turned into an error.
  if (!CancelacionHecha(r, errorExt)) {
    MsgCritico(ConNota(QStringLiteral("Hubo un error ") + error + kCRLF + errorExt + kCRLF +
                           PieDeCancelacionFallida(errorExt, QStringLiteral("NO Se CANCELÓ el CFDI")),
                       llamada.Nota()),
               QStringLiteral("Error al tratar de Cancelar CFDI"));
    return false;
  }
  if (!GuardarCancelacion(idNota)) {
    MsgCritico(ConNota(QStringLiteral("La nota de crédito se canceló en el PAC, pero no se pudo guardar la cancelación."),
                       llamada.Nota()),
               TituloSistema);
    return false;
  }
  if (const QString nota = llamada.Nota(); !nota.isEmpty())
    MsgInformacion(ConNota(QStringLiteral("La nota de crédito se canceló en el PAC."), nota), TituloSistema);
  if (pdfCancelado) pdfCancelado(idNota);
  return true;
}

QString RestaurarQRNota(qint32 idNota) {
  Notas_de_Creditos n;
  if (!n.Cargar(idNota)) return {};
  const QString ruta = GenerarQRNotaCredito(idNota);
  return n.GrabarArchivoQrCode(ruta) ? ruta : QString();
}

void StatusSatNota(qint32 idNota) {
  // Asked as stamped: the customer's or the issuer's RFC may have changed since.
  const ComprobanteSellado c =
      ComprobanteSelladoGuardado(QStringLiteral("Notas_de_Creditos"), idNota).value_or(ComprobanteSellado{});
  MsgInformacion(ConsultarStatusSat(c.rfcEmisor, c.rfcReceptor, TotalQR(c.total), c.uuid), TituloSistema);
}

void ConsultarEnSATNota(qint32 idNota) { QDesktopServices::openUrl(QUrl(TextoQRNotaCredito(idNota))); }

void VerCadenaValidacionNota(qint32 idNota) {
  Dialogos().Entrada(QStringLiteral("Verificación on line"), QStringLiteral("Cadena de validación"),
                     TextoQRNotaCredito(idNota));
}
