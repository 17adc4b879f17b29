#pragma once
// Cancelling a stamped credit note at the provider, and the view's other actions that talk to the
// provider or the tax authority: the QR picture written again, the status, the verification
// page and text. Messages go through the dialog layer; the caller reloads its window.
#include <QString>
#include <QtGlobal>
#include <functional>

// Cancels the active note `idNota` after the user's confirmation. Counts as done only on the
// library's success (result 0); then, in one transaction, the note becomes "CANCELADO" with the
// cancellation trail in its notes and its invoice's Total_NC is recomputed from its active notes;
// then `pdfCancelado` (the silent PDF print) runs. The job file, which carries the key password,
// lives in the private folder (mode 0600) and is deleted whatever happens. True when cancelled.
bool CancelarNotaDeCredito(qint32 idNota, const std::function<void(qint32)>& pdfCancelado = {});

// " - CANCELADO EL " + date + " A LAS " + time, from the program's clock.
QString RastroDeCancelacionNota();

// Writes the QR picture again and stores it; its path for the picture box, empty on failure.
QString RestaurarQRNota(qint32 idNota);
// The status text at the tax authority, shown in a box.
void StatusSatNota(qint32 idNota);
// Opens the tax authority's verification page of the note.
void ConsultarEnSATNota(qint32 idNota);
// Shows the verification text in an input box for copying.
void VerCadenaValidacionNota(qint32 idNota);
