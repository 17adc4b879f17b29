#include "reports/gui/PantallaDeReporte.h"

#include "core/Ajustes.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/Reloj.h"
#include "core/TareaLarga.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "reports/DatosDeReportes.h"
#include "reports/gui/VistaPrevia.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>
#include <map>
#include <memory>

using namespace Reportes;
using DatosDeReportes::ConsultaDeReporte;

namespace {
// Rows an output reads from the query at once: few queries for years of sales (each may sort
// them), a bounded memory whatever their number.
constexpr int kFilasPorTramo = 16384;
// Rows an output writes between two steps of its task (a look at the clock, and past two seconds
// the progress box's events).
constexpr int kFilasPorPaso = 256;

// `siguiente` with a step of the task under way every few rows, of `total`; false from the step
// that was cancelled on.
template <class Fila>
std::function<bool(Fila&)> ConPasos(std::function<bool(Fila&)> siguiente, qint64 total) {
  auto leidas = std::make_shared<qint64>(0);
  return [siguiente = std::move(siguiente), leidas, total](Fila& fila) {
    if (*leidas > 0 && *leidas % kFilasPorPaso == 0 && !PasoDeTarea(*leidas, total)) return false;
    if (!siguiente || !siguiente(fila)) return false;
    ++*leidas;
    return true;
  };
}

// The runs of a query read so far, each by its first row with the keys of its first and last rows:
// a run next to one read (the grid scrolled a page, an output going on) is read from that run's
// key, and any other from the nearer end of the order, never by skipping every row before it.
class RunsLeidos {
public:
  Recordset Leer(const DatosDeReportes::ConsultaDeReporte& consulta, int desde, int cuantas, int total) {
    Recordset r;
    bool leido = false;
    if (desde == 0) {
      // Nothing to skip: the order's own start.
      r = consulta.Tramo(0, cuantas);
      leido = true;
    } else if (const Run* previo = RunQueTerminaEn(desde)) {
      r = consulta.TramoSiguiente(previo->ultima, desde, cuantas);
      leido = true;
    } else if (auto b = runs_.find(desde + cuantas); b != runs_.end() && !consulta.clave.isEmpty()) {
      // A run above a read one is always whole; a key with no value in it (a customer without a
      // name) leaves out the rows before it that have none, so the run is read by its place.
      r = consulta.TramoAnterior(b->second.primera, cuantas);
      leido = r.Filas() == cuantas;
    }
    if (!leido)
      r = total - (desde + cuantas) < desde ? consulta.TramoDesdeElFinal(desde, cuantas, total) : consulta.Tramo(desde, cuantas);
    if (r.Filas() == 0) return r;
    // A few hundred runs at most are kept: their keys only, a scroll bar's worth.
    if (runs_.size() >= 512) runs_.clear();
    runs_[desde] = {r.Filas(), consulta.ClaveDe(r, 0), consulta.ClaveDe(r, r.Filas() - 1)};
    return r;
  }

private:
  struct Run {
    int filas;
    Parametros primera, ultima;
  };
  // A run read that ends where `fila` starts: runs of other lengths (the grid's pages, an output's
  // long runs) may start between them.
  const Run* RunQueTerminaEn(int fila) const {
    for (auto it = runs_.begin(); it != runs_.end() && it->first < fila; ++it)
      if (it->first + it->second.filas == fila) return &it->second;
    return nullptr;
  }
  std::map<int, Run> runs_;
};

const QString& TextoDeCancelacion() {
  static const QString t = QStringLiteral("Cancelado por el usuario.");
  return t;
}
} // namespace

QString PantallaDeReporte::TextoDeLectura() { return QStringLiteral("Leyendo las ventas del periodo..."); }

PantallaDeReporte::PantallaDeReporte(const char* nombre, const QString& titulo, int anchoTwips, int altoTwips) {
  setObjectName(QString::fromUtf8(nombre));
  setWindowTitle(titulo);
  resize(Twips(anchoTwips), Twips(altoTwips));

  filtros_ = new QVBoxLayout;
  pie_ = new QHBoxLayout;
  vsGrilla_ = new Grilla(this);
  vsGrilla_->setObjectName(QStringLiteral("vsGrilla"));

  auto* marco = new QGroupBox(QStringLiteral("Exportar Datos: "), this);
  marco->setObjectName(QStringLiteral("fraExportar"));
  txtCarpeta_ = new QLineEdit(marco);
  txtCarpeta_->setObjectName(QStringLiteral("txtCarpeta"));
  SoloLectura(txtCarpeta_);
  txtArchivo_ = new QLineEdit(marco);
  txtArchivo_->setObjectName(QStringLiteral("txtArchivo"));
  auto* cmdSelCarpeta = NuevoBoton("cmdSelCarpeta", QStringLiteral("..."),
                                   QStringLiteral("Seleccionar la carpeta para exportar reporte"));
  auto* cmdExportarPdf = NuevoBoton("cmdExportarPdf", QStringLiteral("Exportar a pdf"));
  auto* cmdExportarXls = NuevoBoton("cmdExportarXls", QStringLiteral("Exportar a xls"));
  auto* rejilla = new QGridLayout(marco);
  rejilla->addWidget(new QLabel(QStringLiteral("Carpeta"), marco), 0, 0);
  rejilla->addWidget(txtCarpeta_, 0, 1);
  rejilla->addWidget(cmdSelCarpeta, 0, 2);
  rejilla->addWidget(cmdExportarPdf, 0, 3);
  rejilla->addWidget(new QLabel(QStringLiteral("Archivo"), marco), 1, 0);
  rejilla->addWidget(txtArchivo_, 1, 1, 1, 2);
  rejilla->addWidget(cmdExportarXls, 1, 3);
  rejilla->setColumnStretch(1, 1);

  auto* cmdImprimir = NuevoBoton("cmdImprimir", QStringLiteral("Imprimir"));
  auto* cmdSalir = NuevoBoton("cmdSalir", QStringLiteral("&Salir"));
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(marco, 1);
  auto* botones = new QVBoxLayout;
  botones->addStretch(1);
  botones->addWidget(cmdImprimir);
  botones->addWidget(cmdSalir);
  abajo->addLayout(botones);

  auto* todo = new QVBoxLayout(this);
  todo->addLayout(filtros_);
  todo->addWidget(vsGrilla_, 1);
  todo->addLayout(pie_);
  todo->addLayout(abajo);

  connect(cmdSelCarpeta, &QPushButton::clicked, this, &PantallaDeReporte::SeleccionarCarpetaDeExportacion);
  connect(cmdExportarPdf, &QPushButton::clicked, this, [this] { ExportarReporte(Formato::Pdf); });
  connect(cmdExportarXls, &QPushButton::clicked, this, [this] { ExportarReporte(Formato::Xlsx); });
  connect(cmdImprimir, &QPushButton::clicked, this, &PantallaDeReporte::ImprimirReporte);
  // Inside the main window the frame around the screen closes with it.
  connect(cmdSalir, &QPushButton::clicked, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
  });
  AplicarSkin(this);
}

AvisosDePantalla::Ambito PantallaDeReporte::LecturaDeLaPantalla() const {
  return AvisosDePantalla::Ambito(&vsGrilla_->Avisos());
}

PantallaDeReporte::Llenado::Llenado(PantallaDeReporte& pantalla)
    : pantalla_(&pantalla), ambito_(&pantalla.vsGrilla_->Avisos()) {}

PantallaDeReporte::Llenado::~Llenado() {
  // The fill may let events run that close the screen.
  if (pantalla_) pantalla_->falloDelLlenado_ = fallos_.Texto();
}

bool PantallaDeReporte::FilasLeidas(Camino camino) {
  if (falloDelLlenado_.isEmpty()) return true;
  NoSeHizo(camino, falloDelLlenado_);
  return false;
}

void PantallaDeReporte::NoSeHizo(Camino camino, const QString& fallo) {
  // Whatever the box's event loop runs is other work, told in full.
  const AvisosDePantalla::Ambito fuera(nullptr);
  MsgCritico((camino == Camino::Exportar ? QStringLiteral("No se pudo exportar el reporte.\n")
                                         : QStringLiteral("No se pudo imprimir el reporte.\n")) +
                 fallo,
             TituloSistema);
}

void PantallaDeReporte::AyudasDeImprimirYSalir(const QString& imprimir, const QString& salir) {
  findChild<QPushButton*>(QStringLiteral("cmdImprimir"))->setToolTip(imprimir);
  findChild<QPushButton*>(QStringLiteral("cmdSalir"))->setToolTip(salir);
}

void PantallaDeReporte::ExportarReporte(Formato formato) {
  if (txtCarpeta_->text().trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe seleccionar una carpeta para la exportación"), TituloSistema);
    return;
  }
  if (txtArchivo_->text().trimmed().isEmpty()) {
    MsgInformacion(QStringLiteral("Debe ingresar un nombre de archivo"), TituloSistema);
    return;
  }
  txtArchivo_->setText(LimpiarNombreDeArchivo(txtArchivo_->text()));
  const QString ruta = txtCarpeta_->text() + u'/' + txtArchivo_->text() + Extension(formato);

  // Rows that could not be read are never written as the report, whatever the screen told of
  // them before: its reads tell their fault in the output's own box.
  QString error;
  bool hecho = false;
  const QPointer<PantallaDeReporte> vivo(this);
  {
    FallosDeLectura salida(FallosDeLectura::Modo::Retener);
    if (!FilasLeidas(Camino::Exportar)) return;
    // Years of sales take a while: past two seconds a box shows how far it is and can cancel it,
    // and a cancelled file is never put in place.
    TareaLarga tarea(windowTitle(), QStringLiteral("Exportando el reporte a ") + ruta);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qint64 filas = vsGrilla_->Filas() - 1;
    Reporte reporte = Armar(Camino::Exportar);
    reporte.siguienteFila = ConPasos(std::move(reporte.siguienteFila), filas);
    reporte.falloDeLectura = [&salida, &tarea] { return tarea.Cancelada() ? TextoDeCancelacion() : salida.Texto(); };
    // A spreadsheet of a query's typed rows takes them as they are, not through their texts.
    const bool tipada = formato == Formato::Xlsx && celdas_ && ColumnasDelDetalle();
    hecho = tipada ? EscribirXlsx(TablaDelReporte(reporte, ConPasos(LectorDeCeldas(), filas)), ruta, &error)
                   : ExportarAArchivo(reporte, formato, ruta, &error);
    QApplication::restoreOverrideCursor();
    if (tarea.Cancelada() || !vivo) return;  // the user's own choice: nothing more to say
    if (!hecho && salida.Hubo()) error = salida.Texto();
  }
  // A file that was not written is never announced as done.
  if (!hecho) {
    NoSeHizo(Camino::Exportar, error);
    return;
  }
  MsgInformacion(ruta, QStringLiteral("Exportación finalizada"));
}

void PantallaDeReporte::ImprimirReporte() {
  const QPointer<PantallaDeReporte> vivo(this);
  QString fallo;
  std::optional<PaginasDeReporte> paginas;
  {
    // The step before printing reads the rows again: a fault it meets stops the print too.
    FallosDeLectura salida(FallosDeLectura::Modo::Retener);
    // Finding where the pages of years of sales begin: past two seconds a box with Cancelar, which
    // opens no preview.
    TareaLarga tarea(windowTitle(), QStringLiteral("Preparando la impresión del reporte..."));
    if (!AntesDeImprimir() || !vivo || tarea.Cancelada()) return;
    fallo = salida.Hubo() ? salida.Texto() : falloDelLlenado_;
    if (fallo.isEmpty()) {
      qint64 filas = 0;
      PaginasDeReporte::LectorDeFilas lector = LectorDelDetalle(filas);
      Reporte reporte = Armar(Camino::Imprimir, lector, filas);
      reporte.siguienteFila = ConPasos(std::move(reporte.siguienteFila), filas);
      reporte.falloDeLectura = [&salida, &tarea] { return tarea.Cancelada() ? TextoDeCancelacion() : salida.Texto(); };
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // Only where each page begins is kept; the preview lays out the pages it shows.
      ListaDeInicios inicios = reporte.IniciosDePagina();
      QApplication::restoreOverrideCursor();
      if (!vivo || tarea.Cancelada()) return;
      fallo = reporte.FalloDeLectura();
      if (fallo.isEmpty() && !inicios.Motivo().isEmpty())
        fallo = QStringLiteral("No se pudo escribir en la carpeta temporal: ") + inicios.Motivo();
      if (fallo.isEmpty()) paginas.emplace(std::move(reporte), std::move(inicios), std::move(lector), filas);
    }
  }
  // No preview of rows that were not all read.
  if (!fallo.isEmpty()) {
    NoSeHizo(Camino::Imprimir, fallo);
    return;
  }
  // Each print has its own preview: several may stay open while the screen goes on.
  vista_ = MostrarVistaDeReporte(std::move(*paginas), windowTitle(), this, false);
}

VistaDeReporte* PantallaDeReporte::UltimaVistaPrevia() const { return vista_; }

PaginasDeReporte::LectorDeFilas PantallaDeReporte::LectorDelDetalle(qint64& filas) {
  const auto columnas = ColumnasDelDetalle();
  if (columnas && lector_) {
    filas = vsGrilla_->Filas() - 1;
    return [lector = lector_, total = filas, desde = columnas->first - 1,
            cuantas = columnas->second - columnas->first + 1](qint64 primera, int n) {
      if (primera >= total) return QList<QStringList>();
      QList<QStringList> filas = lector(int(primera), int(qMin<qint64>(n, total - primera)));
      for (QStringList& f : filas) f = f.mid(desde, cuantas);
      return filas;
    };
  }
  auto todas = std::make_shared<const QList<QStringList>>(GrabarDetalleParaReporte());
  filas = todas->size();
  return [todas](qint64 primera, int n) { return primera >= todas->size() ? QList<QStringList>() : todas->mid(primera, n); };
}

Reporte PantallaDeReporte::Armar(Camino camino) {
  qint64 filas = 0;
  PaginasDeReporte::LectorDeFilas lector = LectorDelDetalle(filas);
  return Armar(camino, std::move(lector), filas);
}

Reporte PantallaDeReporte::Armar(Camino camino, PaginasDeReporte::LectorDeFilas lector, qint64 filas) {
  Reporte reporte = Layout();
  // The rows, read again in long runs as the output is written: a report of years of sales is
  // never held whole.
  struct Lectura {
    PaginasDeReporte::LectorDeFilas lector;
    qint64 total = 0, siguiente = 0;
    QList<QStringList> tramo;
    qsizetype enTramo = 0;
  };
  auto l = std::make_shared<Lectura>();
  l->lector = std::move(lector);
  l->total = filas;
  reporte.siguienteFila = [l](QStringList& fila) {
    if (l->enTramo >= l->tramo.size()) {
      if (l->siguiente >= l->total) return false;
      l->tramo = l->lector(l->siguiente, int(qMin<qint64>(kFilasPorTramo, l->total - l->siguiente)));
      l->enTramo = 0;
      if (l->tramo.isEmpty()) return false;
      l->siguiente += l->tramo.size();
    }
    fila = std::move(l->tramo[l->enTramo++]);
    return true;
  };
  ArmarEncabezado(reporte, camino);
  reporte.totales = Totales();
  // Below the last row, right-aligned: "caption value" per total.
  if (!TotalesAlPie()) return reporte;
  int y = 60;
  for (const QStringList& t : std::as_const(reporte.totales)) {
    Control c = Etiqueta(QStringLiteral("lblTotal%1").arg(y), {0, y, reporte.anchoImpresion, 250}, t.join(u' '));
    c.puntos = 9, c.negrita = true, c.alineacion = Alineacion::Derecha;
    reporte.pieReporte.controles << c;
    y += 250;
  }
  return reporte;
}

void PantallaDeReporte::SeleccionarCarpetaDeExportacion() {
  // The dialog starts in the folder this user chose last, on any report screen.
  const QString clave = QStringLiteral("Reportes/CarpetaDeExportacion_") +
                        (UsuarioActual ? UsuarioActual->Usuario().toLower() : QString());
  const QString elegida = Dialogos().SeleccionarCarpeta(
      QStringLiteral("Selecciona la carpeta para grabar archivo de exportación"), Ajustes::Leer(clave));
  txtCarpeta_->setText(elegida);
  if (!elegida.isEmpty()) Ajustes::Escribir(clave, elegida);
}

void PantallaDeReporte::AnchoDeImportes(const std::vector<std::pair<int, QString>>& importes) {
  for (const auto& [columna, texto] : importes)
    vsGrilla_->AsegurarAncho(columna, texto.isEmpty() ? vsGrilla_->AnchoDeLoMostrado(columna)
                                                      : qMax(vsGrilla_->AnchoDeTexto(texto), vsGrilla_->AnchoDeLoMostrado(columna)));
}

void PantallaDeReporte::AnchoParaLasColumnas() {
  const QMargins margenes = layout()->contentsMargins();
  const int necesario = margenes.left() + margenes.right() + vsGrilla_->AnchoNecesario();
  if (necesario > width()) resize(necesario, height());
}

void PantallaDeReporte::FormatearGrilla(const std::vector<ColumnaGrilla>& columnas) {
  columnas_ = columnas;
  ::FormatearGrilla(vsGrilla_, columnas);
  vsGrilla_->setAnchoColumna(0, 225);
  for (size_t i = 0; i < columnas.size(); ++i) vsGrilla_->setAlineacion(static_cast<int>(i) + 1, columnas[i].alineacion);
}

void PantallaDeReporte::LlenarFilas(const QList<QStringList>& filas) {
  lector_ = nullptr;
  consulta_.reset();
  celdas_ = nullptr;
  vsGrilla_->setFilas(1);
  vsGrilla_->setFilas(static_cast<int>(filas.size()) + 1);
  for (int f = 0; f < filas.size(); ++f)
    for (int c = 0; c < filas[f].size(); ++c) vsGrilla_->setTexto(f + 1, c + 1, filas[f][c]);
  AlinearFilas(vsGrilla_, columnas_);
}

bool PantallaDeReporte::LlenarFilas(const ConsultaDeReporte& consulta, CeldasDeFila fila) {
  if (!LlenarFilas(consulta, TextosDeFila([fila](const Recordset& r, int f) {
        const QList<Celda> celdas = fila(r, f);
        QStringList textos;
        textos.reserve(celdas.size());
        for (const Celda& c : celdas) textos << c.Texto();
        return textos;
      })))
    return false;
  consulta_ = consulta;
  celdas_ = std::move(fila);
  return true;
}

std::function<bool(QList<Celda>&)> PantallaDeReporte::LectorDeCeldas() const {
  const auto columnas = ColumnasDelDetalle();
  struct Lectura {
    ConsultaDeReporte consulta;
    CeldasDeFila celdas;
    int total, desde, cuantas;
    int siguiente = 0;
    Recordset tramo;
    int enTramo = 0;
  };
  // The grid's rows (as captured at the last fill), its columns `desde`..`hasta` (from 1).
  auto l = std::make_shared<Lectura>(Lectura{*consulta_, celdas_, vsGrilla_->Filas() - 1, columnas->first - 1,
                                             columnas->second - columnas->first + 1, 0, {}, 0});
  return [l](QList<Celda>& fila) {
    if (l->enTramo >= l->tramo.Filas()) {
      if (l->siguiente >= l->total) return false;
      // After the last key read when the query has one: every run costs its own rows only.
      const Parametros ultima = l->tramo.Filas() > 0 ? l->consulta.ClaveDe(l->tramo, l->tramo.Filas() - 1) : Parametros();
      l->tramo = l->consulta.TramoSiguiente(ultima, l->siguiente, qMin(kFilasPorTramo, l->total - l->siguiente));
      l->enTramo = 0;
      if (l->tramo.Filas() == 0) return false;
      l->siguiente += l->tramo.Filas();
    }
    fila = l->celdas(l->tramo, l->enTramo++).mid(l->desde, l->cuantas);
    return true;
  };
}

bool PantallaDeReporte::LlenarFilas(const ConsultaDeReporte& consulta, TextosDeFila fila) {
  const Llenado llenado(*this);
  // The count of a period of years of sales is read a run at a time; cancelled, the grid is left
  // with its header row.
  const TareaLarga tarea(windowTitle(), TextoDeLectura());
  const QPointer<PantallaDeReporte> vivo(this);
  const std::optional<int> total = consulta.FilasPorTramos();
  if (!vivo) return false;
  if (!total) {
    LlenarFilas(QList<QStringList>());
    return false;
  }
  LlenarFilas(*total, [consulta, fila = std::move(fila), lecturas = std::make_shared<RunsLeidos>(), total = *total](
                         int desde, int cuantas) {
    const Recordset r = lecturas->Leer(consulta, desde, cuantas, total);
    QList<QStringList> filas;
    filas.reserve(r.Filas());
    for (int f = 0; f < r.Filas(); ++f) filas << fila(r, f);
    return filas;
  });
  return true;
}

void PantallaDeReporte::LlenarFilas(int filas, LectorDeFilas lector) {
  lector_ = std::move(lector);
  consulta_.reset();
  celdas_ = nullptr;
  // Reading the first page lets events run, and they may close the window.
  const QPointer<PantallaDeReporte> vivo(this);
  vsGrilla_->CargarPaginas(filas, lector_);
  if (vivo) AlinearFilas(vsGrilla_, columnas_);
}

void PantallaDeReporte::Rellenar(const std::function<void()>& llenar, const std::vector<int>& clave) {
  const int actual = vsGrilla_->FilaActual(), arriba = vsGrilla_->FilaSuperior();
  // Every read of the grid lets events run, and they may close the window.
  const QPointer<PantallaDeReporte> vivo(this);
  auto Clave = [&](int fila) {
    QStringList textos;
    for (int c : clave) {
      textos << vsGrilla_->Texto(fila, c);
      if (!vivo) break;
    }
    return textos;
  };
  const QStringList buscada = actual > 0 ? Clave(actual) : QStringList();
  if (!vivo) return;
  llenar();
  if (!vivo) return;
  const int ultima = vsGrilla_->Filas() - 1;
  if (actual > 0 && ultima > 0) {
    int fila = qMin(actual, ultima);
    // A row comes or goes above it now and then: a short look around, never the whole list.
    constexpr int kCerca = 100;
    for (int d = 0; d <= kCerca; ++d) {
      if (actual - d >= 1 && actual - d <= ultima && Clave(actual - d) == buscada) {
        fila = actual - d;
        break;
      }
      if (!vivo) return;
      if (d > 0 && actual + d <= ultima && Clave(actual + d) == buscada) {
        fila = actual + d;
        break;
      }
      if (!vivo) return;
    }
    if (!vivo) return;
    vsGrilla_->setFilaActual(fila);
  }
  if (arriba > 0 && ultima > 0) vsGrilla_->setFilaSuperior(qMin(arriba, ultima));
}

QList<QStringList> PantallaDeReporte::FilasDeGrilla(int desde, int hasta) const {
  QList<QStringList> filas;
  const QPointer<const PantallaDeReporte> vivo(this);
  for (int f = 1; f < vsGrilla_->Filas(); ++f) {
    QStringList fila;
    for (int c = desde; c <= hasta; ++c) {
      fila << vsGrilla_->Texto(f, c);
      if (!vivo) return {};  // a page read let events run, and they closed the window
    }
    filas << fila;
  }
  return filas;
}

QDateEdit* PantallaDeReporte::NuevaFecha(const char* nombre) {
  auto* d = new QDateEdit(this);
  d->setObjectName(QString::fromUtf8(nombre));
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  d->setMinimumDate(QDate(1900, 1, 1));
  d->setDate(Hoy().date());
  return d;
}

QHBoxLayout* PantallaDeReporte::FilaDePeriodo(QPushButton*& cmdFechas) {
  dtFechaDesde_ = NuevaFecha("dtFechaDesde");
  dtFechaHasta_ = NuevaFecha("dtFechaHasta");
  cmdFechas = NuevoBoton("cmdDeterminarFechasIniciales", QStringLiteral("Todas las fechas"),
                         QStringLiteral("Determinar fecha de la primer venta y de la última"));
  auto* fila = new QHBoxLayout;
  fila->addWidget(new QLabel(QStringLiteral("Desde"), this));
  fila->addWidget(dtFechaDesde_);
  fila->addWidget(new QLabel(QStringLiteral("Hasta"), this));
  fila->addWidget(dtFechaHasta_);
  fila->addWidget(cmdFechas);
  filtros_->addLayout(fila);
  return fila;
}

void PantallaDeReporte::PeriodoDeVentas(const QDate& sinVentas) {
  const auto lectura = LecturaDeLaPantalla();
  const auto fechas = DatosDeReportes::FechasDeVentas();
  dtFechaDesde_->setDate(fechas ? fechas->first : sinVentas);
  dtFechaHasta_->setDate(fechas ? fechas->second : sinVentas);
}

QPushButton* PantallaDeReporte::NuevoBoton(const char* nombre, const QString& texto, const QString& ayuda) {
  auto* b = new QPushButton(texto, this);
  b->setObjectName(QString::fromUtf8(nombre));
  b->setAutoDefault(false);
  if (!ayuda.isEmpty()) b->setToolTip(ayuda);
  return b;
}
