#pragma once
#include "core/ManejadorBD.h"
#include "core/Moneda.h"

#include <QHash>
#include <QString>
#include <optional>

// The queries of the sale window.
namespace ConsultasVenta {

// The sale search: Id, date, customer, RFC, kind, folio, total (plain decimal text with
// `decimales` places), by Id.
Consulta BusquedaDeVentas(int decimales);

// "code - name" of the payment form marked for new sales; the empty text when none is.
QString FormaDePagoDefault();

// Whether some amount shown with `decimales` decimals (2 to 6) may begin with `clave`: such a text is
// a minus sign or not, a whole number written without leading zeros, a point, and its decimals.
bool TotalPuedeEmpezar(const QString& clave, int decimales);
// The full-text query that finds, in the column of the totals shown with `decimales` decimals of
// the sales' texts index (VentasTextos with two, VentasTotales with three to six), the sales whose
// total begins with `clave`: the phrase of its trigrams at the text's start. A key of one or two
// characters becomes each three characters a total may begin with that begin with it (every such
// text is longer: "0.00" the shortest). Nothing when none may.
std::optional<QString> FraseDelPrincipio(const QString& clave, int decimales);

} // namespace ConsultasVenta

// The articles as the line entry finds them by code, read again on every activation of the
// window (so prices changed elsewhere show at once).
class ArticulosDeVenta {
public:
  struct Articulo {
    QString articulo;
    Moneda precio;
    Moneda iva; // per unit; 0: the article carries no VAT
  };
  // Reads every article; false (after the data layer's message) when the query failed.
  bool Cargar();
  // The article whose code is exactly `codigo`.
  std::optional<Articulo> Buscar(const QString& codigo) const;
  bool Vacio() const { return porCodigo_.isEmpty(); }

private:
  QHash<QString, Articulo> porCodigo_;
};
