/*
 * Shows the articles with a tick column and makes a price list or a quotation from the ticked
 * rows. The constructor fills the grid before it ticks everything, since SeleccionarTodos can only
 * mark rows that exist. The ticks live in the grid and nowhere else, so AntesDeImprimir checks
 * them without calling LlenarGrilla, and GrabarDetalleParaReporte then reads the texts of the
 * marked rows. Both kinds of document share one layout; the radio buttons change only its title
 * and validity text.
 */
#include "reports/gui/frmRptListasDePrecios.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Erp.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/Listados.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace DatosDeReportes;

namespace {

// Position of "Sel" in kColumnas, counted from 1. A column inserted before it shifts this number
// and also the 2, 3 and 4 that GrabarDetalleParaReporte reads.
constexpr int kSel = 5;
const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
const std::vector<ColumnaGrilla> kColumnas = {
    {"id", 0, L}, {"Código", 1100, C}, {"Artículo", 5000, L}, {"Precio", 1000, R}, {"Sel", 100, C}};

} // namespace

frmRptListasDePrecios::frmRptListasDePrecios()
    : PantallaDeReporte("frmRptListasDePrecios", QStringLiteral("Listas de Precios y Presupuestos"), 8625, 9510) {
  optListaDePrecios_ = new QRadioButton(QStringLiteral("Lista de Precios"), this);
  optListaDePrecios_->setObjectName(QStringLiteral("optListaDePrecios"));
  optPresupuesto_ = new QRadioButton(QStringLiteral("Presupuesto"), this);
  optPresupuesto_->setObjectName(QStringLiteral("optPresupuesto"));
  // This is the class's own member, which hides the inherited one of the same name; the screen has
  // a single validity date and no period row.
  dtFechaHasta_ = NuevaFecha("dtFechaHasta");
  txtTextoAdicional_ = new QPlainTextEdit(this);
  txtTextoAdicional_->setObjectName(QStringLiteral("txtTextoAdicional"));
  txtTextoAdicional_->setMaximumHeight(Twips(1100));
  chkMostrarLogo_ = new QCheckBox(QStringLiteral("Logotipo"), this);
  chkMostrarLogo_->setObjectName(QStringLiteral("chkMostrarLogo"));
  chkTodos_ = new QCheckBox(QStringLiteral("Sel. Todos"), this);
  chkTodos_->setObjectName(QStringLiteral("chkTodos"));

  auto* rejilla = new QGridLayout;
  rejilla->addWidget(optListaDePrecios_, 0, 0);
  rejilla->addWidget(optPresupuesto_, 0, 1);
  rejilla->addWidget(new QLabel(QStringLiteral("Válido hasta el"), this), 0, 2, Qt::AlignRight);
  rejilla->addWidget(dtFechaHasta_, 0, 3);
  rejilla->addWidget(new QLabel(QStringLiteral("Texto adicional (información de contacto, teléfonos, mails, etc.)"), this), 1, 0, 1, 4);
  rejilla->addWidget(txtTextoAdicional_, 2, 0, 1, 4);
  rejilla->addWidget(chkMostrarLogo_, 3, 0);
  rejilla->addWidget(chkTodos_, 3, 3, Qt::AlignRight);
  filtros_->addLayout(rejilla);

  // The signal is clicked, which Qt emits for the user's action but not for setChecked. That is
  // why the constructor has to call SeleccionarTodos itself after checking the box.
  connect(chkTodos_, &QCheckBox::clicked, this, &frmRptListasDePrecios::SeleccionarTodos);

  CentrarFormulario(this);
  FormatearGrilla(kColumnas);
  vsGrilla_->setColumnaMarcable(kSel);
  // Ten days of validity by default: opened on 25 March, the box proposes 4 April. The user can
  // change it before printing.
  dtFechaHasta_->setDate(Hoy().date().addDays(10));
  ArmarTextoEmpresa();
  LlenarGrilla();
  // Both radio buttons have the same parent, so Qt keeps them exclusive. With one checked here,
  // "not a price list" can be read as "quotation" in ArmarEncabezado.
  optListaDePrecios_->setChecked(true);
  chkMostrarLogo_->setChecked(true);
  chkTodos_->setChecked(true);
  SeleccionarTodos();
}

// Proposes three lines: name with RFC, address, contact. It replaces whatever the box holds, so it
// runs once, from the constructor; printing takes the box's text with the user's edits.
void frmRptListasDePrecios::ArmarTextoEmpresa() {
  const auto lectura = LecturaDeLaPantalla();
  txtTextoAdicional_->setPlainText(NombreEmpresa() + QStringLiteral(" - RFC : ") + RfcEmpresa() + u'\n' +
                                   DomicilioEmpresa() + u'\n' + ContactoEmpresa());
}

void frmRptListasDePrecios::LlenarGrilla() {
  const Llenado llenado(*this);
  const Recordset r = ArticulosParaLista();
  QList<QStringList> filas;
  // Fields are taken by position, so ArticulosParaLista has to deliver id, code, description and
  // price in that order. The fifth text is empty because it belongs to the tick column, which is
  // marked separately.
  for (int f = 0; f < r.Filas(); ++f)
    filas << QStringList{r.Campo(f, 0).Texto(), r.Campo(f, 1).Texto(), r.Campo(f, 2).Texto(), Importe(r.Campo(f, 3)), QString()};
  LlenarFilas(filas);
}

void frmRptListasDePrecios::SeleccionarTodos() {
  // Grid rows are walked from 1, leaving out row 0: with Filas() at 4, rows 1, 2 and 3 are set. A
  // grid without articles is left untouched.
  for (int f = 1; f < vsGrilla_->Filas(); ++f) vsGrilla_->setMarcada(f, kSel, chkTodos_->isChecked());
}

// Stops at the first ticked row. The message appears only after the whole grid was walked without
// finding one, and the false returned then makes AntesDeImprimir refuse the print.
bool frmRptListasDePrecios::HayArticulosSeleccionados() {
  for (int f = 1; f < vsGrilla_->Filas(); ++f)
    if (vsGrilla_->Marcada(f, kSel)) return true;
  // Asked during a print, whose reads are its own: what the box's event loop runs is other work.
  const AvisosDePantalla::Ambito fuera(nullptr);
  MsgInformacion(QStringLiteral("Debe seleccionar artículos para presupuestar"), TituloSistema);
  return false;
}

Reportes::Reporte frmRptListasDePrecios::Layout() const { return rptPresupuesto(); }

// Code, description and price of the ticked rows only.
QList<QStringList> frmRptListasDePrecios::GrabarDetalleParaReporte() const {
  // Texts come from the grid, so the price printed is the one shown on screen. With rows 2 and 5
  // ticked out of six, the result is two lists of three texts, in grid order.
  QList<QStringList> filas;
  for (int f = 1; f < vsGrilla_->Filas(); ++f)
    if (vsGrilla_->Marcada(f, kSel)) filas << QStringList{vsGrilla_->Texto(f, 2), vsGrilla_->Texto(f, 3), vsGrilla_->Texto(f, 4)};
  return filas;
}

// Rows that could not be read are told before a choice among them is asked for.
bool frmRptListasDePrecios::AntesDeImprimir() { return FilasLeidas(Camino::Imprimir) && HayArticulosSeleccionados(); }

void frmRptListasDePrecios::ArmarEncabezado(Reportes::Reporte& r, Camino) const {
  r.PonerTexto(QStringLiteral("lblFecha"), FechaLarga(Hoy().date()));
  r.PonerTexto(QStringLiteral("lblTextoAdicional"), txtTextoAdicional_->toPlainText());
  const QString hasta = FechaLarga(dtFechaHasta_->date());
  // The two branches differ in grammar as well as in title: "Válida" agrees with "Lista", "Válido"
  // with "Presupuesto".
  if (optListaDePrecios_->isChecked()) {
    r.PonerTexto(QStringLiteral("lblTitulo"), QStringLiteral("Lista de Precios"));
    r.PonerTexto(QStringLiteral("lblVencimiento"), QStringLiteral("Válida hasta el ") + hasta);
  } else {
    r.PonerTexto(QStringLiteral("lblTitulo"), QStringLiteral("Presupuesto"));
    r.PonerTexto(QStringLiteral("lblVencimiento"), QStringLiteral("Válido hasta el ") + hasta);
  }
  // Visibility is set in both cases, so the result doesn't depend on the layout's own default. The
  // image path is asked for only when the logo will be shown.
  r.PonerVisible(QStringLiteral("imgLogo"), chkMostrarLogo_->isChecked());
  if (chkMostrarLogo_->isChecked()) r.PonerImagen(QStringLiteral("imgLogo"), RutaLogo());
}

QWidget* Fabricas::frmRptListasDePrecios() { return new ::frmRptListasDePrecios; }
