#pragma once
// Numbers kept in a temporary file but for the latest stretch of them: years of sales are
// hundreds of thousands of objects and pages, and what is kept for each must not grow the process
// with them. The file lives in the program's private temporary folder, unnamed where the system
// allows it, and goes with the list.
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Reportes {

class ListaEnArchivo {
public:
  // `prefijo` names the temporary file, should it be left behind.
  explicit ListaEnArchivo(QString prefijo) : prefijo_(std::move(prefijo)) {}
  ~ListaEnArchivo();
  ListaEnArchivo(const ListaEnArchivo&) = delete;
  ListaEnArchivo& operator=(const ListaEnArchivo&) = delete;

  // Its index.
  qint64 Agregar(qint64 valor);
  void Poner(qint64 indice, qint64 valor);
  qint64 Tamano() const { return enArchivo_ + static_cast<qint64>(tramo_.size()); }
  // The number at `indice` (0 <= indice < Tamano()); false when the temporary file failed.
  bool Valor(qint64 indice, qint64& valor);
  // Each number in order; false when the temporary file failed.
  bool Recorrer(const std::function<void(qint64)>& cada);
  // Why the temporary file failed; empty while it has not.
  const QString& Motivo() const { return motivo_; }

  // What is kept in memory: the latest numbers.
  static constexpr qint64 kTramo = 8192;

private:
  bool Guardar(qint64 indice, const qint64* valores, qint64 n);
  bool Fallar();
  QString prefijo_;
  std::vector<qint64> tramo_;  // indices enArchivo_ onwards
  qint64 enArchivo_ = 0;
  std::unique_ptr<QFile> archivo_;  // opened at the first stretch that leaves memory
  QString motivo_;
};

} // namespace Reportes
