/*
 * Detects whether an invoice row changed since a window read it, and words the message for the
 * user. The snapshot and the later check go through the same query, so they compare like with
 * like. The encoded columns decide whether something changed; the plain ones only serve the
 * wording. Nothing is written here.
 */
#include "collections/FacturaMostrada.h"

#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "issuing/FormasNumericas.h"

namespace {

// Each column as its stored bytes and type (quote keeps the type apart, hex the bytes): a text
// that does not decode is compared like any other.
const QString kColumnas = QStringLiteral(
    "SELECT hex(quote(Pagado)), hex(quote(Saldo)), hex(quote(Total_NC)), hex(quote(Status)), hex(quote(UUID)), "
    "Status, UUID, Serie, Folio FROM Ventas WHERE Id = ?");
// Positions of the encoded columns in the SELECT. The plain columns follow from index 5 and are
// read by number in Leer, so adding a column means shifting those too.
enum { kPagado, kSaldo, kTotalNC, kStatus, kUUID, kCuantas };

struct Leida {
  bool existe = false;
  QStringList columnas;
  QString status, uuid, nombre;
};

Leida Leer(qint32 idVenta) {
  Leida l;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(kColumnas, {static_cast<qint64>(idVenta)});
  if (r.Filas() == 0) return l;
  l.existe = true;
  // The number 100 arrives as 313030 and the text '100' as 2731303027, so a change of stored type
  // alone counts as a change.
  for (int i = 0; i < kCuantas; ++i) l.columnas << r.Campo(0, i).Texto();
  l.status = r.Campo(0, 5).Texto().trimmed();
  l.uuid = r.Campo(0, 6).Texto().trimmed();
  l.nombre = r.Campo(0, 7).Texto().trimmed() + FormasNumericas::FolioOchoDigitos(static_cast<qint32>(r.Campo(0, 8).Entero()));
  return l;
}

} // namespace

const DocumentoDeLaFactura kReciboDeLaFactura{QStringLiteral("el recibo de pago"), QStringLiteral("el recibo")};
const DocumentoDeLaFactura kNotaDeLaFactura{QStringLiteral("la nota de crédito"), QStringLiteral("la nota")};

// The id is kept even when the row is missing, so such a snapshot is later reported as changed
// instead of passing as "no window". `saldo` is left for the caller to fill.
FacturaMostrada LeerFacturaMostrada(qint32 idVenta) {
  FacturaMostrada m;
  m.id = idVenta;
  const Leida l = Leer(idVenta);
  m.nombre = l.nombre;
  m.columnas = l.columnas;
  return m;
}

QString CambioDeFactura(const FacturaMostrada& m, const DocumentoDeLaFactura& documento, std::optional<Moneda> saldoAhora) {
  if (m.id <= 0) return {};
  const Leida l = Leer(m.id);
  // Existence is tested first because a missing row has no columns and would equal a snapshot that
  // has none either. The balance counts only when both sides supply one.
  const bool igual = l.existe && l.columnas == m.columnas && (!m.saldo || !saldoAhora || *m.saldo == *saldoAhora);
  if (igual) return {};
  const QString factura = QStringLiteral("Otro usuario %1 la factura ") + m.nombre +
                          QStringLiteral(" mientras usted la tenía abierta. No se timbró ") + documento.nombre;
  if (!l.existe) return factura.arg(QStringLiteral("eliminó")) + u'.';
  // Tested before the payment case, so an invoice both paid and cancelled is reported as
  // cancelled, without the advice to try again.
  if (l.status != QStringLiteral("ACTIVO") || l.uuid.isEmpty()) return factura.arg(QStringLiteral("canceló")) + u'.';
  // The size test guards the index, as a snapshot of a missing row has no columns. If Pagado and
  // Saldo both moved, the payment is named; a change in Total_NC alone reads "modificó".
  const bool pago = m.columnas.size() == kCuantas && l.columnas[kPagado] != m.columnas[kPagado];
  return factura.arg(pago ? QStringLiteral("registró un pago de") : QStringLiteral("modificó")) +
         QStringLiteral("; revise el saldo que se muestra y genere ") + documento.corto +
         QStringLiteral(" de nuevo si es correcto.");
}
