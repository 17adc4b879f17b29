#include "issuing/SaldoTimbres.h"

#include "issuing/CFDI.h"
#include "issuing/TextoIni.h"
#include "masterdata/Empresa.h"
#include "platform/SelvarLib.h"

#include <QFile>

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
  const QString falla = Selvar::FallaDeCarga();
  if (!falla.isEmpty()) return falla;
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("No se pudo leer el archivo %1").arg(ruta);
  return QString::fromUtf8(f.readAll()).remove(job);
}
