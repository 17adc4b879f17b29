#include "collections/CancelacionDeRecibo.h"

#include "collections/ConsultasRecibo.h"
#include "core/Config.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "issuing/CFDI.h"
#include "issuing/TrabajosCFDI.h"
#include "platform/SelvarLib.h"
#include "records/ImportesGuardados.h"
#include "records/Recibos.h"

#include <algorithm>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A box's text with where the provider was asked, when that is not what today's settings say.
QString ConNota(const QString& texto, const QString& nota) {
  return nota.isEmpty() ? texto : texto + kCRLF + kCRLF + nota;
}

} // namespace

bool CancelarReciboEnPAC(qint32 idRecibo) {
  Recibos r;
  if (!r.Cargar(idRecibo)) return false;
  // One already cancelled (here after a crash, or by another computer) is never sent again.
  if (r.Status().trimmed() != QStringLiteral("ACTIVO")) {
    MsgInformacion(QStringLiteral("Solo se puede cancelar un recibo de pago activo."),
                   QStringLiteral("No se puede cancelar el comprobante."));
    return false;
  }
  // Asked where the receipt was stamped, never where today's settings point.
  const LlamadaDelComprobante llamada = LlamadaDeRecibo(idRecibo);
  if (const QString vedada = llamada.CancelacionVedada(); !vedada.isEmpty()) {
    MsgCritico(vedada, QStringLiteral("No se puede cancelar el comprobante."));
    return false;
  }
  std::uint8_t resultado = 0;
  QString error, errorExt;
  {
    // The job carries the key password: it lives only for the call, mode 0600 in the private folder.
    ArchivoIniTemporal job = GrabarIniCancelaRecibo(idRecibo);
    if (!job.Escrito()) {
      MsgInformacion(QStringLiteral("falta archivo ini de cancelacion"), TituloSistema);
      return false;
    }
    resultado = Selvar::CancelarCFD(job.Ruta());
    if (resultado != 0) {
      error = Selvar::GetError();
      errorExt = Selvar::GetErrorExt();
    }
  }
  // Ecodex's acceptance that only the backup's unloadable certificate or key turned into an error
  // counts as the library's success does.
  if (!CancelacionHecha(resultado, errorExt)) {
    MsgCritico(ConNota(QStringLiteral("Hubo un error ") + error + kCRLF + errorExt + kCRLF +
                           PieDeCancelacionFallida(errorExt, QStringLiteral("NO PUDO CANCELARSE EL CFDI")),
                       llamada.Nota()),
               QStringLiteral("Error al tratar de Cancelar CFDI"));
    return false;
  }
  {
    Transaccion t(*GestorBD);
    const qint64 idVenta = r.Id_Factura();
    const bool ok =
        t.Activa() &&
        t.Ejecutar(QStringLiteral("UPDATE Recibos SET status = 'CANCELADO' WHERE Id = ?"), {static_cast<qint64>(idRecibo)}) &&
        ConsultasRecibo::RecalcularPagosFactura(idVenta) && t.Confirmar();
    if (!ok) {
      // Cancelled at the provider but not recorded: the user is told, so it is not cancelled twice in vain.
      MsgCritico(ConNota(QStringLiteral("El recibo se canceló en el PAC, pero no se pudo registrar la cancelación en la "
                                        "base de datos."),
                         llamada.Nota()),
                 TituloSistema);
      return false;
    }
  }
  MsgInformacion(ConNota(QStringLiteral("Comprobante Cancelado"), llamada.Nota()), TituloSistema);
  return true;
}

bool TieneSustituto(qint32 idRecibo) {
  Recibos r;
  if (!r.Cargar(idRecibo)) return false;
  Conexion c(*GestorBD);
  const Recordset rs = GestorBD->RetornarDatos(
      QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE Id <> ?1 AND Id_Factura = ?2 AND status = 'ACTIVO' AND "
                     "TRIM(COALESCE(Serie, '')) = ?3 AND CAST(Folio AS INTEGER) = ?4"),
      {static_cast<qint64>(idRecibo), static_cast<qint64>(r.Id_Factura()), r.Serie().trimmed(),
       static_cast<qint64>(r.Folio().trimmed().toInt())});
  return rs.Filas() > 0 && rs.Campo(0, 0).Entero() > 0;
}

namespace {

// The substitute of the cancelled receipt stored for stamping and not stamped yet (0: none).
qint32 SustitutoSinTimbre(qint32 idCancelado) {
  Recibos cancelado;
  if (!cancelado.Cargar(idCancelado)) return 0;
  Conexion c(*GestorBD);
  const Recordset rs = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM Recibos WHERE Id <> ?1 AND Id_Factura = ?2 AND status = 'ACTIVO' AND "
                     "COALESCE(UUID, '') = '' AND TipoRelacion = '04' AND TRIM(COALESCE(Serie, '')) = ?3 AND "
                     "CAST(Folio AS INTEGER) = ?4 ORDER BY Id LIMIT 1"),
      {static_cast<qint64>(idCancelado), static_cast<qint64>(cancelado.Id_Factura()), cancelado.Serie().trimmed(),
       static_cast<qint64>(cancelado.Folio().trimmed().toInt())});
  return rs.Filas() > 0 ? static_cast<qint32>(rs.Campo(0, 0).Entero()) : 0;
}

} // namespace

QString SaldosDeSustituto::Rechazo(Moneda importe) const {
  if (importe <= std::min(anterior, tope)) return {};
  // The invoice owes less than the instalment's balance (later receipts, credit notes): that is the limit.
  if (tope < anterior)
    return QStringLiteral("El importe ingresado no puede ser mayor a ") + Regional::FormatoMoneda(tope, 2) +
           QStringLiteral(", el saldo de la factura sin el recibo a cancelar.");
  return QStringLiteral("El importe ingresado no puede ser mayor al saldo insoluto.");
}

QString SaldosDeSustituto::RechazoDelImporte(Moneda importe) const {
  // The payments complement's amount must be above 0: a substitute of 0 could never be stamped.
  if (importe <= Moneda()) return QStringLiteral("Debe ingresar el importe del recibo.");
  // The CFDI writes cents: an amount in fractions of a cent would not add up there.
  if (importe.Redondear(2, Moneda::Redondeo::MitadLejosDeCero) != importe)
    return QStringLiteral("El monto ingresado no es un número válido.");
  return Rechazo(importe);
}

QString RechazoDelSustituto(qint32 idRecibo, const DatosSustituto& datos) {
  Recibos r;
  if (!r.Cargar(idRecibo) || (r.Status() == QStringLiteral("CANCELADO") && TieneSustituto(idRecibo)) ||
      (r.Status() != QStringLiteral("CANCELADO") && r.Status() != QStringLiteral("ACTIVO")))
    return QStringLiteral("El recibo no está cancelado o ya tiene un recibo sustituto.");
  // The substitute's balances and the invoice's recomputation add up the stored amounts.
  if (QString motivo = ImporteNoNumericoDeFactura(r.Id_Factura(), QStringLiteral("No se generó el recibo de pago de "
                                                                                 "sustitución."));
      !motivo.isEmpty())
    return motivo;
  if (QString motivo = SaldosDelSustituto(idRecibo).RechazoDelImporte(datos.importe); !motivo.isEmpty()) return motivo;
  if (datos.formaDePago.trimmed().isEmpty()) return QStringLiteral("Debe seleccionar la forma de pago");
  return {};
}

SaldosDeSustituto SaldosDelSustituto(qint32 idRecibo) {
  Recibos r;
  if (!r.Cargar(idRecibo)) return {};
  SaldosDeSustituto s;
  // Once cancelled the invoice's balance no longer counts the receipt; before, it is added back.
  s.tope = ConsultasRecibo::SaldoNeto(r.Id_Factura(), true) +
           (r.Status() == QStringLiteral("CANCELADO") ? Moneda() : r.ImpPagado());
  // The instalment's own previous balance: for the last receipt the same as the invoice's balance
  // without it, for an earlier one more than that by what the later receipts paid.
  // A row whose previous balance is empty or below what it paid never held a real one: the open
  // balance stands in.
  const bool conAnterior = r.ImpSaldoAnt() > Moneda() && r.ImpSaldoAnt() >= r.ImpPagado();
  s.anterior = conAnterior ? r.ImpSaldoAnt() : s.tope;
  return s;
}

ReciboPendiente SustitutoPendiente(qint32 idCancelado) {
  const qint32 id = SustitutoSinTimbre(idCancelado);
  if (id == 0) return {};
  ReciboPendiente p = ReciboPendienteDe(id);
  // Stored but never sent (the program ended in between): the next press sends it.
  if (p.id == 0) {
    Recibos r;
    if (!r.Cargar(id)) return {};
    p.id = id;
    p.serie = r.Serie().trimmed();
    p.folio = r.Folio().trimmed().toInt();
    p.importe = r.ImpPagado();
    p.sustituto = true;
  }
  return p;
}

ResultadoRecibo EmitirReciboSustituto(qint32 idCancelado, const DatosSustituto& datos, qint32* idNuevo) {
  if (EmisionDeReciboEnCurso()) return ResultadoRecibo::NoAplicable;
  recibos_detalle::EnCurso enCurso;
  if (!enCurso.Tomado()) {
    MsgExclamacion(recibos_detalle::TextoOtroUsuarioEmitiendo(), TituloSistema);
    return ResultadoRecibo::NoAplicable;
  }
  // A substitute sent before whose outcome is unknown is finished by this press, never doubled.
  if (const qint32 pendiente = SustitutoSinTimbre(idCancelado); pendiente != 0) {
    if (idNuevo) *idNuevo = pendiente;
    // A stamp is announced by the journal.
    recibos_detalle::Timbrar(pendiente, true);
    return recibos_detalle::Desenlace(pendiente);
  }
  Recibos nuevo;
  QString aviso, cambio;
  const bool creado = [&] {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    Recibos cancelado;
    if (!cancelado.Cargar(idCancelado) || cancelado.Status() != QStringLiteral("CANCELADO") ||
        TieneSustituto(idCancelado)) {
      aviso = QStringLiteral("El recibo no está cancelado o ya tiene un recibo sustituto.");
      return false;
    }
    // Checked again under the transaction: the window asked before the cancellation, and the
    // invoice may have changed since.
    if (aviso = RechazoDelSustituto(idCancelado, datos); !aviso.isEmpty()) return false;
    const SaldosDeSustituto saldos = SaldosDelSustituto(idCancelado);
    // The job text below reads the invoice, its customer and the replaced receipt: they must be
    // what the window shows, and so must the balance the substitute starts from.
    if (cambio = CambioDeReciboMostrado(datos.mostrado, kSustitutoDeLaFactura); !cambio.isEmpty()) return false;
    if (datos.anterior && *datos.anterior != saldos.anterior) {
      cambio = QStringLiteral("Otro usuario modificó la factura ") + datos.mostrado.nombreFactura +
               QStringLiteral(" mientras usted la tenía abierta. No se timbró el recibo de pago de sustitución; revise "
                              "el saldo que se muestra y genere el recibo de sustitución de nuevo si es correcto.");
      return false;
    }
    nuevo.setId_Factura(cancelado.Id_Factura());
    nuevo.setComprobante(QStringLiteral("RECIBO DE PAGO"));
    nuevo.setConcepto(QStringLiteral("RECIBO DE PAGO DE SUSTITUCIÓN POR CANCELACIÓN DEL RECIBO UUID ") + cancelado.UUID());
    // The payment as it was made, unless the user changes it: date, currency, rate, bank data.
    nuevo.setFecha(cancelado.Fecha());
    nuevo.setFolio(QString::number(cancelado.Folio().trimmed().toInt()));
    nuevo.setSerie(cancelado.Serie());
    nuevo.setStatus(QStringLiteral("ACTIVO"));
    nuevo.setcotizacion(cancelado.cotizacion());
    nuevo.setmoneda(cancelado.moneda());
    nuevo.setFormaDePago(datos.formaDePago);
    nuevo.setImpPagado(datos.importe);
    nuevo.setImpSaldoAnt(saldos.anterior);
    nuevo.setImpSaldoInsoluto(saldos.anterior - datos.importe);
    nuevo.setTipoRelacion(QStringLiteral("04"));
    nuevo.setNomBancoOrdExt(cancelado.NomBancoOrdExt());
    nuevo.setRfcEmisorCtaOrd(cancelado.RfcEmisorCtaOrd());
    nuevo.setCtaOrdenante(cancelado.CtaOrdenante());
    nuevo.setRfcEmisorCtaBen(cancelado.RfcEmisorCtaBen());
    nuevo.setCtaBeneficiario(cancelado.CtaBeneficiario());
    nuevo.setNumOperacion(cancelado.NumOperacion());
    nuevo.setNumParcialidad(cancelado.NumParcialidad());
    if (!nuevo.Grabar()) return false;
    nuevo.setArchivo_txt(ArmarIniReciboSustituto(nuevo.Id(), idCancelado));
    return !nuevo.Archivo_txt().isEmpty() && nuevo.Grabar() && t.Confirmar();
  }();
  // Told once the transaction is closed: nothing stays locked while the message is open.
  if (!aviso.isEmpty()) MsgInformacion(aviso, TituloSistema);
  if (!cambio.isEmpty()) MsgExclamacion(cambio, TituloSistema);
  if (!creado) return ResultadoRecibo::NoTimbrado;
  if (idNuevo) *idNuevo = nuevo.Id();
  return recibos_detalle::Timbrar(nuevo.Id(), true);
}
