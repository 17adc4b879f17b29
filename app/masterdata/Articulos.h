#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"
#include "core/Recordset.h"

#include <vector>

#define QUENTA_COLUMNAS_ARTICULOS(X)                                                                 \
  X(Codigo, codigo, Texto)                                                                           \
  X(Articulo, articulo, Texto)                                                                       \
  X(Precio, precio, Importe)                                                                         \
  X(Cantidad, Cantidad, Entero)                                                                      \
  X(Unidad, Unidad, Texto)                                                                           \
  X(ClaveProdServ, ClaveProdServ, Texto)                                                             \
  X(ClaveUnidad, ClaveUnidad, Texto)                                                                 \
  X(IVA, IVA, Importe)                                                                               \
  X(SubTotal1, SubTotal1, Importe)                                                                   \
  X(Total, Total, Importe)

// A double as an amount with four decimals, halves to even (the conversion of computed prices),
// taken from the double's shortest decimal form.
Moneda ImporteDeDouble(double v);

// An article the business sells (table Articulos): code, description, unit price without VAT
// and VAT per unit (currency amounts, stored exactly), the unit's code (a Medidas code, not its
// Id) and the tax authority's product/service and unit keys. Texts are cleaned as the customer's
// are, except that a tab becomes a blank. SubTotal1 and Total are read by the sale window's
// article search and written by nobody: they are loaded and saved back unchanged.
class Articulos : public EntidadBD {
  QUENTA_TABLA("Articulos", "Codigo", QUENTA_COLUMNAS_ARTICULOS)

  Articulos();

  // The largest Id of the table plus 1 (1 for an empty table): the code proposed for a new article.
  qint32 GetSiguienteIdArticulo();

  // The search list: Id, code, description, price, VAT and price with VAT (amounts as text with
  // `decimales` places), by code and description.
  static Consulta ConsultaDeBusqueda(int decimales);

  // The bulk tool's list, by code: id, codigo, claveprodserv, claveunidad, unidad, articulo,
  // precio, iva, total.
  static Recordset ListaParaCatalogar();

  // Whether the tax authority's catalogue holds the key: the product/service key exactly once,
  // the unit key at least once.
  static bool ExisteClaveProdServ(const QString& clave);
  static bool ExisteClaveUnidad(const QString& clave);

  // The bulk operations over the articles `ids`, each in one transaction: every article changed,
  // or (after the failure has been reported) none, and the result false. Articles deleted in the
  // meantime are skipped, their Ids given in `perdidos`; none is ever created.
  static bool AsignarClaveProdServ(const std::vector<qint32>& ids, const QString& clave,
                                   std::vector<qint32>* perdidos = nullptr);
  static bool AsignarClaveUnidad(const std::vector<qint32>& ids, const QString& clave,
                                 std::vector<qint32>* perdidos = nullptr);
  static bool BorrarVarios(const std::vector<qint32>& ids, std::vector<qint32>* perdidos = nullptr);
  // Each price times `factor` (subir) or divided by it, kept with four decimals (halves to even);
  // an article with VAT gets the VAT of the new price at `factorIva` (1 + rate / 100), one without
  // keeps 0. `cambiados` receives the number of articles saved.
  static bool ModificarPrecios(const std::vector<qint32>& ids, double factor, bool subir, double factorIva,
                               int* cambiados = nullptr, std::vector<qint32>* perdidos = nullptr);

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
  void DefectosAlCargar(std::vector<Valor>& fila) const override;
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};
