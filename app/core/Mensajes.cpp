/*
 * Puts one forwarding object in front of whichever dialog layer is installed, with a
 * standard-error layer behind it when there is none. Boxes with a single Aceptar button can be
 * diverted on the way: the innermost gatherer takes them first, otherwise a queue does while the
 * hold count is above zero. The queue is emptied when that count returns to zero, or just before
 * the program ends. Everything else passes straight to the layer, and all of this state is global
 * to the program.
 */
#include "core/Mensajes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

QString TituloSistema;

namespace {
class ProgresoSinCaja final : public Mensajes::Progreso {
public:
  // Reporting true each time means a task that checks for cancellation runs to its end.
  bool Avanzar(qint64, qint64) override { return true; }
};
} // namespace

std::unique_ptr<Mensajes::Progreso> Mensajes::MostrarProgreso(const QString&, const QString&) {
  return std::make_unique<ProgresoSinCaja>();
}

namespace {

class MensajesConsola final : public Mensajes {
public:
  Respuesta Mostrar(Icono, const QString& titulo, const QString& texto, Botones botones) override {
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(titulo), qUtf8Printable(texto));
    switch (botones) {
    case Botones::Aceptar: return Respuesta::Aceptar;
    case Botones::AceptarCancelar: return Respuesta::Cancelar;
    case Botones::SiNo:
    case Botones::SiNoCancelar: return Respuesta::No;
    }
    // Reached only if `botones` holds a value outside the enumerators.
    return Respuesta::Cancelar;
  }
  std::optional<QString> Entrada(const QString&, const QString&, const QString&) override { return std::nullopt; }
  QString AbrirArchivo(const QString&, const QString&, const QString&) override { return {}; }
  QString GuardarArchivo(const QString&, const QString&, const QString&) override { return {}; }
  QString SeleccionarCarpeta(const QString&, const QString&) override { return {}; }
};

MensajesConsola consola;
Mensajes* actual = nullptr;
std::function<void(int)> terminacion;

Mensajes& Actual() { return actual ? *actual : consola; }

struct Retenido {
  Mensajes::Icono icono;
  QString titulo, texto;
};
// A count rather than a flag, so nested holds release the queue only when the last one ends.
int retenciones = 0;
std::vector<Retenido> retenidos;

ReunirMensajes* reunidor = nullptr;

void MostrarRetenidos() {
  // Each box is copied and removed before it is told, so a nested call cannot show it twice, and
  // boxes queued meanwhile are picked up by the same loop.
  while (!retenidos.empty()) {
    const Retenido r = retenidos.front();
    retenidos.erase(retenidos.begin());
    // Goes to the layer directly, not through Dialogos(): at program end a hold may still be
    // alive, and the box would be queued again without end.
    if (reunidor)
      reunidor->Agregar(r.texto);
    else
      Actual().Mostrar(r.icono, r.titulo, r.texto, Mensajes::Botones::Aceptar);
  }
}

// The layer the program talks to: the current one, with plain boxes held back while asked.
class Retenedor final : public Mensajes {
public:
  Respuesta Mostrar(Icono icono, const QString& titulo, const QString& texto, Botones botones) override {
    // Gathered first: its caller tells it in a box of its own, held back or not as that one is.
    if (reunidor && botones == Botones::Aceptar) {
      reunidor->Agregar(texto);
      return Respuesta::Aceptar;
    }
    if (retenciones > 0 && botones == Botones::Aceptar) {
      // The caller gets Aceptar before the box has been seen.
      retenidos.push_back({icono, titulo, texto});
      return Respuesta::Aceptar;
    }
    return Actual().Mostrar(icono, titulo, texto, botones);
  }
  std::optional<QString> Entrada(const QString& titulo, const QString& texto, const QString& inicial) override {
    return Actual().Entrada(titulo, texto, inicial);
  }
  QString AbrirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro) override {
    return Actual().AbrirArchivo(titulo, carpeta, filtro);
  }
  QString GuardarArchivo(const QString& titulo, const QString& archivo, const QString& filtro) override {
    return Actual().GuardarArchivo(titulo, archivo, filtro);
  }
  QString SeleccionarCarpeta(const QString& titulo, const QString& inicial) override {
    return Actual().SeleccionarCarpeta(titulo, inicial);
  }
  std::unique_ptr<Progreso> MostrarProgreso(const QString& titulo, const QString& texto) override {
    return Actual().MostrarProgreso(titulo, texto);
  }
};

Retenedor retenedor;

} // namespace

// The same object whatever layer is installed, so a kept reference follows later changes of layer.
Mensajes& Dialogos() { return retenedor; }

RetenerMensajes::RetenerMensajes() { ++retenciones; }

RetenerMensajes::~RetenerMensajes() {
  if (--retenciones == 0) MostrarRetenidos();
}

bool MensajesRetenidos() { return retenciones > 0; }

ReunirMensajes::ReunirMensajes() : anterior_(reunidor) { reunidor = this; }

// Restoring the previous one makes a chain, which needs gatherers to end in the reverse order of
// their creation.
ReunirMensajes::~ReunirMensajes() { reunidor = anterior_; }

ReunirMensajes* ReunirMensajes::Actual() { return reunidor; }

// `m` must outlive its use here and must not be the object Dialogos() returns, which would then
// forward to itself endlessly.
void EstablecerDialogos(Mensajes* m) { actual = m; }

Mensajes* DialogosInstalados() { return actual; }

void TerminarPrograma(int codigo) {
  // What was held back is told before the end.
  MostrarRetenidos();
  if (terminacion) terminacion(codigo);
  // _Exit runs no destructors or exit handlers and need not flush streams, so pending output is
  // written first. This point is also reached if the handler returns.
  std::fflush(nullptr);
  std::_Exit(codigo);
}

void EstablecerTerminacion(std::function<void(int)> manejador) { terminacion = std::move(manejador); }
