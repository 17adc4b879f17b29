/*
 * Lets the user pick a source database, see which kinds of data it can give, tick some of them and
 * copy those into the working database. Choosing a file leads straight into the check, which
 * enables the boxes; a click on a box decides whether the import button is enabled, and the import
 * then runs the ticked copies in a fixed order while a bar follows them. The source is opened once
 * for the check and again for the import, both times through abrir_, and is not held in between.
 * The import lets events run while it works, so importando_ marks it as under way for the other
 * handlers.
 */
#include "admin/gui/frmImportaBD.h"

#include "admin/ImportacionBD.h"
#include "core/ArchivosINI.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Boxes start disabled; VerificarBaseDeOrigen enables them once a source has been examined.
QCheckBox* Casilla(QWidget* padre, const char* nombre, const QString& texto) {
  auto* c = new QCheckBox(texto, padre);
  c->setObjectName(QString::fromLatin1(nombre));
  c->setEnabled(false);
  return c;
}

// Runs pending events from inside a handler, so the bar is drawn before control returns to the
// event loop. User input is delivered too, which means a click can enter another handler of this
// window at this point.
void AtenderEventos(int veces) {
  for (int i = 0; i < veces; ++i) QApplication::processEvents();
}

} // namespace

frmImportaBD::frmImportaBD(QWidget* parent, Abridor abrir) : QDialog(parent), abrir_(std::move(abrir)) {
  // An empty std::function tests false, so a caller that gives no reader gets AbrirBaseDeOrigen.
  // After this line abrir_ can be called without a test.
  if (!abrir_) abrir_ = [](const QString& ruta) { return AbrirBaseDeOrigen(ruta); };
  setObjectName(QStringLiteral("frmImportaBD"));
  setWindowTitle(QStringLiteral("Importar base de datos"));

  auto* origen = new QGroupBox(QStringLiteral("1. Seleccionar origen de datos (Korvex CFDI - Facturas)"), this);
  auto* etiqueta = new QLabel(QStringLiteral("BD Korvex Facturas CFDI"), origen);
  txtArchivoFacturaCFDI = new QLineEdit(origen);
  txtArchivoFacturaCFDI->setObjectName(QStringLiteral("txtArchivoFacturaCFDI"));
  // Read-only, so a path can arrive only from the file dialog, whose handler runs the check right
  // after setting it.
  txtArchivoFacturaCFDI->setReadOnly(true);
  txtArchivoFacturaCFDI->setStyleSheet(QStringLiteral("background-color: #FFFFE1;"));
  cmdSelArchivoFacturas = new QPushButton(origen);
  cmdSelArchivoFacturas->setObjectName(QStringLiteral("cmdSelArchivoFacturas"));
  cmdSelArchivoFacturas->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  // Push buttons in a QDialog are auto-default, so Enter in the window could press one. It is
  // turned off here and on the import button.
  cmdSelArchivoFacturas->setAutoDefault(false);
  auto* filaOrigen = new QHBoxLayout(origen);
  filaOrigen->addWidget(etiqueta);
  filaOrigen->addWidget(txtArchivoFacturaCFDI, 1);
  filaOrigen->addWidget(cmdSelArchivoFacturas);

  auto* datos = new QGroupBox(QStringLiteral("2. Seleccionar datos a importar "), this);
  chkClientes = Casilla(datos, "chkClientes", QStringLiteral("Clientes"));
  chkDatosFiscales = Casilla(datos, "chkDatosFiscales", QStringLiteral("Datos del emisor"));
  chkCertificados_y_Folios = Casilla(datos, "chkCertificados_y_Folios", QStringLiteral("Certificados y Folios"));
  chkConceptos = Casilla(datos, "chkConceptos", QStringLiteral("Conceptos"));
  chkUnidadesDeMedidas = Casilla(datos, "chkUnidadesDeMedidas", QStringLiteral("Un. de Medidas"));
  cmdImportar = new QPushButton(QStringLiteral("Importar"), datos);
  cmdImportar->setObjectName(QStringLiteral("cmdImportar"));
  cmdImportar->setEnabled(false);
  cmdImportar->setAutoDefault(false);
  auto* filaDatos = new QHBoxLayout(datos);
  for (QCheckBox* c : {chkClientes, chkDatosFiscales, chkCertificados_y_Folios, chkConceptos, chkUnidadesDeMedidas}) {
    filaDatos->addWidget(c);
    // clicked fires for the user's action and not for setChecked, so the button is reconsidered
    // only when somebody touches a box.
    connect(c, &QCheckBox::clicked, this, [this] { HabilitarImportar(); });
  }
  filaDatos->addStretch(1);
  filaDatos->addWidget(cmdImportar);

  // The import writes into the working database, whichever the list window shows: say which.
  lblBaseDeTrabajo = new QLabel(QStringLiteral("Se importará en la base de datos de trabajo: ") + RutaBD, this);
  lblBaseDeTrabajo->setObjectName(QStringLiteral("lblBaseDeTrabajo"));
  lblBaseDeTrabajo->setTextInteractionFlags(Qt::TextSelectableByMouse);

  Barra = new QProgressBar(this);
  Barra->setObjectName(QStringLiteral("Barra"));
  Barra->setVisible(false);

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(origen);
  capa->addWidget(datos);
  capa->addWidget(lblBaseDeTrabajo);
  capa->addWidget(Barra);

  connect(cmdSelArchivoFacturas, &QPushButton::clicked, this, [this] { cmdSelArchivoFacturas_Click(); });
  connect(cmdImportar, &QPushButton::clicked, this, [this] { cmdImportar_Click(); });

  ResumenImportacion_.clear();
  resize(Twips(11520), Twips(2820));
  CentrarFormulario(this);
  AplicarSkin(this);
}

void frmImportaBD::cmdSelArchivoFacturas_Click() {
  // Cancelling the dialog clears the choice, as a file that fails the check does.
  const QString ruta = Dialogos().AbrirArchivo(
      QString(), QString(),
      QStringLiteral("Archivo de Korvex Facturas CFDI (korvex_cfdi.mdb);;Todos los archivos (*.mdb)"));
  txtArchivoFacturaCFDI->setText(ruta);
  VerificarBaseDeOrigen();
}

// Disables everything first, so each early return below leaves nothing to start an import with. A
// file that cannot be opened is reported and its path stays in view; one that opens but is not
// valid has its path cleared.
void frmImportaBD::VerificarBaseDeOrigen() {
  for (QWidget* w : std::initializer_list<QWidget*>{cmdImportar, chkClientes, chkDatosFiscales, chkUnidadesDeMedidas,
                                                    chkCertificados_y_Folios, chkConceptos})
    w->setEnabled(false);
  const QString ruta = txtArchivoFacturaCFDI->text();
  if (ruta.trimmed().isEmpty()) return;
  const std::unique_ptr<FuenteDeDatos> fuente = abrir_(ruta);
  if (!fuente) {
    AvisarBaseDeOrigenInvalida(ruta);
    MsgInformacion(QStringLiteral("El archivo ") + ruta + QStringLiteral(" no es una base de datos Korvex CFDI - Tresval"),
                   TituloSistema);
    return;
  }
  const ImportacionBD::Contenido c = ImportacionBD::Examinar(*fuente);
  if (!c.valida) {
    // A file without the earlier edition's tables is not offered.
    txtArchivoFacturaCFDI->clear();
    return;
  }
  // Clients and concepts depend on what the check found, while the other three are offered for any
  // valid source. The import button stays disabled until a box is clicked.
  chkClientes->setEnabled(c.clientes);
  chkConceptos->setEnabled(c.articulos);
  chkDatosFiscales->setEnabled(true);
  chkUnidadesDeMedidas->setEnabled(true);
  chkCertificados_y_Folios->setEnabled(true);
}

// importando_ counts here because a box can be clicked while the import runs events; without it
// that click would enable the button again in mid-import.
void frmImportaBD::HabilitarImportar() {
  cmdImportar->setEnabled(!importando_ && (chkClientes->isChecked() || chkDatosFiscales->isChecked() ||
                                           chkUnidadesDeMedidas->isChecked() || chkCertificados_y_Folios->isChecked() ||
                                           chkConceptos->isChecked()));
}

void frmImportaBD::cmdImportar_Click() {
  if (importando_) return;
  if (!MsgPregunta(QStringLiteral("¿Confirma iniciar la importación de datos?\n\nSe escribirá en la base de datos de trabajo:\n") +
                       RutaBD,
                   QStringLiteral("Confirmar operación")))
    return;
  const std::unique_ptr<FuenteDeDatos> fuente = abrir_(txtArchivoFacturaCFDI->text());
  if (!fuente) {
    // The file changed since it was checked.
    AvisarBaseDeOrigenInvalida(txtArchivoFacturaCFDI->text());
    return;
  }
  // Raised before the first run of events and lowered just before the window is accepted, so a
  // click delivered in between finds the import under way.
  importando_ = true;
  cmdImportar->setEnabled(false);
  Barra->setVisible(true);
  AtenderEventos(5);
  ImportacionBD importacion(*fuente);
  // A negative count is taken as 0. With minimum and maximum both 0, QProgressBar shows a busy
  // indicator instead of a percentage.
  importacion.alEmpezar = [this](int maximo) {
    Barra->setMaximum(std::max(maximo, 0));
  };
  // With a maximum of 200, events run at 64, 128, 192 and 200: the second condition lets the last
  // step be drawn although 200 is no multiple of 64.
  importacion.alAvanzar = [this](int valor) {
    Barra->setValue(valor);
    // Repaint now and then, not for every row of a large table.
    if (valor % 64 == 0 || valor == Barra->maximum()) AtenderEventos(1);
  };
  // Ties a box to the member function that copies its kind of data, so the loop below needs no
  // branch for each kind.
  struct Copia {
    QCheckBox* casilla;
    void (ImportacionBD::*copiar)();
  };
  // The copies run in the order of this table, not in the order of the boxes on screen: units
  // before concepts, the issuer's data last.
  const Copia copias[] = {{chkUnidadesDeMedidas, &ImportacionBD::ImportarUnidadesDeMedidas},
                          {chkConceptos, &ImportacionBD::ImportarConceptos},
                          {chkClientes, &ImportacionBD::ImportarClientes},
                          {chkCertificados_y_Folios, &ImportacionBD::ImportarCertificadosYFolios},
                          {chkDatosFiscales, &ImportacionBD::ImportarDatosFiscales}};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (const Copia& c : copias) {
    if (!c.casilla->isChecked()) continue;
    // One bar serves all the copies, so it goes back to 0 before each; the new maximum arrives
    // through alEmpezar.
    Barra->setMinimum(0);
    Barra->setValue(0);
    (importacion.*c.copiar)();
  }
  QApplication::restoreOverrideCursor();
  Barra->setVisible(false);
  AtenderEventos(1);
  // Kept in a member because importacion ends with this method, while ResumenImportacion() can
  // still be asked after accept closes the window.
  ResumenImportacion_ = importacion.Resumen();
  MsgInformacion(ResumenImportacion_, TituloSistema);
  importando_ = false;
  accept();
}

// The leading :: reaches the dialog class, since inside this function the plain name means the
// function itself. The window is made without a parent, so the caller must take ownership.
QWidget* Fabricas::frmImportaBD() { return new ::frmImportaBD; }
