#include "core/Usuarios.h"

#include "core/ClaveUsuario.h"
#include "core/ManejadorBD.h"

#include <QCoreApplication>

std::unique_ptr<Usuarios> UsuarioActual;

const EntidadBD::Tabla& Usuarios::TablaUsuarios() {
  static const Tabla tabla{"Usuarios",
                           "Usuario",
                           {
                               {"NombreCompleto", Tipo::Texto},
                               {"Usuario", Tipo::Texto},
                               {"Clave", Tipo::Texto},
#define QUENTA_COLUMNA(n) {#n, Tipo::Bandera},
                               QUENTA_BANDERAS_USUARIO(QUENTA_COLUMNA)
#undef QUENTA_COLUMNA
                           }};
  return tabla;
}

Usuarios::Usuarios() : EntidadBD(TablaUsuarios()) {}

void Usuarios::setClave(const QString& clave) {
  PonerCampo(cClave, HashDeClave(LimpiarTexto(cClave, clave)));
}

bool Usuarios::VerificarClave(const QString& clave) const { return ::VerificarClave(clave, Clave()); }

qint32 Usuarios::GetCantidadDeUsuario() {
  qint32 n = 0;
  {
    Conexion c(*GestorBD);
    n = static_cast<qint32>(GestorBD->RetornarDatos(QStringLiteral("SELECT Count(Id) FROM Usuarios")).Campo(0, 0).Entero());
  }
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  return n;
}
