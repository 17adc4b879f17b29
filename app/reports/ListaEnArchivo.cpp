/*
 * Keeps a growing list of 64-bit numbers with only its tail in memory: full blocks of kTramo
 * values go to a temporary file, created at the first spill, and enArchivo_ counts the values
 * already there. Indexes below it are read and written in the file, the rest in tramo_. The first
 * failure leaves its reason in motivo_, after which reads, walks and file writes are refused.
 */
#include "reports/ListaEnArchivo.h"

#include "core/General.h"

#include <QTemporaryFile>

namespace Reportes {

// Destroying the QTemporaryFile also deletes it from disk, its default behaviour.
ListaEnArchivo::~ListaEnArchivo() = default;

bool ListaEnArchivo::Fallar() {
  motivo_ = archivo_->fileName() + QStringLiteral(": ") + archivo_->errorString();
  return false;
}

bool ListaEnArchivo::Guardar(qint64 indice, const qint64* valores, qint64 n) {
  if (!motivo_.isEmpty()) return false;
  if (!archivo_) {
    const QString carpeta = CarpetaTemporal.isEmpty() ? ObtenerCarpetaTemporal(&motivo_) : CarpetaTemporal;
    if (carpeta.isEmpty()) {
      if (motivo_.isEmpty()) motivo_ = QStringLiteral("no hay carpeta temporal");
      return false;
    }
    auto t = std::make_unique<QTemporaryFile>(carpeta + QLatin1Char('/') + prefijo_ + QStringLiteral("-XXXXXX"));
    if (!t->open()) {
      motivo_ = carpeta + QStringLiteral(": ") + t->errorString();
      return false;
    }
    archivo_ = std::move(t);
  }
  const qint64 bytes = n * qint64(sizeof(qint64));
  // Values sit at eight bytes each, so index 5 starts at byte 40.
  if (!archivo_->seek(indice * qint64(sizeof(qint64))) ||
      archivo_->write(reinterpret_cast<const char*>(valores), bytes) != bytes)
    return Fallar();
  return true;
}

qint64 ListaEnArchivo::Agregar(qint64 valor) {
  if (static_cast<qint64>(tramo_.size()) == kTramo) {
    // The result can be ignored: a failure stays in motivo_, and later reads return false.
    Guardar(enArchivo_, tramo_.data(), kTramo);
    enArchivo_ += kTramo;
    tramo_.clear();
  }
  if (tramo_.capacity() < size_t(kTramo)) tramo_.reserve(size_t(kTramo));
  tramo_.push_back(valor);
  return Tamano() - 1;
}

// The index must already exist, since no range check is made here.
void ListaEnArchivo::Poner(qint64 indice, qint64 valor) {
  if (indice >= enArchivo_) tramo_[size_t(indice - enArchivo_)] = valor;
  else Guardar(indice, &valor, 1);  // an object begun long after its number was taken
}

bool ListaEnArchivo::Valor(qint64 indice, qint64& valor) {
  if (!motivo_.isEmpty() || indice < 0 || indice >= Tamano()) return false;
  if (indice >= enArchivo_) {
    valor = tramo_[size_t(indice - enArchivo_)];
    return true;
  }
  // Flushing first makes a failed buffered write show up before the read.
  if (!archivo_->flush() || !archivo_->seek(indice * qint64(sizeof(qint64))) ||
      archivo_->read(reinterpret_cast<char*>(&valor), qint64(sizeof(qint64))) != qint64(sizeof(qint64)))
    return Fallar();
  return true;
}

// `cada` must not touch this list, as moving the file position would upset the sequential reads.
// On false it may already have received some values.
bool ListaEnArchivo::Recorrer(const std::function<void(qint64)>& cada) {
  if (!motivo_.isEmpty()) return false;
  if (enArchivo_ > 0) {
    if (!archivo_->flush() || !archivo_->seek(0)) return Fallar();
    std::vector<qint64> leidos(static_cast<size_t>(kTramo));
    for (qint64 desde = 0; desde < enArchivo_; desde += kTramo) {
      const qint64 bytes = kTramo * qint64(sizeof(qint64));
      if (archivo_->read(reinterpret_cast<char*>(leidos.data()), bytes) != bytes) return Fallar();
      for (qint64 v : leidos) cada(v);
    }
  }
  for (qint64 v : tramo_) cada(v);
  return true;
}

} // namespace Reportes
