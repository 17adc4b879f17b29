// The search windows' lists read their last rows from their end: every search query of the
// program has an order that turned around lists the same rows backwards, and Ctrl+End in a search
// window over thousands of rows costs what it costs over a thousand.
#include "support/EntornoPrueba.h"
#include "support/FilasUnidas.h"
#include "support/SentenciasSqlite.h"
#include "support/Ventanas.h"

#include "catalogues/CP.h"
#include "catalogues/Claves_Productos_Servicios.h"
#include "catalogues/Claves_Unidades_Medidas.h"
#include "catalogues/Metodos_de_Pago.h"
#include "catalogues/RegimenFiscal.h"
#include "catalogues/Tipos_Relacion.h"
#include "catalogues/Uso_CFDI.h"
#include "collections/ConsultasNotaDeCredito.h"
#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Usuarios.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "masterdata/Articulos.h"
#include "masterdata/CatalogosSAT.h"
#include "masterdata/Clientes.h"
#include "masterdata/CondicionesDePago.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/Medidas.h"
#include "sales/ConsultasVenta.h"

#include <QTableView>
#include <QTest>
#include <algorithm>

namespace {

class BusquedasDesdeElFinal : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta_ = AbrirBaseDePrueba();
  }
  static QStringList Filas(const Recordset& r) { return FilasUnidas(r); }
  // The search window's grid, once painted: what a clerk sees before a key.
  static Grilla* GrillaPintada(QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    (void)d.grab();
    QApplication::processEvents();
    return g;
  }
  // Ctrl+End in the grid's view; the rows then shown are read once painted.
  static void ControlFin(QDialog& d, Grilla& g) {
    auto* vista = g.findChild<QTableView*>();
    ASSERT_NE(vista, nullptr);
    vista->setFocus();
    QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
    (void)d.grab();
    QApplication::processEvents();
  }
  QString ruta_;
};

// Each search the windows open: its order ends in the Id, so turned around it gives the same rows
// backwards, and the last rows of the list read from its end are those read from its start. The
// lists hold rows that tie in every column but the Id (a code or name given twice).
TEST_F(BusquedasDesdeElFinal, CadaBusquedaLeeSusUltimasFilasDesdeElFinal) {
  SqlDirecto(ruta_, QStringLiteral(
                        "INSERT INTO Articulos (Id, Codigo, Articulo) VALUES (901, 'Z1', 'Tornillo'), (900, 'Z1', 'Tornillo'),"
                        " (902, 'Z1', 'Tornillo');"
                        "INSERT INTO Medidas (Id, Codigo, Medida) VALUES (901, 'ZZ', 'Caja'), (900, 'ZZ', 'Caja');"
                        "INSERT INTO Usuarios (Id, NombreCompleto, Usuario) VALUES (901, 'Zoe', 'zz'), (900, 'Zoe', 'zz');"
                        "INSERT INTO CondicionesDePago (Id, CondicionesDePago) VALUES (901, 'Zeta'), (900, 'Zeta');"
                        "INSERT INTO FormasDePago (Id, Codigo, FormaDePago) VALUES (901, 'ZZ', 'Otra'), (900, 'ZZ', 'Otra');"
                        "INSERT INTO Uso_CFDI (Id, Codigo, Uso) VALUES (901, 'ZZ', 'Otro'), (900, 'ZZ', 'Otro');"
                        "INSERT INTO RegimenFiscal (Id, Codigo, Regimen) VALUES (901, 'ZZ', 'Otro'), (900, 'ZZ', 'Otro');"
                        "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (901, 'Z1', 'Zeta'), (900, 'Z1', 'Zeta');"));
  struct Caso {
    const char* nombre;
    Consulta consulta;
  };
  const Caso casos[] = {
      {"Articulos", Articulos::ConsultaDeBusqueda(2)},
      {"Medidas", Medidas::ConsultaDeBusqueda()},
      {"Usuarios", Usuarios::ConsultaDeBusqueda()},
      {"CondicionesDePago", CondicionesDePago::ConsultaDeBusqueda()},
      {"FormasDePago", FormasDePago::ConsultaDeBusqueda()},
      {"Uso_CFDI", Uso_CFDI::ConsultaDeBusqueda()},
      {"RegimenFiscal", RegimenFiscal::ConsultaDeBusqueda()},
      {"Clientes", Clientes::ConsultaDeBusqueda()},
      {"CP", CP::ConsultaDeBusqueda()},
      {"Claves_Productos_Servicios", Claves_Productos_Servicios::ConsultaDeBusqueda()},
      {"Claves_Unidades_Medidas", Claves_Unidades_Medidas::ConsultaDeBusqueda()},
      {"Metodos_de_Pago", Metodos_de_Pago::ConsultaDeBusqueda()},
      {"Tipos_Relacion", Tipos_Relacion::ConsultaDeBusqueda()},
      {"Recibo: formas de pago", ConsultasRecibo::BusquedaDeFormasDePago()},
      {"Recibo: formas de pago del sustituto", ConsultasRecibo::BusquedaDeFormasDePagoSustituto()},
      {"Recibo: clientes", ConsultasRecibo::BusquedaDeClientes()},
      {"Nota de crédito: formas de pago", ConsultasNotaDeCredito::FormasDePago()},
      {"Nota de crédito: clientes", ConsultasNotaDeCredito::Clientes()},
      {"SAT: usos", CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::UsoCFDI)},
      {"SAT: regímenes", CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::RegimenFiscal)},
      {"SAT: claves de productos", CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::ClavesProductosServicios)},
      {"SAT: claves de unidades", CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::ClavesUnidadesMedidas)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const bool alReves = !c.consulta.inversa.isEmpty() || !InvertirOrden(c.consulta.sentencia).isEmpty();
    EXPECT_TRUE(alReves) << c.consulta.sentencia.toStdString();
    const int total = ContarFilas(c.consulta);
    if (total <= 0) continue;
    const int n = qMin(total, 3);
    EXPECT_EQ(Filas(TramoDeConsulta(c.consulta, total - n, n, total)), Filas(TramoDeConsulta(c.consulta, total - n, n)));
  }
  // Of the articles, the tie of three goes by Id: worked from the order (code, name, Id).
  const Consulta articulos = Articulos::ConsultaDeBusqueda(2);
  const int total = ContarFilas(articulos);
  ASSERT_GE(total, 3);
  const Recordset r = TramoDeConsulta(articulos, total - 3, 3, total);
  QStringList ids;
  for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
  EXPECT_EQ(ids, QStringList({"900", "901", "902"}));
}

// The articles' search window over 1,000 and 5,000 articles: Ctrl+End shows the last articles of
// the list's order (code, name, Id) and Aceptar chooses the last one, for the same SQLite steps
// give or take a page: the rows before the last page are never walked.
TEST_F(BusquedasDesdeElFinal, ControlFinEnLaBusquedaDeArticulosNoRecorreLaLista) {
  // Article i has the code P(n - i) / 2 (integer halves), so two articles share each code, the
  // highest Ids the first codes; its name is its code's. The list ends in the code (n - 1) / 2,
  // of articles 1 and 2, and before it the code of articles 3 and 4: the last four rows are, in
  // order, the Ids 3, 4, 1, 2.
  const auto cargar = [&](int n) {
    SqlDirecto(ruta_, QStringLiteral("DELETE FROM Articulos;"
                                     "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                     "INSERT INTO Articulos (Id, Codigo, Articulo, Precio, IVA) SELECT i, "
                                     "printf('P%05d', (%1 - i) / 2), printf('Artículo %05d', (%1 - i) / 2), 100000, 16000 "
                                     "FROM k;")
                          .arg(n));
  };
  struct Medida {
    qint64 pasos = -1;
    QStringList ultimas;
    QString codigoFinal;
  };
  const auto medir = [&](int n) {
    cargar(n);
    Medida m;
    SentenciasSqlite sentencias;
    GestorBD = std::make_unique<ManejadorBD>(ruta_);
    const auto pasos = [&] { return sentencias.PasosDelPrograma(); };
    AlMostrarModal([&](QDialog& d) {
      Grilla* g = GrillaPintada(d);
      const qint64 antes = pasos();
      ControlFin(d, *g);
      (void)d.grab();
      m.pasos = pasos() - antes;
      EXPECT_EQ(g->FilaActual(), n);
      for (int f = n - 3; f <= n; ++f) m.ultimas << g->Texto(f, 1);
      m.codigoFinal = g->Texto(n, 2);
      Pulsar(d, 0);
    });
    const std::optional<qint32> id = MostrarBusqueda(QStringLiteral("Búsqueda de Articulos"), Articulos::ConsultaDeBusqueda(2),
                                                     {QStringLiteral("Código"), QStringLiteral("Artículo")}, {1500, 3000});
    EXPECT_EQ(id, std::optional<qint32>(2)) << n;
    GestorBD.reset();
    GestorBD = std::make_unique<ManejadorBD>(ruta_);
    return m;
  };
  const Medida mil = medir(1000);
  const Medida cincoMil = medir(5000);
  EXPECT_EQ(mil.ultimas, QStringList({"3", "4", "1", "2"}));
  EXPECT_EQ(cincoMil.ultimas, QStringList({"3", "4", "1", "2"}));
  EXPECT_EQ(mil.codigoFinal, QStringLiteral("P00499"));
  EXPECT_EQ(cincoMil.codigoFinal, QStringLiteral("P02499"));
  ASSERT_GT(mil.pasos, 0);
  EXPECT_LE(static_cast<double>(cincoMil.pasos), 1.5 * static_cast<double>(mil.pasos) + 500)
      << mil.pasos << " -> " << cincoMil.pasos << " pasos";
}

// A page next to rows read before is read on from them: scrolling up from the end, down from the
// start, or both ways from a row in the middle, in pages of any size, gives the list's rows as the
// whole query gives them, for every search. The lists hold ties, names missing (they come first in
// the order) and customers with nothing to collect.
TEST_F(BusquedasDesdeElFinal, CadaPaginaJuntoAOtraLeidaEsLaDeLaLista) {
  SqlDirecto(ruta_, QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                        "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT 1000 + i, printf('C%03d', i % 97), "
                        "CASE WHEN i % 50 = 0 THEN NULL ELSE printf('%03d Cliente', i % 61) END, printf('XAX%06d', i) FROM n;"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                        "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, "
                        "Status, UUID) SELECT 5000 + i, 1000 + i, '2026-03-02 10:00:00', 'FACTURA', 'A', i, 1000, "
                        "CASE WHEN i % 3 = 0 THEN 1000 ELSE 0 END, CASE WHEN i % 3 = 0 THEN 0 ELSE 1000 END, 'ACTIVO', "
                        "'u' || i FROM n;"
                        "INSERT INTO Articulos (Id, Codigo, Articulo) VALUES (901, 'Z1', 'Tornillo'), (900, 'Z1', 'Tornillo');"));
  struct Caso {
    const char* nombre;
    Consulta consulta;
  };
  const Consulta ventas = ConsultasVenta::BusquedaDeVentas(2);
  const Caso casos[] = {
      {"Clientes", Clientes::ConsultaDeBusqueda()},
      {"Recibo: clientes", ConsultasRecibo::BusquedaDeClientes()},
      {"Nota de crédito: clientes", ConsultasNotaDeCredito::Clientes()},
      {"Ventas", ventas},
      {"Ventas de los clientes con 'cliente'", FiltrarConsulta(ventas, 7, 2, QStringLiteral("cliente"))},
      {"Ventas con '1' en el total", FiltrarConsulta(ventas, 7, 6, QStringLiteral("1"))},
      {"Articulos", Articulos::ConsultaDeBusqueda(2)},
      {"Usuarios", Usuarios::ConsultaDeBusqueda()},
      {"SAT: usos", CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::UsoCFDI)},
  };
  const auto todas = [](const Consulta& c) {
    Conexion con(*GestorBD);
    return Filas(GestorBD->RetornarDatos(c.sentencia, c.parametros));
  };
  int porClave = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QStringList lista = todas(c.consulta);
    const int total = static_cast<int>(lista.size());
    ASSERT_EQ(ContarFilas(c.consulta), total);
    // Read a row at a time too: small lists.
    ASSERT_LT(total, 3000);
    if (total == 0) continue;
    for (const int pagina : {1, 37, 256}) {
      SCOPED_TRACE(pagina);
      // Up from the end.
      {
        PaginasDeConsulta p(c.consulta, total);
        porClave += p.PorClave() ? 1 : 0;
        std::vector<QStringList> paginas;
        for (int hasta = total; hasta > 0; hasta -= pagina) {
          const int desde = std::max(0, hasta - pagina);
          paginas.push_back(Filas(p.Tramo(desde, hasta - desde)));
        }
        QStringList leidas;
        for (auto it = paginas.rbegin(); it != paginas.rend(); ++it) leidas += *it;
        EXPECT_EQ(leidas, lista);
      }
      // Down from the start.
      {
        PaginasDeConsulta p(c.consulta, total);
        QStringList leidas;
        for (int desde = 0; desde < total; desde += pagina) leidas += Filas(p.Tramo(desde, pagina));
        EXPECT_EQ(leidas, lista);
      }
      // From a row in the middle, down then up.
      {
        PaginasDeConsulta p(c.consulta, total);
        const int medio = total / 3;
        QStringList abajo;
        std::vector<QStringList> arriba;
        for (int desde = medio; desde < total; desde += pagina) abajo += Filas(p.Tramo(desde, pagina));
        for (int hasta = medio; hasta > 0; hasta -= pagina) {
          const int desde = std::max(0, hasta - pagina);
          arriba.push_back(Filas(p.Tramo(desde, hasta - desde)));
        }
        QStringList leidas;
        for (auto it = arriba.rbegin(); it != arriba.rend(); ++it) leidas += *it;
        EXPECT_EQ(leidas + abajo, lista);
      }
    }
  }
  // The customers' list, the sales' (whole and by customer) by Id and the payment window's by name
  // and Id are read on by their order's values.
  EXPECT_GE(porClave, 3 * 4);
  EXPECT_TRUE(PaginasDeConsulta(Clientes::ConsultaDeBusqueda(), 1).PorClave());
  EXPECT_TRUE(PaginasDeConsulta(ConsultasRecibo::BusquedaDeClientes(), 1).PorClave());
  EXPECT_TRUE(PaginasDeConsulta(ventas, 1).PorClave());
}

// Scrolling a search window up from its end, a page at a time: each page is read on from the one
// below it, for the steps of a page, however far from the end; the rows shown are the list's.
TEST_F(BusquedasDesdeElFinal, SubirDesdeElFinalCuestaUnaPaginaPorPagina) {
  SqlDirecto(ruta_, QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                        "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) SELECT 1000 + i, printf('C%05d', i), "
                        "printf('Cliente %05d', i * 7919 % 6007), printf('XAX%06d', i) FROM n;"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                        "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, "
                        "Status, UUID) SELECT 9000 + i, 1000 + i, '2026-03-02 10:00:00', 'FACTURA', 'A', i, 1000, 0, "
                        "1000, 'ACTIVO', 'u' || i FROM n;"));
  const auto Ids = [](const Recordset& r) {
    QStringList ids;
    for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
    return ids;
  };
  struct Lista {
    const char* nombre;
    const char* titulo;
    Consulta consulta;
    QStringList columnas;
    std::vector<int> anchos;
  };
  const Lista listas[] = {
      {"Ventas", "Búsqueda de Ventas", ConsultasVenta::BusquedaDeVentas(2),
       {QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"), QStringLiteral("Comprobante"),
        QStringLiteral("Folio"), QStringLiteral("Total")},
       {1000, 2000, 1500, 1500, 1000, 1000}},
      {"Recibo: clientes", "Búsqueda de Clientes", ConsultasRecibo::BusquedaDeClientes(),
       {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")},
       {1000, 3000, 1500}},
  };
  for (const Lista& l : listas) {
    SCOPED_TRACE(l.nombre);
    QStringList lista;
    {
      Conexion con(*GestorBD);
      lista = Ids(GestorBD->RetornarDatos(l.consulta.sentencia, l.consulta.parametros));
    }
    const int n = static_cast<int>(lista.size());
    ASSERT_EQ(n, 6000);
    std::vector<qint64> pasos;
    SentenciasSqlite sentencias;
    AlMostrarModal([&](QDialog& d) {
      Grilla* g = GrillaPintada(d);
      ControlFin(d, *g);
      // Up a page of the list at a time, its top row shown and read (once painted, or when the
      // grid is asked for its text): each step reaches a page not read before.
      for (int arriba = n - 256; arriba > n - 256 * 16; arriba -= 256) {
        const qint64 antes = sentencias.PasosDelPrograma();
        g->setFilaSuperior(arriba);
        (void)d.grab();
        QApplication::processEvents();
        (void)d.grab();
        for (int f = arriba; f < arriba + 5; ++f) EXPECT_EQ(g->Texto(f, 1), lista[f - 1]) << f;
        pasos.push_back(sentencias.PasosDelPrograma() - antes);
      }
      Pulsar(d, 1);
    });
    (void)MostrarBusqueda(QString::fromUtf8(l.titulo), l.consulta, l.columnas, l.anchos);
    ASSERT_EQ(pasos.size(), 15u);
    ASSERT_GT(pasos.front(), 0);
    // Each page above the end costs what the first one did: none counts the rows below it.
    for (size_t i = 0; i < pasos.size(); ++i) EXPECT_GT(pasos[i], 0) << i;
    for (size_t i = 0; i < pasos.size(); ++i)
      EXPECT_LE(static_cast<double>(pasos[i]), 1.5 * static_cast<double>(pasos.front()) + 500) << i << ": " << pasos[i];
  }
}

} // namespace
