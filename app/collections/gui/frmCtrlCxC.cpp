/*
 * Lists what customers owe, one row per customer and currency, with the currency totals, and
 * supplies the printed report and the export. CargarSaldosClientes fills the grid, total_, the
 * total box and noNumerica_, and the report and export methods work from what it left. The
 * constructor runs it once the grid has its columns, and a document change told by another window
 * runs it again.
 */
#include "collections/gui/frmCtrlCxC.h"

#include "collections/CuentasPorCobrar.h"
#include "collections/gui/frmClienteMoroso.h"
#include "collections/gui/frmPlanillaDeCobros.h"
#include "collections/gui/rptCuentas.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "records/ImportesGuardados.h"
#include "collections/gui/EncabezadoCuentas.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

using namespace CuentasPorCobrar;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// The order is that of the texts built in CargarSaldosClientes. Columns count from 1:
// AbrirDelCliente reads the Id from column 1, though its width is 0, and the balance is column 4.
const std::vector<ColumnaGrilla> kColumnas = {{"Id Cliente", 0, C}, {"Cliente", 5000, L}, {"Moneda", 800, C}, {"Saldo", 100, R}};

} // namespace

frmCtrlCxC::frmCtrlCxC() : PantallaDeReporte("frmCtrlCxC", QStringLiteral("Cuentas por Cobrar"), 7050, 7005) {
  vsGrilla_->setObjectName(QStringLiteral("vsCliente"));
  AyudasDeImprimirYSalir(QStringLiteral("Imprimir Reporte"), QStringLiteral("Salir"));
  txtTotalCliente_ = new QLineEdit(this);
  txtTotalCliente_->setObjectName(QStringLiteral("txtTotalCliente"));
  txtTotalCliente_->setAlignment(Qt::AlignRight);
  SoloLectura(txtTotalCliente_);
  pie_->addStretch(1);
  pie_->addWidget(new QLabel(QStringLiteral("Total"), this));
  pie_->addWidget(txtTotalCliente_, 2);

  auto* marco = new QGroupBox(QStringLiteral("Por Cliente"), this);
  marco->setObjectName(QStringLiteral("fraPorCliente"));
  auto* cmdPlanilla = NuevoBoton("cmdPlanillaDeCobros", QStringLiteral("Cuenta del Cliente"));
  auto* cmdMoroso = NuevoBoton("cmdReporteClienteMoroso", QStringLiteral("Mail Cobranza"));
  auto* fila = new QHBoxLayout(marco);
  cmdPlanilla->setParent(marco);
  cmdMoroso->setParent(marco);
  fila->addWidget(cmdPlanilla);
  fila->addWidget(cmdMoroso);
  fila->addStretch(1);
  filtros_->addWidget(marco);
  connect(cmdPlanilla, &QPushButton::clicked, this, [this] { AbrirDelCliente<frmPlanillaDeCobros>(); });
  connect(cmdMoroso, &QPushButton::clicked, this, [this] { AbrirDelCliente<frmClienteMoroso>(); });

  FormatearGrilla(kColumnas);
  CargarSaldosClientes();
  AnchoParaLasColumnas();
  // A payment, a credit note or a cancellation made in another window shows here at once.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios&) {
    // Id Cliente and Moneda together tell one row from another: a customer owing in two currencies
    // has two rows.
    Rellenar([this] { CargarSaldosClientes(); }, {1, 3});
  });
  CentrarFormulario(this);
}

void frmCtrlCxC::CargarSaldosClientes() {
  // A named local lasts until the method ends, by the early return too; an unnamed one would be
  // gone after this line.
  const Llenado llenado(*this);
  // The kept sums take a stored balance that is no number as 0: such a sale, found in its own
  // index, leaves its customer's rows and the totals unworked and is named once.
  const VentaNoNumericaGuardada noNumerica = VentaNoNumericaPorCobrar();
  noNumerica_ = noNumerica.venta;
  // One row per customer and currency, read a page at a time as shown; the totals per currency
  // are kept by the database, so neither waits on years of sales.
  LlenarFilas(ConsultaDeSaldos(), TextosDeFila([cliente = noNumerica.cliente, hay = noNumerica.venta != 0](const Recordset& r, int f) {
    const SaldoCliente s = SaldoDeFila(r, f);
    return QStringList{QString::number(s.idCliente), s.cliente, s.moneda,
                       hay && s.idCliente == cliente ? QString::fromLatin1(kNoCalculable)
                                                     : Regional::FormatoMoneda(s.saldo, CantidadDecimales)};
  }));
  total_ = TotalDeSaldos();
  if (noNumerica_ != 0) {
    total_.clear();
    txtTotalCliente_->setText(QString::fromLatin1(kNoCalculable));
    // With sale 57 at fault the notice comes once and refills stay quiet; if sale 60 takes its
    // place it comes again. A load with no such sale resets the mark, so 57 would be told anew.
    if (noNumerica_ != noNumericaDicha_) MsgExclamacion(AvisoDeSumaNoCalculable(VentaNoNumerica(noNumerica_)), TituloSistema);
    noNumericaDicha_ = noNumerica_;
    return;
  }
  noNumericaDicha_ = 0;
  txtTotalCliente_->setText(TextoPorMoneda(total_, CantidadDecimales));
  // Every balance is above zero, so none is wider than its currency's total: the widest total
  // sizes the column without reading the rows.
  Moneda mayor;
  // Amounts are compared across currencies, since only the width matters: with 950.00 and
  // 12,300.00 the second sizes the column. With no totals it stays zero.
  for (const auto& [moneda, importe] : total_) mayor = std::max(mayor, importe);
  AnchoDeImportes({{4, Regional::FormatoMoneda(mayor, CantidadDecimales)}});
}

template <class Ventana>
void frmCtrlCxC::AbrirDelCliente() {
  const int fila = vsGrilla_->FilaActual();
  // Customer rows start at 1, so a lower current row means that none is chosen.
  if (fila < 1 || vsGrilla_->Filas() <= 1) {
    MsgInformacion(QStringLiteral("Debe seleccionar un cliente de la grilla."), TituloSistema);
    return;
  }
  auto* w = new Ventana(vsGrilla_->Texto(fila, 1).toInt());
  // Qt::Window must be given here: setParent without flags would make it a child drawn inside this
  // window. It also hides the widget, so show comes last.
  w->setParent(this, Qt::Window);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
}

Reportes::Reporte frmCtrlCxC::Layout() const { return rptCuentaPorCobrar(); }

// The Id column is left out; the range must agree with ColumnasDelDetalle.
QList<QStringList> frmCtrlCxC::GrabarDetalleParaReporte() const { return FilasDeGrilla(2, 4); }

std::optional<std::pair<int, int>> frmCtrlCxC::ColumnasDelDetalle() const { return std::pair{2, 4}; }

void frmCtrlCxC::ArmarEncabezado(Reportes::Reporte& r, Camino) const {
  PonerDatosDelEmisor(r);
  r.PonerTexto(QStringLiteral("lblTotal"), QStringLiteral("Total por cobrar: ") + txtTotalCliente_->text());
}

// There is at least one row: the currency totals, the not-calculable text (total_ is then empty),
// or a zero in MN when nobody owes.
QList<QStringList> frmCtrlCxC::Totales() const {
  QList<QStringList> filas;
  for (const auto& [moneda, importe] : total_)
    filas << QStringList{QStringLiteral("Total por cobrar"), moneda, Regional::FormatoMoneda(importe, CantidadDecimales)};
  if (noNumerica_ != 0)
    filas << QStringList{QStringLiteral("Total por cobrar"), QString(), QString::fromLatin1(kNoCalculable)};
  else if (filas.isEmpty())
    filas << QStringList{QStringLiteral("Total por cobrar"), QStringLiteral("MN"), Regional::FormatoMoneda(Moneda(), CantidadDecimales)};
  return filas;
}

// Inside this function the plain name means the function itself; the leading :: reaches the class.
QWidget* Fabricas::frmCtrlCxC() { return new ::frmCtrlCxC; }
