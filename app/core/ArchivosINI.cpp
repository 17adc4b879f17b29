#include "core/ArchivosINI.h"

#include "core/Ajustes.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "core/VersionDeBase.h"
#include "platform/ArchivoCompleto.h"
#include "platform/Carpetas.h"
#include "platform/LectorJet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>

namespace {

using Esquema = std::map<QString, std::set<QString>>; // table -> columns (lower case)

bool Ocupada(sqlite3* db) { return (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY; }

// The tables and columns of an SQLite file, or nothing when it cannot be read as one. Another
// user's program committing at this moment is waited for; one that holds the file past the wait
// sets `ocupada` (the file is no bad one for that).
std::optional<Esquema> LeerEsquema(const QString& ruta, bool* ocupada = nullptr, bool deshecho = false) {
  sqlite3* db = nullptr;
  const QByteArray r = QFile::encodeName(ruta);
  if (sqlite3_open_v2(r.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  EsperaPorOtroPrograma espera;
  espera.Instalar(db);
  Esquema e;
  bool ok = true;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                         "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'",
                         -1, &st, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const QString tabla = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
      e[tabla].insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toLower());
    }
    ok = rc == SQLITE_DONE;
  } else {
    ok = false;
  }
  const bool diario = sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
  if (!ok && ocupada && Ocupada(db)) *ocupada = true;
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  // A journal left by a writer that died: a read-only connection cannot undo it, one that may
  // write does, and the file is then read as its last commit left it.
  if (!ok && diario && !deshecho && DeshacerDiarioPendiente(ruta)) return LeerEsquema(ruta, ocupada, true);
  if (!ok) return std::nullopt;
  return e;
}

// The tables the start reads before anything else (the settings, the users), read whole: a
// damaged page there is found before the program works on the file. The table that cannot be
// read, or empty; a file another program holds past the wait sets `ocupada`.
QString TablaDanada(const QString& ruta, bool& ocupada) {
  sqlite3* db = nullptr;
  QString danada;
  EsperaPorOtroPrograma espera;
  if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    espera.Instalar(db);
    for (const char* tabla : {"Config", "Usuarios"}) {
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM ") + tabla).constData(), -1, &st, nullptr);
      if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
      sqlite3_finalize(st);
      const int codigo = sqlite3_errcode(db) & 0xff;
      if (rc != SQLITE_DONE && (codigo == SQLITE_CORRUPT || codigo == SQLITE_NOTADB)) {
        danada = QString::fromLatin1(tabla);
        break;
      }
      if (rc != SQLITE_DONE && codigo == SQLITE_BUSY) {
        ocupada = true;
        break;
      }
    }
  }
  sqlite3_close_v2(db);
  return danada;
}

// What an issuer database must hold: the template's tables, and at least those this build reads.
Esquema EsquemaRequerido() {
  Esquema e = LeerEsquema(Carpetas::Programa() + QStringLiteral("/Template_BD.db")).value_or(Esquema());
  e[QStringLiteral("config")].insert({QStringLiteral("clave"), QStringLiteral("valor")});
  auto& usuarios = e[QStringLiteral("usuarios")];
  usuarios.insert(QStringLiteral("id"));
  for (const auto& c : Usuarios::TablaBD().columnas) usuarios.insert(QString::fromLatin1(c.nombre).toLower());
  return e;
}

bool CumpleEsquema(const QString& ruta, bool& ocupada) {
  QFile f(ruta);
  // An empty or foreign file would open as a new database: look for SQLite's header first.
  if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16)) return false;
  const auto esquema = LeerEsquema(ruta, &ocupada);
  if (!esquema) return false;
  for (const auto& [tabla, columnas] : EsquemaRequerido()) {
    const auto it = esquema->find(tabla);
    if (it == esquema->end()) return false;
    for (const QString& c : columnas)
      if (!it->second.count(c)) return false;
  }
  return true;
}

bool EscribirLista(const std::string& contenido, QString* error) {
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(ArchivoListaDeBases()).toStdString(), contenido);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
}

bool Fallo(QString* error, const QString& texto) {
  if (error) *error = texto;
  return false;
}

} // namespace

QString ArchivoListaDeBases() { return Carpetas::Datos() + QStringLiteral("/Valdura.Ini"); }

QString BaseDeDatosPorDefecto() { return Carpetas::Datos() + QStringLiteral("/valdura.db"); }

void CrearListaDeBasesPorDefecto(const QString& archivoLista) {
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(archivoLista).toStdString(),
                                    (BaseDeDatosPorDefecto() + QStringLiteral("\r\n")).toStdString());
  } catch (const std::exception&) {
    // Nothing to show: without the list the next start-up makes it again.
  }
}

bool EstaEnListaDeBases(const QString& ruta) {
  const QString nombre = NombreDeArchivo(ruta).toLower();
  for (const QString& linea : LeerLineas(ArchivoListaDeBases()))
    if (NombreDeArchivo(linea).toLower() == nombre) return true;
  return false;
}

bool EsBaseValida(const QString& ruta) { return ProbarBase(ruta) == PruebaDeBase::Valida; }

PruebaDeBase ProbarBase(const QString& ruta) {
  // Every look below waits for another program that holds the file, all of them together the one
  // wait of an opening: a file held throughout is told once, 15 s after the first look.
  const EsperaDeApertura espera;
  // A database of an older version is upgraded first; a newer one is never touched.
  QString mensaje;
  switch (ActualizarAlAbrir(ruta, &mensaje)) {
  case ResultadoActualizacion::MasNueva:
  case ResultadoActualizacion::Fallida:
    MsgCritico(mensaje, TituloSistema);
    return PruebaDeBase::Rechazada;
  case ResultadoActualizacion::Actualizada:
    MsgInformacion(mensaje, TituloSistema);
    break;
  case ResultadoActualizacion::AlDia:
  case ResultadoActualizacion::NoEsBase:
    break;
  }
  bool ocupada = false;
  const auto rechazarOcupada = [&] {
    MsgCritico(TextoBaseOcupada(ruta), TituloSistema);
    return PruebaDeBase::Rechazada;
  };
  if (CumpleEsquema(ruta, ocupada)) {
    const QString tabla = TablaDanada(ruta, ocupada);
    if (ocupada) return rechazarOcupada();
    if (!tabla.isEmpty()) {
      MsgCritico(QStringLiteral("La base de datos %1 está dañada: no se puede leer su tabla %2, que el programa necesita "
                                "para trabajar. Restaure la copia de respaldo más reciente de ella (cópiela sobre %1) o "
                                "quítela de la lista, y vuelva a iniciar el programa; la base de datos no se modificó.")
                     .arg(ruta, tabla),
                 TituloSistema);
      return PruebaDeBase::Rechazada;
    }
    return PruebaDeBase::Valida;
  }
  // A file held past the wait is a good one that cannot be read now, not a foreign one.
  if (ocupada) return rechazarOcupada();
  MsgInformacion(QStringLiteral("El archivo %1 no es una base de datos válida para Valdura").arg(ruta), TituloSistema);
  return PruebaDeBase::NoValida;
}

std::unique_ptr<FuenteDeDatos> AbrirBaseDeOrigen(const QString& ruta, QString* error) {
  QString porque;
  std::unique_ptr<FuenteDeDatos> fuente = LectorJet::Abrir(ruta, Ajustes::ClaveBaseAnterior(), porque);
  if (error) *error = porque;
  return fuente;
}

void AvisarBaseDeOrigenInvalida(const QString& ruta) {
  MsgInformacion(QStringLiteral("El archivo ") + ruta + QStringLiteral(" no es una base de datos de Korvex CFDI - Tresval"),
                 TituloSistema);
}

bool EsBaseDeOrigenValida(const QString& ruta) {
  if (AbrirBaseDeOrigen(ruta)) return true;
  AvisarBaseDeOrigenInvalida(ruta);
  return false;
}

QString LeerArchivo(const QString& archivo) {
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QStringList LeerLineas(const QString& archivo) {
  const QString contenido = LeerArchivo(archivo);
  if (contenido.isEmpty()) return {};
  QStringList lineas = contenido.split(u'\n');
  if (contenido.endsWith(u'\n')) lineas.removeLast();
  for (QString& l : lineas)
    if (l.endsWith(u'\r')) l.chop(1);
  return lineas;
}

qint32 ContarLineas(const QString& archivo) { return static_cast<qint32>(LeerLineas(archivo).size()); }

bool AgregarAListaDeBases(const QString& ruta, QString* error) {
  std::string contenido;
  try {
    contenido = selvar::LeerArchivoCompleto(QFile::encodeName(ArchivoListaDeBases()).toStdString());
  } catch (const std::exception& e) {
    return Fallo(error, QString::fromUtf8(e.what()));
  }
  // A last line without its ending would otherwise run into the new path.
  if (!contenido.empty() && contenido.back() != '\n') contenido += "\r\n";
  contenido += ruta.toStdString() + "\r\n";
  return EscribirLista(contenido, error);
}

bool EscribirListaDeBases(const QStringList& rutas, QString* error) {
  std::string contenido;
  for (const QString& r : rutas) contenido += r.toStdString() + "\r\n";
  return EscribirLista(contenido, error);
}

QString PlantillaDeBase() { return Carpetas::Programa() + QStringLiteral("/Template_BD.db"); }

bool CrearBaseDeEmisor(const QString& destino, QString* error) {
  QFile plantilla(PlantillaDeBase());
  if (!plantilla.open(QIODevice::ReadOnly))
    return Fallo(error, QStringLiteral("No se puede leer la plantilla %1: %2").arg(plantilla.fileName(), plantilla.errorString()));
  const QByteArray bytes = plantilla.readAll();
  if (plantilla.error() != QFileDevice::NoError)
    return Fallo(error, QStringLiteral("No se puede leer la plantilla %1: %2").arg(plantilla.fileName(), plantilla.errorString()));

  // Written beside the target (mode 0600: an issuer database holds private data), read back,
  // and only then given the target's name.
  const QFileInfo info(destino);
  QTemporaryFile copia(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  if (!copia.open()) return Fallo(error, QStringLiteral("No se puede escribir en la carpeta %1: %2").arg(info.absolutePath(), copia.errorString()));
  if (copia.write(bytes) != bytes.size() || !copia.flush())
    return Fallo(error, QStringLiteral("No se pudo copiar la plantilla a %1: %2").arg(info.absolutePath(), copia.errorString()));
  copia.seek(0);
  if (copia.readAll() != bytes) return Fallo(error, QStringLiteral("La copia de la plantilla en %1 no es igual a la plantilla.").arg(info.absolutePath()));
  copia.close();
  if (QFileInfo::exists(destino)) return Fallo(error, QStringLiteral("Ya existe el archivo %1").arg(destino));
  if (!copia.rename(destino)) return Fallo(error, QStringLiteral("No se pudo crear el archivo %1: %2").arg(destino, copia.errorString()));
  copia.setAutoRemove(false);

  if (!EsBaseValida(destino)) {
    QFile::remove(destino);
    return Fallo(error, QStringLiteral("La copia de la plantilla no es una base de datos válida."));
  }
  return true;
}
