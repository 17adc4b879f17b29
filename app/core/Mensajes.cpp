#include "core/Mensajes.h"

#include <cstdio>
#include <cstdlib>

QString TituloSistema;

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

} // namespace

Mensajes& Dialogos() { return actual ? *actual : consola; }

void EstablecerDialogos(Mensajes* m) { actual = m; }

void TerminarPrograma(int codigo) {
  if (terminacion) terminacion(codigo);
  std::fflush(nullptr);
  std::_Exit(codigo);
}

void EstablecerTerminacion(std::function<void(int)> manejador) { terminacion = std::move(manejador); }
