#include "collections/BitacoraDeComprobantes.h"

#include "core/ManejadorBD.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace BitacoraDeComprobantes {

namespace {

const char* const kVentas = "(Ventas.Comprobante = 'FACTURA' OR Ventas.Comprobante = 'NOTA DE VENTA')";

// The customer condition of a query on Ventas, with its bound value when there is one.
QString DelCliente(qint32 idCliente, Parametros* p) {
  if (idCliente < 1) return QString();
  *p = {static_cast<qint64>(idCliente)};
  return QStringLiteral(" AND Ventas.Id_Cliente = ?");
}

// The documents of each kind whose stamping attempt is still open, read once from the journal's
// index of states: they are a handful, where a check on every row read would fetch one journal
// row per document ever stamped. The index is named: with full statistics the planner would rather
// scan every attempt.
struct Abiertos {
  std::unordered_set<qint32> ventas, recibos, notas;
};

Abiertos IntentosAbiertos() {
  Abiertos a;
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Tipo, Id_Documento FROM IntentosDeTimbrado INDEXED BY IntentosDeTimbrado_Estado "
                     "WHERE Estado IN ('PREPARADO', 'ENVIADO')"));
  for (int f = 0; f < r.Filas(); ++f) {
    const QString tipo = r.Campo(f, 0).Texto();
    const auto id = static_cast<qint32>(r.Campo(f, 1).Entero());
    if (tipo == u"FACTURA") a.ventas.insert(id);
    else if (tipo == u"PAGO" || tipo == u"PAGO_SUSTITUTO") a.recibos.insert(id);
    else if (tipo == u"NOTA_CREDITO") a.notas.insert(id);
  }
  return a;
}

void Agregar(std::vector<Nodo>* nodos, Tipo tipo, const Recordset& r) {
  for (int f = 0; f < r.Filas(); ++f)
    nodos->push_back({tipo, static_cast<qint32>(r.Campo(f, 0).Entero()), static_cast<qint32>(r.Campo(f, 1).Entero()),
                      r.Campo(f, 2).Texto(), r.Campo(f, 3).Texto(), r.Campo(f, 4).Texto(),
                      r.Columnas() > 5 && r.Campo(f, 5).Entero() != 0});
}

} // namespace

std::vector<Nodo> Clientes(qint32 idCliente) { return Clientes(idCliente, 0, std::numeric_limits<qint32>::max(), -1); }

std::vector<Nodo> Clientes(qint32 idCliente, qint32 despuesDe, qint32 hasta, int cuantos) {
  Parametros p{static_cast<qint64>(despuesDe), static_cast<qint64>(hasta)};
  const QString cliente = idCliente < 1 ? QString() : QStringLiteral(" AND Clientes.Id = ?");
  if (idCliente >= 1) p.emplace_back(static_cast<qint64>(idCliente));
  const QString limite = cuantos < 0 ? QString() : QStringLiteral(" LIMIT ?");
  if (cuantos >= 0) p.emplace_back(static_cast<qint64>(cuantos));
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Clientes.Id, 0, Clientes.Cliente, '', '' FROM Clientes WHERE Clientes.Id > ? AND "
                     "Clientes.Id <= ? AND EXISTS (SELECT 1 FROM Ventas WHERE Ventas.Id_Cliente = Clientes.Id AND %1)%2 "
                     "ORDER BY Clientes.Id%3")
          .arg(QLatin1String(kVentas), cliente, limite),
      p);
  std::vector<Nodo> nodos;
  nodos.reserve(static_cast<size_t>(r.Filas()));
  Agregar(&nodos, Tipo::Cliente, r);
  return nodos;
}

namespace {

// Rows read per run of a group of documents.
constexpr qint64 kTanda = 20000;

// Every row of `sentencia` in runs: its last condition is "Id > ?" (ordered by Id) or, `porPadre`,
// "(parent, Id) > (?, ?)" (ordered by both), followed by a LIMIT ?; the first run starts after
// (`padreInicial`, `idInicial`). `abiertos` holds the Ids whose stamping is not settled.
void PorTandas(const QString& sentencia, const Parametros& p, Tipo tipo, bool porPadre,
               const std::unordered_set<qint32>& abiertos, const std::function<void(const Nodo&)>& cada,
               qint64 padreInicial = 0, qint64 idInicial = 0) {
  qint64 ultimo = idInicial, ultimoPadre = padreInicial;
  for (;;) {
    Parametros q = p;
    if (porPadre) q.emplace_back(ultimoPadre);
    q.emplace_back(ultimo);
    q.emplace_back(kTanda);
    const Recordset r = GestorBD->RetornarDatos(sentencia, q);
    for (int f = 0; f < r.Filas(); ++f) {
      const auto id = static_cast<qint32>(r.Campo(f, 0).Entero());
      const Nodo n{tipo, id, static_cast<qint32>(r.Campo(f, 1).Entero()), r.Campo(f, 2).Texto(),
                   r.Campo(f, 3).Texto(), r.Campo(f, 4).Texto(), abiertos.count(id) != 0};
      ultimo = n.id;
      ultimoPadre = n.padre;
      cada(n);
    }
    if (r.Filas() < kTanda) return;
  }
}

} // namespace

void RecorrerDocumentos(qint32 idCliente, const std::function<void(const Nodo&)>& cada) {
  Parametros p;
  const QString condicion = QLatin1String(kVentas) + DelCliente(idCliente, &p);
  // The sales come from the customers' index, which holds every column read: a customer's
  // sales side by side, sorted by Id within it, cost a fraction of the table's pages.
  Conexion c(*GestorBD);
  const Abiertos abiertos = IntentosAbiertos();
  PorTandas(QStringLiteral("SELECT Ventas.Id, Ventas.Id_Cliente, Ventas.Comprobante, Ventas.Folio, Ventas.Status FROM "
                           "Ventas INDEXED BY Ventas_Cuenta WHERE %1 AND (Ventas.Id_Cliente, Ventas.Id) > (?, ?) "
                           "ORDER BY Ventas.Id_Cliente, Ventas.Id LIMIT ?")
                .arg(condicion),
            p, Tipo::Venta, true, abiertos.ventas, cada);
  PorTandas(QStringLiteral("SELECT Recibos.Id, Recibos.Id_Factura, '', Recibos.Folio, Recibos.status FROM Recibos "
                           "INNER JOIN Ventas ON Ventas.Id = Recibos.Id_Factura WHERE %1 AND Recibos.Id > ? "
                           "ORDER BY Recibos.Id LIMIT ?")
                .arg(condicion),
            p, Tipo::Recibo, false, abiertos.recibos, cada);
  PorTandas(QStringLiteral("SELECT Notas_de_Creditos.Id, Notas_de_Creditos.Id_Venta, '', Notas_de_Creditos.Folio, "
                           "Notas_de_Creditos.Status FROM Notas_de_Creditos INNER JOIN Ventas "
                           "ON Ventas.Id = Notas_de_Creditos.Id_Venta WHERE %1 AND Notas_de_Creditos.Id > ? "
                           "ORDER BY Notas_de_Creditos.Id LIMIT ?")
                .arg(condicion),
            p, Tipo::NotaDeCredito, false, abiertos.notas, cada);
}

std::vector<Pagina> PaginasDeDocumentos(const std::vector<std::pair<qint32, qint32>>& clientes, int cuantas) {
  std::vector<Pagina> paginas(clientes.size());
  if (clientes.empty()) return paginas;
  Conexion c(*GestorBD);
  const Abiertos abiertos = IntentosAbiertos();
  // The customer's index holds its sales by Id: the page starts at the sale after the last one
  // shown. One more than the page is asked, to know whether more remain.
  const QString ventas = QStringLiteral("SELECT Ventas.Id, Ventas.Id_Cliente, Ventas.Comprobante, Ventas.Folio, Ventas.Status "
                                        "FROM Ventas INDEXED BY Ventas_Cliente WHERE Ventas.Id_Cliente = ? AND Ventas.Id > ? "
                                        "AND %1 ORDER BY Ventas.Id LIMIT ?")
                             .arg(QLatin1String(kVentas));
  // The page's receipts and credit notes, through the same stretch of the customer's index and
  // each sale's own index.
  const QString recibos = QStringLiteral(
      "SELECT Recibos.Id, Recibos.Id_Factura, '', Recibos.Folio, Recibos.status FROM Ventas INDEXED BY Ventas_Cliente "
      "CROSS JOIN Recibos INDEXED BY Recibos_Factura ON Recibos.Id_Factura = Ventas.Id WHERE Ventas.Id_Cliente = ? "
      "AND Ventas.Id > ? AND Ventas.Id <= ? ORDER BY Ventas.Id, Recibos.Id");
  const QString notas = QStringLiteral(
      "SELECT Notas_de_Creditos.Id, Notas_de_Creditos.Id_Venta, '', Notas_de_Creditos.Folio, Notas_de_Creditos.Status "
      "FROM Ventas INDEXED BY Ventas_Cliente CROSS JOIN Notas_de_Creditos INDEXED BY Notas_de_Creditos_Venta "
      "ON Notas_de_Creditos.Id_Venta = Ventas.Id WHERE Ventas.Id_Cliente = ? AND Ventas.Id > ? AND Ventas.Id <= ? "
      "ORDER BY Ventas.Id, Notas_de_Creditos.Id");
  for (size_t k = 0; k < clientes.size(); ++k) {
    const auto [cliente, despuesDe] = clientes[k];
    const Recordset v = GestorBD->RetornarDatos(
        ventas, {static_cast<qint64>(cliente), static_cast<qint64>(despuesDe), static_cast<qint64>(cuantas) + 1});
    const int n = std::min(v.Filas(), cuantas);
    paginas[k].mas = v.Filas() > cuantas;
    if (n == 0) continue;
    const Parametros p{static_cast<qint64>(cliente), static_cast<qint64>(despuesDe), v.Campo(n - 1, 0).Entero()};
    const Recordset r = GestorBD->RetornarDatos(recibos, p);
    const Recordset nc = GestorBD->RetornarDatos(notas, p);
    std::vector<Nodo>& nodos = paginas[k].nodos;
    nodos.reserve(static_cast<size_t>(n + r.Filas() + nc.Filas()));
    const auto Fila = [](const Recordset& x, int f, Tipo tipo, const std::unordered_set<qint32>& abiertos) {
      const auto id = static_cast<qint32>(x.Campo(f, 0).Entero());
      return Nodo{tipo, id, static_cast<qint32>(x.Campo(f, 1).Entero()), x.Campo(f, 2).Texto(), x.Campo(f, 3).Texto(),
                  x.Campo(f, 4).Texto(), abiertos.count(id) != 0};
    };
    // Both lists come by sale: each sale takes its own from where the last one left off (a sale of
    // another kind in the stretch has none taken).
    int ir = 0, in = 0;
    for (int f = 0; f < n; ++f) {
      nodos.push_back(Fila(v, f, Tipo::Venta, abiertos.ventas));
      const qint64 id = nodos.back().id;
      while (ir < r.Filas() && r.Campo(ir, 1).Entero() < id) ++ir;
      for (; ir < r.Filas() && r.Campo(ir, 1).Entero() == id; ++ir) nodos.push_back(Fila(r, ir, Tipo::Recibo, abiertos.recibos));
      while (in < nc.Filas() && nc.Campo(in, 1).Entero() < id) ++in;
      for (; in < nc.Filas() && nc.Campo(in, 1).Entero() == id; ++in)
        nodos.push_back(Fila(nc, in, Tipo::NotaDeCredito, abiertos.notas));
    }
  }
  return paginas;
}

std::vector<Nodo> Documentos(qint32 idCliente) {
  std::vector<Nodo> nodos;
  RecorrerDocumentos(idCliente, [&nodos](const Nodo& n) { nodos.push_back(n); });
  return nodos;
}

qint32 ClienteDelDocumento(const QString& tabla, qint64 id) {
  QString sentencia;
  if (tabla == QLatin1String("Ventas")) sentencia = QStringLiteral("SELECT Id_Cliente FROM Ventas WHERE Id = ?");
  else if (tabla == QLatin1String("Recibos"))
    sentencia = QStringLiteral("SELECT Ventas.Id_Cliente FROM Recibos INNER JOIN Ventas ON Ventas.Id = Recibos.Id_Factura "
                               "WHERE Recibos.Id = ?");
  else if (tabla == QLatin1String("Notas_de_Creditos"))
    sentencia = QStringLiteral("SELECT Ventas.Id_Cliente FROM Notas_de_Creditos INNER JOIN Ventas "
                               "ON Ventas.Id = Notas_de_Creditos.Id_Venta WHERE Notas_de_Creditos.Id = ?");
  else return 0;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(sentencia, {id});
  return r.Filas() > 0 ? static_cast<qint32>(r.Campo(0, 0).Entero()) : 0;
}

QString Clave(const Nodo& n) {
  static const QString prefijos[] = {QStringLiteral("CLIENTE"), QStringLiteral("FACTURA"), QStringLiteral("RECIBO_"),
                                     QStringLiteral("N_CRED_")};
  return prefijos[static_cast<int>(n.tipo)] + QString::number(n.id);
}

QString Texto(const Nodo& n) {
  const QString pendiente = n.pendiente ? QStringLiteral(" (TIMBRADO PENDIENTE)") : QString();
  switch (n.tipo) {
  case Tipo::Cliente: return n.nombre;
  case Tipo::Venta: return n.nombre + u' ' + n.folio + pendiente;
  case Tipo::Recibo: return QStringLiteral(" RECIBO DE PAGO ") + n.folio + pendiente;
  case Tipo::NotaDeCredito: return QStringLiteral(" NOTA DE CRÉDITO ") + n.folio + pendiente;
  }
  return QString();
}

bool Activo(const Nodo& n) { return n.status == QLatin1String("ACTIVO"); }

QString Imagen(const Nodo& n) {
  static const QString nombres[] = {QStringLiteral("cliente"), QStringLiteral("factura"), QStringLiteral("recibo"),
                                    QStringLiteral("nc")};
  const QString base = nombres[static_cast<int>(n.tipo)];
  // A document still being stamped is not cancelled, whatever its status says meanwhile.
  if (n.tipo == Tipo::Cliente || Activo(n) || n.pendiente) return base;
  return base + QStringLiteral("_cancel");
}

} // namespace BitacoraDeComprobantes
