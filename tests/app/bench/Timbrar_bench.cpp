// The next folios at years of stamping, on an issuer's data (DatosDeEmisor.h: sales, receipts,
// credit notes and the stamping journal those left) of 100,000 sales, or --ventas=N. Each figure is
// a median over --veces rounds, beside the reference measured in the same rounds, alternated (each
// goes first every other round): an index-backed bare statement, the highest folio held for the
// invoices' series (`SELECT COALESCE(MAX(Folio), 0) FROM FoliosTimbradosAjenos WHERE Tipo = ? AND
// Serie = ?`, answered from its unique index), whose cost does not grow with the data. Its ratio is
// what to compare between sizes and runs:
//   press -> question   the sale window's Timbrar press on a sales note, up to its question
//                       "¿Confirma timbrar la NOTA DE VENTA y generar la factura …?" (answered No);
//   folio take          the same press answered Sí: from the answer to the attempt committed (the
//                       journal's write transaction that takes the folio and prepares the note);
//                       the generation then fails on the bench's empty key and gives the folio back,
//                       and the attempt it leaves is removed, untimed;
//   next receipt        the payment window's choice of an invoice of the large customer, from the
//                       search's Aceptar to the window painted with the receipt's next folio;
//   receipt folio       SiguienteFolioRecibo, which that choice runs;
//   credit-note folio   the credit notes' next folio;
//   invoice folio       the invoices' next folio, which the press and the take run.
//   quenta_timbrar_bench [--ventas=100000] [--veces=20] [--base=FILE]
//   (QT_QPA_PLATFORM=offscreen; --base keeps the generated database at FILE and uses it again)
#include "support/MensajesGuion.h"
#include "DatosDeEmisor.h"

#include "collections/EmisionDeRecibo.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "collections/gui/frmRegistrarCobros.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "issuing/CFDI.h"
#include "issuing/DiarioDeTimbrado.h"
#include "platform/Carpetas.h"
#include "records/Notas_de_Creditos.h"
#include "sales/AccionesVenta.h"
#include "sales/TimbradoDeVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

double Mediana(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t.empty() ? 0 : t[t.size() / 2];
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

qint64 Numero(const QString& sentencia) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(sentencia);
  return r.Filas() > 0 ? r.Campo(0, 0).Entero() : -1;
}

// The reference: a next-folio question an index answers, prepared, run and finalized on a
// connection of its own kept open.
sqlite3* g_bare = nullptr;

double Referencia() {
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* s = nullptr;
  const char* sql = "SELECT COALESCE(MAX(Folio), 0) FROM FoliosTimbradosAjenos WHERE Tipo = ? AND Serie = ?";
  bool bien = sqlite3_prepare_v2(g_bare, sql, -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(s, 1, "FACTURA", -1, SQLITE_STATIC) == SQLITE_OK &&
              sqlite3_bind_text(s, 2, "A", -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
              sqlite3_column_int64(s, 0) > 0;
  sqlite3_finalize(s);
  return bien ? Ms(t) : -1;
}

// Runs `accion` on the modal window as soon as it is shown (the reads before it let events run).
void AlAbrirse(std::function<void(QDialog&)> accion, QDeadlineTimer plazo = QDeadlineTimer(120000)) {
  QTimer::singleShot(2, [accion, plazo] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d && d->isVisible()) return accion(*d);
    if (!plazo.hasExpired()) AlAbrirse(accion, plazo);
  });
}

bool fallo = false;

void Informar(const char* que, const std::vector<double>& ms, const std::vector<double>& ref, const char* extra = "") {
  if (ms.empty() || ref.empty() || std::count(ms.begin(), ms.end(), -1.0) || std::count(ref.begin(), ref.end(), -1.0)) {
    std::fprintf(stderr, "%s failed\n", que);
    fallo = true;
    return;
  }
  const double m = Mediana(ms), r = Mediana(ref);
  std::printf("%-20s %10.3f ms   ref %7.4f ms   ratio %10.1f%s\n", que, m, r, m / r, extra);
  std::fflush(stdout);
}

// Runs `medir` and the reference `veces` times each, alternated.
void Alternar(const char* que, int veces, const std::function<double()>& medir, const char* extra = "") {
  std::vector<double> ms, ref;
  for (int i = 0; i < veces; ++i) {
    if (i % 2 == 0) {
      ms.push_back(medir());
      ref.push_back(Referencia());
    } else {
      ref.push_back(Referencia());
      ms.push_back(medir());
    }
  }
  Informar(que, ms, ref, extra);
}

const QString kPregunta = QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura ");

// The Timbrar press of the sale window showing note `id`: the time until its question; with `si`,
// the question answered Sí and the time from the answer until the attempt is committed.
double Pulsar(frmABM_Ventas& w, MensajesGuion& dialogos, bool si) {
  QElapsedTimer t;
  double pregunta = -1, toma = -1;
  QElapsedTimer desdeRespuesta;
  dialogos.Limpiar();
  dialogos.alMostrar = [&](const MensajesGuion::Dialogo& d) {
    if (pregunta < 0 && d.texto.startsWith(kPregunta)) {
      pregunta = Ms(t);
      if (si) dialogos.Responder(Mensajes::Respuesta::Si);
      desdeRespuesta.start();
    }
  };
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p == PasoTimbrado::Preparado && desdeRespuesta.isValid()) toma = Ms(desdeRespuesta);
  });
  const qint64 ultimo = Numero(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM IntentosDeTimbrado"));
  t.start();
  w.findChild<QPushButton*>(QStringLiteral("cmdboton_15"))->click();
  dialogos.alMostrar = {};
  EstablecerObservadorDePasos({});
  if (si) {
    // The attempt the failed generation gave back, as if the press had not been: the file stays as
    // generated for the next round.
    Conexion c(*GestorBD);
    if (!GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM IntentosDeTimbrado WHERE Id > ?"), {ultimo})) return -1;
  }
  if (dialogos.Textos().value(0).startsWith(kPregunta) == false) {
    std::fprintf(stderr, "%s\n", qPrintable(dialogos.Textos().join(u'\n')));
    return -1;
  }
  return si ? toma : pregunta;
}

// The payment window on the large customer: an invoice of his chosen in its search, from the
// search's Aceptar until the window is painted with the receipt's next folio.
double ElegirFactura(frmRegistrarCobros& w, int fila) {
  QElapsedTimer t;
  AlAbrirse([&](QDialog& d) {
    auto* g = d.findChild<Grilla*>(QStringLiteral("VSBuscar"));
    if (!g || g->Filas() < 2) return d.reject();
    g->setFilaActual(std::min(fila, g->Filas() - 1));
    t.start();
    d.findChild<QPushButton*>(QStringLiteral("cmdboton_0"))->click();
  });
  w.findChild<QPushButton*>(QStringLiteral("cmdSelComprobante"))->click();
  if (!t.isValid()) return -1;
  (void)w.grab();
  const double ms = Ms(t);
  return w.findChild<QLineEdit*>(QStringLiteral("txtFolioRecibo"))->text().toInt() > 0 ? ms : -1;
}

// The payment window with the large customer chosen (customer 1, the first row of its search).
bool ElegirCliente(frmRegistrarCobros& w) {
  AlAbrirse([](QDialog& d) {
    auto* g = d.findChild<Grilla*>(QStringLiteral("VSBuscar"));
    if (g && g->Filas() > 1) g->setFilaActual(1);
    d.findChild<QPushButton*>(QStringLiteral("cmdboton_0"))->click();
  });
  w.findChild<QPushButton*>(QStringLiteral("cmdSelCliente"))->click();
  return !w.findChild<QLineEdit*>(QStringLiteral("txtId_Cliente"))->text().isEmpty();
}

template <class F>
double Cronometrar(F f) {
  QElapsedTimer t;
  t.start();
  return f() > 0 ? Ms(t) : -1;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int ventas = 100000, veces = 20;
  QString base;
  for (const QString& a : QApplication::arguments().mid(1)) {
    if (a.startsWith(QLatin1String("--ventas="))) ventas = a.mid(9).toInt();
    else if (a.startsWith(QLatin1String("--veces="))) veces = a.mid(8).toInt();
    else if (a.startsWith(QLatin1String("--base="))) base = a.mid(7);
  }
  if (ventas < 30 || veces < 1) {
    std::fprintf(stderr, "usage: quenta_timbrar_bench [--ventas=N (30 or more)] [--veces=N] [--base=FILE]\n");
    return 2;
  }
  QTemporaryDir datos, runtime;
  qputenv("QUENTA_HOME", QFile::encodeName(datos.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  MensajesGuion dialogos;
  const QString ruta = base.isEmpty() ? datos.filePath(QStringLiteral("bench.db")) : base;
  QElapsedTimer generacion;
  generacion.start();
  const bool generar = base.isEmpty() || !QFile::exists(ruta);
  if (generar && !DatosDeEmisor::Crear(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta, ventas)) {
    std::fprintf(stderr, "failed to create the database\n");
    return 1;
  }
  const QString origen = generar ? QStringLiteral("generated in %1 s").arg(Ms(generacion) / 1000, 0, 'f', 0)
                                 : QStringLiteral("kept at ") + ruta;
  RutaBD = ruta;
  if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &g_bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return 1;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  CantidadDecimales = 2;
  ImprimirAutomaticamente = 0;
  UsuarioActual = std::make_unique<Usuarios>();
  if (!UsuarioActual->Cargar(1)) return 1;
  RegistrarTimbradoDeVentas();
  RegistrarTimbradoDeRecibos();
  RegistrarTimbradoDeNotasDeCredito();
  // The documents folder, and a certificate and key the press finds (the generation refuses them).
  CarpetaComprobantes = datos.filePath(QStringLiteral("xml"));
  QDir().mkpath(CarpetaComprobantes);
  for (const char* n : {"emisor.cer", "emisor.key"}) {
    QFile f(datos.filePath(QString::fromLatin1(n)));
    if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1) return 1;
  }
  {
    Conexion c(*GestorBD);
    if (!GestorBD->EjecutarSQL(QStringLiteral("UPDATE Folios SET Archivo_Cer = ?, Archivo_Key = ? WHERE Id = 1"),
                               {datos.filePath(QStringLiteral("emisor.cer")),
                                datos.filePath(QStringLiteral("emisor.key"))}))
      return 1;
  }
  const auto cuenta = [](const char* sql) { return static_cast<long long>(Numero(QString::fromLatin1(sql))); };
  std::printf("%d sales (%s), %lld journal rows (%lld discarded), %lld held folios, %lld receipts, %lld credit notes; "
              "load %s\nmedians of %d rounds, each beside the reference, alternated\n",
              ventas, qPrintable(origen),
              cuenta("SELECT count(*) FROM IntentosDeTimbrado"),
              cuenta("SELECT count(*) FROM IntentosDeTimbrado WHERE Estado = 'DESHECHO'"),
              cuenta("SELECT count(*) FROM FoliosTimbradosAjenos"), cuenta("SELECT count(*) FROM Recibos"),
              cuenta("SELECT count(*) FROM Notas_de_Creditos"),
              [] {
                QFile f(QStringLiteral("/proc/loadavg"));
                return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
              }().constData(),
              veces);

  // A sales note in the middle of the data (a third of the sales are notes).
  const qint32 nota = static_cast<qint32>(ventas / 6 * 3);
  // Each count of its own first.
  const auto folioFactura = [] { return SiguienteFolioFactura(QStringLiteral("A"), 0); };
  const auto folioRecibo = [] { return SiguienteFolioRecibo(QStringLiteral("P")); };
  const auto folioNota = [] {
    return SiguienteFolio(*ClaseDeTimbradoRegistrada(QString::fromLatin1(Notas_de_Creditos::kTipoDeTimbrado)),
                          QStringLiteral("NC"), 0);
  };
  std::printf("next folios: invoice A%d, receipt P%d, credit note NC%d\n", folioFactura(), folioRecibo(), folioNota());
  Alternar("invoice folio", veces, [&] { return Cronometrar(folioFactura); });
  Alternar("receipt folio", veces, [&] { return Cronometrar(folioRecibo); });
  Alternar("credit-note folio", veces, [&] { return Cronometrar(folioNota); });
  {
    frmABM_Ventas w;
    w.setId_Factura(nota);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    if (w.IdVentaActual() != nota) {
      std::fprintf(stderr, "the sale window shows %d, not the note %d\n", w.IdVentaActual(), nota);
      return 1;
    }
    Alternar("press -> question", veces, [&] { return Pulsar(w, dialogos, false); });
    Alternar("folio take", veces, [&] { return Pulsar(w, dialogos, true); });
  }
  {
    frmRegistrarCobros w;
    w.show();
    QApplication::processEvents();
    if (!ElegirCliente(w)) {
      std::fprintf(stderr, "no customer chosen in the payment window: %s\n", qPrintable(dialogos.Textos().join(u'\n')));
      return 1;
    }
    int fila = 0;
    Alternar("next receipt", veces, [&] { return ElegirFactura(w, 1 + fila++ % 50); });
  }
  return fallo ? 1 : 0;
}
