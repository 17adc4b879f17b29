#include "support/MensajesGuion.h"

MensajesGuion::MensajesGuion() { EstablecerDialogos(this); }

MensajesGuion::~MensajesGuion() {
  if (DialogosInstalados() == this) EstablecerDialogos(nullptr);
}

QStringList MensajesGuion::Textos() const {
  QStringList r;
  for (const auto& d : mostrados_) r << d.texto;
  return r;
}

void MensajesGuion::Registrar(Tipo tipo, Icono icono, const QString& titulo, const QString& texto,
                              Botones botones) {
  mostrados_.push_back({tipo, icono, titulo, texto, botones});
  if (alMostrar) alMostrar(mostrados_.back());
}

std::optional<QString> MensajesGuion::SiguienteTexto() {
  if (textos_.empty()) return std::nullopt;
  QString t = textos_.front();
  textos_.pop_front();
  return t;
}

Mensajes::Respuesta MensajesGuion::Mostrar(Icono icono, const QString& titulo, const QString& texto,
                                          Botones botones) {
  Registrar(Tipo::Mensaje, icono, titulo, texto, botones);
  if (!respuestas_.empty()) {
    const Respuesta r = respuestas_.front();
    respuestas_.pop_front();
    return r;
  }
  switch (botones) {
  case Botones::Aceptar: return Respuesta::Aceptar;
  case Botones::AceptarCancelar: return Respuesta::Cancelar;
  case Botones::SiNo:
  case Botones::SiNoCancelar: return Respuesta::No;
  }
  return Respuesta::Cancelar;
}

std::optional<QString> MensajesGuion::Entrada(const QString& titulo, const QString& texto, const QString&) {
  Registrar(Tipo::Entrada, Icono::Ninguno, titulo, texto, Botones::AceptarCancelar);
  return SiguienteTexto();
}

QString MensajesGuion::AbrirArchivo(const QString& titulo, const QString& carpeta, const QString&) {
  Registrar(Tipo::AbrirArchivo, Icono::Ninguno, titulo, carpeta, Botones::AceptarCancelar);
  return SiguienteTexto().value_or(QString());
}

QString MensajesGuion::GuardarArchivo(const QString& titulo, const QString& archivo, const QString&) {
  Registrar(Tipo::GuardarArchivo, Icono::Ninguno, titulo, archivo, Botones::AceptarCancelar);
  return SiguienteTexto().value_or(QString());
}

QString MensajesGuion::SeleccionarCarpeta(const QString& titulo, const QString& inicial) {
  Registrar(Tipo::Carpeta, Icono::Ninguno, titulo, inicial, Botones::AceptarCancelar);
  return SiguienteTexto().value_or(QString());
}
