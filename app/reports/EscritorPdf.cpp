/*
 * Writes a PDF straight to disk while it is being drawn. Drawing calls append operators to one
 * content buffer; when a page ends, a worker thread compresses the buffer, and the result reaches
 * the file as soon as another object starts or the next page ends. Object numbers are handed out
 * before the objects are written, so pages can refer to resources that come later, and a table
 * keeps each object's offset. The file is opened first, then pages are begun, drawn and ended in
 * turn. Closing paints the deferred forms, embeds the fonts with the glyphs used, and writes the
 * resources, page list and offsets.
 */
#include "reports/EscritorPdf.h"

#include "core/General.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstring>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

namespace Reportes {

namespace {

// The fastest level: a page of text shrinks nearly as much as at the default, in a fraction of the
// time, and years of sales are thousands of pages.
QByteArray Comprimir(const QByteArray& datos) {
  // compressBound gives the worst case, so the output buffer cannot be too small. `largo` goes in
  // as the room available and comes back as the bytes used, to which the array is then cut.
  uLongf largo = compressBound(static_cast<uLong>(datos.size()));
  QByteArray salida(static_cast<qsizetype>(largo), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(salida.data()), &largo, reinterpret_cast<const Bytef*>(datos.constData()),
                static_cast<uLong>(datos.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  salida.resize(static_cast<qsizetype>(largo));
  return salida;
}

// Writes the low 16 bits only, so a character beyond them has to come as its two UTF-16 units, in
// two calls.
void Hex4(QByteArray& b, quint32 v) {
  static const char digitos[] = "0123456789ABCDEF";
  char t[4] = {digitos[(v >> 12) & 15], digitos[(v >> 8) & 15], digitos[(v >> 4) & 15], digitos[v & 15]};
  b.append(t, 4);
}

// A glyph id as two bytes of a literal string, escaped where the string syntax needs it.
void Glifo(QByteArray& b, quint32 v) {
  // High byte first, the order in which Identity-H reads two-byte codes. Glyph 40 (0x0028) gives a
  // zero byte and then "(", which goes out as "\(".
  for (const char c : {char(v >> 8), char(v)}) {
    if (c == '(' || c == ')' || c == '\\') {
      b.append('\\').append(c);
    } else if (c == '\r') {
      // A reader takes a bare carriage return inside a literal string as a line feed, which would
      // turn glyph 13 into glyph 10.
      b.append("\\r", 2);
    } else {
      b.append(c);
    }
  }
}

// The glyphs of a run, escaped as Glifo escapes each, appended at once.
void GlifosSeguidos(QByteArray& b, const quint32* glifos, int n) {
  char t[256];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    // One glyph takes four bytes at most, two bytes each with its escape, so stopping at 248 of
    // 256 leaves room for the next one.
    if (k > int(sizeof t) - 8) {
      b.append(t, k);
      k = 0;
    }
    for (const char c : {char(glifos[i] >> 8), char(glifos[i])}) {
      if (c == '(' || c == ')' || c == '\\') {
        t[k++] = '\\';
        t[k++] = c;
      } else if (c == '\r') {
        t[k++] = '\\';
        t[k++] = 'r';
      } else {
        t[k++] = c;
      }
    }
  }
  b.append(t, k);
}

// Appends a number with at most two decimals, no trailing zeros and one blank after it, so that an
// operator can follow directly: 12.5 gives "12.5 " and -3 gives "-3 ".
void AgregarNumero(QByteArray& b, qreal v) {
  // Anything that would round to zero becomes zero here; otherwise -0.004 would come out as "-0".
  if (std::abs(v) < 0.005) v = 0;
  // Most numbers of a page are far from a half hundredth: rounded in integers they give the same
  // digits as the exact decimal rounding below, at a fraction of its cost.
  if (std::abs(v) < 1e9) {
    const double centesimas = v * 100;
    const double redondeo = std::round(centesimas);
    // Close to a half the product by 100 may have fallen on the wrong side, and std::round takes
    // halves away from zero. 0.125 would give 0.13 here, while the exact rounding below gives
    // 0.12.
    if (std::abs(std::abs(centesimas - redondeo) - 0.5) > 1e-6) {
      char t[32];
      // Digits are laid down from the end of the buffer backwards, so no reversal is needed. For
      // 12.5, `q` is 1250: decimals 50 leave just "5", then come the point, "2" and "1".
      char* fin = t + sizeof t;
      char* p = fin;
      qint64 q = static_cast<qint64>(redondeo);
      const bool negativo = q < 0;
      if (negativo) q = -q;
      const int decimas = int(q % 100);
      q /= 100;
      if (decimas != 0) {
        if (decimas % 10 != 0) *--p = char('0' + decimas % 10);
        *--p = char('0' + decimas / 10);
        *--p = '.';
      }
      // Runs at least once, so that 0.25 keeps the zero before its point.
      do {
        *--p = char('0' + q % 10);
        q /= 10;
      } while (q != 0);
      if (negativo) *--p = '-';
      b.append(p, fin - p);
      b.append(' ');
      return;
    }
  }
  char t[32];
  auto r = std::to_chars(t, t + sizeof t, v, std::chars_format::fixed, 2);
  char* fin = r.ptr;
  while (fin > t && fin[-1] == '0') --fin;
  // The fixed format has two decimals, so stripping zeros stops at the point at the latest:
  // "100.00" becomes "100." and then "100", never "1".
  if (fin > t && fin[-1] == '.') --fin;
  b.append(t, fin - t);
  b.append(' ');
}

} // namespace

// The same digits without the closing blank, for dictionaries and other text put together by hand.
QByteArray Cifra(qreal v) {
  QByteArray b;
  AgregarNumero(b, v);
  b.chop(1);
  return b;
}

namespace {

// Font tables are big-endian. A position past the end reads as 0, so a table that is absent can be
// asked without a check first, and callers choose their own fallback for 0.
quint16 U16(const QByteArray& t, int pos) {
  if (pos + 2 > t.size()) return 0;
  return static_cast<quint16>((uchar(t[pos]) << 8) | uchar(t[pos + 1]));
}
qint16 I16(const QByteArray& t, int pos) { return static_cast<qint16>(U16(t, pos)); }

// A TrueType file made of the tables the font engine gives, for the subsetter.
QByteArray ArchivoTrueType(const QRawFont& f) {
  // The tags are in ascending byte order, as the table directory requires; a new one has to go in
  // at its place.
  static const char* const etiquetas[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                          "hmtx", "loca", "maxp", "name", "post", "prep"};
  QList<QPair<QByteArray, QByteArray>> tablas;
  for (const char* e : etiquetas) {
    QByteArray t = f.fontTable(e);
    // A table the font lacks gets no directory entry, and the count below covers just those
    // present.
    if (!t.isEmpty()) tablas.append({QByteArray(e), t});
  }
  const quint16 n = static_cast<quint16>(tablas.size());
  QByteArray b;
  auto u16 = [&](quint32 v) { b.append(char(v >> 8)).append(char(v)); };
  auto u32 = [&](quint32 v) { u16(v >> 16); u16(v & 0xFFFF); };
  // The directory's search fields come from the largest power of two not above the number of
  // tables. With 13 tables it is 8 and its logarithm 3, so the fields are 128, 3 and 80.
  quint16 potencia = 1, log = 0;
  while (potencia * 2 <= n) potencia *= 2, ++log;
  u32(0x00010000);
  u16(n);
  u16(potencia * 16u);
  u16(log);
  u16(n * 16u - potencia * 16u);
  // Table data starts after the 12-byte header and a 16-byte entry per table: 220 for 13 tables.
  // That is a multiple of four whatever `n` is.
  quint32 desplazamiento = 12 + 16u * n;
  for (const auto& [etiqueta, datos] : tablas) {
    quint32 suma = 0;
    // The checksum runs over whole four-byte words, hence the padded copy. The entry states the
    // unpadded length, while the next offset counts the padding: 54 bytes of data move it by 56.
    QByteArray relleno = datos;
    while (relleno.size() % 4) relleno.append('\0');
    for (qsizetype i = 0; i < relleno.size(); i += 4)
      suma += (quint32(uchar(relleno[i])) << 24) | (quint32(uchar(relleno[i + 1])) << 16) |
              (quint32(uchar(relleno[i + 2])) << 8) | quint32(uchar(relleno[i + 3]));
    b.append(etiqueta);
    u32(suma);
    u32(desplazamiento);
    u32(static_cast<quint32>(datos.size()));
    desplazamiento += static_cast<quint32>(relleno.size());
  }
  for (const auto& t : tablas) {
    // Pads exactly as the offsets above assumed; if the two differed, the entries would point into
    // the wrong table.
    b.append(t.second);
    while (b.size() % 4) b.append('\0');
  }
  return b;
}

// The font reduced to the glyphs used, each keeping its number (the page text names glyphs by it).
QByteArray Subconjunto(const QByteArray& archivo, const std::vector<quint32>& glifos, const QList<uint>& caracteres) {
  // The blob points at the bytes of `archivo` without copying them, so that array has to outlive
  // the face. It does, since the face is released before returning.
  hb_blob_t* blob = hb_blob_create(archivo.constData(), static_cast<unsigned>(archivo.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* cara = hb_face_create(blob, 0);
  // The face holds its own reference to the blob, so this one can be dropped at once.
  hb_blob_destroy(blob);
  QByteArray salida;
  if (hb_subset_input_t* entrada = hb_subset_input_create_or_fail()) {
    hb_set_t* g = hb_subset_input_glyph_set(entrada);
    // Glyph 0, the missing-character glyph, goes in even when no text drew it.
    hb_set_add(g, 0);
    for (quint32 x : glifos) hb_set_add(g, x);
    hb_set_t* u = hb_subset_input_unicode_set(entrada);
    for (uint c : caracteres) hb_set_add(u, c);
    // The page streams are already written with the original glyph numbers and the font maps codes
    // to glyphs one to one, so renumbering would make the pages show other glyphs.
    hb_subset_input_set_flags(entrada, HB_SUBSET_FLAGS_RETAIN_GIDS);
    if (hb_face_t* sub = hb_subset_or_fail(cara, entrada)) {
      hb_blob_t* r = hb_face_reference_blob(sub);
      unsigned largo = 0;
      const char* d = hb_blob_get_data(r, &largo);
      // Copies the bytes out before the blob that owns them is released. If the subset fails, the
      // result stays empty, which EscribirFuente takes as failure.
      salida = QByteArray(d, largo);
      hb_blob_destroy(r);
      hb_face_destroy(sub);
    }
    hb_subset_input_destroy(entrada);
  }
  hb_face_destroy(cara);
  return salida;
}

} // namespace

// One thread that compresses a page's stream while the next page is laid out: one page at a time.
class EscritorPdf::Compresor {
public:
  Compresor() : hilo_([this] { Trabajar(); }) {}
  // Input still waiting is compressed before the thread ends, because Trabajar looks at
  // `hayEntrada_` before it gives up. The lock is released before joining, or the thread could
  // never wake.
  ~Compresor() {
    {
      const std::lock_guard<std::mutex> l(m_);
      fin_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }
  // There is one slot: a second call before the result is collected would replace input or output
  // not yet taken. TerminarPagina keeps to this by writing the pending page first.
  void Enviar(QByteArray datos) {
    {
      const std::lock_guard<std::mutex> l(m_);
      entrada_ = std::move(datos);
      hayEntrada_ = true;
    }
    cv_.notify_all();
  }
  // Waits until the result is there, so it must follow an Enviar; without one it would wait
  // forever. `pendiente_.hay` tells the writer whether there is something to collect.
  QByteArray Recibir() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return haySalida_; });
    haySalida_ = false;
    return std::move(salida_);
  }

private:
  void Trabajar() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      cv_.wait(l, [this] { return hayEntrada_ || fin_; });
      if (!hayEntrada_) return;
      QByteArray datos = std::move(entrada_);
      hayEntrada_ = false;
      // Compression runs unlocked, so the drawing thread is not held up when it sends or asks
      // meanwhile.
      l.unlock();
      QByteArray hecho = Comprimir(datos);
      datos = QByteArray();
      l.lock();
      salida_ = std::move(hecho);
      haySalida_ = true;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  QByteArray entrada_, salida_;
  bool hayEntrada_ = false, haySalida_ = false, fin_ = false;
  std::thread hilo_;  // last: started once the rest is ready
};

// A font in use. The three per-glyph vectors have the same size, and glyph numbers from outside
// are checked against it before indexing.
struct EscritorPdf::FuentePdf {
  QRawFont raw;
  QByteArray nombre;  // resource name
  std::vector<float> avance;      // per glyph, thousandths of the em; < 0 until asked
  // `usado` marks the glyphs drawn, which decide the subset and the widths. `conTexto` marks those
  // with an entry in `unicode`, which spares a hash look-up per glyph drawn.
  std::vector<char> usado, conTexto;
  QHash<quint32, QString> unicode;
};

// A piece of drawing that pages refer to by name before it exists; `pintar` runs once, in Cerrar,
// when things such as the page count are settled.
struct EscritorPdf::Forma {
  int id = 0;
  QByteArray nombre;
  QSizeF tamano;
  std::function<void(EscritorPdf&)> pintar;
};

EscritorPdf::EscritorPdf() = default;
EscritorPdf::~EscritorPdf() = default;

// Reserves a number with -1 as its offset until the object is written. Object `id` has its offset
// in slot `id - 1`.
int EscritorPdf::NuevoObjeto() { return static_cast<int>(desplazamientos_.Agregar(-1) + 1); }

// A failed write doesn't stop the drawing: it is remembered in `fallo_`, and Cerrar gives the
// error at the end.
void EscritorPdf::Escribir(const QByteArray& b) {
  if (archivo_.write(b) != b.size()) fallo_ = true;
  posicion_ += b.size();
}

// Writes the waiting page first, so its objects cannot land inside the one that starts here. For
// that reason the offset is taken after that step, not before.
void EscritorPdf::EmpezarObjeto(int id) {
  if (pendiente_.hay) EscribirPaginaPendiente();
  desplazamientos_.Poner(id - 1, posicion_);
  Escribir(QByteArray::number(id) + " 0 obj\n");
}

// With `comprimir` false the data is already encoded, and `diccionario` has to name its filter
// itself.
void EscritorPdf::EscribirFlujo(int id, const QByteArray& datos, const QByteArray& diccionario, bool comprimir) {
  const QByteArray cuerpo = comprimir ? Comprimir(datos) : datos;
  EmpezarObjeto(id);
  Escribir("<<" + diccionario + (comprimir ? " /Filter /FlateDecode" : "") + " /Length " +
           QByteArray::number(cuerpo.size()) + " >>\nstream\n");
  Escribir(cuerpo);
  Escribir("\nendstream\nendobj\n");
}

bool EscritorPdf::Abrir(const QString& ruta, const QString& creador) {
  archivo_.setFileName(ruta);
  if (!archivo_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  creador_ = creador.toLatin1();
  // The second line is a comment with bytes above 127, the customary sign to other tools that the
  // file is binary.
  Escribir("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // Each page names its parent and its resources, which are written in Cerrar, so both numbers are
  // reserved now.
  idPaginas_ = NuevoObjeto();
  idRecursos_ = NuevoObjeto();
  return true;
}

// `tamano` is in twips, twenty to a point. For a height of 15840 the matrix is "0.05 0 0 -0.05 0
// 792", which takes y 0 to 792, the top of the page, and y 15840 to 0.
void EscritorPdf::NuevaPagina(QSizeF tamano) {
  tamano_ = tamano;
  contenido_.clear();
  contenido_.reserve(64 * 1024);
  enTexto_ = false;
  // A new stream starts from the default graphics state, so the remembered one is dropped. No real
  // font, size or width equals -1, so the first use of each is written out.
  fuenteActual_ = -1, tamanoActual_ = -1, grosorActual_ = -1;
  hayRelleno_ = hayTrazo_ = false;
  // Twips, y downwards, from the top-left corner.
  contenido_ += "0.05 0 0 -0.05 0 " + Cifra(tamano.height() / 20) + " cm\n";
}

void EscritorPdf::TerminarPagina() {
  SalirDeTexto();
  // The compressor holds one page, so the previous one must be collected before this one is sent.
  // The wait happens only if its compression hasn't ended yet.
  if (pendiente_.hay) EscribirPaginaPendiente();
  pendiente_.contenido = NuevoObjeto();
  pendiente_.pagina = NuevoObjeto();
  pendiente_.tamano = tamano_;
  if (!compresor_) compresor_ = std::make_unique<Compresor>();
  compresor_->Enviar(std::move(contenido_));
  pendiente_.hay = true;
  paginas_.Agregar(pendiente_.pagina);
  // Leaves the moved-from buffer definitely empty, which is how Cerrar knows that no page is open.
  contenido_ = QByteArray();
}

void EscritorPdf::EscribirPaginaPendiente() {
  // Cleared before anything else: EmpezarObjeto below would otherwise come back here and wait for
  // a result already taken.
  pendiente_.hay = false;
  const QByteArray cuerpo = compresor_->Recibir();
  const int contenido = pendiente_.contenido, pagina = pendiente_.pagina;
  desplazamientos_.Poner(contenido - 1, posicion_);
  Escribir(QByteArray::number(contenido) + " 0 obj\n");
  Escribir("<< /Filter /FlateDecode /Length " + QByteArray::number(cuerpo.size()) + " >>\nstream\n");
  Escribir(cuerpo);
  Escribir("\nendstream\nendobj\n");
  EmpezarObjeto(pagina);
  // The page box is in points, so 12240 by 15840 twips give 612 by 792. Pages share one resources
  // object, whatever each of them uses.
  Escribir("<< /Type /Page /Parent " + QByteArray::number(idPaginas_) + " 0 R /MediaBox [0 0 " +
           Cifra(pendiente_.tamano.width() / 20) + ' ' + Cifra(pendiente_.tamano.height() / 20) + "] /Resources " +
           QByteArray::number(idRecursos_) + " 0 R /Contents " + QByteArray::number(contenido) + " 0 R >>\nendobj\n");
}

// Paths, images and state saving are not allowed between BT and ET, so the other drawing calls
// come through here first. Runs of text in a row share one text object.
void EscritorPdf::SalirDeTexto() {
  if (!enTexto_) return;
  contenido_ += "ET\n";
  enTexto_ = false;
}

void EscritorPdf::Numero(qreal v) { AgregarNumero(contenido_, v); }

// Writes the colour only when it changes, with fill and stroke remembered apart. The two flags are
// needed because every QRgb value is a possible colour, leaving none to mean "not set".
// Transparency is not carried over.
void EscritorPdf::Color(const QColor& c, bool relleno) {
  const QRgb rgb = c.rgb();
  if (relleno ? (hayRelleno_ && rellenoActual_ == rgb) : (hayTrazo_ && trazoActual_ == rgb)) return;
  Numero(qRed(rgb) / 255.0);
  Numero(qGreen(rgb) / 255.0);
  Numero(qBlue(rgb) / 255.0);
  contenido_ += relleno ? "rg\n" : "RG\n";
  (relleno ? rellenoActual_ : trazoActual_) = rgb;
  (relleno ? hayRelleno_ : hayTrazo_) = true;
}

// Gives the font's index, or -1 when it has no TrueType outlines to embed; that answer is
// remembered too. The key leaves out the size, so one face at several sizes is embedded once.
int EscritorPdf::Fuente(const QRawFont& fuente) {
  const QString clave = fuente.familyName() + u'|' + fuente.styleName() + u'|' + QString::number(fuente.weight()) + u'|' +
                        QString::number(int(fuente.style()));
  const auto i = fuentePorNombre_.constFind(clave);
  if (i != fuentePorNombre_.constEnd()) return *i;
  int indice = -1;
  if (!fuente.fontTable("glyf").isEmpty() && !fuente.fontTable("loca").isEmpty()) {
    auto f = std::make_unique<FuentePdf>();
    f->raw = fuente;
    f->nombre = "F" + QByteArray::number(qulonglong(fuentes_.size()));
    // Glyph count from the `maxp` table; if it can't be read, there is room for every two-byte
    // number.
    const quint16 glifos = U16(fuente.fontTable("maxp"), 4);
    f->avance.assign(glifos ? glifos : 65536, -1.0f);
    f->usado.assign(f->avance.size(), 0);
    f->conTexto.assign(f->avance.size(), 0);
    indice = static_cast<int>(fuentes_.size());
    fuentes_.push_back(std::move(f));
  }
  fuentePorNombre_.insert(clave, indice);
  return indice;
}

// `glifos` must hold one glyph per character of `texto`, a surrogate pair counting as one. The
// first text recorded for a glyph stays.
void EscritorPdf::Caracteres(int fuente, const quint32* glifos, const QString& texto) {
  FuentePdf& f = *fuentes_[size_t(fuente)];
  qsizetype g = 0;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    QString c = texto.mid(i, 1);
    // Takes both halves of a pair and steps over the second: a letter followed by an emoji is
    // three units but reads two glyphs.
    if (texto[i].isHighSurrogate() && i + 1 < texto.size()) c = texto.mid(i++, 2);
    const quint32 id = glifos[g++];
    // Glyph 0 stands for any character the font lacks, so no text can be tied to it.
    if (id && id < f.conTexto.size() && !f.conTexto[id]) {
      f.unicode.insert(id, c);
      f.conTexto[id] = 1;
    }
  }
}

// Draws a run of `n` glyphs. `posiciones`, relative to `origen`, may be null, and the glyphs then
// follow one another by their widths; `caracteres`, when given, has one per glyph. `fuente` must
// be an index that Fuente gave, not its -1.
void EscritorPdf::Glifos(int fuente, qreal tamano, const QColor& color, QPointF origen, const quint32* glifos, int n,
                         const QPointF* posiciones, const QChar* caracteres) {
  if (n <= 0) return;
  FuentePdf& f = *fuentes_[size_t(fuente)];
  if (caracteres)
    for (int i = 0; i < n; ++i) {
      const quint32 g = glifos[i];
      if (g && g < f.conTexto.size() && !f.conTexto[g]) {
        f.unicode.insert(g, QString(caracteres[i]));
        f.conTexto[g] = 1;
      }
    }
  if (!enTexto_) {
    contenido_ += "BT\n";
    enTexto_ = true;
  }
  if (fuente != fuenteActual_ || tamano != tamanoActual_) {
    contenido_ += '/' + f.nombre + ' ';
    Numero(tamano);
    contenido_ += "Tf\n";
    fuenteActual_ = fuente, tamanoActual_ = tamano;
  }
  Color(color, true);
  auto avance = [&](quint32 g) {
    if (g >= f.avance.size()) return 0.0f;
    if (f.avance[g] < 0) {
      QPointF a;
      // Design metrics are free of hinting, so the width holds at any size. An advance of 7.33 at
      // 12 pixels is kept as 610.83 thousandths.
      f.raw.advancesForGlyphIndexes(&g, &a, 1, QRawFont::UseDesignMetrics);
      // To the hundredth the widths array states it in: a reader then advances by it exactly.
      f.avance[g] = static_cast<float>(std::round(a.x() / f.raw.pixelSize() * 100000) / 100);
    }
    return f.avance[g];
  };
  // Text space flipped back upright in the page's y-down space.
  auto colocar = [&](QPointF p) {
    contenido_ += "1 0 0 -1 ";
    Numero(p.x());
    Numero(p.y());
    contenido_ += "Tm\n";
  };
  // Readers place each glyph by the widths of the widths array; where the layout's own position
  // puts a glyph elsewhere, the difference goes before it in the array (thousandths of the text
  // size, positive to the left). A run without positions advances by those widths alone.
  colocar(posiciones ? origen + posiciones[0] : origen);
  contenido_ += "[(";
  if (!posiciones) {
    // Placed by the widths alone, a reader's x is the run's own: nothing to adjust.
    for (int i = 0; i < n; ++i) {
      const quint32 g = glifos[i];
      // Marks the glyph for the subset and, just below, has its width worked out even though it
      // isn't used here: EscribirFuente writes 0 for a width never asked for, and the glyphs would
      // pile up.
      if (g < f.usado.size()) f.usado[g] = 1;
      (void)avance(g);
    }
    GlifosSeguidos(contenido_, glifos, n);
    contenido_ += ")] TJ\n";
    return;
  }
  qreal base = posiciones[0].x();
  const qreal y = posiciones[0].y();
  qreal exacto = 0, lector = 0;  // from the run's start: the layout's x, a reader's x
  for (int i = 0; i < n; ++i) {
    const quint32 g = glifos[i];
    if (posiciones && i > 0) {
      // Adjustments in the array move along the baseline only, so a change of height needs a new
      // text matrix. Both x counts then start again from that glyph.
      if (posiciones[i].y() != y) {
        contenido_ += ")] TJ\n";
        colocar(origen + posiciones[i]);
        contenido_ += "[(";
        base = posiciones[i].x();
        lector = 0;
      }
      exacto = posiciones[i].x() - base;
    }
    // Rounded to the hundredth, as it is written. At size 200, with the reader at 122 and the
    // layout at 120, it is 10, which moves the reader back by 10 * 200 / 1000 = 2.
    const qreal ajuste = std::round((lector - exacto) * 100000 / tamano) / 100;
    if (ajuste != 0) {
      contenido_ += ") ";
      Numero(ajuste);
      contenido_ += '(';
      // Takes off the rounded amount actually written, so what the rounding leaves is made up at
      // the next glyph instead of adding up along the run.
      lector -= ajuste * tamano / 1000;
    }
    if (g < f.usado.size()) f.usado[g] = 1;
    Glifo(contenido_, g);
    const qreal a = avance(g);
    lector += a * tamano / 1000;
    if (!posiciones) exacto += a * tamano / 1000;
  }
  contenido_ += ")] TJ\n";
}

void EscritorPdf::Linea(QPointF a, QPointF b, qreal grosor, const QColor& color) {
  SalirDeTexto();
  if (grosor != grosorActual_) {
    Numero(grosor);
    contenido_ += "w\n";
    grosorActual_ = grosor;
  }
  Color(color, false);
  Numero(a.x());
  Numero(a.y());
  contenido_ += "m ";
  Numero(b.x());
  Numero(b.y());
  contenido_ += "l S\n";
}

void EscritorPdf::RellenarTrazado(const QPainterPath& trazado, const QColor& color) {
  if (trazado.isEmpty()) return;
  SalirDeTexto();
  Color(color, true);
  for (int i = 0; i < trazado.elementCount(); ++i) {
    const QPainterPath::Element e = trazado.elementAt(i);
    Numero(e.x);
    Numero(e.y);
    if (e.type == QPainterPath::MoveToElement) {
      contenido_ += "m\n";
    } else if (e.type == QPainterPath::LineToElement) {
      // Qt stores a curve as three elements in a row: the first control point, already written
      // above, and two more points. All three go before one "c", and the loop skips the two it
      // took.
      contenido_ += "l\n";
    } else if (e.type == QPainterPath::CurveToElement && i + 2 < trazado.elementCount()) {
      for (int k = 1; k <= 2; ++k) {
        Numero(trazado.elementAt(i + k).x);
        Numero(trazado.elementAt(i + k).y);
      }
      contenido_ += "c\n";
      i += 2;
    } else {
      contenido_ += "l\n";
    }
  }
  // The fill rule decides what stays hollow where outlines overlap: "f" goes by winding, "f*" by
  // even and odd.
  contenido_ += trazado.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
}

void EscritorPdf::Rellenar(const QRectF& r, const QColor& color) {
  SalirDeTexto();
  Color(color, true);
  Numero(r.x());
  Numero(r.y());
  Numero(r.width());
  Numero(r.height());
  contenido_ += "re f\n";
}

// Saves the state and clips until the matching Restaurar. What is remembered of font and colours
// stays valid inside, since saving doesn't change the current state.
void EscritorPdf::Recortar(const QRectF& r) {
  SalirDeTexto();
  contenido_ += "q ";
  Numero(r.x());
  Numero(r.y());
  Numero(r.width());
  Numero(r.height());
  // "W n" makes the rectangle the clip without painting it.
  contenido_ += "re W n\n";
}

void EscritorPdf::Restaurar() {
  SalirDeTexto();
  contenido_ += "Q\n";
  // The saved state comes back: what was set inside is no longer known.
  fuenteActual_ = -1, tamanoActual_ = -1, grosorActual_ = -1;
  hayRelleno_ = hayTrazo_ = false;
}

void EscritorPdf::Imagen(const QRectF& destino, const QImage& imagen) {
  if (imagen.isNull() || destino.isEmpty()) return;
  // Copies of an image share their cache key, so they find the object already written. 0 means
  // none, as object numbers start at 1.
  int id = imagenes_.value(imagen.cacheKey(), 0);
  if (!id) {
    // Written once, however many pages show it.
    const bool alfa = imagen.hasAlphaChannel();
    const bool gris = !alfa && imagen.allGray();
    const QByteArray dims = " /Type /XObject /Subtype /Image /Width " + QByteArray::number(imagen.width()) +
                            " /Height " + QByteArray::number(imagen.height()) + " /BitsPerComponent 8";
    int mascara = 0;
    QByteArray pixeles;
    if (gris) {
      const QImage g = imagen.convertToFormat(QImage::Format_Grayscale8);
      pixeles.reserve(qsizetype(g.width()) * g.height());
      // Copied row by row because scan lines are padded to four bytes: a grey row 10 pixels wide
      // takes 12.
      for (int y = 0; y < g.height(); ++y) pixeles.append(reinterpret_cast<const char*>(g.constScanLine(y)), g.width());
    } else {
      const QImage c = imagen.convertToFormat(alfa ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
      QByteArray a;
      pixeles.reserve(qsizetype(c.width()) * c.height() * 3);
      for (int y = 0; y < c.height(); ++y) {
        const uchar* l = c.constScanLine(y);
        if (!alfa) {
          pixeles.append(reinterpret_cast<const char*>(l), c.width() * 3);
          continue;
        }
        // Splits each pixel: the colours go to the image and the alpha to a grey image of the same
        // size, which the first names as its soft mask.
        for (int x = 0; x < c.width(); ++x) {
          pixeles.append(reinterpret_cast<const char*>(l + x * 4), 3);
          a.append(char(l[x * 4 + 3]));
        }
      }
      if (alfa) {
        mascara = NuevoObjeto();
        EscribirFlujo(mascara, a, dims + " /ColorSpace /DeviceGray", true);
      }
    }
    id = NuevoObjeto();
    QByteArray dic = dims + (gris ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB");
    if (mascara) dic += " /SMask " + QByteArray::number(mascara) + " 0 R";
    // A photograph keeps as JPEG when that is smaller than the lossless pixels.
    QByteArray comprimido = Comprimir(pixeles);
    // JPEG has no transparency, and grey images keep their single lossless channel, so just opaque
    // colour images are tried.
    if (!alfa && !gris) {
      QByteArray jpeg;
      QBuffer b(&jpeg);
      b.open(QIODevice::WriteOnly);
      QImageWriter w(&b, "jpeg");
      w.setQuality(94);
      if (w.write(imagen.convertToFormat(QImage::Format_RGB32)) && jpeg.size() < comprimido.size()) {
        EscribirFlujo(id, jpeg, dic + " /Filter /DCTDecode", false);
        // Emptied to show that the object is written; otherwise the same number would be written
        // again below.
        comprimido.clear();
      }
    }
    if (!comprimido.isEmpty()) EscribirFlujo(id, comprimido, dic + " /Filter /FlateDecode", false);
    imagenes_.insert(imagen.cacheKey(), id);
  }
  SalirDeTexto();
  contenido_ += "q ";
  Numero(destino.width());
  contenido_ += "0 0 ";
  // An image fills the unit square with its top row at y 1. In the page's downward space the
  // negative height puts that row at `destino.y()`; a positive one would show the image upside
  // down.
  Numero(-destino.height());
  Numero(destino.x());
  Numero(destino.y() + destino.height());
  contenido_ += "cm /Im" + QByteArray::number(id) + " Do Q\n";
}

// Places a form whose content is painted in Cerrar. Calls with the same key show the same form,
// and the first call's size and `pintar` count. Whatever `pintar` refers to has to live until
// then.
void EscritorPdf::Diferido(const QString& clave, QPointF donde, QSizeF tamano, std::function<void(EscritorPdf&)> pintar) {
  int i = formaPorClave_.value(clave, -1);
  if (i < 0) {
    auto f = std::make_unique<Forma>();
    f->id = NuevoObjeto();
    f->nombre = "Fm" + QByteArray::number(qulonglong(formas_.size()));
    f->tamano = tamano;
    f->pintar = std::move(pintar);
    i = static_cast<int>(formas_.size());
    formas_.push_back(std::move(f));
    formaPorClave_.insert(clave, i);
  }
  SalirDeTexto();
  contenido_ += "q 1 0 0 1 ";
  Numero(donde.x());
  Numero(donde.y());
  contenido_ += "cm /" + formas_[size_t(i)]->nombre + " Do Q\n";
}

// Writes the font file, its descriptor, the CID font, the text map and the font that pages name.
// It has to run after the last glyph is drawn, forms included, since the subset and widths are
// taken from the marks left so far.
bool EscritorPdf::EscribirFuente(FuentePdf& f) {
  std::vector<quint32> usados;
  for (size_t g = 0; g < f.usado.size(); ++g)
    if (f.usado[g]) usados.push_back(static_cast<quint32>(g));
  QList<uint> caracteres;
  for (auto i = f.unicode.cbegin(); i != f.unicode.cend(); ++i)
    for (uint c : i.value().toUcs4()) caracteres << c;
  const QByteArray archivo = Subconjunto(ArchivoTrueType(f.raw), usados, caracteres);
  if (archivo.isEmpty()) return false;

  // A subset is named with a tag of six capitals taken from what it holds.
  const QByteArray huella = QCryptographicHash::hash(QByteArray(f.usado.data(), qsizetype(f.usado.size())),
                                                     QCryptographicHash::Sha1);
  QByteArray etiqueta;
  // The same set of glyphs gives the same tag. A hash byte of 30 gives 30 % 26 = 4, the letter E.
  for (int i = 0; i < 6; ++i) etiqueta += char('A' + uchar(huella[i]) % 26);
  QByteArray base;
  // Only ASCII letters, digits and hyphens stay, so the PDF name needs no escapes: "Times New
  // Roman" in "Bold" becomes "TimesNewRoman-Bold".
  for (QChar c : f.raw.familyName() + u'-' + f.raw.styleName())
    if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')) base += char(c.unicode());
  base = etiqueta + '+' + base;

  const QByteArray head = f.raw.fontTable("head");
  // Units per em from the `head` table, 1000 if it reads as 0. With 2048 units, `mil` turns 1024
  // into 500.
  const double upem = U16(head, 18) ? U16(head, 18) : 1000;
  auto mil = [&](double v) { return Cifra(v * 1000 / upem); };
  const double px = f.raw.pixelSize();

  // The font's horizontal header ascent and descent (what extraction tools take as a line's box),
  // else the engine's.
  const QByteArray hhea = f.raw.fontTable("hhea");
  const QByteArray ascenso = hhea.size() >= 8 ? mil(I16(hhea, 4)) : Cifra(f.raw.ascent() / px * 1000);
  // The table holds the descent as a negative number, the engine as a positive one, hence the sign
  // in the second case.
  const QByteArray descenso = hhea.size() >= 8 ? mil(I16(hhea, 6)) : Cifra(-f.raw.descent() / px * 1000);

  const int idArchivo = NuevoObjeto();
  EscribirFlujo(idArchivo, Comprimir(archivo), " /Length1 " + QByteArray::number(archivo.size()) + " /Filter /FlateDecode",
                false);
  const int idDescriptor = NuevoObjeto();
  EmpezarObjeto(idDescriptor);
  const bool cursiva = f.raw.style() != QFont::StyleNormal;
  Escribir("<< /Type /FontDescriptor /FontName /" + base + " /Flags " + QByteArray::number(cursiva ? 32 + 64 : 32) +
           " /FontBBox [" + mil(I16(head, 36)) + ' ' + mil(I16(head, 38)) + ' ' + mil(I16(head, 40)) + ' ' +
           mil(I16(head, 42)) + "] /ItalicAngle " + (cursiva ? "-12" : "0") + " /Ascent " + ascenso +
           " /Descent " + descenso + " /CapHeight " +
           Cifra(f.raw.capHeight() / px * 1000) + " /StemV 80 /FontFile2 " + QByteArray::number(idArchivo) +
           " 0 R >>\nendobj\n");

  // One entry per glyph used, such as "36 [667 ]". These must be the widths Glifos counted with,
  // because its adjustments assume that a reader advances by them.
  QByteArray anchos = "[";
  for (quint32 g : usados) {
    anchos += QByteArray::number(g) + " [";
    AgregarNumero(anchos, f.avance[g] < 0 ? 0 : f.avance[g]);
    anchos += "] ";
  }
  anchos += ']';
  const int idCid = NuevoObjeto();
  EmpezarObjeto(idCid);
  Escribir("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
           QByteArray::number(idDescriptor) + " 0 R /DW 0 /W " + anchos + " /CIDToGIDMap /Identity >>\nendobj\n");

  // Maps glyph numbers back to characters; without it the text would show but could not be
  // searched or copied.
  QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  QList<quint32> conTexto = f.unicode.keys();
  std::sort(conTexto.begin(), conTexto.end());
  // A block may hold at most 100 entries, so 250 glyphs go out as 100, 100 and 50.
  for (qsizetype i = 0; i < conTexto.size(); i += 100) {
    const qsizetype n = std::min<qsizetype>(100, conTexto.size() - i);
    cmap += QByteArray::number(n) + " beginbfchar\n";
    for (qsizetype k = i; k < i + n; ++k) {
      cmap += '<';
      Hex4(cmap, conTexto[k]);
      cmap += "> <";
      // Goes unit by unit in UTF-16, so a character outside the basic plane gives eight digits.
      for (QChar c : f.unicode.value(conTexto[k])) Hex4(cmap, c.unicode());
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const int idCmap = NuevoObjeto();
  EscribirFlujo(idCmap, cmap, QByteArray(), true);

  const int idFuente = NuevoObjeto();
  EmpezarObjeto(idFuente);
  Escribir("<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [" +
           QByteArray::number(idCid) + " 0 R] /ToUnicode " + QByteArray::number(idCmap) + " 0 R >>\nendobj\n");
  // From here the name is the whole resource entry, such as "F0 12 0 R", which Cerrar copies into
  // the dictionary. Text can no longer be drawn with this font.
  f.nombre = f.nombre + ' ' + QByteArray::number(idFuente) + " 0 R";
  return true;
}

// Finishes the document and closes the file, whether it succeeds or not. `error` may be null;
// otherwise it receives the reason when the result is false.
bool EscritorPdf::Cerrar(QString* error) {
  auto fallar = [&](const QString& motivo) {
    if (error) *error = motivo;
    archivo_.close();
    return false;
  };
  // What is kept of the objects and pages of a long document lives in the temporary folder.
  auto fallarTemporal = [&] {
    const QString motivo = paginas_.Motivo().isEmpty() ? desplazamientos_.Motivo() : paginas_.Motivo();
    return fallar(QStringLiteral("No se pudo escribir en la carpeta temporal: ") + motivo);
  };
  if (!archivo_.isOpen()) return fallar(QStringLiteral("No se pudo escribir el archivo %1").arg(archivo_.fileName()));
  // A page left open is ended here. NuevaPagina starts the buffer with its matrix, so an open page
  // is never empty.
  if (!contenido_.isEmpty()) TerminarPagina();

  // Forms are painted now that what they show is known.
  for (auto& forma : formas_) {
    // Forms use the page buffer and the same drawing calls. This comes before the fonts and
    // resources because painting can bring in new glyphs, fonts or images. `pintar` must not add
    // forms of its own, since this loop is walking their list.
    contenido_.clear();
    enTexto_ = false;
    fuenteActual_ = -1, tamanoActual_ = -1, grosorActual_ = -1;
    hayRelleno_ = hayTrazo_ = false;
    forma->pintar(*this);
    SalirDeTexto();
    EscribirFlujo(forma->id, contenido_,
                  " /Type /XObject /Subtype /Form /BBox [0 0 " + Cifra(forma->tamano.width()) + ' ' +
                      Cifra(forma->tamano.height()) + "] /Resources " + QByteArray::number(idRecursos_) + " 0 R",
                  true);
  }
  contenido_.clear();

  QByteArray recursos = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
  for (auto& f : fuentes_) {
    if (!EscribirFuente(*f)) return fallar(QStringLiteral("No se pudo incrustar la fuente %1").arg(f->raw.familyName()));
    recursos += " /" + f->nombre;
  }
  recursos += " >> /XObject <<";
  for (auto i = imagenes_.cbegin(); i != imagenes_.cend(); ++i)
    recursos += " /Im" + QByteArray::number(i.value()) + ' ' + QByteArray::number(i.value()) + " 0 R";
  for (auto& f : formas_) recursos += " /" + f->nombre + ' ' + QByteArray::number(f->id) + " 0 R";
  recursos += " >> >>";
  EmpezarObjeto(idRecursos_);
  Escribir(recursos + "\nendobj\n");

  // The page list and the table of offsets go out a piece at a time, as they are read back.
  QByteArray pieza;
  pieza.reserve(72 * 1024);
  // Gathers small pieces and writes them in blocks of about 64 KB. What remains at the end is left
  // in `pieza` for the caller to write.
  auto agregar = [&](const QByteArray& b) {
    pieza += b;
    if (pieza.size() >= 64 * 1024) {
      Escribir(pieza);
      // Resizing to 0 keeps the reserved memory for the next block, which clear() would give back.
      pieza.resize(0);
    }
  };
  EmpezarObjeto(idPaginas_);
  Escribir("<< /Type /Pages /Kids [");
  if (!paginas_.Recorrer([&](qint64 p) { agregar(QByteArray::number(p) + " 0 R "); })) return fallarTemporal();
  Escribir(pieza + "] /Count " + QByteArray::number(paginas_.Tamano()) + " >>\nendobj\n");
  pieza.resize(0);
  const int info = NuevoObjeto();
  EmpezarObjeto(info);
  Escribir("<< /Creator (" + creador_ + ") /Producer (" + creador_ + ") >>\nendobj\n");
  const int catalogo = NuevoObjeto();
  EmpezarObjeto(catalogo);
  Escribir("<< /Type /Catalog /Pages " + QByteArray::number(idPaginas_) + " 0 R >>\nendobj\n");

  // The offset table starts here, after the last object. Each number reserved must have been
  // written by now, or its entry would still hold the -1.
  const qint64 xref = posicion_;
  Escribir("xref\n0 " + QByteArray::number(desplazamientos_.Tamano() + 1) + "\n0000000000 65535 f \n");
  // Entries must be exactly 20 bytes, as readers jump to one by its number: ten digits, five
  // digits, a letter, and the blanks and line end. Offset 1234 gives "0000001234 00000 n ".
  if (!desplazamientos_.Recorrer([&](qint64 d) { agregar(QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n"); }))
    return fallarTemporal();
  Escribir(pieza);
  Escribir("trailer\n<< /Size " + QByteArray::number(desplazamientos_.Tamano() + 1) + " /Root " +
           QByteArray::number(catalogo) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n");
  // Forces out what is still buffered, so that a full disk is noticed before success is returned.
  if (!archivo_.flush()) fallo_ = true;
  archivo_.close();
  if (fallo_) return fallar(QStringLiteral("No se pudo escribir el archivo %1").arg(archivo_.fileName()));
  return true;
}

} // namespace Reportes
