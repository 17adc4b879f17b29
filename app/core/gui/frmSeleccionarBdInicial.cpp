#include "core/gui/frmSeleccionarBdInicial.h"

#include "core/ArchivosINI.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/gui/GeneralVentanas.h"

#include <QFont>
#include <QHeaderView>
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

  // Column 0 stands for the grid's fixed column; column 1 keeps the full path out of sight.
  vsGrilla->setColumnCount(3);
  vsGrilla->setHorizontalHeaderLabels({QString(), QStringLiteral("Path"), QStringLiteral("Base de Datos")});
  QFont negrita = vsGrilla->horizontalHeader()->font();
  negrita.setBold(true);
  for (int c = 1; c <= 2; ++c) {
    vsGrilla->horizontalHeaderItem(c)->setFont(negrita);
    vsGrilla->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
  }
  vsGrilla->verticalHeader()->hide();
  vsGrilla->setColumnWidth(0, Twips(240));
  vsGrilla->setColumnHidden(1, true);
  vsGrilla->setColumnWidth(2, Twips(1000));
  vsGrilla->horizontalHeader()->setStretchLastSection(true);
  vsGrilla->setSelectionBehavior(QAbstractItemView::SelectRows);
  vsGrilla->setSelectionMode(QAbstractItemView::SingleSelection);
  vsGrilla->setEditTriggers(QAbstractItemView::NoEditTriggers);

  connect(vsGrilla, &QTableWidget::cellClicked, this, [this] { vsGrilla_Click(); });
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

void frmSeleccionarBdInicial::LlenarGrilla() {
  vsGrilla->setRowCount(0);
  for (const QString& linea : LeerLineas(ArchivoListaDeBases())) {
    const int fila = vsGrilla->rowCount();
    vsGrilla->insertRow(fila);
    vsGrilla->setItem(fila, 0, new QTableWidgetItem());
    auto* ruta = new QTableWidgetItem(linea);
    ruta->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    vsGrilla->setItem(fila, 1, ruta);
    auto* nombre = new QTableWidgetItem(NombreDeArchivo(linea));
    nombre->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    vsGrilla->setItem(fila, 2, nombre);
  }
}

void frmSeleccionarBdInicial::vsGrilla_Click() {
  const int fila = vsGrilla->currentRow();
  if (fila < 0) return;
  txtBdElegida->setText(vsGrilla->item(fila, 1)->text());
}

void frmSeleccionarBdInicial::cmdIniciarSesion_Click() {
  const QString ruta = txtBdElegida->text();
  if (ruta.trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar una base de datos para iniciar su sesión de trabajo."), TituloSistema);
    return;
  }
  if (!ExisteArchivo(ruta)) {
    MsgInformacion(QStringLiteral("El archivo seleccionado no existe."), TituloSistema);
    return;
  }
  if (!EsBaseValida(ruta)) {
    MsgInformacion(QStringLiteral("El archivo seleccionado no es una base de datos válida de Korvex CFDI - Tresval."),
                   TituloSistema);
    return;
  }
  RutaBD = ruta;
  accept();
}
