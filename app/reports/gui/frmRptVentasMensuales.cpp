#include "reports/gui/frmRptVentasMensuales.h"

#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/Listados.h"
#include "core/Mensajes.h"
#include "records/ImportesGuardados.h"

using namespace DatosDeReportes;

namespace {

const Qt::Alignment C = Qt::AlignCenter, L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// The sums add the documents' amounts without exchange: "Moneda" says which currencies a row holds.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Mes", 1500, L},        {"Comprobante", 1500, C}, {"Status", 1500, L},       {"Sub Total 1", 1500, R},
    {"Descuentos", 1500, R}, {"Sub Total Final", 1500, R}, {"IVA", 1500, R},      {"Total", 1500, R},
    {"IVA Retenido", 1500, R}, {"Cantidad", 1000, R},  {"Moneda", 100, C}};

} // namespace

frmRptVentasMensuales::frmRptVentasMensuales()
    : PantallaDeReporte("frmRptVentasMensuales", QStringLiteral("Ventas Mensuales"), 15345, 9345) {
  CentrarFormulario(this);
  FormatearGrilla(kColumnas);
  // Texts give up room before an amount is cut (a 1024-pixel screen shows them all).
  vsGrilla_->setColumnasElasticas({2, 3, 10});
  LlenarGrilla();
  AnchoParaLasColumnas();
}

void frmRptVentasMensuales::LlenarGrilla() {
  const Llenado llenado(*this);
  const Recordset r = VentasMensuales();
  // The kept sums take an amount stored as no number as 0: the sums of the month, kind and state
  // that hold such a sale are not worked out, and the sale is named once.
  const VentaNoNumericaDelMes noNumerica = VentaNoNumericaEnLosMeses();
  const QString no = QString::fromLatin1(kNoCalculable);
  QList<QStringList> filas;
  for (int f = 0; f < r.Filas(); ++f) {
    auto v = [&](const char* c) { return r.Campo(f, QString::fromLatin1(c)); };
    const bool incalculable = noNumerica.id != 0 && v("Anio").Entero() == noNumerica.anio &&
                              v("NumMes").Entero() == noNumerica.mes && v("Comprobante").Texto() == noNumerica.comprobante &&
                              v("Status").Texto() == noNumerica.status;
    auto importe = [&](const char* c) { return incalculable ? no : Importe(v(c)); };
    filas << QStringList{MesYAnio(int(v("Anio").Entero()), int(v("NumMes").Entero())),
                         v("Comprobante").Texto(),    v("Status").Texto(),       importe("SubTotal1"),
                         importe("Descuento"),         importe("SubTotalFinal"),  importe("Iva"),
                         importe("Total"),             importe("IVA_Retenido"),   Numero(v("Cantidad_Ventas")),
                         Monedas(v("Monedas"))};
  }
  LlenarFilas(filas);
  AnchoDeImportes({{4, {}}, {5, {}}, {6, {}}, {7, {}}, {8, {}}, {9, {}}});
  if (noNumerica.id != 0 && noNumerica.id != noNumericaDicha_) {
    noNumericaDicha_ = noNumerica.id;
    MsgExclamacion(AvisoDeSumaNoCalculable(VentaNoNumerica(noNumerica.id)), TituloSistema);
  } else if (noNumerica.id == 0) {
    noNumericaDicha_ = 0;
  }
}

Reportes::Reporte frmRptVentasMensuales::Layout() const { return rptVentasMensuales(); }

QList<QStringList> frmRptVentasMensuales::GrabarDetalleParaReporte() const { return FilasDeGrilla(1, 11); }

bool frmRptVentasMensuales::AntesDeImprimir() {
  LlenarGrilla();
  return true;
}

// The layout prints only its own title.
void frmRptVentasMensuales::ArmarEncabezado(Reportes::Reporte&, Camino) const {}

QWidget* Fabricas::frmRptVentasMensuales() { return new ::frmRptVentasMensuales; }
