#pragma once
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class EsperaDeApertura;
class UnTrabajo;

// Start-up of the program and the globals it sets.

// The working issuer database's path; final once start-up has chosen it.
extern QString RutaBD;
// The title that start-up gives TituloSistema (the dialog layer's title, core/Mensajes.h).
QString TituloDelSistema();

// The lock that keeps a second copy of the program from running; none when one already runs.
std::unique_ptr<QLockFile> ObtenerInstanciaUnica();

// Chooses RutaBD from the database list file. `mostrarSeleccion` shows the start-up choice
// window modally (it sets RutaBD when the user chooses). False when the program must end.
bool SeleccionarBaseInicial(const std::function<void()>& mostrarSeleccion);
// Temporary folder, cleanup of temporary files and the configuration load. False when the
// configuration could not be read: nothing may work on its defaults.
bool Inicializar();
// The start-up up to the login: the single instance is checked by the caller, which keeps the
// lock. Chooses RutaBD, creates GestorBD, sets TituloSistema, runs Inicializar and then every
// task registered with AlAbrirLaBase. False when the program must end.
bool PrepararInicio(const std::function<void()>& mostrarSeleccion);

// The start under way, for its scope (from the first look at the file to the main window's first
// reads): another program's lock is waited for 15 s in all, wherever the start meets it, and told
// in one box; once that wait is spent, every later read of the start gives up at once and the
// start ends. Nested ones join the outermost.
class UnInicio {
public:
  UnInicio();
  ~UnInicio();
  UnInicio(const UnInicio&) = delete;
  UnInicio& operator=(const UnInicio&) = delete;
  // Whether the start under way met the file held past its wait, and must end (none: false).
  static bool Detenido();

private:
  std::unique_ptr<EsperaDeApertura> espera_;
  std::unique_ptr<UnTrabajo> trabajo_;
};

// Registers a task that start-up runs once the working database is open (the layers above
// register theirs, e.g. settling stamping attempts cut short), in the order registered.
void AlAbrirLaBase(std::function<void()> tarea);
