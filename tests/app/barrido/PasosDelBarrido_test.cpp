// Every statement the sweep's actions run (support/Barrido.h: every window of the main window's
// menus and toolbar, every action a clerk can take in it) does no more work with five thousand
// sales than with a thousand, beyond the rows it gives: a list, a count or a check reads an index
// and the rows it shows, never the documents before them. A statement that must read every row
// of a period (a report's sums over the dates asked) is named below with its reason.
// Real SQLite files made by the benchmarks' generator; the program's own statements as it runs
// them, their work counted in SQLite's virtual machine steps.
#include "bench/DatosDeEmisor.h"
#include "support/Barrido.h"
#include "support/EntornoPrueba.h"

#include "admin/gui/Arranque.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/frmMain.h"

#include <functional>
#include <vector>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <iostream>
#include <memory>
#include <set>

namespace {

// Statements that must read every row of what they are asked for, with the reason.
struct Permitida {
  const char* patron;  // a regular expression over the statement's text
  const char* razon;
};
const Permitida kLeenElPeriodo[] = {
    {"^PRAGMA |sqlite_|^ANALYZE", "the program's own upkeep of the file (statistics, checks), not a clerk's action"},
    {"^SELECT count\\(\\*\\), sum\\(CASE WHEN ifnull\\(Ventas\\.Cotizacion",
     "Resumen de Ventas: the count and totals of every sale of the dates asked, shown under the list"},
    {"^SELECT ifnull\\(nullif\\(trim\\(Ventas\\.Moneda\\), ''\\), 'MN'\\) AS MonedaDoc, sum\\(",
     "a customer's account (Cuentas por Cobrar): its totals per currency are sums over every document of the "
     "customer"},
    {"^SELECT Id, Fecha, Comprobante, Serie, Folio, SubTotal1, Descuento, SubTotalFinal, Iva, Total, Pagado, Total_NC, "
     "Saldo, Status, ifnull\\(nullif",
     "a customer's account exported or printed: every document of the customer is on the paper"},
    {"^SELECT Ventas\\.Fecha, Clientes\\.Codigo, Clientes\\.Cliente, Ventas\\.Comprobante",
     "Ventas por Clientes exported or printed: every sale of the dates asked is on the paper"},
    {"^SELECT Ventas\\.Fecha, Ventas_Detalles\\.Codigo, Ventas_Detalles\\.ClaveProdServ",
     "Artículos Vendidos exported or printed: every line sold in the dates asked is on the paper"},
    {"^SELECT Ventas\\.Id, Ventas\\.Fecha, Ventas\\.Comprobante \\|\\| ' ' \\|\\| ifnull\\(Ventas\\.Serie",
     "Resumen de Ventas exported or printed: every sale of the dates asked is on the paper"},
    {"FROM VentasPorDia WHERE contiene_texto\\((Dia|Comprobante), \\?2?\\)",
     "Búsqueda de Ventas (a key in the date or kind box) and the receipt and credit-note invoice searches (a key in "
     "the date box) read one row per day and kind that has sales (at most two kinds on 365 days a year): it follows "
     "the years the file spans, not the sales (the 1,000 sales of the smaller file leave some of the four years' days "
     "without one)"},
    {"^(WITH filas_filtradas\\(c0,c1,c2\\) AS \\()?SELECT Clientes\\.Id AS Id, Clientes\\.Cliente AS Cliente, Clientes\\.RFC "
     "AS RFC FROM ClientesPorAcreditar [^;]*(ClientesPorAcreditar\\.Id_Cliente|contiene_texto\\(c[12], \\?\\))$",
     "the credit-note window's customer search printed: every customer it shows is on the paper, and they are the "
     "customers with an invoice left to credit"},
};

// Statements known to still grow with the documents: not yet index-backed, left for a later round.
// They are printed on every run, never passed over in silence; the rest of the sweep must not grow.
const std::vector<Permitida> kTodaviaCrecen = {};

// A list's length for its scroll bar, counted through indexes alone (every step of its plan a
// SEARCH): its work follows the rows of the list it sizes, never the rest of the file.
bool CuentaPorIndices(const QString& ruta, const QString& sql) {
  if (!sql.startsWith(QStringLiteral("SELECT count(*) FROM"), Qt::CaseInsensitive)) return false;
  const QStringList plan = SentenciasSqlite::Plan(ruta, sql);
  if (plan.isEmpty()) return false;
  for (const QString& paso : plan)
    if (paso.startsWith(QStringLiteral("SCAN")) || paso.startsWith(QStringLiteral("<error")) ||
        paso.contains(QStringLiteral("TEMP B-TREE")))
      return false;
  return true;
}

// What one sweep of a menu recorded, by statement: steps, rows and the first action that ran it.
struct Registro {
  qint64 pasos = 0, filas = 0;
  QString donde;
};

class PasosDelBarridoTest : public EntornoPrueba {
protected:
  static void SetUpTestSuite() {
    carpeta_ = new QTemporaryDir;
    for (int n : {1000, 5000})
      ASSERT_TRUE(DatosDeEmisor::Crear(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"),
                                       carpeta_->filePath(QStringLiteral("ventas%1.db").arg(n)), n));
  }
  static void TearDownTestSuite() {
    delete carpeta_;
    carpeta_ = nullptr;
  }
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    static bool registrado = false;
    if (!registrado) RegistrarArranque();
    registrado = true;
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }

  // The sweep of `menu`'s windows on a copy of the file of `ventas` sales.
  std::map<QString, Registro> Barrer(const QString& menu, int ventas) {
    std::map<QString, Registro> r;
    Correr([&](const Barrido& b) { return b.Entradas(menu); }, ventas, [&](const Barrido::Accion& a) {
      for (const auto& [sql, pasos] : a.pasos) {
        Registro& x = r[sql];
        x.pasos += pasos;
        if (x.donde.isEmpty()) x.donde = a.ventana + QStringLiteral(" / ") + a.accion;
      }
      for (const auto& [sql, filas] : a.filas) r[sql].filas += filas;
    });
    return r;
  }

  // The sweep of the entries `cuales` gives on a copy of the file of `ventas` sales, each action
  // handed to `cada`.
  void Correr(const std::function<QStringList(const Barrido&)>& cuales, int ventas, const Barrido::AlTerminar& cada) {
    const QString ruta = Ruta(ventas);
    QFile::remove(ruta);
    EXPECT_TRUE(QFile::copy(carpeta_->filePath(QStringLiteral("ventas%1.db").arg(ventas)), ruta));
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    SentenciasSqlite sentencias;
    RutaBD = ruta;
    GestorBD = std::make_unique<ManejadorBD>(RutaBD);
    TituloSistema = TituloDelSistema();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    CargarConfiguracion();
    CarpetaComprobantes = Datos() + QStringLiteral("/comprobantes");
    QDir().mkpath(CarpetaComprobantes);
    UsuarioActual = std::make_unique<Usuarios>();
    EXPECT_TRUE(UsuarioActual->Cargar(1));
    frmMain& principal = frmMain::Instancia();
    principal.show();
    Barrido barrido(principal, sentencias, Datos(), cada);
    const QStringList entradas = cuales(barrido);
    EXPECT_FALSE(entradas.isEmpty());
    for (const QString& e : entradas) barrido.Barrer(e);
    frmMain::Descargar();
    GestorBD.reset();
    UsuarioActual.reset();
  }

  QString Ruta(int ventas) const { return Datos() + QStringLiteral("/barrido%1.db").arg(ventas); }

  // The statements whose work grew with the documents beyond the rows they gave, each with where
  // it ran and its steps and rows at both sizes; those of `kTodaviaCrecen` go to `conocidas` instead.
  QStringList Crecen(const QString& menu, QStringList& conocidas) {
    const auto mil = Barrer(menu, 1000);
    const auto cincoMil = Barrer(menu, 5000);
    EXPECT_FALSE(mil.empty());
    QStringList r;
    for (const auto& [sql, b] : cincoMil) {
      const auto it = mil.find(sql);
      if (it == mil.end()) continue;
      const Registro& a = it->second;
      bool permitida = false;
      for (const Permitida& p : kLeenElPeriodo)
        if (QRegularExpression(QString::fromUtf8(p.patron)).match(sql).hasMatch()) permitida = true;
      if (permitida || CuentaPorIndices(Ruta(5000), sql)) continue;
      bool conocida = false;
      for (const Permitida& p : kTodaviaCrecen)
        if (QRegularExpression(QString::fromUtf8(p.patron)).match(sql).hasMatch()) conocida = true;
      // Each row given may cost what it cost with a thousand sales; the rest is read through an
      // index whatever the file holds, give or take the half of it and a few hundred steps.
      const double porFila = a.filas > 0 ? static_cast<double>(a.pasos) / static_cast<double>(a.filas) : 100.0;
      const double permitido =
          1.5 * (static_cast<double>(a.pasos) + porFila * static_cast<double>(std::max<qint64>(0, b.filas - a.filas))) + 500;
      // A list hands its view the rows it shows, a page at a time: rows by the thousand that grow
      // with the documents are a list read whole. A page bounded by its own LIMIT gives at most a
      // page each time it runs (its rows are summed over the sweep's runs); its steps are still
      // judged below.
      const bool pagina = sql.endsWith(QStringLiteral(" LIMIT ? OFFSET ?"));
      QStringList& lista = conocida ? conocidas : r;
      if (!pagina && b.filas > 200 && b.filas > 2 * a.filas)
        lista << QStringLiteral("%1: %2 -> %3 filas leídas de una vez: %4")
                 .arg(b.donde)
                 .arg(a.filas)
                 .arg(b.filas)
                 .arg(sql.simplified().left(400));
      else if (static_cast<double>(b.pasos) > permitido)
        lista << QStringLiteral("%1: %2 -> %3 pasos, %4 -> %5 filas: %6")
                 .arg(b.donde)
                 .arg(a.pasos)
                 .arg(b.pasos)
                 .arg(a.filas)
                 .arg(b.filas)
                 .arg(sql.simplified().left(400));
    }
    return r;
  }

  // Each list's last row reached (Ctrl+End in it), by window and list: its steps and rows at each
  // size, summed over the action's statements.
  struct Final {
    qint64 pasos = 0, filas = 0;
  };
  std::map<QString, Final> Finales(const QString& menu, int ventas) {
    std::map<QString, Final> r;
    Correr([&](const Barrido& b) { return b.Entradas(menu); }, ventas, [&](const Barrido::Accion& a) {
      if (!a.accion.startsWith(QStringLiteral("última fila de "))) return;
      Final& f = r[a.ventana + QStringLiteral(" / ") + a.accion];
      for (const auto& [sql, pasos] : a.pasos)
        if (!Mantenimiento(sql)) f.pasos += pasos;
      for (const auto& [sql, filas] : a.filas)
        if (!Mantenimiento(sql)) f.filas += filas;
    });
    return r;
  }
  static bool Mantenimiento(const QString& sql) {
    return QRegularExpression(QString::fromUtf8(kLeenElPeriodo[0].patron)).match(sql).hasMatch();
  }

  static QTemporaryDir* carpeta_;
};
QTemporaryDir* PasosDelBarridoTest::carpeta_ = nullptr;

// Each action carries the reads it caused: a list reads the rows it shows once it is painted, after
// the action that scrolled it. Ventas por Clientes lists the 5,000 sales, more than its first
// pages hold: moving to its last row reads the rows shown there, and the key typed next in the
// file-name box of its export (which filters nothing) reads nothing.
TEST_F(PasosDelBarridoTest, CadaAccionLlevaLasLecturasQueCausa) {
  std::map<QString, qint64> porAccion;
  Correr([](const Barrido&) { return QStringList{QStringLiteral("VentasPorClientes")}; }, 5000,
         [&](const Barrido::Accion& a) {
           qint64 n = 0;
           for (const auto& [sql, pasos] : a.pasos) n += pasos;
           porAccion[a.accion] += n;
         });
  ASSERT_TRUE(porAccion.count(QStringLiteral("tecla en txtArchivo")));
  ASSERT_TRUE(porAccion.count(QStringLiteral("última fila de vsGrilla")));
  EXPECT_EQ(porAccion[QStringLiteral("tecla en txtArchivo")], 0);
  EXPECT_GT(porAccion[QStringLiteral("última fila de vsGrilla")], 0);
}

// One test per menu of the menu bar and one for the toolbar, so each stays short.
class PasosDelBarridoPorMenu : public PasosDelBarridoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PasosDelBarridoPorMenu, NingunaSentenciaCreceConLosDocumentosMasAllaDeLasFilasQueDa) {
  QStringList conocidas;
  const QStringList crecen = Crecen(QString::fromLatin1(GetParam()), conocidas);
  if (!conocidas.isEmpty())
    std::cout << conocidas.size() << " sentencias que todavía crecen (conocidas):\n"
              << conocidas.join(u'\n').toStdString() << std::endl;
  EXPECT_TRUE(crecen.isEmpty()) << crecen.size() << " sentencias:\n" << crecen.join(u'\n').toStdString();
}

// Reaching a list's last row reads the rows shown there from the list's end, never the rows before
// them: the whole action costs with five thousand sales what it costs with a thousand, but for
// the rows it reads (the last page holds fewer or more rows as the length falls). The statements'
// rule above sums each statement over the sweep, where the same page's statement read at the
// list's start hides one read by OFFSET from the start at its end; this one judges the action.
TEST_P(PasosDelBarridoPorMenu, LaUltimaFilaDeUnaListaCuestaLoMismoConMasDocumentos) {
  const QString menu = QString::fromLatin1(GetParam());
  const auto mil = Finales(menu, 1000);
  const auto cincoMil = Finales(menu, 5000);
  QStringList crecen;
  for (const auto& [donde, b] : cincoMil) {
    const auto it = mil.find(donde);
    const Final a = it == mil.end() ? Final{} : it->second;
    const double porFila = a.filas > 0 ? static_cast<double>(a.pasos) / static_cast<double>(a.filas) : 100.0;
    const double permitido =
        1.5 * (static_cast<double>(a.pasos) + porFila * static_cast<double>(std::max<qint64>(0, b.filas - a.filas))) + 500;
    if (static_cast<double>(b.pasos) > permitido)
      crecen << QStringLiteral("%1: %2 -> %3 pasos, %4 -> %5 filas").arg(donde).arg(a.pasos).arg(b.pasos).arg(a.filas).arg(b.filas);
  }
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Menus, PasosDelBarridoPorMenu,
                         ::testing::Values("Archivo", "Ventas", "Tresval", "Reportes", "Help", "Toolbar1"));

} // namespace
