#include "masterdata/Clientes.h"

#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"

Clientes::Clientes() : EntidadBD(TablaBD()) {}

QString LimpiarCadena(const QString& texto, bool tabuladorABlanco) {
  QString t = texto;
  auto recortarBlancos = [&t] {
    while (t.startsWith(u' ')) t.remove(0, 1);
    while (t.endsWith(u' ')) t.chop(1);
  };
  recortarBlancos();
  t.replace(u'\t', tabuladorABlanco ? QStringLiteral(" ") : QString());
  t.remove(u'\r');
  t.remove(u'\n');
  t.remove(QChar(0));
  t.replace(u'\'', QChar(0x00B4));
  t.replace(u';', u',');
  // Five single passes, as the stored data has always been cleaned: runs of 3-4 blanks end as 2.
  for (int n = 2; n <= 6; ++n) t.replace(QString(n, u' '), QStringLiteral(" "));
  recortarBlancos();
  return t;
}

QString Clientes::LimpiarTexto(int, const QString& texto) const { return LimpiarCadena(texto); }

void Clientes::DefectosAlCargar(std::vector<Valor>& fila) const {
  for (size_t i = 0; i < fila.size(); ++i) {
    if (!fila[i].EsNulo()) continue;
    if (i == cFechaAlta) fila[i] = Regional::FechaBD(Hoy());
    else if (i == cId_Uso_CFDI) fila[i] = qint64{0};
    else fila[i] = QString();
  }
}

std::vector<Valor> Clientes::ValoresVacios() const {
  std::vector<Valor> v = EntidadBD::ValoresVacios();
  v[cFechaAlta] = Regional::FechaBD(Hoy());
  return v;
}

namespace {

// Whether the database has that table: the sales tables may not be part of an older file.
bool HayTabla(const char* nombre) {
  return !GestorBD->RetornarDatos(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                  {QString::fromLatin1(nombre)})
              .Vacio();
}

// The first field of a count query as a number; -1 when the query failed.
qint64 Contar(const QString& sql, qint32 id) {
  const Recordset r = GestorBD->RetornarDatos(sql, {static_cast<qint64>(id)});
  return r.Abierto() ? r.Campo(0, 0).Entero() : -1;
}

} // namespace

bool Clientes::PuedeBorrarse(qint32 id) {
  if (!HayTabla("Ventas")) return true;
  const qint64 facturas = Contar(QStringLiteral("SELECT count(*) FROM Ventas WHERE (Ventas.Id_Cliente = ?) AND "
                                                "(Ventas.Status = 'ACTIVO') AND (Ventas.Comprobante = 'FACTURA')"),
                                 id);
  // Any document names its customer, cancelled ones and sales notes too: none may lose it.
  qint64 documentos = Contar(QStringLiteral("SELECT count(*) FROM Ventas WHERE Id_Cliente = ?"), id);
  const struct {
    const char* tabla;
    const char* sql;
  } otros[] = {
      {"Recibos", "SELECT count(*) FROM Recibos JOIN Ventas ON Recibos.Id_Factura = Ventas.Id WHERE Ventas.Id_Cliente = ?"},
      {"Notas_de_Creditos", "SELECT count(*) FROM Notas_de_Creditos JOIN Ventas ON Notas_de_Creditos.Id_Venta = "
                            "Ventas.Id WHERE Ventas.Id_Cliente = ?"},
  };
  for (const auto& o : otros) {
    if (documentos < 0 || !HayTabla(o.tabla)) continue;
    const qint64 n = Contar(QString::fromLatin1(o.sql), id);
    documentos = n < 0 ? -1 : documentos + n;
  }
  if (facturas < 0 || documentos < 0) return false; // the failed query has been reported
  if (documentos == 0) return true;
  const QString texto =
      facturas > 0
          ? QStringLiteral("Para el cliente seleccionado existen %1 facturas timbradas y no puede borrarse de la base "
                           "de datos.")
                .arg(QStringLiteral(" %1").arg(facturas))
          : QStringLiteral("Para el cliente seleccionado existen %1 comprobantes (notas de venta, facturas, recibos de "
                           "pago o notas de crédito) y no puede borrarse de la base de datos.")
                .arg(QStringLiteral(" %1").arg(documentos));
  MsgInformacion(texto, QStringLiteral("Operación Cancelada"));
  return false;
}

qint32 Clientes::GetSiguienteIdCliente() {
  Conexion c(*GestorBD);
  return static_cast<qint32>(GestorBD->RetornarDatos(QStringLiteral("SELECT max(Id) FROM Clientes")).Campo(0, 0).Entero() + 1);
}

std::optional<Consulta> Clientes::ConsultaComprobantesDelCliente(qint32 id) {
  Conexion c(*GestorBD);
  if (!HayTabla("Ventas")) return std::nullopt;
  Consulta q(QStringLiteral("SELECT Id, Fecha, Comprobante || ' ' || ifnull(Serie, '') || ' ' || printf('%08d', Folio) "
                            "AS Compr, Total, Total_NC, Pagado, Saldo FROM Ventas WHERE (Status = 'ACTIVO') AND "
                            "(Id_Cliente = ?) ORDER BY Fecha, Compr, Id"),
             {static_cast<qint64>(id)});
  // The count the database keeps per customer: one row read, however many sales he has.
  q.conteo = HayTabla("ConteosDelCliente")
                 ? QStringLiteral("SELECT ifnull((SELECT Comprobantes FROM ConteosDelCliente WHERE Id_Cliente = ?), 0)")
                 : QStringLiteral("SELECT count(*) FROM Ventas WHERE Id_Cliente = ? AND Status = 'ACTIVO'");
  q.parametrosConteo = q.parametros;
  return q;
}

std::optional<Consulta> Clientes::ConsultaConceptosDelCliente(qint32 id) {
  Conexion c(*GestorBD);
  if (!HayTabla("Ventas") || !HayTabla("Ventas_Detalles")) return std::nullopt;
  Consulta q(QStringLiteral("SELECT Ventas.Fecha, Ventas_Detalles.Codigo, Ventas_Detalles.Articulo, "
                            "Ventas_Detalles.Cantidad FROM Ventas INNER JOIN Ventas_Detalles ON Ventas.Id = "
                            "Ventas_Detalles.Id_Venta WHERE (Ventas.Id_Cliente = ?) ORDER BY Ventas.Fecha, "
                            "Ventas_Detalles.Codigo, Ventas_Detalles.Articulo, Ventas_Detalles.Cantidad, "
                            "Ventas_Detalles.Id"),
             {static_cast<qint64>(id)});
  q.conteo = HayTabla("ConteosDelCliente")
                 ? QStringLiteral("SELECT ifnull((SELECT Conceptos FROM ConteosDelCliente WHERE Id_Cliente = ?), 0)")
                 : QStringLiteral("SELECT count(*) FROM Ventas INNER JOIN Ventas_Detalles ON Ventas.Id = "
                                  "Ventas_Detalles.Id_Venta WHERE Ventas.Id_Cliente = ?");
  q.parametrosConteo = q.parametros;
  return q;
}

Recordset Clientes::ComprobantesDelCliente(qint32 id) {
  const auto consulta = ConsultaComprobantesDelCliente(id);
  if (!consulta) return {};
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(consulta->sentencia, consulta->parametros);
}

Recordset Clientes::ConceptosDelCliente(qint32 id) {
  const auto consulta = ConsultaConceptosDelCliente(id);
  if (!consulta) return {};
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(consulta->sentencia, consulta->parametros);
}

Consulta Clientes::ConsultaDeBusqueda() {
  Consulta c{QStringLiteral("SELECT id, Codigo, Cliente, RFC FROM Clientes ORDER BY Id")};
  c.filtro = FiltroPorTextos(QStringLiteral("SELECT id, Codigo, Cliente, RFC FROM Clientes"), {}, QStringLiteral("ORDER BY Id"));
  return c;
}

std::function<bool(int, const QString&, Consulta&)> Clientes::FiltroPorTextos(const QString& columnas,
                                                                                const QString& condicion,
                                                                                const QString& orden) {
  return [=](int columna, const QString& texto, Consulta& filtrada) {
    static const char* const kColumnas[] = {"Codigo", "Cliente", "RFC"};
    if (columna < 1 || columna > 3 || texto.size() < 3) return false;
    // Letter case is ignored alike by the index and by the search only for ASCII: any other
    // character in the key walks the list. Of the text's characters, the search folds only the
    // ASCII letters, the long s and the Kelvin sign into an ASCII letter, and the last two go into
    // the index as that letter: every customer the search finds is among those the index gives.
    for (const QChar ch : texto)
      if (ch.unicode() < 0x20 || ch.unicode() > 0x7e) return false;
    QString frase = texto;
    frase.replace(u'"', QStringLiteral("\"\""));
    const QString halladas = QStringLiteral("SELECT rowid FROM ClientesTextos WHERE ClientesTextos MATCH ?");
    Consulta candidatos(columnas + QStringLiteral(" WHERE Clientes.Id IN (") + halladas + u')' +
                            (condicion.isEmpty() ? QString() : QStringLiteral(" AND ") + condicion) + u' ' + orden,
                        {QStringLiteral("{%1} : \"%2\"").arg(QLatin1String(kColumnas[columna - 1]), frase)});
    // Each customer found is checked against its column as the list shows it, in the list's order.
    filtrada = FiltrarConsulta(candidatos, 4, columna, texto);
    return true;
  };
}
