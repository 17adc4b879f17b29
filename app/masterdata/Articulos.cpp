/*
 * Reads and changes rows of the Articulos table, largely for many articles at once. The batch
 * operations share EnUnaTransaccion, which runs one step per Id and keeps either the whole batch
 * or none of it. An article that is no longer there does not count as a failure; its Id is
 * reported apart. Key assignment and deletion send one statement per Id, while the price change
 * loads each article, recalculates it and saves it through the object.
 */
#include "masterdata/Articulos.h"

#include "masterdata/Clientes.h"

#include <QLocale>

// Goes through the shortest decimal text that reads back as the same double, so 12.3 is taken as
// "12.3" and not as its long binary expansion. A text that DesdeTexto does not accept gives a
// default Moneda.
Moneda ImporteDeDouble(double v) {
  return Moneda::DesdeTexto(QString::number(v, 'f', QLocale::FloatingPointShortest)).value_or(Moneda());
}

namespace {

// Runs `una` for each Id inside one transaction; commits only when every call succeeded. The Ids
// `una` could not reach (deleted meanwhile) go to `perdidos`, only once the whole is committed.
template <class F>
bool EnUnaTransaccion(const std::vector<qint32>& ids, std::vector<qint32>* perdidos, F una) {
  std::vector<qint32> sinFila;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    for (const qint32 id : ids) {
      bool alcanzada = true;
      // False ends the batch without committing, while an Id not reached lets it go on: with 3, 5
      // and 9, and 5 already deleted, 3 and 9 are changed, `perdidos` gets 5 and the result is
      // true.
      if (!una(t, id, alcanzada)) return false;
      if (!alcanzada) sinFila.push_back(id);
    }
    if (!t.Confirmar()) return false;
  }
  // Replaces what the caller's list held; after a failure that list is left untouched.
  if (perdidos) *perdidos = std::move(sinFila);
  return true;
}

// One statement on article `id`; `alcanzada` tells whether it reached the row.
bool EnElArticulo(Transaccion& t, const QString& sentencia, const Parametros& p, bool& alcanzada) {
  if (!t.Ejecutar(sentencia, p)) return false;
  // Read right after the statement, before another one can change the count.
  alcanzada = GestorBD->FilasCambiadas() > 0;
  return true;
}

} // namespace

Articulos::Articulos() : EntidadBD(TablaBD()) {}

// The column index is ignored: every text gets the same cleaning.
QString Articulos::LimpiarTexto(int, const QString& texto) const { return LimpiarCadena(texto, true); }

void Articulos::DefectosAlCargar(std::vector<Valor>& fila) const {
  // Null texts become empty and null amounts zero; a column not listed here keeps its null.
  for (const int c : {cUnidad, cClaveProdServ, cClaveUnidad})
    if (fila[c].EsNulo()) fila[c] = QString();
  for (const int c : {cIVA, cSubTotal1, cTotal})
    if (fila[c].EsNulo()) fila[c] = qint64{0};
}

qint32 Articulos::GetSiguienteIdArticulo() {
  Conexion c(*GestorBD);
  // One above the highest Id: 1, 2 and 7 give 8, so gaps are not filled. The number is not
  // reserved.
  return static_cast<qint32>(GestorBD->RetornarDatos(QStringLiteral("SELECT max(Id) FROM Articulos")).Campo(0, 0).Entero() + 1);
}

// The single bound value serves all three ?1. With 2 decimals, Precio 125000 and IVA 20000 show as
// 12.50 and 2.00, and Total as 14.50, added up here and not read from its column.
Consulta Articulos::ConsultaDeBusqueda(int decimales) {
  // Amounts are ten-thousandths: shown here as plain decimal text. Ties go by Id, so the list's last
  // rows are read from its end (the same rows backwards).
  return {QStringLiteral("SELECT Id, Codigo, Articulo, printf('%.*f', ?1, Precio / 10000.0) AS Precio, "
                         "printf('%.*f', ?1, IVA / 10000.0) AS IVA, printf('%.*f', ?1, (Precio + IVA) / 10000.0) AS Total "
                         "FROM Articulos ORDER BY Articulos.Codigo, Articulos.Articulo, Articulos.Id"),
          {static_cast<qint64>(decimales)}};
}

Recordset Articulos::ListaParaCatalogar() {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(QStringLiteral("select id, codigo, claveprodserv, claveunidad, unidad, articulo, precio, "
                                                "iva, total from articulos order by codigo"));
}

// The key is stored as given; checking it against the catalogue is up to the caller, with
// ExisteClaveProdServ.
bool Articulos::AsignarClaveProdServ(const std::vector<qint32>& ids, const QString& clave,
                                     std::vector<qint32>* perdidos) {
  return EnUnaTransaccion(ids, perdidos, [&clave](Transaccion& t, qint32 id, bool& alcanzada) {
    return EnElArticulo(t, QStringLiteral("UPDATE Articulos SET ClaveProdServ = ? WHERE Id = ?"),
                        {clave, static_cast<qint64>(id)}, alcanzada);
  });
}

bool Articulos::AsignarClaveUnidad(const std::vector<qint32>& ids, const QString& clave,
                                   std::vector<qint32>* perdidos) {
  return EnUnaTransaccion(ids, perdidos, [&clave](Transaccion& t, qint32 id, bool& alcanzada) {
    return EnElArticulo(t, QStringLiteral("UPDATE Articulos SET ClaveUnidad = ? WHERE Id = ?"),
                        {clave, static_cast<qint64>(id)}, alcanzada);
  });
}

bool Articulos::BorrarVarios(const std::vector<qint32>& ids, std::vector<qint32>* perdidos) {
  return EnUnaTransaccion(ids, perdidos, [](Transaccion& t, qint32 id, bool& alcanzada) {
    return EnElArticulo(t, QStringLiteral("DELETE FROM Articulos WHERE Id = ?"), {static_cast<qint64>(id)}, alcanzada);
  });
}

bool Articulos::ModificarPrecios(const std::vector<qint32>& ids, double factor, bool subir, double factorIva,
                                 int* cambiados, std::vector<qint32>* perdidos) {
  int n = 0;
  const bool hecho = EnUnaTransaccion(ids, perdidos, [&](Transaccion&, qint32 id, bool& alcanzada) {
    Articulos a;
    // Read in the transaction that writes it: deleted since the list was read, or not at all.
    if (!a.Cargar(id)) {
      alcanzada = false;
      return true;
    }
    const double precio = a.precio().ADouble();
    // Lowering divides, so it undoes a rise by the same factor: with 1.25, 100 goes up to 125 and
    // 125 comes back to 100. The factor must not be zero when lowering.
    a.setprecio(ImporteDeDouble(subir ? precio * factor : precio / factor));
    // `factorIva` includes the price itself: a new price of 100 with 1.25 gives 125 - 100 = 25 of
    // tax. An article without tax stays without it.
    if (a.IVA() > Moneda()) a.setIVA(ImporteDeDouble(a.precio().ADouble() * factorIva) - a.precio());
    // One article that cannot be saved abandons the whole batch, including those already written.
    if (!a.Grabar()) return false;
    ++n;
    return true;
  });
  // `n` may have counted articles before a failure, but none of them was committed, so the caller
  // gets 0.
  if (cambiados) *cambiados = hecho ? n : 0;
  return hecho;
}

namespace {

qint64 ContarClave(const char* tabla, const QString& clave) {
  Conexion c(*GestorBD);
  // A table name cannot be bound as a parameter, so it is put into the text and must come from a
  // literal, as in both callers; the key itself is bound.
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM %1 WHERE Clave = ?").arg(QLatin1String(tabla)),
                                              {clave});
  // A query that did not open counts as no match.
  return r.Abierto() ? r.Campo(0, 0).Entero() : 0;
}

} // namespace

// Requires exactly one row, whereas the unit check below accepts repeats: a key found twice gives
// false here and true there.
bool Articulos::ExisteClaveProdServ(const QString& clave) { return ContarClave("Claves_Productos_Servicios", clave) == 1; }

bool Articulos::ExisteClaveUnidad(const QString& clave) { return ContarClave("Claves_Unidades_Medidas", clave) >= 1; }
