/*
 * Remembers the invoice, customer, payment form and replaced receipt as a window read them, and
 * words the message when one of them has changed before a document is stamped. Leer builds the
 * snapshot for both sides: LeerReciboMostrado hands it to the window, and CambioDeReciboMostrado
 * calls it again with the Ids kept in the old snapshot. Invoice, customer and receipt are compared
 * through one joined string of hex values, while the payment form is compared by its visible text.
 */
#include "collections/ReciboMostrado.h"

#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "issuing/FormasNumericas.h"

namespace {

// Each value as its stored bytes and type: a text that does not decode is compared like any other.
const QString kFactura = QStringLiteral(
    "SELECT hex(quote(Id_Cliente)) || '|' || hex(quote(Serie)) || '|' || hex(quote(Folio)) || '|' || "
    "hex(quote(Moneda)) || '|' || hex(quote(Cotizacion)) || '|' || hex(quote(PagoEn)) || '|' || hex(quote(UUID)) || "
    "'|' || hex(quote(Status)), Id_Cliente, Serie, Folio FROM Ventas WHERE Id = ?");
// The separator cannot occur inside hex digits, so values of neighbouring columns never run
// together into an equal string. Codigo is read only to name the customer and is not part of the
// comparison.
const QString kCliente = QStringLiteral(
    "SELECT hex(quote(Cliente)) || '|' || hex(quote(RFC)), Codigo, Cliente, RFC FROM Clientes WHERE Id = ?");
// Code and name are both compared, as plain text, so renaming a payment form counts as a change
// here.
const QString kForma = QStringLiteral("SELECT Codigo, FormaDePago FROM FormasDePago WHERE Id = ?");
// What a substitute copies from the receipt it replaces; its status is what the cancellation moves.
const QString kRecibo = QStringLiteral(
    "SELECT hex(quote(Id_Factura)) || '|' || hex(quote(Serie)) || '|' || hex(quote(Folio)) || '|' || "
    "hex(quote(UUID)) || '|' || hex(quote(Fecha)) || '|' || hex(quote(Moneda)) || '|' || hex(quote(Cotizacion)) || "
    "'|' || hex(quote(NumParcialidad)) || '|' || hex(quote(ImpSaldoAnt)) || '|' || hex(quote(NomBancoOrdExt)) || "
    "'|' || hex(quote(RfcEmisorCtaOrd)) || '|' || hex(quote(CtaOrdenante)) || '|' || hex(quote(RfcEmisorCtaBen)) || "
    "'|' || hex(quote(CtaBeneficiario)) || '|' || hex(quote(NumOperacion)), Serie, Folio FROM Recibos WHERE Id = ?");

// Opens no Conexion of its own; both callers hold one around the call, and a new caller should do
// the same. The result is empty when nothing is picked or the row is missing, and never empty for
// a row found, because of the " - " in the middle.
QString Forma(qint32 id) {
  if (id <= 0) return {};
  const Recordset r = GestorBD->RetornarDatos(kForma, {static_cast<qint64>(id)});
  return r.Filas() > 0 ? r.Campo(0, 0).Texto() + QStringLiteral(" - ") + r.Campo(0, 1).Texto() : QString();
}

// The customer's Id is taken from the invoice row just read, so the invoice query has to run
// first. A row that is not found leaves its fields at their initial values.
ReciboMostrado Leer(qint32 idVenta, qint32 idFormaDePago, qint32 idRecibo) {
  ReciboMostrado m;
  m.idVenta = idVenta;
  m.idFormaDePago = idFormaDePago;
  m.idRecibo = idRecibo;
  Conexion c(*GestorBD);
  if (const Recordset v = GestorBD->RetornarDatos(kFactura, {static_cast<qint64>(idVenta)}); v.Filas() > 0) {
    m.factura = v.Campo(0, 0).Texto();
    m.idCliente = static_cast<qint32>(v.Campo(0, 1).Entero());
    m.nombreFactura =
        v.Campo(0, 2).Texto().trimmed() + FormasNumericas::FolioOchoDigitos(static_cast<qint32>(v.Campo(0, 3).Entero()));
  }
  if (const Recordset k = GestorBD->RetornarDatos(kCliente, {static_cast<qint64>(m.idCliente)}); k.Filas() > 0) {
    m.clienteExiste = true;
    m.cliente = k.Campo(0, 0).Texto();
    m.codigo = k.Campo(0, 1).Texto();
    m.nombre = k.Campo(0, 2).Texto();
    m.rfc = k.Campo(0, 3).Texto();
  }
  m.formaDePago = Forma(idFormaDePago);
  if (idRecibo > 0)
    if (const Recordset r = GestorBD->RetornarDatos(kRecibo, {static_cast<qint64>(idRecibo)}); r.Filas() > 0)
      m.recibo = r.Campo(0, 0).Texto();
  return m;
}

} // namespace

// Both wordings include the article, because the messages append them directly after "No se timbró
// " and "genere ".
const DocumentoDeLaFactura kSustitutoDeLaFactura{QStringLiteral("el recibo de pago de sustitución"),
                                                 QStringLiteral("el recibo de sustitución")};

QString ReciboMostrado::NombreDelCliente() const { return codigo.trimmed() + QStringLiteral(" - ") + nombre.trimmed(); }

ReciboMostrado LeerReciboMostrado(qint32 idVenta, qint32 idFormaDePago, qint32 idRecibo) {
  return Leer(idVenta, idFormaDePago, idRecibo);
}

// Gives the same text that the snapshot stores, so what a window shows for a payment form can be
// matched with what is compared later.
QString TextoDeFormaDePago(qint32 id) {
  Conexion c(*GestorBD);
  return Forma(id);
}

// Returns the first problem found, checking the invoice, the replaced receipt, the customer and
// then the payment form. The messages name records by the old snapshot, that is, as the user saw
// them.
QString CambioDeReciboMostrado(const ReciboMostrado& m, const DocumentoDeLaFactura& documento, bool conFormaDePago) {
  if (m.idVenta <= 0) return {};
  // Passing 0 when the payment form does not matter skips its query.
  const ReciboMostrado ahora = Leer(m.idVenta, conFormaDePago ? m.idFormaDePago : 0, m.idRecibo);
  const QString noSe = QStringLiteral(" No se timbró ") + documento.nombre;
  // Comes first because the customer depends on it: an invoice moved to another customer already
  // differs here, so the checks further down compare the same customer at two moments. A deleted
  // invoice also ends here, since its new string stays empty.
  if (ahora.factura != m.factura)
    return QStringLiteral("Otro usuario modificó la factura ") + m.nombreFactura +
           QStringLiteral(" mientras usted la tenía abierta.") + noSe +
           QStringLiteral("; revise la factura que se muestra y genere ") + documento.corto +
           QStringLiteral(" de nuevo si es correcta.");
  // Applies only when a receipt is being replaced; without one the Id is not positive and there is
  // nothing to compare.
  if (m.idRecibo > 0 && ahora.recibo != m.recibo)
    return QStringLiteral("Otro usuario modificó el recibo de pago que se sustituye mientras usted lo tenía abierto.") +
           noSe + QStringLiteral("; revise el recibo que se muestra y genere ") + documento.corto +
           QStringLiteral(" de nuevo si es correcto.");
  // A row missing when the window read it too is no other user's doing: a file of an earlier
  // version may lack it.
  if (!ahora.clienteExiste && !m.clienteExiste)
    return QStringLiteral("El cliente de la factura ") + m.nombreFactura +
           QStringLiteral(" no está en la base de datos (falta su registro en el archivo), y sin su nombre y su RFC "
                          "no se puede timbrar.") +
           noSe + u'.';
  // The case of a customer missing both times has already returned, so here the customer was
  // present when the window read it and has gone since.
  if (!ahora.clienteExiste)
    return QStringLiteral("Otro usuario eliminó el cliente ") + m.NombreDelCliente() + QStringLiteral(" de la factura ") +
           m.nombreFactura + QStringLiteral(" mientras usted la tenía abierta.") + noSe + u'.';
  // The second condition covers a customer whose row has appeared since the window read it: its
  // name and RFC were never shown, so the user has to look at them before stamping.
  if (ahora.cliente != m.cliente || !m.clienteExiste)
    return QStringLiteral("Otro usuario modificó el cliente ") + m.NombreDelCliente() +
           QStringLiteral(" de la factura ") + m.nombreFactura + QStringLiteral(" mientras usted la tenía abierta.") +
           noSe + QStringLiteral("; revise el nombre y el RFC del cliente que se muestran y genere ") + documento.corto +
           QStringLiteral(" de nuevo si son correctos.");
  if (conFormaDePago && m.idFormaDePago > 0 && ahora.formaDePago != m.formaDePago) {
    // An empty text means that the row is gone, as Forma gives at least the dash for a row that
    // exists. The user is then asked to pick another form rather than to check this one.
    if (ahora.formaDePago.isEmpty())
      return QStringLiteral("Otro usuario eliminó del catálogo la forma de pago ") + m.formaDePago +
             QStringLiteral(" mientras usted la tenía elegida.") + noSe + QStringLiteral("; elija la forma de pago y genere ") +
             documento.corto + QStringLiteral(" de nuevo.");
    return QStringLiteral("Otro usuario modificó en el catálogo la forma de pago ") + m.formaDePago +
           QStringLiteral(" mientras usted la tenía elegida.") + noSe +
           QStringLiteral("; revise la forma de pago que se muestra y genere ") + documento.corto +
           QStringLiteral(" de nuevo si es correcta.");
  }
  return {};
}
