#pragma once
#include "core/Mensajes.h"

#include <QDateTime>
#include <QString>
#include <memory>

// Work whose length follows the data (a report's rows or sums over years of sales), done in
// bounded steps between which no statement is held. Past two seconds by the program's clock it
// shows its progress box; from then on each step lets events run and may be cancelled. A task
// begun while another lives is part of it: one box, one Cancelar for both.
class TareaLarga {
public:
  TareaLarga(const QString& titulo, const QString& texto);
  ~TareaLarga();
  TareaLarga(const TareaLarga&) = delete;
  TareaLarga& operator=(const TareaLarga&) = delete;

  // After each step: `hecho` of `total` (0: not known). False once the task was cancelled, and
  // from then on.
  bool Paso(qint64 hecho, qint64 total);
  bool Cancelada() const;
  // Whether its box is shown: its steps let events run.
  bool ConCaja() const;

  // The task under way (the outermost alive), nullptr when none.
  static TareaLarga* Actual();

  static constexpr qint64 kMsAntesDeMostrar = 2000;

private:
  TareaLarga* exterior_;
  QString titulo_, texto_;
  QDateTime inicio_;
  std::unique_ptr<Mensajes::Progreso> caja_;
  bool cancelada_ = false;
};

// A step of the task under way, when there is one; true when there is none.
bool PasoDeTarea(qint64 hecho, qint64 total);
// Whether the task under way shows its box (its steps let events run).
bool TareaConCaja();
