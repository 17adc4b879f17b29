#include "sales/FacturaMostrador.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "core/ManejadorBD.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "catalogues/Uso_CFDI.h"
#include "masterdata/Clientes.h"
#include "records/IntentosDeTimbrado.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <optional>

namespace FacturaMostrador {

namespace {

// A listed note's columns, and the row read into its fields.
const QString kSelectCandidata = QStringLiteral(
    "SELECT Ventas.Id, Ventas.Fecha, Ventas.Comprobante, Clientes.Cliente, Ventas.Serie, Ventas.Folio, Ventas.Total, "
    "Ventas.FormaDePago, Ventas.PagoEn FROM Clientes INNER JOIN Ventas ON Clientes.Id = Ventas.Id_Cliente ");

NotaCandidata Candidata(const Recordset& r, int i) {
  NotaCandidata n;
  n.id = static_cast<qint32>(r.Campo(i, 0).Entero());
  n.fecha = Regional::LeerFechaBD(r.Campo(i, 1).Texto()).value_or(QDateTime());
  n.comprobante = r.Campo(i, 2).Texto();
  n.cliente = r.Campo(i, 3).Texto();
  n.serie = r.Campo(i, 4).Texto();
  n.folio = static_cast<qint32>(r.Campo(i, 5).Entero());
  n.total = r.Campo(i, 6).Importe();
  n.formaDePago = r.Campo(i, 7).Texto();
  n.pagoEn = r.Campo(i, 8).Texto();
  return n;
}

} // namespace

std::vector<NotaCandidata> NotasDeVenta() {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(kSelectCandidata + QStringLiteral("WHERE Ventas.Comprobante = ? AND Ventas.Saldo = 0 "
                                                                  "ORDER BY Ventas.Fecha, Ventas.Folio"),
                                {QString::fromLatin1(Ventas::kNotaDeVenta)});
  }
  std::vector<NotaCandidata> notas;
  notas.reserve(static_cast<size_t>(r.Filas()));
  for (int i = 0; i < r.Filas(); ++i) notas.push_back(Candidata(r, i));
  return notas;
}

namespace {

Resultado Rechazo(const QString& texto) { return {0, texto}; }

bool EsNotaPagada(const Ventas& v) {
  return v.Comprobante() == QLatin1String(Ventas::kNotaDeVenta) && v.Saldo() == Moneda();
}

// A stamping of the note, of this or another computer, under way or left unconfirmed.
bool EnTimbrado(const Ventas& v) {
  return IntentosDeTimbrado::PendienteDe(QString::fromLatin1(Ventas::kTipoDeTimbrado), v.Id()) != 0;
}

Moneda IvaDefault() {
  return Moneda::DesdeTexto(QString::number(LeerIvaDefault(), 'f', 4)).value_or(Moneda());
}

// The notes read again and the rate they share; or why they cannot be merged.
struct Revision {
  QString rechazo;
  std::vector<Ventas> notas;
  std::optional<Moneda> alicuota; // the rate of the taxed notes
};

Revision Negada(const QString& rechazo) {
  Revision r;
  r.rechazo = rechazo;
  return r;
}

Revision Revisar(const std::vector<qint32>& ids) {
  Revision r;
  if (ids.empty()) return Negada(kSinNotas);
  // The notes are read again (in the merge's own transaction when it runs): the list on screen
  // may be stale, and a note stamped, being stamped or charged meanwhile must never be merged
  // away.
  r.notas.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!r.notas[i].Cargar(ids[i]) || !EsNotaPagada(r.notas[i])) return Negada(kNotaCambiada);
    if (EnTimbrado(r.notas[i])) return Negada(kNotaEnTimbrado);
  }
  const Ventas& primera = r.notas.front();
  for (const Ventas& n : r.notas) {
    if (n.moneda() != primera.moneda() || n.cotizacion() != primera.cotizacion()) return Negada(kMonedasDistintas);
    // The stamp gives every taxed line the note's one rate, so taxed notes must share it.
    if (n.IVA() != Moneda()) {
      if (r.alicuota && *r.alicuota != n.Alicuota()) return Negada(kTasasDistintas);
      r.alicuota = n.Alicuota();
    }
  }
  return r;
}

// Whether every note still reads as its listed row: what the list shows of it.
bool ComoSeMostraron(const std::vector<qint32>& ids, const std::vector<NotaCandidata>& mostradas) {
  if (ids.size() != mostradas.size()) return false;
  for (size_t i = 0; i < ids.size(); ++i) {
    Recordset r;
    {
      Conexion c(*GestorBD);
      r = GestorBD->RetornarDatos(kSelectCandidata + QStringLiteral("WHERE Ventas.Id = ?"), {static_cast<qint64>(ids[i])});
    }
    if (r.Filas() != 1) return false;
    const NotaCandidata n = Candidata(r, 0);
    const NotaCandidata& m = mostradas[i];
    if (n.id != m.id || n.fecha != m.fecha || n.comprobante != m.comprobante || n.cliente != m.cliente ||
        n.serie != m.serie || n.folio != m.folio || n.total != m.total || n.formaDePago != m.formaDePago ||
        n.pagoEn != m.pagoEn)
      return false;
  }
  return true;
}

// Why the customer or the CFDI use chosen no longer read as the window shows them; nothing when
// they still do. A customer that is not stored is the save's to refuse (clienteEliminado).
std::optional<Resultado> CambioDeLaEleccion(qint32 idCliente, const QString& usoCFDI, const Eleccion& e) {
  Clientes c;
  if (c.Cargar(idCliente) && TextoDelCliente(c) != e.cliente) {
    Resultado r = Rechazo(kClienteModificado);
    r.clienteCambiado = true;
    return r;
  }
  if (e.idUso > 0) {
    Uso_CFDI u;
    const bool existe = u.Cargar(e.idUso);
    if (!existe || TextoDelUso(u) != usoCFDI) {
      Resultado r = Rechazo(existe ? kUsoModificado : kUsoEliminado);
      r.usoCambiado = true;
      return r;
    }
  }
  return std::nullopt;
}

} // namespace

QString TextoDelCliente(const Clientes& c) {
  return c.codigo() + QStringLiteral(" - ") + c.Cliente() + QStringLiteral(" - RFC ") + c.RFC();
}

QString TextoDelUso(const Uso_CFDI& u) { return u.codigo() + QStringLiteral(" - ") + u.Uso(); }

QString RechazoDeSeleccion(const std::vector<qint32>& ids) { return Revisar(ids).rechazo; }

Resultado GenerarNotaDeVentaUnificada(const std::vector<qint32>& ids, qint32 idCliente, const QString& usoCFDI,
                                      const std::vector<NotaCandidata>* mostradas, const Eleccion* eleccion) {
  if (ids.empty()) return Rechazo(kSinNotas);
  Transaccion t(*GestorBD);
  if (!t.Activa()) return Rechazo(kFalloAlUnificar);
  Revision r = Revisar(ids);
  if (!r.rechazo.isEmpty()) return Rechazo(r.rechazo);
  // The merge takes the notes as the clerk saw them listed, or none.
  if (mostradas && !ComoSeMostraron(ids, *mostradas)) return Rechazo(kNotaModificada);
  // And for the customer and the CFDI use the window shows, which the invoice takes.
  if (eleccion)
    if (std::optional<Resultado> cambio = CambioDeLaEleccion(idCliente, usoCFDI, *eleccion)) return *cambio;

  const Ventas& primera = r.notas.front();
  std::vector<Ventas_Detalles> lineas;
  Moneda subtotal, descuento, subtotalFinal, iva, total;
  for (const Ventas& n : r.notas) {
    std::vector<Ventas_Detalles> deLaNota = Ventas_Detalles::DeLaVenta(n.Id());
    // A stored amount that is no number enters no sum.
    if (const QString aviso = n.ValorNoNumerico(deLaNota, kNoSeUnifico); !aviso.isEmpty()) return Rechazo(aviso);
    for (Ventas_Detalles& l : deLaNota) {
      // The totals are the sums of the lines, as the invoice's arithmetic requires.
      subtotal += l.subtotal1();
      descuento += l.Descuento();
      subtotalFinal += l.SubTotalFinal();
      iva += l.IVA();
      total += l.Total();
      lineas.push_back(std::move(l));
    }
  }

  const Ventas& ultima = r.notas.back();
  Ventas nueva;
  nueva.setAlicuota(r.alicuota.value_or(IvaDefault()));
  nueva.setComprobante(QString::fromLatin1(Ventas::kNotaDeVenta));
  nueva.setFecha(Hoy());
  nueva.setId_Cliente(idCliente);
  nueva.setSerie(LeerSerieNotaDeVenta());
  nueva.setsubtotal1(subtotal);
  nueva.setDescuento(descuento);
  nueva.setSubTotalFinal(subtotalFinal);
  nueva.setIVA(iva);
  nueva.setTotal(total);
  nueva.setPagado(total);
  nueva.setSaldo(Moneda());
  nueva.setPagoEn(ultima.PagoEn());
  nueva.setFormaDePago(ultima.FormaDePago());
  nueva.setUso_Del_CFDI(usoCFDI);
  nueva.setCondicionesDePago(QStringLiteral("CONTADO"));
  nueva.setStatus(QStringLiteral("ACTIVO"));
  nueva.setivaretenido(Moneda());
  nueva.setPorcRetIVA(0);
  nueva.setmoneda(primera.moneda());
  nueva.setcotizacion(primera.cotizacion());
  nueva.setTotal_NC(Moneda());

  if (!nueva.GrabarConLineas(lineas)) {
    if (!nueva.AvisoDeValorNoNumerico().isEmpty()) return Rechazo(nueva.AvisoDeValorNoNumerico());
    if (!nueva.ClienteEliminado()) return Rechazo(kFalloAlUnificar);
    Resultado r = Rechazo(Ventas::AvisoDeClienteEliminado({}, kNoSeUnifico));
    r.clienteEliminado = true;
    return r;
  }
  for (qint32 id : ids) {
    if (!t.Ejecutar(QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = ?"), {static_cast<qint64>(id)}) ||
        !t.Ejecutar(QStringLiteral("DELETE FROM Ventas WHERE Id = ?"), {static_cast<qint64>(id)}))
      return Rechazo(kFalloAlUnificar);
  }
  if (!t.Confirmar()) return Rechazo(kFalloAlUnificar);
  return {nueva.Id(), {}};
}

} // namespace FacturaMostrador
