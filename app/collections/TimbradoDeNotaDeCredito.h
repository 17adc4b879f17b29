#pragma once
// Issuing a credit note against one stamped, active invoice, as the issue window's "Generar Nota
// de Crédito" runs it: the note is stored as a draft ("BORRADOR", counted nowhere), then the
// stamping journal (issuing/DiarioDeTimbrado.h) runs with the kind "NOTA_CREDITO": in the
// attempt's transaction the note's invoice, currency, amounts and ceiling (the invoice's balance
// less its active and pending notes) are checked again and the note takes its series and folio
// and the state "PENDIENTE" (it counts against the balance from then on); a stamp stores the
// seals, original strings, stamp fields, XML, QR and "ACTIVO", brings the invoice's Total_NC in
// line with its active notes and raises the counter, in one transaction; a clear failure deletes
// the note (its folio is free again). A note whose outcome is not known stays pending, its folio
// and amount reserved, and is sent again before the next note of its invoice is issued.
//
// Messages go through the dialog layer.
#include "collections/FacturaMostrada.h"
#include "collections/NotaMostrada.h"
#include "core/Moneda.h"
#include "issuing/DiarioDeTimbrado.h"
#include "records/Notas_de_Creditos.h"

#include <QString>

// The credit-note kind's Tipo in the journal.
inline constexpr const char* kTipoNotaDeCredito = Notas_de_Creditos::kTipoDeTimbrado;

// Registers the credit-note kind with the journal (at start-up, before anything is settled).
void RegistrarTimbradoDeNotasDeCredito();

struct EntradaNotaDeCredito {
  qint32 idVenta = 0;
  qint32 idTipoRelacion = 0;
  qint32 idFormaDePago = 0;
  Moneda alicuota;  // VAT rate in percent
  Moneda total;     // VAT included, in the invoice's currency
  // The invoice as the window shows it: the note is issued only while it is still so (id 0: no
  // window shows it).
  FacturaMostrada factura;
  // The customer, the invoice's currency and the codes picked, as the window shows them: checked
  // with the invoice (ids 0: no window shows them).
  NotaMostrada mostrada;
};

struct EmisionNotaDeCredito {
  ResultadoTimbrado resultado = ResultadoTimbrado::NoTimbrada;
  qint32 idNota = 0;  // the note's row (stamped or pending); 0 when nothing is left
};

// The whole road for the entry (the window's own checks ran before). The invoice's notes left
// pending by another press are settled on the way as the start does (never sent again from
// here); this entry's note is issued only when none of them stays pending, the invoice is still as
// the window shows it and the balance still allows it, else the user is told it was not issued
// and why. The result and idNota are always
// this entry's.
EmisionNotaDeCredito TimbrarNotaDeCredito(const EntradaNotaDeCredito& entrada);

// Sends a pending note's sealed document again and settles it; never issues another note.
// Timbrada when the note ends stamped (also when the journal found its stamp first, or it was
// settled elsewhere before), Pendiente while its outcome is unknown, NoTimbrada when it was given
// back (the user is told). A note that must take another folio is built again from the stored
// records: then only while they are as `mostrada` and `factura` show them (when given).
ResultadoTimbrado ReintentarNotaDeCredito(qint32 idNota, const NotaMostrada& mostrada = {},
                                          const FacturaMostrada& factura = {});

// A note of an invoice sent for stamping whose outcome is not known yet.
struct NotaPendiente {
  qint32 id = 0;  // 0: none
  QString serie;
  qint32 folio = 0;
  Moneda total;
  bool enCurso = false;  // a running program (another clerk) is stamping it now
};
// The first such note of invoice `idVenta`.
NotaPendiente NotaPendienteDeFactura(qint32 idVenta);

// At the start, after the journal's settling: every draft no running program is issuing (the
// program ended before the note took its folio, or before a reopened note took its next one) is
// removed, its amount counted nowhere, and each is told in one box that names it.
void DescartarBorradoresDeNotas();
