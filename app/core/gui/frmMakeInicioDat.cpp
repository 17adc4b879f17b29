/*
 * Runs the modal window that maintains the list of issuer databases. A click on a grid row copies
 * its path to the read-only box; opening a folder works from that box, while removing works from
 * the grid's current row. Adding and removing write the stored list at once and then call
 * LlenarGrilla, so the grid keeps matching what is stored. The user's right is tested in exec, so
 * the window has to be opened through it rather than with show.
 */
#include "core/gui/frmMakeInicioDat.h"

#include "core/ArchivosINI.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/GrillaDeBases.h"
#include "core/gui/frmCrearNuevoEmisor.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace {

// The button belongs to padre, which deletes it. Auto-default is turned off because a QDialog
// otherwise lets Enter press one of its push buttons, and here that could start an action on the
// list.
QPushButton* Boton(QWidget* padre, const char* nombre, const char* texto, const char* ayuda) {
  auto* b = new QPushButton(QString::fromUtf8(texto), padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setToolTip(QString::fromUtf8(ayuda));
  b->setAutoDefault(false);
  return b;
}

} // namespace

// Every control is created with this window as parent, so Qt deletes them with it and the class
// needs no destructor.
frmMakeInicioDat::frmMakeInicioDat(QWidget* parent)
    : QDialog(parent), SkinLabel1(new QLabel(QStringLiteral("Lista de bases de datos del sistema"), this)),
      SkinLabel2(new QLabel(QStringLiteral("Carpeta"), this)), vsGrilla(new QTableWidget(this)),
      txtBdElegida(new QLineEdit(this)),
      cmdCrearNuevoEmisor(Boton(this, "cmdCrearNuevoEmisor", "Nuevo Emisor", "Crear BD para nuevo emisor")),
      cmdQuitarBdDeLaLista(Boton(this, "cmdQuitarBdDeLaLista", "Quitar BD", "Quitar base de datos de la lista")),
      cmdBuscarBD(Boton(this, "cmdBuscarBD", "Buscar BD", "Buscar base de datos de Tresval para agregar a la lista")),
      cmdImportarBD(Boton(this, "cmdImportarBD", "Importar", "Importar datos de Korvex CFDI - Tresval")),
      cmdAbrirCarpeta(Boton(this, "cmdAbrirCarpeta", "Abrir Carpeta", "Abrir la carpeta donde esta la base de datos")),
      cmdSalir(Boton(this, "cmdSalir", "&Salir", "Salir")) {
  setObjectName(QStringLiteral("frmMakeInicioDat"));
  SkinLabel1->setObjectName(QStringLiteral("SkinLabel1"));
  SkinLabel2->setObjectName(QStringLiteral("SkinLabel2"));
  vsGrilla->setObjectName(QStringLiteral("vsGrilla"));
  txtBdElegida->setObjectName(QStringLiteral("txtBdElegida"));
  setWindowTitle(QStringLiteral("Generar Archivo Inicio"));
  txtBdElegida->setReadOnly(true);

  auto* capa = new QGridLayout(this);
  capa->addWidget(SkinLabel1, 0, 0, 1, 2);
  capa->addWidget(vsGrilla, 1, 0, 1, 2);
  capa->addWidget(SkinLabel2, 2, 0);
  capa->addWidget(txtBdElegida, 2, 1);
  auto* botones = new QVBoxLayout;
  for (QPushButton* b : {cmdCrearNuevoEmisor, cmdQuitarBdDeLaLista, cmdBuscarBD, cmdImportarBD, cmdAbrirCarpeta})
    botones->addWidget(b);
  // The stretch takes the spare height and pushes the exit button to the bottom, apart from the
  // actions.
  botones->addStretch(1);
  botones->addWidget(cmdSalir);
  capa->addLayout(botones, 0, 2, 3, 1);
  // Only column 1 grows, so extra width goes to the grid and the path box while the buttons in
  // column 2 keep theirs.
  capa->setColumnStretch(1, 1);

  PrepararGrillaDeBases(vsGrilla);
  connect(vsGrilla, &QTableWidget::cellClicked, this, [this] { vsGrilla_Click(); });
  connect(cmdAbrirCarpeta, &QPushButton::clicked, this, [this] { cmdAbrirCarpeta_Click(); });
  connect(cmdBuscarBD, &QPushButton::clicked, this, [this] { cmdBuscarBD_Click(); });
  connect(cmdQuitarBdDeLaLista, &QPushButton::clicked, this, [this] { cmdQuitarBdDeLaLista_Click(); });
  connect(cmdCrearNuevoEmisor, &QPushButton::clicked, this, [this] { cmdCrearNuevoEmisor_Click(); });
  connect(cmdImportarBD, &QPushButton::clicked, this, [this] { cmdImportarBD_Click(); });
  // Leaving is a plain accept: nothing is pending by then, since each action stores its own
  // change.
  connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

  resize(Twips(7935), Twips(4080));
  CentrarFormulario(this);
  AplicarSkin(this);
  LlenarGrilla();
}

int frmMakeInicioDat::exec() {
  // The setup window that opens this one tests the right only when it is activated: a right
  // taken away meanwhile (the user window reloads the current user) is caught here.
  if (!UsuarioActual || UsuarioActual->Admin_Setup() == 0) {
    MsgInformacion(QStringLiteral("No tiene privilegios de usuario para realizar esta operación"), TituloSistema);
    return QDialog::Rejected;
  }
  return QDialog::exec();
}

void frmMakeInicioDat::LlenarGrilla() { LlenarGrillaDeBases(vsGrilla); }

void frmMakeInicioDat::vsGrilla_Click() {
  const int fila = vsGrilla->currentRow();
  // Column 1 of the grid holds the full path. currentRow is -1 when no row is current, and then
  // the box keeps its text.
  if (fila >= 0) txtBdElegida->setText(vsGrilla->item(fila, 1)->text());
}

void frmMakeInicioDat::cmdAbrirCarpeta_Click() {
  const QString ruta = txtBdElegida->text();
  if (ruta.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar una base de datos de la lista."), TituloSistema);
    return;
  }
  // Keeps the path up to and including its last slash: "/datos/a/b.db" has it at index 8, so
  // left(9) gives "/datos/a/".
  const QString carpeta = ruta.left(ruta.lastIndexOf(u'/') + 1);
  if (ExisteArchivo(carpeta)) AbrirCarpetaOAvisar(carpeta);
}

void frmMakeInicioDat::cmdBuscarBD_Click() {
  const QString ruta = Dialogos().AbrirArchivo(
      QStringLiteral("Buscar base de datos"), QString(),
      QStringLiteral("Todos los archivos (*.db);;Archivo de Korvex CFDI Tresval (korvex_cfdi_tresval.db)"));
  // An empty path means that the user cancelled the file dialog.
  if (ruta.isEmpty()) return;
  // Duplicates are turned away before ProbarBase, so a database already in the list is not tested
  // again.
  if (EstaEnListaDeBases(ruta)) {
    MsgInformacion(QStringLiteral("Ya existe un archivo de base de datos en operaciones con el nombre ") + NombreDeArchivo(ruta),
                   TituloSistema);
    return;
  }
  // A database refused for now (busy, no room, a failed upgrade) was told in its own box.
  if (const PruebaDeBase prueba = ProbarBase(ruta); prueba != PruebaDeBase::Valida) {
    if (prueba == PruebaDeBase::NoValida)
      MsgInformacion(QStringLiteral("El archivo seleccionado no es una base de datos válida de Korvex CBB Valdura."),
                     TituloSistema);
    return;
  }
  QString error;
  // On failure the grid is left alone and the reason goes to the user; the success message comes
  // only after the list was written.
  if (!AgregarAListaDeBases(ruta, &error)) {
    MsgCritico(error, TituloSistema);
    return;
  }
  LlenarGrilla();
  MsgInformacion(QStringLiteral("Archivo Valdura.Ini actualizado con éxito."), TituloSistema);
}

void frmMakeInicioDat::cmdQuitarBdDeLaLista_Click() {
  const int fila = vsGrilla->currentRow();
  if (fila < 0) {
    MsgInformacion(QStringLiteral("Debe seleccionar una base de datos de la lista"), TituloSistema);
    return;
  }
  const QString ruta = vsGrilla->item(fila, 1)->text();
  // The database in use must stay in the list. Blanks at the ends and letter case are ignored, so
  // "/Datos/A.db" matches "/datos/a.db ".
  if (ruta.trimmed().compare(RutaBD.trimmed(), Qt::CaseInsensitive) == 0) {
    MsgInformacion(QStringLiteral("La base de datos elegida es la que esta actualmente en uso."),
                   QStringLiteral("No puede quitarse la base de datos seleccionada"));
    return;
  }
  if (!MsgPregunta(QStringLiteral("¿Confirma quitar la lista la base de datos %1?").arg(vsGrilla->item(fila, 2)->text()),
                   QStringLiteral("Confirmar operación")))
    return;
  // The new list is rebuilt from the grid, leaving out the chosen row: with three rows and fila 1,
  // rows 0 and 2 are kept in order. This relies on the grid showing the whole stored list.
  QStringList rutas;
  for (int r = 0; r < vsGrilla->rowCount(); ++r)
    if (r != fila) rutas << vsGrilla->item(r, 1)->text();
  QString error;
  if (!EscribirListaDeBases(rutas, &error)) MsgCritico(error, TituloSistema);
  // Refilled after a failed write too, so the grid shows the stored list and not the intended one.
  LlenarGrilla();
}

void frmMakeInicioDat::cmdImportarBD_Click() {
  // The factory hands over a window that this pointer owns. It is destroyed on return, before its
  // new parent, and a QWidget leaves its parent when destroyed, so it is not deleted twice. If it
  // is not a QDialog, nothing is shown.
  std::unique_ptr<QWidget> ventana(Fabricas::frmImportaBD());
  if (auto* dialogo = qobject_cast<QDialog*>(ventana.get())) {
    // The window flags are passed on because setParent without them would turn the dialog into a
    // child area inside this window.
    dialogo->setParent(this, dialogo->windowFlags());
    dialogo->exec();
  }
}

void frmMakeInicioDat::cmdCrearNuevoEmisor_Click() {
  frmCrearNuevoEmisor(this).exec();
  // Refilled whatever the dialog returned, so a database added there shows up.
  LlenarGrilla();
}

// The leading :: picks the class, since inside this function the plain name means the factory
// itself. The window has no parent, so the caller owns it.
QWidget* Fabricas::frmMakeInicioDat() { return new ::frmMakeInicioDat; }
