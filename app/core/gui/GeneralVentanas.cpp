/*
 * Keeps small behaviours that windows share: key filters, text selection, delayed closing,
 * resetting of controls, and opening of files and addresses. The behaviours attached to widgets
 * are event filters owned by the widget or window they serve, so they go away with it. A
 * TrabajoDeVentana finds or creates its window's guard and counts itself in; the guard holds back
 * closes while the count is above zero, and the last piece to end queues the close or dialog
 * result that was asked for. Opening goes through AbrirConShell, which uses the replaceable opener
 * kept in this file when one is set.
 */
#include "core/gui/GeneralVentanas.h"

#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "platform/Carpetas.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <optional>

namespace {

// Passes a typed character's code through filtro_ and acts on the answer: the same code lets the
// key go on, 0 drops it, another code is typed in its place. With a filter that turns 97 ('a')
// into 65 ('A'), the key for 'a' is swallowed and a new one carrying "A" is sent.
class FiltroTeclas final : public QObject {
public:
  FiltroTeclas(QObject* padre, int (*filtro)(int)) : QObject(padre), filtro_(filtro) {}

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // sendEvent below comes back through this filter before it returns; the flag lets the
    // replacement pass instead of being filtered a second time.
    if (enviando_ || evento->type() != QEvent::KeyPress) return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    // Keys without text, such as the arrows, go on untouched. A control key whose text is one
    // character does reach filtro_, which must give its code back for it to work.
    if (tecla->text().size() != 1) return false;
    const int codigo = tecla->text().at(0).unicode();
    const int nuevo = filtro_(codigo);
    if (nuevo == codigo) return false;
    if (nuevo != 0) {
      // The replacement has key code 0 and is known by its text alone, which is what a text
      // control inserts.
      QKeyEvent otro(QEvent::KeyPress, 0, tecla->modifiers(), QString(QChar(static_cast<char16_t>(nuevo))));
      enviando_ = true;
      QCoreApplication::sendEvent(objeto, &otro);
      enviando_ = false;
    }
    // Reached for a dropped key and for a replaced one: in both cases the control must not see the
    // original.
    return true;
  }

private:
  int (*filtro_)(int);
  bool enviando_ = false;
};

class SeleccionAlEntrar final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // The box is the timer's context, so a box deleted before the timer fires is not touched. The
    // focus event itself goes on to the box.
    if (evento->type() == QEvent::FocusIn)
      if (auto* t = qobject_cast<QLineEdit*>(objeto))
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, t, [t] { SeleccionarTexto(t); });
    return false;
  }
};

// Empty until EstablecerAbridor gives one; while empty, AbrirConShell uses the desktop's services.
std::function<bool(const QUrl&)> abridor;

// The wait of a window's closes while its work runs (TrabajoDeVentana): a child of the window that
// filters the window's own events.
class GuardiaDeTrabajo final : public QObject {
public:
  static constexpr const char* kNombre = "GuardiaDeTrabajo";

  explicit GuardiaDeTrabajo(QWidget* ventana) : QObject(ventana), ventana_(ventana) {
    // The name is how De finds the guard again among the window's children.
    setObjectName(QString::fromLatin1(kNombre));
    ventana->installEventFilter(this);
  }

  // Gives the window's guard, or null when no work has started in it yet. The class declares no
  // Q_OBJECT, so the type is checked with dynamic_cast after the name.
  static GuardiaDeTrabajo* De(const QWidget* ventana) {
    for (QObject* o : ventana->children())
      if (o->objectName() == QLatin1String(kNombre))
        if (auto* g = dynamic_cast<GuardiaDeTrabajo*>(o)) return g;
    return nullptr;
  }

  void Empezar() { ++trabajos_; }
  void Terminar() {
    // Goes on only when the last piece ends and something was asked meanwhile. With two nested
    // pieces the first end takes the count from 2 to 1 and returns; the second reaches 0 and
    // carries out the request.
    if (--trabajos_ > 0 || !(cerrar_ || resultado_)) return;
    const bool cerrar = cerrar_;
    const std::optional<int> resultado = resultado_;
    // Cleared before the call is queued, so that later work in the same window starts with nothing
    // pending.
    cerrar_ = false;
    resultado_.reset();
    // At the next turn of the event loop, outside the handler the work ran in.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [v = QPointer<QWidget>(ventana_), cerrar, resultado] {
          // The call is posted to the application, not to the window, so it still arrives if the
          // window was deleted in between.
          if (!v) return;
          auto* dialogo = qobject_cast<QDialog*>(v.data());
          // A dialog's own result wins over a plain close, so whoever waits for the dialog gets
          // the value it ended with. If new work has begun by now, a plain close is put off again
          // by eventFilter.
          if (resultado && dialogo) dialogo->done(*resultado);
          else if (!cerrar) return;
          else if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->close();
          else v->close();
        },
        Qt::QueuedConnection);
  }
  bool Ocupada() const { return trabajos_ > 0; }
  // When several ends are asked during the same work, the last result is the one kept.
  void AplazarFin(int resultado) { resultado_ = resultado; }

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // Refused for now: the child window in the main window asks its window first, and stays too.
    if (trabajos_ == 0 || objeto != ventana_ || evento->type() != QEvent::Close) return false;
    // Ignoring the event keeps the window open, and returning true keeps its own close handler
    // from running now; cerrar_ remembers the request for Terminar.
    evento->ignore();
    cerrar_ = true;
    return true;
  }

private:
  QWidget* ventana_;
  int trabajos_ = 0;
  bool cerrar_ = false;
  std::optional<int> resultado_;  // a dialog's own end (QDialog::done), asked during the work
};

// A combo box counts only while it is editable, since otherwise nothing is typed into it.
bool EsControlDeTexto(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) return true;
  auto* c = qobject_cast<QComboBox*>(w);
  return c && c->isEditable();
}

} // namespace

TrabajoDeVentana::TrabajoDeVentana(QWidget* ventana) {
  // One guard serves the window for the rest of its life. Nested pieces must find the same one,
  // because the count that holds the close back is in it.
  GuardiaDeTrabajo* g = GuardiaDeTrabajo::De(ventana);
  if (!g) g = new GuardiaDeTrabajo(ventana);
  g->Empezar();
  guardia_ = g;
}

TrabajoDeVentana::~TrabajoDeVentana() {
  // Gone only with a window deleted outright (its parent's deletion), which no close waits for.
  if (auto* g = static_cast<GuardiaDeTrabajo*>(guardia_.data())) g->Terminar();
}

bool TrabajoDeVentana::Ocupada(const QWidget* ventana) {
  const GuardiaDeTrabajo* g = GuardiaDeTrabajo::De(ventana);
  return g && g->Ocupada();
}

bool TrabajoDeVentana::AplazarFin(QDialog* dialogo, int resultado) {
  GuardiaDeTrabajo* g = GuardiaDeTrabajo::De(dialogo);
  // With no work under way the dialog ends by itself. Terminar calls done once the count is back
  // at 0, so a done() that asks here again gets false then and goes through.
  if (!g || !g->Ocupada()) return false;
  g->AplazarFin(resultado);
  return true;
}

void AplicarSkin(QWidget* ventana) {
  QFile f(Carpetas::Programa() + QStringLiteral("/Skin.skn"));
  if (!f.open(QIODevice::ReadOnly)) return;
  const QString hoja = QString::fromUtf8(f.readAll());
  // Setting a style sheet restyles the window and its children, so the same sheet is not set
  // twice.
  if (ventana->styleSheet() != hoja) ventana->setStyleSheet(hoja);
}

bool CargarTraduccionesDeQt() {
  // The application owns the translator, and the QPointer empties itself when that is deleted.
  // Later calls find it and do not install a second one; after a failed load the next call tries
  // again.
  static QPointer<QTranslator> traductor;
  if (traductor) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  // The program speaks Spanish whatever the machine's language: qtbase_es_MX, else qtbase_es.
  if (!t->load(QLocale(QLocale::Spanish, QLocale::Mexico), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  traductor = t;
  return true;
}

QIcon IconoDelPrograma() {
  // A blue sheet with a white "Q", in the sizes window frames ask for. Not kept in a static: a
  // pixmap must not outlive the application object.
  QIcon i;
  // The measures follow the side: at 32 pixels the corners have a radius of about 5.3 and the
  // letter is 24 pixels high.
  for (const int lado : {16, 24, 32, 48, 64}) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0x1f, 0x5f, 0xa8));
    pintor.drawRoundedRect(QRectF(0, 0, lado, lado), lado / 6.0, lado / 6.0);
    QFont letra = pintor.font();
    letra.setBold(true);
    letra.setPixelSize(lado * 3 / 4);
    pintor.setFont(letra);
    pintor.setPen(Qt::white);
    pintor.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("Q"));
    // Painting must be over before the pixmap is handed to the icon.
    pintor.end();
    i.addPixmap(p);
  }
  return i;
}

void CentrarFormulario(QWidget* ventana) {
  QScreen* pantalla = ventana->screen();
  if (!pantalla) return;
  const QRect area = pantalla->geometry();
  const QSize tam = ventana->frameGeometry().size();
  // On a 1920x1080 screen at 0,0 an 800x600 window goes to x = 560 and y = 240 - 20 = 220. Adding
  // the area's origin keeps the window on its own screen when there are several.
  ventana->move(area.x() + (area.width() - tam.width()) / 2, area.y() + (area.height() - tam.height()) / 2 - Twips(300));
}

void SeleccionarTexto(QLineEdit* control) { control->selectAll(); }

void SeleccionarTextoAlEntrar(QWidget* ventana) {
  // One filter, owned by the window, serves the text boxes that exist now; boxes created later
  // need another call.
  auto* filtro = new SeleccionAlEntrar(ventana);
  for (QLineEdit* t : ventana->findChildren<QLineEdit*>()) t->installEventFilter(filtro);
}

// The first kind that matches decides, derived classes included, so the order matters: check boxes
// come before the buttons that are left alone, and a control with its own Limpiar() comes before
// the plain table.
void LimpiarControl(QWidget* control, const QString& imagen) {
  if (auto* w = qobject_cast<QLineEdit*>(control)) {
    w->clear();
  } else if (auto* w = qobject_cast<QTextEdit*>(control)) {
    w->clear();
  } else if (auto* w = qobject_cast<QPlainTextEdit*>(control)) {
    w->clear();
  } else if (auto* w = qobject_cast<QLabel*>(control)) {
    if (w->property("tag").toString() == QLatin1String("NoBorrar")) return;
    // The "imagen" property marks a picture label that has no picture at the moment, so that it is
    // still given one.
    if (!w->pixmap().isNull() || w->property("imagen").toBool()) {
      w->setPixmap(imagen.isEmpty() ? QPixmap() : QPixmap(imagen));
    } else {
      w->clear();
    }
  } else if (auto* w = qobject_cast<QCheckBox*>(control)) {
    w->setChecked(false);
  } else if (auto* w = qobject_cast<QComboBox*>(control)) {
    // The list's entries stay in both cases; just the typed text or the choice goes.
    if (w->isEditable()) w->clearEditText();
    else w->setCurrentIndex(-1);
  } else if (auto* w = qobject_cast<QListWidget*>(control)) {
    w->clear();
  } else if (control->metaObject()->indexOfMethod("Limpiar()") >= 0) {
    // An adaptor of our own that knows how it is cleared (the grids).
    QMetaObject::invokeMethod(control, "Limpiar");
  } else if (auto* w = qobject_cast<QTableWidget*>(control)) {
    w->setRowCount(0); // the header stays
  } else if (auto* w = qobject_cast<QAbstractSlider*>(control)) {
    // The control keeps the value within its range, so one that starts at 5 goes to 5.
    w->setValue(0);
  } else if (auto* w = qobject_cast<QDateTimeEdit*>(control)) {
    // A date that may be empty shows its special text at the minimum date.
    if (!w->specialValueText().isEmpty()) w->setDateTime(w->minimumDateTime());
    else w->setDate(Hoy().date());
  } else if (auto* w = qobject_cast<QTabWidget*>(control)) {
    w->setCurrentIndex(0);
  } else if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QProgressBar*>(control) ||
             qobject_cast<QCalendarWidget*>(control) || qobject_cast<QGroupBox*>(control) ||
             qobject_cast<QToolBar*>(control) || qobject_cast<QDialogButtonBox*>(control) ||
             control->metaObject() == &QFrame::staticMetaObject ||
             control->metaObject() == &QWidget::staticMetaObject) {
    // Buttons, frames, bars and plain containers keep what they show.
  } else {
    // Plain QFrame and QWidget are matched above by exact class, because every control derives
    // from QWidget and a cast would let unknown kinds pass silently.
    Dialogos().Mostrar(Mensajes::Icono::Informacion, QStringLiteral("Falta definir compatibilidad"),
                       QStringLiteral("Este procedimiento no soporta el tipo de control indicado.\rSu código de "
                                      "identificación es:%1")
                           .arg(QString::fromLatin1(control->metaObject()->className())));
  }
}

void LimpiarControles(QWidget* ventana) {
  for (QWidget* w : ventana->findChildren<QWidget*>()) {
    const QString n = w->objectName();
    // Unnamed controls and Qt's internal parts, such as the edit inside a spin box, are left to
    // the control that owns them.
    if (n.isEmpty() || n.startsWith(QLatin1String("qt_"))) continue;
    // Signals are not blocked: the window's change handlers run as each control is reset, while
    // the later ones still hold their old values.
    LimpiarControl(w);
  }
}

void AplicarFiltroTeclas(QWidget* control, int (*filtro)(int)) {
  // The filter belongs to the control. A second call adds another filter and does not replace the
  // first.
  control->installEventFilter(new FiltroTeclas(control, filtro));
}

void AplicarFiltroVentana(QWidget* ventana, int (*filtro)(int)) {
  auto* f = new FiltroTeclas(ventana, filtro);
  for (QWidget* w : ventana->findChildren<QWidget*>())
    if (EsControlDeTexto(w)) w->installEventFilter(f);
}

bool AbrirConShell(const QUrl& url) { return abridor ? abridor(url) : QDesktopServices::openUrl(url); }

void EstablecerAbridor(std::function<bool(const QUrl&)> a) { abridor = std::move(a); }

bool AbrirOAvisar(const QString& ruta, const QString& aviso) {
  // A relative path is resolved against the current folder, so the desktop and the message both
  // get the full one.
  const QString completa = QFileInfo(ruta).absoluteFilePath();
  if (AbrirConShell(QUrl::fromLocalFile(completa))) return true;
  // Without a program for it the desktop opens nothing and says nothing: the user is told where it is.
  MsgExclamacion(aviso.arg(QDir::toNativeSeparators(completa)), TituloSistema);
  return false;
}

bool AbrirCarpetaOAvisar(const QString& carpeta) {
  return AbrirOAvisar(carpeta, QStringLiteral("No se pudo abrir la carpeta %1: no hay un programa para ver carpetas en "
                                              "este equipo. Ábrala con el administrador de archivos que use."));
}

bool AbrirDireccionWeb(const QString& direccion) {
  const QString texto = direccion.trimmed();
  if (texto.isEmpty()) return false;
  const QUrl url = QUrl::fromUserInput(texto);
  const QString esquema = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
    return false;
  AbrirConShell(url);
  return true;
}

QPushButton* NuevoBoton(QWidget* padre, const char* nombre, const QString& texto, const QString& ayuda) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromUtf8(nombre));
  // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then press
  // one of them.
  b->setAutoDefault(false);
  if (!ayuda.isEmpty()) b->setToolTip(ayuda);
  return b;
}
