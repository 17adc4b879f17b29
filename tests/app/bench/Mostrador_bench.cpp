// What a clerk waits for in three windows after years of sales, on an issuer's data
// (DatosDeEmisor.h) already generated: the counter invoice opened until painted, its last row
// reached, a note ticked; Certificados y Folios' Aceptar with one counter raised; the payment
// window's customer button until the search is painted. One action a process, so that the peak
// memory is that action's window; the load average is printed beside each figure.
//   quenta_mostrador_bench --base=FILE --accion=abrir|marcar|folios|clientes [--veces=3]
//   quenta_mostrador_bench --base=FILE --generar=N [--plantilla=TEMPLATE]: writes FILE with N sales
//   (QT_QPA_PLATFORM=offscreen; the file is written: Aceptar raises a counter, and the program
//   gathers statistics as its connection closes)
#include "support/MensajesGuion.h"
#include "DatosDeEmisor.h"

#include "admin/gui/frmConfiguracionFolios.h"
#include "collections/gui/frmRegistrarCobros.h"
#include "core/ArchivosINI.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "platform/Carpetas.h"
#include "sales/gui/frmFacturaMostrador.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double PicoMb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

QString Carga() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void Linea(const char* que, double ms, const QString& extra = {}) {
  std::printf("%-44s %10.1f ms  pico %7.1f MB  carga %s %s\n", que, ms, PicoMb(), qPrintable(Carga()), qPrintable(extra));
  std::fflush(stdout);
}

// Ticks row `fila` of the counter invoice's grid as the user's click does.
void Marcar(Grilla* g, int fila) {
  // The view holds a window of the list: the row is brought in and ticked as the current one.
  g->setFilaActual(fila);
  auto* vista = g->findChild<QTableView*>();
  vista->model()->setData(vista->currentIndex().siblingAtColumn(9), Qt::Checked, Qt::CheckStateRole);
}

int Hijo(const QString& accion, const QString& base) {
  QTemporaryDir casa;
  qputenv("QUENTA_HOME", QFile::encodeName(casa.path()));
  Carpetas::EstablecerPrograma(QStringLiteral(QUENTA_BIN_DIR));
  MensajesGuion dialogos;
  CantidadDecimales = 2;
  RutaBD = base;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  UsuarioActual = std::make_unique<Usuarios>();
  if (!UsuarioActual->Cargar(1)) return 1;
  {  // fonts, style and the widgets' code loaded, as in the running program; not timed
    QLineEdit previo(QStringLiteral("$1,234.50"));
    previo.show();
    (void)previo.grab();
  }
  QElapsedTimer t;
  if (accion == u"abrir" || accion == u"marcar") {
    t.start();
    auto* w = new frmFacturaMostrador;
    w->setAbrirVenta([](qint32) {});
    w->resize(1200, 700);
    w->show();
    (void)w->grab();
    const double abrir = Ms(t);
    auto* g = w->findChild<Grilla*>(QStringLiteral("vsGrilla"));
    const int filas = g->Filas() - 1;
    if (accion == u"abrir") {
      Linea("Factura de Mostrador: abrir hasta pintada", abrir, QStringLiteral("%1 notas").arg(filas));
      t.restart();
      g->setFilaActual(filas);
      (void)w->grab();
      QApplication::processEvents();
      const QString id = g->Texto(filas, 1);
      (void)w->grab();
      Linea("Factura de Mostrador: ir a la última fila", Ms(t), QStringLiteral("Id %1").arg(id));
    } else {
      for (int fila : {1, 2}) {
        t.restart();
        Marcar(g, fila);
        (void)w->grab();
        Linea(fila == 1 ? "Factura de Mostrador: marcar una nota" : "Factura de Mostrador: marcar otra nota", Ms(t),
              QStringLiteral("%1 notas, total %2")
                  .arg(filas)
                  .arg(w->findChild<QLineEdit*>(QStringLiteral("txtTotal"))->text()));
      }
    }
    delete w;
  } else if (accion == u"folios") {
    auto* v = new frmConfiguracionFolios;
    v->show();
    (void)v->grab();
    QApplication::processEvents();
    auto* caja = v->findChild<QLineEdit*>(QStringLiteral("txtUltimoFolioNotaCredito"));
    const qint64 antes = caja->text().toLongLong();
    caja->setText(QString::number(antes + 1));
    dialogos.Limpiar();
    dialogos.Responder(Mensajes::Respuesta::Si);
    t.start();
    v->findChild<QPushButton*>(QStringLiteral("cmdAceptar"))->click();
    const double ms = Ms(t);
    Linea("Certificados y Folios: Aceptar, un contador", ms,
          QStringLiteral("%1 -> %2; avisos: %3").arg(antes).arg(antes + 1).arg(dialogos.Textos().join(QStringLiteral(" | "))));
    delete v;
  } else if (accion == u"clientes") {
    auto* v = new frmRegistrarCobros;
    v->show();
    (void)v->grab();
    QApplication::processEvents();
    double ms = -1;
    int filas = -1;
    // The search is modal: it is measured once painted and closed from a timer.
    auto* reloj = new QTimer;
    QObject::connect(reloj, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      (void)d->grab();
      ms = Ms(t);
      if (auto* g = d->findChild<Grilla*>(QStringLiteral("VSBuscar"))) filas = g->Filas() - 1;
      reloj->stop();
      d->reject();
    });
    reloj->start(1);
    t.start();
    v->findChild<QPushButton*>(QStringLiteral("cmdSelCliente"))->click();
    delete reloj;
    Linea("Cobros: botón del cliente hasta la búsqueda pintada", ms, QStringLiteral("%1 clientes").arg(filas));
    delete v;
  }
  GestorBD.reset();
  return 0;
}

} // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  QString base, accion, plantilla = QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db");
  int veces = 3, generar = 0;
  bool hijo = false;
  for (const QString& a : args.mid(1)) {
    if (a.startsWith(QLatin1String("--base="))) base = a.mid(7);
    else if (a.startsWith(QLatin1String("--accion="))) accion = a.mid(9);
    else if (a.startsWith(QLatin1String("--veces="))) veces = std::max(1, a.mid(8).toInt());
    else if (a == u"--hijo") hijo = true;
    else if (a.startsWith(QLatin1String("--generar="))) generar = a.mid(10).toInt();
    else if (a.startsWith(QLatin1String("--plantilla="))) plantilla = a.mid(12);
  }
  if (generar > 0 && !base.isEmpty()) return DatosDeEmisor::Crear(plantilla, base, generar) ? 0 : 1;
  if (base.isEmpty() || !QFile::exists(base) || accion.isEmpty()) {
    std::fprintf(stderr, "uso: quenta_mostrador_bench --base=FILE --accion=abrir|marcar|folios|clientes [--veces=3]\n");
    return 2;
  }
  if (hijo) return Hijo(accion, base);
  // Each run a fresh process.
  for (int i = 0; i < veces; ++i) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--hijo"), QStringLiteral("--base=") + base, QStringLiteral("--accion=") + accion});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return 1;
  }
  return 0;
}
