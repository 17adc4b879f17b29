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
