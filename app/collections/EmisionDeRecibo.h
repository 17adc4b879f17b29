#pragma once
#include "collections/FacturaMostrada.h"
#include "collections/ReciboMostrado.h"
#include "core/Mensajes.h"
#include "core/Moneda.h"

#include <QDate>
#include <QString>

// Issuing a payment receipt (a CFDI of type "P" with the payments complement) for one payment
// against one stamped invoice, as the payment window's issue button runs it.
//
// The receipt row is stored "ACTIVO" without UUID in a transaction that re-checks the amount
// against the invoice's open balance (net of credit notes and of the receipts still being
// stamped), so two windows or two clerks cannot overpay an invoice; then the stamping journal
// (issuing/DiarioDeTimbrado.h) stamps it as kind "PAGO": folio, seal, stamp and the invoice's
// Pagado/Saldo, the last two in one transaction. A clear failure deletes the row and its
// unstamped file; a lost answer keeps it pending, its folio and amount reserved, until the journal
// settles it. A substitute (CancelacionDeRecibo.h) is kind "PAGO_SUSTITUTO".

struct PagoDeRecibo {
  qint32 idFactura = 0;
  QDate fecha;          // payment date
  QString formaDePago;  // "code - name"
  Moneda importe;
  QString concepto;
  QString nomBancoOrdExt, rfcEmisorCtaOrd, ctaOrdenante, rfcEmisorCtaBen, ctaBeneficiario, numOperacion;
  // The invoice as the payment window shows it, its open balance included: the receipt is issued
  // only while it is still so (id 0: no window shows it).
  FacturaMostrada factura;
  // Its customer, its data and the payment form as the window shows them (idVenta 0: none).
  ReciboMostrado mostrado;
};

enum class ResultadoRecibo {
  Timbrado,     // stamped and stored, the invoice's balance moved
  NoTimbrado,   // refused by a check or a clear failure; nothing left behind
  Pendiente,    // the provider's answer was lost: the receipt stays pending, folio reserved
  NoAplicable,  // another issue is under way
};

// Registers the receipt and substitute kinds with the stamping journal (start-up, tests).
void RegistrarTimbradoDeRecibos();

// The whole road for one payment; `idRecibo` receives the receipt's Id when there is one. The
// invoice's receipts left pending by another press are settled on the way as the start does
// (never sent again from here); this payment's receipt is issued only when none of them stays
// pending, the invoice is still as the window shows it and the balance still allows it, else the
// user is told it was not issued and why. The result and `idRecibo` are always this payment's.
ResultadoRecibo EmitirRecibo(const PagoDeRecibo& pago, qint32* idRecibo = nullptr);

// A receipt of an invoice stored and sent for stamping whose outcome is not known yet.
struct ReciboPendiente {
  qint32 id = 0;  // 0: none
  QString serie;
  qint32 folio = 0;
  Moneda importe;
  bool sustituto = false;
  bool enCurso = false;  // a running program (another clerk) is stamping it now
};
// The first such receipt of invoice `idVenta` (substitutes included).
ReciboPendiente ReciboPendienteDeFactura(qint32 idVenta);
// Receipt `idRecibo` when it is such a receipt (id 0 otherwise).
ReciboPendiente ReciboPendienteDe(qint32 idRecibo);

// Settles the pending receipt `idRecibo`: its sealed document goes again through the journal,
// which takes the stamp the provider already gave; nothing else is ever issued. Should the journal
// write its CFDI anew (its attempt given back), that happens only while the invoice and its
// customer are as `mostrado` shows them, when a window shows them. Timbrado when the
// receipt ends stamped (also when it was settled elsewhere before), Pendiente while its outcome is
// still unknown, NoTimbrado when it was given back (nothing stamped; the user is told).
ResultadoRecibo TimbrarReciboPendiente(qint32 idRecibo, const ReciboMostrado* mostrado = nullptr);

// True while a receipt or a substitute is being issued in this process.
bool EmisionDeReciboEnCurso();

// Settles the receipts left unfinished: a row a crash left before its stamping began is deleted;
// one whose sealed document was sent and is still unsettled is sent again through the journal
// (which never stamps a document twice). Returns how many stay pending. It never waits: while
// another program issues a receipt, its rows are left to that program (or to a later start).
int RecuperarRecibosPendientes(bool avisar = true);

// The receipt folio the next receipt takes under `serie`.
qint32 SiguienteFolioRecibo(const QString& serie);

namespace recibos_detalle {
// Stores the receipt row of `pago` ("ACTIVO", without folio nor stamp) after checking it against
// the invoice as it stands and as the window shows it; its Id, 0 when it was not stored (the
// reason was told). Runs under EnCurso.
qint32 CrearRecibo(const PagoDeRecibo& pago);
// Stamps the stored receipt `idRecibo` through the journal as a first receipt or a substitute;
// with `factura` and `mostrado`, only while the invoice, its customer and the payment form are as
// that window shows them, checked where the folio is taken.
ResultadoRecibo Timbrar(qint32 idRecibo, bool sustituto, const FacturaMostrada* factura = nullptr,
                        const ReciboMostrado* mostrado = nullptr);
// Where the receipt `idRecibo` stands after a settlement: stamped, still pending, or given back.
ResultadoRecibo Desenlace(qint32 idRecibo);
// Marks an issue under way in this process and, across processes on the same database, holds
// its lock file (beside the database), so a row is never taken for a crash's leftover while
// another program is about to stamp it. The kernel frees the lock when a process dies.
// While another program holds it, the busy pointer shows and the windows repaint for at most
// kEsperaMaxima milliseconds of the program's clock (no wait at all with SinEspera); then Tomado()
// is false. Plain boxes raised while it is held are shown once it is released.
struct EnCurso {
  static constexpr int kEsperaMaxima = 10000;
  enum class Espera { Acotada, SinEspera };
  explicit EnCurso(Espera espera = Espera::Acotada);
  ~EnCurso();
  EnCurso(const EnCurso&) = delete;
  EnCurso& operator=(const EnCurso&) = delete;
  bool Tomado() const { return tomado_; }

private:
  RetenerMensajes retener_;  // first: ends after the lock is freed
  int fd_ = -1;
  bool tomado_ = false;
};
// The sentence for a clerk who waited in vain for another one's issue.
QString TextoOtroUsuarioEmitiendo();
} // namespace recibos_detalle
