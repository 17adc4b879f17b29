#pragma once
#include "core/ManejadorBD.h"
#include "core/Recordset.h"
#include "core/Valor.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Grilla;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The last search's result, for the windows that read it after MostrarBusqueda: the chosen
// row's Id, -1 when nothing was chosen. New code uses MostrarBusqueda's result.
extern qint32 IdSeleccionado;

// Shows the modal search window over `consulta`, a record class's named query (its first
// column is the record's Id, hidden; the next ones are shown under `titulos` with `anchos` in
// twips) and gives the chosen Id; nothing when the user cancelled. A query without rows shows
// "No se han encontrado registros para buscar en el Sistema." instead and gives nothing.
// IdSeleccionado holds the same result (-1 for nothing).
std::optional<qint32> MostrarBusqueda(const QString& titulo, const Consulta& consulta, const QStringList& titulos,
                                      const std::vector<int>& anchos);

// The listing's rows `desde`.. (from 0, at most `cuantas`), each the texts of its captioned columns;
// fewer past the end, or when a read failed (the data layer tells the fault).
using LectorDeListado = std::function<QList<QStringList>(qint64 desde, int cuantas)>;
// Shows the listing of a search window's rows (title, captions, widths in twips, column names,
// the rows read in runs as it needs them and how many they are, the window over which it shows).
// The report layer registers it at start-up: the search window knows no report layout. Until
// then Imprimir does nothing.
using ImpresionDeListado = std::function<void(const QString& titulo, const QStringList& titulos,
                                              const std::vector<int>& anchos, const QStringList& columnas,
                                              LectorDeListado filas, qint64 cuantas, QWidget* padre)>;
void EstablecerImpresionDeListado(ImpresionDeListado impresion);

// The search window: a grid of rows, a field list and a find box that filters the rows as the
// user types; Aceptar, Cancelar and Imprimir (the listing of the shown rows, on the search window).
class FrmBusqueda : public QDialog {
  Q_OBJECT
public:
  FrmBusqueda(const QString& titulo, Recordset datos, QWidget* padre = nullptr);
  // Over `consulta`, which gives `filas` rows: the grid reads them a page at a time as they are
  // shown; filtering and finding run as queries over every row, and the grid then reads the
  // rows left by page too.
  FrmBusqueda(const QString& titulo, const Consulta& consulta, int filas, QWidget* padre = nullptr);

  // Shows the rows under the captions and widths; query columns beyond the captions are not shown.
  void CargarGrilla(const QStringList& titulos, const std::vector<int>& anchos);

protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

private:
  void Aceptar();
  void Cancelar();
  void Imprimir();
  void Buscar();
  void Filtrar();
  void AplicarFiltro(const QString& texto, int campo);
  void Armar();
  // The query's column names, read the first time they are needed.
  const QStringList& Nombres();

  QString titulo_;
  Recordset datos_;
  std::optional<Consulta> consulta_;  // the window's query, when it has one
  std::optional<Consulta> mostrada_;  // the query of the rows the grid shows (filtered or not)
  int filasMostradas_ = 0;            // and how many they are, set with it
  QStringList nombres_;               // the query's column names
  int filas_ = 0;
  QStringList titulos_;
  std::vector<int> anchos_;
  QPushButton* cmdboton_[4];
  QComboBox* cmbCampo_;
  QLineEdit* txtBuscar_;
  Grilla* VSBuscar_;
  QLabel* lblCantRegistros_;
  // Reading the database lets events run, so keys typed meanwhile call Filtrar again: those
  // calls only ask for another pass, which the running one makes with the box's latest text.
  bool filtrando_ = false;
  bool otroFiltro_ = false;
  bool buscarDespues_ = false;  // Buscar pressed while a filter ran: it runs over the new rows
  quint64 filtros_ = 0;         // filters applied, so a find can tell that the rows changed under it
};
