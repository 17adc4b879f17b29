#include "platform/LectorJet.h"

#include <QFile>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <mdbtools.h>

namespace {

// The header page: a signature, the Jet version, then a region masked with RC4 (fixed key) that
// holds the database password and, in Jet 4, the creation date that masks the password again.
constexpr int kVersion = 0x14;
constexpr int kInicioMascara = 0x18;
constexpr int kClave = 0x42;
constexpr int kFechaCreacion = 0x72;
constexpr unsigned char kLlaveRc4[] = {0xc7, 0xda, 0x39, 0x6b};

void Rc4(unsigned char* datos, int largo) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + kLlaveRc4[i % 4]) & 255;
    std::swap(s[i], s[j]);
  }
  for (int n = 0, i = 0, j = 0; n < largo; ++n) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    datos[n] ^= s[(s[i] + s[j]) & 255];
  }
}

bool EsCabeceraJet(const QByteArray& p) {
  static const char kFirma[] = "\x00\x01\x00\x00Standard Jet DB";
  return p.size() >= 0x80 + kInicioMascara && std::memcmp(p.constData(), kFirma, sizeof kFirma - 1) == 0 &&
         (p[kVersion] == 0 || p[kVersion] == 1);
}

// Days since 1899-12-30 with the time of day as the fraction, as Jet stores dates.
QDateTime FechaJet(double dias) {
  if (!std::isfinite(dias) || std::fabs(dias) > 3.0e6) return {};
  const double entero = std::trunc(dias);
  const double fraccion = std::fabs(dias - entero);
  qint64 segundos = std::llround(fraccion * 86400.0);
  qint64 dia = static_cast<qint64>(entero);
  if (segundos >= 86400) {
    segundos -= 86400;
    dia += 1;
  }
  const QDate fecha = QDate(1899, 12, 30).addDays(dia);
  return QDateTime(fecha, QTime(0, 0).addSecs(static_cast<int>(segundos)));
}

QString Desde(const char* texto) { return QString::fromUtf8(texto); }

} // namespace

struct LectorJet::Datos {
  MdbHandle* mdb = nullptr;
  ~Datos() {
    if (mdb) mdb_close(mdb);
  }
};

LectorJet::LectorJet(std::unique_ptr<Datos> d) : d_(std::move(d)) {}
LectorJet::~LectorJet() = default;

std::optional<QString> LectorJet::ClaveDeCabecera(const QByteArray& pagina) {
  if (!EsCabeceraJet(pagina)) return std::nullopt;
  const bool jet4 = pagina[kVersion] == 1;
  QByteArray p = pagina.left(0x100);
  Rc4(reinterpret_cast<unsigned char*>(p.data()) + kInicioMascara, jet4 ? 128 : 126);
  QByteArray clave = p.mid(kClave, jet4 ? 40 : 20);
  if (!jet4) {
    const int fin = clave.indexOf('\0');
    QStringDecoder ansi("Windows-1252");
    return QString(ansi(fin < 0 ? clave : clave.left(fin)));
  }
  double creacion = 0;
  std::memcpy(&creacion, p.constData() + kFechaCreacion, sizeof creacion);
  if (!std::isfinite(creacion) || std::fabs(creacion) > 2147483647.0) return std::nullopt;
  const auto mascara = static_cast<qint32>(creacion);
  unsigned char m[4];
  for (int i = 0; i < 4; ++i) m[i] = static_cast<unsigned char>((static_cast<quint32>(mascara) >> (8 * i)) & 0xff);
  for (int i = 0; i < clave.size(); ++i) clave[i] = static_cast<char>(clave[i] ^ m[i % 4]);
  QString texto;
  for (int i = 0; i + 1 < clave.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(clave[i]) |
                                             (static_cast<unsigned char>(clave[i + 1]) << 8));
    if (c == 0) break;
    texto += QChar(c);
  }
  return texto;
}

std::unique_ptr<LectorJet> LectorJet::Abrir(const QString& ruta, const QString& clave, QString& error) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("No se pudo abrir el archivo ") + ruta + QStringLiteral(": ") + f.errorString();
    return nullptr;
  }
  const QByteArray cabecera = f.read(4096);
  const qint64 tamano = f.size();
  f.close();
  const std::optional<QString> guardada = ClaveDeCabecera(cabecera);
  if (!guardada) {
    error = QStringLiteral("El archivo ") + ruta + QStringLiteral(" no es una base de datos de Access (Jet 3 o Jet 4).");
    return nullptr;
  }
  const qint64 pagina = cabecera[kVersion] == 1 ? 4096 : 2048;
  if (tamano < 2 * pagina || tamano % pagina != 0) {
    error = QStringLiteral("El archivo ") + ruta + QStringLiteral(" está incompleto o dañado.");
    return nullptr;
  }
  if (!guardada->isEmpty() && *guardada != clave) {
    error = QStringLiteral("La contraseña de la base de datos ") + ruta + QStringLiteral(" no es la esperada.");
    return nullptr;
  }
  auto d = std::make_unique<Datos>();
  // Read-only: libmdb opens for writing only when asked to.
  d->mdb = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
  if (!d->mdb || !mdb_read_catalog(d->mdb, MDB_TABLE)) {
    error = QStringLiteral("No se pudo leer el catálogo de la base de datos ") + ruta + QStringLiteral(".");
    return nullptr;
  }
  return std::unique_ptr<LectorJet>(new LectorJet(std::move(d)));
}

QStringList LectorJet::Tablas() {
  QStringList tablas;
  for (unsigned int i = 0; i < d_->mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d_->mdb->catalog, i));
    if (e->object_type == MDB_TABLE && mdb_is_user_table(e)) tablas << Desde(e->object_name);
  }
  return tablas;
}

namespace {

// One field of the row just cracked, as the type its column declares.
ValorFuente Convertir(MdbHandle* mdb, const MdbColumn* col, const MdbField& f) {
  if (col->col_type == MDB_BOOL) return ValorFuente::DeBooleano(!f.is_null);
  if (f.is_null) return ValorFuente::Nulo();
  void* pg = mdb->pg_buf;
  const int at = f.start;
  switch (col->col_type) {
  case MDB_BYTE:
    return ValorFuente::DeEntero(static_cast<unsigned char>(mdb->pg_buf[at]));
  case MDB_INT:
    return ValorFuente::DeEntero(static_cast<qint16>(mdb_get_int16(pg, at)));
  case MDB_LONGINT:
    return ValorFuente::DeEntero(static_cast<qint32>(mdb_get_int32(pg, at)));
  case MDB_MONEY: {
    qint64 v = 0;
    std::memcpy(&v, mdb->pg_buf + at, sizeof v);  // little-endian ten-thousandths, as we store them
    return ValorFuente::DeImporte(v);
  }
  case MDB_FLOAT:
    return ValorFuente::DeReal(static_cast<double>(mdb_get_single(pg, at)));
  case MDB_DOUBLE:
    return ValorFuente::DeReal(mdb_get_double(pg, at));
  case MDB_DATETIME: {
    const QDateTime fecha = FechaJet(mdb_get_double(pg, at));
    return fecha.isValid() ? ValorFuente::DeFecha(fecha) : ValorFuente::Nulo();
  }
  case MDB_NUMERIC: {
    // A sign byte, then a 128-bit magnitude as four little-endian 32-bit words, most significant
    // word first; the column's scale places the decimal point.
    if (f.siz < 17) return ValorFuente::Nulo();
    const auto* b = reinterpret_cast<const unsigned char*>(mdb->pg_buf) + at;
    unsigned __int128 m = 0;
    for (int w = 0; w < 4; ++w) {
      quint32 palabra = 0;
      for (int k = 3; k >= 0; --k) palabra = (palabra << 8) | b[1 + 4 * w + k];
      m = (m << 32) | palabra;
    }
    const bool negativo = (b[0] & 0x80) != 0;
    // libmdb's precision and scale fields come swapped in some versions; the scale is never the
    // larger of the two.
    const int escala = std::clamp(std::min(col->col_scale, col->col_prec), 0, 38);
    if (escala == 0 && m <= static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()))
      return ValorFuente::DeEntero(negativo ? -static_cast<qint64>(m) : static_cast<qint64>(m));
    QString digitos;
    do {
      digitos.prepend(QChar(u'0' + static_cast<int>(m % 10)));
      m /= 10;
    } while (m != 0);
    while (digitos.size() <= escala) digitos.prepend(u'0');
    if (escala > 0) digitos.insert(digitos.size() - escala, u'.');
    return ValorFuente::DeReal((negativo ? -1.0 : 1.0) * digitos.toDouble());
  }
  case MDB_TEXT:
  case MDB_MEMO:
  case MDB_REPID: {
    if (f.siz == 0) return ValorFuente::DeTexto(QString());
    char* t = mdb_col_to_string(mdb, mdb->pg_buf, at, col->col_type, f.siz);
    QString texto = t ? QString::fromUtf8(t) : QString();
    g_free(t);
    return ValorFuente::DeTexto(texto);
  }
  default:
    return ValorFuente::Nulo();  // OLE objects and binary data are never imported
  }
}

} // namespace

bool LectorJet::Leer(const QString& tabla, const QStringList& columnas, TablaFuente& resultado, QString& error) {
  resultado = {};
  MdbCatalogEntry* entrada = nullptr;
  for (unsigned int i = 0; i < d_->mdb->num_catalog && !entrada; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d_->mdb->catalog, i));
    if (e->object_type == MDB_TABLE && mdb_is_user_table(e) &&
        Desde(e->object_name).compare(tabla, Qt::CaseInsensitive) == 0)
      entrada = e;
  }
  if (!entrada) {
    error = QStringLiteral("La base de datos no tiene la tabla ") + tabla + QStringLiteral(".");
    return false;
  }
  MdbTableDef* t = mdb_read_table(entrada);
  if (!t) {
    error = QStringLiteral("No se pudo leer la tabla ") + tabla + QStringLiteral(".");
    return false;
  }
  struct Liberar {
    MdbTableDef* t;
    ~Liberar() { mdb_free_tabledef(t); }
  } liberar{t};
  if (!mdb_read_columns(t)) {
    error = QStringLiteral("No se pudieron leer las columnas de la tabla ") + tabla + QStringLiteral(".");
    return false;
  }
  // Which table column each asked column is.
  std::vector<int> indices;
  if (columnas.isEmpty()) {
    for (unsigned int c = 0; c < t->num_cols; ++c) {
      indices.push_back(static_cast<int>(c));
      resultado.columnas << Desde(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c))->name);
    }
  } else {
    for (const QString& nombre : columnas) {
      int encontrada = -1;
      for (unsigned int c = 0; c < t->num_cols && encontrada < 0; ++c)
        if (Desde(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c))->name).compare(nombre, Qt::CaseInsensitive) == 0)
          encontrada = static_cast<int>(c);
      if (encontrada < 0) {
        error = QStringLiteral("La tabla ") + tabla + QStringLiteral(" no tiene la columna ") + nombre + QStringLiteral(".");
        return false;
      }
      indices.push_back(encontrada);
      resultado.columnas << nombre;
    }
  }
  std::vector<int> posicion(t->num_cols, -1);  // table column -> position in the asked list
  for (size_t i = 0; i < indices.size(); ++i) posicion[static_cast<size_t>(indices[i])] = static_cast<int>(i);

  std::vector<MdbField> campos(std::max<unsigned int>(t->num_cols, 1) + 1);
  mdb_rewind_table(t);
  while (mdb_fetch_row(t)) {
    // The row just read is the one before cur_row on the page now in pg_buf: crack it again to
    // see the raw values and which are Null.
    int inicio = 0;
    size_t largo = 0;
    if (t->cur_row == 0 || mdb_find_row(d_->mdb, static_cast<int>(t->cur_row) - 1, &inicio, &largo) != 0) {
      error = QStringLiteral("No se pudo leer una fila de la tabla ") + tabla + QStringLiteral(".");
      return false;
    }
    const int n = mdb_crack_row(t, inicio, largo, campos.data());
    std::vector<ValorFuente> fila(indices.size());
    for (int i = 0; i < n && i < static_cast<int>(campos.size()); ++i) {
      const int c = campos[static_cast<size_t>(i)].colnum;
      if (c < 0 || c >= static_cast<int>(t->num_cols) || posicion[static_cast<size_t>(c)] < 0) continue;
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
      fila[static_cast<size_t>(posicion[static_cast<size_t>(c)])] = Convertir(d_->mdb, col, campos[static_cast<size_t>(i)]);
    }
    resultado.filas.push_back(std::move(fila));
  }
  return true;
}
