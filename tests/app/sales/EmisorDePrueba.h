#pragma once
// The issuer that stamps in the sales tests: the test certificate and key, invoice series "A",
// sales notes "NV" from folio 8 on.
#include "records/Folios.h"

#include <QString>

// The statements that set the issuer and the numbering, the last invoice folio `ultimoFolioFactura`.
inline QString SqlEmisorDePrueba(int ultimoFolioFactura) {
  const QString csd = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/");
  return QStringLiteral("UPDATE Empresa SET RFC = 'EKU9003173C9', Nombre = 'ESCUELA KEMPER URGATE', CP = '26015', "
                        "Id_RegimenFiscal = (SELECT Id FROM RegimenFiscal WHERE Codigo = '601') WHERE Id = 1;"
                        "UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = %1, SerieNotaDeVenta = 'NV', "
                        "UltimoFolioNotaDeVenta = 8, Archivo_Cer = '%2', Archivo_Key = '%3' WHERE Id = 1;")
      .arg(ultimoFolioFactura)
      .arg(csd + QStringLiteral("30001000000500003416.cer"), csd + QStringLiteral("30001000000500003416.key"));
}

// The test key's password, stored as the program stores it.
inline bool GuardarClaveDePrueba() {
  Folios f;
  return f.Cargar(1) && f.setClave(QStringLiteral("12345678a")) && f.Grabar();
}
