#include "core/EntidadBD.h"

#include "core/ClaveUsuario.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"

#include <QStringList>
#include <algorithm>

EntidadBD::EntidadBD(const Tabla& tabla) : tabla_(&tabla) { valores_ = EntidadBD::ValoresVacios(); }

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
  for (const Columna& c : tabla_->columnas) {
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
  leidos_.clear();
}

QString EntidadBD::CondicionDeEscritura(Parametros&) const { return {}; }

bool EntidadBD::SinCambio(int columna) const {
  const size_t i = Indice(columna);
  return i < leidos_.size() && leidos_[i].SinCambio(valores_[i]);
}

QString EntidadBD::CondicionDeFila(Parametros& p, bool propia, const std::vector<int>& salvo) const {
  QString sql = QStringLiteral(" WHERE Id = ?");
  p.push_back(static_cast<qint64>(id_));
  // The values bound are the ones read, each as stored (a text with the bytes it was read from), so
  // each compares equal to what the column holds while nobody changed it.
  for (size_t i = 0; i < leidos_.size() && i < tabla_->columnas.size(); ++i) {
    if (std::find(salvo.begin(), salvo.end(), static_cast<int>(i)) != salvo.end()) continue;
    sql += QStringLiteral(" AND ") + CondicionComoSeGuardo(QLatin1String(tabla_->columnas[i].nombre));
    p.push_back(leidos_[i]);
  }
  if (!propia) return sql;
  const QString condicion = CondicionDeEscritura(p);
  if (!condicion.isEmpty()) sql += QStringLiteral(" AND ") + condicion;
  return sql;
}

bool EntidadBD::ComoSeLeyo(const std::vector<int>& salvo) const {
  if (id_ == 0 || leidos_.empty()) return false;
  Parametros p;
  const QString donde = CondicionDeFila(p, false, salvo);
  Conexion c(*GestorBD);
  const Recordset r =
      GestorBD->RetornarDatos(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla_->nombre)) + donde, p);
  return r.Filas() == 1 && r.Campo(0, 0).Entero() == 1;
}

bool EntidadBD::CodigoLibre() {
  if (!CodigoUnico() || !tabla_->columnaCodigo) return true;
  int col = -1;
  for (size_t i = 0; i < tabla_->columnas.size(); ++i)
    if (qstrcmp(tabla_->columnas[i].nombre, tabla_->columnaCodigo) == 0) col = static_cast<int>(i);
  if (col < 0) return true;
  const Valor& codigo = valores_[Indice(col)];
  if (codigo.Texto().isEmpty()) return true;
  // A code the row already held is not asked again: an older file may hold it twice.
  if (id_ != 0 && Indice(col) < leidos_.size() && leidos_[Indice(col)].Texto() == codigo.Texto()) return true;
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Id FROM %1 WHERE %2 = ? AND Id <> ? LIMIT 1")
                                                  .arg(QLatin1String(tabla_->nombre), QLatin1String(tabla_->columnaCodigo)),
                                              {codigo, static_cast<qint64>(id_)});
  if (!r.Abierto()) return false;
  if (r.Vacio()) return true;
  // What the clerk typed stays in the window, to give the record another code.
  MsgExclamacion(QStringLiteral("Otro usuario registró el código \"%1\" mientras usted capturaba este registro. "
                                "No se grabó ningún cambio.")
                     .arg(codigo.Texto()),
                 TituloSistema);
  return false;
}

bool EntidadBD::Grabar() {
  filaPerdida_ = false;
  qint32 nuevo = 0;
  {
    // The code's check and the write in one write transaction: no other user writes between them.
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    if (!CodigoLibre()) return false;
    if (id_ == 0) {
      nuevo = InsertarFila();
      if (nuevo <= 0 || !t.Confirmar()) return false;
    } else {
      // Only the columns changed since the read: one the clerk left alone keeps its stored bytes
      // (a text that is not UTF-8, a blob), which binding back what a window shows of it would change.
      QStringList asignaciones;
      Parametros p;
      for (size_t i = 0; i < tabla_->columnas.size(); ++i) {
        if (SinCambio(static_cast<int>(i))) continue;
        asignaciones << QString::fromLatin1(tabla_->columnas[i].nombre) + QStringLiteral(" = ?");
        p.push_back(valores_[i]);
      }
      // Nothing changed: the statement still checks that the row is as read.
      if (asignaciones.isEmpty()) asignaciones << QStringLiteral("Id = Id");
      const QString donde = CondicionDeFila(p);
      // An UPDATE that reaches no row writes nothing: the row was deleted or changed since it
      // was read.
      if (!EscribirFila(t, QStringLiteral("UPDATE %1 SET %2").arg(QLatin1String(tabla_->nombre),
                                                                  asignaciones.join(QStringLiteral(", "))) + donde,
                        p) ||
          !t.Confirmar())
        return false;
    }
  }
  if (nuevo > 0) return Cargar(nuevo);
  // A column left as stored stays as read: its next save expects those bytes.
  if (leidos_.size() != valores_.size()) {
    leidos_ = valores_;
  } else {
    for (size_t i = 0; i < valores_.size(); ++i)
      if (!leidos_[i].SinCambio(valores_[i])) leidos_[i] = valores_[i];
  }
  return true;
}

bool EntidadBD::EscribirFila(Transaccion& t, const QString& sentencia, const Parametros& p) {
  const QString aviso = AvisoDeFilaCambiada();
  if (aviso.isEmpty()) return t.EjecutarEnFila(sentencia, p, &filaPerdida_);
  // The class's own box in place of the data layer's.
  if (!t.Ejecutar(sentencia, p)) return false;
  if (GestorBD->FilasCambiadas() > 0) return true;
  filaPerdida_ = true;
  GestorBD->MarcarFallo();
  MsgExclamacion(aviso, TituloSistema);
  return false;
}

bool EntidadBD::Insertar() {
  const qint32 nuevo = InsertarFila();
  if (nuevo <= 0) return false;
  id_ = nuevo;
  leidos_ = valores_;
  return true;
}

bool EntidadBD::SinCambios() const {
  if (leidos_.size() != valores_.size()) return false;
  for (size_t i = 0; i < valores_.size(); ++i)
    if (!leidos_[i].SinCambio(valores_[i])) return false;
  return true;
}

qint32 EntidadBD::InsertarFila() {
  QStringList nombres, marcas;
  for (const Columna& c : tabla_->columnas) {
    nombres << QString::fromLatin1(c.nombre);
    marcas << QStringLiteral("?");
  }
  Conexion c(*GestorBD);
  // The row this statement inserted, not merely the largest Id of the table.
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING Id")
                                                  .arg(QLatin1String(tabla_->nombre), nombres.join(QStringLiteral(", ")),
                                                       marcas.join(QStringLiteral(", "))),
                                              Parametros(valores_.begin(), valores_.end()));
  return r.Filas() == 1 ? static_cast<qint32>(r.Campo(0, 0).Entero()) : 0;
}

bool EntidadBD::Cargar(qint32 id) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(QLatin1String(tabla_->nombre)),
                                {static_cast<qint64>(id)});
  }
  lecturaFallida_ = !r.Abierto();
  if (r.Filas() != 1) return false;
  CargarFila(r, 0);
  return true;
}

void EntidadBD::CargarFila(const Recordset& r, int n) {
  std::vector<Valor> fila;
  for (const Columna& col : tabla_->columnas) fila.push_back(r.Campo(n, QString::fromLatin1(col.nombre)));
  leidos_ = fila;
  DefectosAlCargar(fila);
  id_ = static_cast<qint32>(r.Campo(n, QStringLiteral("Id")).Entero());
  valores_ = std::move(fila);
}

QString EntidadBD::CodigoLimpio(const QString& codigo) const {
  if (!tabla_->columnaCodigo) return codigo;
  for (size_t i = 0; i < tabla_->columnas.size(); ++i)
    if (qstrcmp(tabla_->columnas[i].nombre, tabla_->columnaCodigo) == 0) return LimpiarTexto(static_cast<int>(i), codigo);
  return codigo;
}

qint32 EntidadBD::obtenerId(const QString& codigo) {
  if (!tabla_->columnaCodigo) return -1;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM %1 WHERE %2 = ?").arg(QLatin1String(tabla_->nombre), QLatin1String(tabla_->columnaCodigo)),
      {CodigoLimpio(codigo)});
  return r.Vacio() ? -1 : static_cast<qint32>(r.Campo(0, 0).Entero());
}

bool EntidadBD::getExisteCodigo(qint32 id, const QString& codigo) {
  if (!tabla_->columnaCodigo) return false;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Id FROM %1 WHERE (%2 = ?) AND (Id <> ?)")
                                                  .arg(QLatin1String(tabla_->nombre), QLatin1String(tabla_->columnaCodigo)),
                                              {CodigoLimpio(codigo), static_cast<qint64>(id)});
  return !r.Vacio();
}

bool EntidadBD::CargarPorAgregado(const char* funcion, const char* comparacion) {
  QString sql = QStringLiteral("SELECT %1(Id) AS codigo FROM %2").arg(QLatin1String(funcion), QLatin1String(tabla_->nombre));
  Parametros p;
  if (comparacion) {
    sql += QStringLiteral(" WHERE Id %1 ?").arg(QLatin1String(comparacion));
    p.push_back(static_cast<qint64>(id_));
  }
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(sql, p);
  }
  // A read that failed finds no neighbour, but says nothing of the rows.
  lecturaFallida_ = !r.Abierto();
  const Valor codigo = r.Campo(0, 0);
  if (codigo.EsNulo()) return false;
  return Cargar(static_cast<qint32>(codigo.Entero()));
}

bool EntidadBD::CargarPrimero() { return CargarPorAgregado("min", nullptr); }
bool EntidadBD::CargarUltimo() { return CargarPorAgregado("max", nullptr); }
bool EntidadBD::CargarSiguiente() { return CargarPorAgregado("min", ">"); }
bool EntidadBD::CargarAnterior() { return CargarPorAgregado("max", "<"); }

bool EntidadBD::Borrar(qint32 id) {
  if (id == -1) id = id_;
  filaPerdida_ = false;
  bool borrado = false;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    if (!PuedeBorrarse(id)) return false;
    if (id == id_ && id_ != 0) {
      // The object's own row: only as it was read.
      Parametros p;
      const QString donde = CondicionDeFila(p);
      borrado = EscribirFila(t, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla_->nombre)) + donde, p) &&
                t.Confirmar();
    } else {
      borrado = t.EjecutarEnFila(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(QLatin1String(tabla_->nombre)),
                                 {static_cast<qint64>(id)}, &filaPerdida_) &&
                t.Confirmar();
    }
  }
  if (!borrado) {
    // A row another user deleted first has been told by the data layer, in its one box.
    if (!filaPerdida_)
      MsgExclamacion(QStringLiteral("Se ha producido un error al eliminar los datos.\rNo se podrá completar esta operación."),
                     TituloSistema);
    return false;
  }
  if (!CargarAnterior() && !CargarSiguiente()) Vaciar();
  return true;
}
