#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QFormLayout;
class QGridLayout;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class Usuarios;

// The base of every maintenance window: one record at a time of one table, walked in Id order,
// found through the search window, created, edited, saved and deleted through one record object.
// Navigation, modes, permission, confirmations and messages live here; a window adds its fields
// and its rules.
//
// How a window is built on it (frmABM_Medidas is the shortest example):
//
//   class frmABM_Medidas : public FormularioABMDe<Medidas> {   // R() is the Medidas object
//     frmABM_Medidas(QWidget* padre = nullptr)
//         : FormularioABMDe<Medidas>({.nombre = QStringLiteral("frmABM_Medidas"), .titulo = ...,
//                                     .ancho = 6435, .alto = 2940,
//                                     .permiso = nullptr /* or &Usuarios::Abm_Clientes */}, padre) {
//       // label + box: label name, caption, box name, most characters
//       txtCodigo_ = AgregarCampo({"lblCodigo", QStringLiteral("Código"), "txtCodigo", 50});
//       txtMedida_ = AgregarCampo({"lblMedida", QStringLiteral("Medida"), "txtMedida", 255});
//     }
//     void MostrarDatos() override { txtCodigo_->setText(R().codigo()); ... }   // record -> boxes
//     void CopiarAlRegistro() override { R().setcodigo(txtCodigo_->text()); ... } // boxes -> record
//     bool ValidarDatos() override {                  // checks in order; the first failure
//       if (txtCodigo_->text().trimmed().isEmpty())   // shows its message, focuses the box
//         return Rechazar(txtCodigo_, 6);              // and gives false
//       return true;
//     }
//     Busqueda DatosDeBusqueda() const override {      // the record class's named query
//       return {QStringLiteral("Búsqueda de Medidas"), Medidas::ConsultaDeBusqueda(),
//               {QStringLiteral("Codigo"), QStringLiteral("Unidad de Medida")}, {1500, 100}};
//     }
//   };
//
// Optional steps: Preparar (once at load), Proponer (a new record's defaults and focus), AlEditar
// (after "&Editar"), PuedeEliminarse, DespuesDeGrabar, BotonPropio (buttons 11 to 15), and for
// windows that go further (the sale window): PuedeEditarse, ConfirmarEliminacion, GrabarRegistro,
// AlActivar, PrimeraCarga.
// Fields in a grid or on a tab page: AgregarCampo(campo, Lugar{grid, row, column, span}); other
// controls than text boxes: AgregarCampo<QComboBox>(campo). A slot of the window's own that
// reaches the database (a box's leave handler, a grid click) runs its work through Ejecutar, so
// it cannot run twice at once while the data layer lets events run.
//
// Buttons: the array cmdboton (object names cmdboton_0 .. cmdboton_15), named by Boton. The window
// is in edit mode exactly while Aceptar is enabled. A control whose "tag" property is "NO" stays
// enabled in both modes; a label tagged "NoBorrar" (every AgregarCampo label) keeps its text when
// the window is cleared. The window loads (first record, or the empty-table state) the first time
// it is shown, and tests its permission each time its child window becomes the active one of the
// main window's area.
class FormularioABM : public QWidget {
  Q_OBJECT
public:
  // The indexes of cmdboton, the same in every window.
  enum class Boton : int {
    Primero,
    Anterior,
    Siguiente,
    Ultimo,
    Buscar,
    Nuevo,
    Editar,
    Eliminar,
    Aceptar,
    Cancelar,
    Salir,
    Propio1, // the window's own, when it has them
    Propio2,
    Propio3,
    Propio4,
    Propio5,
  };

  // The flag of the logged-in user that lets a user open the window.
  using Permiso = qint32 (Usuarios::*)() const;

  struct Diseno {
    QString nombre = {};     // object name ("frmABM_Medidas")
    QString titulo = {};     // caption
    int ancho = 0, alto = 0; // outer size in twips
    Permiso permiso = nullptr;
    QStringList propios = {}; // captions of buttons Propio1 to Propio5, if the window has them
    QStringList ayudas = {};  // tool tips of buttons Buscar to Salir, then the own ones (may be empty)
  };

  ~FormularioABM() override;

  bool EnEdicion() const;
  // The button, or nullptr for an own button the window lacks.
  QPushButton* cmdboton(Boton boton) const;

protected:
  struct Busqueda {
    QString titulo;
    Consulta consulta; // the record class's named search query
    QStringList titulos;
    std::vector<int> anchos;
  };

  // A labelled field: the label's object name and caption, the control's object name, and for
  // a text box its most characters (0: no limit).
  struct Campo {
    const char* etiqueta;
    QString texto;
    const char* nombre;
    int largo = 0;
  };
  // Where a field goes: by default the next row of the data area's form layout; with a grid,
  // the label at (fila, columna) and the control right of it over `columnas` grid columns; with
  // a form layout of a tab page, its next row.
  struct Lugar {
    QGridLayout* grilla = nullptr;
    int fila = 0, columna = 0, columnas = 1;
    QFormLayout* formulario = nullptr;
  };

  FormularioABM(const Diseno& diseno, QWidget* padre);

  // Where the window's data controls go (a plain widget; AgregarCampo gives it a form layout
  // unless the window gave it another layout first).
  QWidget* AreaDatos() const { return datos_; }
  // The record shown; created empty on first use.
  EntidadBD& Registro();

  // Adds a labelled control; the label is tagged "NoBorrar".
  template <class Control = QLineEdit>
  Control* AgregarCampo(const Campo& campo, const Lugar& lugar = {}) {
    auto* c = new Control(PadreDe(lugar));
    if constexpr (std::is_base_of_v<QLineEdit, Control>) {
      if (campo.largo > 0) c->setMaxLength(campo.largo);
    }
    Colocar(campo, c, lugar);
    return c;
  }

  // --- What each window supplies.
  virtual std::unique_ptr<EntidadBD> CrearRegistro() const = 0;
  // Record to controls; every data control receives a value.
  virtual void MostrarDatos() = 0;
  // Controls to record, before the save.
  virtual void CopiarAlRegistro() = 0;
  // The window's own checks in order; the first failure returns Rechazar(...) (or Aceptado).
  virtual bool ValidarDatos() = 0;
  virtual Busqueda DatosDeBusqueda() const = 0;

  // --- Optional steps.
  virtual void Preparar() {}                      // once, at load, before the first record
  virtual void Proponer() {}                      // a new record's proposals and focus
  virtual void AlEditar() {}                      // after edit mode is entered by "&Editar"
  virtual bool PuedeEliminarse() { return true; } // before the deletion (shows its own refusal)
  virtual void DespuesDeGrabar() {}               // after a successful save, in browse mode
  virtual void BotonPropio(Boton) {}              // buttons Propio1 to Propio5
  // "&Editar" enters edit mode only when this says yes (it shows its own refusal).
  virtual bool PuedeEditarse() { return true; }
  // The question before a deletion; true goes on.
  virtual bool ConfirmarEliminacion();
  // Writes the record after CopiarAlRegistro; false (already reported) keeps edit mode.
  virtual bool GrabarRegistro();
  // Each activation that the permission lets through.
  virtual void AlActivar() {}
  // The first record shown at load.
  virtual void PrimeraCarga() { IrAlPrimero(); }
  // The title of the notice after a save.
  virtual QString TituloDelGuardado() const { return QStringLiteral("Operación exitosa"); }

  // The one way to refuse data: the notice (titled TituloSistema unless given), the focus to the
  // control; gives false. With a number, the coded message of that number.
  bool Rechazar(QWidget* control, const QString& texto, const QString& titulo = {});
  bool Rechazar(QWidget* control, int codigoMensaje);
  // A check that asks: true when the answer is not No; otherwise the focus goes to the control.
  bool Aceptado(QWidget* control, const QString& pregunta, const QString& titulo = {});

  // Runs a piece of the window's work (anything that reaches the database) unless other work of
  // the window is under way; a close asked for meanwhile happens when the work is over. False
  // when it did not run.
  bool Ejecutar(const std::function<void()>& trabajo);
  bool Ocupada() const { return ocupada_ > 0; }

  // The routines of the pattern.
  void NuevoRegistro();
  void BuscarRegistro();
  void CargarRegistro(qint32 id);
  void GuardarDatos();
  void EliminarRegistro();
  void CancelarEdicion();
  void IrAlPrimero();
  void IrAlUltimo();
  void IrAlAnterior();
  void IrAlSiguiente();
  bool ConfirmarCancelacion();
  void HabilitarGrabar(bool on);
  void HabilitarControles(bool on);
  void HabilitarBotonera(bool on);
  void LimpiarControles();

  void showEvent(QShowEvent* evento) override;
  bool event(QEvent* evento) override;

private:
  class Trabajo;
  void Pulsar(Boton boton);
  void Cargar();
  void Activar();
  // Whether the current user holds the window's right (a window without one: always).
  bool Permitido() const;
  // Tells the user once and closes the window.
  void Rehusar();
  void Cerrar();
  void IrAlExtremo(bool primero);
  // After a save or deletion that found the shown record's row changed or gone (another user):
  // browse mode on what is stored: the row as it is now, else the one before it, else the one
  // after, else the empty table.
  void SinElRegistro();
  void IrAlVecino(bool siguiente);
  void SeguirArea();
  QWidget* PadreDe(const Lugar& lugar) const;
  void Colocar(const Campo& campo, QWidget* control, const Lugar& lugar);

  Diseno diseno_;
  std::unique_ptr<EntidadBD> registro_;
  std::vector<QPushButton*> botones_; // by Boton; the own buttons only when the window has them
  QWidget* datos_;
  bool cargado_ = false;
  bool rechazado_ = false;
  // Work under way: the data layer lets events run, and neither a second click nor a close may
  // act on the window meanwhile.
  int ocupada_ = 0;
  QMdiSubWindow* subventana_ = nullptr;
};

// The typed face of FormularioABM: R() is the record as its own class.
template <class T>
class FormularioABMDe : public FormularioABM {
protected:
  using FormularioABM::FormularioABM;
  T& R() { return static_cast<T&>(Registro()); }
  std::unique_ptr<EntidadBD> CrearRegistro() const override { return std::make_unique<T>(); }
};
