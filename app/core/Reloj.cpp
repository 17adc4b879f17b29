#include "core/Reloj.h"

namespace {
std::function<QDateTime()>& Reloj() {
  static std::function<QDateTime()> reloj;
  return reloj;
}
} // namespace

QDateTime Ahora() { return Reloj() ? Reloj()() : QDateTime::currentDateTime(); }

QDateTime Hoy() { return QDateTime(Ahora().date(), QTime(0, 0)); }

void FijarReloj(std::function<QDateTime()> reloj) { Reloj() = std::move(reloj); }
