#pragma once
#include "core/EntidadBD.h"

#include <QStringList>
#include <vector>

#define QUENTA_COLUMNAS_INTENTOSDETIMBRADO(X)                                                       \
  X(Tipo, Tipo, Texto)                                                                               \
  X(Id_Documento, Id_Documento, Entero)                                                              \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio, Folio, Entero)                                                                            \
  X(ArchivoXML, ArchivoXML, Texto)                                                                   \
  X(TransaccionID, TransaccionID, Texto)                                                             \
  X(Estado, Estado, Texto)                                                                           \
  X(SerieAnterior, SerieAnterior, Texto)                                                             \
  X(FolioAnterior, FolioAnterior, Entero)                                                            \
  X(Fecha, Fecha, Fecha)                                                                             \
  X(Detalle, Detalle, Texto)                                                                         \
  X(Datos, Datos, Texto)                                                                             \
  X(Dueno, Dueno, Texto)

// One attempt to stamp a document (table IntentosDeTimbrado), written before the library is
// called so that a stamp a provider gave is never lost and its folio never given twice: the kind
// of document (`Tipo`, see DiarioDeTimbrado.h) and its row, the series and folio taken, the XML
// file the job names, the provider transaction number (unique to this sealed document), what a
// clear failure gives back to the row (`SerieAnterior`, `FolioAnterior` and the kind's own
// `Datos`), and the process that works on it now (`Dueno`, empty when none).
//
// Estado: "PREPARADO" (folio taken, nothing sent to a provider yet), "ENVIADO" (sealed and
// sent: a provider may have stamped it), "TIMBRADO" (results stored), "DESHECHO" (rolled
// back, the folio given back). Texts are kept exactly as given.
class IntentosDeTimbrado : public EntidadBD {
  QUENTA_TABLA("IntentosDeTimbrado", nullptr, QUENTA_COLUMNAS_INTENTOSDETIMBRADO)

  IntentosDeTimbrado();

  static constexpr const char* kPreparado = "PREPARADO";
  static constexpr const char* kEnviado = "ENVIADO";
  static constexpr const char* kTimbrado = "TIMBRADO";
  static constexpr const char* kDeshecho = "DESHECHO";

  // Ids of the attempts not yet finished ("PREPARADO" or "ENVIADO"), oldest first.
  static std::vector<qint32> Pendientes();
  // The unfinished attempt of a document; 0 when it has none.
  static qint32 PendienteDe(const QString& tipo, qint32 idDocumento);
  // For a write of document row `idDocumento` (of one of the kinds `tipos`), the condition that no
  // other process's attempt on it is unfinished: "NOT EXISTS (...)", its values added to
  // `parametros`. The attempts this process works on are the writing road's own and never stop it.
  static QString SinPendienteAjeno(const QStringList& tipos, qint64 idDocumento, Parametros& parametros);
  // The latest such attempt of another process; 0 when there is none.
  static qint32 PendienteAjenoDe(const QStringList& tipos, qint32 idDocumento);

  // This process as an attempt's `Dueno` names it while the process works on the attempt:
  // "host|boot id|pid|start time", unique among every process that ever ran on the machine.
  static QString DuenoDeEsteProceso();
  // Whether the process named in `dueno` still runs. One on another machine cannot be seen from
  // here: it counts as running, so its attempts wait for that machine.
  static bool DuenoVivo(const QString& dueno);

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
};
