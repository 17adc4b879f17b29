#include "sales/gui/frmFacturaMostrador.h"

#include "catalogues/Uso_CFDI.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"
#include "masterdata/Clientes.h"
#include "masterdata/gui/Controles.h"
#include "records/Ventas.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kColumnaSel = 10;
// Pages of notes the window keeps as listed (the grid keeps their texts).
constexpr size_t kPaginasLeidas = 32;

const Qt::Alignment kCentro = Qt::AlignCenter, kIzquierda = Qt::AlignLeft | Qt::AlignVCenter,
                    kDerecha = Qt::AlignRight | Qt::AlignVCenter;
const std::vector<ColumnaGrilla> kColumnas = {
    {"Id", 0, kCentro},          {"Fecha", 1000, kCentro},         {"Comprobante", 1500, kIzquierda},
    {"Cliente", 2500, kIzquierda}, {"Serie", 1000, kCentro},        {"Folio", 1000, kCentro},
    {"Total", 1500, kDerecha},   {"Forma de Pago", 2500, kIzquierda}, {"Método de Pago", 2500, kIzquierda},
    {"Sel", 100, kDerecha}};

QLineEdit* CajaElegida(QWidget* padre, const char* nombre) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  t->setProperty("tag", QString());
  SoloLectura(t);
  return t;
}


void Aviso(const QString& texto) { MsgInformacion(texto, TituloSistema); }

// The sale window, told to show the new note when it loads (an open one comes forward as it is).
void AbrirVentaEnLaVentanaPrincipal(qint32 id) { Fabricas::MostrarVenta(id, false); }

} // namespace

frmFacturaMostrador::frmFacturaMostrador(QWidget* padre)
    : QWidget(padre), abrirVenta_(&AbrirVentaEnLaVentanaPrincipal) {
  setObjectName(QStringLiteral("frmFacturaMostrador"));
  setWindowTitle(QStringLiteral("Factura de Mostrador - Al público en General"));
  resize(Twips(15030), Twips(7695));

  auto* todo = new QVBoxLayout(this);
  auto* elecciones = new QGridLayout;
  txtId_Cliente_ = CajaElegida(this, "txtId_Cliente");
  txtId_UsoDefaultCFDI_ = CajaElegida(this, "txtId_UsoDefaultCFDI");
  cmdSelCliente_ = NuevoBoton(this, "cmdSelCliente", QStringLiteral("..."), QStringLiteral("Seleccionar Cliente"));
  cmdSelUsoCFDI_ = NuevoBoton(this, "cmdSelUsoCFDI", QStringLiteral("..."),
                              QStringLiteral("Seleccionar uso default de CFDI para cliente"));
  for (QPushButton* b : {cmdSelCliente_, cmdSelUsoCFDI_}) b->setFixedWidth(Twips(450));
  elecciones->addWidget(new QLabel(QStringLiteral("Cliente"), this), 0, 0);
  elecciones->addWidget(txtId_Cliente_, 0, 1);
  elecciones->addWidget(cmdSelCliente_, 0, 2);
  elecciones->addWidget(new QLabel(QStringLiteral("Uso CFDI"), this), 1, 0);
  elecciones->addWidget(txtId_UsoDefaultCFDI_, 1, 1);
  elecciones->addWidget(cmdSelUsoCFDI_, 1, 2);
  elecciones->setColumnStretch(1, 1);
  todo->addLayout(elecciones);

  vsGrilla_ = new Grilla(this);
  vsGrilla_->setObjectName(QStringLiteral("vsGrilla"));
  todo->addWidget(vsGrilla_, 1);

  auto* pie = new QHBoxLayout;
  auto* leyenda = new QLabel(QStringLiteral("Solo se consideran notas de ventas sin saldos pendientes de cobros"), this);
  leyenda->setObjectName(QStringLiteral("lblLeyenda"));
  txtTotal_ = new QLineEdit(this);
  txtTotal_->setObjectName(QStringLiteral("txtTotal"));
  txtTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SoloLectura(txtTotal_);
  txtTotal_->setMaximumWidth(Twips(2000));
  cmdAceptar_ = NuevoBoton(this, "cmdAceptar", QStringLiteral("&Aceptar"));
  cmdSalir_ = NuevoBoton(this, "cmdSalir", QStringLiteral("&Salir"));
  pie->addWidget(leyenda);
  pie->addStretch(1);
  pie->addWidget(new QLabel(QStringLiteral("Total"), this));
  pie->addWidget(txtTotal_);
  pie->addSpacing(Twips(300));
  pie->addWidget(cmdAceptar_);
  pie->addWidget(cmdSalir_);
  todo->addLayout(pie);

  connect(cmdSelCliente_, &QPushButton::clicked, this, [this] { ElegirCliente(); });
  connect(cmdSelUsoCFDI_, &QPushButton::clicked, this, [this] { ElegirUsoCFDI(); });
  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { Aceptar(); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { Cerrar(); });
  connect(vsGrilla_, &Grilla::MarcaCambiada, this, [this](int fila, int columna) { AlMarcar(fila, columna); });
  // The list is not read again on a notice: only the choice the invoice takes is followed.
  new CambiosParaVentana(this, [this](const CambiosParaVentana::Cambios&) { SeguirEleccion(); });
}

void frmFacturaMostrador::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (cargada_) return;
  cargada_ = true;
  // The list is read through the data layer, which lets events run: a close asked then waits.
  TrabajoDeVentana trabajo(this);
  AplicarSkin(this);
  CentrarFormulario(this);
  FormatearGrillaNotas();
  CargarNotasDeVenta();
}

void frmFacturaMostrador::FormatearGrillaNotas() { FormatearGrilla(vsGrilla_, kColumnas); }

void frmFacturaMostrador::CargarNotasDeVenta() {
  lista_ = std::make_shared<FacturaMostrador::ListaDeNotas>();
  leidas_.clear();
  marcadas_.clear();
  const int filas = qMax(0, lista_->Contar());
  vsGrilla_->setFilas(1);
  vsGrilla_->setColumnaMarcable(kColumnaSel);
  // The grid asks for the pages it shows; the notes of the pages kept here too, to take a ticked
  // one as it was listed.
  std::weak_ptr<FacturaMostrador::ListaDeNotas> lista = lista_;
  QPointer<frmFacturaMostrador> yo(this);
  vsGrilla_->CargarPaginas(filas, [lista, yo](int desde, int cuantas) {
    QList<QStringList> filas;
    const auto l = lista.lock();
    if (!l) return filas;
    const std::vector<FacturaMostrador::NotaCandidata> notas = l->Tramo(desde, cuantas);
    if (!yo || yo->lista_ != l) return filas;
    if (yo->leidas_.size() >= kPaginasLeidas) yo->leidas_.erase(yo->leidas_.begin());
    yo->leidas_[desde] = notas;
    for (const FacturaMostrador::NotaCandidata& n : notas)
      filas << QStringList{QString::number(n.id),
                           n.fecha.isValid() ? Regional::FormatoFecha(n.fecha.date()) : QString(),
                           n.comprobante,
                           n.cliente,
                           n.serie,
                           QString::number(n.folio),
                           Regional::FormatoMoneda(n.total, CantidadDecimales),
                           n.formaDePago,
                           n.pagoEn,
                           QString()};
    return filas;
  });
  AlinearFilas(vsGrilla_, kColumnas);
  QApplication::processEvents();
}

FacturaMostrador::NotaCandidata frmFacturaMostrador::NotaDeFila(int fila) {
  if (auto m = marcadas_.find(fila); m != marcadas_.end()) return m->second;
  // The grid's rows count from 1, the list's from 0.
  const int i = fila - 1;
  auto p = leidas_.upper_bound(i);
  if (p != leidas_.begin()) {
    --p;
    if (i - p->first < static_cast<int>(p->second.size())) return p->second[static_cast<size_t>(i - p->first)];
  }
  // A page no longer kept: the row as the grid shows it, read again.
  const auto notas = lista_ ? lista_->Tramo(i, 1) : std::vector<FacturaMostrador::NotaCandidata>{};
  return notas.empty() ? FacturaMostrador::NotaCandidata{} : notas.front();
}

void frmFacturaMostrador::AlMarcar(int fila, int columna) {
  if (columna != kColumnaSel) return;
  if (vsGrilla_->Marcada(fila, kColumnaSel)) marcadas_[fila] = NotaDeFila(fila);
  if (ValidarSeleccion()) CalcularTotalSeleccionado();
}

std::vector<std::pair<int, FacturaMostrador::NotaCandidata>> frmFacturaMostrador::Marcadas() {
  std::vector<std::pair<int, FacturaMostrador::NotaCandidata>> r;
  for (int f : vsGrilla_->FilasMarcadas(kColumnaSel)) r.emplace_back(f, NotaDeFila(f));
  return r;
}

// For each ticked row from the top, the first ticked row whose text differs in the pass's column
// is unticked, with the pass's message. Only the ticked rows are read.
bool frmFacturaMostrador::ValidarSeleccion() {
  bool ok = true;
  using Texto = QString FacturaMostrador::NotaCandidata::*;
  const std::pair<Texto, QString> pasadas[] = {
      {&FacturaMostrador::NotaCandidata::formaDePago,
       QStringLiteral("Las formas de pago de todas las notas deben ser la misma")},
      {&FacturaMostrador::NotaCandidata::cliente, QStringLiteral("Debe ser el mismo receptor.")}};
  auto marcadas = Marcadas();
  for (const auto& [campo, mensaje] : pasadas) {
    for (size_t i = 0; i < marcadas.size(); ++i) {
      for (size_t j = 0; j < marcadas.size(); ++j) {
        if (marcadas[i].second.*campo == marcadas[j].second.*campo) continue;
        Aviso(mensaje);
        ok = false;
        vsGrilla_->setMarcada(marcadas[j].first, kColumnaSel, false);
        marcadas_.erase(marcadas[j].first);
        // Never the row of this pass's own turn: it equals itself.
        if (j < i) --i;
        marcadas.erase(marcadas.begin() + static_cast<std::ptrdiff_t>(j));
        break;
      }
    }
  }
  return ok;
}

void frmFacturaMostrador::CalcularTotalSeleccionado() {
  Moneda total;
  for (const auto& [fila, nota] : Marcadas()) total += nota.total;
  txtTotal_->setText(Regional::FormatoMoneda(total, CantidadDecimales));
}

std::vector<qint32> frmFacturaMostrador::Seleccionadas() {
  std::vector<qint32> ids;
  for (const auto& [fila, nota] : Marcadas()) ids.push_back(nota.id);
  return ids;
}

void frmFacturaMostrador::ElegirCliente() {
  TrabajoDeVentana trabajo(this);  // the search and the read let events run
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Clientes"), Clientes::ConsultaDeBusqueda(),
                                    {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("RFC")},
                                    {1000, 5000, 500})
                        .value_or(-1);
  if (id > 0) return MostrarClienteElegido(id);
  txtId_Cliente_->setProperty("tag", QString());
  txtId_Cliente_->clear();
}

void frmFacturaMostrador::ElegirUsoCFDI() {
  TrabajoDeVentana trabajo(this);  // the search and the read let events run
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Uso de CFDI"), Uso_CFDI::ConsultaDeBusqueda(),
                                    {QStringLiteral("Codigo"), QStringLiteral("Uso")}, {1500, 4500})
                        .value_or(-1);
  if (id > 0) return MostrarUsoCFDIElegido(id);
  txtId_UsoDefaultCFDI_->setProperty("tag", QString());
  txtId_UsoDefaultCFDI_->clear();
}

void frmFacturaMostrador::MostrarClienteElegido(qint32 id) {
  Clientes c;
  clienteLeido_ = c.Cargar(id);
  txtId_Cliente_->setProperty("tag", QString::number(id));
  txtId_Cliente_->setText(FacturaMostrador::TextoDelCliente(c));
}

void frmFacturaMostrador::MostrarUsoCFDIElegido(qint32 id) {
  Uso_CFDI u;
  u.Cargar(id);
  txtId_UsoDefaultCFDI_->setProperty("tag", QString::number(id));
  txtId_UsoDefaultCFDI_->setText(FacturaMostrador::TextoDelUso(u));
  QApplication::processEvents();
}

void frmFacturaMostrador::SeguirEleccion() {
  if (aceptando_) {
    seguirDespues_ = true;
    return;
  }
  // A customer or use no longer stored stays shown: Aceptar says so and empties it.
  if (const qint32 id = txtId_Cliente_->property("tag").toString().trimmed().toInt(); id > 0)
    if (Clientes c; c.Cargar(id)) {
      clienteLeido_ = true;
      txtId_Cliente_->setText(FacturaMostrador::TextoDelCliente(c));
    }
  if (const qint32 id = txtId_UsoDefaultCFDI_->property("tag").toString().trimmed().toInt(); id > 0)
    if (Uso_CFDI u; u.Cargar(id)) txtId_UsoDefaultCFDI_->setText(FacturaMostrador::TextoDelUso(u));
}

void frmFacturaMostrador::Aceptar() {
  TrabajoDeVentana trabajo(this);  // boxes and the merge let events run
  aceptando_ = true;
  // The merge's success closes the window: it may be gone by the end.
  const auto alTerminar = qScopeGuard([yo = QPointer<frmFacturaMostrador>(this)] {
    if (!yo) return;
    yo->aceptando_ = false;
    if (std::exchange(yo->seguirDespues_, false)) QTimer::singleShot(0, yo, [yo] { yo->SeguirEleccion(); });
  });
  if (txtId_Cliente_->property("tag").toString().trimmed().isEmpty()) {
    Aviso(QStringLiteral("Debe seleccionar el cliente."));
    cmdSelCliente_->setFocus();
    return;
  }
  if (txtId_UsoDefaultCFDI_->property("tag").toString().trimmed().isEmpty()) {
    Aviso(QStringLiteral("Debe seleccionar el Uso del CFDI de la factura de mostrador."));
    cmdSelUsoCFDI_->setFocus();
    return;
  }
  const std::vector<qint32> ids = Seleccionadas();
  if (ids.empty()) return Aviso(FacturaMostrador::kSinNotas);
  if (const QString rechazo = FacturaMostrador::RechazoDeSeleccion(ids); !rechazo.isEmpty()) return Aviso(rechazo);
  if (Dialogos().Mostrar(Mensajes::Icono::Pregunta, TituloSistema,
                         QStringLiteral("¿Confirma unificar las notas de ventas seleccionadas para enviarlas a timbrar?"),
                         Mensajes::Botones::SiNo) != Mensajes::Respuesta::Si)
    return;
  std::vector<FacturaMostrador::NotaCandidata> mostradas;
  for (const auto& [fila, nota] : Marcadas()) mostradas.push_back(nota);
  const qint32 idCliente = txtId_Cliente_->property("tag").toString().trimmed().toInt();
  const qint32 idUso = txtId_UsoDefaultCFDI_->property("tag").toString().trimmed().toInt();
  // The merge takes the customer and the CFDI use as these boxes show them, or nothing.
  const FacturaMostrador::Eleccion eleccion{txtId_Cliente_->text(), idUso};
  const FacturaMostrador::Resultado r = FacturaMostrador::GenerarNotaDeVentaUnificada(
      ids, idCliente, txtId_UsoDefaultCFDI_->text(), &mostradas, &eleccion);
  if (r.idNueva == 0) {
    if (r.clienteEliminado) {
      // Named as the window shows it; the customer is chosen again.
      // (A customer gone between the search that listed it and its read is named as "the one chosen".)
      MsgCritico(Ventas::AvisoDeClienteEliminado(clienteLeido_ ? txtId_Cliente_->text() : QString(),
                                                 FacturaMostrador::kNoSeUnifico),
                 TituloSistema);
      txtId_Cliente_->setProperty("tag", QString());
      txtId_Cliente_->clear();
      return;
    }
    MsgCritico(r.rechazo, TituloSistema);
    // The choice as it is stored now, for the clerk to look at before accepting again.
    if (r.clienteCambiado) MostrarClienteElegido(idCliente);
    if (r.usoCambiado) {
      if (Uso_CFDI u; u.Cargar(idUso)) {
        MostrarUsoCFDIElegido(idUso);
      } else {
        txtId_UsoDefaultCFDI_->setProperty("tag", QString());
        txtId_UsoDefaultCFDI_->clear();
      }
    }
    if (r.rechazo == FacturaMostrador::kNotaModificada) {
      // The list shows the notes as they are now, none ticked.
      CargarNotasDeVenta();
      CalcularTotalSeleccionado();
    }
    return;
  }
  Aviso(QStringLiteral("Nota de Venta generada."));
  const std::function<void(qint32)> abrir = abrirVenta_; // the window goes with Cerrar
  Cerrar();
  if (abrir) abrir(r.idNueva);
}

void frmFacturaMostrador::Cerrar() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

QWidget* Fabricas::frmFacturaMostrador() { return new ::frmFacturaMostrador; }
