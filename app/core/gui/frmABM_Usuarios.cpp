/*
 * Edits a user's name, login, password and twelve rights. One table ties each check box to the
 * getter and setter of its flag, so building the boxes, showing a record and copying it back are
 * loops over the same index. The copy step notes whether the record is the current user, and the
 * step after the save uses that note to reload the shared UsuarioActual object. The password box
 * starts empty, and an empty box leaves the stored password alone.
 */
#include "core/gui/frmABM_Usuarios.h"

#include "core/Mensajes.h"
#include "core/gui/FabricasDeVentanas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

// In tab order; the grid below places them in four rows of three.
const std::array<frmABM_Usuarios::Permiso, 12> frmABM_Usuarios::kPermisos = {{
    {"chkAbmClientes", "Administra Clientes", &Usuarios::Abm_Clientes, &Usuarios::setAbm_Clientes},
    {"chkAbmUsuarios", "Administra Usuarios", &Usuarios::Abm_Usuarios, &Usuarios::setAbm_Usuarios},
    {"chkAbmArticulos", "Administra Artículos de Venta", &Usuarios::Abm_Articulos, &Usuarios::setAbm_Articulos},
    {"chkConfiguraEmpresa", "Administra Requisitos Fiscales ", &Usuarios::Config_Empresa,
     &Usuarios::setConfig_Empresa},
    {"chkModificaPrecios", "Modifica Precios de Venta", &Usuarios::ModificaPrecios, &Usuarios::setModificaPrecios},
    {"chkSetup", "Setup del Sistema, folios y certificados", &Usuarios::Admin_Setup, &Usuarios::setAdmin_Setup},
    {"chkEditaComprobantes", "Edita Comprobantes de Venta", &Usuarios::EditaComprobantes,
     &Usuarios::setEditaComprobantes},
    {"chkCancelaComprobantes", "Cancela y Borra Comprobantes de Ventas", &Usuarios::CancelaComprobantes,
     &Usuarios::setCancelaComprobantes},
    {"chkVende", "Vende", &Usuarios::Vende, &Usuarios::setVende},
    {"chkModificaIva", "Modifica % IVA", &Usuarios::Modifica_IVA, &Usuarios::setModifica_IVA},
    {"chkHaceDescuentos", "Hace Descuentos", &Usuarios::Hace_Descuentos, &Usuarios::setHace_Descuentos},
    {"chkFacturaFinalDelDia", "Factura Final del Día", &Usuarios::FacturaFinalDelDia,
     &Usuarios::setFacturaFinalDelDia},
}};

frmABM_Usuarios::frmABM_Usuarios(QWidget* padre)
    : FormularioABMDe<Usuarios>({.nombre = QStringLiteral("frmABM_Usuarios"),
                                 .titulo = QStringLiteral("Usuarios"),
                                 .ancho = 11475,
                                 .alto = 4545,
                                 .permiso = &Usuarios::Abm_Usuarios},
                                padre) {
  QWidget* area = AreaDatos();
  auto* g = new QGridLayout(area);
  g->setContentsMargins(0, 0, 0, 0);
  txtNombreCompleto_ =
      AgregarCampo({"lblNombreCompleto", QStringLiteral("Nombre Completo"), "txtNombreCompleto", 250}, {g, 0, 0, 5});
  txtUsuario_ = AgregarCampo({"lblUsuario", QStringLiteral("Usuario"), "txtUsuario", 250}, {g, 1, 0, 2});
  txtClave_ = AgregarCampo({"lblClave", QStringLiteral("Password"), "txtClave", 250}, {g, 1, 3, 2});
  txtClave_->setEchoMode(QLineEdit::Password);

  // Row and column of each box, in the order of kPermisos.
  static const int lugar[12][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 1},
                                   {0, 2}, {1, 2}, {3, 1}, {3, 0}, {3, 2}, {2, 2}};
  // Boxes start at grid row 2, under the text fields, and span two columns each. Index 3 has place
  // {2, 1}, so it lands in row 4, column 2.
  for (size_t i = 0; i < kPermisos.size(); ++i) {
    auto* c = new QCheckBox(QString::fromUtf8(kPermisos[i].texto), area);
    c->setObjectName(QString::fromLatin1(kPermisos[i].control));
    casillas_[i] = c;
    g->addWidget(c, 2 + lugar[i][0], lugar[i][1] * 2, 1, 2);
  }
  // Index 3 is chkConfiguraEmpresa; a change in the order of kPermisos must be followed here and
  // in lugar.
  casillas_[3]->setToolTip(QStringLiteral("Permisos sobre la opcion \"La  Empresa\" y \"Acuses de Hacienda\""));
  g->setRowStretch(6, 1);
  setTabOrder(txtNombreCompleto_, txtUsuario_);
  setTabOrder(txtUsuario_, txtClave_);
  QWidget* anterior = txtClave_;
  // Each call links one pair, so the chain follows the table's order and not the places on the
  // grid.
  for (QCheckBox* c : casillas_) {
    setTabOrder(anterior, c);
    anterior = c;
  }
}

void frmABM_Usuarios::MostrarDatos() {
  txtNombreCompleto_->setText(R().NombreCompleto());
  txtUsuario_->setText(R().Usuario());
  txtClave_->clear();
  // Any non-zero flag counts as granted, though saving writes -1.
  for (size_t i = 0; i < kPermisos.size(); ++i) casillas_[i]->setChecked((R().*kPermisos[i].leer)() != 0);
}

void frmABM_Usuarios::Proponer() { txtNombreCompleto_->setFocus(); }

bool frmABM_Usuarios::ValidarDatos() {
  if (txtNombreCompleto_->text().trimmed().isEmpty())
    return Rechazar(txtNombreCompleto_, QStringLiteral("Debe ingresar el nombre completo del usuario"), TituloSistema);
  if (txtUsuario_->text().trimmed().isEmpty())
    return Rechazar(txtUsuario_, QStringLiteral("Debe ingresar el nombre de usuario"), TituloSistema);
  // An empty box is accepted only for a stored record that already has a password. A new user,
  // with Id 0, must type one, and a box of spaces alone is refused in both cases.
  const bool conservaClave = txtClave_->text().isEmpty() && R().Id() != 0 && !R().Clave().isEmpty();
  if (!conservaClave && txtClave_->text().trimmed().isEmpty())
    return Rechazar(txtClave_, QStringLiteral("Debe ingresar el password del usuario"), TituloSistema);
  if (R().getExisteCodigo(R().Id(), txtUsuario_->text()))
    return Rechazar(txtUsuario_, QStringLiteral("El nombre de usuario ya existe"), QStringLiteral("Usuario Repetido"));
  return true;
}

void frmABM_Usuarios::CopiarAlRegistro() {
  // Id 0 marks a new record, which cannot be the current user; the answer is kept for
  // DespuesDeGrabar.
  guardaUsuarioActual_ = UsuarioActual && R().Id() != 0 && R().Id() == UsuarioActual->Id();
  R().setNombreCompleto(txtNombreCompleto_->text());
  R().setUsuario(txtUsuario_->text());
  if (!txtClave_->text().isEmpty()) R().setClave(txtClave_->text());
  // The flags that no box shows are cleared on every save.
  R().QuitarPermisos();
  // Must follow QuitarPermisos, which would otherwise wipe what is set here.
  for (size_t i = 0; i < kPermisos.size(); ++i) (R().*kPermisos[i].poner)(casillas_[i]->isChecked() ? -1 : 0);
}

// Showing the record again empties the password box, so a second save does not set the same
// password anew. Reloading by Id brings the saved name and rights into UsuarioActual.
void frmABM_Usuarios::DespuesDeGrabar() {
  MostrarDatos();
  if (guardaUsuarioActual_) UsuarioActual->Cargar(R().Id());
}

// Returning false refuses the deletion; the count of users alone decides, whichever record is
// shown.
bool frmABM_Usuarios::PuedeEliminarse() {
  if (R().GetCantidadDeUsuario() != 1) return true;
  MsgInformacion(QStringLiteral("No puede eliminarse el único usuario del sistema"), TituloSistema);
  return false;
}

FormularioABM::Busqueda frmABM_Usuarios::DatosDeBusqueda() const {
  // The passwords are hashes and stay out of the list.
  return {QStringLiteral("Búsqueda de Usuarios"),
          Usuarios::ConsultaDeBusqueda(),
          {QStringLiteral("Nombre Completo"), QStringLiteral("Usuario")},
          {3500, 1500}};
}

// Without the leading :: the name would mean this factory function itself, not the window class.
QWidget* Fabricas::frmABM_Usuarios() { return new ::frmABM_Usuarios; }
