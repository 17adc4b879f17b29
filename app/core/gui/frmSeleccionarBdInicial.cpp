/*
 * Lets the user pick the database to work with and puts its path in RutaBD. A click copies the
 * row's path to the text box, and cmdIniciarSesion_Click reads only that box, tests the path and
 * closes the window. A refused path leaves the window open for another try.
 */
#include "core/gui/frmSeleccionarBdInicial.h"

#include "core/ArchivosINI.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/GrillaDeBases.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

frmSeleccionarBdInicial::frmSeleccionarBdInicial(QWidget* parent)
    : QDialog(parent), SkinLabel1(new QLabel(QStringLiteral("Seleccione la base de datos de su sesión de trabajo"), this)),
      vsGrilla(new QTableWidget(this)), txtBdElegida(new QLineEdit(this)),
      cmdIniciarSesion(new QPushButton(QStringLiteral("Iniciar Sesión"), this)) {
  setObjectName(QStringLiteral("frmSeleccionarBdInicial"));
  SkinLabel1->setObjectName(QStringLiteral("SkinLabel1"));
  vsGrilla->setObjectName(QStringLiteral("vsGrilla"));
  txtBdElegida->setObjectName(QStringLiteral("txtBdElegida"));
  cmdIniciarSesion->setObjectName(QStringLiteral("cmdIniciarSesion"));
  setWindowTitle(QStringLiteral("Seleccionar Base de datos"));

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(SkinLabel1);
  capa->addWidget(vsGrilla, 1);
  capa->addWidget(txtBdElegida);
  capa->addWidget(cmdIniciarSesion, 0, Qt::AlignRight);

  PrepararGrillaDeBases(vsGrilla);

  connect(vsGrilla, &QTableWidget::cellClicked, this, [this] { vsGrilla_Click(); });
  // The path is copied again before starting, so the session opens the row that is current at the
  // double click.
  connect(vsGrilla, &QTableWidget::cellDoubleClicked, this, [this] {
    vsGrilla_Click();
    cmdIniciarSesion_Click();
  });
  connect(cmdIniciarSesion, &QPushButton::clicked, this, [this] { cmdIniciarSesion_Click(); });

  resize(Twips(7290), Twips(3000));
  CentrarFormulario(this);
  AplicarSkin(this);
  LlenarGrilla();
}

void frmSeleccionarBdInicial::LlenarGrilla() { LlenarGrillaDeBases(vsGrilla); }

void frmSeleccionarBdInicial::vsGrilla_Click() {
  const int fila = vsGrilla->currentRow();
  // Without a current row item() would give null, so the box is left as it is.
  if (fila < 0) return;
  txtBdElegida->setText(vsGrilla->item(fila, 1)->text());
}

void frmSeleccionarBdInicial::cmdIniciarSesion_Click() {
  const QString ruta = txtBdElegida->text();
  // The checks go from cheap to costly: a path is present, the file exists, and only then is the
  // database itself tested.
  if (ruta.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar una base de datos para iniciar su sesión de trabajo."), TituloSistema);
    return;
  }
  if (!ExisteArchivo(ruta)) {
    MsgInformacion(QStringLiteral("El archivo seleccionado no existe."), TituloSistema);
    return;
  }
  // A database refused for now (busy, no room, a failed upgrade) was told in its own box.
  if (const PruebaDeBase prueba = ProbarBase(ruta); prueba != PruebaDeBase::Valida) {
    // Only NoValida is explained here; another box for the remaining results would tell the user
    // the same thing twice.
    if (prueba == PruebaDeBase::NoValida)
      MsgInformacion(QStringLiteral("El archivo seleccionado no es una base de datos válida de Korvex CFDI - Tresval."),
                     TituloSistema);
    return;
  }
  // Set after all the checks and before accept, so the code that ran the window finds the path
  // ready when exec returns.
  RutaBD = ruta;
  accept();
}
