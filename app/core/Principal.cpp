#include "core/Principal.h"

#include "core/ArchivosINI.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/VersionDeBase.h"
#include "platform/Carpetas.h"

#include <vector>

QString RutaBD;

QString TituloDelSistema() { return TituloAplicacion(); }

std::unique_ptr<QLockFile> ObtenerInstanciaUnica() {
  auto lock = std::make_unique<QLockFile>(Carpetas::Datos() + QStringLiteral("/quenta.lock"));
  // A lock left by a copy that crashed is taken over once its process is gone.
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

namespace {

// Starts over with the default list and its database.
bool UsarListaPorDefecto(const QString& lista) {
  CrearListaDeBasesPorDefecto(lista);
  RutaBD = BaseDeDatosPorDefecto();
  return true;
}

} // namespace

bool SeleccionarBaseInicial(const std::function<void()>& mostrarSeleccion) {
  const QString lista = ArchivoListaDeBases();
  if (!ExisteArchivo(lista)) {
    return UsarListaPorDefecto(lista);
  }
  const QString contenido = LeerArchivo(lista);
  QString sinBlancos = contenido;
  while (sinBlancos.startsWith(u' ')) sinBlancos.remove(0, 1);
  while (sinBlancos.endsWith(u' ')) sinBlancos.chop(1);
  if (sinBlancos.isEmpty()) {
    MsgInformacion(QStringLiteral("Archivo Valdura.Ini sin datos."), QString());
    return UsarListaPorDefecto(lista);
  }
  if (ContarLineas(lista) != 1) {
    RutaBD.clear();
    if (mostrarSeleccion) mostrarSeleccion();
    if (RutaBD.trimmed().isEmpty()) {
      MsgInformacion(QStringLiteral("Debe seleccionar una base de datos para iniciar su sesión de trabajo"), QString());
      return false;
    }
    return true;
  }
  QString ruta = contenido;
  ruta.remove(QStringLiteral("\r\n"));
  ruta.remove(u'\n');
  if (!ExisteArchivo(ruta)) {
    MsgCritico(QStringLiteral("No existe el archivo %1.").arg(ruta), QString());
    return UsarListaPorDefecto(lista);
  }
  switch (ProbarBase(ruta)) {
  case PruebaDeBase::Valida: break;
  case PruebaDeBase::NoValida:
    MsgCritico(QStringLiteral("El archivo %1 no es una base de datos válida de Korvex CFDI - Tresval").arg(ruta),
               QString());
    return UsarListaPorDefecto(lista);
  case PruebaDeBase::Rechazada:
    // A good database that cannot be used now (its box said why and what to do): the list keeps
    // it for the next start, and this one ends.
    return false;
  }
  RutaBD = ruta;
  return true;
}

namespace {
std::vector<std::function<void()>>& TareasAlAbrir() {
  static std::vector<std::function<void()>> tareas;
  return tareas;
}
}  // namespace

bool Inicializar() {
  QString motivo;
  CarpetaTemporal = ObtenerCarpetaTemporal(&motivo);
  // Without it nothing can be generated or stamped: the user learns why at once.
  if (CarpetaTemporal.isEmpty()) MsgCritico(motivo, TituloSistema);
  BorrarArchivosTemporales();
  return CargarConfiguracion();
}

namespace {
int& NivelesDeInicio() {
  static int niveles = 0;
  return niveles;
}
}  // namespace

UnInicio::UnInicio() {
  if (NivelesDeInicio()++ > 0) return;
  espera_ = std::make_unique<EsperaDeApertura>();
  trabajo_ = std::make_unique<UnTrabajo>();
}

UnInicio::~UnInicio() {
  trabajo_.reset();
  espera_.reset();
  --NivelesDeInicio();
}

bool UnInicio::Detenido() {
  return NivelesDeInicio() > 0 && (UnTrabajo::EsperaVencida() || EsperaDeApertura::Agotada());
}

bool PrepararInicio(const std::function<void()>& mostrarSeleccion) {
  // One wait for another program that holds the file, from the first look at it to the last read
  // of the start: a file held throughout is told in one box, 15 s after the first attempt, and the
  // start ends there instead of meeting it at every read that follows.
  const UnInicio inicio;
  if (!SeleccionarBaseInicial(mostrarSeleccion)) return false;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  TituloSistema = TituloDelSistema();
  const bool abierta = GestorBD->AbrirConexion();
  GestorBD->CerrarConexion();
  if (!abierta || UnInicio::Detenido()) return false;
  // Settings or counts the start could not read are never worked on as their defaults.
  if (!Inicializar() || UnInicio::Detenido()) return false;
  for (const auto& tarea : TareasAlAbrir()) {
    tarea();
    if (UnInicio::Detenido()) return false;
  }
  CambiosDeDocumentos::Instancia().VigilarArchivo(RutaBD);
  return true;
}

void AlAbrirLaBase(std::function<void()> tarea) { TareasAlAbrir().push_back(std::move(tarea)); }
