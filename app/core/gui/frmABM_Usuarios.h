#pragma once
#include "core/Usuarios.h"
#include "core/gui/FormularioABM.h"

#include <array>

class QCheckBox;
class QLineEdit;

// Users and their rights. The password box is masked and never shows the stored hash: on a
// stored user an empty box keeps the password as it is.
class frmABM_Usuarios : public FormularioABMDe<Usuarios> {
public:
  explicit frmABM_Usuarios(QWidget* padre = nullptr);

protected:
  void MostrarDatos() override;
  void CopiarAlRegistro() override;
  bool ValidarDatos() override;
  Busqueda DatosDeBusqueda() const override;
  void Proponer() override;
  void AlEditar() override;
  bool PuedeEliminarse() override;
  void DespuesDeGrabar() override;

private:
  struct Permiso {
    const char* control;
    const char* texto;
    qint32 (Usuarios::*leer)() const;
    void (Usuarios::*poner)(qint32);
  };
  static const std::array<Permiso, 12> kPermisos;

  QLineEdit* txtNombreCompleto_;
  QLineEdit* txtUsuario_;
  QLineEdit* txtClave_;
  std::array<QCheckBox*, 12> casillas_{};
  bool guardaUsuarioActual_ = false;
};
