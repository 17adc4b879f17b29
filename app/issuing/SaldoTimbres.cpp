/*
 * Asks the stamping library for the issuer's remaining stamps and words its answer for the user.
 * ConsultarSaldoTimbres writes a job file, runs Selvar::ConsultaSaldo on that path, reads the same
 * file back and passes it to MensajeDeSaldo. The file is both request and answer, so writing,
 * calling and reading must keep that order. Failures return as sentences in the same string as a
 * balance, so a caller cannot tell them apart by type.
 */
#include "issuing/SaldoTimbres.h"

#include "issuing/CFDI.h"
#include "issuing/TextoIni.h"
#include "masterdata/Empresa.h"
#include "platform/SelvarLib.h"

#include <QFile>
#include <QRegularExpression>

using issuing_detalle::PunteroOcupado;

QString TextoIniSaldo() {
  Empresa e;
  e.Cargar(1);
  issuing_detalle::TextoIni t;
  // The blanks around "=" as the file has always been written; the RFC as stored.
  t.Seccion(QStringLiteral("Parametros")).Valor(QStringLiteral("PAC "), QStringLiteral(" ECODEX"));
  t.Seccion(QStringLiteral("ECODEX")).Valor(QStringLiteral("Servicio"), ServicioDeTimbrado());
  t.Valor(QStringLiteral("RFC "), u' ' + e.RFC());
  return t.Texto();
}

QString ConsultarSaldoTimbres() {
  QString job;
  {
    PunteroOcupado ocupado;
    job = TextoIniSaldo();
  }
  const QString nombre = QStringLiteral("saldo.ini");
  QString error;
  if (!GrabarArchivoIni(job, nombre, &error)) return error;
  const QString ruta = RutaArchivoIni(nombre);
  PunteroOcupado ocupado;
  // The result byte says nothing the file does not: the answer, or its absence, is shown.
  Selvar::ConsultaSaldo(ruta);
  // Asked before the file is read: if the library did not load, the file still holds just the job,
  // which has no [Saldo] section, and the user would be told to check the RFC instead of the real
  // cause.
  const QString falla = Selvar::FallaDeCarga();
  if (!falla.isEmpty()) return falla;
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("No se pudo leer el archivo %1").arg(ruta);
  return MensajeDeSaldo(QString::fromUtf8(f.readAll()));
}

namespace {

// The answer section: the library writes its text as the value of "Datos", and every line break
// of that text starts another line of the section ("Timbres_Disponibles=90"). Blanks became "_".
struct LineaDeSaldo {
  QString clave, valor;
};

QList<LineaDeSaldo> LineasDeSaldo(const QString& archivo) {
  QList<LineaDeSaldo> lineas;
  bool dentro = false;
  for (const QString& bruta : archivo.split(QRegularExpression(QStringLiteral("\\r\\n|\\n")))) {
    const QString linea = bruta.trimmed();
    if (linea.startsWith(u'[')) {
      // Every header line sets the state again, so the sections of the job itself are skipped and
      // a section after [Saldo] ends the answer.
      dentro = linea.compare(QStringLiteral("[Saldo]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!dentro || linea.isEmpty()) continue;
    const qsizetype igual = linea.indexOf(u'=');
    // Only the first "=" divides: "Datos=a=b" gives key "Datos" and value "a=b". A line without
    // one is kept as a key with an empty value, so the list still shows that something was
    // answered.
    lineas.append(igual < 0 ? LineaDeSaldo{linea, QString()}
                            : LineaDeSaldo{linea.left(igual).trimmed(), linea.mid(igual + 1).trimmed()});
  }
  return lineas;
}

// simplified() also trims and joins runs of blanks: "01__al_31_" becomes "01 al 31".
QString ConBlancos(QString t) { return t.replace(u'_', u' ').simplified(); }

} // namespace

QString MensajeDeSaldo(const QString& archivo) {
  const QList<LineaDeSaldo> lineas = LineasDeSaldo(archivo);
  // The first matching key wins, whatever its case. A missing key and an empty value both give
  // empty text, and the code below treats them alike.
  auto valor = [&](const QString& clave) {
    for (const LineaDeSaldo& l : lineas)
      if (l.clave.compare(clave, Qt::CaseInsensitive) == 0) return l.valor;
    return QString();
  };
  // Tests that the text is a whole number but returns it as written: "090" stays "090", while
  // "N/D" gives empty text and so counts as no figure.
  auto numero = [](const QString& t) {
    bool ok = false;
    t.toLongLong(&ok);
    return ok ? t : QString();
  };
  const QString disponibles = numero(valor(QStringLiteral("Timbres_Disponibles")));
  const QString respaldo = numero(valor(QStringLiteral("Timbres_Disponibles_(PAC_de_Respaldo)")));
  // A figure from either provider is enough for a balance. Assigned, used and term are shown only
  // along with the main provider's figure, so a backup balance standing alone gives a single line.
  if (!disponibles.isEmpty() || !respaldo.isEmpty()) {
    QStringList m;
    if (!disponibles.isEmpty()) {
      m << QStringLiteral("Timbres disponibles: ") + disponibles;
      if (const QString a = numero(valor(QStringLiteral("Timbres_Asignados"))); !a.isEmpty())
        m << QStringLiteral("Timbres asignados: ") + a;
      if (const QString u = numero(valor(QStringLiteral("Timbres_Usados"))); !u.isEmpty())
        m << QStringLiteral("Timbres usados: ") + u;
      if (const QString v = valor(QStringLiteral("Vigencia")); !v.isEmpty())
        m << QStringLiteral("Vigencia: del ") + ConBlancos(v);
    }
    if (!respaldo.isEmpty()) m << QStringLiteral("Timbres disponibles con el proveedor de respaldo: ") + respaldo;
    return m.join(u'\n');
  }
  // No balance. The main provider's answer comes first in "Datos"; a transport failure's text is
  // the library's and not for the user.
  const QString principal =
      !lineas.isEmpty() && lineas.first().clave.compare(QStringLiteral("Datos"), Qt::CaseInsensitive) == 0
          ? lineas.first().valor
          : QString();
  auto sinConexion = [](const QString& t) {
    return t.startsWith(QStringLiteral("Error_de_Conexion"), Qt::CaseInsensitive);
  };
  // From here on there is no figure, and the order of the tests matters: an empty list would also
  // leave principal empty and be reported as a connection failure.
  if (lineas.isEmpty())
    return QStringLiteral("No se pudo consultar el saldo de timbres: la biblioteca de timbrado no hizo la consulta; "
                          "revise el RFC del emisor.");
  if (principal.isEmpty() || sinConexion(principal))
    return QStringLiteral("No se pudo consultar el saldo de timbres porque no hubo conexión con los proveedores de "
                          "timbrado; revise la conexión a Internet.");
  // What remains is the provider's own reply, made readable: "Datos=RFC_no_registrado" ends the
  // sentence with "RFC no registrado."
  return QStringLiteral("El proveedor de timbrado no dio el saldo de timbres: %1.").arg(ConBlancos(principal));
}
