#include "collections/BitacoraDeComprobantes.h"

#include "core/ManejadorBD.h"

namespace BitacoraDeComprobantes {

namespace {

const char* const kVentas = "(Ventas.Comprobante = 'FACTURA' OR Ventas.Comprobante = 'NOTA DE VENTA')";

// The customer condition of a query on Ventas, with its bound value when there is one.
QString DelCliente(qint32 idCliente, Parametros* p) {
  if (idCliente < 1) return QString();
  *p = {static_cast<qint64>(idCliente)};
  return QStringLiteral(" AND Ventas.Id_Cliente = ?");
}

void Agregar(std::vector<Nodo>* nodos, Tipo tipo, const Recordset& r) {
  for (int f = 0; f < r.Filas(); ++f)
    nodos->push_back({tipo, static_cast<qint32>(r.Campo(f, 0).Entero()), static_cast<qint32>(r.Campo(f, 1).Entero()),
                      r.Campo(f, 2).Texto(), r.Campo(f, 3).Texto(), r.Campo(f, 4).Texto()});
}

} // namespace

std::vector<Nodo> Clientes(qint32 idCliente) {
  Parametros p;
  const QString cliente = idCliente < 1 ? QString() : QStringLiteral(" AND Clientes.Id = ?");
  if (idCliente >= 1) p = {static_cast<qint64>(idCliente)};
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Clientes.Id, 0, Clientes.Cliente, '', '' FROM Clientes WHERE EXISTS (SELECT 1 FROM Ventas "
                     "WHERE Ventas.Id_Cliente = Clientes.Id AND %1)%2 ORDER BY Clientes.Id")
          .arg(QLatin1String(kVentas), cliente),
      p);
  std::vector<Nodo> nodos;
  nodos.reserve(static_cast<size_t>(r.Filas()));
  Agregar(&nodos, Tipo::Cliente, r);
  return nodos;
}

std::vector<Nodo> Documentos(qint32 idCliente) {
  Parametros p;
  const QString condicion = QLatin1String(kVentas) + DelCliente(idCliente, &p);
  Conexion c(*GestorBD);
  const Recordset ventas = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Ventas.Id, Ventas.Id_Cliente, Ventas.Comprobante, Ventas.Folio, Ventas.Status FROM Ventas "
                     "WHERE %1 ORDER BY Ventas.Id")
          .arg(condicion),
      p);
  const Recordset recibos = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Recibos.Id, Recibos.Id_Factura, '', Recibos.Folio, Recibos.status FROM Recibos "
                     "INNER JOIN Ventas ON Ventas.Id = Recibos.Id_Factura WHERE %1 ORDER BY Recibos.Id")
          .arg(condicion),
      p);
  const Recordset notas = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Notas_de_Creditos.Id, Notas_de_Creditos.Id_Venta, '', Notas_de_Creditos.Folio, "
                     "Notas_de_Creditos.Status FROM Notas_de_Creditos INNER JOIN Ventas "
                     "ON Ventas.Id = Notas_de_Creditos.Id_Venta WHERE %1 ORDER BY Notas_de_Creditos.Id")
          .arg(condicion),
      p);
  std::vector<Nodo> nodos;
  nodos.reserve(static_cast<size_t>(ventas.Filas() + recibos.Filas() + notas.Filas()));
  Agregar(&nodos, Tipo::Venta, ventas);
  Agregar(&nodos, Tipo::Recibo, recibos);
  Agregar(&nodos, Tipo::NotaDeCredito, notas);
  return nodos;
}

QString Clave(const Nodo& n) {
  static const QString prefijos[] = {QStringLiteral("CLIENTE"), QStringLiteral("FACTURA"), QStringLiteral("RECIBO_"),
                                     QStringLiteral("N_CRED_")};
  return prefijos[static_cast<int>(n.tipo)] + QString::number(n.id);
}

QString Texto(const Nodo& n) {
  switch (n.tipo) {
  case Tipo::Cliente: return n.nombre;
  case Tipo::Venta: return n.nombre + u' ' + n.folio;
  case Tipo::Recibo: return QStringLiteral(" RECIBO DE PAGO ") + n.folio;
  case Tipo::NotaDeCredito: return QStringLiteral(" NOTA DE CRÉDITO ") + n.folio;
  }
  return QString();
}

bool Activo(const Nodo& n) { return n.status == QLatin1String("ACTIVO"); }

QString Imagen(const Nodo& n) {
  static const QString nombres[] = {QStringLiteral("cliente"), QStringLiteral("factura"), QStringLiteral("recibo"),
                                    QStringLiteral("nc")};
  const QString base = nombres[static_cast<int>(n.tipo)];
  if (n.tipo == Tipo::Cliente || Activo(n)) return base;
  return base + QStringLiteral("_cancel");
}

} // namespace BitacoraDeComprobantes
