#include "core/Usuarios.h"

#include "core/ClaveUsuario.h"
#include "core/ManejadorBD.h"

#include <QCoreApplication>

std::unique_ptr<Usuarios> UsuarioActual;

Usuarios::Usuarios() : EntidadBD(TablaBD()) {}

bool Usuarios::VerificarClave(const QString& clave) const { return ::VerificarClave(clave, Clave()); }

void Usuarios::QuitarPermisos() {
  const auto& columnas = TablaBD().columnas;
  for (size_t i = 0; i < columnas.size(); ++i)
    if (columnas[i].tipo == Tipo::Bandera) PonerEntero(static_cast<int>(i), 0);
}

qint32 Usuarios::GetCantidadDeUsuario() {
  qint32 n = 0;
  {
    Conexion c(*GestorBD);
    n = static_cast<qint32>(GestorBD->RetornarDatos(QStringLiteral("SELECT Count(Id) FROM Usuarios")).Campo(0, 0).Entero());
  }
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  return n;
}

qint32 Usuarios::OtrosQueAdministranUsuarios(qint32 id) {
  Conexion c(*GestorBD);
  return static_cast<qint32>(
      GestorBD->RetornarDatos(QStringLiteral("SELECT Count(Id) FROM Usuarios WHERE Id <> ? AND Abm_Usuarios <> 0"),
                              {static_cast<qint64>(id)})
          .Campo(0, 0)
          .Entero());
}

Consulta Usuarios::ConsultaDeBusqueda() {
  return {QStringLiteral("SELECT Id, NombreCompleto, Usuario FROM Usuarios ORDER BY Usuario, Id")};
}

std::vector<qint32> Usuarios::IdsDelUsuario(const QString& usuario) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT Id FROM Usuarios WHERE Usuario = ? ORDER BY Id"), {usuario});
  }
  std::vector<qint32> ids;
  for (int fila = 0; fila < r.Filas(); ++fila) ids.push_back(static_cast<qint32>(r.Campo(fila, 0).Entero()));
  return ids;
}
