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

namespace {

const char* const kColumnas[] = {"Codigo", "Cliente", "RFC"};

// Whether a customer's text is stored as a number or a blob: the program shows it its own way.
const QString kTextosRaros = QStringLiteral(
    "SELECT EXISTS (SELECT 1 FROM Clientes INDEXED BY Clientes_TextoRaro WHERE typeof(Codigo) IN ('real', 'blob') OR "
    "typeof(Cliente) IN ('real', 'blob') OR typeof(RFC) IN ('real', 'blob'))");

} // namespace

Consulta Clientes::ConsultaDeBusqueda() {
  ListaDeClientes l;
  l.columnas = QStringLiteral("SELECT Clientes.Id AS id, Clientes.Codigo AS Codigo, Clientes.Cliente AS Cliente, "
                              "Clientes.RFC AS RFC");
  l.tablas = QStringLiteral("Clientes");
  l.trasPiezas = QStringLiteral("CROSS JOIN Clientes ON Clientes.Id = PiezasDeClientes.Id");
  l.orden = QStringLiteral("ORDER BY Clientes.Id");
  l.inversa = QStringLiteral("ORDER BY Clientes.Id DESC");
  l.cajas = {-1, 0, 1, 2};
  l.conteoDePiezas = QStringLiteral("Clientes");
  // Buscar in the code, name or RFC: the customers whose text begins with the key are read in its
  // index, the first of them by Id, and the customers before it counted by Id.
  OrdenPorTexto o;
  o.de = QStringLiteral("FROM Clientes WHERE 1");
  o.clave = o.id = o.mostrada = QStringLiteral("Clientes.Id");
  o.raras = kTextosRaros;
  for (int caja = 0; caja < 3; ++caja) {
    const QString columna = QStringLiteral("Clientes.") + QLatin1String(kColumnas[caja]);
    o.otras.push_back({caja + 1, QStringLiteral("FROM Clientes INDEXED BY Clientes_%1 WHERE 1").arg(QLatin1String(kColumnas[caja])),
                       columna, columna});
  }
  l.porTexto = o;
  Consulta c{QStringLiteral("SELECT id, Codigo, Cliente, RFC FROM Clientes ORDER BY Id")};
  c.primera = PrimeraPorOrden(o);
  c.filtro = FiltroDeBusqueda(l);
  return c;
}

namespace {

// The rows a list's view reads at a time.
constexpr qint64 kFilasDeUnaPagina = 256;

Recordset LeerPiezas(const QString& sql, const Parametros& p) {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(sql, p);
}

} // namespace


QString Clientes::TextosRaros() { return kTextosRaros; }

OrdenPorTexto Clientes::OrdenPorNombre(int columna, const QString& de, const QString& clave, const QString& id) {
  OrdenPorTexto o;
  o.columna = columna;
  o.de = de;
  o.clave = clave;
  o.id = id;
  o.mostrada = QStringLiteral("Clientes.Cliente");
  o.raras = kTextosRaros;
  return o;
}

std::function<bool(int, const QString&, Consulta&)> Clientes::FiltroDeBusqueda(const ListaDeClientes& lista) {
  auto filtrar = FiltroSinBuscar(lista);
  if (!lista.porTexto) return filtrar;
  // The rows kept are in the list's order: Buscar counts those before its row in the same index.
  return [lista, filtrar](int columna, const QString& texto, Consulta& filtrada) {
    if (!filtrar(columna, texto, filtrada)) return false;
    const int caja = lista.cajas[static_cast<size_t>(columna)];
    filtrada.primera = PrimeraPorOrden(*lista.porTexto, QStringLiteral("Clientes.") + QLatin1String(kColumnas[caja]), texto);
    return true;
  };
}

std::function<bool(int, const QString&, Consulta&)> Clientes::FiltroSinBuscar(const ListaDeClientes& lista) {
  return [lista](int columna, const QString& texto, Consulta& filtrada) {
    if (columna < 0 || columna >= static_cast<int>(lista.cajas.size()) || texto.isEmpty()) return false;
    const int caja = lista.cajas[static_cast<size_t>(columna)];
    if (caja < 0 || caja > 2) return false;
    const QString donde = lista.condicion.isEmpty() ? QString() : QStringLiteral(" AND (") + lista.condicion + u')';
    bool ascii = true;
    for (const QChar ch : texto) {
      // SQLite counts a character outside the BMP as one, the search as two halves.
      if (ch.isSurrogate()) return false;
      if (ch.unicode() < 0x20 || ch.unicode() > 0x7e) ascii = false;
    }
    if (ascii && texto.size() >= 3) {
      // Letter case is ignored alike by the index and by the search only for ASCII. Of the text's
      // characters, the search folds only the ASCII letters, the long s and the Kelvin sign into an
      // ASCII letter, and the last two go into the index as that letter: every customer the search
      // finds is among those the index gives.
      QString frase = texto;
      frase.replace(u'"', QStringLiteral("\"\""));
      // The customers found lead (their tables begin with Clientes): no list is walked for them.
      Consulta candidatos(lista.columnas +
                              QStringLiteral(" FROM (SELECT rowid AS Hallado FROM ClientesTextos WHERE ClientesTextos MATCH "
                                             "?) AS Hallados CROSS JOIN ") +
                              lista.tablas + QStringLiteral(" WHERE Clientes.Id = Hallados.Hallado") + donde + u' ' +
                              lista.orden,
                          {QStringLiteral("{%1} : \"%2\"").arg(QLatin1String(kColumnas[caja]), frase)});
      // Each customer found is checked against its column as the list shows it, in the list's order.
      filtrada = FiltrarConsulta(candidatos, static_cast<int>(lista.cajas.size()), columna, texto);
      return true;
    }
    // A text the program shows its own way is not among the pieces.
    if (LeerPiezas(kTextosRaros, {})
             .Campo(0, 0)
             .Entero() != 0)
      return false;
    // The key folded a character at a time, as the search compares (the pieces went in so).
    QString plegada;
    for (const QChar ch : texto) plegada += QChar(static_cast<char16_t>(QChar::toCaseFolded(ch.unicode())));
    const QString columnaSql = QStringLiteral("Clientes.") + QLatin1String(kColumnas[caja]);
    const QString dePiezas = lista.columnas + QStringLiteral(" FROM PiezasDeClientes ") + lista.trasPiezas +
                             QStringLiteral(" WHERE PiezasDeClientes.Caja = ?1 AND PiezasDeClientes.Grama = ?2") + donde +
                             QStringLiteral(" AND contiene_texto(") + columnaSql + QStringLiteral(", ?3)");
    const QString porId = QStringLiteral(" ORDER BY PiezasDeClientes.Id");
    const QString porIdInversa = QStringLiteral(" ORDER BY PiezasDeClientes.Id DESC");
    const qint64 cajaSql = caja;
    if (plegada.size() <= 2) {
      const Recordset n = LeerPiezas(QStringLiteral("SELECT coalesce((SELECT %1 FROM ConteosDePiezas WHERE Caja = ? AND "
                                              "Grama = ?), 0)")
                                   .arg(lista.conteoDePiezas),
                               {cajaSql, plegada});
      if (!n.Abierto()) return false;
      const qint64 hallados = n.Campo(0, 0).Entero();
      if (lista.total.isEmpty()) {
        // Every customer by Id: the piece's own order, a page stops after its rows.
        filtrada = Consulta(dePiezas + porId, {cajaSql, plegada, texto});
        filtrada.inversa = dePiezas + porIdInversa;
      } else {
        const Recordset t = LeerPiezas(lista.total, {});
        if (!t.Abierto()) return false;
        // Walking the list in its order reads, for a page, the page's rows over the share of the
        // list that holds the key, and stops; sorting the holders reads every one of them. The
        // walk is taken once it is the cheaper: a key held by a given share of the list then costs
        // the same however long the list grows, and one held by few is sorted at the cost of few.
        if (hallados > 0 && hallados * hallados >= kFilasDeUnaPagina * t.Campo(0, 0).Entero()) {
          filtrada = FiltrarConsulta(lista.general, static_cast<int>(lista.cajas.size()), columna, texto);
        } else {
          filtrada = Consulta(dePiezas + u' ' + lista.orden, {cajaSql, plegada, texto});
          filtrada.inversa = dePiezas + u' ' + lista.inversa;
        }
      }
      filtrada.conteo = QStringLiteral("SELECT ?");
      filtrada.parametrosConteo = {hallados};
      return true;
    }
    // A longer key with a character other than ASCII: the customers holding the fewest of its
    // pieces of two characters are checked whole; a piece nobody holds finds nobody.
    QStringList piezas;
    QStringList marcas;
    Parametros p{cajaSql};
    for (int i = 0; i + 1 < plegada.size(); ++i) {
      const QString pieza = plegada.mid(i, 2);
      if (piezas.contains(pieza)) continue;
      piezas << pieza;
      p.emplace_back(pieza);
      marcas << QStringLiteral("?%1").arg(p.size());
    }
    const Recordset r = LeerPiezas(QStringLiteral("SELECT Grama, Clientes FROM ConteosDePiezas WHERE Caja = ?1 AND Grama IN (") +
                                 marcas.join(u',') + QStringLiteral(") ORDER BY Clientes"),
                             p);
    if (!r.Abierto()) return false;
    QString menor = piezas.front();
    if (r.Filas() == piezas.size()) menor = r.Campo(0, 0).Texto();
    else
      for (const QString& pieza : piezas) {
        bool esta = false;
        for (int f = 0; f < r.Filas() && !esta; ++f) esta = r.Campo(f, 0).Texto() == pieza;
        if (!esta) {
          menor = pieza;  // held by nobody: no row
          break;
        }
      }
    const Parametros valores{cajaSql, menor, texto};
    const bool porPiezas = lista.total.isEmpty();
    filtrada = Consulta(dePiezas + (porPiezas ? porId : u' ' + lista.orden), valores);
    filtrada.inversa = dePiezas + (porPiezas ? porIdInversa : u' ' + lista.inversa);
    filtrada.conteo = QStringLiteral("SELECT count(*) FROM (") + dePiezas + u')';
    filtrada.parametrosConteo = valores;
    return true;
  };
}
