/*
 * Tells stamp texts by column name from one list shared by several tables, hence pairs such as
 * CadenaEmisor and Cadena_Emisor.
 */
#include "records/TextosDelTimbre.h"

#include <QByteArray>

bool EsTextoDelTimbre(const char* columna) {
  static const char* const kColumnas[] = {"Archivo_txt",   "CadenaEmisor", "SellorEmisor",  "CadenaPac",
                                          "SelloPac",      "Cadena_Emisor", "Sello_Emisor", "Cadena_Pac",
                                          "Sello_Pac",     "UUID",         "FechaTimbrado", "Fecha_Timbrado",
                                          "NumCertificadoSAT"};
  // The comparison ignores case, so "uuid" matches "UUID".
  for (const char* c : kColumnas)
    if (qstricmp(c, columna) == 0) return true;
  return false;
}
