/*
 * Runs the main window from one table of menu entries. ConstruirMenus turns the rows into menus
 * and actions, ConstruirBarra adds buttons that point at the same entries, and a choice from
 * either side goes through Elegir, which calls a method, opens a child window or shows a dialog.
 * Windows that may stay open are remembered in ventanas_ as guarded pointers, which turn null when
 * the window is deleted, so a later choice knows whether to build or to bring forward. The menus
 * must be built before the toolbar, which copies their enabled state. Activar rereads the user,
 * the databases and the settings shown.
 */
#include "core/gui/frmMain.h"

#include "core/ArchivosINI.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/Version.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "platform/Carpetas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kBlogDelFabricante = QStringLiteral("https://www.example.com/blog");

// Owns the window that Instancia gives out. The static methods test it first, so they do nothing
// before the window exists, after it is dropped, or for a frmMain built directly.
std::unique_ptr<frmMain> instancia;

} // namespace

// One row per menu entry: its identifier, control name, parent menu, caption and what it does.
// A window entry whose factory is not given yet stays switched off.
struct frmMain::Entrada {
  // Ventana goes into the document area as a child, Dialogo is a window of its own, Accion calls a
  // method of frmMain, and Menu and Separador run nothing.
  enum class Tipo { Ventana, Dialogo, Accion, Menu, Separador };
  // The helpers below and two rows of the table fill these fields by position, so a new field
  // belongs at the end, with a default.
  frmMain::Menu id;
  const char* nombre;
  // Ninguno puts the entry on the menu bar; otherwise it names a row of type Menu.
  frmMain::Menu padre;
  const char* texto = nullptr;
  Tipo tipo = Tipo::Ventana;
  QWidget* (*fabrica)() = nullptr;  // Ventana, Dialogo
  void (frmMain::*accion)() = nullptr; // Accion
  bool reconstruir = false;            // Ventana: close an open instance first, so it is rebuilt
  bool apagada = false;                // switched off for good: the user cannot choose it
  bool modal = false;                  // Dialogo: waits until it is closed
};

namespace {

using M = frmMain::Menu;
using En = frmMain::Entrada;
using T = En::Tipo;

En Submenu(M id, const char* nombre, M padre, const char* texto) { return {id, nombre, padre, texto, T::Menu}; }
En Separador(M id, const char* nombre, M padre) { return {id, nombre, padre, nullptr, T::Separador}; }
En Ventana(M id, const char* nombre, M padre, const char* texto, QWidget* (*fabrica)() = nullptr) {
  return {id, nombre, padre, texto, T::Ventana, fabrica};
}
// A window of its own outside the document area: modal, or shown without waiting (one instance).
En Dialogo(M id, const char* nombre, M padre, const char* texto, QWidget* (*fabrica)(), bool modal) {
  return {id, nombre, padre, texto, T::Dialogo, fabrica, nullptr, false, false, modal};
}
En Accion(M id, const char* nombre, M padre, const char* texto, void (frmMain::*accion)()) {
  return {id, nombre, padre, texto, T::Accion, nullptr, accion};
}
// Stays visible but greyed: ConstruirMenus disables the action, and Elegir refuses the entry even
// when code asks for it.
En Apagada(M id, const char* nombre, M padre, const char* texto, void (frmMain::*accion)() = nullptr) {
  return {id, nombre, padre, texto, T::Accion, nullptr, accion, false, true};
}

} // namespace

// In menu order, one row per value of frmMain::Menu after Ninguno.
const std::vector<En>& frmMain::TablaDeMenus() {
  // Built on the first call and kept until the program ends, so the pointers Fila returns stay
  // valid. A submenu's row must stand before the rows inside it, as Catalogos does before
  // FormasDePago, because ConstruirMenus looks the parent up as it goes. A doubled ampersand in a
  // caption shows as one; a single one would mark a shortcut letter.
  static const std::vector<En> tabla = {
      Submenu(M::Archivo, "Archivo", M::Ninguno, "Archivo"),
      Ventana(M::Clientes, "Clientes", M::Archivo, "Clientes", &Fabricas::frmABM_Clientes),
      Ventana(M::Usuarios, "Usuarios", M::Archivo, "Usuarios", &Fabricas::frmABM_Usuarios),
      Separador(M::asdf, "asdf", M::Archivo),
      Ventana(M::Empresa, "Empresa", M::Archivo, "Datos Fiscales", &Fabricas::frmABM_Empresa),
      Ventana(M::Acuses, "Acuses", M::Archivo, "Certificados y Folios", &Fabricas::frmConfiguracionFolios),
      Submenu(M::Catalogos, "Catalogos", M::Archivo, "Catálogos SAT"),
      Ventana(M::FormasDePago, "FormasDePago", M::Catalogos, "Formas de Pago", &Fabricas::frmABM_FormasDePago),
      Ventana(M::Uso_CFDI, "Uso_CFDI", M::Catalogos, "Uso de CFDI", &Fabricas::frmABM_Uso_CFDI),
      Ventana(M::RegimenesFiscales, "RegimenesFiscales", M::Catalogos, "Regímenes Fiscales", &Fabricas::frmABM_RegimenFiscal),
      Ventana(M::CodigosPostales, "CodigosPostales", M::Catalogos, "Códigos Postales", &Fabricas::frmABM_CP),
      Ventana(M::MetodosDePago, "MetodosDePago", M::Catalogos, "Métodos de Pago", &Fabricas::frmABM_Metodos_de_Pago),
      Ventana(M::ClavesProductosServicios, "ClavesProductosServicios", M::Catalogos, "Claves Productos - Servicios", &Fabricas::frmABM_Claves_Productos_Servicios),
      Ventana(M::ClavesUnidadesMedidas, "ClavesUnidadesMedidas", M::Catalogos, "Claves de Unidades de Medidas", &Fabricas::frmABM_Claves_Unidades_Medidas),
      Ventana(M::TiposRelaciones, "TiposRelaciones", M::Catalogos, "Notas de Créditos: Tipos de Relaciones", &Fabricas::frmABM_Tipos_Relacion),
      Submenu(M::MisCatalogos, "MisCatalogos", M::Archivo, "Mis Catálogos"),
      Ventana(M::UnidadesMedidas, "UnidadesMedidas", M::MisCatalogos, "Unidades de Medidas", &Fabricas::frmABM_Medidas),
      Ventana(M::CondicionesDePago, "CondicionesDePago", M::MisCatalogos, "Condiciones de Pagos",
              &Fabricas::frmABM_CondicionesDePago),
      Ventana(M::Articulos, "Articulos", M::Archivo, "Conceptos", &Fabricas::frmABM_Articulos),
      Separador(M::ddd, "ddd", M::Archivo),
      Accion(M::VerCarpetaPDFs, "VerCarpetaPDFs", M::Archivo, "Ver Carpeta de comprobantes PDFs", &frmMain::VerCarpetaPDFs),
      Ventana(M::SetUp, "SetUp", M::Archivo, "Set Up", &Fabricas::frmSetUp),
      Separador(M::sdf, "sdf", M::Archivo),
      Accion(M::Salir, "Salir", M::Archivo, "Salir", &frmMain::SalirAhora),
      Submenu(M::Ventas, "Ventas", M::Ninguno, "Facturación"),
      Ventana(M::GenerarVentas, "GenerarVentas", M::Ventas, "Notas de Ventas y Facturas CFDI", &Fabricas::frmABM_Ventas),
      Ventana(M::Cobros, "Cobros", M::Ventas, "Complementos de Pagos", &Fabricas::frmRegistrarCobros),
      Ventana(M::NotasCreditos, "NotasCreditos", M::Ventas, "Notas de Créditos CFDI", &Fabricas::frmNotasDeCreditos),
      Separador(M::xzxx, "xzxx", M::Ventas),
      Ventana(M::FacturaMostrador, "FacturaMostrador", M::Ventas, "Factura de Mostrador", &Fabricas::frmFacturaMostrador),
      Submenu(M::Tresval, "Tresval", M::Ninguno, "Cuentas && Clientes"),
      // Rebuilt for all customers on every choice.
      {M::Cuentas, "Cuentas", M::Tresval, "Bitácora de Comprobantes", T::Ventana, &Fabricas::frmClientesFacturasRecibos,
       nullptr, true},
      Ventana(M::CuentasPorCobrar, "CuentasPorCobrar", M::Tresval, "Cuentas por Cobrar", &Fabricas::frmCtrlCxC),
      Submenu(M::Reportes, "Reportes", M::Ninguno, "Reportes"),
      Ventana(M::ResumenDeVentas, "ResumenDeVentas", M::Reportes, "Resumen de Ventas", &Fabricas::frmRptResumenDeVentas),
      Ventana(M::ArticulosVendidos, "ArticulosVendidos", M::Reportes, "Artículos Vendidos", &Fabricas::frmRptArticulosVendidos),
      Ventana(M::VentasMensuales, "VentasMensuales", M::Reportes, "Ventas Mensuales", &Fabricas::frmRptVentasMensuales),
      Ventana(M::VentasPorClientes, "VentasPorClientes", M::Reportes, "Ventas por Clientes", &Fabricas::frmRptVentasPorClientes),
      Ventana(M::ListasDePreciosPresupuestos, "ListasDePreciosPresupuestos", M::Reportes, "Listas de Precios y Presupuestos", &Fabricas::frmRptListasDePrecios),
      Submenu(M::Help, "Help", M::Ninguno, "Ayuda"),
      Dialogo(M::About, "About", M::Help, "Acerca de...", &Fabricas::frmSplash, false),
      {M::HelpDesk, "HelpDesk", M::Help, "Help Desk", T::Dialogo, &Fabricas::frmHelpDesck, nullptr, false, true, true},
      Separador(M::asdfasdfasdf, "asdfasdfasdf", M::Help),
      Accion(M::PaginaWeb, "PaginaWeb", M::Help, "Blog", &frmMain::AbrirPaginaWeb),
      Apagada(M::Comunidadonline, "Comunidadonline", M::Help, "Blog de Korvex CBB", &frmMain::AbrirComunidad),
      Accion(M::Manual, "Manual", M::Help, "Manual de Usuario", &frmMain::AbrirManual),
      Separador(M::rayita, "rayita", M::Help),
      Dialogo(M::PAC, "PAC", M::Help, "Información del PAC", &Fabricas::frmPac, true),
  };
  return tabla;
}

// Null when no row has the id, as for Ninguno.
const En* frmMain::Fila(M id) {
  for (const En& e : TablaDeMenus())
    if (e.id == id) return &e;
  return nullptr;
}

void frmMain::ConstruirMenus() {
  std::map<M, QMenu*> menus;
  for (const En& e : TablaDeMenus()) {
    const QString nombre = QString::fromLatin1(e.nombre);
    // A parent that has not been built yet makes at throw. Only submenus may have Ninguno as
    // parent, since actions and separators use padre below without a test.
    QMenu* padre = e.padre == M::Ninguno ? nullptr : menus.at(e.padre);
    if (e.tipo == T::Menu) {
      QMenu* m = padre ? padre->addMenu(QString::fromUtf8(e.texto)) : menuBar()->addMenu(QString::fromUtf8(e.texto));
      m->setObjectName(nombre);
      m->menuAction()->setObjectName(nombre);
      menus[e.id] = m;
      continue;
    }
    QAction* a = e.tipo == T::Separador ? padre->addSeparator() : padre->addAction(QString::fromUtf8(e.texto));
    a->setObjectName(nombre);
    // Separators are kept here too, submenus are not; at on a submenu's id would throw.
    acciones_[e.id] = a;
    if (e.tipo == T::Separador) continue;
    // An action needs only not to be switched off, while a window or dialog also needs its
    // factory. HelpDesk has a factory but is switched off, so it comes out greyed.
    a->setEnabled(!e.apagada && (e.tipo == T::Accion || ((e.tipo == T::Ventana || e.tipo == T::Dialogo) && e.fabrica)));
    // The slot keeps the id alone, and Elegir finds the row again at each choice.
    const M id = e.id;
    connect(a, &QAction::triggered, this, [this, id] { Elegir(id); });
  }
}

namespace {

// The toolbar: caption, key, tool tip, and the menu entry it runs (none: it closes the window).
struct Boton {
  const char* texto;
  const char* clave;
  const char* ayuda;
  M entrada;
  QStyle::StandardPixmap icono;
};

// Keys must be unique, because Toolbar1_ButtonClick stops at the first match, and they also form
// the action's object name. They need not equal the menu names: "recibos" runs Cobros and
// "treeview" runs Cuentas.
const Boton kBotones[] = {
    {"Mis Clientes", "Clientes", "Clientes", M::Clientes, QStyle::SP_DirHomeIcon},
    {"Facturas", "Ventas", "Registrar Ventas", M::GenerarVentas, QStyle::SP_FileIcon},
    {"Cobranzas", "recibos", "Registrar cobro y emitir Comprobante de Pago", M::Cobros, QStyle::SP_DialogSaveButton},
    {"Bitácora", "treeview", "Relación de clientes y comprobantes timbrados", M::Cuentas,
     QStyle::SP_FileDialogDetailedView},
    {"CxC", "CxC", "Cuenta por Cobrar", M::CuentasPorCobrar, QStyle::SP_FileDialogInfoView},
    {"N. de Crédito", "NC", "Notas de Crédito", M::NotasCreditos, QStyle::SP_FileDialogBack},
    {"Salir", "Salir", "Salir Korvex CFDI - Tresval", M::Ninguno, QStyle::SP_DialogCloseButton},
};

} // namespace

frmMain& frmMain::Instancia() {
  // After Descargar the next call builds a new window and connects again; the earlier connection
  // then finds the same pointer to reset, or an empty one, on which reset does nothing.
  if (!instancia) {
    instancia = std::make_unique<frmMain>();
    // The window goes while the application still exists, never with the program's statics.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { instancia.reset(); });
  }
  return *instancia;
}

void frmMain::Descargar() { instancia.reset(); }

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Menú Principal"));
  area_->setObjectName(QStringLiteral("Area"));
  // A child window larger than the area stays reachable on a small screen.
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWindowIcon(IconoDelPrograma());
  setCentralWidget(area_);
  ConstruirMenus();
  ConstruirBarra();
  resize(1024, 700);
}

frmMain::~frmMain() = default;

void frmMain::MostrarEstado(const QString& texto) {
  if (!instancia) return;
  QStatusBar* barra = instancia->statusBar();
  barra->setObjectName(QStringLiteral("StatusBar1"));
  if (texto.isEmpty()) barra->clearMessage();
  else barra->showMessage(texto);
}

void frmMain::Refrescar() {
  if (instancia) instancia->Activar();
}

EsperaConAviso::EsperaConAviso(const QString& texto) {
  // Qt keeps override cursors on a stack, so this push needs exactly one restore, made by the
  // destructor. A copy of the object would restore twice, which is why copying is deleted.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  frmMain::MostrarEstado(texto);
  // Painted now: the work that follows holds the event loop.
  if (instancia) instancia->statusBar()->repaint();
}

EsperaConAviso::~EsperaConAviso() {
  frmMain::MostrarEstado({});
  QApplication::restoreOverrideCursor();
}

void frmMain::ConstruirBarra() {
  Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  for (const Boton& b : kBotones) {
    const QString clave = QString::fromLatin1(b.clave);
    QAction* a = Toolbar1->addAction(style()->standardIcon(b.icono), QString::fromUtf8(b.texto));
    a->setObjectName(QStringLiteral("Toolbar1_") + clave);
    a->setToolTip(QString::fromUtf8(b.ayuda));
    a->setData(clave);
    // The state is copied once, here; enabling or disabling the menu action later would not reach
    // the button. Salir has no entry and stays enabled.
    if (b.entrada != M::Ninguno) a->setEnabled(acciones_.at(b.entrada)->isEnabled());
    connect(a, &QAction::triggered, this, [this, clave] { Toolbar1_ButtonClick(clave); });
  }
  menuInfo_ = new QMenu(this);
  menuInfo_->setObjectName(QStringLiteral("menuInfo"));
  // These texts last only until the first Activar, which finds the actions by these object names
  // and uses the result without a test; a key renamed here must be renamed there.
  for (const auto& [clave, texto] : {std::pair{"bd_name", "Base de datos: Nombre base"},
                                     {"usuario", "Usuario: nombre usuario"},
                                     {"cant_bd", "Cantidad de Bases de datos: 1"}}) {
    QAction* a = menuInfo_->addAction(QString::fromUtf8(texto));
    a->setObjectName(QString::fromLatin1(clave));
  }
  info_ = new QToolButton(this);
  info_->setObjectName(QStringLiteral("info"));
  info_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  info_->setToolTip(QStringLiteral("Información de los emisores registrados en el sistema"));
  info_->setMenu(menuInfo_);
  info_->setPopupMode(QToolButton::InstantPopup);
  // The name goes to the action that addWidget returns, not to the button: in a toolbar, a widget
  // is shown or hidden through its action, and Activar does so by this name.
  Toolbar1->addWidget(info_)->setObjectName(QStringLiteral("Toolbar1_info"));

  // Short: the progress messages of the status line share its width with it.
  modoDePrueba_ = new QLabel(QStringLiteral("MODO DE PRUEBA (sin validez fiscal)"), this);
  modoDePrueba_->setToolTip(QStringLiteral("MODO DE PRUEBA: se timbra con los servicios de prueba de los proveedores; "
                                           "los comprobantes no tienen validez fiscal"));
  modoDePrueba_->setObjectName(QStringLiteral("lblModoDePrueba"));
  modoDePrueba_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  // A permanent widget is not covered by the temporary messages that MostrarEstado shows.
  statusBar()->addPermanentWidget(modoDePrueba_);
  modoDePrueba_->hide();
}

// Also called outside activations, by Refrescar, MostrarDialogo and MostrarMenuPrincipal, so it
// has to be repeatable: it replaces texts and states and adds nothing.
void frmMain::Activar() {
  AplicarSkin(this);
  const QString nombreBD = NombreDeArchivo(RutaBD);
  const qint32 cantidad = ContarLineas(ArchivoListaDeBases());
  const QString version = QStringLiteral("Ver. %1.%2.%3").arg(QUENTA_VERSION_MAJOR).arg(QUENTA_VERSION_MINOR).arg(QUENTA_VERSION_PATCH);
  // Without a current user the name is empty, and the caption and the information line are still
  // written.
  const QString nombre = UsuarioActual ? UsuarioActual->NombreCompleto() : QString();
  menuInfo_->findChild<QAction*>(QStringLiteral("bd_name"))->setText(QStringLiteral("Base de datos: ") + nombreBD);
  menuInfo_->findChild<QAction*>(QStringLiteral("usuario"))->setText(QStringLiteral("Usuario actual: ") + nombre);
  menuInfo_->findChild<QAction*>(QStringLiteral("cant_bd"))
      ->setText(QStringLiteral("Cantidad de bases de datos (emisores registrados): %1").arg(cantidad));
  // A stamp of the test services has no fiscal value: the caption and the status line say so.
  const bool prueba = TimbradoDePrueba();
  // For a user named Ana and version 1.2.3 the caption is TituloSistema followed by "ANA Ver.
  // 1.2.3", with the test notice last when it applies.
  setWindowTitle(TituloSistema + u' ' + nombre.toUpper() + u' ' + version +
                 (prueba ? QStringLiteral(" - MODO DE PRUEBA (sin validez fiscal)") : QString()));
  modoDePrueba_->setVisible(prueba);
  // The drop-down is hidden for exactly one registered database; a count of 0, or of 2 and more,
  // shows it.
  Toolbar1->findChild<QAction*>(QStringLiteral("Toolbar1_info"))->setVisible(cantidad != 1);
  // Kept for AbrirPaginaWeb, which uses the address of the latest refresh and does not read the
  // setting itself.
  web_ = LeerWebDistribuidor();
  acciones_.at(M::PaginaWeb)->setData(web_);
}

void frmMain::changeEvent(QEvent* evento) {
  QMainWindow::changeEvent(evento);
  // The event comes both on gaining and on losing activity; isActiveWindow lets only the gain
  // cause a refresh.
  if (evento->type() == QEvent::ActivationChange && isActiveWindow()) Activar();
}

void frmMain::closeEvent(QCloseEvent* evento) {
  // The close is accepted without asking the child windows, and the temporary files go first.
  BorrarArchivosTemporales();
  evento->accept();
}

void frmMain::Elegir(Menu entrada) {
  const En* e = Fila(entrada);
  // The test is repeated here although such entries are greyed, because code can also call Elegir
  // directly.
  if (!e || e->apagada) return;
  // The method pointer is called untested, so an Accion row that is not switched off must carry
  // one. Submenus and separators match no branch and do nothing.
  if (e->tipo == T::Accion) (this->*e->accion)();
  else if (e->tipo == T::Ventana && e->fabrica) MostrarVentana(*e);
  else if (e->tipo == T::Dialogo && e->fabrica) MostrarDialogo(*e);
}

void frmMain::Elegir(const QString& entrada) {
  // Letter case counts, and an unknown name is ignored without notice.
  for (const En& e : TablaDeMenus())
    if (entrada == QLatin1String(e.nombre)) return Elegir(e.id);
}

void frmMain::Toolbar1_ButtonClick(const QString& clave) {
  for (const Boton& b : kBotones) {
    if (clave != QLatin1String(b.clave)) continue;
    // The Salir button closes the window, so closeEvent runs and removes the temporary files; the
    // menu entry Salir goes to SalirAhora, which ends the program without it.
    if (b.entrada == M::Ninguno) Cerrar();
    else Elegir(b.entrada);
    return;
  }
}

// True means that the request was taken, not that a new window is already visible: when a busy
// window must be rebuilt, the new one, with its alCrear, comes after the old one has gone.
bool frmMain::AbrirVentana(Menu entrada, const std::function<void(QWidget*)>& alCrear) {
  const En* e = Fila(entrada);
  if (!e || e->apagada || e->tipo != T::Ventana || !e->fabrica) return false;
  MostrarVentana(*e, alCrear);
  return true;
}

bool frmMain::CerrarVentana(Menu entrada) {
  const auto it = ventanas_.find(entrada);
  // A window never opened, or already gone, counts as closed.
  if (it == ventanas_.end() || !it->second) return true;
  // Guarded pointers, because close may lead to the deletion of either object while this method
  // still holds them.
  QPointer<QWidget> w = it->second;
  // addSubWindow puts the window inside a QMdiSubWindow, which is the one to close. A window shown
  // by MostrarDialogo has the main window as parent, so the cast gives null and it is closed
  // directly.
  QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  if (!(sub ? sub->close() : w->close())) return false;
  // Gone now, not at the next turn of the event loop: a window opened next is a new one.
  delete w.data();
  // Deleting the content or the frame can already have emptied the other pointer, and delete on
  // null does nothing. Nothing of the closed window may be used after this, so a caller running
  // inside it needs CerrarAbierta.
  delete sub.data();
  return true;
}

void frmMain::CerrarAbierta(Menu entrada) {
  if (!instancia) return;
  const auto it = instancia->ventanas_.find(entrada);
  if (it == instancia->ventanas_.end() || !it->second) return;
  QWidget* w = it->second;
  // The answer of close is not used: a window that refuses stays open and the caller is not told.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
  else w->close();
}

void frmMain::MostrarVentana(const Entrada& e, const std::function<void(QWidget*)>& alCrear) {
  // The window's load and first activation are one piece of work: a file another program holds is
  // waited for and told once, not at each of their reads.
  const UnTrabajo trabajo;
  // The index adds an empty pointer on first use. References into a std::map stay valid when other
  // entries are added, so this one holds even if building the window opens another.
  QPointer<QWidget>& abierta = ventanas_[e.id];
  if (abierta && e.reconstruir) {
    auto* sub = qobject_cast<QMdiSubWindow*>(abierta->parentWidget());
    if (TrabajoDeVentana::Ocupada(abierta)) {
      // Its close waits for its work to end (TrabajoDeVentana): the new one is built once it has gone.
      if (!abierta->property("reconstruir").toBool()) {
        abierta->setProperty("reconstruir", true);
        // Queued, so AbrirVentana runs from the event loop after the destruction is over, when the
        // map's pointer is null and a new window gets built. With this as context, the call is
        // dropped if the main window goes first.
        connect(abierta, &QObject::destroyed, this, [this, id = e.id, alCrear] { AbrirVentana(id, alCrear); },
                Qt::QueuedConnection);
      }
      if (sub) sub->close();
      else abierta->close();
      return;
    }
    if (sub) sub->close();
    // WA_DeleteOnClose alone would delete it at a later turn of the event loop; deleting here
    // empties abierta now, so that the block below builds a new window.
    delete abierta.data();
  }
  const bool nueva = !abierta;
  // The size the window was made with: the child frame would otherwise open it at its layout's
  // preferred size, narrower than its grid or its long boxes.
  QSize propio;
  if (nueva) {
    QWidget* w = e.fabrica();
    // Runs before the size is read and before anything shows, so the caller's preparation can
    // still resize the window or choose what it loads.
    if (alCrear) alCrear(w);
    // Qt sets this attribute when a size was given explicitly. Without it propio stays invalid and
    // the frame keeps the size it chose.
    if (w->testAttribute(Qt::WA_Resized)) propio = w->size();
    // Closing then deletes the window and empties its pointer in ventanas_, so the next choice
    // builds a fresh one instead of showing a closed one.
    w->setAttribute(Qt::WA_DeleteOnClose);
    area_->addSubWindow(w); // the child window shows the main window's icon
    abierta = w;
  }
  abierta->show();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(abierta->parentWidget())) {
    if (nueva) {
      // The difference between frame and content is the border to add back. A 420x330 frame around
      // 400x300 has 20x30 of border, so a window made at 600x400 gets a frame of 620x430.
      if (propio.isValid()) sub->resize(sub->size() - abierta->size() + propio);
      Encajar(sub);
    }
    // This also brings forward a window that was already open; its size and place are left alone.
    area_->setActiveSubWindow(sub);
  }
}

// A child window larger than the area shrinks to it as far as its contents allow (the window's
// own minimum size where it sets one, else its layout's), and never starts with an edge outside
// the area; what still does not fit is reached with the area's scroll bars.
void frmMain::Encajar(QMdiSubWindow* sub) {
  const QRect area = area_->viewport()->rect();
  QWidget* w = sub->widget();
  // An area without size gives nothing to fit into, and shrinking to it would push the window down
  // to its minimum.
  if (area.isEmpty() || !w) return;
  const QSize pedido = w->minimumSize();
  const QSize sugerido = w->minimumSizeHint();
  // Width and height are decided apart: a window that sets only a minimum width of 500 takes its
  // minimum height from the layout's hint.
  const QSize minimo(pedido.width() > 0 ? pedido.width() : sugerido.width(),
                     pedido.height() > 0 ? pedido.height() : sugerido.height());
  // The order matters: the area limits first, then the minimum plus border wins. In an area of
  // 800x600, a 1000x700 frame with 20x30 of border and a minimum of 850x400 is cut to 800x600 and
  // then widened to 870x600.
  const QSize tam = sub->size().boundedTo(area.size()).expandedTo(minimo + (sub->size() - w->size()));
  if (tam != sub->size()) sub->resize(tam);
  QPoint lugar = sub->pos();
  // The outer max keeps the left edge visible when the frame is too wide: 800 - 870 gives -70,
  // raised to 0. A frame 300 wide at 600 moves back to 500.
  lugar.setX(std::max(0, std::min(lugar.x(), area.width() - sub->width())));
  lugar.setY(std::max(0, std::min(lugar.y(), area.height() - sub->height())));
  sub->move(lugar);
}

void frmMain::MostrarDialogo(const Entrada& e) {
  if (e.modal) {
    // A modal dialog is built anew each time and not kept in ventanas_; the unique_ptr deletes it
    // on return, which also takes it off its parent.
    std::unique_ptr<QWidget> w(e.fabrica());
    // setParent replaces the window flags, so Qt::Dialog has to be given again; without it the
    // dialog would become a plain child drawn inside the main window.
    w->setParent(this, Qt::Dialog);
    // Only a QDialog can be run modally, so the factory of a modal row must return one; another
    // widget would be deleted without being shown.
    if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
    Activar(); // what it changed shows at once
    return;
  }
  QPointer<QWidget>& abierta = ventanas_[e.id];
  if (!abierta) {
    abierta = e.fabrica();
    abierta->setParent(this, Qt::Dialog);
    abierta->setAttribute(Qt::WA_DeleteOnClose);
  }
  // The same three calls serve a new dialog and one already open, perhaps behind another window.
  abierta->show();
  abierta->raise();
  abierta->activateWindow();
}

void frmMain::AbrirManual() {
  const QString manual = Carpetas::Programa() + QStringLiteral("/Manual-KorvexCFDI.pdf");
  const QString archivo = QDir::toNativeSeparators(manual);
  // Tested first, so that a missing file and a missing PDF viewer give different messages.
  if (!QFileInfo::exists(manual)) {
    MsgExclamacion(QStringLiteral("No se encuentra el manual de usuario %1.").arg(archivo), TituloSistema);
    return;
  }
  AbrirOAvisar(manual, QStringLiteral("No se pudo abrir el manual de usuario: no hay un programa para ver archivos PDF en "
                                       "este equipo. Instale un visor de PDF, o abra el archivo %1 con otro programa."));
}

void frmMain::AbrirPaginaWeb() { AbrirDireccionWeb(web_); }

void frmMain::AbrirComunidad() { AbrirConShell(QUrl(kBlogDelFabricante)); }

// At once: no closing handler runs, so the temporary files stay.
void frmMain::SalirAhora() { TerminarPrograma(0); }

void frmMain::Cerrar() { close(); }

void frmMain::VerCarpetaPDFs() {
  // A folder that does not exist gets a message with its path and where to set it, instead of an
  // attempt to open it.
  if (ExisteArchivo(CarpetaComprobantes)) {
    AbrirCarpetaOAvisar(CarpetaComprobantes);
    return;
  }
  MsgInformacion(QStringLiteral("No existe la carpeta %1\nDebe configurar la carpeta de almacenamiento de "
                                "comprobantes PDFs desde Archivo/Setup")
                     .arg(CarpetaComprobantes),
                 QStringLiteral("Error de Configuración"));
}
