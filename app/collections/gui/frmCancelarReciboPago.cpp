#include "collections/gui/frmCancelarReciboPago.h"

#include "collections/CancelacionDeRecibo.h"
#include "collections/ConsultasRecibo.h"
#include "collections/gui/GrupoDeCajas.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "issuing/FormasNumericas.h"
#include "issuing/Timbre.h"
#include "masterdata/Clientes.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/gui/Controles.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {

const char* const kGuia = "http://omawww.sat.gob.mx/tramitesyservicios/Paginas/documentos/Guiacomplementodepagos.pdf";

QString ImporteTexto(Moneda m) { return Regional::FormatoMoneda(m, CantidadDecimales); }

} // namespace

frmCancelarReciboPago::frmCancelarReciboPago(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("frmCancelarReciboPago"));
  setWindowTitle(QStringLiteral("Cancelar Recibo de Pago"));
  resize(Twips(14700), Twips(7545));
  Construir();
  // Another window cancelling this receipt, or paying its invoice, shows here at once.
  connect(&CambiosDeDocumentos::Instancia(), &CambiosDeDocumentos::Cambio, this, [this](const QString& tabla, qint64 id) {
    if (!isVisible()) return;
    if (!((tabla == QLatin1String("Recibos") && (id == idRecibo_ || id == 0 || (pendiente_ != 0 && id == pendiente_))) ||
          (tabla == QLatin1String("Ventas") && (id == idFactura_ || id == 0))))
      return;
    // While the question is open the window stays as asked about: the change is shown once it is
    // answered. A change told while the window fills itself is shown once the fill is over, not
    // in the middle of it. During the cancellation itself the window is shown again at its end.
    if (enPregunta_ || llenando_) cambioAplazado_ = true;
    else if (!ocupada_) Refrescar();
  });
  CentrarFormulario(this);
  AplicarSkin(this);
}

qint32 frmCancelarReciboPago::Mostrar(qint32 idRecibo, QWidget* padre) {
  frmCancelarReciboPago w(padre);
  w.setId_Recibo(idRecibo);
  w.exec();
  return w.idNuevo_;
}

void frmCancelarReciboPago::Construir() {
  auto* todo = new QVBoxLayout(this);
  // Three pairs to a row, the long texts over two: the whole window fits a 1024x768 screen.
  todo->addWidget(GrupoDeCajas(this, QStringLiteral("Factura Original"),
                               {{"Serie", "txtFactura_Serie"}, {"Folio", "txtFactura_Folio"}, {"Fecha", "txtFactura_Fecha"},
                                {"UUID", "txtFactura_UUID", 2}, {"RFC", "txtReceptor_RFC"},
                                {"Receptor", "txtReceptor_Nombre", 2}, {"Sub Total", "txtFactura_SubTotal"},
                                {"Uso del CFDI", "txtUsoDelCFDI", 2}, {"Descuento", "txtFactura_Descuento"},
                                {"Forma de pago", "txtFactura_FormaDePago", 2}, {"Sub Total Final", "txtFactura_SubTotalFinal"},
                                {"Método de Pago", "txtFactura_MetodoPago", 2}, {"IVA", "txtFactura_IVA"},
                                {"Total", "txtFactura_Total"}, {"Pagado", "txtFactura_Pagado"}, {"Saldo", "txtFactura_Saldo"}},
                               3));
  todo->addWidget(GrupoDeCajas(this, QStringLiteral("Recibo de Pago a CANCELAR"),
                               {{"Serie", "txtRecibo_Serie"}, {"Folio", "txtRecibo_Folio"}, {"Fecha de Pago", "txtRecibo_Fecha"},
                                {"UUID", "txtRecibo_UUID", 2}, {"Status", "txtStatusRecibo_a_Cancelar"},
                                {"CP Expedición", "txtRecibo_LugarExpedicion"}, {"Comprobante Tipo", "txtRecibo_ComprobanteTipo"},
                                {"Parcialidad Nº", "txtParcialidadNumero"},
                                {"Método de pago", "txtRecibo_MetodoDePago", 2}, {"Monto", "txtRecibo_Monto"},
                                {"Moneda", "txtRecibo_Moneda"}},
                               3));
  // What the cancellation changes stands out: the invoice's paid amount and balance, the status.
  for (const char* nombre : {"txtFactura_Pagado", "txtFactura_Saldo", "txtStatusRecibo_a_Cancelar"})
    if (auto* t = findChild<QLineEdit*>(QString::fromLatin1(nombre)))
      t->setStyleSheet(t->styleSheet() + QStringLiteral(" color: #800000;"));
  todo->addWidget(GrupoDeCajas(this, QStringLiteral("Nuevo Recibo de Pago SUSTITUYENTE"),
                               {{"Serie", "txtRebSusSerie"}, {"Folio", "txtRebSusFolio"}, {"Fecha", "txtRebSusFecha"},
                                {"Parcialidad Nº", "txtRebSusParcialidad"}},
                               4));
  auto* saldos = new QGroupBox(QStringLiteral("Saldos actualizados (no considera el recibo de pago a cancelar) "), this);
  auto* ls = new QGridLayout(saldos);
  txtFactura_SaldoAnterior_ = new QLineEdit(saldos);
  txtFactura_SaldoAnterior_->setObjectName(QStringLiteral("txtFactura_SaldoAnterior"));
  SoloLectura(txtFactura_SaldoAnterior_);
  txtRebSusImporte_ = new QLineEdit(saldos);
  txtRebSusImporte_->setObjectName(QStringLiteral("txtRebSusImporte"));
  txtFactura_SaldoInsoluto_ = new QLineEdit(saldos);
  txtFactura_SaldoInsoluto_->setObjectName(QStringLiteral("txtFactura_SaldoInsoluto"));
  SoloLectura(txtFactura_SaldoInsoluto_);
  txtRebSusFormaPago_ = new QLineEdit(saldos);
  txtRebSusFormaPago_->setObjectName(QStringLiteral("txtRebSusFormaPago"));
  SoloLectura(txtRebSusFormaPago_);
  auto* cmdSelFormaDePago = cmdSelFormaDePago_ = new QPushButton(QStringLiteral("..."), saldos);
  cmdSelFormaDePago->setObjectName(QStringLiteral("cmdSelFormaDePago"));
  cmdSelFormaDePago->setToolTip(QStringLiteral("Seleccionar forma de pago del recibo"));
  cmdSelFormaDePago->setAutoDefault(false);
  ls->addWidget(new QLabel(QStringLiteral("Saldo Anterior"), saldos), 0, 0);
  ls->addWidget(txtFactura_SaldoAnterior_, 0, 1);
  ls->addWidget(new QLabel(QStringLiteral("Importe"), saldos), 0, 2);
  ls->addWidget(txtRebSusImporte_, 0, 3);
  ls->addWidget(new QLabel(QStringLiteral("Saldo Insoluto"), saldos), 0, 4);
  ls->addWidget(txtFactura_SaldoInsoluto_, 0, 5);
  ls->addWidget(new QLabel(QStringLiteral("Forma de Pago"), saldos), 1, 0);
  ls->addWidget(txtRebSusFormaPago_, 1, 1, 1, 4);
  ls->addWidget(cmdSelFormaDePago, 1, 5);
  todo->addWidget(saldos);
  for (const char* nota : {"* Un recibo de pago podrá cancelarse siempre que se sustituya por otro con los datos correctos. ",
                           "* Para la cancelación de un comprobante emitido por error, deberá sustituirse por otro con valor de $1.",
                           "* Los recibos de pagos por sustitución de cancelaciones, llevan el mismo folio que el recibo original."})
    todo->addWidget(new QLabel(QString::fromUtf8(nota), this));
  lblPendiente_ = EtiquetaDePendiente(this);
  todo->addWidget(lblPendiente_);
  auto* pie = new QHBoxLayout;
  auto* Command1 = new QPushButton(QStringLiteral("Ver documento"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setToolTip(QStringLiteral("Ver documento de SAT"));
  Command1->setAutoDefault(false);
  cmdCancelarComprobante_ = new QPushButton(QStringLiteral("Cancelar y Sustituir"), this);
  cmdCancelarComprobante_->setObjectName(QStringLiteral("cmdCancelarComprobante"));
  cmdCancelarComprobante_->setToolTip(QStringLiteral("Cancelar Recibo y SUSTITUIR"));
  cmdCancelarComprobante_->setAutoDefault(false);
  pie->addWidget(Command1);
  pie->addStretch(1);
  pie->addWidget(cmdCancelarComprobante_);
  todo->addLayout(pie);

  AplicarFiltroTeclas(txtRebSusImporte_, &SoloDecimales);
  SeleccionarTextoAlEntrar(this);
  connect(txtRebSusImporte_, &QLineEdit::textChanged, this, [this] { ActualizarSaldos(); });
  connect(cmdSelFormaDePago, &QPushButton::clicked, this, [this] { ElegirFormaDePago(); });
  connect(Command1, &QPushButton::clicked, this, [] { AbrirDireccionWeb(QString::fromLatin1(kGuia)); });
  connect(cmdCancelarComprobante_, &QPushButton::clicked, this, [this] { CancelarYSustituir(); });
}

void frmCancelarReciboPago::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (evento->spontaneous()) return;
  // The reads let events run, before the modal loop has started: the window's end asked
  // meanwhile (a pending substitute settled elsewhere, its close) waits until the fill is over.
  TrabajoDeVentana trabajo(this);
  llenando_ = true;
  CargarDatos();
  ActualizarSaldos();
  llenando_ = false;
  if (std::exchange(cambioAplazado_, false)) Refrescar();
}

void frmCancelarReciboPago::done(int resultado) {
  if (!TrabajoDeVentana::AplazarFin(this, resultado)) QDialog::done(resultado);
}

void frmCancelarReciboPago::CargarDatos() {
  Recibos r;
  r.Cargar(idRecibo_);
  // Read before what it vouches for: a change between the readings is taken for one.
  mostrado_ = LeerReciboMostrado(r.Id_Factura(), idFormaDePago_, idRecibo_);
  Ventas v;
  v.Cargar(r.Id_Factura());
  cancelado_ = r.Status() == QStringLiteral("CANCELADO");
  idFactura_ = r.Id_Factura();
  saldos_ = SaldosDelSustituto(idRecibo_);
  const std::vector<std::pair<const char*, QString>> valores = {
      {"txtFactura_Serie", v.Serie()},
      {"txtFactura_Folio", FormasNumericas::FolioOchoDigitos(v.Folio())},
      {"txtFactura_UUID", v.UUID()},
      {"txtFactura_Fecha", Regional::FormatoFecha(v.Fecha().date())},
      {"txtReceptor_Nombre", mostrado_.nombre},
      {"txtReceptor_RFC", mostrado_.rfc},
      {"txtUsoDelCFDI", v.Uso_Del_CFDI()},
      {"txtFactura_FormaDePago", v.FormaDePago()},
      {"txtFactura_MetodoPago", v.PagoEn()},
      {"txtFactura_SubTotal", ImporteTexto(v.subtotal1())},
      {"txtFactura_Descuento", ImporteTexto(v.Descuento())},
      {"txtFactura_SubTotalFinal", ImporteTexto(v.SubTotalFinal())},
      {"txtFactura_IVA", ImporteTexto(v.IVA())},
      {"txtFactura_Total", ImporteTexto(v.Total())},
      {"txtFactura_Pagado", ImporteTexto(v.Pagado())},
      {"txtFactura_Saldo", ImporteTexto(v.Saldo())},
      {"txtRecibo_Serie", r.Serie()},
      {"txtRecibo_Folio", r.Folio()},
      {"txtRecibo_UUID", r.UUID()},
      {"txtRecibo_Fecha", Regional::FormatoFecha(r.Fecha().date())},
      {"txtRecibo_LugarExpedicion", LugarExpedicionRecibo(idRecibo_)},
      {"txtRecibo_ComprobanteTipo", QStringLiteral("P")},
      {"txtParcialidadNumero", QString::number(r.NumParcialidad())},
      {"txtRecibo_Monto", ImporteTexto(r.ImpPagado())},
      {"txtRecibo_MetodoDePago", r.FormaDePago()},
      {"txtRecibo_Moneda", r.moneda()},
      {"txtStatusRecibo_a_Cancelar", r.Status()},
      // The substitute keeps the payment's date (the payment was made then, not today).
      {"txtRebSusFecha", Regional::FormatoFecha(r.Fecha().date())},
      {"txtRebSusFolio", r.Folio()},
      {"txtRebSusSerie", r.Serie()},
      {"txtRebSusParcialidad", QString::number(r.NumParcialidad())},
  };
  for (const auto& [nombre, texto] : valores)
    if (auto* t = findChild<QLineEdit*>(QString::fromLatin1(nombre))) t->setText(texto);
  txtRebSusImporte_->clear();
  txtRebSusFormaPago_->clear();
  cmdCancelarComprobante_->setText(cancelado_ ? QStringLiteral("Sustituir") : QStringLiteral("Cancelar y Sustituir"));
  MostrarPendiente();
}

void frmCancelarReciboPago::MostrarPendiente() {
  const ReciboPendiente p = cancelado_ ? SustitutoPendiente(idRecibo_) : ReciboPendiente{};
  pendiente_ = p.id;
  if (p.id != 0) {
    // The open balance already leaves the pending substitute out: before it, it was this much.
    saldos_.tope += p.importe;
    Recibos s;
    s.Cargar(p.id);
    // What it was sent with, which the press that finishes it does not change.
    if (s.ImpSaldoAnt() > Moneda()) saldos_.anterior = s.ImpSaldoAnt();
    txtRebSusImporte_->setText(Regional::FormatoNumero(p.importe, Regional::DecimalesGuardados(p.importe, 2)));
    txtRebSusFormaPago_->setText(s.FormaDePago());
    lblPendiente_->setText(
        QStringLiteral("TIMBRADO PENDIENTE: RECIBO DE PAGO DE SUSTITUCIÓN %1%2 POR %3 SIN CONFIRMAR CON EL PAC (%4)")
            .arg(p.serie)
            .arg(p.folio, 8, 10, QChar(u'0'))
            .arg(ImporteTexto(p.importe))
            .arg(p.enCurso ? QStringLiteral("otro usuario lo está timbrando")
                           : QStringLiteral("use Sustituir para verificarlo")));
  } else {
    lblPendiente_->clear();
  }
  lblPendiente_->setVisible(p.id != 0);
  if (p.id != 0) {
    SoloLectura(txtRebSusImporte_);
  } else if (txtRebSusImporte_->isReadOnly()) {
    Escribible(txtRebSusImporte_);
  }
  cmdSelFormaDePago_->setEnabled(p.id == 0);
}

std::optional<Moneda> frmCancelarReciboPago::Importe() const {
  const QString t = txtRebSusImporte_->text().trimmed();
  if (t.isEmpty() || !Regional::EsNumerico(t)) return std::nullopt;
  return Regional::LeerMoneda(t);
}

void frmCancelarReciboPago::ActualizarSaldos(bool avisar) {
  Moneda importe = Importe().value_or(Moneda());
  if (importe < Moneda()) importe = Moneda();
  txtFactura_SaldoAnterior_->setText(Regional::FormatoMoneda(saldos_.anterior, 2));
  txtFactura_SaldoInsoluto_->setText(Regional::FormatoMoneda(saldos_.anterior - importe, 2));
  if (!avisar) return;
  if (const QString rechazo = saldos_.Rechazo(importe); !rechazo.isEmpty()) {
    MsgInformacion(rechazo, TituloSistema);
    txtRebSusImporte_->setText(QStringLiteral("0"));
    SeleccionarTexto(txtRebSusImporte_);
  }
}

void frmCancelarReciboPago::ElegirFormaDePago() {
  const std::optional<qint32> id = MostrarBusqueda(
      QStringLiteral("Búsqueda de Formas De Pago"), ConsultasRecibo::BusquedaDeFormasDePagoSustituto(),
      {QStringLiteral("Codigo"), QStringLiteral("Forma de Pago"), QStringLiteral("Bancarizado")}, {900, 4500, 100});
  if (id && *id > 0) {
    CargarFormaDePago(*id);
  } else {
    idFormaDePago_ = mostrado_.idFormaDePago = 0;
    mostrado_.formaDePago.clear();
    txtRebSusFormaPago_->clear();
  }
}

void frmCancelarReciboPago::CargarFormaDePago(qint32 id) {
  idFormaDePago_ = id;
  const QString texto = TextoDeFormaDePago(id);
  mostrado_.idFormaDePago = id;
  mostrado_.formaDePago = texto;
  txtRebSusFormaPago_->setText(texto);
}

bool frmCancelarReciboPago::Admisible() {
  // The receiver and the data the substitute takes, as shown: said before the receipt is
  // cancelled, so that nothing goes to the provider on what the window does not show (the check
  // that counts is where the substitute is written).
  QString cambio = CambioDeReciboMostrado(mostrado_, kSustitutoDeLaFactura);
  if (cambio.isEmpty() && SaldosDelSustituto(idRecibo_).anterior != saldos_.anterior)
    cambio = QStringLiteral("Otro usuario modificó la factura ") + mostrado_.nombreFactura +
             QStringLiteral(" mientras usted la tenía abierta. No se timbró el recibo de pago de sustitución; revise "
                            "el saldo que se muestra y genere el recibo de sustitución de nuevo si es correcto.");
  if (!cambio.isEmpty()) {
    MsgExclamacion(cambio, TituloSistema);
    Refrescar(false);
    return false;
  }
  const std::optional<Moneda> importe = Importe();
  // As the database stands now: another computer may have paid the invoice since it was shown.
  const QString motivo = importe ? RechazoDelSustituto(idRecibo_, {*importe, txtRebSusFormaPago_->text()})
                                 : QStringLiteral("El monto ingresado no es un número válido.");
  if (motivo.isEmpty()) return true;
  MsgInformacion(motivo, TituloSistema);
  if (motivo == QStringLiteral("Debe seleccionar la forma de pago")) {
    cmdSelFormaDePago_->setFocus();
  } else {
    txtRebSusImporte_->setFocus();
    SeleccionarTexto(txtRebSusImporte_);
  }
  return false;
}

void frmCancelarReciboPago::CancelarYSustituir() {
  if (ocupada_) return;
  if (pendiente_ != 0 && SaldadoEnOtroLado(pendiente_)) return;
  QPointer<frmCancelarReciboPago> yo(this);
  // Every check that can refuse the substitute runs before the receipt is cancelled: a cancelled
  // receipt can't be given back. A pending substitute goes as it was sent: nothing typed counts.
  if (pendiente_ == 0 && !Admisible()) return;
  if (!cancelado_) {
    enPregunta_ = true;
    const bool si = MsgPregunta(QStringLiteral("¿Confirma cancelar el comprobante actual?"), TituloSistema);
    if (!yo) return;
    enPregunta_ = false;
    const bool cambio = std::exchange(cambioAplazado_, false);
    if (!si) {
      if (cambio) Refrescar();
      return;
    }
    // The question was open long enough for another computer to change the invoice: checked
    // again, with nothing shown between this check and the cancellation. A refusal is the one
    // box: the window then shows the invoice as it now stands and keeps the amount typed.
    if (pendiente_ == 0 && !Admisible()) {
      if (cambio) Refrescar(false);
      return;
    }
  }
  ocupada_ = true;
  cmdCancelarComprobante_->setEnabled(false);
  bool seguir = cancelado_;
  if (!cancelado_) seguir = CancelarReciboEnPAC(idRecibo_);
  if (!yo) return;
  ResultadoRecibo r = ResultadoRecibo::NoTimbrado;
  qint32 nuevo = 0;
  if (seguir)
    r = EmitirReciboSustituto(idRecibo_,
                              DatosSustituto{Importe().value_or(Moneda()), txtRebSusFormaPago_->text(), mostrado_,
                                             saldos_.anterior},
                              &nuevo);
  if (!yo) return;
  ocupada_ = false;
  cmdCancelarComprobante_->setEnabled(true);
  if (r == ResultadoRecibo::Timbrado) {
    idNuevo_ = nuevo;
    accept();
    return;
  }
  // The window shows what now holds (a confirmed cancellation stays, whatever followed it).
  Refrescar();
}

bool frmCancelarReciboPago::SaldadoEnOtroLado(qint32 id) {
  Recibos s;
  const bool existe = s.Cargar(id);
  if (existe && s.UUID().isEmpty()) return false;
  if (existe) {
    idNuevo_ = id;
    accept();
  } else {
    MsgInformacion(QStringLiteral("El PAC no timbró el recibo de pago de sustitución que estaba pendiente; se "
                                  "descartó y su folio quedó libre. Revise los datos y sustituya el recibo de nuevo."),
                   TituloSistema);
    pendiente_ = 0;
    Refrescar();
  }
  return true;
}

void frmCancelarReciboPago::Refrescar(bool avisar) {
  const QString escrito = txtRebSusImporte_->text(), forma = txtRebSusFormaPago_->text();
  const qint32 antes = pendiente_;
  CargarDatos();
  // The substitute shown as pending was settled elsewhere (another window, the start).
  if (antes != 0 && pendiente_ == 0 && SaldadoEnOtroLado(antes)) return;
  // A pending substitute shows its own amount and form, not what was typed.
  if (pendiente_ == 0) {
    // Put back as typed, not typed again: the amount's change handler would tell the limit.
    const QSignalBlocker sinAviso(avisar ? nullptr : txtRebSusImporte_);
    txtRebSusImporte_->setText(escrito);
    // A form picked from the catalogue is shown as the catalogue holds it now.
    txtRebSusFormaPago_->setText(idFormaDePago_ > 0 ? mostrado_.formaDePago : forma);
  }
  ActualizarSaldos(avisar);
}
