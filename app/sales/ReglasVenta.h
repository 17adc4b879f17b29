#pragma once
#include "core/Moneda.h"

#include <QString>
#include <optional>
#include <vector>

struct LineaVenta;

// The rules of the sale window that need no window: the checks before a save, the receivable
// decision, the note legends and the amount in words of the sale's currency.
namespace ReglasVenta {

inline const QString kFactura = QStringLiteral("FACTURA");
inline const QString kNotaDeVenta = QStringLiteral("NOTA DE VENTA");
inline const QString kCancelado = QStringLiteral("CANCELADO");
inline const QString kDolar = QStringLiteral("DOLAR");
inline const QString kPue = QStringLiteral("PUE - Pago en una sola exhibición");
inline const QString kPpd = QStringLiteral("PPD - Pago en parcialidades o diferido");
inline const QString kPorDefinir = QStringLiteral("99 - POR DEFINIR");

// What the save checks, as the window holds it.
struct Encabezado {
  QString comprobante;
  QString idCliente; // the customer box's tag
  int lineas = 0;
  QString alicuota;
  Moneda descuento; // the sum of the lines' discounts
  QString notas;
  bool dolar = false;
  QString cotizacion;
  QString formaDePago;
  QString metodoDePago;
  // Some line carries VAT at another rate than alicuota (the sale stores one rate).
  bool lineasConOtraTasa = false;
  // The refusal of the first line without the tax authority's keys (ConceptoSinClaves).
  QString conceptoSinClaves;
};

// Where the window puts the focus after a refusal.
enum class Foco { Ninguno, Cliente, Alicuota, Notas, FormaDePago, MetodoDePago };
struct Rechazo {
  QString mensaje;
  Foco foco;
};
// The first check that fails, in the window's order; nothing when the sale may be saved.
std::optional<Rechazo> Validar(const Encabezado& e);

// The message when lines carry VAT at another rate than the sale's.
inline const QString kOtraTasa = QStringLiteral(
    "El IVA de algún concepto no corresponde al % IVA de la venta. Quite ese concepto y vuelva a agregarlo.");

// Whether the sale creates a receivable: a new sale without payment method, a payment form
// starting "NA" or "99", else the payment method's Genera_CxC (an unknown method: no).
bool GeneraCuentaPorCobrar(bool ventaNueva, const QString& formaDePago, const QString& metodoDePago);

// The total in words; for a dollar sale "PESOS" becomes "DOLARES" and "M.N." "U$D".
QString TotalEnLetras(Moneda total, bool dolar);
// The caption switched to the other currency's words.
QString LetrasEnMoneda(QString letras, bool dolar);

// The note legends. Agregar: `texto` set into empty notes, else appended on a new line.
QString Agregar(const QString& notas, const QString& texto);
// The signature lines, appended even to empty notes.
QString AgregarFirma(const QString& notas, const QString& cliente);
inline const QString kEntregaMercaderia =
    QStringLiteral("Se ENTREGA el total de la mercadería detallada, la cual RECIBE el cliente en total conformidad.");
inline const QString kCumplimientoServicio =
    QStringLiteral("Firma en conformidad el cumplimiento TOTAL del servicio prestado.");
QString LeyendaPorCobrar(const QString& total, const QString& fecha);
QString LeyendaDescuentoEspecial(const QString& descuento);
QString LeyendaDescuentoCortesia(const QString& descuento);

// The first line (numbered from 1) without the tax authority's product or unit key, as the
// message that names it; nothing when every line has both. The provider refuses such a line
// without saying which, so the save and the stamp refuse it first.
std::optional<QString> ConceptoSinClaves(const std::vector<LineaVenta>& lineas);

// The decimals a typed number carries (trailing zeros do not count); nothing when the text
// is not a number. A quantity keeps six, a unit price four (the currency's precision), a
// discount the document's two: more would be rounded away, so the window refuses them.
std::optional<int> DecimalesTecleados(const QString& texto);
constexpr int kDecimalesCantidad = 6;
constexpr int kDecimalesPrecio = 4;

// A unit price as the window shows it: at least `decimales` places and every stored one.
QString TextoPrecio(Moneda precio, int decimales);

// The exchange rate as the window shows it: the currency text with at least `decimales` places
// and every stored one (up to four), so a rate of 19.8765 is saved back unchanged.
QString TextoCotizacion(Moneda cotizacion, int decimales);

} // namespace ReglasVenta
