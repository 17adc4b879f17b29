#pragma once
#include "core/EntidadBD.h"

#include <QString>
#include <vector>

// Where the issuer and the stored documents name a catalogue row, so that deleting the row
// cannot leave them naming nothing.
struct ReferenciaDeCatalogo {
  enum class Forma {
    Id,       // the column holds the row's Id
    Codigo,   // the column holds the row's key as it stands
    Combinado // the column holds "key - description" (the key is the trimmed text before "-")
  };
  const char* catalogo; // catalogue table
  const char* tabla;    // referring table
  const char* columna;  // referring column
  Forma forma;
  const char* quien; // who refers, for the message; "%1" takes the number of rows
};

// Every reference known to the program. Tables or columns that the database does not have
// (yet) are skipped when a deletion is checked.
const std::vector<ReferenciaDeCatalogo>& ReferenciasDeCatalogos();

// For a catalogue record's delete guard, inside Borrar's transaction: true when nothing refers
// to row `id`; otherwise shows which referrers name it and gives false.
bool CatalogoLibre(const EntidadBD& registro, qint32 id);
