#include "support/Barrido.h"

#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest/QTest>

namespace {

// Entries that leave the program rather than open a window of it.
const QStringList kFuera = {QStringLiteral("Salir"),        QStringLiteral("VerCarpetaPDFs"),
                            QStringLiteral("PaginaWeb"),    QStringLiteral("Comunidadonline"),
                            QStringLiteral("Manual"),       QStringLiteral("Toolbar1_Salir"),
                            QStringLiteral("Toolbar1_info")};

// Buttons whose action reaches outside (the provider, mail) or ends the window or the program, and
// those that destroy the data the rest of the sweep reads.
const QRegularExpression kBotonesFuera(QStringLiteral("timbr|cancel|salir|cerrar|envi|correo|mail|eliminar|borrar|"
                                                      "descarg|internet|web|pac\\b|sat\\b|probar"),
                                       QRegularExpression::CaseInsensitiveOption);

QString SinAmpersand(QString s) { return s.remove(u'&').trimmed(); }

std::map<QString, qint64> Resta(const std::map<QString, qint64>& despues, const std::map<QString, qint64>& antes) {
  std::map<QString, qint64> r;
  for (const auto& [sql, n] : despues) {
    const auto it = antes.find(sql);
    const qint64 d = n - (it == antes.end() ? 0 : it->second);
    if (d > 0 || it == antes.end()) r[sql] = d;
  }
  return r;
}

void Quitar(std::map<QString, qint64>& de, const std::map<QString, qint64>& que) {
  for (const auto& [sql, n] : que)
    if (auto it = de.find(sql); it != de.end()) it->second -= n;
}

void Sumar(std::map<QString, qint64>& a, const std::map<QString, qint64>& que) {
  for (const auto& [sql, n] : que) a[sql] += n;
}

bool Mostrado(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// What nested modal windows took inside an action: not part of it, each of their actions is told.
struct Excluido {
  double ms = 0;
  std::map<QString, qint64> pasos, filas;
};

} // namespace

Barrido::Barrido(frmMain& principal, const SentenciasSqlite& sentencias, const QString& carpeta, AlTerminar alTerminar)
    : principal_(principal), sentencias_(sentencias), carpeta_(carpeta), alTerminar_(std::move(alTerminar)) {}

QStringList Barrido::Entradas(const QString& menu) const {
  QStringList r;
  std::function<void(QMenu*)> recorrer = [&](QMenu* m) {
    for (QAction* a : m->actions()) {
      if (a->menu()) recorrer(a->menu());
      else if (!a->isSeparator() && a->isEnabled() && !kFuera.contains(a->objectName())) r << a->objectName();
    }
  };
  for (QAction* a : principal_.menuBar()->actions())
    if (a->menu() && (menu.isEmpty() || a->menu()->objectName() == menu)) recorrer(a->menu());
  auto* barra = principal_.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
  if (barra && (menu.isEmpty() || menu == barra->objectName()))
    for (QAction* a : barra->actions())
      if (a->isEnabled() && !a->objectName().isEmpty() && !kFuera.contains(a->objectName())) r << a->objectName();
  return r;
}

QAction* Barrido::Accion_(const QString& entrada) const {
  for (QAction* a : principal_.findChildren<QAction*>(entrada))
    if (!a->menu()) return a;
  return nullptr;
}

QString Barrido::Titulo(const QString& entrada) const {
  QAction* a = Accion_(entrada);
  if (!a) return entrada;
  const QString t = SinAmpersand(a->text());
  return entrada.startsWith(QLatin1String("Toolbar1_")) ? QStringLiteral("Barra: ") + t : t;
}

void Barrido::Medir(QWidget* ventana, const QString& accion, const std::function<void()>& hacer) {
  QPointer<QWidget> v = ventana;
  Excluido excluido;
  const auto pasos0 = sentencias_.Pasos();
  const auto filas0 = sentencias_.Filas();
  QElapsedTimer t;
  t.start();
  // A modal window the action opens runs its own event loop: it is swept from there, and what it
  // takes is its own actions', not this one's.
  QTimer vigia;
  vigia.setInterval(1);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible() || barridas_.contains(m) || qobject_cast<QProgressDialog*>(m)) return;
    vigia.stop();
    const qint64 desde = t.nsecsElapsed();
    const auto p = sentencias_.Pasos();
    const auto f = sentencias_.Filas();
    static const QRegularExpression kControl(QStringLiteral("\\(([^()]*)\\)$"));
    const QRegularExpressionMatch control = kControl.match(accion);
    origenes_ << (control.hasMatch() ? control.captured(1) : accion);
    BarrerModal(m);
    origenes_.removeLast();
    excluido.ms += static_cast<double>(t.nsecsElapsed() - desde) / 1e6;
    Sumar(excluido.pasos, Resta(sentencias_.Pasos(), p));
    Sumar(excluido.filas, Resta(sentencias_.Filas(), f));
    vigia.start();
  });
  vigia.start();
  hacer();
  // The paint after the action asks for the rows it shows and reads them once it is over (a list
  // never reads while it paints): those reads, and the paint of what they gave, are the action's
  // own, not the next one's.
  for (int vez = 0; vez < 2; ++vez) {
    QApplication::processEvents();
    if (v) (void)v->window()->grab();
    else (void)principal_.grab();
  }
  vigia.stop();
  Accion a;
  a.ventana = titulo_;
  a.accion = accion;
  a.ms = static_cast<double>(t.nsecsElapsed()) / 1e6 - excluido.ms;
  a.pasos = Resta(sentencias_.Pasos(), pasos0);
  a.filas = Resta(sentencias_.Filas(), filas0);
  Quitar(a.pasos, excluido.pasos);
  Quitar(a.filas, excluido.filas);
  alTerminar_(a);
  CerrarLoNuevo();
}

void Barrido::CerrarLoNuevo() {
  const auto barrida = [&](const QWidget* w) {
    for (const QPointer<QWidget>& b : barridas_)
      if (b && (b == w || b->isAncestorOf(w) || w->isAncestorOf(b))) return true;
    return false;
  };
  for (QMdiSubWindow* s : principal_.Area()->subWindowList()) {
    if (barrida(s)) continue;
    s->close();
    if (s->isVisible()) delete s;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &principal_ || !w->isVisible() || barrida(w) || qobject_cast<QProgressDialog*>(w) ||
        (w->windowType() & Qt::Popup) == Qt::Popup || w->windowType() == Qt::ToolTip)
      continue;
    w->close();
  }
}

void Barrido::BarrerModal(QWidget* m) {
  QPointer<QWidget> w = m;
  barridas_ << w;
  ++profundidad_;
  if (profundidad_ <= 2) BarrerVentana(m);
  --profundidad_;
  barridas_.removeLast();
  if (w && w->isVisible()) {
    if (auto* d = qobject_cast<QDialog*>(w.data())) d->reject();
    else w->close();
  }
}

void Barrido::BarrerVentana(QWidget* w) {
  QPointer<QWidget> v = w;
  // In a window a button opened, its controls are named after it.
  const QString de = profundidad_ > 0 && !origenes_.isEmpty()
                         ? origenes_.last() + QStringLiteral(" › ") + w->objectName() + QStringLiteral(": ")
                         : QString();
  const auto nombre = [&](const QWidget* c) {
    return de + (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName());
  };

  // The lists: the last row, a row clicked, a row ticked and unticked; a row chosen (a double
  // click) comes after the boxes and buttons, since choosing may close the window.
  QList<QPointer<QAbstractItemView>> vistas;
  for (QTableView* t : w->findChildren<QTableView*>())
    if (qobject_cast<Grilla*>(t->parentWidget())) vistas << t;
  for (QTreeView* t : w->findChildren<QTreeView*>()) vistas << t;
  const auto nombreDeVista = [&](QAbstractItemView* vista) {
    return nombre(qobject_cast<Grilla*>(vista->parentWidget()) ? vista->parentWidget() : vista);
  };
  const auto conFilas = [&](const QPointer<QAbstractItemView>& vista) {
    return v && v->isVisible() && vista && Mostrado(vista) && vista->model() && vista->model()->rowCount() > 0;
  };
  for (const QPointer<QAbstractItemView>& vista : vistas) {
    if (!v || !vista || !Mostrado(vista) || !vista->model()) continue;
    const QString n = nombreDeVista(vista);
    Medir(w, QStringLiteral("última fila de %1").arg(n), [&] {
      vista->setFocus();
      QTest::keyClick(vista.data(), Qt::Key_End, Qt::ControlModifier);
    });
    if (!conFilas(vista)) continue;
    Medir(w, QStringLiteral("clic en una fila de %1").arg(n), [&] {
      const QModelIndex i = vista->model()->index(0, std::min(1, vista->model()->columnCount() - 1));
      vista->scrollTo(i);
      QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(i).center());
    });
    if (!conFilas(vista)) continue;
    int marcable = -1;
    for (int c = 0; c < vista->model()->columnCount() && marcable < 0; ++c)
      if (vista->model()->flags(vista->model()->index(0, c)) & Qt::ItemIsUserCheckable) marcable = c;
    if (marcable < 0) continue;
    for (const bool marcar : {true, false}) {
      if (!conFilas(vista)) break;
      Medir(w, QStringLiteral("%1 una fila de %2").arg(marcar ? QStringLiteral("marcar") : QStringLiteral("desmarcar"), n),
            [&] {
              const QModelIndex i = vista->model()->index(0, marcable);
              const bool ya = vista->model()->data(i, Qt::CheckStateRole).toInt() == Qt::Checked;
              // As the view does on a click in the tick box.
              vista->model()->setData(i, ya ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            });
    }
  }

  // One key in each box a clerk types in.
  QList<QPointer<QLineEdit>> cajas;
  for (QLineEdit* c : w->findChildren<QLineEdit*>())
    if (!qobject_cast<QAbstractSpinBox*>(c->parentWidget()) && !qobject_cast<QComboBox*>(c->parentWidget())) cajas << c;
  for (const QPointer<QLineEdit>& c : cajas) {
    if (!v || !v->isVisible() || !c || !Mostrado(c) || c->isReadOnly()) continue;
    const QString original = c->text();
    Medir(w, QStringLiteral("tecla en %1").arg(nombre(c)), [&] {
      c->setFocus();
      QTest::keyClick(c.data(), Qt::Key_A);
    });
    // A search's find box is also given a key of three characters at once (the start of the
    // generated customers' codes, pasted over what it held): keys that long have roads of their own.
    // Then it holds what it held before the sweep's keys, unmeasured: its buttons work on its whole
    // list, and a row of it can be chosen (a key no row holds would leave nothing to choose, and the
    // window that opened the search nothing to go on with).
    if (c->objectName() != QLatin1String("txtBuscar") || !v || !v->isVisible() || !c || !Mostrado(c)) continue;
    const QString antes = original;
    const auto poner = [&](const QString& texto) {
      c->setText(texto);
      emit c->textEdited(texto);
    };
    Medir(w, QStringLiteral("clave de tres letras en %1").arg(nombre(c)), [&] {
      c->setFocus();
      poner(QStringLiteral("C00"));
    });
    if (v && v->isVisible() && c) poner(antes);
    // Buscar in each field of a search (the first row that begins with the key): a digit, which
    // dates, names, codes, folios and totals hold inside far more often than at their start.
    const QPointer<QComboBox> campos = w->findChild<QComboBox*>(QStringLiteral("cmbCampo"));
    const QPointer<QPushButton> buscar = w->findChild<QPushButton*>(QStringLiteral("cmdboton_3"));
    if (!campos || !buscar) continue;
    const int campo = campos->currentIndex();
    const auto elegir = [&](int i) {
      campos->setCurrentIndex(i);
      emit campos->activated(i);
    };
    for (int i = 0; i < campos->count(); ++i) {
      if (!v || !v->isVisible() || !c || !Mostrado(c) || !campos || !Mostrado(buscar)) break;
      elegir(i);
      poner(QStringLiteral("0"));
      Medir(w, de + QStringLiteral("Buscar \"0\" en %1").arg(campos->itemText(i)), [&] { buscar->click(); });
    }
    if (v && v->isVisible() && c && campos) {
      elegir(campo);
      poner(antes);
    }
  }

  // Each button: those that change the window's mode (a new record, editing) after the rest,
  // Aceptar last, since it may close the window.
  if (!v) return;
  static const QRegularExpression kModo(QStringLiteral("^(nuevo|nueva|editar|modificar|agregar)"),
                                        QRegularExpression::CaseInsensitiveOption);
  QList<QPointer<QAbstractButton>> botones, modo, aceptar;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
    // Qt's own controls (a tab bar's arrows, a print preview's tools) are no window's buttons.
    if (qobject_cast<QTabBar*>(b->parentWidget()) || b->objectName().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")))
      continue;
    const QString texto = SinAmpersand(b->text());
    if (kBotonesFuera.match(texto + u' ' + b->objectName()).hasMatch()) continue;
    if (texto.compare(QLatin1String("Aceptar"), Qt::CaseInsensitive) == 0) aceptar << b;
    else if (kModo.match(texto).hasMatch()) modo << b;
    else botones << b;
  }
  const auto pulsar = [&](const QList<QPointer<QAbstractButton>>& lista) {
    for (const QPointer<QAbstractButton>& b : lista) {
      if (!v || !v->isVisible() || !b || !Mostrado(b)) continue;
      // The exports go to the sweep's folder.
      if (auto* c = w->findChild<QLineEdit*>(QStringLiteral("txtCarpeta"))) c->setText(carpeta_);
      if (auto* c = w->findChild<QLineEdit*>(QStringLiteral("txtArchivo"))) c->setText(QStringLiteral("barrido"));
      const QString texto = SinAmpersand(b->text());
      Medir(w, QStringLiteral("botón %1").arg(texto.isEmpty() ? nombre(b) : texto + QStringLiteral(" (") + nombre(b) + u')'),
            [&] { b->click(); });
    }
  };
  pulsar(botones);
  for (const QPointer<QAbstractItemView>& vista : vistas) {
    if (!conFilas(vista)) continue;
    Medir(w, QStringLiteral("doble clic en una fila de %1").arg(nombreDeVista(vista)), [&] {
      const QModelIndex i = vista->model()->index(0, std::min(1, vista->model()->columnCount() - 1));
      vista->scrollTo(i);
      QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(i).center());
    });
  }
  pulsar(modo);
  pulsar(aceptar);
}

void Barrido::Barrer(const QString& entrada) {
  QAction* a = Accion_(entrada);
  if (!a) return;
  titulo_ = Titulo(entrada);
  const QList<QMdiSubWindow*> antes = principal_.Area()->subWindowList();
  const QWidgetList arriba = QApplication::topLevelWidgets();
  QPointer<QWidget> w;
  Medir(nullptr, QStringLiteral("abrir"), [&] {
    a->trigger();
    if (QMdiSubWindow* s = principal_.Area()->activeSubWindow(); s && !antes.contains(s)) w = s->widget();
    for (QWidget* t : QApplication::topLevelWidgets())
      if (!w && t->isVisible() && !arriba.contains(t) && t != &principal_ && !(t->windowType() & Qt::Popup)) w = t;
    // What the sweep goes on with is not closed as new.
    if (w) barridas_ << w;
  });
  // The toolbar opens the menu's windows: its opening is the action of its own.
  if (w && !entrada.startsWith(QLatin1String("Toolbar1_"))) BarrerVentana(w);
  barridas_.clear();
  CerrarLoNuevo();
  if (w) {
    if (auto* s = qobject_cast<QMdiSubWindow*>(w->parentWidget())) delete s;
    else delete w.data();
  }
  QApplication::processEvents();
}
