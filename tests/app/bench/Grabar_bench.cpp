// A record's save at years of sales: a customer and a sale saved through their record class (an
// UPDATE that reaches the row only while every column still holds what was read, in a write
// transaction), beside the plain "UPDATE ... WHERE Id = ?" of the same values that a save of a
// single-user file would run, on the same row of the same database, alternated, the same number
// of times. Prints medians and the ratio. A sales note of 50 lines is saved the same way beside
// the unchecked UPDATE, DELETE and INSERTs of its row and lines; then Timbrar's folio take on a
// note of 50 lines, with and without its check of the note as the window read it (MedirTimbrado).
// The database holds an issuer's data (DatosDeEmisor.h) of
// 100,000 sales, 1,000,000 with --ventas=1000000 (about three minutes to generate and 3 GB).
// Last, the writes of a sale's life (saved, stamped, a receipt, a credit note, deleted) with and
// without the triggers that keep the sales' counts and sums (MedirDisparadores).
//   quenta_grabar_bench [--ventas=100000] [--veces=200] [--base=FILE] [--disparadores]
//   (--base keeps the generated database at FILE and uses it again when it is there;
//   --disparadores measures the triggers alone)
#include "support/MensajesGuion.h"
#include "DatosDeEmisor.h"

#include "core/ManejadorBD.h"
#include "issuing/CFDI.h"
#include "masterdata/Clientes.h"
#include "collections/ConsultasRecibo.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "sales/TimbradoDeVenta.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The record's values, for the plain statement.
template <class Registro>
struct Abierto : Registro {
  using EntidadBD::Campo;
};

double Mediana(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double Ms(const std::function<bool()>& f, bool& bien) {
  const auto a = std::chrono::steady_clock::now();
  bien = f() && bien;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// The save of a single-user file: every column written by Id, in the statement's own transaction.
template <class Registro>
bool GrabarSinCondicion(const Abierto<Registro>& r) {
  QStringList asignaciones;
  Parametros p;
  const EntidadBD::Tabla& tabla = Registro::TablaBD();
  for (size_t i = 0; i < tabla.columnas.size(); ++i) {
    asignaciones << QString::fromLatin1(tabla.columnas[i].nombre) + QStringLiteral(" = ?");
    p.push_back(r.Campo(static_cast<int>(i)));
  }
  p.push_back(static_cast<qint64>(r.Id()));
  Conexion c(*GestorBD);
  return GestorBD->EjecutarEnFila(QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?")
                                      .arg(QLatin1String(tabla.nombre), asignaciones.join(QStringLiteral(", "))),
                                  p);
}

// Alternates the record's save and the plain one `veces` times each, on row `id`, each save
// changing the notes so that every one writes; prints the medians and their ratio.
template <class Registro>
bool Medir(const char* que, qint32 id, int veces, void (Registro::*notas)(QString)) {
  Abierto<Registro> r;
  if (!r.Cargar(id)) return false;
  std::vector<double> condicionada, plana;
  bool bien = true;
  for (int i = 0; i < veces; ++i) {
    (r.*notas)(QStringLiteral("nota %1").arg(i));
    condicionada.push_back(Ms([&] { return r.Grabar(); }, bien));
    (r.*notas)(QStringLiteral("plana %1").arg(i));
    plana.push_back(Ms([&] { return GrabarSinCondicion<Registro>(r); }, bien));
    // The plain save wrote what the record did not read: read again, as a window would.
    if (!r.Cargar(id)) return false;
  }
  if (!bien) return false;
  const double c = Mediana(condicionada), p = Mediana(plana);
  std::printf("%-34s save %8.3f ms   plain UPDATE by Id %8.3f ms   ratio %6.3f\n", que, c, p, c / p);
  return true;
}

// A sales note of `kLineas` lines saved with every line given anew (GrabarConLineas: the row's
// conditioned UPDATE, its lines compared with those the window read, then deleted and inserted
// anew, in one write transaction; the most a save of the window writes), beside the unchecked save of a single-user file: the row's
// "UPDATE ... WHERE Id = ?", the lines' DELETE and the same INSERTs, in one transaction. Alternated,
// each save changing the notes; prints the medians and their ratio, and beside the same save with
// no lines noted (its row checked, its lines not).
constexpr int kLineas = 50;

bool GrabarLineasSinCondicion(const Abierto<Ventas>& r, std::vector<Ventas_Detalles>& lineas) {
  Transaccion t(*GestorBD);
  if (!t.Activa() || !GrabarSinCondicion<Ventas>(r)) return false;
  if (!t.Ejecutar(QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = ?"), {static_cast<qint64>(r.Id())}))
    return false;
  for (Ventas_Detalles& l : lineas) {
    l.setId_Venta(r.Id());
    if (!l.Insertar()) return false;
  }
  return t.Confirmar();
}

bool MedirConLineas(qint32 id, int veces) {
  std::vector<Ventas_Detalles> modelo(kLineas);
  for (int i = 0; i < kLineas; ++i) {
    Ventas_Detalles& l = modelo[static_cast<size_t>(i)];
    l.setcodigo(QStringLiteral("ART%1").arg(i));
    l.setClaveProdServ(QStringLiteral("31161500"));
    l.setClaveUnidad(QStringLiteral("H87"));
    l.setUnidad(QStringLiteral("PZA"));
    l.setarticulo(QStringLiteral("ARTICULO NUMERO %1 DE LA NOTA").arg(i));
    l.setprecio(Moneda::DesdeEntero(100 + i));
    l.setCantidad(1.5);
    l.setsubtotal1(Moneda::DesdeEntero(150 + i));
    l.setSubTotalFinal(Moneda::DesdeEntero(150 + i));
    l.setIVA(Moneda::DesdeEntero(24));
    l.setTotal(Moneda::DesdeEntero(174 + i));
  }
  Abierto<Ventas> r;
  if (!r.Cargar(id)) return false;
  // The note takes its 50 lines first; each round then reads the row and lines again, as a window.
  r.AnotarLineasLeidas(r.Lineas());
  std::vector<Ventas_Detalles> lineas = modelo;
  if (!r.GrabarConLineas(lineas)) return false;
  std::vector<double> condicionada, sinLineas, plana;
  bool bien = true;
  for (int i = 0; i < veces; ++i) {
    if (!r.Cargar(id)) return false;
    r.AnotarLineasLeidas(r.Lineas());
    r.setNotas(QStringLiteral("nota %1").arg(i));
    lineas = modelo;
    condicionada.push_back(Ms([&] { return r.GrabarConLineas(lineas); }, bien));
    // The same save with no lines noted: the row checked, the lines not.
    if (!r.Cargar(id)) return false;
    r.setNotas(QStringLiteral("fila %1").arg(i));
    lineas = modelo;
    sinLineas.push_back(Ms([&] { return r.GrabarConLineas(lineas); }, bien));
    r.setNotas(QStringLiteral("plana %1").arg(i));
    lineas = modelo;
    plana.push_back(Ms([&] { return GrabarLineasSinCondicion(r, lineas); }, bien));
  }
  if (!bien) return false;
  const double c = Mediana(condicionada), f = Mediana(sinLineas), p = Mediana(plana);
  std::printf("%-34s save %8.3f ms   unchecked row and lines %8.3f ms   ratio %6.3f\n", "sale with 50 lines", c, p, c / p);
  std::printf("%-34s save %8.3f ms   its row checked alone   %8.3f ms   ratio %6.3f\n", "", c, f, c / f);
  return true;
}

// Timbrar's step before the provider on a note of 50 lines: the write transaction that takes the
// invoice folio and gives the note its series, folio and job text, as the stamping prepares it
// (rolled back here, so that every round meets the same note), with and without the check that
// the note, row and lines, is still as the window read it. Alternated `veces` times each; prints
// the medians and their ratio.
bool MedirTimbrado(qint32 id, int veces) {
  Ventas nota;
  if (!nota.Cargar(id)) return false;
  std::vector<Ventas_Detalles> lineas(50);
  for (size_t i = 0; i < lineas.size(); ++i) {
    Ventas_Detalles& l = lineas[i];
    l.setcodigo(QStringLiteral("ART%1").arg(i, 4, 10, QChar(u'0')));
    l.setClaveProdServ(QStringLiteral("31161500"));
    l.setClaveUnidad(QStringLiteral("H87"));
    l.setUnidad(QStringLiteral("PZA"));
    l.setarticulo(QStringLiteral("Artículo de ferretería %1").arg(i));
    l.setprecio(Moneda::DesdeEntero(10));
    l.setCantidad(2);
    l.setsubtotal1(Moneda::DesdeEntero(20));
    l.setSubTotalFinal(Moneda::DesdeEntero(20));
    l.setIVA(Moneda::DesdeDiezmilesimos(32000));
    l.setTotal(Moneda::DesdeDiezmilesimos(232000));
  }
  if (!nota.GrabarConLineas(lineas) || !nota.Cargar(id)) return false;
  // The window's read: the row and its lines.
  const std::vector<Ventas_Detalles> leidas = nota.Lineas();
  if (leidas.size() != 50) return false;
  auto preparar = [&](bool comprobar) {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    if (comprobar && (!nota.ComoSeLeyo() || !nota.LineasComoSeLeyeron(leidas))) return false;
    Ventas v;
    if (!v.Cargar(id)) return false;
    v.setSerie(QStringLiteral("A"));
    v.setFolio(SiguienteFolioFactura(QStringLiteral("A"), id));
    if (!v.Grabar()) return false;
    const QString texto = ArmarIniFactura(id);
    v.setArchivoTXT(texto);
    return !texto.isEmpty() && v.Grabar();
  };
  // The check alone, in a write transaction of its own.
  auto comprobar = [&] {
    Transaccion t(*GestorBD);
    return t.Activa() && nota.ComoSeLeyo() && nota.LineasComoSeLeyeron(leidas);
  };
  std::vector<double> con, sin, sola;
  bool bien = true;
  for (int i = 0; i < veces; ++i) {
    // Each goes first every other round: the first of a pair meets colder caches.
    if (i % 2 == 0) {
      con.push_back(Ms([&] { return preparar(true); }, bien));
      sin.push_back(Ms([&] { return preparar(false); }, bien));
    } else {
      sin.push_back(Ms([&] { return preparar(false); }, bien));
      con.push_back(Ms([&] { return preparar(true); }, bien));
    }
    sola.push_back(Ms(comprobar, bien));
  }
  if (!bien) return false;
  const double c = Mediana(con), p = Mediana(sin);
  std::printf("%-34s checked %8.3f ms   unchecked %8.3f ms   ratio %6.3f   (the check alone %.3f ms)\n",
              "Timbrar's folio take (50 lines)", c, p, c / p, Mediana(sola));
  return true;
}

// The triggers that keep the sales' counts and sums (by customer, by day, the search's text
// index, each customer's documents and balances) and the guards of their Ids: the reference file
// is a copy without them. The monthly sums, older, are kept in both.
constexpr const char* kDisparadoresGuardados =
    "SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name GLOB 'VentasPorCliente_*' OR "
    "name GLOB '*_Conteos_*' OR name GLOB '*_PorDia_*' OR name GLOB 'Ventas_Textos_*' OR name GLOB 'ConteosDelCliente_*' "
    "OR name GLOB 'SaldosPorCobrar_*' OR name GLOB 'TotalesPorCobrar_*' OR name GLOB '*_IdOcupado*' OR "
    "name GLOB 'Clientes_Reemplazo*')";

bool QuitarDisparadores(const QString& ruta, int* quitados) {
  ManejadorBD bd(ruta);
  Conexion c(bd);
  const Recordset r = bd.RetornarDatos(QString::fromLatin1(kDisparadoresGuardados));
  *quitados = r.Filas();
  for (int i = 0; i < r.Filas(); ++i)
    if (!bd.EjecutarSQL(QStringLiteral("DROP TRIGGER \"%1\"").arg(r.Campo(i, 0).Texto()))) return false;
  return r.Filas() > 0;
}

// One round of a sale's life as the program writes it, each write timed: a new sale of 10 lines
// saved with them, stamped (its stamp, state and balance written on the row), a payment receipt
// (its row, then the invoice's paid total and balance worked out again), a credit note (its row,
// then the invoice's credited total), and, once the receipt and the note are gone (not timed), the
// sale deleted. `ms` gets the five times.
bool VidaDeUnaVenta(qint32 idCliente, std::vector<double>* ms, int ronda) {
  bool bien = true;
  Ventas v;
  v.setId_Cliente(idCliente);
  v.setComprobante(QStringLiteral("FACTURA"));
  v.setSerie(QStringLiteral("Z"));
  v.setFecha(QDateTime(QDate(2026, 6, 1 + ronda % 28), QTime(10, 0)));
  v.setmoneda(QStringLiteral("MN"));
  v.setStatus(QStringLiteral("ACTIVO"));
  v.setTotal(Moneda::DesdeEntero(1160));
  v.setSaldo(Moneda::DesdeEntero(1160));
  std::vector<Ventas_Detalles> lineas(10);
  for (size_t i = 0; i < lineas.size(); ++i) {
    lineas[i].setcodigo(QStringLiteral("ART%1").arg(i));
    lineas[i].setarticulo(QStringLiteral("ARTICULO %1").arg(i));
    lineas[i].setCantidad(1);
    lineas[i].setprecio(Moneda::DesdeEntero(100));
    lineas[i].setTotal(Moneda::DesdeEntero(116));
  }
  ms[0].push_back(Ms([&] { return v.GrabarConLineas(lineas); }, bien));
  if (!bien) return false;
  const qint32 id = v.Id();
  v.setUUID(QStringLiteral("00000000-0000-0000-0000-%1").arg(ronda, 12, 10, QChar(u'0')));
  v.setFolio(900000 + ronda);
  ms[1].push_back(Ms([&] { return v.Grabar(); }, bien));
  Recibos r;
  r.setId_Factura(id);
  r.setStatus(QStringLiteral("ACTIVO"));
  r.setUUID(QStringLiteral("10000000-0000-0000-0000-%1").arg(ronda, 12, 10, QChar(u'0')));
  r.setImpPagado(Moneda::DesdeEntero(500));
  ms[2].push_back(Ms([&] {
    Transaccion t(*GestorBD);
    return t.Activa() && r.Insertar() && ConsultasRecibo::RecalcularPagosFactura(id) && t.Confirmar();
  }, bien));
  Notas_de_Creditos n;
  n.setId_Venta(id);
  n.setStatus(QStringLiteral("ACTIVO"));
  n.setTotal(Moneda::DesdeEntero(100));
  ms[3].push_back(Ms([&] {
    Transaccion t(*GestorBD);
    return t.Activa() && n.Insertar() &&
           t.Ejecutar(QStringLiteral("UPDATE Ventas SET Total_NC = (SELECT COALESCE(SUM(Total), 0) FROM Notas_de_Creditos "
                                     "WHERE Id_Venta = ?1 AND Status = ?2) WHERE Id = ?1"),
                      {static_cast<qint64>(id), QStringLiteral("ACTIVO")}) &&
           t.Confirmar();
  }, bien));
  {
    Conexion c(*GestorBD);
    bien = bien && GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Recibos WHERE Id = ?"), {static_cast<qint64>(r.Id())}) &&
           GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Notas_de_Creditos WHERE Id = ?"), {static_cast<qint64>(n.Id())});
  }
  if (!bien || !v.Cargar(id)) return false;
  ms[4].push_back(Ms([&] { return v.Borrar(); }, bien));
  return bien;
}

// The writes of VidaDeUnaVenta on the file and on a copy of it without the kept counts' triggers,
// alternated round by round (each going first every other round); prints each write's medians and
// their ratio.
bool MedirDisparadores(const QString& ruta, const QString& carpeta, qint32 idCliente, int veces) {
  const QString sin = carpeta + QStringLiteral("/sin_disparadores.db");
  QFile::remove(sin);
  if (!QFile::copy(ruta, sin)) return false;
  int quitados = 0;
  if (!QuitarDisparadores(sin, &quitados)) return false;
  std::unique_ptr<ManejadorBD> con = std::move(GestorBD), sinDisparadores = std::make_unique<ManejadorBD>(sin);
  std::vector<double> tiempos[2][5];
  bool bien = true;
  for (int i = 0; i < veces && bien; ++i)
    for (int k = 0; k < 2 && bien; ++k) {
      const int cual = (i + k) % 2;  // 0: with the triggers
      GestorBD = std::move(cual == 0 ? con : sinDisparadores);
      bien = VidaDeUnaVenta(idCliente, tiempos[cual], i);
      (cual == 0 ? con : sinDisparadores) = std::move(GestorBD);
    }
  GestorBD = std::move(con);
  sinDisparadores.reset();
  QFile::remove(sin);
  if (!bien) return false;
  const char* nombres[] = {"sale saved (new, 10 lines)", "sale stamped (its row)", "receipt (row, invoice paid)",
                           "credit note (row, invoice NC)", "sale deleted"};
  std::printf("kept counts' triggers (%d dropped in the reference copy):\n", quitados);
  for (int w = 0; w < 5; ++w) {
    const double c = Mediana(tiempos[0][w]), s = Mediana(tiempos[1][w]);
    std::printf("  %-32s with %8.3f ms   without %8.3f ms   ratio %6.3f\n", nombres[w], c, s, c / s);
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int ventas = 100000, veces = 200;
  QString base;
  bool soloDisparadores = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(QLatin1String("--ventas="))) ventas = a.mid(9).toInt();
    else if (a.startsWith(QLatin1String("--veces="))) veces = a.mid(8).toInt();
    else if (a.startsWith(QLatin1String("--base="))) base = a.mid(7);
    else if (a == QLatin1String("--disparadores")) soloDisparadores = true;
  }
  if (ventas < 1 || veces < 1) {
    std::fprintf(stderr, "usage: quenta_grabar_bench [--ventas=N] [--veces=N] [--base=FILE]\n");
    return 2;
  }
  QTemporaryDir datos, runtime;
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  MensajesGuion dialogos;
  const QString ruta = base.isEmpty() ? datos.filePath(QStringLiteral("bench.db")) : base;
  if ((base.isEmpty() || !QFile::exists(ruta)) &&
      !DatosDeEmisor::Crear(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta, ventas)) {
    std::fprintf(stderr, "failed to create the database\n");
    return 1;
  }
  GestorBD = std::make_unique<ManejadorBD>(ruta);

  std::printf("%d sales, median of %d saves each\n", ventas, veces);
  // A row in the middle of each table.
  if (soloDisparadores) {
    if (!MedirDisparadores(ruta, datos.path(), DatosDeEmisor::Clientes(ventas) / 2, veces) ||
        !dialogos.Mostrados().empty()) {
      std::fprintf(stderr, "failed: %s\n", qPrintable(dialogos.Textos().join(u'\n')));
      return 1;
    }
    return 0;
  }
  const bool bien = Medir<Clientes>("customer", DatosDeEmisor::Clientes(ventas) / 2, veces, &Clientes::setNotas) &&
                    Medir<Ventas>("sale (its row)", ventas / 2, veces, &Ventas::setNotas) &&
                    MedirConLineas(ventas / 2 + 1, veces) &&
                    MedirTimbrado(std::max(3, ventas / 6 * 3), veces) &&
                    MedirDisparadores(ruta, datos.path(), DatosDeEmisor::Clientes(ventas) / 2, veces);
  if (!bien || !dialogos.Mostrados().empty()) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(dialogos.Textos().join(u'\n')));
    return 1;
  }
  return 0;
}
