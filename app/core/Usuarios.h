#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#include <memory>

// The columns of Usuarios; after the password's hash come the 21 permission flags, each -1
// (allowed) or 0.
#define QUENTA_COLUMNAS_USUARIOS(X)                                                                  \
  X(NombreCompleto, NombreCompleto, Texto)                                                           \
  X(Usuario, Usuario, Texto)                                                                         \
  X(Clave, Clave, Hash)                                                                              \
  X(Abm_Clientes, Abm_Clientes, Bandera)                                                             \
  X(Abm_Usuarios, Abm_Usuarios, Bandera)                                                             \
  X(Config_Empresa, Config_Empresa, Bandera)                                                         \
  X(Abm_Articulos, Abm_Articulos, Bandera)                                                           \
  X(Abm_Operaciones_Caja, Abm_Operaciones_Caja, Bandera)                                             \
  X(Admin_Setup, Admin_Setup, Bandera)                                                               \
  X(Abre_Caja, Abre_Caja, Bandera)                                                                   \
  X(Vende, Vende, Bandera)                                                                           \
  X(Modifica_IVA, Modifica_IVA, Bandera)                                                             \
  X(Hace_Descuentos, Hace_Descuentos, Bandera)                                                       \
  X(ModificaPrecios, ModificaPrecios, Bandera)                                                       \
  X(Imprime_Informe_Inventario, Imprime_Informe_Inventario, Bandera)                                 \
  X(Exporta_Datos, Exporta_Datos, Bandera)                                                           \
  X(Stickers, Stickers, Bandera)                                                                     \
  X(Planilla_Corte_Inventario, Planilla_Corte_Inventario, Bandera)                                   \
  X(Corrije_Stock, Corrije_Stock, Bandera)                                                           \
  X(OperacionesDeCaja, OperacionesDeCaja, Bandera)                                                   \
  X(ListasDePrecios, ListasDePrecios, Bandera)                                                       \
  X(EditaComprobantes, EditaComprobantes, Bandera)                                                   \
  X(CancelaComprobantes, CancelaComprobantes, Bandera)                                               \
  X(FacturaFinalDelDia, FacturaFinalDelDia, Bandera)

// A user of the issuer database (table Usuarios): names, the password's hash and the flags.
// Clave() is the stored hash (never the password); setClave stores a fresh salted hash of the
// password given (after the apostrophe rule of every text).
class Usuarios : public EntidadBD {
  QUENTA_TABLA("Usuarios", "Usuario", QUENTA_COLUMNAS_USUARIOS)

  Usuarios();

  // Whether `clave`, as typed, is this user's password.
  bool VerificarClave(const QString& clave) const;
  // Sets every permission flag to 0.
  void QuitarPermisos();

  // Number of users in the table.
  qint32 GetCantidadDeUsuario();
  // Number of users other than `id` who may manage users (Abm_Usuarios). Nobody could open the
  // users window again if the last of them lost the right.
  static qint32 OtrosQueAdministranUsuarios(qint32 id);

  // The search list: Id, full name and user name by user name (the password hashes left out).
  static Consulta ConsultaDeBusqueda();
  // The login look-up: the Ids of the users named `usuario` (letter case ignored), in Id order.
  static std::vector<qint32> IdsDelUsuario(const QString& usuario);

protected:
  // Its windows keep codes unique: a code another user took meanwhile is refused at the save.
  bool CodigoUnico() const override { return true; }
};

// The logged-in user; an empty object (every flag 0) before a login.
extern std::unique_ptr<Usuarios> UsuarioActual;
