#include "core/EntidadBD.h"

#include "core/ClaveUsuario.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"

#include <QStringList>

EntidadBD::EntidadBD(const Tabla& tabla) : tabla_(tabla) { valores_ = EntidadBD::ValoresVacios(); }

QDateTime EntidadBD::Fecha(int columna) const {
  const Valor& v = valores_[Indice(columna)];
  if (v.EsNulo()) return {};
  return Regional::LeerFechaBD(v.Texto()).value_or(QDateTime());
}

void EntidadBD::PonerFecha(int columna, const QDateTime& v) {
  valores_[Indice(columna)] = v.isValid() ? Valor(Regional::FechaBD(v)) : Valor();
}

void EntidadBD::PonerHash(int columna, const QString& clave) {
  valores_[Indice(columna)] = HashDeClave(LimpiarTexto(columna, clave));
}

QString EntidadBD::LimpiarTexto(int, const QString& texto) const {
  QString t = texto;
  return t.replace(u'\'', QChar(0x00B4));
}

void EntidadBD::DefectosAlCargar(std::vector<Valor>&) const {}

std::vector<Valor> EntidadBD::ValoresVacios() const {
  std::vector<Valor> v;
  for (const Columna& c : tabla_.columnas) {
    switch (c.tipo) {
    case Tipo::Texto:
    case Tipo::Hash: v.emplace_back(QString()); break;
    case Tipo::Real: v.emplace_back(0.0); break;
    case Tipo::Fecha: v.emplace_back(); break;
    default: v.emplace_back(qint64{0}); break;
    }
  }
  return v;
}

bool EntidadBD::PuedeBorrarse(qint32) { return true; }

void EntidadBD::Vaciar() {
  id_ = 0;
  valores_ = ValoresVacios();
}

bool EntidadBD::Grabar() {
  const QString tabla = QString::fromLatin1(tabla_.nombre);
  QStringList nombres, asignaciones, marcas;
  Parametros p;
  for (size_t i = 0; i < tabla_.columnas.size(); ++i) {
    const QString n = QString::fromLatin1(tabla_.columnas[i].nombre);
    nombres << n;
    asignaciones << n + QStringLiteral(" = ?");
    marcas << QStringLiteral("?");
    p.push_back(valores_[i]);
  }
  if (id_ != 0) {
    p.push_back(static_cast<qint64>(id_));
    Conexion c(*GestorBD);
    return GestorBD->EjecutarSQL(
        QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?").arg(tabla, asignaciones.join(QStringLiteral(", "))), p);
  }
  qint64 nuevo = 0;
  {
    Conexion c(*GestorBD);
    if (!GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                               p))
      return false;
    // The row this statement inserted, not merely the largest Id of the table.
    nuevo = GestorBD->RetornarDatos(QStringLiteral("SELECT last_insert_rowid()")).Campo(0, 0).Entero();
  }
  return nuevo > 0 && Cargar(static_cast<qint32>(nuevo));
}

bool EntidadBD::Cargar(qint32 id) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(QLatin1String(tabla_.nombre)),
                                {static_cast<qint64>(id)});
  }
  if (r.Filas() != 1) return false;
  std::vector<Valor> fila;
  for (const Columna& col : tabla_.columnas) fila.push_back(r.Campo(0, QString::fromLatin1(col.nombre)));
  DefectosAlCargar(fila);
  id_ = static_cast<qint32>(r.Campo(0, QStringLiteral("Id")).Entero());
  valores_ = std::move(fila);
  return true;
}

QString EntidadBD::CodigoLimpio(const QString& codigo) const {
  for (size_t i = 0; i < tabla_.columnas.size(); ++i)
    if (qstrcmp(tabla_.columnas[i].nombre, tabla_.columnaCodigo) == 0) return LimpiarTexto(static_cast<int>(i), codigo);
  return codigo;
}

qint32 EntidadBD::obtenerId(const QString& codigo) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM %1 WHERE %2 = ?").arg(QLatin1String(tabla_.nombre), QLatin1String(tabla_.columnaCodigo)),
      {CodigoLimpio(codigo)});
  return r.Vacio() ? -1 : static_cast<qint32>(r.Campo(0, 0).Entero());
}

bool EntidadBD::getExisteCodigo(qint32 id, const QString& codigo) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Id FROM %1 WHERE (%2 = ?) AND (Id <> ?)")
                                                  .arg(QLatin1String(tabla_.nombre), QLatin1String(tabla_.columnaCodigo)),
                                              {CodigoLimpio(codigo), static_cast<qint64>(id)});
  return !r.Vacio();
}

bool EntidadBD::CargarPorAgregado(const char* funcion, const char* comparacion) {
  QString sql = QStringLiteral("SELECT %1(Id) AS codigo FROM %2").arg(QLatin1String(funcion), QLatin1String(tabla_.nombre));
  Parametros p;
  if (comparacion) {
    sql += QStringLiteral(" WHERE Id %1 ?").arg(QLatin1String(comparacion));
    p.push_back(static_cast<qint64>(id_));
  }
  Valor codigo;
  {
    Conexion c(*GestorBD);
    codigo = GestorBD->RetornarDatos(sql, p).Campo(0, 0);
  }
  if (codigo.EsNulo()) return false;
  return Cargar(static_cast<qint32>(codigo.Entero()));
}

bool EntidadBD::CargarPrimero() { return CargarPorAgregado("min", nullptr); }
bool EntidadBD::CargarUltimo() { return CargarPorAgregado("max", nullptr); }
bool EntidadBD::CargarSiguiente() { return CargarPorAgregado("min", ">"); }
bool EntidadBD::CargarAnterior() { return CargarPorAgregado("max", "<"); }

bool EntidadBD::Borrar(qint32 id) {
  if (id == -1) id = id_;
  bool borrado = false;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    if (!PuedeBorrarse(id)) return false;
    borrado = t.Ejecutar(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(QLatin1String(tabla_.nombre)),
                         {static_cast<qint64>(id)}) &&
              t.Confirmar();
  }
  if (!borrado) {
    MsgExclamacion(QStringLiteral("Se ha producido un error al eliminar los datos.\rNo se podrá completar esta operación."),
                   TituloSistema);
    return false;
  }
  if (!CargarAnterior() && !CargarSiguiente()) Vaciar();
  return true;
}
