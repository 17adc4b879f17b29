/*
 * Finds stamping attempts that are still unfinished and tells whether the process that owns one is
 * alive. An owner is a text of four parts that DuenoDeEsteProceso joins and DuenoVivo splits
 * again, so both must keep the same order. The write guard and the lookup of other processes'
 * attempts share PendientesAjenos, so they agree on what blocks a document.
 */
#include "records/IntentosDeTimbrado.h"

#include "core/ManejadorBD.h"

#include <QFile>
#include <QStringList>
#include <unistd.h>

namespace {

QString LeerLinea(const char* ruta) {
  QFile f(QString::fromLatin1(ruta));
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}

// The start time of a process (clock ticks after boot), empty when there is no such process.
QString InicioDeProceso(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = f.readAll();
  // The command name may hold blanks and parentheses: fields are counted after the last ")".
  const qsizetype cierre = stat.lastIndexOf(')');
  if (cierre < 0) return {};
  // Skipping two characters passes the parenthesis and the blank after it, so campos[0] is field 3
  // and field 22 lands at index 19.
  const QList<QByteArray> campos = stat.mid(cierre + 2).split(' ');
  // Field 22 of the file is the 20th after the name.
  return campos.size() > 19 ? QString::fromLatin1(campos[19]) : QString();
}

QString Anfitrion() {
  // Zeroed, and filled up to one byte less than its size, so the text stays terminated even when
  // the host name is cut.
  char nombre[256] = {};
  ::gethostname(nombre, sizeof nombre - 1);
  return QString::fromLocal8Bit(nombre);
}

// "FROM ... WHERE ..." of the unfinished attempts of other processes on a document row.
QString PendientesAjenos(const QStringList& tipos, qint64 idDocumento, Parametros& p) {
  QStringList marcas;
  for (const QString& t : tipos) {
    marcas << QStringLiteral("?");
    p.push_back(t);
  }
  // Values are appended in the order of the question marks: kinds, document, both states, owner. A
  // caller that already holds parameters must place this fragment after theirs in its statement.
  p.push_back(idDocumento);
  p.push_back(QString::fromLatin1(IntentosDeTimbrado::kPreparado));
  p.push_back(QString::fromLatin1(IntentosDeTimbrado::kEnviado));
  // An attempt with no owner, NULL or empty, differs from this process's name and so also counts
  // as another's.
  p.push_back(IntentosDeTimbrado::DuenoDeEsteProceso());
  // Answered from the index on (Tipo, Id_Documento).
  return QStringLiteral("FROM IntentosDeTimbrado WHERE Tipo IN (%1) AND Id_Documento = ? AND Estado IN (?, ?) AND "
                        "COALESCE(Dueno, '') <> ?")
      .arg(marcas.join(QStringLiteral(", ")));
}

} // namespace

IntentosDeTimbrado::IntentosDeTimbrado() : EntidadBD(TablaBD()) {}

QString IntentosDeTimbrado::LimpiarTexto(int, const QString& texto) const { return texto; }

std::vector<qint32> IntentosDeTimbrado::Pendientes() {
  std::vector<qint32> ids;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM IntentosDeTimbrado WHERE Estado IN (?, ?) ORDER BY Id"),
      {QString::fromLatin1(kPreparado), QString::fromLatin1(kEnviado)});
  for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  return ids;
}

qint32 IntentosDeTimbrado::PendienteDe(const QString& tipo, qint32 idDocumento) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM IntentosDeTimbrado WHERE Tipo = ? AND Id_Documento = ? AND Estado IN (?, ?) "
                     "ORDER BY Id DESC LIMIT 1"),
      {tipo, static_cast<qint64>(idDocumento), QString::fromLatin1(kPreparado), QString::fromLatin1(kEnviado)});
  return r.Filas() > 0 ? static_cast<qint32>(r.Campo(0, 0).Entero()) : 0;
}

QString IntentosDeTimbrado::SinPendienteAjeno(const QStringList& tipos, qint64 idDocumento, Parametros& parametros) {
  return QStringLiteral("NOT EXISTS (SELECT 1 ") + PendientesAjenos(tipos, idDocumento, parametros) + u')';
}

qint32 IntentosDeTimbrado::PendienteAjenoDe(const QStringList& tipos, qint32 idDocumento) {
  Parametros p;
  // Built in its own statement because it fills p, and the order in which a call's arguments are
  // evaluated is not fixed.
  const QString desde = PendientesAjenos(tipos, idDocumento, p);
  Conexion c(*GestorBD);
  const Recordset r =
      GestorBD->RetornarDatos(QStringLiteral("SELECT Id ") + desde + QStringLiteral(" ORDER BY Id DESC LIMIT 1"), p);
  return r.Filas() > 0 ? static_cast<qint32>(r.Campo(0, 0).Entero()) : 0;
}

QString IntentosDeTimbrado::DuenoDeEsteProceso() {
  const qint64 pid = ::getpid();
  return Anfitrion() + u'|' + LeerLinea("/proc/sys/kernel/random/boot_id") + u'|' + QString::number(pid) + u'|' +
         InicioDeProceso(pid);
}

bool IntentosDeTimbrado::DuenoVivo(const QString& dueno) {
  if (dueno.isEmpty()) return false;
  const QStringList p = dueno.split(u'|');
  // A text that does not split into exactly four parts names no process, so it counts as not
  // running.
  if (p.size() != 4) return false;
  if (p[0] != Anfitrion()) return true;
  // Same host but another boot: no process from before the restart can still be running.
  if (p[1] != LeerLinea("/proc/sys/kernel/random/boot_id")) return false;
  // The system reuses process numbers, so the start time must match too: an owner saved as 812
  // with start 5000 is gone if 812 now shows 9000.
  const QString inicio = InicioDeProceso(p[2].toLongLong());
  return !inicio.isEmpty() && inicio == p[3];
}
