#include "core/gui/FormularioABM.h"

#include "core/gui/FrmBusqueda.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/gui/GeneralVentanas.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kConfirma = QStringLiteral("Confirma la operación?");

// A question counts as yes unless the answer is No.
bool Pregunta(const QString& texto) {
  return Dialogos().Mostrar(Mensajes::Icono::Pregunta, kConfirma, texto, Mensajes::Botones::SiNo) !=
         Mensajes::Respuesta::No;
}

bool EtiquetaNo(const QWidget* w) {
  return w->property("tag").toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
}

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

class FormularioABM::Ocupada {
public:
  explicit Ocupada(FormularioABM& f) : f_(f) { ++f_.ocupada_; }
  ~Ocupada() {
    if (--f_.ocupada_ > 0 || !f_.cerrarPendiente_) return;
    f_.cerrarPendiente_ = false;
    FormularioABM* f = &f_;
    QMetaObject::invokeMethod(f, [f] { f->Cerrar(); }, Qt::QueuedConnection);
  }
  Ocupada(const Ocupada&) = delete;
  Ocupada& operator=(const Ocupada&) = delete;

private:
  FormularioABM& f_;
};

FormularioABM::FormularioABM(const Diseno& diseno, QWidget* padre) : QWidget(padre), diseno_(diseno) {
  setObjectName(diseno.nombre);
  setWindowTitle(diseno.titulo);
  const int cantidad = 11 + static_cast<int>(qMin<qsizetype>(diseno.propios.size(), 2));
  static const char* const textos[] = {"", "", "", "", "&Buscar", "&Nuevo", "&Editar", "E&liminar", "&Aceptar",
                                       "&Cancelar", "&Salir"};
  static const QStyle::StandardPixmap iconos[] = {
      QStyle::SP_MediaSkipBackward,      QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
      QStyle::SP_MediaSkipForward,       QStyle::SP_FileDialogContentsView, QStyle::SP_FileIcon,
      QStyle::SP_FileDialogDetailedView, QStyle::SP_TrashIcon,       QStyle::SP_DialogSaveButton,
      QStyle::SP_DialogCancelButton,     QStyle::SP_DialogCloseButton};
  for (int i = 0; i < cantidad; ++i) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("cmdboton_%1").arg(i));
    if (i < 11) {
      b->setText(QString::fromUtf8(textos[i]));
      b->setIcon(style()->standardIcon(iconos[i]));
    } else {
      b->setText(diseno.propios[i - 11]);
    }
    if (i >= 4 && i - 4 < diseno.ayudas.size()) b->setToolTip(diseno.ayudas[i - 4]);
    b->setAutoDefault(false);
    b->setFocusPolicy(i < 4 ? Qt::NoFocus : Qt::StrongFocus);
    connect(b, &QPushButton::clicked, this, [this, i] { Pulsar(i); });
    botones_.push_back(b);
  }
  auto boton = [this](int i) { return i < static_cast<int>(botones_.size()) ? botones_[static_cast<size_t>(i)] : nullptr; };

  datos_ = new QWidget(this);
  datos_->setObjectName(QStringLiteral("Datos"));
  datos_->setProperty("tag", QStringLiteral("NO"));

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(Grupo(this, "Picture1", {boton(5), boton(6), boton(7)}));
  arriba->addStretch(1);
  arriba->addWidget(Grupo(this, "Picture3", {boton(4), boton(11), boton(12)}));
  arriba->addStretch(1);
  arriba->addWidget(Grupo(this, "Picture4", {boton(8), boton(9), boton(10)}));
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(Grupo(this, "Botonera1", {boton(0), boton(1)}));
  abajo->addStretch(1);
  abajo->addWidget(Grupo(this, "Picture2", {boton(2), boton(3)}));
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(arriba);
  todo->addWidget(datos_, 1);
  todo->addLayout(abajo);
  if (diseno.ancho > 0 && diseno.alto > 0) resize(Twips(diseno.ancho), Twips(diseno.alto));
}

FormularioABM::~FormularioABM() = default;

QPushButton* FormularioABM::cmdboton(int indice) const {
  return indice >= 0 && indice < static_cast<int>(botones_.size()) ? botones_[static_cast<size_t>(indice)] : nullptr;
}

bool FormularioABM::EnEdicion() const { return botones_[8]->isEnabled(); }

EntidadBD& FormularioABM::Registro() {
  if (!registro_) registro_ = CrearRegistro();
  return *registro_;
}

bool FormularioABM::Rechazar(QWidget* control, const QString& texto, const QString& titulo) {
  MsgInformacion(texto, titulo);
  if (control) control->setFocus();
  return false;
}

// --- Load, activation, unload

void FormularioABM::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  SeguirSubventana();
  if (!cargado_) Cargar();
}

void FormularioABM::Cargar() {
  Ocupada o(*this);
  cargado_ = true;
  HabilitarGrabar(false);
  AplicarSkin(this);
  if (isWindow()) CentrarFormulario(this);
  Preparar();
  AplicarFiltroVentana(this, SinComillas);
  SeleccionarTextoAlEntrar(this);
  IrAlPrimero();
}

bool FormularioABM::event(QEvent* evento) {
  if (evento->type() == QEvent::ParentChange) SeguirSubventana();
  return QWidget::event(evento);
}

// Inside the main window the window is activated as a child window, not as a top-level one.
void FormularioABM::SeguirSubventana() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub || sub == subventana_) return;
  subventana_ = sub;
  connect(sub, &QMdiSubWindow::aboutToActivate, this, &FormularioABM::Activar);
}

void FormularioABM::changeEvent(QEvent* evento) {
  QWidget::changeEvent(evento);
  if (evento->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) Activar();
}

void FormularioABM::Activar() {
  if (!diseno_.permiso || rechazado_) return;
  if (UsuarioActual && (UsuarioActual.get()->*diseno_.permiso)() != 0) return;
  rechazado_ = true;
  MsgInformacion(QStringLiteral("No tiene privilegios de usuario para realizar esta operación"), TituloSistema);
  // Closed once the activation under way is over.
  QObject* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()) ? static_cast<QObject*>(parentWidget()) : this;
  QMetaObject::invokeMethod(ventana, "close", Qt::QueuedConnection);
}

void FormularioABM::closeEvent(QCloseEvent* evento) {
  if (ocupada_ == 0) {
    QWidget::closeEvent(evento);
    return;
  }
  cerrarPendiente_ = true;
  evento->ignore();
}

void FormularioABM::Cerrar() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// --- Buttons

void FormularioABM::Pulsar(int indice) {
  if (ocupada_ > 0) return;
  Ocupada o(*this);
  switch (indice) {
  case 0: IrAlPrimero(); break;
  case 1: IrAlAnterior(); break;
  case 2: IrAlSiguiente(); break;
  case 3: IrAlUltimo(); break;
  case 4: BuscarRegistro(); break;
  case 5: NuevoRegistro(); break;
  case 6:
    HabilitarControles(true);
    AlEditar();
    break;
  case 7:
    if (Pregunta(QStringLiteral("Está Ud. seguro de eliminar el registro actual?\rSi continúa se perderán los "
                                "movimientos asignados a esta Propiedad...")))
      EliminarRegistro();
    break;
  case 8:
    if (ValidarDatos()) GuardarDatos();
    break;
  case 9: CancelarEdicion(); break;
  case 10: Cerrar(); break;
  case 11:
  case 12: BotonPropio(indice); break;
  default: break;
  }
}

// --- The routines of the pattern

void FormularioABM::NuevoRegistro() {
  LimpiarControles();
  HabilitarControles(true);
  registro_ = CrearRegistro();
  Proponer();
}

void FormularioABM::BuscarRegistro() {
  if (!ConfirmarCancelacion()) return;
  const Busqueda b = DatosDeBusqueda();
  CargarRegistro(MostrarBusqueda(b.titulo, b.consulta, b.titulos, b.anchos).value_or(-1));
}

void FormularioABM::CargarRegistro(qint32 id) {
  if (id < 1) return;
  HabilitarControles(false);
  if (Registro().Cargar(id)) MostrarDatos();
  else MostrarMensaje(5, Mensajes::Icono::Exclamacion);
}

void FormularioABM::GuardarDatos() {
  if (!Pregunta(QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"))) return;
  CopiarAlRegistro();
  // A failed statement has been reported by the data layer; the typed data stay in edit mode.
  if (!Registro().Grabar()) return;
  HabilitarControles(false);
  DespuesDeGrabar();
  MsgInformacion(QStringLiteral("El registro se ha guardado correctamente."), TituloDelGuardado());
}

void FormularioABM::EliminarRegistro() {
  if (!PuedeEliminarse()) return;
  Registro().Borrar(-1);
  HabilitarControles(false);
  MostrarDatos();
}

void FormularioABM::CancelarEdicion() {
  if (!ConfirmarCancelacion()) return;
  HabilitarControles(false);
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
  MostrarMensaje(primero ? 0 : 1, Mensajes::Icono::Informacion);
  HabilitarBotonera(false);
  botones_[5]->setEnabled(true);
}

void FormularioABM::IrAlVecino(bool siguiente) {
  if (!ConfirmarCancelacion()) return;
  HabilitarControles(false);
  if (siguiente ? Registro().CargarSiguiente() : Registro().CargarAnterior()) MostrarDatos();
  else MostrarMensaje(siguiente ? 3 : 2, Mensajes::Icono::Informacion);
}

void FormularioABM::IrAlPrimero() { IrAlExtremo(true); }
void FormularioABM::IrAlUltimo() { IrAlExtremo(false); }
void FormularioABM::IrAlAnterior() { IrAlVecino(false); }
void FormularioABM::IrAlSiguiente() { IrAlVecino(true); }

bool FormularioABM::ConfirmarCancelacion() {
  if (!EnEdicion()) return true;
  return Pregunta(QStringLiteral("Está Ud. seguro de cancelar las modificaciones realizadas?"));
}

void FormularioABM::HabilitarGrabar(bool on) {
  botones_[8]->setEnabled(on);
  botones_[9]->setEnabled(on);
}

void FormularioABM::HabilitarControles(bool on) {
  for (QWidget* w : findChildren<QWidget*>()) {
    const QString n = w->objectName();
    if (n.isEmpty() || n.startsWith(QLatin1String("qt_")) || n.startsWith(QLatin1String("cmdboton_")) || EtiquetaNo(w))
      continue;
    w->setEnabled(on);
  }
  HabilitarBotonera(!on);
  HabilitarGrabar(on);
}

void FormularioABM::HabilitarBotonera(bool on) {
  for (size_t i = 0; i < botones_.size(); ++i)
    if (i <= 7 || i >= 11) botones_[i]->setEnabled(on);
}

void FormularioABM::LimpiarControles() { ::LimpiarControles(this); }
