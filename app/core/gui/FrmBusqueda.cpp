#include "core/gui/FrmBusqueda.h"

#include "core/ConsultaPaginada.h"
#include "core/FallosDeLectura.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"

#include <QPointer>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

qint32 IdSeleccionado = -1;

std::optional<qint32> MostrarBusqueda(const QString& titulo, const Consulta& consulta, const QStringList& titulos,
                                      const std::vector<int>& anchos) {
  // The count alone: the rows are read as the grid shows them.
  const int filas = ContarFilas(consulta);
  // A query that failed has been reported already; there is nothing to choose from either way.
  if (filas <= 0) {
    if (filas == 0) MostrarMensaje(4, Mensajes::Icono::Informacion);
    IdSeleccionado = -1;
    return std::nullopt;
  }
  {
    FrmBusqueda ventana(titulo, consulta, filas, QApplication::activeWindow());
    ventana.CargarGrilla(titulos, anchos);
    ventana.exec();
  }
  if (IdSeleccionado < 0) return std::nullopt;
  return IdSeleccionado;
}

FrmBusqueda::FrmBusqueda(const QString& titulo, Recordset datos, QWidget* padre)
    : QDialog(padre), titulo_(titulo), datos_(std::move(datos)), filas_(datos_.Filas()) {
  Armar();
}

FrmBusqueda::FrmBusqueda(const QString& titulo, const Consulta& consulta, int filas, QWidget* padre)
    : QDialog(padre), titulo_(titulo), consulta_(consulta), filas_(filas) {
  Armar();
}

void FrmBusqueda::Armar() {
  setObjectName(QStringLiteral("FrmBusqueda"));
  setWindowTitle(QStringLiteral("Ventana de ") + titulo_);
  IdSeleccionado = -1;

  auto* buscarEtiqueta = new QLabel(QStringLiteral("Buscar"), this);
  buscarEtiqueta->setObjectName(QStringLiteral("SkinLabel1"));
  cmbCampo_ = new QComboBox(this);
  cmbCampo_->setObjectName(QStringLiteral("cmbCampo"));
  cmbCampo_->setMinimumContentsLength(16);
  txtBuscar_ = new QLineEdit(this);
  txtBuscar_->setObjectName(QStringLiteral("txtBuscar"));
  const char* textos[] = {"&Aceptar", "&Cancelar", "&Imprimir", ""};
  const QStyle::StandardPixmap iconos[] = {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton,
                                           QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogContentsView};
  for (int i = 0; i < 4; ++i) {
    cmdboton_[i] = new QPushButton(style()->standardIcon(iconos[i]), QString::fromUtf8(textos[i]), this);
    cmdboton_[i]->setObjectName(QStringLiteral("cmdboton_%1").arg(i));
    cmdboton_[i]->setAutoDefault(false);
  }
  cmdboton_[3]->setToolTip(QStringLiteral("Buscar"));
  VSBuscar_ = new Grilla(this);
  VSBuscar_->setObjectName(QStringLiteral("VSBuscar"));
  lblCantRegistros_ = new QLabel(QStringLiteral("X Registros"), this);
  lblCantRegistros_->setObjectName(QStringLiteral("lblCantRegistros"));

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(buscarEtiqueta);
  arriba->addWidget(cmbCampo_);
  arriba->addWidget(txtBuscar_, 1);
  arriba->addWidget(cmdboton_[3]);
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(lblCantRegistros_);
  abajo->addStretch(1);
  for (int i = 0; i < 3; ++i) abajo->addWidget(cmdboton_[i]);
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(arriba);
  todo->addWidget(VSBuscar_, 1);
  todo->addLayout(abajo);
  setTabOrder(cmbCampo_, txtBuscar_);
  setTabOrder(txtBuscar_, cmdboton_[3]);
  setTabOrder(cmdboton_[3], VSBuscar_);
  setTabOrder(VSBuscar_, cmdboton_[0]);
  setTabOrder(cmdboton_[0], cmdboton_[1]);

  connect(cmdboton_[0], &QPushButton::clicked, this, &FrmBusqueda::Aceptar);
  connect(cmdboton_[1], &QPushButton::clicked, this, &FrmBusqueda::Cancelar);
  connect(cmdboton_[2], &QPushButton::clicked, this, &FrmBusqueda::Imprimir);
  connect(cmdboton_[3], &QPushButton::clicked, this, &FrmBusqueda::Buscar);
  // The grid keeps only the rows whose chosen field contains what is typed.
  connect(txtBuscar_, &QLineEdit::textEdited, this, &FrmBusqueda::Filtrar);
  connect(cmbCampo_, &QComboBox::activated, this, &FrmBusqueda::Filtrar);
  connect(VSBuscar_, &Grilla::DobleClick, this, &FrmBusqueda::Aceptar);
  connect(VSBuscar_, &Grilla::Enter, this, &FrmBusqueda::Aceptar);

  AplicarFiltroVentana(this, SinComillas);
  resize(Twips(10500), Twips(6600));
  AplicarSkin(this);
  CentrarFormulario(this);
}

namespace {

// The texts of a page of the query's `total` rows, by its fixed order; the pages near the end are
// read from there, and a page next to one read on from it.
Grilla::LectorDeFilas LectorDe(const Consulta& consulta, int total) {
  auto paginas = std::make_shared<PaginasDeConsulta>(consulta, total);
  return [paginas](int desde, int cuantas) {
    const Recordset r = paginas->Tramo(desde, cuantas);
    QList<QStringList> filas;
    filas.reserve(r.Filas());
    for (int f = 0; f < r.Filas(); ++f) {
      QStringList fila;
      for (int c = 0; c < r.Columnas(); ++c) fila << r.Campo(f, c).Texto();
      filas << fila;
    }
    return filas;
  };
}

} // namespace

void FrmBusqueda::CargarGrilla(const QStringList& titulos, const std::vector<int>& anchos) {
  if (consulta_) {
    // The rows, read a page at a time; the column names only when a filter, a find or the
    // listing needs them.
    mostrada_ = consulta_;
    filasMostradas_ = filas_;
    VSBuscar_->setColumnas(static_cast<int>(titulos.size()) + 2);
    // Reading the first page lets events run, and they may close the window.
    const QPointer<FrmBusqueda> vivo(this);
    VSBuscar_->CargarPaginas(filas_, LectorDe(*consulta_, filas_));
    if (!vivo) return;
  } else {
    VSBuscar_->CargarRecordset(datos_);
  }
  VSBuscar_->setAnchoColumna(0, 225);
  VSBuscar_->setAnchoColumna(1, 0);
  cmbCampo_->clear();
  for (int k = 0; k < titulos.size(); ++k) {
    VSBuscar_->setTexto(0, k + 2, titulos[k]);
    VSBuscar_->setAnchoColumna(k + 2, k < static_cast<int>(anchos.size()) ? anchos[static_cast<size_t>(k)] : 1500);
    VSBuscar_->setEncabezadoResaltado(k + 2);
    cmbCampo_->addItem(titulos[k]);
  }
  cmbCampo_->setCurrentIndex(0);
  titulos_ = titulos;
  anchos_ = anchos;
  VSBuscar_->setColumnas(static_cast<int>(titulos.size()) + 2);
  VSBuscar_->setFilaActual(1);
  lblCantRegistros_->setText(QStringLiteral(" %1 Registros").arg(filas_));
}

const QStringList& FrmBusqueda::Nombres() {
  if (consulta_ && nombres_.isEmpty()) nombres_ = ColumnasDeConsulta(*consulta_).value_or(QStringList());
  return nombres_;
}

void FrmBusqueda::Aceptar() {
  const int fila = VSBuscar_->FilaActual();
  if (fila < 1) return;
  bool numero = false;
  // Reading the row's page lets events run, and they may close the window.
  const QPointer<FrmBusqueda> vivo(this);
  const double id = VSBuscar_->Texto(fila, 1).toDouble(&numero);
  if (!vivo) return;
  // Every query's first column is a whole-number Id. A row whose Id cannot be read (the rows
  // changed while it was read) chooses nothing and the window stays open.
  if (!numero) return;
  IdSeleccionado = static_cast<qint32>(id);
  accept();
}

void FrmBusqueda::Cancelar() {
  IdSeleccionado = -1;
  reject();
}

namespace {
ImpresionDeListado& Impresion() {
  static ImpresionDeListado impresion;
  return impresion;
}
}  // namespace

void EstablecerImpresionDeListado(ImpresionDeListado impresion) { Impresion() = std::move(impresion); }

void FrmBusqueda::Imprimir() {
  // The rows the grid shows (all of them unless the find box narrows them), captioned columns only.
  QStringList columnas;
  LectorDeListado lector;
  qint64 total = 0;
  const int captioned = static_cast<int>(titulos_.size());
  if (consulta_) {
    // Read again in runs as the listing needs them, never from the grid's pages (a page whose
    // read failed shows no rows, and the listing would leave them out): years of rows are never
    // held at once. The listing tells a fault it meets in its own box.
    columnas = Nombres().mid(1, captioned);
    if (mostrada_) {
      total = filasMostradas_;
      auto paginas = std::make_shared<PaginasDeConsulta>(*mostrada_, static_cast<int>(total));
      lector = [paginas, captioned](qint64 desde, int cuantas) {
        const Recordset r = paginas->Tramo(static_cast<int>(desde), cuantas);
        QList<QStringList> filas;
        filas.reserve(r.Filas());
        for (int f = 0; f < r.Filas(); ++f) {
          QStringList fila;
          for (int k = 0; k < captioned; ++k) fila << (k + 1 < r.Columnas() ? r.Campo(f, k + 1).Texto() : QString());
          filas << fila;
        }
        return filas;
      };
    }
  } else {
    // The rows are the window's own, in memory already.
    const QPointer<FrmBusqueda> vivo(this);
    auto filas = std::make_shared<QList<QStringList>>();
    for (int f = 1; f < VSBuscar_->Filas(); ++f) {
      QStringList fila;
      for (int k = 0; k < captioned; ++k) {
        fila << VSBuscar_->Texto(f, k + 2);
        if (!vivo) return;  // a page read let events run, and they closed the window
      }
      *filas << fila;
    }
    total = filas->size();
    lector = [filas](qint64 desde, int cuantas) {
      return desde >= filas->size() ? QList<QStringList>() : filas->mid(desde, cuantas);
    };
    columnas = datos_.NombresColumnas().mid(1, captioned);
  }
  if (!lector) lector = [](qint64, int) { return QList<QStringList>(); };
  if (Impresion()) Impresion()(titulo_, titulos_, anchos_, columnas, std::move(lector), total, this);
}

void FrmBusqueda::Buscar() {
  if (filtrando_) {
    buscarDespues_ = true;
    return;
  }
  // Blanks alone would match every row at its beginning: they count as no text.
  const QString texto = txtBuscar_->text().trimmed();
  if (texto.isEmpty()) {
    MsgInformacion(QStringLiteral("Ingrese un texto para la búsqueda por el criterio seleccionado."), TituloSistema);
    return;
  }
  // The beginning of the cell, as users type a name; from the first row shown.
  const int campo = cmbCampo_->currentIndex() + 1;
  int fila = -1;
  if (!consulta_) {
    fila = VSBuscar_->BuscarFila(texto, 1, campo + 1);
  } else {
    // A fault the window's reads have told already is only logged.
    const AvisosDePantalla::Ambito lectura(&VSBuscar_->Avisos());
    if (mostrada_ && campo < Nombres().size() && mostrada_) {
      // (Reading the names lets keys typed meanwhile filter the rows: mostrada_ is looked at again.)
      const quint64 filtros = filtros_;
      const int posicion = PrimeraFilaQueEmpieza(*mostrada_, static_cast<int>(nombres_.size()), campo, texto);
      // Keys typed during the query filtered the grid again: the position is of rows gone.
      if (filtros != filtros_) return;
      if (posicion >= 0) fila = posicion + 1;
    }
  }
  if (fila < 0) {
    MsgInformacion(QStringLiteral("No existen registros que cumplan este criterio."), TituloSistema);
    return;
  }
  VSBuscar_->setFilaActual(fila);
  VSBuscar_->setFilaSuperior(fila);
}

void FrmBusqueda::Filtrar() {
  if (titulos_.isEmpty()) return;
  otroFiltro_ = true;
  if (filtrando_) return;
  filtrando_ = true;
  // One pass per text the box held when the previous pass ended: an answer for a text the user
  // has typed past is dropped, never shown.
  while (otroFiltro_) {
    otroFiltro_ = false;
    AplicarFiltro(txtBuscar_->text().trimmed(), cmbCampo_->currentIndex() + 1);
  }
  filtrando_ = false;
  if (buscarDespues_) {
    buscarDespues_ = false;
    Buscar();
  }
}

void FrmBusqueda::AplicarFiltro(const QString& texto, int campo) {
  ++filtros_;
  const AvisosDePantalla::Ambito lectura(&VSBuscar_->Avisos());
  int mostradas;
  if (!consulta_) {
    mostradas = VSBuscar_->Filtrar(texto, campo + 1);
  } else {
    // The database keeps the rows whose field contains the text; the grid reads them by page.
    // The count and the rows come from one query, and the grid takes both or neither.
    std::optional<Consulta> filtrada;
    if (texto.isEmpty()) {
      filtrada = consulta_;
      mostradas = filas_;
    } else if (campo < Nombres().size()) {
      filtrada = FiltrarConsulta(*consulta_, static_cast<int>(nombres_.size()), campo, texto);
      mostradas = qMax(0, ContarFilas(*filtrada));
    } else {
      mostradas = 0;  // a caption over no column of the query: no cell holds the text
    }
    if (otroFiltro_) return;
    mostrada_ = filtrada;
    filasMostradas_ = mostradas;
    const QPointer<FrmBusqueda> vivo(this);
    VSBuscar_->FiltrarPaginas(mostradas, mostrada_ ? LectorDe(*mostrada_, mostradas) : Grilla::LectorDeFilas());
    if (!vivo) return;
  }
  // The count follows what the grid shows.
  lblCantRegistros_->setText(QStringLiteral(" %1 Registros").arg(mostradas));
}

void FrmBusqueda::keyPressEvent(QKeyEvent* evento) {
  // Enter walks to the next control, as Tab does (in the grid it accepts: Grilla::Enter).
  if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(evento);
}

void FrmBusqueda::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  txtBuscar_->setFocus();
}
