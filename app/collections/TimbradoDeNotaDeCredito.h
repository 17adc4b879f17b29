#pragma once
// Issuing a credit note against one stamped, active invoice: the note is stored, sealed and
// stamped by the library, and its results stored, as the issue window's "Generar Nota de
// Crédito" runs it.
//
// The road is journalled so a stamp the provider gave is never lost and no folio is given twice:
// the note's row is stored with its folio in state "PENDIENTE" (it counts against the invoice's
// balance from then on) in the transaction that checks the balance, before the library is
// called; every result of a success (seals, original strings, stamp fields, XML, QR, "ACTIVO"),
// the invoice's Total_NC and the counter are written in one transaction. An attempt left
// unfinished (a crash, a lost answer) is finished from the stamped file or downloaded from the
// provider before any other credit note is issued and at start-up; only a sure failure deletes
// the row and so gives its folio back.
//
// Messages go through the dialog layer.
#include "core/Moneda.h"

#include <QString>
#include <functional>

struct EntradaNotaDeCredito {
  qint32 idVenta = 0;
  qint32 idTipoRelacion = 0;
  qint32 idFormaDePago = 0;
  Moneda alicuota;  // VAT rate in percent
  Moneda total;     // VAT included, in the invoice's currency
};

enum class ResultadoNotaDeCredito {
  Timbrada,    // the note is stamped and active
  NoTimbrada,  // refused by a check, or a sure failure undone (nothing left)
  Pendiente,   // the provider's answer was lost: the note stays pending, its folio reserved
  NoAplicable, // another issue is running
};

struct EmisionNotaDeCredito {
  ResultadoNotaDeCredito resultado = ResultadoNotaDeCredito::NoTimbrada;
  qint32 idNota = 0;  // the note's row (stamped or pending)
};

// The whole road for the entry (the window's own checks ran before). The ceiling (the invoice's
// balance less its active and pending notes), the currency and the amounts are checked again in
// the transaction that stores the note.
EmisionNotaDeCredito TimbrarNotaDeCredito(const EntradaNotaDeCredito& entrada);

// Finishes or undoes every pending note it can settle; `avisar`: tell the user. Gives the number
// still pending. Does nothing while a note is being issued.
int RecuperarNotasDeCreditoPendientes(bool avisar = true);

bool TimbradoDeNotaEnCurso();

// Points of the road where tests stop the process, to check recovery at each step.
enum class PasoNotaDeCredito { Preparada, Generada, Enviada, Timbrada, Guardada };
void EstablecerObservadorDePasosNota(std::function<void(PasoNotaDeCredito)> observador);
