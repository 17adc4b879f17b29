/*
 * Checks an entered sale before it is saved, decides whether it leaves a receivable and builds its
 * note legends and amount texts. Validar works on the values in Encabezado, two of which the
 * caller must work out beforehand: the flag for lines at another rate and the message from
 * ConceptoSinClaves. GeneraCuentaPorCobrar loads the payment method's record when the form of
 * payment does not settle the matter.
 */
#include "sales/ReglasVenta.h"

#include "catalogues/Metodos_de_Pago.h"
#include "core/General.h"
#include "core/ImporteEnLetras.h"
#include "core/Regional.h"
#include "sales/LineaVenta.h"

namespace ReglasVenta {

std::optional<Rechazo> Validar(const Encabezado& e) {
  const QString dolar = QStringLiteral("Debe ingresar la cotización del dólar");
  if (e.comprobante == kFactura)
    return Rechazo{QStringLiteral("El comprobante ya ha sido timbrado. No se puede modificar."), Foco::Ninguno};
  if (e.idCliente.trimmed().isEmpty()) return Rechazo{QStringLiteral("Debe seleccionar un cliente"), Foco::Cliente};
  if (e.lineas == 0) return Rechazo{QStringLiteral("Debe seleccionar al menos un artículo de venta"), Foco::Ninguno};
  if (e.alicuota.trimmed().isEmpty()) return Rechazo{QStringLiteral("Debe seleccionar un IVA para la venta"), Foco::Alicuota};
  if (e.descuento != Moneda() && e.notas.trimmed().isEmpty())
    return Rechazo{QStringLiteral("Debe indicar el motivo del descuento"), Foco::Notas};
  // The exchange rate matters for a dollar sale alone; text that is no number, zero and negative
  // rates get the same refusal.
  if (e.dolar) {
    const std::optional<Moneda> c = Regional::LeerMoneda(e.cotizacion);
    if (!c || *c <= Moneda()) return Rechazo{dolar, Foco::Ninguno};
  }
  if (e.formaDePago.trimmed().isEmpty())
    return Rechazo{QStringLiteral("Debe seleccionar una forma de pago"), Foco::FormaDePago};
  if (e.metodoDePago.trimmed().isEmpty())
    return Rechazo{QStringLiteral("Debe seleccionar el método de pago"), Foco::MetodoDePago};
  // The invoice states one VAT rate for the sale: every taxed line must carry it.
  if (e.lineasConOtraTasa) return Rechazo{kOtraTasa, Foco::Alicuota};
  if (!e.conceptoSinClaves.isEmpty()) return Rechazo{e.conceptoSinClaves, Foco::Ninguno};
  return std::nullopt;
}

bool GeneraCuentaPorCobrar(bool ventaNueva, const QString& formaDePago, const QString& metodoDePago) {
  // Settles new sales only: a stored one with an empty method goes on to the form and then to the
  // lookup.
  if (ventaNueva && metodoDePago.isEmpty()) return true;
  const QString forma = formaDePago.trimmed();
  // The form wins over the method: "99 - POR DEFINIR" creates a receivable whatever Genera_CxC
  // says.
  if (forma.startsWith(QLatin1String("NA")) || forma.startsWith(QLatin1String("99"))) return true;
  Metodos_de_Pago m;
  const qint32 id = m.obtenerId(CodigoDeCombo(metodoDePago));
  if (id < 1 || !m.Cargar(id)) return false;
  return m.Genera_CxC() != 0;
}

// Works in both directions: "CIEN PESOS M.N." becomes "CIEN DOLARES U$D" and back. Text already in
// the wanted currency passes unchanged, because the words searched for are absent.
QString LetrasEnMoneda(QString letras, bool dolar) {
  if (dolar) return letras.replace(QLatin1String("PESOS"), QLatin1String("DOLARES")).replace(QLatin1String("M.N."), QLatin1String("U$D"));
  return letras.replace(QLatin1String("DOLARES"), QLatin1String("PESOS")).replace(QLatin1String("U$D"), QLatin1String("M.N."));
}

QString TotalEnLetras(Moneda total, bool dolar) {
  const QString letras = ImporteEnLetras(total);
  return dolar ? LetrasEnMoneda(letras, true) : letras;
}

QString Agregar(const QString& notas, const QString& texto) {
  // Notes of blanks alone count as empty and are replaced, so no blank first line is left.
  if (notas.trimmed().isEmpty()) return texto;
  return notas + QStringLiteral("\r\n") + texto;
}

QString AgregarFirma(const QString& notas, const QString& cliente) {
  return notas + QStringLiteral("\r\n\r\n") + QString(20, u' ') + QString(50, u'_') + QStringLiteral("\r\n") +
         QString(30, u' ') + QStringLiteral("Firma cliente ") + cliente;
}

QString LeyendaPorCobrar(const QString& total, const QString& fecha) {
  return QStringLiteral("Se entrega la presente factura con un saldo pendiente de ") + total + QStringLiteral(" al ") + fecha;
}

QString LeyendaDescuentoEspecial(const QString& descuento) {
  return QStringLiteral("Se aplica un descuento de ") + descuento + QStringLiteral(" para clientes especiales.");
}

QString LeyendaDescuentoCortesia(const QString& descuento) {
  return QStringLiteral("Se aplica un descuento de cortesía por un importe de ") + descuento;
}

QString TextoCotizacion(Moneda cotizacion, int decimales) { return TextoPrecio(cotizacion, decimales); }

QString TextoPrecio(Moneda precio, int decimales) { return Regional::FormatoMonedaGuardada(precio, decimales); }

std::optional<QString> ConceptoSinClaves(const std::vector<LineaVenta>& lineas) {
  int n = 0;
  for (const LineaVenta& l : lineas) {
    // Counted before the skip, so n is the line's place in the whole list, not among the
    // incomplete ones.
    ++n;
    const bool producto = l.claveProdServ.trimmed().isEmpty(), unidad = l.claveUnidad.trimmed().isEmpty();
    if (!producto && !unidad) continue;
    const QString falta = producto && unidad ? QStringLiteral("clave de producto o servicio ni clave de unidad")
                          : producto          ? QStringLiteral("clave de producto o servicio")
                                              : QStringLiteral("clave de unidad");
    // The number goes in first and the three texts in one call, which fills %2 to %4 in a single
    // pass; chained calls would replace a "%3" typed inside an article's name.
    return QStringLiteral("El concepto %1 (%2 - %3) no tiene %4 del SAT. Quítelo, corrija el artículo y vuelva a "
                          "agregarlo.")
        .arg(n)
        .arg(l.codigo.trimmed(), l.articulo.trimmed(), falta);
  }
  return std::nullopt;
}

std::optional<int> DecimalesTecleados(const QString& texto) {
  const std::optional<QString> plano = Regional::TextoPlano(texto);
  if (!plano) return std::nullopt;
  const qsizetype punto = plano->indexOf(u'.');
  if (punto < 0) return 0;
  // For "1.2500" punto is 1 and the size 6; fin drops to 4, giving 4 - 1 - 1 = 2 decimals. The
  // bound at punto + 1 makes "5.000" give 0.
  qsizetype fin = plano->size();
  while (fin > punto + 1 && plano->at(fin - 1) == u'0') --fin;
  return static_cast<int>(fin - punto - 1);
}

} // namespace ReglasVenta
