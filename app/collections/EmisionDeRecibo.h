#pragma once
#include "core/Moneda.h"

#include <QDate>
#include <QString>
#include <functional>

// Issuing a payment receipt (a CFDI of type "P" with the payments complement) for one payment
// against one stamped invoice, as the payment window's issue button runs it.
//
// A stamped receipt cannot be taken back, so the road keeps its attempt in the receipt row: the
// folio is taken, and the row stored "ACTIVO" without UUID, in one transaction that re-checks
// the amount against the open balance (so two windows or two clerks cannot overpay an invoice);
// the issuer's seal is stored before the provider is asked; the stamp results and the invoice's
// Pagado/Saldo move in one transaction. A clear failure deletes the row, the unstamped file and
// gives the folio back; a lost or garbled answer keeps the attempt pending (its folio and amount
// reserved) until it is settled from the stamped file or by asking the provider, at the next
// issue and at start-up.

struct PagoDeRecibo {
  qint32 idFactura = 0;
  QDate fecha;          // payment date
  QString formaDePago;  // "code - name"
  Moneda importe;
  QString concepto;
  QString nomBancoOrdExt, rfcEmisorCtaOrd, ctaOrdenante, rfcEmisorCtaBen, ctaBeneficiario, numOperacion;
};

enum class ResultadoRecibo {
  Timbrado,     // stamped and stored, the invoice's balance moved
  NoTimbrado,   // refused by a check or a clear failure; nothing left behind
  Pendiente,    // the provider's answer was lost: the receipt stays pending, folio reserved
  NoAplicable,  // another issue is under way
};

// The whole road for one payment; `idRecibo` receives the receipt's Id when there is one.
ResultadoRecibo EmitirRecibo(const PagoDeRecibo& pago, qint32* idRecibo = nullptr);

// True while a receipt or a substitute is being issued.
bool EmisionDeReciboEnCurso();

// Settles every receipt whose stamping was left unfinished (a crash, a lost answer): finished
// from its stamped file or the provider's copy, undone when surely not stamped, else left
// pending. `avisar`: tell the user. Returns how many stay pending. Does nothing during an issue.
int RecuperarRecibosPendientes(bool avisar = true);

// The receipt counter's next folio under `serie`: above the counter, every stored receipt of the
// series, skipping folios whose XML file already holds a stamp.
qint32 SiguienteFolioRecibo(const QString& serie);

// Where tests stop the process, to check the recovery at each step.
enum class PasoRecibo { Preparado, Generado, Enviado, Timbrado, Guardado };
void EstablecerObservadorDePasosRecibo(std::function<void(PasoRecibo)> observador);

namespace recibos_detalle {
// Shared by the first receipt and the substitute: generates, seals, stamps and stores receipt
// `idRecibo` (already stored "ACTIVO" with its job text). `sustituto`: the messages of a
// substitute. Returns the outcome; on a clear failure the row and file are gone and, when
// `devolverFolio`, the counter is given back.
ResultadoRecibo Timbrar(qint32 idRecibo, bool devolverFolio, bool sustituto);
void Paso(PasoRecibo p);
// Marks an issue under way in this process and, across processes on the same database, holds
// its lock file (beside the database) so one issue or recovery runs at a time: a recovery never
// settles another program's attempt while it is being sent. The kernel frees the lock when a
// process dies.
struct EnCurso {
  EnCurso();
  ~EnCurso();
  EnCurso(const EnCurso&) = delete;
  EnCurso& operator=(const EnCurso&) = delete;

private:
  int fd_ = -1;
};
} // namespace recibos_detalle
