// How the journal reads the library's text of a failed stamping: only a provider's refusal, or a
// request that never left this machine, lets an attempt be rolled back.
#include "issuing/DiarioDeTimbrado.h"

#include <gtest/gtest.h>

namespace {

TEST(ClasificarRespuesta, SoloLosRechazosDelPACSonClaros) {
  const QString crlf = QStringLiteral("\r\n");
  struct Caso {
    QString texto;
    RespuestaDelPAC esperada;
  };
  const Caso casos[] = {
      // Ecodex faults: coded, or refusals the library itself knows.
      {QStringLiteral("(302) Sello mal formado"), RespuestaDelPAC::Rechazo},
      {QStringLiteral("401 Fecha fuera de rango para timbrado\r\n(retrase el reloj de su PC unos minutos y vuelva a "
                      "intentarlo)"),
       RespuestaDelPAC::Rechazo},
      {QStringLiteral("No existen Folios disponibles para el contribuyente\r\n(ademas del saldo no olvide revisar su "
                      "vigencia)"),
       RespuestaDelPAC::Rechazo},
      // Nothing left this machine.
      {QStringLiteral("Error de Conexion: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server"),
       RespuestaDelPAC::NoEnviado},
      {QStringLiteral("Error de Conexion: Could not resolve host: pac.ejemplo"), RespuestaDelPAC::NoEnviado},
      {QStringLiteral("El CFDI tiene un caracter invalido \"<\""), RespuestaDelPAC::NoEnviado},
      // Anything that may follow a stamp.
      {QStringLiteral("Error de Conexion: Operation timed out after 2000 milliseconds with 0 bytes received"),
       RespuestaDelPAC::Incierta},
      {QStringLiteral("Error de Conexion: Server returned nothing (no headers, no data)"), RespuestaDelPAC::Incierta},
      {QStringLiteral("<html><body>Service Unavailable</body></html>"), RespuestaDelPAC::Incierta},
      {QStringLiteral("#$%& respuesta ilegible"), RespuestaDelPAC::Incierta},
      {QString(), RespuestaDelPAC::Incierta},
      {QStringLiteral("Error Local: Error Desconocido"), RespuestaDelPAC::Incierta},
      {QStringLiteral("El PAC no devolvio un timbre valido para este CFDI"), RespuestaDelPAC::Incierta},
      {QStringLiteral("El comprobante ya fue timbrado previamente"), RespuestaDelPAC::Incierta},
      {QStringLiteral("(307) Comprobante timbrado previamente"), RespuestaDelPAC::Incierta},
      // Both providers, as the library joins them: clear only when both parts are.
      {QStringLiteral("Ecodex: (302) Sello mal formado") + crlf + QStringLiteral("PAC de Respaldo: Estructura invalida"),
       RespuestaDelPAC::Rechazo},
      {QStringLiteral("Ecodex: Error de Conexion: Couldn't connect to server") + crlf +
           QStringLiteral("PAC de Respaldo: Error de Conexion: Connection refused"),
       RespuestaDelPAC::NoEnviado},
      {QStringLiteral("Ecodex: (302) Sello mal formado") + crlf + QStringLiteral("PAC de Respaldo: "),
       RespuestaDelPAC::Incierta},
      {QStringLiteral("Ecodex: (302) Sello mal formado") + crlf + QStringLiteral("PAC de Respaldo: CFDI previamente timbrado"),
       RespuestaDelPAC::Incierta},
      {QStringLiteral("Comercio Digital: Estructura invalida") + crlf + QStringLiteral("Ecodex: <html>error</html>"),
       RespuestaDelPAC::Incierta},
  };
  for (const Caso& c : casos) EXPECT_EQ(ClasificarRespuesta(c.texto), c.esperada) << c.texto.toStdString();
}

}  // namespace
