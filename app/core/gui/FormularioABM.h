#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QPushButton;
class Usuarios;

// The base of every maintenance window: one record at a time of one table, walked in Id order,
// found through the search window, created, edited, saved and deleted through one record object.
//
// The button array cmdboton (object names cmdboton_0 .. cmdboton_12): 0-3 first, previous,
// next, last; 4 search; 5 new; 6 edit; 7 delete; 8 accept; 9 cancel; 10 exit; 11 and 12 the
// window's own. The window is in edit mode exactly while cmdboton_8 is enabled. A control whose
// "tag" property is "NO" stays enabled in both modes; a label tagged "NoBorrar" keeps its text
// when the window is cleared.
//
// A concrete window puts its controls into AreaDatos() in its constructor and supplies the
// record's class, MostrarDatos, CopiarAlRegistro, ValidarDatos and its search; everything else
// (navigation, modes, permission, confirmations, messages) is here. The window loads (first
// record, or the empty-table state) the first time it is shown, and tests its permission each
// time it is activated.
class FormularioABM : public QWidget {
  Q_OBJECT
public:
  // The flag of the logged-in user that lets a user open the window.
  using Permiso = qint32 (Usuarios::*)() const;

  struct Diseno {
    QString nombre = {};     // object name ("frmABM_Medidas")
    QString titulo = {};     // caption
    int ancho = 0, alto = 0; // outer size in twips
    Permiso permiso = nullptr;
    QStringList propios = {}; // captions of buttons 11 and 12, if the window has them
    QStringList ayudas = {};  // tool tips of buttons 4 to 10, then 11 and 12 (may be empty)
  };

  ~FormularioABM() override;

  bool EnEdicion() const;
  QPushButton* cmdboton(int indice) const;

protected:
  struct Busqueda {
    QString titulo;
    Consulta consulta; // the record class's named search query
    QStringList titulos;
    std::vector<int> anchos;
  };

  FormularioABM(const Diseno& diseno, QWidget* padre);

  // Where the window's data controls go (a plain widget; give it a layout).
  QWidget* AreaDatos() const { return datos_; }
  // The record shown; created empty on first use.
  EntidadBD& Registro();

  // --- What each window supplies.
  virtual std::unique_ptr<EntidadBD> CrearRegistro() const = 0;
  // Record to controls; every data control receives a value.
  virtual void MostrarDatos() = 0;
  // Controls to record, before the save.
  virtual void CopiarAlRegistro() = 0;
  // The window's own checks in order; a failure calls Rechazar and gives false.
  virtual bool ValidarDatos() = 0;
  virtual Busqueda DatosDeBusqueda() const = 0;

  // --- Optional steps.
  virtual void Preparar() {}                     // once, at load, before the first record
  virtual void Proponer() {}                     // a new record's proposals and focus
  virtual void AlEditar() {}                     // after edit mode is entered by "&Editar"
  virtual bool PuedeEliminarse() { return true; } // before the deletion (shows its own refusal)
  virtual void DespuesDeGrabar() {}              // after a successful save, in browse mode
  virtual void BotonPropio(int) {}               // buttons 11 and 12
  // The title of the notice after a save.
  virtual QString TituloDelGuardado() const { return QStringLiteral("Operación exitosa"); }

  // A failed check: the notice, the focus to the control; gives false.
  bool Rechazar(QWidget* control, const QString& texto, const QString& titulo);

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
  void closeEvent(QCloseEvent* evento) override;
  void changeEvent(QEvent* evento) override;
  bool event(QEvent* evento) override;

private:
  class Ocupada;
  void Pulsar(int indice);
  void Cargar();
  void Activar();
  void Cerrar();
  void IrAlExtremo(bool primero);
  void IrAlVecino(bool siguiente);
  void SeguirSubventana();

  Diseno diseno_;
  std::unique_ptr<EntidadBD> registro_;
  std::vector<QPushButton*> botones_;
  QWidget* datos_;
  bool cargado_ = false;
  bool rechazado_ = false;
  // Routines under way: the data layer lets events run, and neither a second click nor a close
  // may act on the window meanwhile.
  int ocupada_ = 0;
  bool cerrarPendiente_ = false;
  QObject* subventana_ = nullptr;
};

// The typed face of FormularioABM: R() is the record as its own class.
template <class T>
class FormularioABMDe : public FormularioABM {
protected:
  using FormularioABM::FormularioABM;
  T& R() { return static_cast<T&>(Registro()); }
  std::unique_ptr<EntidadBD> CrearRegistro() const override { return std::make_unique<T>(); }
};
