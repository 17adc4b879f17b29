/*
 * Decides whether a catalogue row may be deleted by counting the rows that name it. A fixed table
 * says which columns refer to which catalogue and in what form; the check reads the row's code,
 * runs one count for each entry that applies, and gathers the referrers found into a single
 * message. If the row's query or a count does not open, the answer is false, so the row is kept.
 */
#include "catalogues/ReferenciasDeCatalogo.h"

#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"

#include <QStringList>

const std::vector<ReferenciaDeCatalogo>& ReferenciasDeCatalogos() {
  using F = ReferenciaDeCatalogo::Forma;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The first text of an entry must equal the record's table name, capitals included, or
  // the entry is never applied.
  static const std::vector<ReferenciaDeCatalogo> r{
      {"RegimenFiscal", "Empresa", "Id_RegimenFiscal", F::Id, "los datos fiscales de la empresa"},
      {"CP", "Empresa", "CP", F::Codigo, "los datos fiscales de la empresa"},
      {"CP", "Empresa", "SucCP", F::Codigo, "los datos fiscales de la sucursal"},
      {"Uso_CFDI", "Ventas", "Uso_Del_CFDI", F::Combinado, "%1 notas de venta o facturas"},
      {"Uso_CFDI", "Recibos", "Uso_Del_CFDI", F::Codigo, "%1 recibos de pago"},
      {"Metodos_de_Pago", "Ventas", "PagoEn", F::Combinado, "%1 notas de venta o facturas"},
      {"Claves_Productos_Servicios", "Ventas_Detalles", "ClaveProdServ", F::Codigo, "%1 renglones de ventas"},
      {"Claves_Unidades_Medidas", "Ventas_Detalles", "ClaveUnidad", F::Codigo, "%1 renglones de ventas"},
      {"Tipos_Relacion", "Notas_de_Creditos", "Id_Tipo_Relacion", F::Id, "%1 notas de crédito"},
      {"Tipos_Relacion", "Recibos", "TipoRelacion", F::Codigo, "%1 recibos de pago"},
  };
  return r;
}

namespace {

// A table that does not exist yields no rows here, just like a missing column, so one query covers
// both cases. NOCASE is needed because SQLite ignores case in column names but not in this text
// comparison.
bool TieneColumna(const char* tabla, const char* columna) {
  return !GestorBD
              ->RetornarDatos(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                              {QString::fromLatin1(tabla), QString::fromLatin1(columna)})
              .Vacio();
}

} // namespace

bool CatalogoLibre(const EntidadBD& registro, qint32 id) {
  const EntidadBD::Tabla& t = registro.Descripcion();
  // SQL cannot bind table and column names as parameters, so they are put into the text from the
  // record's description; only the Id is bound.
  const Recordset fila = GestorBD->RetornarDatos(
      QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?").arg(QLatin1String(t.columnaCodigo), QLatin1String(t.nombre)),
      {static_cast<qint64>(id)});
  if (!fila.Abierto()) return false;
  if (fila.Vacio()) return true; // nothing to delete, nothing to protect
  const QString codigo = fila.Campo(0, 0).Texto();

  QStringList usos;
  for (const ReferenciaDeCatalogo& r : ReferenciasDeCatalogos()) {
    if (qstrcmp(r.catalogo, t.nombre) != 0 || !TieneColumna(r.tabla, r.columna)) continue;
    const QString columna = QStringLiteral("%1.%2").arg(QLatin1String(r.tabla), QLatin1String(r.columna));
    QString condicion;
    Valor valor;
    switch (r.forma) {
    case ReferenciaDeCatalogo::Forma::Id:
      condicion = columna + QStringLiteral(" = ?");
      valor = Valor(static_cast<qint64>(id));
      break;
    case ReferenciaDeCatalogo::Forma::Codigo:
      condicion = columna + QStringLiteral(" = ?");
      valor = Valor(codigo);
      break;
    case ReferenciaDeCatalogo::Forma::Combinado:
      // With "G03 - Gastos", instr gives 5, substr takes the 4 characters "G03 " and trim leaves
      // "G03". A text without "-" gives 0 and is excluded by the second condition.
      condicion = QStringLiteral("trim(substr(%1, 1, instr(%1, '-') - 1)) = ? AND instr(%1, '-') > 0").arg(columna);
      valor = Valor(codigo.trimmed());
      break;
    }
    const Recordset n = GestorBD->RetornarDatos(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(QLatin1String(r.tabla), condicion), {valor});
    if (!n.Abierto()) return false;
    const qint64 cuantos = n.Campo(0, 0).Entero();
    if (cuantos == 0) continue;
    QString quien = QString::fromUtf8(r.quien);
    // Texts about the issuer have no "%1"; calling arg on them would make Qt warn about a missing
    // placeholder.
    if (quien.contains(QLatin1String("%1"))) quien = quien.arg(cuantos);
    // The loop goes on after a match, so the message names all referrers found; identical lines
    // appear once.
    if (!usos.contains(QStringLiteral("- ") + quien)) usos << QStringLiteral("- ") + quien;
  }
  if (usos.isEmpty()) return true;
  MsgInformacion(QStringLiteral("El código %1 no puede eliminarse del catálogo porque lo usan:").arg(codigo) + u'\r' +
                     usos.join(u'\r'),
                 QStringLiteral("Operación Cancelada"));
  return false;
}
