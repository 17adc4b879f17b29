#include "core/TareaLarga.h"

#include "core/Reloj.h"

namespace {
TareaLarga* enCurso = nullptr;
}

TareaLarga::TareaLarga(const QString& titulo, const QString& texto)
    : exterior_(enCurso), titulo_(titulo), texto_(texto), inicio_(Ahora()) {
  if (!exterior_) enCurso = this;
}

TareaLarga::~TareaLarga() {
  if (enCurso == this) enCurso = nullptr;
}

TareaLarga* TareaLarga::Actual() { return enCurso; }

bool TareaLarga::Paso(qint64 hecho, qint64 total) {
  if (exterior_) return exterior_->Paso(hecho, total);
  if (cancelada_) return false;
  if (!caja_) {
    if (inicio_.msecsTo(Ahora()) < kMsAntesDeMostrar) return true;
    caja_ = Dialogos().MostrarProgreso(titulo_, texto_);
  }
  if (!caja_->Avanzar(hecho, total)) cancelada_ = true;
  return !cancelada_;
}

bool TareaLarga::Cancelada() const { return exterior_ ? exterior_->Cancelada() : cancelada_; }

bool TareaLarga::ConCaja() const { return exterior_ ? exterior_->ConCaja() : caja_ != nullptr; }

bool TareaConCaja() { return TareaLarga::Actual() && TareaLarga::Actual()->ConCaja(); }

bool PasoDeTarea(qint64 hecho, qint64 total) {
  TareaLarga* t = TareaLarga::Actual();
  return t ? t->Paso(hecho, total) : true;
}
