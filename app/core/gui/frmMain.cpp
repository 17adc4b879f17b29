#include "core/gui/frmMain.h"

#include "core/ArchivosINI.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/Version.h"
#include "core/gui/frmABM_Usuarios.h"
#include "core/gui/frmHelpDesck.h"
#include "core/gui/frmMakeInicioDat.h"
#include "core/gui/frmPac.h"
#include "core/gui/frmSplash.h"
#include "masterdata/gui/frmABM_Medidas.h"
#include "platform/Carpetas.h"
#include "core/gui/GeneralVentanas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {

const QString kBlogDelFabricante = QStringLiteral("https://www.example.com/blog");

std::unique_ptr<frmMain> instancia;

} // namespace

// One row per menu entry: parent menu, control name, caption (none: a separator) and what it
// does. An entry that opens a window whose factory is not given yet stays switched off.
struct frmMain::Entrada {
  const char* padre;
  const char* nombre;
  const char* texto;
  QWidget* (*fabrica)() = nullptr;
  enum Accion { Ventana, Separador, Menu, Propia, Apagada } accion = Ventana;
  bool reconstruir = false; // close an open instance first, so it is rebuilt
};

static const std::vector<frmMain::Entrada>& TablaDeMenus();

void frmMain::ConstruirMenus() {
  std::map<QString, QMenu*> menus;
  for (const Entrada& e : TablaDeMenus()) {
    const QString nombre = QString::fromLatin1(e.nombre);
    QMenu* padre = e.padre ? menus.at(QString::fromLatin1(e.padre)) : nullptr;
    if (e.accion == Entrada::Menu) {
      QMenu* m = padre ? padre->addMenu(QString::fromUtf8(e.texto)) : menuBar()->addMenu(QString::fromUtf8(e.texto));
      m->setObjectName(nombre);
      m->menuAction()->setObjectName(nombre);
      menus[nombre] = m;
      continue;
    }
    QAction* a = e.accion == Entrada::Separador ? padre->addSeparator() : padre->addAction(QString::fromUtf8(e.texto));
    a->setObjectName(nombre);
    acciones_[nombre] = a;
    if (e.accion == Entrada::Separador) continue;
    a->setEnabled(e.accion == Entrada::Propia || (e.accion == Entrada::Ventana && e.fabrica));
    connect(a, &QAction::triggered, this, [this, nombre] { Elegir(nombre); });
  }
}

static const std::vector<frmMain::Entrada>& TablaDeMenus() {
  using En = frmMain::Entrada;
  static const std::vector<En> tabla = {
      {nullptr, "Archivo", "Archivo", nullptr, En::Menu},
      {"Archivo", "Clientes", "Clientes"},
      {"Archivo", "Usuarios", "Usuarios", &CrearVentana<frmABM_Usuarios>},
      {"Archivo", "asdf", nullptr, nullptr, En::Separador},
      {"Archivo", "Empresa", "Datos Fiscales"},
      {"Archivo", "Acuses", "Certificados y Folios"},
      {"Archivo", "Catalogos", "Catálogos SAT", nullptr, En::Menu},
      {"Catalogos", "FormasDePago", "Formas de Pago"},
      {"Catalogos", "Uso_CFDI", "Uso de CFDI"},
      {"Catalogos", "RegimenesFiscales", "Regímenes Fiscales"},
      {"Catalogos", "CodigosPostales", "Códigos Postales"},
      {"Catalogos", "MetodosDePago", "Métodos de Pago"},
      {"Catalogos", "ClavesProductosServicios", "Claves Productos - Servicios"},
      {"Catalogos", "ClavesUnidadesMedidas", "Claves de Unidades de Medidas"},
      {"Catalogos", "TiposRelaciones", "Notas de Créditos: Tipos de Relaciones"},
      {"Archivo", "MisCatalogos", "Mis Catálogos", nullptr, En::Menu},
      {"MisCatalogos", "UnidadesMedidas", "Unidades de Medidas", &CrearVentana<frmABM_Medidas>},
      {"MisCatalogos", "CondicionesDePago", "Condiciones de Pagos"},
      {"Archivo", "Articulos", "Conceptos"},
      {"Archivo", "ddd", nullptr, nullptr, En::Separador},
      {"Archivo", "VerCarpetaPDFs", "Ver Carpeta de comprobantes PDFs", nullptr, En::Propia},
      {"Archivo", "SetUp", "Set Up"},
      {"Archivo", "BasesDeDatos", "Bases de Datos de Emisores", nullptr, En::Propia},
      {"Archivo", "sdf", nullptr, nullptr, En::Separador},
      {"Archivo", "Salir", "Salir", nullptr, En::Propia},
      {nullptr, "Ventas", "Facturación", nullptr, En::Menu},
      {"Ventas", "GenerarVentas", "Notas de Ventas y Facturas CFDI"},
      {"Ventas", "Cobros", "Complementos de Pagos"},
      {"Ventas", "NotasCreditos", "Notas de Créditos CFDI"},
      {"Ventas", "xzxx", nullptr, nullptr, En::Separador},
      {"Ventas", "FacturaMostrador", "Factura de Mostrador"},
      {nullptr, "Tresval", "Cuentas && Clientes", nullptr, En::Menu},
      {"Tresval", "Cuentas", "Bitácora de Comprobantes", nullptr, En::Ventana, true},
      {"Tresval", "CuentasPorCobrar", "Cuentas por Cobrar"},
      {nullptr, "Reportes", "Reportes", nullptr, En::Menu},
      {"Reportes", "ResumenDeVentas", "Resumen de Ventas"},
      {"Reportes", "ArticulosVendidos", "Artículos Vendidos"},
      {"Reportes", "VentasMensuales", "Ventas Mensuales"},
      {"Reportes", "VentasPorClientes", "Ventas por Clientes"},
      {"Reportes", "ListasDePreciosPresupuestos", "Listas de Precios y Presupuestos"},
      {nullptr, "Help", "Ayuda", nullptr, En::Menu},
      {"Help", "About", "Acerca de...", nullptr, En::Propia},
      {"Help", "HelpDesk", "Help Desk", nullptr, En::Apagada},
      {"Help", "asdfasdfasdf", nullptr, nullptr, En::Separador},
      {"Help", "PaginaWeb", "Blog", nullptr, En::Propia},
      {"Help", "Comunidadonline", "Blog de Korvex CBB", nullptr, En::Apagada},
      {"Help", "Manual", "Manual de Usuario", nullptr, En::Propia},
      {"Help", "rayita", nullptr, nullptr, En::Separador},
      {"Help", "PAC", "Información del PAC", nullptr, En::Propia},
  };
  return tabla;
}

namespace {

// The toolbar: caption, key, tool tip, and the menu entry whose action it runs.
struct Boton {
  const char* texto;
  const char* clave;
  const char* ayuda;
  const char* entrada;
  QStyle::StandardPixmap icono;
};

const Boton kBotones[] = {
    {"Mis Clientes", "Clientes", "Clientes", "Clientes", QStyle::SP_DirHomeIcon},
    {"Facturas", "Ventas", "Registrar Ventas", "GenerarVentas", QStyle::SP_FileIcon},
    {"Cobranzas", "recibos", "Registrar cobro y emitir Comprobante de Pago", "Cobros", QStyle::SP_DialogSaveButton},
    {"Bitácora", "treeview", "Relación de clientes y comprobantes timbrados", "Cuentas",
     QStyle::SP_FileDialogDetailedView},
    {"CxC", "CxC", "Cuenta por Cobrar", "CuentasPorCobrar", QStyle::SP_FileDialogInfoView},
    {"N. de Crédito", "NC", "Notas de Crédito", "NotasCreditos", QStyle::SP_FileDialogBack},
    {"Salir", "Salir", "Salir Korvex CFDI - Tresval", nullptr, QStyle::SP_DialogCloseButton},
};

} // namespace

frmMain& frmMain::Instancia() {
  if (!instancia) instancia = std::make_unique<frmMain>();
  return *instancia;
}

void frmMain::Descargar() { instancia.reset(); }

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Menú Principal"));
  area_->setObjectName(QStringLiteral("Area"));
  setCentralWidget(area_);
  ConstruirMenus();
  ConstruirBarra();
  resize(1024, 700);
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
    if (b.entrada) a->setEnabled(acciones_.at(QString::fromLatin1(b.entrada))->isEnabled());
    connect(a, &QAction::triggered, this, [this, clave] { Toolbar1_ButtonClick(clave); });
  }
  menuInfo_ = new QMenu(this);
  menuInfo_->setObjectName(QStringLiteral("menuInfo"));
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
  Toolbar1->addWidget(info_)->setObjectName(QStringLiteral("Toolbar1_info"));
}

void frmMain::Activar() {
  AplicarSkin(this);
  const QString nombreBD = NombreDeArchivo(RutaBD);
  const qint32 cantidad = ContarLineas(ArchivoListaDeBases());
  const QString version = QStringLiteral("Ver. %1.%2.%3").arg(QUENTA_VERSION_MAJOR).arg(QUENTA_VERSION_MINOR).arg(QUENTA_VERSION_PATCH);
  const QString nombre = UsuarioActual ? UsuarioActual->NombreCompleto() : QString();
  menuInfo_->findChild<QAction*>(QStringLiteral("bd_name"))->setText(QStringLiteral("Base de datos: ") + nombreBD);
  menuInfo_->findChild<QAction*>(QStringLiteral("usuario"))->setText(QStringLiteral("Usuario actual: ") + nombre);
  menuInfo_->findChild<QAction*>(QStringLiteral("cant_bd"))
      ->setText(QStringLiteral("Cantidad de bases de datos (emisores registrados): %1").arg(cantidad));
  setWindowTitle(TituloSistema + u' ' + nombre.toUpper() + u' ' + version);
  Toolbar1->findChild<QAction*>(QStringLiteral("Toolbar1_info"))->setVisible(cantidad != 1);
  web_ = LeerWebDistribuidor();
  acciones_.at(QStringLiteral("PaginaWeb"))->setData(web_);
}

void frmMain::changeEvent(QEvent* evento) {
  QMainWindow::changeEvent(evento);
  if (evento->type() == QEvent::ActivationChange && isActiveWindow()) Activar();
}

void frmMain::closeEvent(QCloseEvent* evento) {
  BorrarArchivosTemporales();
  evento->accept();
}

void frmMain::Elegir(const QString& entrada) {
  if (entrada == QLatin1String("Salir")) {
    TerminarPrograma(0);
  } else if (entrada == QLatin1String("VerCarpetaPDFs")) {
    VerCarpetaPDFs();
  } else if (entrada == QLatin1String("Manual")) {
    AbrirConShell(QUrl::fromLocalFile(Carpetas::Programa() + QStringLiteral("/Manual-KorvexCFDI.pdf")));
  } else if (entrada == QLatin1String("PaginaWeb")) {
    AbrirDireccionWeb(web_);
  } else if (entrada == QLatin1String("About")) {
    // Shown without waiting, outside the document area; one instance.
    QPointer<QWidget>& acerca = ventanas_[entrada];
    if (!acerca) {
      acerca = new frmSplash(this);
      acerca->setAttribute(Qt::WA_DeleteOnClose);
    }
    acerca->show();
    acerca->raise();
    acerca->activateWindow();
  } else if (entrada == QLatin1String("BasesDeDatos")) {
    frmMakeInicioDat(this).exec();
    Activar(); // the count of databases may have changed
  } else if (entrada == QLatin1String("PAC")) {
    frmPac(this).exec();
  } else if (entrada == QLatin1String("HelpDesk")) {
    frmHelpDesck(this).exec();
  } else if (entrada == QLatin1String("Comunidadonline")) {
    AbrirConShell(QUrl(kBlogDelFabricante));
  } else {
    for (const Entrada& e : TablaDeMenus())
      if (entrada == QLatin1String(e.nombre) && e.accion == Entrada::Ventana && e.fabrica) MostrarVentana(e);
  }
}

void frmMain::Toolbar1_ButtonClick(const QString& clave) {
  for (const Boton& b : kBotones) {
    if (clave != QLatin1String(b.clave)) continue;
    if (!b.entrada) {
      close();
    } else if (acciones_.at(QString::fromLatin1(b.entrada))->isEnabled()) {
      Elegir(QString::fromLatin1(b.entrada));
    }
    return;
  }
}

void frmMain::MostrarVentana(const Entrada& e) {
  const QString nombre = QString::fromLatin1(e.nombre);
  QPointer<QWidget>& abierta = ventanas_[nombre];
  if (abierta && e.reconstruir) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(abierta->parentWidget())) sub->close();
    delete abierta.data();
  }
  if (!abierta) {
    QWidget* w = e.fabrica();
    w->setAttribute(Qt::WA_DeleteOnClose);
    area_->addSubWindow(w);
    abierta = w;
  }
  abierta->show();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(abierta->parentWidget())) area_->setActiveSubWindow(sub);
}

void frmMain::VerCarpetaPDFs() {
  if (ExisteArchivo(CarpetaComprobantes)) {
    AbrirConShell(QUrl::fromLocalFile(CarpetaComprobantes));
    return;
  }
  MsgInformacion(QStringLiteral("No existe la carpeta %1\nDebe configurar la carpeta de almacenamiento de "
                                "comprobantes PDFs desde Archivo/Setup")
                     .arg(CarpetaComprobantes),
                 QStringLiteral("Error de Configuración"));
}
