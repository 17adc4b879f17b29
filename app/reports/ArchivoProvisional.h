#pragma once
#include <QString>

namespace Reportes {

// An output file written beside its target under a name of its own, which takes the target's
// place only once it is complete: a failed output leaves no partial file at the target and never
// loses the file it would have replaced. The file is removed unless it was put in place.
class ArchivoProvisional {
public:
  explicit ArchivoProvisional(const QString& destino);
  ~ArchivoProvisional();
  ArchivoProvisional(const ArchivoProvisional&) = delete;
  ArchivoProvisional& operator=(const ArchivoProvisional&) = delete;

  // Where to write; empty when no file could be made in the target's folder.
  const QString& Ruta() const { return ruta_; }
  // Puts the file in the target's place (an existing target keeps its permissions); false with
  // `error` set when it could not.
  bool Confirmar(QString* error = nullptr);

private:
  QString destino_, ruta_;
};

} // namespace Reportes
