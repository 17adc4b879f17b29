#pragma once
#include "core/EntidadBD.h"

#define QUENTA_COLUMNAS_INTENTOSDETIMBRADO(X)                                                       \
  X(Id_Venta, Id_Venta, Entero)                                                                      \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio, Folio, Entero)                                                                            \
  X(ArchivoXML, ArchivoXML, Texto)                                                                   \
  X(TransaccionID, TransaccionID, Texto)                                                             \
  X(Estado, Estado, Texto)                                                                           \
  X(SerieNota, SerieNota, Texto)                                                                     \
  X(FolioNota, FolioNota, Entero)                                                                    \
  X(Fecha, Fecha, Fecha)                                                                             \
  X(Detalle, Detalle, Texto)

// One attempt to stamp a sale as an invoice (table IntentosDeTimbrado), written before the
// library is called so that a stamp the provider gave is never lost and its folio never given
// twice: the sale, the invoice series and folio taken, the XML file the job names, the provider
// transaction number and the sales-note series and folio to give back on a clear failure.
//
// Estado: "PREPARADO" (folio taken, nothing sent to the provider yet), "ENVIADO" (sealed and
// sent: the provider may have stamped it), "TIMBRADO" (results stored), "DESHECHO" (rolled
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
  // The unfinished attempt of a sale; 0 when it has none.
  static qint32 PendienteDeVenta(qint32 idVenta);

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
};
