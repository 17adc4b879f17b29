#pragma once
#include <QString>

// The sale window's actions on a stamped invoice that talk to the provider or the tax authority:
// cancelling it, downloading its XML (or its cancellation acknowledgement) again, writing its QR
// picture again, its status, the verification page and text. Each works on the sale `idVenta`;
// messages go through the dialog layer, the caller refreshes its window.

// Cancels the invoice at the provider (after the window's checks and confirmation). Counts as
// done only when the library reports the provider's success or its "already cancelled" answer
// (result 0); then the sale becomes "CANCELADO" with the cancellation trail in its notes, and the
// caller makes its PDF again. The job file, which carries the key password, is deleted whatever
// happens. True when the sale was cancelled.
bool CancelarCFDIVenta(qint32 idVenta);

// Whether the invoice can be cancelled as the database stands now: not cancelled already, no
// payment receipts, no active credit notes (counts that can't be read count as some), and not a
// cancellation that would go to the test service without knowing where it was stamped. Otherwise
// the one reason is told. The window asks before its question, and CancelarCFDIVenta again
// before the provider: another computer may have paid the invoice while the question was open.
bool VentaCancelable(qint32 idVenta);

// The cancellation trail appended to the notes: " - CANCELADO POR " + user + " EL " + date +
// " A LAS " + time, from the program's clock.
QString RastroDeCancelacion(const QString& usuario);

// Downloads the stamped XML again (an active invoice; it replaces the stored XML) or the
// cancellation acknowledgement (a cancelled one; stored nowhere but its file). True on success.
bool RecuperarXMLVenta(qint32 idVenta);

// Writes the QR picture again and stores it; its path for the picture box, empty on failure.
QString RestaurarQRVenta(qint32 idVenta);

// The status text of the invoice at the tax authority, shown in a box.
void StatusSatVenta(qint32 idVenta);

// Opens the tax authority's verification page of the invoice.
void ConsultarEnSATVenta(qint32 idVenta);

// Shows the verification text in an input box for copying; changes nothing.
void VerCadenaValidacionVenta(qint32 idVenta);
