/*
 * Lists the sales that match a period, a kind of document and a status, and shows their IVA and
 * total in two read-only boxes. LlenarGrilla reads the totals first, hands their row count to the
 * list query, fills the grid and writes the boxes last. Reading can let events run, so the window
 * may be closed midway and the method checks for that before it touches a member again. Printing
 * reloads everything, and the report takes its rows and sums from the grid and the boxes.
 */
#include "reports/gui/frmRptResumenDeVentas.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/TareaLarga.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "records/ImportesGuardados.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/Listados.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DatosDeReportes;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// "Id" has width 0 and stays hidden, but it still counts as column 1. The visible columns are
// therefore 2 to 11, the range given to the report, and the cells in LlenarGrilla must keep this
// order.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Id", 0, C},         {"Fecha", 1000, C},     {"Comprobante", 2500, L}, {"Sub Total 1", 1200, R},
    {"Descuento", 1200, R}, {"Sub Total Final", 1500, R}, {"Iva", 1200, R}, {"Total", 1200, R},
    {"Status", 1200, C},  {"Moneda", 1200, C},    {"Cotizacion", 100, R}};

} // namespace

frmRptResumenDeVentas::frmRptResumenDeVentas()
    : PantallaDeReporte("frmRptResumenDeVentas", QStringLiteral("Reporte - Resumen de Ventas"), 15135, 9225) {
  QPushButton* cmdFechas;
  // Gives cmdFechas its value through the reference parameter; the connect further down uses it.
  auto* fila = FilaDePeriodo(cmdFechas);
  cmbComprobantes_ = new QComboBox(this);
  cmbComprobantes_->setObjectName(QStringLiteral("cmbComprobantes"));
  cmbStatus_ = new QComboBox(this);
  cmbStatus_->setObjectName(QStringLiteral("cmbStatus"));
  auto* cmdActualizar = NuevoBoton("cmdActualizarGrilla", QStringLiteral("Actualizar Selección"), QStringLiteral("Volver a cargar datos"));
  auto* cmdAnio = NuevoBoton("cmdDeterminarAñoFiscal", QStringLiteral("Año Fiscal"), QStringLiteral("Determinar fechas de su año fiscal"));
  fila->addWidget(cmdAnio);
  fila->addStretch(1);
  // The choices on a second row: on one the window is wider than a 1024-pixel screen.
  auto* eleccion = new QHBoxLayout;
  eleccion->addWidget(new QLabel(QStringLiteral("Comprobante"), this));
  eleccion->addWidget(cmbComprobantes_);
  eleccion->addWidget(new QLabel(QStringLiteral("Status"), this));
  eleccion->addWidget(cmbStatus_);
  eleccion->addStretch(1);
  eleccion->addWidget(cmdActualizar);
  filtros_->addLayout(eleccion);

  txtTotal_ = new QLineEdit(this);
  txtTotal_->setObjectName(QStringLiteral("txtTotal"));
  txtIva_ = new QLineEdit(this);
  txtIva_->setObjectName(QStringLiteral("txtIva"));
  for (QLineEdit* t : {txtIva_, txtTotal_}) {
    SoloLectura(t);
    t->setAlignment(Qt::AlignRight);
  }
  pie_->addStretch(1);
  pie_->addWidget(new QLabel(QStringLiteral("IVA (en M.N.)"), this));
  pie_->addWidget(txtIva_);
  pie_->addWidget(new QLabel(QStringLiteral("Total (En M.N.)"), this));
  pie_->addWidget(txtTotal_);

  connect(cmdActualizar, &QPushButton::clicked, this, &frmRptResumenDeVentas::LlenarGrilla);
  connect(cmdFechas, &QPushButton::clicked, this, &frmRptResumenDeVentas::DeterminarFechasIniciales);
  connect(cmdAnio, &QPushButton::clicked, this, &frmRptResumenDeVentas::DeterminarAnioFiscal);

  CentrarFormulario(this);
  FormatearGrilla(kColumnas);
  // Combos and dates come before LlenarGrilla, which takes its four filters from them.
  CargarCombos();
  DeterminarFechasIniciales();
  LlenarGrilla();
}

void frmRptResumenDeVentas::CargarCombos() {
  cmbComprobantes_->clear();
  cmbComprobantes_->addItems({QStringLiteral("TODOS"), QStringLiteral("FACTURA"), QStringLiteral("NOTA DE VENTA")});
  cmbStatus_->clear();
  cmbStatus_->addItems({QStringLiteral("TODOS"), QStringLiteral("ACTIVO"), QStringLiteral("CANCELADO")});
  cmbComprobantes_->setCurrentIndex(0);
  cmbStatus_->setCurrentIndex(0);
}

// Sets the period without reloading; the rows and totals on screen still belong to the earlier
// dates until LlenarGrilla runs.
void frmRptResumenDeVentas::DeterminarFechasIniciales() { PeriodoDeVentas(QDate(1900, 1, 1)); }

// Takes both ends of the period from AnioFiscal. The grid isn't reloaded here either, so the user
// can still adjust the other filters before "Actualizar Selección".
void frmRptResumenDeVentas::DeterminarAnioFiscal() {
  const auto lectura = LecturaDeLaPantalla();
  const auto [inicio, fin] = AnioFiscal();
  dtFechaDesde_->setDate(inicio);
  dtFechaHasta_->setDate(fin);
}

void frmRptResumenDeVentas::LlenarGrilla() {
  const Llenado llenado(*this);
  // The filters are copied once, before any read. Events may run during the reads and change the
  // widgets, and totals and rows must still answer the same question.
  const QDate desde = dtFechaDesde_->date(), hasta = dtFechaHasta_->date();
  const QString comprobante = cmbComprobantes_->currentText(), status = cmbStatus_->currentText();
  // The count comes with the totals, in one pass over the date index, a run of sales at a time:
  // past two seconds a box shows how far it is, and Cancelar leaves the list and totals empty.
  const TareaLarga tarea(windowTitle(), TextoDeLectura());
  // A QPointer turns null when its widget is destroyed, which a plain this can't show. It has to
  // exist before the first read that lets events run.
  const QPointer<frmRptResumenDeVentas> vivo(this);
  const std::optional<TotalesDelResumen> leidos = LeerTotalesDelResumenPorTramos(desde, hasta, comprobante, status);
  // Comes before the test for a cancelled read, because that branch already writes to the grid and
  // the boxes, which are gone if the window was closed.
  if (!vivo) return;
  if (!leidos) {
    // The old rows and sums are cleared together, so no figures from an earlier selection remain
    // beside the new filters.
    LlenarFilas(QList<QStringList>());
    txtTotal_->clear();
    txtIva_->clear();
    return;
  }
  const TotalesDelResumen& totales = *leidos;
  ConsultaDeReporte consulta = ConsultaResumenDeVentas(desde, hasta, comprobante, status);
  // The count was taken with the same four filters as this query, so it fits the rows the query
  // will list.
  consulta.filasSabidas = totales.filas;
  LlenarFilas(consulta, CeldasDeFila([campos = std::make_shared<CamposDeTramo>()](const Recordset& r, int f) {
    auto v = [&](const char* c) -> const Valor& { return (*campos)(r, f, c); };
    using Reportes::Celda;
    return QList<Celda>{Celda(v("Id").Texto()), CeldaDeFecha(v("Fecha")), Celda(v("Comprobante").Texto()),
                        CeldaDeImporte(v("SubTotal1")), CeldaDeImporte(v("Descuento")), CeldaDeImporte(v("SubTotalFinal")),
                        CeldaDeImporte(v("Iva")), CeldaDeImporte(v("Total")), Celda(v("Status").Texto()),
                        Celda(v("Moneda").Texto()),
                        // A rate that was never stored is not shown as a rate of 0.
                        v("Cotizacion").EsNulo() ? Celda() : CeldaDeImporteGuardado(v("Cotizacion"))};
  }));
  if (!vivo) return;  // the first page's read let events run, and they closed the window
  // A sum with an amount that is no number would be a wrong sum: none is shown, and the sale is named.
  if (!totales.noNumerico.isEmpty()) {
    // Both boxes are overwritten before the message opens, so sums from an earlier load aren't
    // left behind it. The rows stay listed, and the user can look up the sale that is named.
    txtTotal_->setText(QString::fromLatin1(kNoCalculable));
    txtIva_->setText(QString::fromLatin1(kNoCalculable));
    MsgExclamacion(AvisoDeSumaNoCalculable(totales.noNumerico), TituloSistema);
    return;
  }
  // Cancelled documents are listed but not added; dollar documents count in pesos.
  txtTotal_->setText(Regional::FormatoMoneda(totales.total, CantidadDecimales));
  txtIva_->setText(Regional::FormatoMoneda(totales.iva, CantidadDecimales));
}

Reportes::Reporte frmRptResumenDeVentas::Layout() const { return rptResumenDeVentas(); }

// The hidden Id is not written.
QList<QStringList> frmRptResumenDeVentas::GrabarDetalleParaReporte() const { return FilasDeGrilla(2, 11); }

// Ten columns, from "Fecha" to "Cotizacion". The pair has to stay equal to the range in
// GrabarDetalleParaReporte.
std::optional<std::pair<int, int>> frmRptResumenDeVentas::ColumnasDelDetalle() const { return std::pair{2, 11}; }

// Returns label and value pairs with the text shown in the boxes, so the report repeats what the
// screen says, including the mark for a sum that can't be worked out.
QList<QStringList> frmRptResumenDeVentas::Totales() const {
  return {{QStringLiteral("IVA (en M.N.)"), txtIva_->text()}, {QStringLiteral("Total (En M.N.)"), txtTotal_->text()}};
}

// Rows, sums and heading must come from one selection, and the filters may have changed since the
// last load.
bool frmRptResumenDeVentas::AntesDeImprimir() {
  LlenarGrilla();
  return true;
}

void frmRptResumenDeVentas::ArmarEncabezado(Reportes::Reporte& r, Camino camino) const {
  const QString emitido = FechaLarga(Hoy().date());
  // Only an export gets the words "Reporte Emitido el " before the date; on the other path the
  // label holds the bare date.
  r.PonerTexto(QStringLiteral("lblFecha"), camino == Camino::Exportar ? QStringLiteral("Reporte Emitido el ") + emitido : emitido);
  QString titulo = QStringLiteral("Resúmen de ventas del ") + Regional::FormatoFecha(dtFechaDesde_->date()) +
                   QStringLiteral(" Al ") + Regional::FormatoFecha(dtFechaHasta_->date());
  const QString comprobante = cmbComprobantes_->currentText();
  titulo += comprobante == QLatin1String("TODOS") ? QStringLiteral(" - Todos los comprobantes") : QStringLiteral("Comprobantes: ") + comprobante;
  r.PonerTexto(QStringLiteral("lblFecha_Comprobante"), titulo);
  r.PonerTexto(QStringLiteral("lblNombre"), NombreEmpresa());
}

QWidget* Fabricas::frmRptResumenDeVentas() { return new ::frmRptResumenDeVentas; }
