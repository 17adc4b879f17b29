#pragma once
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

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
// Temporary folder, cleanup of temporary files and the configuration load.
void Inicializar();
// The start-up up to the login: the single instance is checked by the caller, which keeps the
// lock. Chooses RutaBD, creates GestorBD, sets TituloSistema, runs Inicializar and then every
// task registered with AlAbrirLaBase. False when the program must end.
bool PrepararInicio(const std::function<void()>& mostrarSeleccion);

// Registers a task that start-up runs once the working database is open (the layers above
// register theirs, e.g. settling stamping attempts cut short), in the order registered.
void AlAbrirLaBase(std::function<void()> tarea);
