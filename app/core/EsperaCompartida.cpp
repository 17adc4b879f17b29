#include "core/VersionDeBase.h"

#include "core/Reloj.h"

#include <QDateTime>
#include <mutex>

// The waits on a file another program holds, apart from the upgrade's code so that the data layer
// alone links them.

namespace {

constexpr int kEsperaMaxima = 15000;

// The one wait of an opening (EsperaDeApertura), shared by the upgrade's thread and the caller's.
struct Compartida {
  std::mutex m;
  int niveles = 0;
  EsperaPorOtroPrograma::Cuenta cuenta;
};
Compartida& EsperaCompartida() {
  static Compartida c;
  return c;
}

}  // namespace

bool EsperaPorOtroPrograma::Contar(Cuenta& c, int veces) {
  // Spent: given up at once, without another reading of the clock.
  if (c.agotada) return false;
  const QDateTime ahora = Ahora();
  // Each wait counts from its own first attempt: the work between two waits is no waiting.
  if (veces > 0 && c.ultima.isValid()) c.transcurrido += qMax<qint64>(0, c.ultima.msecsTo(ahora));
  c.ultima = ahora;
  if (c.transcurrido >= kEsperaMaxima) {
    c.agotada = true;
    return false;
  }
  return true;
}

int EsperaDeApertura::ContarSiEnCurso(int veces) {
  Compartida& c = EsperaCompartida();
  const std::lock_guard<std::mutex> candado(c.m);
  if (c.niveles == 0) return -1;
  return EsperaPorOtroPrograma::Contar(c.cuenta, veces) ? 1 : 0;
}

EsperaDeApertura::EsperaDeApertura() {
  Compartida& c = EsperaCompartida();
  const std::lock_guard<std::mutex> candado(c.m);
  if (c.niveles++ == 0) c.cuenta = EsperaPorOtroPrograma::Cuenta();
}

EsperaDeApertura::~EsperaDeApertura() {
  Compartida& c = EsperaCompartida();
  const std::lock_guard<std::mutex> candado(c.m);
  --c.niveles;
}

bool EsperaDeApertura::EnCurso() {
  Compartida& c = EsperaCompartida();
  const std::lock_guard<std::mutex> candado(c.m);
  return c.niveles > 0;
}

bool EsperaDeApertura::Agotada() {
  Compartida& c = EsperaCompartida();
  const std::lock_guard<std::mutex> candado(c.m);
  return c.niveles > 0 && c.cuenta.agotada;
}

bool EsperaDeApertura::SeguirEsperando(int veces) { return ContarSiEnCurso(veces) > 0; }

QString TextoBaseOcupada(const QString& ruta) {
  return QStringLiteral("Otro programa está grabando en la base de datos %1 y no deja leerla. Espere unos segundos y "
                        "vuelva a abrirla; la base de datos no se modificó.")
      .arg(ruta);
}
