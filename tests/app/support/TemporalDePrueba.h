#pragma once
// The program's temporary folder for a test's while: the one QUENTA_TEMP names, put back after.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

class TemporalDePrueba {
public:
  enum class Como {
    Carpeta,         // a folder at `ruta` (made when first asked for)
    ArchivoEnMedio,  // a file made at `ruta` stands where the folder should be
  };
  explicit TemporalDePrueba(const QString& ruta, Como como = Como::Carpeta)
      : antes_(qgetenv("QUENTA_TEMP")), habia_(qEnvironmentVariableIsSet("QUENTA_TEMP")) {
    if (como == Como::ArchivoEnMedio) {
      QFile archivo(ruta);
      hecho_ = archivo.open(QIODevice::WriteOnly);
    }
    qputenv("QUENTA_TEMP", QFile::encodeName(ruta));
  }
  ~TemporalDePrueba() {
    if (habia_) qputenv("QUENTA_TEMP", antes_);
    else qunsetenv("QUENTA_TEMP");
  }
  TemporalDePrueba(const TemporalDePrueba&) = delete;
  TemporalDePrueba& operator=(const TemporalDePrueba&) = delete;
  // The file in the way could be made (Como::ArchivoEnMedio).
  bool Hecho() const { return hecho_; }

private:
  QByteArray antes_;
  bool habia_;
  bool hecho_ = true;
};
