/*
 * Shows one customer's account as a grid of sales documents with four totals per currency, and
 * feeds the same data to the printed report and the exported detail. The constructor builds the
 * customer boxes and the total boxes, then fills the grid through CargarComprobantes, which runs
 * again when a document change is announced. That method also sets totales_ and noNumerica_, and
 * the report methods later read them together with the text of the boxes. One amount that is not a
 * number makes all the totals not calculable, while the rows are still listed.
 */
#include "collections/gui/frmPlanillaDeCobros.h"

#include "collections/CuentasPorCobrar.h"
#include "collections/gui/EncabezadoCuentas.h"
#include "collections/gui/rptCuentas.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "masterdata/Clientes.h"
#include "records/ImportesGuardados.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace CuentasPorCobrar;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// The order must match the twelve values CargarComprobantes returns for each row. The id comes
// first with width 0 and is left out of the detail, which starts at the second column.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Id Comprobante", 0, C}, {"Fecha", 1100, C},       {"Comprobante", 2600, L}, {"Moneda", 700, C},
    {"Sub Total", 1000, R},   {"Descuento", 1000, R},   {"Sub T. Final", 1200, R}, {"IVA", 1000, R},
    {"Total", 1000, R},       {"Pagado", 1000, R},      {"Not. Cred.", 1000, R},   {"Saldo", 100, R}};

QString Importe(Moneda m) { return Regional::FormatoMoneda(m, CantidadDecimales); }

// Text that cannot be read as a database date is shown as stored, so a bad date stays visible
// instead of leaving an empty cell.
QString FechaCorta(const QString& guardada) {
  const auto f = Regional::LeerFechaBD(guardada);
  return f ? Regional::FormatoFecha(f->date()) : guardada;
}

} // namespace

frmPlanillaDeCobros::frmPlanillaDeCobros(qint32 idCliente)
    : PantallaDeReporte("frmPlanillaDeCobros", QStringLiteral("Cuenta de Cliente"), 12495, 8175), idCliente_(idCliente) {
  AyudasDeImprimirYSalir(QStringLiteral("Imprimir reporte"), QStringLiteral("Salir"));
  CajasDelCliente cajas;
  filtros_->addWidget(DatosDelCliente(this, idCliente_, cajas));
  txtCliente_ = cajas.txtCliente, txtRFC_ = cajas.txtRFC, txtContacto_ = cajas.txtContacto;
  txtTelefono_ = cajas.txtTelefono, txtEmail_ = cajas.txtEmail, txtcelular_ = cajas.txtcelular;

  auto* totales = new QGridLayout;
  int columna = 0;
  // The column advances after the box is placed, so a label in row 0 and its box in row 1 share
  // the same column.
  auto total = [&](const char* etiqueta, QLineEdit* caja) {
    caja->setAlignment(Qt::AlignRight);
    totales->addWidget(new QLabel(QString::fromUtf8(etiqueta), this), 0, columna);
    totales->addWidget(caja, 1, columna++);
  };
  total("Total", txtTotal_ = Caja("txtTotal"));
  total("Cobrado", txtCobrado_ = Caja("txtCobrado"));
  total("Notas de Créditos", txtTotalNotasCreditos_ = Caja("txtTotalNotasCreditos"));
  total("Por Cobrar", txtSaldo_ = Caja("txtSaldo"));
  pie_->addLayout(totales, 1);

  // The total boxes and the grid's columns must exist before the first load, because
  // CargarComprobantes writes to both.
  FormatearGrilla(kColumnas);
  CargarComprobantes();
  // The customer's documents paid, credited or cancelled in another window show here at once.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios&) {
    Rellenar([this] { CargarComprobantes(); }, {1});
  });
  CentrarFormulario(this);
}

QLineEdit* frmPlanillaDeCobros::Caja(const char* nombre) {
  auto* c = new QLineEdit(this);
  c->setObjectName(QString::fromLatin1(nombre));
  SoloLectura(c);
  return c;
}

void frmPlanillaDeCobros::CargarComprobantes() {
  const Llenado llenado(*this);
  // Rows are read a page at a time as they are shown; the sums come from the database.
  LlenarFilas(ConsultaDocumentosDelCliente(idCliente_), [](const Recordset& r, int f) {
    const Documento d = DocumentoDeFila(r, f);
    QString comprobante = TextoComprobante(d.comprobante, d.serie, d.folio);
    // Listed so the customer sees it, but it owes nothing and counts in no total.
    if (!d.Activo()) comprobante += QStringLiteral(" (") + d.status + u')';
    return QStringList{QString::number(d.id), FechaCorta(d.fecha), comprobante, d.moneda,
                       Importe(d.subTotal1), Importe(d.descuento), Importe(d.subTotalFinal), Importe(d.iva),
                       Importe(d.total), Importe(d.pagado), Importe(d.totalNC), Importe(d.PorCobrar())};
  });
  PorMoneda total, cobrado, notas, saldo;
  totales_ = TotalesDeCuenta(idCliente_);
  noNumerica_ = 0;
  // The map is walked in currency order and the first document found with a bad amount is kept, so
  // a single one is reported even when several currencies have one.
  for (const auto& [moneda, t] : totales_)
    if (t.idNoNumerica != 0 && noNumerica_ == 0) noNumerica_ = t.idNoNumerica;
  if (noNumerica_ != 0) {
    // Emptied so that no partial sum is left for Totales, which tests noNumerica_ before it looks
    // at this map.
    totales_.clear();
    for (QLineEdit* caja : {txtTotal_, txtCobrado_, txtTotalNotasCreditos_, txtSaldo_})
      caja->setText(QString::fromLatin1(kNoCalculable));
    if (noNumerica_ != noNumericaDicha_) MsgExclamacion(AvisoDeSumaNoCalculable(VentaNoNumerica(noNumerica_)), TituloSistema);
    noNumericaDicha_ = noNumerica_;
    return;
  }
  // Forgetting the last one told lets the same document be announced again if it is corrected and
  // later fails once more.
  noNumericaDicha_ = 0;
  for (const auto& [moneda, t] : totales_) {
    total[moneda] = t.total;
    cobrado[moneda] = t.cobrado;
    notas[moneda] = t.notasDeCredito;
    saldo[moneda] = t.porCobrar;
  }
  txtTotal_->setText(TextoPorMoneda(total, CantidadDecimales));
  txtCobrado_->setText(TextoPorMoneda(cobrado, CantidadDecimales));
  txtTotalNotasCreditos_->setText(TextoPorMoneda(notas, CantidadDecimales));
  txtSaldo_->setText(TextoPorMoneda(saldo, CantidadDecimales));
}

Reportes::Reporte frmPlanillaDeCobros::Layout() const { return rptCuentaCliente(); }

// Columns 2 to 12 are the eleven from Fecha to Saldo. ColumnasDelDetalle must give the same range,
// and the rows of Totales carry eleven cells to line up with it.
QList<QStringList> frmPlanillaDeCobros::GrabarDetalleParaReporte() const { return FilasDeGrilla(2, 12); }

std::optional<std::pair<int, int>> frmPlanillaDeCobros::ColumnasDelDetalle() const { return std::pair{2, 12}; }

QList<QStringList> frmPlanillaDeCobros::Totales() const {
  // Seven cells come before the four sums, which places them under Total, Pagado, Not. Cred. and
  // Saldo. The currency goes in the third cell, under Moneda.
  auto fila = [](const QString& moneda, const TotalesCuenta& t) {
    return QStringList{QString(), QStringLiteral("Totales"), moneda, QString(), QString(), QString(), QString(),
                       Importe(t.total), Importe(t.cobrado), Importe(t.notasDeCredito), Importe(t.porCobrar)};
  };
  QList<QStringList> filas;
  if (noNumerica_ != 0) {
    const QString no = QString::fromLatin1(kNoCalculable);
    return {{QString(), QStringLiteral("Totales"), QString(), QString(), QString(), QString(), QString(), no, no, no, no}};
  }
  for (const auto& [moneda, t] : totales_) filas << fila(moneda, t);
  // A customer without documents still gets a totals row, in MN with default amounts.
  if (filas.isEmpty()) filas << fila(QStringLiteral("MN"), {});
  return filas;
}

// The texts come from the boxes on screen, so the printout repeats what the window shows,
// including the not calculable mark.
void frmPlanillaDeCobros::ArmarEncabezado(Reportes::Reporte& r, Camino) const {
  PonerDatosDelEmisor(r);
  r.PonerTexto(QStringLiteral("lblCliente"), QStringLiteral("Cliente: ") + txtCliente_->text());
  r.PonerTexto(QStringLiteral("lblRFC"), QStringLiteral("RFC: ") + txtRFC_->text());
  r.PonerTexto(QStringLiteral("lblTotales"), QStringLiteral("Total: ") + txtTotal_->text() + QStringLiteral("    Cobrado: ") +
                                                 txtCobrado_->text() + QStringLiteral("    Notas de Créditos: ") +
                                                 txtTotalNotasCreditos_->text() + QStringLiteral("    Por Cobrar: ") +
                                                 txtSaldo_->text());
}
