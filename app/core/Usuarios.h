#pragma once
#include "core/EntidadBD.h"

#include <memory>

// The 21 permission flags, in column order. A flag holds -1 (allowed) or 0.
#define QUENTA_BANDERAS_USUARIO(X)                                                                   \
  X(Abm_Clientes) X(Abm_Usuarios) X(Config_Empresa) X(Abm_Articulos) X(Abm_Operaciones_Caja)         \
  X(Admin_Setup) X(Abre_Caja) X(Vende) X(Modifica_IVA) X(Hace_Descuentos) X(ModificaPrecios)         \
  X(Imprime_Informe_Inventario) X(Exporta_Datos) X(Stickers) X(Planilla_Corte_Inventario)            \
  X(Corrije_Stock) X(OperacionesDeCaja) X(ListasDePrecios) X(EditaComprobantes)                      \
  X(CancelaComprobantes) X(FacturaFinalDelDia)

// A user of the issuer database (table Usuarios): names, the password's hash and the flags.
class Usuarios : public EntidadBD {
public:
  enum Columna {
    cNombreCompleto,
    cUsuario,
    cClave,
#define QUENTA_COLUMNA(n) c##n,
    QUENTA_BANDERAS_USUARIO(QUENTA_COLUMNA)
#undef QUENTA_COLUMNA
  };

  Usuarios();

  QString NombreCompleto() const { return Texto(cNombreCompleto); }
  void setNombreCompleto(const QString& v) { PonerTexto(cNombreCompleto, v); }
  QString Usuario() const { return Texto(cUsuario); }
  void setUsuario(const QString& v) { PonerTexto(cUsuario, v); }
  // The stored hash of the password (never the password itself).
  QString Clave() const { return Texto(cClave); }
  // Stores a fresh salted hash of `clave` (after the apostrophe rule of every text).
  void setClave(const QString& clave);
  // Whether `clave`, as typed, is this user's password.
  bool VerificarClave(const QString& clave) const;

#define QUENTA_ACCESOS(n)                                                                            \
  qint32 n() const { return Entero(c##n); }                                                          \
  void set##n(qint32 v) { PonerEntero(c##n, v); }
  QUENTA_BANDERAS_USUARIO(QUENTA_ACCESOS)
#undef QUENTA_ACCESOS

  // Number of users in the table.
  qint32 GetCantidadDeUsuario();

  static const Tabla& TablaUsuarios();
};

// The logged-in user; an empty object (every flag 0) before a login.
extern std::unique_ptr<Usuarios> UsuarioActual;
