#include "issuing/SaldoTimbres.h"

#include "issuing/PunteroEspera.h"
#include "issuing/TrabajosCFDI.h"
#include "masterdata/Empresa.h"
#include "platform/SelvarLib.h"

#include <QFile>

QString TextoIniSaldo() {
  Empresa e;
  e.Cargar(1);
  return QStringLiteral("[Parametros]\r\nPAC = ECODEX\r\n[ECODEX]\r\nServicio=Produccion\r\nRFC = ") + e.RFC() +
         QStringLiteral("\r\n");
}

QString ConsultarSaldoTimbres() {
  QString job;
  {
    PunteroEspera espera;
    job = TextoIniSaldo();
  }
  const ArchivoTrabajo archivo = EscribirTrabajo(job, QStringLiteral("saldo.ini"), false);
  if (!archivo.Escrito()) return {};
  PunteroEspera espera;
  // The result byte says nothing the file does not: the answer, or its absence, is shown.
  Selvar::ConsultaSaldo(archivo.Ruta());
  const QString falla = Selvar::FallaDeCarga();
  if (!falla.isEmpty()) return falla;
  QFile f(archivo.Ruta());
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).remove(job);
}
