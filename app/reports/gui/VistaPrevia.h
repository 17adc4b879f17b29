#pragma once
#include "reports/Reporte.h"

#include <QString>

class QPrintPreviewDialog;
class QWidget;

namespace Reportes {

// Opens the modeless preview of a generated report, from which the user prints; it owns its copy
// of the pages and deletes itself when closed. Escape closes it only when `escapeCierra`.
QPrintPreviewDialog* MostrarVistaPrevia(Documento doc, const QString& titulo, QWidget* padre = nullptr,
                                        bool escapeCierra = true);
// The same preview, not shown yet (a caller that waits for it runs exec()).
QPrintPreviewDialog* CrearVistaPrevia(Documento doc, const QString& titulo, QWidget* padre = nullptr,
                                        bool escapeCierra = true);

} // namespace Reportes

#include "reports/PaginasDeReporte.h"

#include <QDialog>
#include <list>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollBar;

namespace Reportes {

// The preview of a report of any length: it lays out and paints only the pages in view, as they
// come into view, and keeps the last few laid out; the page count comes from where the pages
// begin. Printing lays the pages out again one after another, each painted and dropped.
// Modeless, it deletes itself when closed; Escape closes it only when `escapeCierra`.
class VistaDeReporte : public QDialog {
  Q_OBJECT
public:
  VistaDeReporte(PaginasDeReporte paginas, const QString& titulo, QWidget* padre = nullptr, bool escapeCierra = true);
  ~VistaDeReporte() override;

  // Pages laid out and kept at most (more only when a small zoom shows more at once).
  static constexpr int kPaginasGuardadas = 6;

  QPrinter* Impresora() const { return impresora_.get(); }
  int Paginas() const { return paginas_.Paginas(); }
  // The page (0-based) at the top of the view.
  int PaginaActual() const;
  void IrAPagina(int indice);
  // The pages kept laid out, most recent first, and the texts placed on one of them (empty when
  // it is not kept).
  QList<int> PaginasGuardadas() const;
  QStringList TextosDeLaPagina(int indice) const;

  // Prints every page on Impresora(), a page laid out and painted at a time, with the program's
  // progress box and Cancelar past two seconds; false when cancelled, the printer failed or a
  // page's rows could not be read (then `sinLeer`, and the print is aborted).
  bool ImprimirPaginas(bool* sinLeer = nullptr);
  // "Imprimir": the printer dialog (none when the printer already writes a named PDF), then
  // ImprimirPaginas.
  void Imprimir();

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  enum class Ajuste { Ancho, Pagina, Fijo };
  const Pagina& Guardada(int indice);
  void Pintar(QPainter& p);
  void Acomodar();  // scroll bars and zoom after a size or zoom change
  void PonerZoom(Ajuste ajuste, double factor = 1);
  double Escala() const;  // device pixels per twip
  QSize TamanoDePagina() const;  // in twips, as the paper lies
  void AlMoverse();
  // The pages at least partly in view, and laying them out (outside any paint).
  QList<int> PaginasVisibles() const;
  void Preparar();

  PaginasDeReporte paginas_;
  std::shared_ptr<QPrinter> impresora_;
  struct Hecha {
    int indice;
    Pagina pagina;
  };
  std::list<Hecha> guardadas_;
  Ajuste ajuste_ = Ajuste::Ancho;
  double factor_ = 1;  // of Ajuste::Fijo: 1 is the paper's own size on the screen
  bool preparando_ = false;
  bool avisado_ = false;  // a short read was said
  QWidget* lienzo_;
  QScrollBar* barraV_;
  QScrollBar* barraH_;
  QLineEdit* txtPagina_;
  QLabel* lblPaginas_;
  QComboBox* cmbZoom_;
  QAction* accAncho_;
  QAction* accPagina_;
};

// The preview of `paginas`, shown.
VistaDeReporte* MostrarVistaDeReporte(PaginasDeReporte paginas, const QString& titulo, QWidget* padre = nullptr,
                                      bool escapeCierra = true);

} // namespace Reportes
