/*
 * Asks for a folder and a file name, then creates the database there and adds it to the list of
 * databases. Name input passes one filter twice, key by key and again over the whole text after an
 * edit, so a pasted name obeys the same rule. The button's handler runs its checks in order and
 * stops at the first that fails, leaving the dialog open with its entries; only full success
 * closes it as accepted.
 */
#include "core/gui/frmCrearNuevoEmisor.h"

#include "core/ArchivosINI.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/gui/GeneralVentanas.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The name of the new database: a space becomes "_"; letters, digits and "_" pass as typed;
// every other key is swallowed (dot, hyphen, accented vowels, Enter among them).
int FiltroNombre(int codigo) {
  // Code 8 is backspace, which must pass or typing could not be corrected with it.
  if (codigo == 8) return codigo;
  if (codigo == ' ') return '_';
  // The test is made on the capital, but the key is returned as typed: 'a' passes as 'a', while
  // 'é' becomes 'É', is not in the list and gives 0.
  const QChar mayuscula = QChar(static_cast<char16_t>(codigo)).toUpper();
  return QStringLiteral("0123456789QWERTYUIOPASDFGHJKLÑZXCVBNM_").contains(mayuscula) ? codigo : 0;
}

} // namespace

// Members are built in declaration order, so Frame1 and Frame2 already exist when they are passed
// as parents to their fields.
frmCrearNuevoEmisor::frmCrearNuevoEmisor(QWidget* parent)
    : QDialog(parent),
      lblTexto(new QLabel(QStringLiteral("Crear nueva base de datos, para registrar un nuevo emisor de comprobantes CFDI"), this)),
      Frame1(new QGroupBox(QStringLiteral("Paso 1: Seleccione la carpeta de la nueva Base de Datos"), this)),
      txtPath(new QLineEdit(Frame1)), cmdSelCarpeta(new QPushButton(QStringLiteral("..."), Frame1)),
      Frame2(new QGroupBox(QStringLiteral("Paso 2: Ingrese el nombre de la nueva base de datos"), this)),
      txtNombreArchivo(new QLineEdit(Frame2)), cmdCrearEmisor(new QPushButton(QStringLiteral("Crear Emisor"), this)) {
  setObjectName(QStringLiteral("frmCrearNuevoEmisor"));
  lblTexto->setObjectName(QStringLiteral("lblTexto"));
  Frame1->setObjectName(QStringLiteral("Frame1"));
  txtPath->setObjectName(QStringLiteral("txtPath"));
  cmdSelCarpeta->setObjectName(QStringLiteral("cmdSelCarpeta"));
  Frame2->setObjectName(QStringLiteral("Frame2"));
  txtNombreArchivo->setObjectName(QStringLiteral("txtNombreArchivo"));
  cmdCrearEmisor->setObjectName(QStringLiteral("cmdCrearEmisor"));
  setWindowTitle(QStringLiteral("Crear Base de Datos para Nuevo Emisor"));
  cmdSelCarpeta->setToolTip(QStringLiteral("Carpeta del archivo korvex.mdb"));
  // With auto-default off, Enter in a text field does not press either button.
  cmdSelCarpeta->setAutoDefault(false);
  cmdCrearEmisor->setAutoDefault(false);

  auto* paso1 = new QHBoxLayout(Frame1);
  paso1->addWidget(txtPath, 1);
  paso1->addWidget(cmdSelCarpeta);
  auto* paso2 = new QHBoxLayout(Frame2);
  paso2->addWidget(txtNombreArchivo, 1);
  auto* capa = new QVBoxLayout(this);
  capa->addWidget(lblTexto);
  capa->addWidget(Frame1);
  capa->addWidget(Frame2);
  capa->addWidget(cmdCrearEmisor, 0, Qt::AlignRight);

  AplicarFiltroTeclas(txtNombreArchivo, FiltroNombre);
  // Pasted text goes through the same filter as typed text.
  connect(txtNombreArchivo, &QLineEdit::textEdited, this, [this](const QString& texto) {
    QString filtrado;
    // For example, "mi base-1" becomes "mi_base1".
    for (QChar c : texto)
      if (const int codigo = FiltroNombre(c.unicode())) filtrado += QChar(static_cast<char16_t>(codigo));
    // textEdited reports user edits and not setText, so this does not call the handler again. Text
    // that already fits is left alone, which keeps the cursor where it was.
    if (filtrado != texto) txtNombreArchivo->setText(filtrado);
  });
  connect(cmdSelCarpeta, &QPushButton::clicked, this, [this] { cmdSelCarpeta_Click(); });
  connect(cmdCrearEmisor, &QPushButton::clicked, this, [this] { cmdCrearEmisor_Click(); });

  resize(Twips(8895), Twips(3300));
  CentrarFormulario(this);
  AplicarSkin(this);
}

void frmCrearNuevoEmisor::cmdSelCarpeta_Click() {
  txtPath->setText(SeleccionarCarpeta(QStringLiteral("Selecciona la carpeta de la nueva base de datos")));
}

void frmCrearNuevoEmisor::cmdCrearEmisor_Click() {
  if (txtPath->text().trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar la carpeta donde alojará la base de datos del nuevo emisor."), TituloSistema);
    return;
  }
  if (txtNombreArchivo->text().trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe ingresar el nombre de la base de datos del nuevo emisor."), TituloSistema);
    return;
  }
  // Folder C:/Datos and name emisor_2 give C:/Datos/emisor_2.db.
  const QString destino = txtPath->text() + u'/' + txtNombreArchivo->text() + QStringLiteral(".db");
  if (EstaEnListaDeBases(destino)) {
    MsgInformacion(QStringLiteral("El nombre xx esta siendo usado por otra base de datos del sistema."),
                   QStringLiteral("Cambiar nombre de base de datos"));
    return;
  }
  // An existing file ends the attempt here, so the removal further down is meant for a file made
  // by this call.
  if (ExisteArchivo(destino)) {
    MsgInformacion(QStringLiteral("Ya existe el archivo ") + destino, QStringLiteral("Ingrese otro nombre de archivo"));
    return;
  }
  QString error;
  // The error text carries the reason out of either step and is appended to the message.
  if (!CrearBaseDeEmisor(destino, &error)) {
    MsgCritico(QStringLiteral("No se pudo generar la base de datos del nuevo emisor.\n") + error, TituloSistema);
    return;
  }
  // Listed only once the copy is in place and valid; unlisted, it would be a stray file.
  if (!AgregarAListaDeBases(destino, &error)) {
    QFile::remove(destino);
    MsgCritico(QStringLiteral("No se pudo generar la base de datos del nuevo emisor.\n") + error, TituloSistema);
    return;
  }
  MsgInformacion(QStringLiteral("Base de datos de nuevo emisor generada con éxito."), TituloSistema);
  accept();
}
