#pragma once
// The skeleton of the report screens: the grid, the export frame (folder, file name, PDF and
// Excel buttons), Imprimir and Salir, and the output roads that every screen runs the same way
// with its own layout, row writer, step before printing and header.
#include "core/FallosDeLectura.h"
#include "core/ManejadorBD.h"
#include "masterdata/gui/Controles.h"
#include "reports/DatosDeReportes.h"
#include "reports/PaginasDeReporte.h"
#include "reports/Reporte.h"
#include "reports/SalidaDeReportes.h"
#include "reports/gui/VistaPrevia.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Grilla;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class PantallaDeReporte : public QWidget {
  Q_OBJECT
public:
  enum class Camino { Imprimir, Exportar };

  // cmdExportarPdf / cmdExportarXls: the grid's current rows into a file of the chosen folder.
  void ExportarReporte(Reportes::Formato formato);
  // cmdImprimir: the step before printing, then the layout's preview (modeless).
  void ImprimirReporte();
  // cmdSelCarpeta: the folder dialog; cancelling empties the folder box.
  void SeleccionarCarpetaDeExportacion();

  // The preview opened last (until it is closed).
  Reportes::VistaDeReporte* UltimaVistaPrevia() const;

protected:
  // `nombre` is the window's object name; size in twips.
  PantallaDeReporte(const char* nombre, const QString& titulo, int anchoTwips, int altoTwips);

  // A new instance of the screen's layout.
  virtual Reportes::Reporte Layout() const = 0;
  // The rows handed to the layout, each in its field order.
  virtual QList<QStringList> GrabarDetalleParaReporte() const = 0;
  // For a grid filled from a query: the grid columns handed to the layout, first and last. The
  // outputs then read the query's rows as they write them instead of the grid's.
  virtual std::optional<std::pair<int, int>> ColumnasDelDetalle() const { return std::nullopt; }
  // The text of the progress box of a reading of the screen's rows or sums.
  static QString TextoDeLectura();
  // Runs before printing; false stops the print.
  virtual bool AntesDeImprimir() = 0;
  // Sets the layout's header controls from the screen's filters.
  virtual void ArmarEncabezado(Reportes::Reporte& reporte, Camino camino) const = 0;
  // The totals the screen shows below its grid, each a caption and its text; they close the
  // printed report and the spreadsheet too.
  virtual QList<QStringList> Totales() const { return {}; }
  // Whether those totals are printed as lines below the last row; a layout that prints them with
  // controls of its own says no, and they close only the spreadsheet.
  virtual bool TotalesAlPie() const { return true; }

  // A scope for the screen's reads (a fill, a choice): each fault they meet is told once a
  // screen, its grid's page reads included.
  [[nodiscard]] AvisosDePantalla::Ambito LecturaDeLaPantalla() const;
  // A scope for a fill of the grid's rows, with the screen's reads: a fault it meets (told or
  // not) stays with the rows, and an output of them tells it instead of writing what was not
  // read. The last fill decides.
  class Llenado {
  public:
    explicit Llenado(PantallaDeReporte& pantalla);
    ~Llenado();
    Llenado(const Llenado&) = delete;
    Llenado& operator=(const Llenado&) = delete;

  private:
    QPointer<PantallaDeReporte> pantalla_;
    AvisosDePantalla::Ambito ambito_;
    FallosDeLectura fallos_;
  };
  // For a step before printing that reads nothing again: false, after the output's box, when the
  // rows shown could not all be read.
  bool FilasLeidas(Camino camino);

  // The grid's header row alone, with captions, widths and alignments.
  void FormatearGrilla(const std::vector<ColumnaGrilla>& columnas);
  // Puts the rows below the header row (any earlier rows are dropped).
  void LlenarFilas(const QList<QStringList>& filas);
  // The rows of `consulta` below the header row, read a page at a time as they are shown;
  // `fila` gives the grid texts of row `f` of a run of rows.
  using TextosDeFila = std::function<QStringList(const Recordset& tramo, int f)>;
  // False, with the grid left with its header row alone, when the count of the rows was cancelled
  // (the task under way, TareaLarga).
  bool LlenarFilas(const DatosDeReportes::ConsultaDeReporte& consulta, TextosDeFila fila);
  // `filas` rows below the header row whose texts `lector` gives a run at a time (from row 0), as
  // they are shown and again as the outputs write them.
  using LectorDeFilas = std::function<QList<QStringList>(int desde, int cuantas)>;
  void LlenarFilas(int filas, LectorDeFilas lector);
  // The same from the row's typed values (the grid shows their texts): the spreadsheet then
  // takes dates and amounts as they are.
  using CeldasDeFila = std::function<QList<Reportes::Celda>(const Recordset& tramo, int f)>;
  bool LlenarFilas(const DatosDeReportes::ConsultaDeReporte& consulta, CeldasDeFila fila);
  // Fills the grid again through `llenar` where the user left it: the first row shown stays, and
  // the current row stays on the row whose texts in the `clave` columns it had (looked for near
  // its old place), else on that place.
  void Rellenar(const std::function<void()>& llenar, const std::vector<int>& clave);
  // Amount columns at least as wide as their widest value: `importes` are grid columns, each
  // with the widest text it can show, or empty to take the widest of the rows shown.
  void AnchoDeImportes(const std::vector<std::pair<int, QString>>& importes);
  // Widens the window from the size it was made with as far as its grid needs to show every
  // shown column whole; never narrows it.
  void AnchoParaLasColumnas();
  // The texts of grid columns `desde`..`hasta` of every data row.
  QList<QStringList> FilasDeGrilla(int desde, int hasta) const;

  // Controls of the screens, named as the road and the tests address them.
  QDateEdit* NuevaFecha(const char* nombre);
  QPushButton* NuevoBoton(const char* nombre, const QString& texto, const QString& ayuda = {});
  // The tool tips of the print and exit buttons, for the screens that show them.
  void AyudasDeImprimirYSalir(const QString& imprimir, const QString& salir);
  // The period of the sales screens: "Desde" dtFechaDesde_, "Hasta" dtFechaHasta_ and the button
  // "Todas las fechas" (returned in `cmdFechas`) at the start of a new row of filters, which is
  // returned for the screen's own filters and added to filtros_.
  QHBoxLayout* FilaDePeriodo(QPushButton*& cmdFechas);
  // Both dates to the first and the last sale, or both to `sinVentas` when there is none.
  void PeriodoDeVentas(const QDate& sinVentas);

  QVBoxLayout* filtros_;  // above the grid
  QHBoxLayout* pie_;      // below the grid, before the export frame
  Grilla* vsGrilla_;
  QLineEdit* txtCarpeta_;
  QLineEdit* txtArchivo_;
  QDateEdit* dtFechaDesde_ = nullptr;  // made by FilaDePeriodo
  QDateEdit* dtFechaHasta_ = nullptr;

private:
  // The layout with its rows, header and totals, for either road.
  Reportes::Reporte Armar(Camino camino);
  Reportes::Reporte Armar(Camino camino, Reportes::PaginasDeReporte::LectorDeFilas lector, qint64 filas);
  // The rows handed to the layout, any run of them (`filas` of them in all): the grid's query
  // read again, or the screen's own rows.
  Reportes::PaginasDeReporte::LectorDeFilas LectorDelDetalle(qint64& filas);
  // The one box of an output that was not made (a failed read, a file not written).
  static void NoSeHizo(Camino camino, const QString& fallo);

  // The fault the last fill of the rows met; empty when it read them all.
  QString falloDelLlenado_;

  std::vector<ColumnaGrilla> columnas_;
  // The typed rows the grid shows, read again from the query in long runs; false at the end.
  std::function<bool(QList<Reportes::Celda>&)> LectorDeCeldas() const;

  LectorDeFilas lector_;  // the rows of the last query filled
  // The last query filled and its typed rows, when the screen gives them.
  std::optional<DatosDeReportes::ConsultaDeReporte> consulta_;
  CeldasDeFila celdas_;
  QPointer<Reportes::VistaDeReporte> vista_;
};
