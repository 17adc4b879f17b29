/*
 * Takes a snapshot of the four records behind a credit note and later tells whether they still
 * hold the same values. LeerNotaMostrada makes the snapshot when the window shows them, and
 * CambioDeNotaMostrada reads the same Ids again and compares. Both go through Leer, which keeps
 * the compared columns apart from the text used to name the record in a message.
 */
#include "collections/NotaMostrada.h"

#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "issuing/FormasNumericas.h"

namespace {

using Registro = NotaMostrada::Registro;

// The first `bytes` columns are compared (each as its stored type and bytes: quote keeps the
// type apart, hex the bytes); the rest make the box's text.
Registro Leer(const QString& sql, qint32 id, int bytes, QString (*texto)(const Recordset&)) {
  // A record starts as not existing and is marked as existing only once a row is found, so "not
  // picked" (Id 0 or less) and "picked but missing" are told apart by the Id. `bytes` must equal
  // the number of leading hex columns in the query, and `texto` reads the plain columns after them
  // by position. The text '16' is compared as 27313627 and the number 16 as 3136, so a change of
  // type alone counts as a change.
  Registro r;
  r.id = id;
  if (id <= 0) return r;
  Conexion c(*GestorBD);
  const Recordset rs = GestorBD->RetornarDatos(sql, {static_cast<qint64>(id)});
  if (rs.Filas() == 0) return r;
  r.existe = true;
  for (int i = 0; i < bytes; ++i) r.columnas << rs.Campo(0, i).Texto();
  r.texto = texto(rs);
  return r;
}

Registro Cliente(qint32 id) {
  return Leer(QStringLiteral("SELECT hex(quote(Cliente)), hex(quote(RFC)), Cliente, RFC FROM Clientes WHERE Id = ?"), id,
              2, [](const Recordset& r) { return r.Campo(0, 2).Texto() + QStringLiteral(" - RFC ") + r.Campo(0, 3).Texto(); });
}

// Series and folio serve only to name the invoice in messages; a change in them is not noticed
// here.
Registro Factura(qint32 id) {
  return Leer(QStringLiteral("SELECT hex(quote(Id_Cliente)), hex(quote(Moneda)), hex(quote(Cotizacion)), Serie, Folio "
                             "FROM Ventas WHERE Id = ?"),
              id, 3, [](const Recordset& r) {
                return r.Campo(0, 3).Texto().trimmed() +
                       FormasNumericas::FolioOchoDigitos(static_cast<qint32>(r.Campo(0, 4).Entero()));
              });
}

// Table and column names cannot be bound as parameters, so they are put into the SQL text; pass
// fixed names only. Just the code is compared, so a new description with the same code is no
// change.
Registro Codigo(const char* tabla, const char* nombre, qint32 id) {
  return Leer(QStringLiteral("SELECT hex(quote(Codigo)), Codigo, %2 FROM %1 WHERE Id = ?")
                  .arg(QLatin1String(tabla), QLatin1String(nombre)),
              id, 1, [](const Recordset& r) { return r.Campo(0, 1).Texto() + QStringLiteral(" - ") + r.Campo(0, 2).Texto(); });
}

// Begins with a space and has no final stop, because it follows a finished sentence and each
// message adds its own ending.
const QString kNoSeTimbro = QStringLiteral(" No se timbró la nota de crédito");

} // namespace

NotaMostrada LeerNotaMostrada(qint32 idCliente, qint32 idVenta, qint32 idTipoRelacion, qint32 idFormaDePago) {
  NotaMostrada m;
  m.cliente = Cliente(idCliente);
  m.factura = Factura(idVenta);
  m.tipoRelacion = Codigo("Tipos_Relacion", "Descripcion", idTipoRelacion);
  m.formaDePago = Codigo("FormasDePago", "FormaDePago", idFormaDePago);
  return m;
}

// Reports the first difference in the order customer, invoice, relation type, payment form.
QString CambioDeNotaMostrada(const NotaMostrada& m) {
  const NotaMostrada ahora =
      LeerNotaMostrada(m.cliente.id, m.factura.id, m.tipoRelacion.id, m.formaDePago.id);
  // A row that was not there when the window read it: the CFDI would go without its data. Nobody
  // removed it meanwhile (a file of an earlier version may lack it).
  const struct {
    const Registro &antes, &ahora;
    QString nombre, falta;
  } registros[] = {
      {m.cliente, ahora.cliente, QStringLiteral("el cliente \"%1\""),
       QStringLiteral("El cliente de esta nota (Id %1) no está en el catálogo de clientes, y sin su nombre y RFC no se "
                      "puede timbrar la nota de crédito.")},
      {m.factura, ahora.factura, QStringLiteral("la factura %1"), QStringLiteral("La factura elegida (Id %1) no existe.")},
      {m.tipoRelacion, ahora.tipoRelacion, QStringLiteral("el tipo de relación \"%1\""),
       QStringLiteral("El tipo de relación elegido (Id %1) no está en el catálogo; elija otro.")},
      {m.formaDePago, ahora.formaDePago, QStringLiteral("la forma de pago \"%1\""),
       QStringLiteral("La forma de pago elegida (Id %1) no está en el catálogo; elija otra.")},
  };
  for (const auto& r : registros) {
    if (r.antes.id <= 0) continue;
    // Tested against the old reading first, so a record that has appeared since is refused too:
    // the window never showed its data. The message gives the Id, as there is no text to name it
    // by.
    if (!r.antes.existe) return r.falta.arg(r.antes.id);
    const QString nombre = r.nombre.arg(r.antes.texto);
    // Must come before the comparison below, since a deleted row has no columns and would
    // otherwise be reported as modified.
    if (!r.ahora.existe)
      return QStringLiteral("Se eliminó ") + nombre + QStringLiteral(" mientras usted capturaba la nota de crédito.") +
             kNoSeTimbro + u'.';
    if (r.ahora.columnas != r.antes.columnas)
      return QStringLiteral("Se modificó ") + nombre + QStringLiteral(" mientras usted capturaba la nota de crédito.") +
             kNoSeTimbro + QStringLiteral("; revise los datos que se muestran y genere la nota de nuevo si son correctos.");
  }
  return {};
}
