/*
 * Gives record windows their common frame: the buttons, the data area and the routines that
 * browse, search, add, edit, delete and save one record. A click reaches Pulsar, which runs the
 * matching routine inside Ejecutar, so a click made during other work is dropped, except on Salir.
 * The window is in browse or edit mode; HabilitarControles switches it, and the enabled state of
 * Aceptar is where EnEdicion reads the mode. The first permitted show runs Cargar once, and a user
 * without the right is sent to Rehusar instead.
 */
#include "core/gui/FormularioABM.h"

#include "core/gui/FrmBusqueda.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/gui/GeneralVentanas.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using Boton = FormularioABM::Boton;

const QString kConfirma = QStringLiteral("Confirma la operación?");

// Which mode switch a button follows: the browse buttons are on in browse mode, the save pair in
// edit mode, and Salir always.
enum class Rol { Botonera, Grabar, Siempre };

struct Fijo {
  const char* texto;
  QStyle::StandardPixmap icono;
  Rol rol;
};

// The fixed buttons, by Boton.
const Fijo kFijos[] = {
    {"", QStyle::SP_MediaSkipBackward, Rol::Botonera},
    {"", QStyle::SP_MediaSeekBackward, Rol::Botonera},
    {"", QStyle::SP_MediaSeekForward, Rol::Botonera},
    {"", QStyle::SP_MediaSkipForward, Rol::Botonera},
    {"&Buscar", QStyle::SP_FileDialogContentsView, Rol::Botonera},
    {"&Nuevo", QStyle::SP_FileIcon, Rol::Botonera},
    {"&Editar", QStyle::SP_FileDialogDetailedView, Rol::Botonera},
    {"E&liminar", QStyle::SP_TrashIcon, Rol::Botonera},
    {"&Aceptar", QStyle::SP_DialogSaveButton, Rol::Grabar},
    {"&Cancelar", QStyle::SP_DialogCancelButton, Rol::Grabar},
    {"&Salir", QStyle::SP_DialogCloseButton, Rol::Siempre},
};
// Propio1 follows the fixed buttons, so its value is their count, 11. A fixed button added to the
// enum without its row in kFijos stops the build here.
constexpr int kCantidadFijos = static_cast<int>(Boton::Propio1);
static_assert(std::size(kFijos) == kCantidadFijos);

// Indices from 11 up are the window's own buttons, which have no row in the table and follow
// browse mode.
Rol RolDe(size_t indice) { return indice < std::size(kFijos) ? kFijos[indice].rol : Rol::Botonera; }

// A question counts as yes unless the answer is No.
bool Pregunta(const QString& texto, const QString& titulo = kConfirma) {
  return Dialogos().Mostrar(Mensajes::Icono::Pregunta, titulo, texto, Mensajes::Botones::SiNo) !=
         Mensajes::Respuesta::No;
}

// The whole tag must be NO, in either case: the labels' "NoBorrar" does not match, so
// HabilitarControles greys labels along with their fields.
bool EtiquetaNo(const QWidget* w) {
  return w->property("tag").toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
}

// The NO tag keeps HabilitarControles from disabling the group: Qt disables the children of a
// disabled widget, which would take Salir and the save pair with it. Null entries are own buttons
// this window does not have.
QWidget* Grupo(QWidget* padre, const char* nombre, std::initializer_list<QPushButton*> botones) {
  auto* g = new QWidget(padre);
  g->setObjectName(QString::fromLatin1(nombre));
  g->setProperty("tag", QStringLiteral("NO"));
  auto* l = new QHBoxLayout(g);
  l->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : botones)
    if (b) l->addWidget(b);
  return g;
}

} // namespace

// Marks the window busy while one piece of its work runs: a second piece is refused, and a close
// asked for meanwhile runs after (TrabajoDeVentana).
class FormularioABM::Trabajo {
public:
  // A count and not a flag, because pieces nest: Cargar may reach Rehusar or Activar while its own
  // Trabajo still lives. On destruction the count drops first and ventana_ goes after it.
  explicit Trabajo(FormularioABM& f) : f_(f), ventana_(&f) { ++f_.ocupada_; }
  ~Trabajo() { --f_.ocupada_; }
  Trabajo(const Trabajo&) = delete;
  Trabajo& operator=(const Trabajo&) = delete;

private:
  FormularioABM& f_;
  TrabajoDeVentana ventana_;
};

FormularioABM::FormularioABM(const Diseno& diseno, QWidget* padre) : QWidget(padre), diseno_(diseno) {
  setObjectName(diseno.nombre);
  setWindowTitle(diseno.titulo);
  // At most five own buttons are built: a design with 7 own texts gives 11 + 5 = 16 buttons, and
  // the last two texts are ignored.
  const int cantidad = kCantidadFijos + static_cast<int>(qMin<qsizetype>(diseno.propios.size(), 5));
  for (int i = 0; i < cantidad; ++i) {
    auto* b = new QPushButton(this);
    // HabilitarControles recognises the buttons by this prefix and leaves them to their roles, so
    // it must stay the same in both places.
    b->setObjectName(QStringLiteral("cmdboton_%1").arg(i));
    if (i < kCantidadFijos) {
      b->setText(QString::fromUtf8(kFijos[i].texto));
      b->setIcon(style()->standardIcon(kFijos[i].icono));
    } else {
      b->setText(diseno.propios[i - kCantidadFijos]);
    }
    // The tips start at Buscar, which takes ayudas[0]; the arrows before it get a negative index
    // and no tip.
    const int ayuda = i - static_cast<int>(Boton::Buscar);
    if (ayuda >= 0 && ayuda < diseno.ayudas.size()) b->setToolTip(diseno.ayudas[ayuda]);
    b->setAutoDefault(false);
    // The arrows are clicked, never reached by Tab.
    b->setFocusPolicy(i <= static_cast<int>(Boton::Ultimo) ? Qt::NoFocus : Qt::StrongFocus);
    const auto boton = static_cast<Boton>(i);
    connect(b, &QPushButton::clicked, this, [this, boton] { Pulsar(boton); });
    botones_.push_back(b);
  }

  datos_ = new QWidget(this);
  datos_->setObjectName(QStringLiteral("Datos"));
  // The area itself stays enabled; its named fields are switched one by one.
  datos_->setProperty("tag", QStringLiteral("NO"));

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(Grupo(this, "Picture1", {cmdboton(Boton::Nuevo), cmdboton(Boton::Editar), cmdboton(Boton::Eliminar)}));
  arriba->addStretch(1);
  arriba->addWidget(Grupo(this, "Picture3", {cmdboton(Boton::Buscar), cmdboton(Boton::Propio1), cmdboton(Boton::Propio2),
                                       cmdboton(Boton::Propio3), cmdboton(Boton::Propio4), cmdboton(Boton::Propio5)}));
  arriba->addStretch(1);
  arriba->addWidget(Grupo(this, "Picture4", {cmdboton(Boton::Aceptar), cmdboton(Boton::Cancelar), cmdboton(Boton::Salir)}));
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(Grupo(this, "Botonera1", {cmdboton(Boton::Primero), cmdboton(Boton::Anterior)}));
  abajo->addStretch(1);
  abajo->addWidget(Grupo(this, "Picture2", {cmdboton(Boton::Siguiente), cmdboton(Boton::Ultimo)}));
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(arriba);
  todo->addWidget(datos_, 1);
  todo->addLayout(abajo);
  if (diseno.ancho > 0 && diseno.alto > 0) resize(Twips(diseno.ancho), Twips(diseno.alto));
}

FormularioABM::~FormularioABM() = default;

QPushButton* FormularioABM::cmdboton(Boton boton) const {
  const auto i = static_cast<size_t>(boton);
  // Null for an own button that was not built; Grupo relies on this.
  return i < botones_.size() ? botones_[i] : nullptr;
}

// There is no separate mode flag: whatever enables or disables Aceptar also changes what this
// answers.
bool FormularioABM::EnEdicion() const { return cmdboton(Boton::Aceptar)->isEnabled(); }

EntidadBD& FormularioABM::Registro() {
  // Created on first use. NuevoRegistro and SinElRegistro put another record in its place, so a
  // reference must not be kept across them.
  if (!registro_) registro_ = CrearRegistro();
  return *registro_;
}

// --- Fields

QWidget* FormularioABM::PadreDe(const Lugar& lugar) const {
  // The control must be created in the widget that owns the layout it will go into: the grid's if
  // given, else the form's, else the data area.
  if (lugar.grilla) return lugar.grilla->parentWidget();
  if (lugar.formulario) return lugar.formulario->parentWidget();
  return datos_;
}

void FormularioABM::Colocar(const Campo& campo, QWidget* control, const Lugar& lugar) {
  control->setObjectName(QString::fromLatin1(campo.nombre));
  auto* etiqueta = new QLabel(campo.texto, control->parentWidget());
  etiqueta->setObjectName(QString::fromLatin1(campo.etiqueta));
  etiqueta->setProperty("tag", QStringLiteral("NoBorrar"));
  if (lugar.grilla) {
    lugar.grilla->addWidget(etiqueta, lugar.fila, lugar.columna);
    // With columna 2 and columnas 3 the label sits in column 2 and the control covers columns 3 to
    // 5.
    lugar.grilla->addWidget(control, lugar.fila, lugar.columna + 1, 1, lugar.columnas);
    return;
  }
  QFormLayout* formulario = lugar.formulario;
  if (!formulario) {
    formulario = qobject_cast<QFormLayout*>(datos_->layout());
    // A window that laid out its area otherwise says where each field goes.
    Q_ASSERT_X(formulario || !datos_->layout(), "AgregarCampo", "the data area has a layout of another kind");
    // The first field placed without a layout of its own creates the form; later ones find it
    // through datos_->layout().
    if (!formulario) formulario = new QFormLayout(datos_);
  }
  formulario->addRow(etiqueta, control);
}

// --- Refusing data

bool FormularioABM::Rechazar(QWidget* control, const QString& texto, const QString& titulo) {
  MsgInformacion(texto, titulo.isEmpty() ? TituloSistema : titulo);
  if (control) control->setFocus();
  // The result is false in every case, so a check can show the message and refuse in one return
  // statement. The focus moves after the box has closed.
  return false;
}

bool FormularioABM::Rechazar(QWidget* control, int codigoMensaje) {
  MostrarMensaje(codigoMensaje, Mensajes::Icono::Informacion);
  if (control) control->setFocus();
  return false;
}

// Asks whether a doubtful value may stay: true lets the caller go on, while No puts the user back
// on the control.
bool FormularioABM::Aceptado(QWidget* control, const QString& pregunta, const QString& titulo) {
  if (Pregunta(pregunta, titulo.isEmpty() ? TituloSistema : titulo)) return true;
  if (control) control->setFocus();
  return false;
}

// --- Work, load, activation, unload

bool FormularioABM::Ejecutar(const std::function<void()>& trabajo) {
  // False means that the work was refused and never ran; it says nothing about how the work ended.
  // A message box inside the work still delivers events, and this is what stops a second click
  // from starting another routine.
  if (ocupada_ > 0) return false;
  Trabajo t(*this);
  trabajo();
  return true;
}

void FormularioABM::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  SeguirArea();
  // A user without the right is refused before anything is read: an empty table would otherwise
  // say so in a second box.
  if (!Permitido()) {
    Rehusar();
    return;
  }
  // A window hidden and shown again keeps its record and its mode.
  if (!cargado_) Cargar();
}

void FormularioABM::Cargar() {
  Trabajo t(*this);
  // Set before the work, since a box opened during the load can bring another show event, which
  // must not load again.
  cargado_ = true;
  // Qt creates buttons enabled, and an enabled Aceptar means edit mode: without this the first
  // move to a record would ask whether to cancel changes.
  HabilitarGrabar(false);
  AplicarSkin(this);
  if (isWindow()) CentrarFormulario(this);
  Preparar();
  AplicarFiltroVentana(this, SinComillas);
  SeleccionarTextoAlEntrar(this);
  PrimeraCarga();
}

bool FormularioABM::event(QEvent* evento) {
  switch (evento->type()) {
  // QMdiArea puts the window inside a QMdiSubWindow, which arrives here as a change of parent.
  case QEvent::ParentChange: SeguirArea(); break;
  // A window shown on its own (outside the main window) is activated as a top-level window.
  case QEvent::WindowActivate:
    if (isWindow()) Activar();
    break;
  default: break;
  }
  return QWidget::event(evento);
}

// Inside the main window the window is activated when the area makes its child window the active one.
void FormularioABM::SeguirArea() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // The frame may not belong to an area yet when the parent changes; showEvent then tries again. A
  // frame already followed is skipped, so that one activation does not call Activar twice.
  if (!sub || sub == subventana_ || !sub->mdiArea()) return;
  subventana_ = sub;
  connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* activa) {
    // The signal comes for every child of the area, and with null when none is active.
    if (activa && activa == subventana_) Activar();
  });
}

bool FormularioABM::Permitido() const {
  // A design without permiso is open to everyone; otherwise there must be a current user whose
  // permiso member gives a value other than 0.
  return !diseno_.permiso || (UsuarioActual && (UsuarioActual.get()->*diseno_.permiso)() != 0);
}

void FormularioABM::Activar() {
  // Once refused, the window is only waiting for its queued close, so later activations do
  // nothing.
  if (rechazado_) return;
  if (Permitido()) {
    Trabajo t(*this);
    AlActivar();
    return;
  }
  Rehusar();
}

void FormularioABM::Rehusar() {
  if (rechazado_) return;
  Trabajo t(*this);
  // Set before the box: closing the box activates the window again, and that activation would
  // otherwise show the refusal a second time.
  rechazado_ = true;
  MsgInformacion(QStringLiteral("No tiene privilegios de usuario para realizar esta operación"), TituloSistema);
  // Closed once the activation under way is over.
  QObject* ventana = subventana_ ? static_cast<QObject*>(subventana_) : this;
  QMetaObject::invokeMethod(ventana, "close", Qt::QueuedConnection);
}

void FormularioABM::Cerrar() {
  // Inside the main window the frame is closed, which takes this widget with it; on its own the
  // window closes itself.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// --- Buttons

void FormularioABM::Pulsar(Boton boton) {
  // Salir is never refused: during other work its close waits for the work to end.
  if (boton == Boton::Salir) return Cerrar();
  // The result is ignored on purpose of the flow: a click that arrives while another routine runs
  // simply has no effect.
  Ejecutar([this, boton] {
    switch (boton) {
    case Boton::Primero: IrAlPrimero(); break;
    case Boton::Anterior: IrAlAnterior(); break;
    case Boton::Siguiente: IrAlSiguiente(); break;
    case Boton::Ultimo: IrAlUltimo(); break;
    case Boton::Buscar: BuscarRegistro(); break;
    case Boton::Nuevo: NuevoRegistro(); break;
    case Boton::Editar:
      // Asked while the fields are still locked, so a refusal leaves the window in browse mode;
      // AlEditar runs with the fields already open.
      if (!PuedeEditarse()) break;
      HabilitarControles(true);
      AlEditar();
      break;
    case Boton::Eliminar:
      if (ConfirmarEliminacion()) EliminarRegistro();
      break;
    case Boton::Aceptar:
      if (ValidarDatos()) GuardarDatos();
      break;
    case Boton::Cancelar: CancelarEdicion(); break;
    case Boton::Salir: break;
    case Boton::Propio1:
    case Boton::Propio2:
    case Boton::Propio3:
    case Boton::Propio4:
    case Boton::Propio5: BotonPropio(boton); break;
    }
  });
}

// --- The routines of the pattern

void FormularioABM::NuevoRegistro() {
  // Proponer comes last, so that what it sets is not wiped by the clearing and it works with the
  // new record, not the one shown before.
  LimpiarControles();
  HabilitarControles(true);
  registro_ = CrearRegistro();
  Proponer();
}

void FormularioABM::BuscarRegistro() {
  if (!ConfirmarCancelacion()) return;
  const Busqueda b = DatosDeBusqueda();
  // A search closed without a choice becomes -1, which CargarRegistro ignores, so the window stays
  // as it was, edit mode included.
  CargarRegistro(MostrarBusqueda(b.titulo, b.consulta, b.titulos, b.anchos).value_or(-1));
}

void FormularioABM::CargarRegistro(qint32 id) {
  if (id < 1) return;
  // Edit mode ends before the read, so it is over even when the record cannot be loaded.
  HabilitarControles(false);
  if (Registro().Cargar(id)) MostrarDatos();
  // A read that failed has been told by the data layer, in its one box.
  else if (!Registro().LecturaFallida()) MostrarMensaje(5, Mensajes::Icono::Exclamacion);
}

void FormularioABM::GuardarDatos() {
  if (!Pregunta(QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"))) return;
  // Copied only after the user agrees: an answer of No leaves the record in memory untouched.
  CopiarAlRegistro();
  // A failed statement has been reported by the data layer; the typed data stay in edit mode,
  // unless their row is gone.
  if (!GrabarRegistro()) {
    if (Registro().FilaPerdida()) SinElRegistro();
    return;
  }
  // Browse mode returns first, so DespuesDeGrabar and the closing message already find the window
  // out of edit mode.
  HabilitarControles(false);
  DespuesDeGrabar();
  MsgInformacion(QStringLiteral("El registro se ha guardado correctamente."), TituloDelGuardado());
}

bool FormularioABM::ConfirmarEliminacion() {
  return Pregunta(QStringLiteral("Está Ud. seguro de eliminar el registro actual?\rSi continúa se perderán los "
                                 "movimientos asignados a esta Propiedad..."));
}

bool FormularioABM::GrabarRegistro() { return Registro().Grabar(); }

void FormularioABM::EliminarRegistro() {
  if (!PuedeEliminarse()) return;
  // Only a failure with the row gone goes to SinElRegistro. After any other outcome the window
  // returns to browse mode and shows what the record now holds.
  if (!Registro().Borrar(-1) && Registro().FilaPerdida()) {
    SinElRegistro();
    return;
  }
  HabilitarControles(false);
  MostrarDatos();
}

void FormularioABM::SinElRegistro() {
  HabilitarControles(false);
  // A row another user changed is shown as it is stored now; one deleted, its neighbour.
  if ((Registro().Id() != 0 && Registro().Cargar(Registro().Id())) || Registro().CargarAnterior() ||
      Registro().CargarSiguiente()) {
    MostrarDatos();
    return;
  }
  // No row left: the empty-table state, told by the data layer's box alone.
  registro_ = CrearRegistro();
  LimpiarControles();
  // HabilitarControles(false) above turned the browse buttons on, but there is no row to move to,
  // edit or delete, so only Nuevo is given back.
  HabilitarBotonera(false);
  cmdboton(Boton::Nuevo)->setEnabled(true);
}

void FormularioABM::CancelarEdicion() {
  if (!ConfirmarCancelacion()) return;
  HabilitarControles(false);
  // A record with an id is shown again from memory, without a read. With id 0 there is nothing to
  // return to, so the last row is loaded; IrAlUltimo does not ask again, because edit mode is
  // already off.
  if (Registro().Id() != 0) MostrarDatos();
  else IrAlUltimo();
}

void FormularioABM::IrAlExtremo(bool primero) {
  if (!ConfirmarCancelacion()) return;
  HabilitarControles(false);
  if (primero ? Registro().CargarPrimero() : Registro().CargarUltimo()) {
    MostrarDatos();
    return;
  }
  // A read that failed (the file held by another program) is no empty table: its one box, the
  // data layer's, has said so.
  if (!Registro().LecturaFallida()) MostrarMensaje(primero ? 0 : 1, Mensajes::Icono::Informacion);
  // Reached both for an empty table and for a failed read: of the fixed buttons only Nuevo and
  // Salir stay on, until HabilitarControles(false) runs again.
  HabilitarBotonera(false);
  cmdboton(Boton::Nuevo)->setEnabled(true);
}

void FormularioABM::IrAlVecino(bool siguiente) {
  if (!ConfirmarCancelacion()) return;
  HabilitarControles(false);
  // With no neighbour on that side the buttons stay on, unlike in IrAlExtremo, since the user can
  // still move the other way.
  if (siguiente ? Registro().CargarSiguiente() : Registro().CargarAnterior()) MostrarDatos();
  else if (!Registro().LecturaFallida()) MostrarMensaje(siguiente ? 3 : 2, Mensajes::Icono::Informacion);
}

void FormularioABM::IrAlPrimero() { IrAlExtremo(true); }
void FormularioABM::IrAlUltimo() { IrAlExtremo(false); }
void FormularioABM::IrAlAnterior() { IrAlVecino(false); }
void FormularioABM::IrAlSiguiente() { IrAlVecino(true); }

bool FormularioABM::ConfirmarCancelacion() {
  // Asks only in edit mode; true tells the caller to go on. Callers then switch to browse mode
  // themselves, as this changes nothing.
  if (!EnEdicion()) return true;
  return Pregunta(QStringLiteral("Está Ud. seguro de cancelar las modificaciones realizadas?"));
}

// Switching this pair also sets the mode that EnEdicion reports.
void FormularioABM::HabilitarGrabar(bool on) {
  for (size_t i = 0; i < botones_.size(); ++i)
    if (RolDe(i) == Rol::Grabar) botones_[i]->setEnabled(on);
}

void FormularioABM::HabilitarControles(bool on) {
  // The search covers all descendants, including fields inside nested containers. Left alone are
  // widgets without a name, Qt's internal ones (qt_), the buttons and those tagged NO.
  for (QWidget* w : findChildren<QWidget*>()) {
    const QString n = w->objectName();
    if (n.isEmpty() || n.startsWith(QLatin1String("qt_")) || n.startsWith(QLatin1String("cmdboton_")) || EtiquetaNo(w))
      continue;
    w->setEnabled(on);
  }
  // The two sets of buttons are opposites: with on true the fields and the save pair open while
  // the browse buttons close.
  HabilitarBotonera(!on);
  HabilitarGrabar(on);
}

void FormularioABM::HabilitarBotonera(bool on) {
  for (size_t i = 0; i < botones_.size(); ++i)
    if (RolDe(i) == Rol::Botonera) botones_[i]->setEnabled(on);
}

// The :: is needed: inside the class the plain name finds this member, which takes no argument,
// and hides the global function.
void FormularioABM::LimpiarControles() { ::LimpiarControles(this); }
