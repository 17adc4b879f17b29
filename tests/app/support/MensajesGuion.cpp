/*
 * Each message, input, file and folder dialog is first logged by Registrar, which also runs the
 * hook, and only then takes its answer from the front of a queue, so an answer queued inside the
 * hook can still serve that same dialog. Input, file and folder dialogs share one text queue, so
 * their answers must be queued in the order the dialogs appear. Progress boxes bypass Registrar
 * and have their own list and queue.
 */
#include "support/MensajesGuion.h"

MensajesGuion::MensajesGuion() { EstablecerDialogos(this); }

MensajesGuion::~MensajesGuion() {
  // If another dialog layer was installed meanwhile, it stays in place.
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
  // nullopt means the queue ran out; a queued empty text is still an answer. Entrada keeps that
  // difference, while the file and folder dialogs return an empty string for both.
  if (textos_.empty()) return std::nullopt;
  QString t = textos_.front();
  textos_.pop_front();
  return t;
}

Mensajes::Respuesta MensajesGuion::Mostrar(Icono icono, const QString& titulo, const QString& texto,
                                          Botones botones) {
  Registrar(Tipo::Mensaje, icono, titulo, texto, botones);
  // A queued answer is returned whatever buttons the box offers.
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
  // The starting folder is logged as the dialog's text, so Textos() lists it.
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

namespace {

class ProgresoGuion final : public Mensajes::Progreso {
public:
  ProgresoGuion(std::vector<MensajesGuion::ProgresoMostrado>& lista, size_t indice, int cancelarEn,
                const std::function<void(const MensajesGuion::ProgresoMostrado&)>& alAvanzar)
      : lista_(lista), indice_(indice), cancelarEn_(cancelarEn), alAvanzar_(alAvanzar) {}
  bool Avanzar(qint64 hecho, qint64 total) override {
    // Looked up by index at each step, because a later box can make the vector reallocate.
    auto& p = lista_[indice_];
    ++p.avances;
    p.hecho = hecho;
    p.total = total;
    if (alAvanzar_) alAvanzar_(p);
    // With cancelarEn_ at 3, steps 1 and 2 return true, and step 3 and later ones return false.
    if (cancelarEn_ > 0 && p.avances >= cancelarEn_) p.cancelado = true;
    return !p.cancelado;
  }

private:
  std::vector<MensajesGuion::ProgresoMostrado>& lista_;
  size_t indice_;
  int cancelarEn_;
  const std::function<void(const MensajesGuion::ProgresoMostrado&)>& alAvanzar_;
};

} // namespace

std::unique_ptr<Mensajes::Progreso> MensajesGuion::MostrarProgreso(const QString& titulo, const QString& texto) {
  // 0 never cancels, so a queued 0 lets one box finish before the next entry applies.
  int cancelarEn = 0;
  if (!cancelaciones_.empty()) {
    cancelarEn = cancelaciones_.front();
    cancelaciones_.pop_front();
  }
  progresos_.push_back({titulo, texto, 0, false});
  return std::make_unique<ProgresoGuion>(progresos_, progresos_.size() - 1, cancelarEn, alAvanzar);
}
