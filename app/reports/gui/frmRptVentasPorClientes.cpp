/*
 * Lists the sales documents of a period, for one customer or for all, and reports them from the
 * grid. The chosen customer is held three times: as idCliente_, which filters the query, as the
 * box's Tag, and as the box's text, which ArmarEncabezado uses for the title. SeleccionarCliente
 * and MostrarCliente change the three together so that rows and title agree. Loading can let
 * events run, so LlenarGrilla checks that the window still exists before it adjusts the column
 * widths.
 */
#include "reports/gui/frmRptVentasPorClientes.h"

#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "masterdata/Clientes.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/Listados.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace DatosDeReportes;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// The cells in LlenarGrilla follow this order. Counted from 1, columns 5 to 10 are the amounts,
// the same numbers AnchoDeImportes receives there.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Fecha", 1000, C},       {"Cliente", 4000, L},    {"Comprobante", 1800, L},   {"Status", 1100, C},
    {"Sub Total 1", 1100, R}, {"Descuentos", 1100, R}, {"Sub Total Final", 1400, R}, {"IVA", 1100, R},
    {"Total", 1100, R},       {"IVA Ret.", 100, R}};

} // namespace

frmRptVentasPorClientes::frmRptVentasPorClientes()
    : PantallaDeReporte("frmRptVentasPorClientes", QStringLiteral("Ventas por Clientes"), 15345, 9345) {
  QPushButton* cmdFechas;
  auto* fila = FilaDePeriodo(cmdFechas);
  txtId_Cliente_ = new QLineEdit(this);
  txtId_Cliente_->setObjectName(QStringLiteral("txtId_Cliente"));
  txtId_Cliente_->setProperty("Tag", QString());
  // Read-only because typed text would change the title without changing idCliente_, the value
  // that really filters.
  SoloLectura(txtId_Cliente_);
  txtId_Cliente_->setMinimumWidth(Twips(4500));
  auto* cmdSelCliente = NuevoBoton("cmdSelCliente", QStringLiteral("..."), QStringLiteral("Seleccionar cliente"));
  auto* cmdActualizar = NuevoBoton("cmdActualizarGrilla", QStringLiteral("Actualizar Selección"), QStringLiteral("Volver a cargar datos"));
  fila->addSpacing(Twips(300));
  fila->addWidget(new QLabel(QStringLiteral("Cliente"), this));
  fila->addWidget(txtId_Cliente_, 1);
  fila->addWidget(cmdSelCliente);
  fila->addWidget(cmdActualizar);

  connect(cmdActualizar, &QPushButton::clicked, this, &frmRptVentasPorClientes::LlenarGrilla);
  // New dates are followed by a reload at once, so this button needs no extra click on "Actualizar
  // Selección".
  connect(cmdFechas, &QPushButton::clicked, this, [this] {
    DeterminarFechasIniciales();
    LlenarGrilla();
  });
  connect(cmdSelCliente, &QPushButton::clicked, this, &frmRptVentasPorClientes::SeleccionarCliente);

  // Dates and columns must be ready before the first load, and AnchoParaLasColumnas follows it,
  // once the amount widths have been adjusted to the rows.
  DeterminarFechasIniciales();
  FormatearGrilla(kColumnas);
  // Texts give up room before an amount is cut (a 1024-pixel screen shows them all).
  vsGrilla_->setColumnasElasticas({2, 3});
  LlenarGrilla();
  AnchoParaLasColumnas();
  CentrarFormulario(this);
}

void frmRptVentasPorClientes::DeterminarFechasIniciales() { PeriodoDeVentas(Hoy().date()); }

void frmRptVentasPorClientes::SeleccionarCliente() {
  const auto id = MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), Clientes::ConsultaDeBusqueda(),
                                  {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")}, {1000, 5000, 500});
  // No result and an id below 1 are treated alike: both remove the customer filter. Closing the
  // search without a choice therefore also drops a customer chosen earlier.
  if (id && *id >= 1) {
    MostrarCliente(*id);
  } else {
    idCliente_.reset();
    txtId_Cliente_->setProperty("Tag", QString());
    txtId_Cliente_->clear();
  }
  LlenarGrilla();
}

// Changes the customer but not the rows; the caller has to run LlenarGrilla afterwards, as
// SeleccionarCliente does.
void frmRptVentasPorClientes::MostrarCliente(qint32 idCliente) {
  const auto lectura = LecturaDeLaPantalla();
  Clientes c;
  // A customer that can't be loaded leaves id, Tag and text as they were, so the three still
  // describe the previous selection.
  if (!c.Cargar(idCliente)) return;
  idCliente_ = idCliente;
  txtId_Cliente_->setProperty("Tag", QString::number(idCliente));
  txtId_Cliente_->setText(c.codigo() + QStringLiteral(" - ") + c.Cliente());
}

void frmRptVentasPorClientes::LlenarGrilla() {
  const QPointer<frmRptVentasPorClientes> vivo(this);
  // Typed cells: a spreadsheet takes the dates and amounts as they are, not read back from texts.
  LlenarFilas(ConsultaVentasPorClientes(dtFechaDesde_->date(), dtFechaHasta_->date(), idCliente_), CeldasDeFila([campos = std::make_shared<CamposDeTramo>()](const Recordset& r, int f) {
    auto v = [&](const char* c) -> const Valor& { return (*campos)(r, f, c); };
    // Folios are padded with zeros to eight digits: 123 with series "A" reads "A00000123" after
    // the document kind. A longer number is kept whole, and a null folio adds nothing instead of
    // showing eight zeros.
    const QString folio = v("Folio").EsNulo() ? QString() : QStringLiteral("%1").arg(v("Folio").Entero(), 8, 10, QChar(u'0'));
    using Reportes::Celda;
    return QList<Celda>{CeldaDeFecha(v("Fecha")),
                        Celda(v("Codigo").Texto() + QStringLiteral(" - ") + v("Cliente").Texto()),
                        Celda(v("Comprobante").Texto() + u' ' + v("Serie").Texto() + folio),
                        Celda(v("Status").Texto()),
                        CeldaDeImporte(v("SubTotal1")),
                        CeldaDeImporte(v("Descuento")),
                        CeldaDeImporte(v("SubTotalFinal")),
                        CeldaDeImporte(v("Iva")),
                        CeldaDeImporte(v("Total")),
                        CeldaDeImporte(v("IVA_Retenido"))};
  }));
  if (!vivo) return;  // the first page's read let events run, and they closed the window
  AnchoDeImportes({{5, {}}, {6, {}}, {7, {}}, {8, {}}, {9, {}}, {10, {}}});
}

Reportes::Reporte frmRptVentasPorClientes::Layout() const { return rptVentasPorClientes(); }

QList<QStringList> frmRptVentasPorClientes::GrabarDetalleParaReporte() const { return FilasDeGrilla(1, 10); }

// All ten columns, equal to the range in GrabarDetalleParaReporte; both change if a column is
// added.
std::optional<std::pair<int, int>> frmRptVentasPorClientes::ColumnasDelDetalle() const { return std::pair{1, 10}; }

// Filling again makes the rows match the dates that ArmarEncabezado is about to print, even if
// they were edited after the last load.
bool frmRptVentasPorClientes::AntesDeImprimir() {
  LlenarGrilla();
  return true;
}

void frmRptVentasPorClientes::ArmarEncabezado(Reportes::Reporte& r, Camino) const {
  const QString periodo = Regional::FormatoFecha(dtFechaDesde_->date()) + QStringLiteral(" Al ") +
                          Regional::FormatoFecha(dtFechaHasta_->date());
  // An empty box means that no customer filter is set, since the box is cleared together with
  // idCliente_. Otherwise the title repeats its text, code and name joined by " - ".
  r.PonerTexto(QStringLiteral("lblTitulo"),
               txtId_Cliente_->text().isEmpty()
                   ? QStringLiteral("Todos los clientes, del ") + periodo
                   : QStringLiteral("Ventas realizadas al cliente ") + txtId_Cliente_->text() + QStringLiteral(", del ") + periodo);
}

// Without the leading :: the name would mean this function and not the window class.
QWidget* Fabricas::frmRptVentasPorClientes() { return new ::frmRptVentasPorClientes; }
