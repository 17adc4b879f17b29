#pragma once
#include "core/Mensajes.h"

#include <deque>
#include <functional>
#include <vector>

// A dialog layer for tests: records every dialog shown and answers from a script.
// Installs itself while it lives.
class MensajesGuion final : public Mensajes {
public:
  enum class Tipo { Mensaje, Entrada, AbrirArchivo, GuardarArchivo, Carpeta };
  struct Dialogo {
    Tipo tipo;
    Icono icono;
    QString titulo;
    QString texto;
    Botones botones;
  };

  MensajesGuion();
  ~MensajesGuion() override;
  MensajesGuion(const MensajesGuion&) = delete;
  MensajesGuion& operator=(const MensajesGuion&) = delete;

  // Answers, used in order; a dialog with no answer left gets its negative answer
  // (Aceptar for a plain box, No/Cancelar for a question, nothing for an input or file dialog).
  void Responder(Respuesta r) { respuestas_.push_back(r); }
  void ResponderTexto(const QString& t) { textos_.push_back(t); }

  // Called with each dialog as it is shown, before it is answered (a test can look at windows then).
  std::function<void(const Dialogo&)> alMostrar;

  const std::vector<Dialogo>& Mostrados() const { return mostrados_; }
  // Texts of the dialogs shown, in order.
  QStringList Textos() const;
  void Limpiar() { mostrados_.clear(); }

  // Progress boxes of long tasks, kept apart from the boxes above: each one shown, and how many
  // times it was moved on.
  struct ProgresoMostrado {
    QString titulo, texto;
    int avances = 0;
    bool cancelado = false;
    qint64 hecho = 0, total = 0;  // as the last step told them
  };
  // Called at each step of a progress box, before it is answered (a test can look at the data then).
  std::function<void(const ProgresoMostrado&)> alAvanzar;
  const std::vector<ProgresoMostrado>& Progresos() const { return progresos_; }
  // The next progress box shown is cancelled at its `avance`-th move (from 1); boxes beyond the
  // script run to their end.
  void CancelarProgresoEn(int avance) { cancelaciones_.push_back(avance); }

  Respuesta Mostrar(Icono icono, const QString& titulo, const QString& texto, Botones botones) override;
  std::optional<QString> Entrada(const QString& titulo, const QString& texto, const QString& inicial) override;
  QString AbrirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro) override;
  QString GuardarArchivo(const QString& titulo, const QString& archivo, const QString& filtro) override;
  QString SeleccionarCarpeta(const QString& titulo, const QString& inicial) override;
  std::unique_ptr<Progreso> MostrarProgreso(const QString& titulo, const QString& texto) override;

private:
  void Registrar(Tipo tipo, Icono icono, const QString& titulo, const QString& texto, Botones botones);
  std::optional<QString> SiguienteTexto();

  std::vector<Dialogo> mostrados_;
  std::deque<Respuesta> respuestas_;
  std::deque<QString> textos_;
  std::vector<ProgresoMostrado> progresos_;
  std::deque<int> cancelaciones_;
};
