#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Every message box, question, input box, file and folder dialog of the program goes through
// the one current `Mensajes`: the Qt dialogs in the program, a scripted one in tests.
class Mensajes {
public:
  enum class Icono { Ninguno, Informacion, Exclamacion, Critico, Pregunta };
  enum class Botones { Aceptar, AceptarCancelar, SiNo, SiNoCancelar };
  enum class Respuesta { Aceptar, Cancelar, Si, No };

  virtual ~Mensajes() = default;

  // A message box; returns the button pressed (closing the box counts as Cancelar or No).
  virtual Respuesta Mostrar(Icono icono, const QString& titulo, const QString& texto,
                            Botones botones = Botones::Aceptar) = 0;
  // An input box; nothing when cancelled.
  virtual std::optional<QString> Entrada(const QString& titulo, const QString& texto,
                                         const QString& inicial = {}) = 0;
  // File dialogs; the empty text when cancelled. `filtro` as Qt writes it ("XML (*.xml)").
  virtual QString AbrirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro) = 0;
  virtual QString GuardarArchivo(const QString& titulo, const QString& archivo, const QString& filtro) = 0;
  // Folder dialog; the empty text when cancelled.
  virtual QString SeleccionarCarpeta(const QString& titulo, const QString& inicial = {}) = 0;

  // The box of a long task: its text, a bar and Cancelar; the program takes no other input while
  // it is shown. Avanzar moves the bar (`total` 0: not known), lets events run and gives false
  // once Cancelar was pressed. The box closes when the object ends.
  class Progreso {
  public:
    virtual ~Progreso() = default;
    virtual bool Avanzar(qint64 hecho, qint64 total) = 0;
  };
  // Without a layer of its own the task runs to its end with no box.
  virtual std::unique_ptr<Progreso> MostrarProgreso(const QString& titulo, const QString& texto);
};

// The current dialog layer. Until one is installed, messages go to standard error and every
// question is answered with its negative button.
Mensajes& Dialogos();
// Installs `m` (not owned; nullptr restores the standard-error fallback).
void EstablecerDialogos(Mensajes* m);
// The layer installed, nullptr when none (Dialogos() passes through it).
Mensajes* DialogosInstalados();

// While one lives, plain boxes (a single Aceptar button: they only inform) wait, in order, until
// the last one ends. A write transaction or a lock between processes holds one, so that no other
// clerk waits for a box a person leaves open. Questions and file dialogs need their answer and
// are shown at once.
class RetenerMensajes {
public:
  RetenerMensajes();
  ~RetenerMensajes();
  RetenerMensajes(const RetenerMensajes&) = delete;
  RetenerMensajes& operator=(const RetenerMensajes&) = delete;
};
// Whether plain boxes are being held back now.
bool MensajesRetenidos();

// While one lives, plain boxes raised (also while others are held back, and held ones let go
// meanwhile) are gathered here instead: the caller says what they mean in a box of its own, so one
// fault gives one box. Questions and file dialogs are shown as always. The innermost one gathers.
class ReunirMensajes {
public:
  ReunirMensajes();
  ~ReunirMensajes();
  ReunirMensajes(const ReunirMensajes&) = delete;
  ReunirMensajes& operator=(const ReunirMensajes&) = delete;
  // The texts gathered so far, in order.
  const QStringList& Textos() const { return textos_; }
  // The innermost one alive, nullptr when none.
  static ReunirMensajes* Actual();
  void Agregar(const QString& texto) { textos_ << texto; }

private:
  QStringList textos_;
  ReunirMensajes* anterior_;
};

// The title of the program's boxes; empty until start-up sets it (boxes shown before carry no title).
extern QString TituloSistema;

// Ends the program at once: no window's closing handler runs. The data layer ends the program
// through here (MsgFatal), never through start-up code.
[[noreturn]] void TerminarPrograma(int codigo);
// Tests replace the ending (their handler must not return: it throws to the test).
void EstablecerTerminacion(std::function<void(int)> manejador);

// Shorthands for the common boxes.
inline void MsgInformacion(const QString& texto, const QString& titulo) {
  Dialogos().Mostrar(Mensajes::Icono::Informacion, titulo, texto);
}
inline void MsgCritico(const QString& texto, const QString& titulo) {
  Dialogos().Mostrar(Mensajes::Icono::Critico, titulo, texto);
}
inline void MsgExclamacion(const QString& texto, const QString& titulo) {
  Dialogos().Mostrar(Mensajes::Icono::Exclamacion, titulo, texto);
}
// A fault the program cannot go on after: the critical box, then TerminarPrograma(1).
[[noreturn]] inline void MsgFatal(const QString& texto, const QString& titulo) {
  MsgCritico(texto, titulo);
  TerminarPrograma(1);
}
// A Yes/No question with the question icon; true for Yes.
inline bool MsgPregunta(const QString& texto, const QString& titulo) {
  return Dialogos().Mostrar(Mensajes::Icono::Pregunta, titulo, texto, Mensajes::Botones::SiNo) ==
         Mensajes::Respuesta::Si;
}
