#pragma once
// A small PDF writer for what report pages hold: text runs in embedded TrueType fonts (each run
// one string of glyph ids in a CID font, subset at the end, with a ToUnicode map so the text can
// be extracted), lines, rectangles, fills, clips and pictures. Pages are written to the file as
// they are finished; a text known only at the end (the page count) is a form every page draws.
// Coordinates are twips from the page's top-left corner, y downwards.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "reports/ListaEnArchivo.h"

namespace Reportes {

// A number as a page's content writes it: rounded to the hundredth (the exact value's nearest,
// a tie to even), without trailing zeros or a trailing point; 0 under half a hundredth.
QByteArray Cifra(qreal v);

class EscritorPdf {
public:
  EscritorPdf();
  ~EscritorPdf();
  EscritorPdf(const EscritorPdf&) = delete;
  EscritorPdf& operator=(const EscritorPdf&) = delete;

  // Opens the file; false when it cannot be created.
  bool Abrir(const QString& ruta, const QString& creador);

  // A page of the given size in twips; what follows draws on it until TerminarPagina.
  void NuevaPagina(QSizeF tamano);
  void TerminarPagina();

  // The PDF font of a raw font (registered on first use); -1 when the font has no TrueType
  // outlines to embed.
  int Fuente(const QRawFont& fuente);

  // Glyphs of `fuente` in one run: the first glyph's origin (its baseline) at `origen`, each
  // next one where the font's advance puts it, or at `posiciones` (relative to `origen`) when
  // given. `caracteres`, when given, holds the character each glyph shows (text extraction).
  void Glifos(int fuente, qreal tamano, const QColor& color, QPointF origen, const quint32* glifos, int n,
              const QPointF* posiciones = nullptr, const QChar* caracteres = nullptr);
  // Declares the characters glyphs stand for (text extraction).
  void Caracteres(int fuente, const quint32* glifos, const QString& texto);

  // Outlines filled (glyphs of a font that cannot be embedded).
  void RellenarTrazado(const QPainterPath& trazado, const QColor& color);
  void Linea(QPointF a, QPointF b, qreal grosor, const QColor& color);
  void Rellenar(const QRectF& r, const QColor& color);
  void Imagen(const QRectF& destino, const QImage& imagen);
  void Recortar(const QRectF& r);  // until Restaurar
  void Restaurar();

  // A form drawn at `donde` on the current page (its origin at the point) whose content is
  // painted by `pintar` when the document closes, once for every page that draws it.
  // Forms are told apart by `clave`.
  void Diferido(const QString& clave, QPointF donde, QSizeF tamano, std::function<void(EscritorPdf&)> pintar);

  // Writes what is pending and closes; false with a reason when the file could not be written.
  bool Cerrar(QString* error = nullptr);
  int Paginas() const { return static_cast<int>(paginas_.Tamano()); }

private:
  struct FuentePdf;
  struct Forma;
  int NuevoObjeto();
  void EmpezarObjeto(int id);
  void Escribir(const QByteArray& b);
  void EscribirFlujo(int id, const QByteArray& datos, const QByteArray& diccionario, bool comprimir);
  void SalirDeTexto();
  void Numero(qreal v);
  void Color(const QColor& c, bool relleno);
  bool EscribirFuente(FuentePdf& f);
  // Writes the page whose stream is being compressed aside, if any: before any other object, so
  // the file's objects keep the order they were made in.
  void EscribirPaginaPendiente();

  QFile archivo_;
  qint64 posicion_ = 0;
  bool fallo_ = false;
  ListaEnArchivo desplazamientos_{QStringLiteral("pdf")};  // per object id (from 1, at index id - 1), file offset
  int idPaginas_ = 0, idRecursos_ = 0;
  ListaEnArchivo paginas_{QStringLiteral("pdf")};  // page object ids
  QByteArray creador_;
  QSizeF tamano_;
  QByteArray contenido_;  // the page being drawn
  // The last page done: its stream compressed on another thread while the next page is laid out.
  class Compresor;
  std::unique_ptr<Compresor> compresor_;
  struct PaginaPendiente {
    bool hay = false;
    int contenido = 0, pagina = 0;
    QSizeF tamano;
  };
  PaginaPendiente pendiente_;
  bool enTexto_ = false;
  int fuenteActual_ = -1;
  qreal tamanoActual_ = -1;
  QRgb rellenoActual_ = 0, trazoActual_ = 0;
  bool hayRelleno_ = false, hayTrazo_ = false;
  qreal grosorActual_ = -1;
  std::vector<std::unique_ptr<FuentePdf>> fuentes_;
  QHash<QString, int> fuentePorNombre_;
  QHash<qint64, int> imagenes_;  // picture cache key -> object id
  std::vector<std::unique_ptr<Forma>> formas_;
  QHash<QString, int> formaPorClave_;
};

} // namespace Reportes
