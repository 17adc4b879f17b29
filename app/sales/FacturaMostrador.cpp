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

namespace {

// The paid notes, read by the index that holds them in the list's order (with their customer and
// the condition's columns, for the count); the customer's name is read per note listed.
const QString kDeLasNotas = QStringLiteral(
    "FROM Ventas INDEXED BY Ventas_NotasPagadas CROSS JOIN Clientes ON Clientes.Id = Ventas.Id_Cliente "
    "WHERE Ventas.Comprobante = 'NOTA DE VENTA' AND Ventas.Saldo = 0 ");
const QString kColumnas = QStringLiteral(
    "SELECT Ventas.Id, Ventas.Fecha, Ventas.Comprobante, Clientes.Cliente, Ventas.Serie, Ventas.Folio, Ventas.Total, "
    "Ventas.FormaDePago, Ventas.PagoEn ");
const QString kAscendente = QStringLiteral("ORDER BY Ventas.Fecha, Ventas.Folio, Ventas.Id ");
const QString kDescendente = QStringLiteral("ORDER BY Ventas.Fecha DESC, Ventas.Folio DESC, Ventas.Id DESC ");

Recordset Leer(const QString& sql, const Parametros& p) {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sql, p);
}

} // namespace

int ListaDeNotas::Contar() {
  ultimas_.clear();
  primeras_.clear();
  // The database keeps the count of the paid notes with their customer (ConteosDeVentas). Without
  // its row they are counted by customer, each looked up once: the notes' index is read through
  // without a lookup per note.
  const Recordset r = Leer(QStringLiteral("SELECT COALESCE((SELECT NotasPagadas FROM ConteosDeVentas WHERE Id = 1), "
                                          "(SELECT COALESCE(SUM(n), 0) FROM (SELECT Ventas.Id_Cliente AS c, count(*) AS n "
                                          "FROM Ventas INDEXED BY Ventas_NotasPagadas WHERE Ventas.Comprobante = "
                                          "'NOTA DE VENTA' AND Ventas.Saldo = 0 GROUP BY Ventas.Id_Cliente) CROSS JOIN "
                                          "Clientes ON Clientes.Id = c))"),
                           {});
  filas_ = r.Abierto() && r.Filas() > 0 ? static_cast<int>(r.Campo(0, 0).Entero()) : -1;
  return filas_;
}

std::vector<NotaCandidata> ListaDeNotas::Tramo(int desde, int cuantas) {
  desde = qMax(0, desde);
  cuantas = qMax(0, qMin(cuantas, filas_ - desde));
  std::vector<NotaCandidata> notas;
  if (cuantas == 0) return notas;
  Recordset r;
  bool alReves = false;
  const auto previa = ultimas_.find(desde - 1);
  const auto siguiente = primeras_.find(desde + cuantas);
  if (desde > 0 && previa == ultimas_.end() && siguiente != primeras_.end() && !siguiente->second.fecha.EsNulo() &&
      !siguiente->second.folio.EsNulo()) {
    // Scrolling up: the rows before the first one read of the page below, from it backwards. A note
    // of that date without a folio sorts before it yet does not compare: with one, the rows are
    // counted from the end instead; fewer rows than asked mean notes without a date (the first of
    // all) among them, and the same.
    const Clave& k = siguiente->second;
    const Recordset sinFolio = Leer(QStringLiteral("SELECT EXISTS (SELECT 1 ") + kDeLasNotas +
                                        QStringLiteral("AND Ventas.Fecha = ? AND Ventas.Folio IS NULL)"),
                                    {k.fecha});
    if (sinFolio.Abierto() && sinFolio.Filas() > 0 && sinFolio.Campo(0, 0).Entero() == 0) {
      r = Leer(kColumnas + kDeLasNotas + QStringLiteral("AND (Ventas.Fecha, Ventas.Folio, Ventas.Id) < (?, ?, ?) ") +
                   kDescendente + QStringLiteral("LIMIT ?"),
               {k.fecha, k.folio, k.id, static_cast<qint64>(cuantas)});
      if (r.Abierto() && r.Filas() == cuantas) alReves = true;
      else r = Recordset();
    }
  }
  if (!alReves) {
    if (desde == 0) {
      r = Leer(kColumnas + kDeLasNotas + kAscendente + QStringLiteral("LIMIT ?"), {static_cast<qint64>(cuantas)});
    } else if (previa != ultimas_.end() && !previa->second.fecha.EsNulo() && !previa->second.folio.EsNulo()) {
      // Scrolling down: from the row after the last one read. A note with no date or folio sorts
      // before every other, so it is never after a row that has both.
      const Clave& k = previa->second;
      r = Leer(kColumnas + kDeLasNotas + QStringLiteral("AND (Ventas.Fecha, Ventas.Folio, Ventas.Id) > (?, ?, ?) ") +
                   kAscendente + QStringLiteral("LIMIT ?"),
               {k.fecha, k.folio, k.id, static_cast<qint64>(cuantas)});
    } else if (filas_ - desde - cuantas < desde) {
      // Nearer the end: counted from it, in the reverse order.
      alReves = true;
      r = Leer(kColumnas + kDeLasNotas + kDescendente + QStringLiteral("LIMIT ? OFFSET ?"),
               {static_cast<qint64>(cuantas), static_cast<qint64>(filas_ - desde - cuantas)});
    } else {
      r = Leer(kColumnas + kDeLasNotas + kAscendente + QStringLiteral("LIMIT ? OFFSET ?"),
               {static_cast<qint64>(cuantas), static_cast<qint64>(desde)});
    }
  }
  const int n = r.Filas();
  notas.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) notas.push_back(Candidata(r, alReves ? n - 1 - i : i));
  if (n > 0) {
    // Each page read keeps the keys of its last row and its first; a list scrolled from end to
    // end keeps two per page.
    const int i = alReves ? 0 : n - 1;
    if (ultimas_.size() > 4096) ultimas_.clear();
    ultimas_[desde + n - 1] = {r.Campo(i, 1), r.Campo(i, 5), r.Campo(i, 0)};
    const int p = alReves ? n - 1 : 0;
    if (primeras_.size() > 4096) primeras_.clear();
    primeras_[desde] = {r.Campo(p, 1), r.Campo(p, 5), r.Campo(p, 0)};
  }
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
