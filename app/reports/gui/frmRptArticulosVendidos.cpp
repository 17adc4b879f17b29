/*
 * Loads the sale lines of a date range into a grid and prints or exports them from there. The
 * constructor builds the filter row, then sets the dates and the article list before the first
 * load, because LlenarGrilla reads both from the widgets. After that the button "Actualizar
 * Selección" reloads the grid, and so does AntesDeImprimir. The heading reads the same dates and
 * article choice, so rows and title describe one selection.
 */
#include "reports/gui/frmRptArticulosVendidos.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Erp.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/Listados.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace DatosDeReportes;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// Position is the contract here: the cells built in LlenarGrilla follow this order, and the range
// 1 to 11 used for the report counts these columns from 1. A column added or moved has to change
// in all of those places.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Fecha", 1100, C},     {"Cód", 800, C},        {"Clave", 900, C},           {"Concepto", 3200, L},
    {"P.U.", 1200, R},      {"Cant.", 900, R},      {"Sub Tot_1", 1200, R},      {"Descuento", 1200, R},
    {"Sub Total Final", 1500, R}, {"Iva", 1200, R}, {"Total", 100, R}};

} // namespace

frmRptArticulosVendidos::frmRptArticulosVendidos()
    : PantallaDeReporte("frmRptArticulosVendidos", QStringLiteral("Reporte de Artículos Vendidos"), 15135, 8745) {
  QPushButton* cmdFechas;
  // FilaDePeriodo sets cmdFechas through its reference parameter, so the pointer has no value
  // before this call and the connect below depends on it.
  auto* fila = FilaDePeriodo(cmdFechas);
  cmbArticulos_ = new QComboBox(this);
  cmbArticulos_->setObjectName(QStringLiteral("cmbArticulos"));
  cmbArticulos_->setMinimumContentsLength(12);
  auto* cmdActualizar = NuevoBoton("cmdActualizarGrilla", QStringLiteral("Actualizar Selección"), QStringLiteral("Volver a cargar datos"));
  fila->addSpacing(Twips(300));
  fila->addWidget(new QLabel(QStringLiteral("Conceptos"), this));
  fila->addWidget(cmbArticulos_);
  fila->addStretch(1);
  fila->addWidget(cmdActualizar);

  connect(cmdActualizar, &QPushButton::clicked, this, &frmRptArticulosVendidos::LlenarGrilla);
  connect(cmdFechas, &QPushButton::clicked, this, &frmRptArticulosVendidos::DeterminarFechasIniciales);

  CentrarFormulario(this);
  FormatearGrilla(kColumnas);
  DeterminarFechasIniciales();
  CargarComboArticulos();
  LlenarGrilla();
}

void frmRptArticulosVendidos::CargarComboArticulos() {
  // Kept in a named variable so that it lives to the end of the method and the read of the codes
  // happens within its scope.
  const auto lectura = LecturaDeLaPantalla();
  cmbArticulos_->clear();
  cmbArticulos_->addItem(QStringLiteral("TODOS"));
  cmbArticulos_->addItems(CodigosVendidos());
  cmbArticulos_->setCurrentIndex(0);
}

// Changes the dates only. The rows stay as they were until LlenarGrilla runs.
void frmRptArticulosVendidos::DeterminarFechasIniciales() { PeriodoDeVentas(Hoy().date()); }

void frmRptArticulosVendidos::LlenarGrilla() {
  LlenarFilas(ConsultaArticulosVendidos(dtFechaDesde_->date(), dtFechaHasta_->date(), cmbArticulos_->currentText()),
              // Typed cells: a spreadsheet takes the dates and amounts as they are.
              CeldasDeFila([campos = std::make_shared<CamposDeTramo>()](const Recordset& r, int f) {
                auto v = [&](const char* c) -> const Valor& { return (*campos)(r, f, c); };
                using Reportes::Celda;
                return QList<Celda>{CeldaDeFecha(v("Fecha")),         Celda(v("Codigo").Texto()),
                                    Celda(v("ClaveProdServ").Texto()), Celda(v("Articulo").Texto()),
                                    CeldaDeImporteGuardado(v("PrecioUnitario")), Celda(Numero(v("Cantidad"))),
                                    CeldaDeImporte(v("SubTotal1")),    CeldaDeImporte(v("Descuento")),
                                    CeldaDeImporte(v("SubTotalFinal")), CeldaDeImporte(v("IVA")),
                                    CeldaDeImporte(v("Total"))};
              }));
}

Reportes::Reporte frmRptArticulosVendidos::Layout() const { return rptArticulosVendidos(); }

QList<QStringList> frmRptArticulosVendidos::GrabarDetalleParaReporte() const { return FilasDeGrilla(1, 11); }

std::optional<std::pair<int, int>> frmRptArticulosVendidos::ColumnasDelDetalle() const { return std::pair{1, 11}; }

// The user may have changed a filter without reloading, so the grid is filled again; otherwise
// ArmarEncabezado would name a period or article that the rows don't match.
bool frmRptArticulosVendidos::AntesDeImprimir() {
  LlenarGrilla();
  return true;
}

void frmRptArticulosVendidos::ArmarEncabezado(Reportes::Reporte& r, Camino) const {
  r.PonerTexto(QStringLiteral("lblFecha"), QStringLiteral("Reporte Emitido el ") + FechaLarga(Hoy().date()));
  QString titulo = QStringLiteral("Resúmen de artículos vendidos del ") + Regional::FormatoFecha(dtFechaDesde_->date()) +
                   QStringLiteral(" Al ") + Regional::FormatoFecha(dtFechaHasta_->date());
  const QString articulo = cmbArticulos_->currentText();
  // Upper case is for the title alone: code "ab1" gives " - AB1", while the query receives the
  // text as it stands in the combo.
  titulo += articulo == QLatin1String("TODOS") ? QStringLiteral(" - Todos los artículos") : QStringLiteral(" - ") + articulo.toUpper();
  r.PonerTexto(QStringLiteral("lblArticulosVendidos"), titulo);
  r.PonerTexto(QStringLiteral("lblNombre"), NombreEmpresa());
}

// The leading :: is needed because inside this function its own name hides the class of the same
// name.
QWidget* Fabricas::frmRptArticulosVendidos() { return new ::frmRptArticulosVendidos; }
