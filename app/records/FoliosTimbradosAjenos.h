#pragma once
#include "core/EntidadBD.h"

#include <QStringList>
#include <vector>

#define QUENTA_COLUMNAS_FOLIOSTIMBRADOSAJENOS(X)                                                     \
  X(Tipo, Tipo, Texto)                                                                               \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio, Folio, Entero)                                                                            \
  X(UUID, UUID, Texto)                                                                               \
  X(Fecha, Fecha, Fecha)

// A folio that a genuine stamp of another document was seen to hold (table
// FoliosTimbradosAjenos): the kind of document whose counter it belongs to (`Tipo`, as the
// stamping journal names kinds), its series (trimmed) and folio, the stamp's UUID, and when it was
// seen. Once seen, the folio is never given out again, whatever becomes of the stamped file.
class FoliosTimbradosAjenos : public EntidadBD {
  QUENTA_TABLA("FoliosTimbradosAjenos", nullptr, QUENTA_COLUMNAS_FOLIOSTIMBRADOSAJENOS)

  FoliosTimbradosAjenos();

  // Keeps that the stamp `uuid` holds folio `folio` of `serie` for kind `tipo` (a row already there
  // is kept as it is). Runs in the caller's transaction, or in one of its own. True when the row
  // is stored.
  static bool Anotar(const QString& tipo, const QString& serie, qint32 folio, const QString& uuid);
  // The folios of `serie` held for any kind of `tipos`, from `desde` up, ascending and once each.
  // Answered from the index on (Tipo, Serie, Folio).
  static std::vector<qint32> DesdeFolio(const QStringList& tipos, const QString& serie, qint64 desde);

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
};
