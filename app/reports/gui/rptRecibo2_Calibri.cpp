// The payment receipt's second arrangement: one report header of twenty controls (the trade name
// and legend, the logo, the document's name, and eight captions with their values), no detail.
// The receipt view fills the first arrangement; this one takes the same named controls.
#include "reports/gui/rptRecibos.h"

using namespace Reportes;

namespace {

constexpr int kAncho = 11205;
constexpr int kFila = 260;

} // namespace

Reporte rptRecibo2_Calibri() {
  Reporte r;
  r.margenIzquierdo = 300, r.margenDerecho = 300, r.margenSuperior = 300, r.margenInferior = 600;
  r.anchoImpresion = kAncho;
  r.detalle.alto = 0;
  Banda& e = r.encabezadoReporte;
  e.alto = 3600;
  e.empujarAlCrecer = true;
  QList<Control>& cs = e.controles;

  Control nombre = Etiqueta(QStringLiteral("lblNombreComercial"), {0, 0, 8800, 380}, QStringLiteral("NOMBRE COMERCIAL"));
  nombre.puntos = 14, nombre.negrita = true, nombre.alineacion = Alineacion::Centro;
  Control leyenda = Etiqueta(QStringLiteral("lblLeyendaComercial"), {0, 400, 8800, 320}, QStringLiteral("Leyenda comercial"));
  leyenda.puntos = 12, leyenda.negrita = true, leyenda.alineacion = Alineacion::Centro;
  Control titulo = Etiqueta(QStringLiteral("lblTituloRecibo"), {0, 820, 8800, 300}, QStringLiteral("COMPLEMENTO PAGO"));
  titulo.puntos = 12, titulo.negrita = true, titulo.alineacion = Alineacion::Centro, titulo.colorFondo = QColor(0xD9D9D9);
  cs << nombre << leyenda << Imagen(QStringLiteral("imgLogo"), {9205, 0, 2000, 1120}) << titulo;

  const std::pair<const char*, const char*> pares[] = {
      {"SERIE", "lblSerieRecibo"},          {"FOLIO", "lblFolioRecibo"},     {"UUID", "lblUUIDrecibo"},
      {"FECHA DE PAGO", "lblFechaPagoRecibo"}, {"RECEPTOR", "lblReceptor"}, {"RFC", "lblRFCReceptor"},
      {"IMPORTE PAGADO", "lblImporteAbonado"}, {"CONCEPTO", "lblConcepto"}};
  int y = 1300;
  for (const auto& [caption, campo] : pares) {
    Control t = Etiqueta(QStringLiteral("tit_") + QString::fromLatin1(campo), {0, y, 2200, kFila}, QString::fromUtf8(caption));
    t.puntos = 9, t.negrita = true, t.colorTexto = QColor(0x404040);
    Control v = Campo(QString::fromLatin1(campo), {2200, y, kAncho - 2200, kFila}, QString());
    v.puntos = 9;
    cs << t << v;
    y += kFila;
  }
  return r;
}
