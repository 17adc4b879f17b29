#pragma once

// The texts that sales, receipts and credit notes keep exactly as the library gave them (the
// job text, original strings, seals, UUID, stamp date, certificate number): a changed seal or
// original string no longer matches its document, so no text rule touches them.
bool EsTextoDelTimbre(const char* columna);
