#pragma once
// The report layer: a layout declared in code in twips (1/1440 inch), filled with detail rows,
// cut into pages, written as PDF by the layer's own writer (EscritorPdf) or painted on any paint
// device, such as a preview's printer.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "reports/ListaEnArchivo.h"

class QPainter;

namespace Reportes {

// Letter paper, portrait, in twips.
inline constexpr int AnchoCarta = 12240;
inline constexpr int AltoCarta = 15840;

enum class Tipo { Etiqueta, Campo, Imagen, Linea, NumeroDePagina, TotalDePaginas };
enum class Alineacion { Izquierda, Centro, Derecha };
enum class Trazo { Ninguno, Simple, Doble };

struct Borde {
  Trazo izquierdo = Trazo::Ninguno, superior = Trazo::Ninguno, derecho = Trazo::Ninguno,
        inferior = Trazo::Ninguno;
  QColor color = Qt::black;
};

// One control of a band. `rect` is left, top, width, height inside the band; a line runs from
// the rectangle's top-left to its bottom-right corner (a height of 0 gives a horizontal line).
struct Control {
  QString nombre;
  Tipo tipo = Tipo::Etiqueta;
  QRect rect;
  QString texto;        // caption of a label, text of a field (until a row binds it)
  QString campo;        // data field a field is bound to, matched without regard to case
  QString fuente = QStringLiteral("Calibri");
  double puntos = 10;
  bool negrita = false, cursiva = false;
  QColor colorTexto = Qt::black;
  QColor colorFondo;    // invalid: transparent
  Alineacion alineacion = Alineacion::Izquierda;
  Borde borde;
  bool visible = true;
  bool crece = false;   // a field that grows downwards with its wrapped text
  QImage imagen;
  Trazo trazo = Trazo::Simple;  // lines only
  QColor colorLinea = Qt::black;
};

} // namespace Reportes
// Made of implicitly shared values: a page's list of thousands grows by moving them, not copying.
Q_DECLARE_TYPEINFO(Reportes::Control, Q_RELOCATABLE_TYPE);
namespace Reportes {

Control Etiqueta(const QString& nombre, QRect rect, const QString& texto);
// A field bound to `campo` (empty: set only by code); it wraps and grows its band.
Control Campo(const QString& nombre, QRect rect, const QString& campo);
Control Imagen(const QString& nombre, QRect rect);
Control Linea(const QString& nombre, QPoint desde, QPoint hasta, Trazo trazo = Trazo::Simple,
              QColor color = Qt::black);
Control CampoDePagina(const QString& nombre, QRect rect, Tipo numeroOTotal);

struct Banda {
  QString nombre;
  int alto = 0;
  QList<Control> controles;
  bool puedeCrecer = true;
  bool imprimirAlFinal = false;  // report footer: at the bottom of the last page
  bool presente = true;          // group header and footer exist only when declared
  // Controls below a growing field (overlapping it across) move down by what it grew, so a long
  // text never covers what follows it in the band.
  bool empujarAlCrecer = false;
};

// A placed control of a page: absolute twips, the text it shows, its measured height.
struct Colocado {
  Control control;
  QRect rect;
};

} // namespace Reportes
Q_DECLARE_TYPEINFO(Reportes::Colocado, Q_RELOCATABLE_TYPE);
namespace Reportes {

struct Pagina {
  QList<Colocado> elementos;
};

// A picture behind the page's content, at its own size, centred on the page, on the pages of
// a list such as "1,3,5" (an empty list: every page).
struct MarcaDeAgua {
  QImage imagen;
  QString paginas;
};

struct Documento {
  QPageLayout::Orientation orientacion = QPageLayout::Portrait;
  QSize papel{AnchoCarta, AltoCarta};  // portrait width and height, twips
  QList<Pagina> paginas;
  MarcaDeAgua marca;
};

// Where a page begins in the report's flow: the band that opens it (0 the report's start, 1 the
// detail of row `fila`, 2 the group footer, 3 the report footer) and, for a detail, its row;
// for a footer, the rows before it.
struct InicioDePagina {
  int banda = 0;
  qint64 fila = 0;
};

// Where each page of a report begins, one entry a page. Years of sales are hundreds of thousands
// of pages: all but the latest stretch wait in the program's temporary folder. Copies share the
// list.
class ListaDeInicios {
public:
  ListaDeInicios();
  void Agregar(const InicioDePagina& inicio);
  qint64 Tamano() const;
  // Page `pagina`'s start; false when it cannot be read back from the temporary file.
  bool Inicio(qint64 pagina, InicioDePagina& inicio) const;
  // Why the temporary file failed; empty while it has not.
  QString Motivo() const;

private:
  std::shared_ptr<ListaEnArchivo> lista_;
};

// What the detail's before-print hook receives: the row's band with every control's height
// measured for the row's text; the hook may change heights (a row takes its tallest cell).
using AntesDeImprimir = std::function<void(Banda& detalle)>;

// The paper of a generated document, for the preview's printer.
QPageSize TamanoDePagina(const Documento& doc);

// Maps the families the layouts name to the metric-compatible ones installed with the program.
QString FamiliaInstalada(const QString& familia);

class Reporte {
public:
  Reporte();

  QPageLayout::Orientation orientacion = QPageLayout::Portrait;
  QSize papel{AnchoCarta, AltoCarta};  // portrait width and height, twips: Letter unless a layout says
  int margenIzquierdo = 1440, margenDerecho = 1440, margenSuperior = 1440, margenInferior = 1440;
  int anchoImpresion = 0;

  MarcaDeAgua marcaDeAgua;  // no picture: none

  Banda encabezadoReporte, encabezadoPagina, encabezadoGrupo, detalle, pieGrupo, piePagina,
      pieReporte;

  // Data fields in row order; a row gives field i its part i (extra parts are ignored).
  QStringList campos;
  // Gives the next row, false at the end; rows from memory with PonerFilas.
  std::function<bool(QStringList& fila)> siguienteFila;
  void PonerFilas(QList<QStringList> filas);
  // A row source that reads (a query, the data file) also says here, once its rows have stopped,
  // why when they stopped on a failed read and not at their end; empty: every row was read. A
  // report whose rows failed is never written or shown as complete.
  std::function<QString()> falloDeLectura;
  QString FalloDeLectura() const { return falloDeLectura ? falloDeLectura() : QString(); }

  std::function<void(QStringList& fila)> transformarFila;  // after each fetch
  // The totals a screen shows beside its rows (a caption, then its value), for a table's last rows.
  QList<QStringList> totales;
  AntesDeImprimir antesDeImprimirDetalle;
  std::function<void()> alTerminar;  // once, when the report has been generated

  // The control of that name in any band (case-insensitive); nullptr when there is none.
  Control* Buscar(const QString& nombre);
  // Caption or text, picture (empty path: no picture), visibility by name; false when no such
  // control exists.
  bool PonerTexto(const QString& nombre, const QString& texto);
  bool PonerImagen(const QString& nombre, const QString& ruta);
  bool PonerVisible(const QString& nombre, bool visible);
  Banda* BuscarBanda(const QString& nombre);

  int AnchoPapel() const;
  int AltoPapel() const;

  // Fetches every row and cuts the bands into pages (page numbers are filled when painting).
  Documento Generar();

  // Lays every page out without keeping any: where each begins, one entry a page, the rows read
  // from siguienteFila once.
  // Past the temporary folder's failure, the list's Motivo says why.
  ListaDeInicios IniciosDePagina();
  // Lays out page `indice` alone, which begins at `inicio`; siguienteFila gives the rows from row
  // `inicio.fila` on, and only as many are read as the page takes (and one more).
  Pagina PaginaDesde(const InicioDePagina& inicio, int indice);

  // Writes the document as PDF at `ruta`, which it replaces only once written whole; false with
  // `error` set when the file cannot be written.
  static bool EscribirPdf(const Documento& doc, const QString& ruta, QString* error = nullptr);
  // Paints page `indice` in twips on a painter already scaled to twips.
  static void PintarPagina(QPainter& p, const Documento& doc, int indice);
  // The same for a page laid out alone, of a document of `total` pages (`doc` gives its paper
  // and watermark).
  static void PintarPagina(QPainter& p, const Documento& doc, const Pagina& pagina, int indice, int total);

  // Generates and writes the PDF, each page as soon as it is laid out: the memory it takes does
  // not grow with the report. Rows that failed (FalloDeLectura) leave `ruta` as it was: false,
  // with the failure in `error`.
  bool ExportarPdf(const QString& ruta, QString* error = nullptr);

private:
  QList<Banda*> Bandas();
  // Lays the pages out into `doc`; with `paginaHecha`, each page is handed over (with its index)
  // when it is complete and dropped from `doc`.
  // From `desde` (page `desde->second`), only that page is laid out; with `inicios`, nothing is
  // placed and where each page begins is kept there.
  void Paginar(Documento& doc, const std::function<void(const Pagina&, int)>& paginaHecha,
               const std::pair<InicioDePagina, int>* desde = nullptr, ListaDeInicios* inicios = nullptr);
};

} // namespace Reportes
