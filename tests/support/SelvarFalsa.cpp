// A stand-in for libselvar.so with the same exports, for tests of the program's callers.
// Driven by the environment, read at every call:
//   SELVAR_FALSA_REGISTRO  file that gets one line per call: "name|arg|arg" (and "cargada" at load)
//   SELVAR_FALSA_CODIGO    result of the job exports (default 0)
//   SELVAR_FALSA_ERROR, SELVAR_FALSA_ERROREXT, SELVAR_FALSA_CADENA, SELVAR_FALSA_SELLO
//                          the texts the job leaves (getters and Ext buffers)
//   SELVAR_FALSA_AVISO     when set, every job shows the wait notice with this text and closes it
//   SELVAR_FALSA_ESPERA    milliseconds each job lasts; a job that starts while another runs
//                          writes "concurrente" to the register, as the real library would break
// The Ext buffers follow the library's contract: the limit comes from the buffer's place
// (16000, 1024, 200, 5000), the four header bytes are only written, with the length.
// Built a second time with SELVAR_FALSA_SIN_SELLO to lack the export SelloDigital.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#define EXPORTAR extern "C" __attribute__((visibility("default")))

namespace {

std::string g_error, g_errorExt, g_cadena, g_sello;
void (*g_aviso)(int, const char*, void*) = nullptr;
void* g_datos = nullptr;

std::string Variable(const char* nombre, const char* omision = "") {
  const char* valor = std::getenv(nombre);
  return valor ? valor : omision;
}

void Registrar(const std::string& linea) {
  const std::string ruta = Variable("SELVAR_FALSA_REGISTRO");
  if (ruta.empty()) return;
  std::ofstream(ruta, std::ios::app) << linea << "\n";
}

std::string Arg(const char* texto) { return texto ? texto : "(null)"; }

std::atomic<int> g_enCurso{0};

std::uint8_t Job(const std::string& llamada) {
  if (g_enCurso.fetch_add(1) != 0) Registrar("concurrente");
  Registrar(llamada);
  const int espera = std::atoi(Variable("SELVAR_FALSA_ESPERA", "0").c_str());
  if (espera > 0) std::this_thread::sleep_for(std::chrono::milliseconds(espera));
  g_error = Variable("SELVAR_FALSA_ERROR");
  g_errorExt = Variable("SELVAR_FALSA_ERROREXT");
  g_cadena = Variable("SELVAR_FALSA_CADENA");
  g_sello = Variable("SELVAR_FALSA_SELLO");
  const std::string aviso = Variable("SELVAR_FALSA_AVISO");
  if (!aviso.empty() && g_aviso) {
    g_aviso(1, aviso.c_str(), g_datos);
    g_aviso(0, "", g_datos);
  }
  g_enCurso.fetch_sub(1);
  return static_cast<std::uint8_t>(std::atoi(Variable("SELVAR_FALSA_CODIGO", "0").c_str()));
}

void Copiar(char* buffer, const std::string& texto, std::size_t limite) {
  if (!buffer) return;
  std::size_t largo = std::min(texto.size(), limite - 1);
  // Never half a UTF-8 character.
  while (largo < texto.size() && largo > 0 && (static_cast<unsigned char>(texto[largo]) & 0xC0) == 0x80) --largo;
  std::memcpy(buffer, texto.data(), largo);
  buffer[largo] = '\0';
  auto* palabra = reinterpret_cast<unsigned char*>(buffer) - 4;
  for (int i = 0; i < 4; ++i) palabra[i] = static_cast<unsigned char>(largo >> (8 * i));
}

void CopiarTodo(char* cadena, char* sello, char* error, char* errorExt) {
  Copiar(cadena, g_cadena, 16000);
  Copiar(sello, g_sello, 1024);
  Copiar(error, g_error, 200);
  Copiar(errorExt, g_errorExt, 5000);
}

__attribute__((constructor)) void AlCargar() { Registrar("cargada"); }

}  // namespace

EXPORTAR std::uint8_t GeneraCFD(const char* ruta, const char* clave) {
  return Job("GeneraCFD|" + Arg(ruta) + "|" + Arg(clave));
}
EXPORTAR std::uint8_t GeneraCFDExt(const char* ruta, const char* clave, char* c, char* s, char* e, char* x) {
  const std::uint8_t r = Job("GeneraCFDExt|" + Arg(ruta) + "|" + Arg(clave));
  CopiarTodo(c, s, e, x);
  return r;
}
EXPORTAR std::uint8_t GeneraCFD2(const char* a, const char* b) {
  Registrar("GeneraCFD2|" + Arg(a) + "|" + Arg(b));
  return 7;
}
EXPORTAR std::uint8_t TimbrarCFD(const char* ruta) { return Job("TimbrarCFD|" + Arg(ruta)); }
EXPORTAR std::uint8_t TimbrarCFDExt(const char* ruta, char* c, char* s, char* e, char* x) {
  const std::uint8_t r = Job("TimbrarCFDExt|" + Arg(ruta));
  CopiarTodo(c, s, e, x);
  return r;
}
EXPORTAR std::uint8_t CancelarCFD(const char* ruta) { return Job("CancelarCFD|" + Arg(ruta)); }
EXPORTAR std::uint8_t CancelarCFDExt(const char* ruta, char* e, char* x) {
  const std::uint8_t r = Job("CancelarCFDExt|" + Arg(ruta));
  CopiarTodo(nullptr, nullptr, e, x);
  return r;
}
EXPORTAR std::uint8_t RecuperaAcuseCancelacion(const char* ruta) {
  return Job("RecuperaAcuseCancelacion|" + Arg(ruta));
}
EXPORTAR std::uint8_t ConsultaSaldo(const char* ruta) { return Job("ConsultaSaldo|" + Arg(ruta)); }
EXPORTAR std::uint8_t RecuperarCFD(const char* ruta) { return Job("RecuperarCFD|" + Arg(ruta)); }
EXPORTAR const char* SelvarVersion() {
  Registrar("SelvarVersion");
  return "Selvar falsa";
}
EXPORTAR std::uint8_t PruebaClaveDeLlavePrivada(const char* ruta, const char* clave) {
  Registrar("PruebaClaveDeLlavePrivada|" + Arg(ruta) + "|" + Arg(clave));
  return Variable("SELVAR_FALSA_CODIGO", "0") == "1" ? 1 : 0;
}
EXPORTAR const char* GetError() { return g_error.c_str(); }
EXPORTAR const char* GetErrorExt() { return g_errorExt.c_str(); }
EXPORTAR const char* CadenaOriginal() { return g_cadena.c_str(); }
#ifndef SELVAR_FALSA_SIN_SELLO
EXPORTAR const char* SelloDigital() { return g_sello.c_str(); }
#endif
EXPORTAR void SelvarRegistrarAviso(void (*aviso)(int, const char*, void*), void* datos) {
  Registrar("SelvarRegistrarAviso");
  g_aviso = aviso;
  g_datos = datos;
}
