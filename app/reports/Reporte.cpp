#include "reports/Reporte.h"

#include "reports/ArchivoProvisional.h"
#include "reports/EscritorPdf.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace Reportes {

namespace {

// Twips are the painter's unit: a font of n points is 20 n twips high, whatever the device.
// A font of the layouts with what a one-line text needs: the line's height and ascent as a text
// layout gives them, and the advance of each Latin-1 character (no shaping and no kerning are
// asked for, so a line's width is the sum of its characters').
struct Medidas {
  QString familia;
  double puntos = 0;
  bool negrita = false, cursiva = false;
  QFont fuente;
  qreal alto = 0, ascenso = 0;
  std::array<qreal, 256> avances{};
  QRawFont raw;                       // the font the text is drawn with
  std::array<quint32, 256> glifos{};  // its glyph of each Latin-1 character; 0: not in the font
};

const Medidas& MedidasDe(const Control& c) {
  // A report uses a handful of fonts, asked for on every cell: a short list beats building a key.
  static std::deque<Medidas> guardadas;
  for (const Medidas& m : guardadas)
    if (m.puntos == c.puntos && m.negrita == c.negrita && m.cursiva == c.cursiva && m.familia == c.fuente) return m;
  QFont f(FamiliaInstalada(c.fuente));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(c.puntos * 20))));
  f.setBold(c.negrita);
  f.setItalic(c.cursiva);
  f.setHintingPreference(QFont::PreferNoHinting);
  // No ligatures (a "ti" ligature would leave the PDF's text unsearchable) and no kerning, as the
  // layouts were measured without either.
  f.setStyleStrategy(QFont::PreferNoShaping);
  f.setKerning(false);
  Medidas m;
  m.familia = c.fuente, m.puntos = c.puntos, m.negrita = c.negrita, m.cursiva = c.cursiva, m.fuente = f;
  QTextLayout linea(QStringLiteral("X"), f);
  linea.beginLayout();
  QTextLine l = linea.createLine();
  l.setLineWidth(1e6);
  linea.endLayout();
  m.alto = l.height();
  m.ascenso = l.ascent();
  const QFontMetricsF medidas(f);
  for (int i = 32; i < 256; ++i) m.avances[size_t(i)] = medidas.horizontalAdvance(QChar(i));
  m.raw = QRawFont::fromFont(f);
  for (int i = 32; i < 256; ++i) {
    const QChar ch(i);
    quint32 g = 0;
    int n = 1;
    if (m.raw.supportsCharacter(ch) && m.raw.glyphIndexesForChars(&ch, 1, &g, &n) && n == 1) m.glifos[size_t(i)] = g;
  }
  return guardadas.emplace_back(std::move(m));
}

QFont Fuente(const Control& c) { return MedidasDe(c).fuente; }

// The width of a text that lies on one line without a layout: Latin-1 characters, no line
// break. -1 for any other text.
qreal AnchoDeUnaLinea(const Medidas& m, const QString& texto) {
  qreal ancho = 0;
  for (QChar ch : texto) {
    const char16_t u = ch.unicode();
    if (u < 32 || u > 255) return -1;
    ancho += m.avances[u];
  }
  return ancho;
}

// A line of a text wrapped without a layout: its characters and its width.
struct LineaSimple {
  qsizetype desde = 0, largo = 0;
  qreal ancho = 0;
};

// Wraps at its spaces, as a layout would, a text of Latin-1 characters whose words are apart by
// one space each and each fit `ancho` (a date and its time in a narrow column); false for any
// other text, which goes to a layout.
bool PartirEnLineas(const Medidas& m, const QString& texto, qreal ancho, std::vector<LineaSimple>& lineas) {
  lineas.clear();
  const qsizetype n = texto.size();
  if (n == 0 || texto.front() == u' ' || texto.back() == u' ') return false;
  const qreal espacio = m.avances[u' '];
  LineaSimple actual;
  bool vacia = true;
  for (qsizetype i = 0; i < n;) {
    qsizetype fin = i;
    qreal palabra = 0;
    for (; fin < n && texto[fin] != u' '; ++fin) {
      const char16_t u = texto[fin].unicode();
      if (u < 33 || u > 255) return false;
      palabra += m.avances[u];
    }
    if (fin == i || palabra > ancho) return false;  // two spaces together, or a word broken anywhere
    if (vacia) {
      actual = {i, fin - i, palabra};
      vacia = false;
    } else if (actual.ancho + espacio + palabra <= ancho) {
      actual.largo = fin - actual.desde;
      actual.ancho += espacio + palabra;
    } else {
      lineas.push_back(actual);
      actual = {i, fin - i, palabra};
    }
    i = fin + 1;
  }
  lineas.push_back(actual);
  return true;
}

QString Normalizar(QString t) {
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  t.replace(u'\n', QChar::LineSeparator);
  return t;
}

bool EsTexto(Tipo t) { return t != Tipo::Imagen && t != Tipo::Linea; }

// Lays `texto` out in lines of `ancho` twips; gives the height the lines take.
qreal Maquetar(QTextLayout& tl, const Control& c, int ancho) {
  QTextOption o;
  o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  o.setAlignment(c.alineacion == Alineacion::Centro    ? Qt::AlignHCenter
                 : c.alineacion == Alineacion::Derecha ? Qt::AlignRight
                                                       : Qt::AlignLeft);
  tl.setTextOption(o);
  tl.setFont(Fuente(c));
  tl.setCacheEnabled(true);
  qreal y = 0;
  tl.beginLayout();
  for (QTextLine l = tl.createLine(); l.isValid(); l = tl.createLine()) {
    l.setLineWidth(ancho);
    l.setPosition(QPointF(0, y));
    y += l.height();
  }
  tl.endLayout();
  return y;
}

int AltoDelTexto(const Control& c, const QString& texto) {
  if (texto.isEmpty()) return 0;
  // Most cells are one line that fits: its height is the font's line.
  const Medidas& m = MedidasDe(c);
  const qreal ancho = AnchoDeUnaLinea(m, texto);
  if (ancho >= 0 && ancho <= c.rect.width()) return static_cast<int>(std::ceil(m.alto));
  static std::vector<LineaSimple> lineas;
  if (ancho >= 0 && PartirEnLineas(m, texto, c.rect.width(), lineas)) {
    qreal y = 0;
    for (size_t i = 0; i < lineas.size(); ++i) y += m.alto;
    return static_cast<int>(std::ceil(y));
  }
  QTextLayout tl(Normalizar(texto));
  return static_cast<int>(std::ceil(Maquetar(tl, c, c.rect.width())));
}

int AltoDelTexto(const Control& c) { return AltoDelTexto(c, c.texto); }

int AltoDeBanda(const Banda& b) {
  int alto = b.alto;
  for (const Control& c : b.controles)
    if (c.visible && c.tipo != Tipo::Linea) alto = std::max(alto, c.rect.bottom() + 1);
  return alto;
}

// Moves every control down by the growth of the controls above it that overlap it across: a
// control's shift is the largest (shift + growth) among them.
void Empujar(Banda& b, const QList<QRect>& originales) {
  const qsizetype n = b.controles.size();
  QList<int> orden(n);
  for (qsizetype i = 0; i < n; ++i) orden[i] = static_cast<int>(i);
  std::stable_sort(orden.begin(), orden.end(), [&](int x, int y) { return originales[x].top() < originales[y].top(); });
  QList<int> desplazado(n, 0);
  for (qsizetype a = 0; a < n; ++a) {
    const int i = orden[a];
    const QRect& ri = originales[i];
    int d = 0;
    for (qsizetype z = 0; z < a; ++z) {
      const int j = orden[z];
      const QRect& rj = originales[j];
      const bool debajo = rj.y() + rj.height() <= ri.y();
      const bool cruzan = rj.x() < ri.x() + std::max(1, ri.width()) && ri.x() < rj.x() + std::max(1, rj.width());
      if (!debajo || !cruzan || !b.controles[j].visible) continue;
      d = std::max(d, desplazado[j] + b.controles[j].rect.height() - rj.height());
    }
    desplazado[i] = d;
  }
  for (qsizetype i = 0; i < n; ++i) b.controles[i].rect.translate(0, desplazado[i]);
}

// The height the band would take with `fila`, without a copy of it: for a band that moves nothing
// when it grows. `columnas`: each control's part of the row, -1 for none.
int AltoConFila(const Banda& b, const QStringList& fila, const QList<int>& columnas) {
  int alto = b.alto;
  for (qsizetype k = 0; k < b.controles.size(); ++k) {
    const Control& c = b.controles[k];
    if (!c.visible || c.tipo == Tipo::Linea) continue;
    int h = c.rect.height();
    if (c.crece && b.puedeCrecer && EsTexto(c.tipo)) {
      const int i = columnas[k];
      const QString& texto = i == -1 ? c.texto : i >= 0 && i < fila.size() ? fila.at(i) : QString();
      h = std::max(h, AltoDelTexto(c, texto));
    }
    alto = std::max(alto, c.rect.top() + h);
  }
  return alto;
}

// A copy of the band for one printing: bound fields take the row's values, growing fields their
// text's height.
// Each control's field in a row (-1: none), found once for a band printed for every row.
std::vector<int> PosicionesDeCampos(const Banda& b, const QHash<QString, int>& indice) {
  std::vector<int> posiciones;
  posiciones.reserve(size_t(b.controles.size()));
  for (const Control& c : b.controles)
    posiciones.push_back(c.tipo == Tipo::Campo && !c.campo.isEmpty() ? indice.value(c.campo.toLower(), -1) : -1);
  return posiciones;
}

Banda Instanciar(const Banda& b, const QStringList* fila, const std::vector<int>& posiciones) {
  Banda r = b;
  QList<QRect> originales;
  if (r.empujarAlCrecer)
    for (const Control& c : r.controles) originales << c.rect;
  for (qsizetype k = 0; k < r.controles.size(); ++k) {
    Control& c = r.controles[k];
    if (fila && c.tipo == Tipo::Campo && !c.campo.isEmpty()) {
      const int i = posiciones[size_t(k)];
      c.texto = (i >= 0 && i < fila->size()) ? fila->at(i) : QString();
    }
    if (c.visible && c.crece && r.puedeCrecer && EsTexto(c.tipo))
      c.rect.setHeight(std::max(c.rect.height(), AltoDelTexto(c)));
  }
  if (r.empujarAlCrecer) Empujar(r, originales);
  return r;
}

void PintarLinea(QPainter& p, QPoint a, QPoint b, Trazo t, const QColor& color) {
  if (t == Trazo::Ninguno) return;
  p.setPen(QPen(color, 15, Qt::SolidLine, Qt::FlatCap));
  if (t == Trazo::Simple) {
    p.drawLine(a, b);
    return;
  }
  // A double line: two strokes 30 twips apart, across the line's direction.
  const bool vertical = a.x() == b.x();
  const QPoint d = vertical ? QPoint(15, 0) : QPoint(0, 15);
  p.drawLine(a - d, b - d);
  p.drawLine(a + d, b + d);
}

void PintarBordes(QPainter& p, const QRect& r, const Borde& b) {
  const QPoint tl = r.topLeft(), tr(r.x() + r.width(), r.y()), bl(r.x(), r.y() + r.height()),
               br(r.x() + r.width(), r.y() + r.height());
  PintarLinea(p, tl, bl, b.izquierdo, b.color);
  PintarLinea(p, tl, tr, b.superior, b.color);
  PintarLinea(p, tr, br, b.derecho, b.color);
  PintarLinea(p, bl, br, b.inferior, b.color);
}

bool EnLaLista(const QString& lista, int pagina) {
  if (lista.trimmed().isEmpty()) return true;
  for (const QString& parte : lista.split(u','))
    if (parte.trimmed().toInt() == pagina) return true;
  return false;
}

// The picture keeps its own size (its resolution, 96 dpi when it states none), clipped to the page.
void PintarMarca(QPainter& p, const Documento& doc, int indice) {
  const QImage& img = doc.marca.imagen;
  if (img.isNull() || !EnLaLista(doc.marca.paginas, indice + 1)) return;
  const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
  const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
  const QSize tam(qRound(img.width() / dpmX / 0.0254 * 1440), qRound(img.height() / dpmY / 0.0254 * 1440));
  const bool apaisada = doc.orientacion == QPageLayout::Landscape;
  const QRect pagina(0, 0, apaisada ? doc.papel.height() : doc.papel.width(),
                     apaisada ? doc.papel.width() : doc.papel.height());
  QRect r(QPoint(0, 0), tam);
  r.moveCenter(pagina.center());
  p.save();
  p.setClipRect(pagina);
  p.drawImage(r, img);
  p.restore();
}

} // namespace

QString FamiliaInstalada(const QString& familia) {
  static const QHash<QString, QString> sustitutas = {
      {QStringLiteral("calibri"), QStringLiteral("Carlito")},
      {QStringLiteral("cambria"), QStringLiteral("Caladea")},
      {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
      {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
      {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
      // The ticket printers' resident font A: fixed pitch.
      {QStringLiteral("fonta11"), QStringLiteral("Liberation Mono")},
  };
  return sustitutas.value(familia.trimmed().toLower(), familia);
}

Control Etiqueta(const QString& nombre, QRect rect, const QString& texto) {
  Control c;
  c.nombre = nombre;
  c.rect = rect;
  c.texto = texto;
  return c;
}

Control Campo(const QString& nombre, QRect rect, const QString& campo) {
  Control c;
  c.nombre = nombre;
  c.tipo = Tipo::Campo;
  c.rect = rect;
  c.campo = campo;
  c.crece = true;
  return c;
}

Control Imagen(const QString& nombre, QRect rect) {
  Control c;
  c.nombre = nombre;
  c.tipo = Tipo::Imagen;
  c.rect = rect;
  return c;
}

Control Linea(const QString& nombre, QPoint desde, QPoint hasta, Trazo trazo, QColor color) {
  Control c;
  c.nombre = nombre;
  c.tipo = Tipo::Linea;
  c.rect = QRect(desde, QSize(hasta.x() - desde.x(), hasta.y() - desde.y()));
  c.trazo = trazo;
  c.colorLinea = color;
  return c;
}

Control CampoDePagina(const QString& nombre, QRect rect, Tipo numeroOTotal) {
  Control c;
  c.nombre = nombre;
  c.tipo = numeroOTotal;
  c.rect = rect;
  return c;
}

Reporte::Reporte() {
  encabezadoReporte.nombre = QStringLiteral("ReportHeader");
  encabezadoPagina.nombre = QStringLiteral("PageHeader");
  encabezadoGrupo.nombre = QStringLiteral("GroupHeader1");
  encabezadoGrupo.presente = false;
  detalle.nombre = QStringLiteral("Detail");
  pieGrupo.nombre = QStringLiteral("GroupFooter1");
  pieGrupo.presente = false;
  piePagina.nombre = QStringLiteral("PageFooter");
  pieReporte.nombre = QStringLiteral("ReportFooter");
}

QList<Banda*> Reporte::Bandas() {
  return {&encabezadoReporte, &encabezadoPagina, &encabezadoGrupo, &detalle,
          &pieGrupo,          &piePagina,        &pieReporte};
}

void Reporte::PonerFilas(QList<QStringList> filas) {
  auto datos = std::make_shared<QList<QStringList>>(std::move(filas));
  auto pos = std::make_shared<qsizetype>(0);
  siguienteFila = [datos, pos](QStringList& fila) {
    if (*pos >= datos->size()) return false;
    fila = datos->at((*pos)++);
    return true;
  };
}

Control* Reporte::Buscar(const QString& nombre) {
  for (Banda* b : Bandas())
    for (Control& c : b->controles)
      if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

Banda* Reporte::BuscarBanda(const QString& nombre) {
  for (Banda* b : Bandas())
    if (b->nombre.compare(nombre, Qt::CaseInsensitive) == 0) return b;
  return nullptr;
}

bool Reporte::PonerTexto(const QString& nombre, const QString& texto) {
  Control* c = Buscar(nombre);
  if (c) c->texto = texto;
  return c;
}

bool Reporte::PonerImagen(const QString& nombre, const QString& ruta) {
  Control* c = Buscar(nombre);
  if (c) c->imagen = ruta.trimmed().isEmpty() ? QImage() : QImage(ruta);
  return c;
}

bool Reporte::PonerVisible(const QString& nombre, bool visible) {
  Control* c = Buscar(nombre);
  if (c) c->visible = visible;
  return c;
}

int Reporte::AnchoPapel() const { return orientacion == QPageLayout::Landscape ? papel.height() : papel.width(); }
int Reporte::AltoPapel() const { return orientacion == QPageLayout::Landscape ? papel.width() : papel.height(); }

QPageSize TamanoDePagina(const Documento& doc) {
  if (doc.papel == QSize(AnchoCarta, AltoCarta)) return QPageSize(QPageSize::Letter);
  return QPageSize(QSizeF(doc.papel.width() / 1440.0, doc.papel.height() / 1440.0), QPageSize::Inch, QString(),
                   QPageSize::ExactMatch);
}

Documento Reporte::Generar() {
  Documento doc;
  Paginar(doc, nullptr);
  return doc;
}

ListaDeInicios::ListaDeInicios() : lista_(std::make_shared<ListaEnArchivo>(QStringLiteral("paginas"))) {}

// A start is one number: the row times four, and the band (0 to 3).
void ListaDeInicios::Agregar(const InicioDePagina& inicio) { lista_->Agregar(inicio.fila * 4 + inicio.banda); }

qint64 ListaDeInicios::Tamano() const { return lista_->Tamano(); }

bool ListaDeInicios::Inicio(qint64 pagina, InicioDePagina& inicio) const {
  qint64 v = 0;
  if (!lista_->Valor(pagina, v)) return false;
  inicio = {int(v % 4), v / 4};
  return true;
}

QString ListaDeInicios::Motivo() const { return lista_->Motivo(); }

ListaDeInicios Reporte::IniciosDePagina() {
  Documento doc;
  ListaDeInicios inicios;
  Paginar(doc, [](const Pagina&, int) {}, nullptr, &inicios);
  return inicios;
}

Pagina Reporte::PaginaDesde(const InicioDePagina& inicio, int indice) {
  Documento doc;
  Pagina hecha;
  const std::pair<InicioDePagina, int> desde{inicio, indice};
  Paginar(doc, [&hecha](const Pagina& p, int) { hecha = p; }, &desde);
  return hecha;
}

void Reporte::Paginar(Documento& doc, const std::function<void(const Pagina&, int)>& paginaHecha,
                      const std::pair<InicioDePagina, int>* desde, ListaDeInicios* inicios) {
  doc.orientacion = orientacion;
  doc.papel = papel;
  doc.marca = marcaDeAgua;
  int numero = desde ? desde->second : 0;  // pages laid out
  const int primeraBanda = desde ? desde->first.banda : 0;
  qint64 leidas = desde ? desde->first.fila : 0;  // rows read, the current one included
  int banda = 0;                                  // the band being printed, as InicioDePagina says
  bool hecha = false;                             // the one page asked for is done
  QHash<QString, int> indice;
  for (int i = 0; i < campos.size(); ++i) indice.insert(campos[i].toLower(), i);

  const int x0 = margenIzquierdo;
  const Banda pie = Instanciar(piePagina, nullptr, {});
  const int altoPie = AltoDeBanda(pie);
  const int yPie = AltoPapel() - margenInferior - altoPie;
  int y = 0, inicioCuerpo = 0;
  Pagina* pagina = nullptr;
  qsizetype elementosPorPagina = 0;

  auto poner = [&](const Banda& b, int alto, int arriba) {
    if (inicios) return arriba + alto;  // only where the pages begin: nothing is kept
    for (const Control& c : b.controles) {
      if (!c.visible) continue;
      pagina->elementos.append({c, c.rect.translated(x0, arriba)});
    }
    return arriba + alto;
  };
  // A band printed once (a row's) gives its controls to the page instead of copies.
  auto ponerMoviendo = [&](Banda&& b, int alto, int arriba) {
    for (Control& c : b.controles) {
      if (!c.visible) continue;
      const QRect r = c.rect.translated(x0, arriba);
      pagina->elementos.append({std::move(c), r});
    }
    return arriba + alto;
  };
  auto terminarPagina = [&] {
    poner(pie, altoPie, yPie);
    elementosPorPagina = std::max(elementosPorPagina, pagina->elementos.size());
    if (!paginaHecha) return;
    paginaHecha(*pagina, numero - 1);
    doc.paginas.clear();
    pagina = nullptr;
    if (desde) hecha = true;
  };
  auto nuevaPagina = [&] {
    if (pagina) terminarPagina();
    if (inicios) inicios->Agregar({banda, banda == 1 ? leidas - 1 : leidas});
    doc.paginas.append(Pagina());
    pagina = &doc.paginas.last();
    // A page holds about what the one before it held: its list grows once.
    pagina->elementos.reserve(elementosPorPagina);
    ++numero;
    y = margenSuperior;
    if (numero == 1) {
      const Banda b = Instanciar(encabezadoReporte, nullptr, {});
      y = poner(b, AltoDeBanda(b), y);
    }
    const Banda b = Instanciar(encabezadoPagina, nullptr, {});
    y = poner(b, AltoDeBanda(b), y);
    inicioCuerpo = y;
  };
  // Bands are never split: one that does not fit goes whole to the next page.
  auto imprimir = [&](Banda&& b) {
    const int alto = AltoDeBanda(b);
    if (y + alto > yPie && y > inicioCuerpo) nuevaPagina();
    y = ponerMoviendo(std::move(b), alto, y);
  };

  // Counting pages of a plain detail needs only each row's height.
  const bool soloAltos = inicios && !antesDeImprimirDetalle && !detalle.empujarAlCrecer;
  QList<int> columnas;
  for (const Control& c : detalle.controles)
    columnas << (c.tipo == Tipo::Campo && !c.campo.isEmpty() ? indice.value(c.campo.toLower(), -2) : -1);

  nuevaPagina();
  const std::vector<int> posiciones = PosicionesDeCampos(detalle, indice);
  const bool directo = !antesDeImprimirDetalle && !detalle.empujarAlCrecer;
  std::vector<int> altos(size_t(detalle.controles.size()));
  QStringList fila;
  // A control's text for the current row, as Instanciar binds it.
  auto TextoDe = [&](qsizetype k) -> QString {
    const Control& c = detalle.controles[k];
    if (c.tipo != Tipo::Campo || c.campo.isEmpty()) return c.texto;
    const int i = posiciones[size_t(k)];
    return i >= 0 && i < fila.size() ? fila.at(i) : QString();
  };
  if (primeraBanda == 0 && encabezadoGrupo.presente) imprimir(Instanciar(encabezadoGrupo, nullptr, {}));
  if (hecha) return;
  banda = 1;
  while (primeraBanda <= 1 && siguienteFila && siguienteFila(fila)) {
    ++leidas;
    if (transformarFila) transformarFila(fila);
    if (soloAltos) {
      const int alto = AltoConFila(detalle, fila, columnas);
      if (y + alto > yPie && y > inicioCuerpo) nuevaPagina();
      y += alto;
      continue;
    }
    if (directo) {
      // Nothing moves when a field grows and no code sees the band: its height and its pieces
      // come from the row, each control copied once, onto its page.
      int alto = detalle.alto;
      for (qsizetype k = 0; k < detalle.controles.size(); ++k) {
        const Control& c = detalle.controles[k];
        int h = c.rect.height();
        if (c.visible && c.crece && detalle.puedeCrecer && EsTexto(c.tipo)) h = std::max(h, AltoDelTexto(c, TextoDe(k)));
        altos[size_t(k)] = h;
        if (c.visible && c.tipo != Tipo::Linea) alto = std::max(alto, c.rect.top() + h);
      }
      if (y + alto > yPie && y > inicioCuerpo) nuevaPagina();
      for (qsizetype k = 0; k < detalle.controles.size(); ++k) {
        const Control& c = detalle.controles[k];
        if (!c.visible) continue;
        Colocado colocado{c, QRect(c.rect.x() + x0, c.rect.y() + y, c.rect.width(), altos[size_t(k)])};
        colocado.control.rect.setHeight(altos[size_t(k)]);
        if (c.tipo == Tipo::Campo && !c.campo.isEmpty()) colocado.control.texto = TextoDe(k);
        pagina->elementos.append(std::move(colocado));
      }
      y += alto;
      if (hecha) return;
      continue;
    }
    Banda b = Instanciar(detalle, &fila, posiciones);
    if (antesDeImprimirDetalle) antesDeImprimirDetalle(b);
    imprimir(std::move(b));
    if (hecha) return;
  }
  banda = 2;
  if (primeraBanda <= 2 && pieGrupo.presente) imprimir(Instanciar(pieGrupo, nullptr, {}));
  if (hecha) return;
  banda = 3;
  Banda fin = Instanciar(pieReporte, nullptr, {});
  if (fin.imprimirAlFinal) {
    const int alto = AltoDeBanda(fin);
    if (y + alto > yPie && y > inicioCuerpo) nuevaPagina();
    poner(fin, alto, std::max(y, yPie - alto));
  } else {
    imprimir(std::move(fin));
  }
  if (hecha) return;
  terminarPagina();
  if (!desde && alTerminar) alTerminar();
}

void Reporte::PintarPagina(QPainter& p, const Documento& doc, int indice) {
  PintarPagina(p, doc, doc.paginas.at(indice), indice, static_cast<int>(doc.paginas.size()));
}

void Reporte::PintarPagina(QPainter& p, const Documento& doc, const Pagina& pagina, int indice, int total) {
  PintarMarca(p, doc, indice);
  const Medidas* fuenteActual = nullptr;  // the painter's font, while no layout has set another
  for (const Colocado& e : pagina.elementos) {
    const Control& c = e.control;
    const QRect& r = e.rect;
    if (c.tipo == Tipo::Linea) {
      PintarLinea(p, r.topLeft(), QPoint(r.x() + r.width(), r.y() + r.height()), c.trazo, c.colorLinea);
      continue;
    }
    if (c.colorFondo.isValid()) p.fillRect(r, c.colorFondo);
    if (c.tipo == Tipo::Imagen) {
      if (!c.imagen.isNull()) {
        const QSize s = c.imagen.size().scaled(r.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(r.topLeft(), s), c.imagen);
      }
    } else {
      QString texto = c.texto;
      if (c.tipo == Tipo::NumeroDePagina) texto = QString::number(indice + 1);
      if (c.tipo == Tipo::TotalDePaginas) texto = QString::number(total);
      const Medidas& m = MedidasDe(c);
      const qreal ancho = texto.isEmpty() ? -1 : AnchoDeUnaLinea(m, texto);
      if (ancho >= 0 && ancho <= r.width() && m.alto <= r.height()) {
        // One line that fits its box: placed as a layout would place it, without one.
        const qreal x = c.alineacion == Alineacion::Centro    ? (r.width() - ancho) / 2
                        : c.alineacion == Alineacion::Derecha ? r.width() - ancho
                                                              : 0;
        if (&m != fuenteActual) {
          p.setFont(m.fuente);
          fuenteActual = &m;
        }
        p.setPen(c.colorTexto);
        p.drawText(QPointF(r.x() + x, r.y() + m.ascenso), texto);
      } else if (!texto.isEmpty()) {
        Control t = c;
        t.texto = texto;
        fuenteActual = nullptr;
        QTextLayout tl(Normalizar(t.texto));
        const qreal alto = Maquetar(tl, t, r.width());
        // A clip costs every page's stream a saved state and a path: only text that would
        // overflow its box gets one.
        bool cabe = alto <= r.height();
        for (int i = 0; cabe && i < tl.lineCount(); ++i) cabe = tl.lineAt(i).naturalTextWidth() <= r.width();
        p.setPen(c.colorTexto);
        if (cabe) {
          tl.draw(&p, r.topLeft());
        } else {
          p.save();
          p.setClipRect(r);
          tl.draw(&p, r.topLeft());
          p.restore();
        }
      }
    }
    PintarBordes(p, r, c.borde);
  }
}

namespace {

// Paints pages with the report road's own PDF writer, as PintarPagina paints them on a painter.
class PintorPdf {
public:
  explicit PintorPdf(EscritorPdf& w) : w_(w) {}

  void Pagina(const Documento& doc, const Pagina& pagina, int indice) {
    const bool apaisada = doc.orientacion == QPageLayout::Landscape;
    const QSize tam(apaisada ? doc.papel.height() : doc.papel.width(), apaisada ? doc.papel.width() : doc.papel.height());
    w_.NuevaPagina(tam);
    Marca(doc, tam, indice);
    for (const Colocado& e : pagina.elementos) Elemento(e, indice);
    w_.TerminarPagina();
  }

private:
  void Marca(const Documento& doc, QSize pagina, int indice) {
    const QImage& img = doc.marca.imagen;
    if (img.isNull() || !EnLaLista(doc.marca.paginas, indice + 1)) return;
    const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
    const QSize tam(qRound(img.width() / dpmX / 0.0254 * 1440), qRound(img.height() / dpmY / 0.0254 * 1440));
    QRect r(QPoint(0, 0), tam);
    r.moveCenter(QRect(QPoint(0, 0), pagina).center());
    w_.Recortar(QRect(QPoint(0, 0), pagina));
    w_.Imagen(r, img);
    w_.Restaurar();
  }

  void Linea(QPoint a, QPoint b, Trazo t, const QColor& color) {
    if (t == Trazo::Ninguno) return;
    if (t == Trazo::Simple) {
      w_.Linea(a, b, 15, color);
      return;
    }
    const QPoint d = a.x() == b.x() ? QPoint(15, 0) : QPoint(0, 15);
    w_.Linea(a - d, b - d, 15, color);
    w_.Linea(a + d, b + d, 15, color);
  }

  void Elemento(const Colocado& e, int indice) {
    const Control& c = e.control;
    const QRect& r = e.rect;
    if (c.tipo == Tipo::Linea) {
      Linea(r.topLeft(), QPoint(r.x() + r.width(), r.y() + r.height()), c.trazo, c.colorLinea);
      return;
    }
    if (c.colorFondo.isValid()) w_.Rellenar(r, c.colorFondo);
    if (c.tipo == Tipo::Imagen) {
      if (!c.imagen.isNull()) w_.Imagen(QRect(r.topLeft(), c.imagen.size().scaled(r.size(), Qt::KeepAspectRatio)), c.imagen);
    } else if (c.tipo == Tipo::TotalDePaginas) {
      // Known when the last page is done: a form every page draws, written at the end.
      const QString clave = QStringLiteral("%1|%2|%3|%4|%5|%6|%7x%8")
                                .arg(c.fuente).arg(c.puntos).arg(int(c.negrita) * 2 + int(c.cursiva))
                                .arg(c.colorTexto.rgb()).arg(int(c.alineacion)).arg(r.width()).arg(r.height());
      w_.Diferido(clave, r.topLeft(), r.size(), [this, c, tam = r.size()](EscritorPdf& w) {
        Texto(c, QRect(QPoint(0, 0), tam), QString::number(w.Paginas()));
      });
    } else {
      Texto(c, r, c.tipo == Tipo::NumeroDePagina ? QString::number(indice + 1) : c.texto);
    }
    Linea(r.topLeft(), QPoint(r.x(), r.y() + r.height()), c.borde.izquierdo, c.borde.color);
    Linea(r.topLeft(), QPoint(r.x() + r.width(), r.y()), c.borde.superior, c.borde.color);
    Linea(QPoint(r.x() + r.width(), r.y()), QPoint(r.x() + r.width(), r.y() + r.height()), c.borde.derecho, c.borde.color);
    Linea(QPoint(r.x(), r.y() + r.height()), QPoint(r.x() + r.width(), r.y() + r.height()), c.borde.inferior, c.borde.color);
  }

  int FuenteDe(const QRawFont& raw) {
    for (const auto& [f, i] : fuentes_)
      if (f == raw) return i;
    const int i = w_.Fuente(raw);
    fuentes_.push_back({raw, i});
    return i;
  }

  // A run of glyphs; a font that cannot be embedded is drawn as outlines.
  void Glifos(const QRawFont& raw, const QColor& color, QPointF origen, const quint32* g, int n, const QPointF* pos,
              const QChar* caracteres) {
    const int f = FuenteDe(raw);
    if (f >= 0) {
      w_.Glifos(f, raw.pixelSize(), color, origen, g, n, pos, caracteres);
      return;
    }
    QPointF p(0, 0);
    for (int i = 0; i < n; ++i) {
      if (pos) p = pos[i];
      w_.RellenarTrazado(raw.pathForGlyph(g[i]).translated(origen + p), color);
      if (!pos) {
        QPointF a;
        raw.advancesForGlyphIndexes(&g[i], &a, 1, QRawFont::UseDesignMetrics);
        p += a;
      }
    }
  }

  void Texto(const Control& c, const QRect& r, const QString& texto) {
    if (texto.isEmpty()) return;
    const Medidas& m = MedidasDe(c);
    const qreal ancho = AnchoDeUnaLinea(m, texto);
    if (ancho >= 0 && ancho <= r.width() && m.alto <= r.height()) {
      glifos_.resize(size_t(texto.size()));
      bool todos = true;
      for (qsizetype i = 0; i < texto.size() && todos; ++i) todos = (glifos_[size_t(i)] = m.glifos[texto[i].unicode()]) != 0;
      if (todos) {
        // One line that fits its box, placed as PintarPagina places it.
        const qreal x = c.alineacion == Alineacion::Centro    ? (r.width() - ancho) / 2
                        : c.alineacion == Alineacion::Derecha ? r.width() - ancho
                                                              : 0;
        Glifos(m.raw, c.colorTexto, QPointF(r.x() + x, r.y() + m.ascenso), glifos_.data(), int(texto.size()), nullptr,
               texto.constData());
        return;
      }
    }
    if (ancho >= 0 && PartirEnLineas(m, texto, r.width(), lineas_) && m.alto * qreal(lineas_.size()) <= r.height()) {
      // Lines of words that fit, one under another, each placed as a layout places it.
      glifos_.resize(size_t(texto.size()));
      bool todos = true;
      for (qsizetype i = 0; i < texto.size() && todos; ++i)
        todos = (glifos_[size_t(i)] = m.glifos[texto[i].unicode()]) != 0;
      if (todos) {
        qreal y = 0;
        for (const LineaSimple& l : lineas_) {
          const qreal x = c.alineacion == Alineacion::Centro    ? (r.width() - l.ancho) / 2
                          : c.alineacion == Alineacion::Derecha ? r.width() - l.ancho
                                                                : 0;
          Glifos(m.raw, c.colorTexto, QPointF(r.x() + x, r.y() + y + m.ascenso), glifos_.data() + l.desde, int(l.largo),
                 nullptr, texto.constData() + l.desde);
          y += m.alto;
        }
        return;
      }
    }
    QTextLayout tl(Normalizar(texto));
    const qreal alto = Maquetar(tl, c, r.width());
    bool cabe = alto <= r.height();
    for (int i = 0; cabe && i < tl.lineCount(); ++i) cabe = tl.lineAt(i).naturalTextWidth() <= r.width();
    if (!cabe) w_.Recortar(r);
    const QString& todo = tl.text();
    for (int i = 0; i < tl.lineCount(); ++i) {
      const QTextLine l = tl.lineAt(i);
      QString linea = todo.mid(l.textStart(), l.textLength());
      linea.remove(QChar::LineSeparator);
      for (const QGlyphRun& run : l.glyphRuns()) {
        const QList<quint32> g = run.glyphIndexes();
        if (g.isEmpty()) continue;
        const QRawFont raw = run.rawFont();
        const int f = FuenteDe(raw);
        // The characters each glyph stands for, from the font's own map of the line.
        if (f >= 0) {
          const QList<quint32> mapa = raw.glyphIndexesForString(linea);
          if (mapa.size() == linea.toUcs4().size()) w_.Caracteres(f, mapa.constData(), linea);
        }
        Glifos(raw, c.colorTexto, r.topLeft(), g.constData(), int(g.size()), run.positions().constData(), nullptr);
      }
    }
    if (!cabe) w_.Restaurar();
  }

  EscritorPdf& w_;
  std::vector<std::pair<QRawFont, int>> fuentes_;
  std::vector<quint32> glifos_;
  std::vector<LineaSimple> lineas_;
};

bool NoSePudo(const QString& ruta, QString* error) {
  if (error) *error = QStringLiteral("No se pudo escribir el archivo %1").arg(ruta);
  return false;
}

// Closes the writer of `archivo` and puts the file at `ruta`; the writer's reasons name `ruta`.
bool Terminar(EscritorPdf& w, ArchivoProvisional& archivo, const QString& ruta, QString* error) {
  QString motivo;
  if (!w.Cerrar(&motivo)) {
    if (error) *error = motivo.replace(archivo.Ruta(), ruta);
    return false;
  }
  return archivo.Confirmar(error);
}

} // namespace

bool Reporte::EscribirPdf(const Documento& doc, const QString& ruta, QString* error) {
  ArchivoProvisional archivo(ruta);
  EscritorPdf w;
  if (archivo.Ruta().isEmpty() || !w.Abrir(archivo.Ruta(), QStringLiteral("Quenta"))) return NoSePudo(ruta, error);
  PintorPdf pintor(w);
  for (int i = 0; i < doc.paginas.size(); ++i) pintor.Pagina(doc, doc.paginas.at(i), i);
  return Terminar(w, archivo, ruta, error);
}

bool Reporte::ExportarPdf(const QString& ruta, QString* error) {
  ArchivoProvisional archivo(ruta);
  EscritorPdf w;
  if (archivo.Ruta().isEmpty() || !w.Abrir(archivo.Ruta(), QStringLiteral("Quenta"))) return NoSePudo(ruta, error);
  PintorPdf pintor(w);
  Documento doc;
  Paginar(doc, [&](const Pagina& p, int indice) { pintor.Pagina(doc, p, indice); });
  if (const QString fallo = FalloDeLectura(); !fallo.isEmpty()) {
    if (error) *error = fallo;
    return false;  // the provisional file goes with `archivo`
  }
  return Terminar(w, archivo, ruta, error);
}

} // namespace Reportes
