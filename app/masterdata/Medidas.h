#pragma once
#include "core/EntidadBD.h"

// A unit of measure of the issuer (table Medidas): a code and its name. Nothing keeps codes
// unique; callers that must avoid a second row ask getExisteCodigo first.
class Medidas : public EntidadBD {
public:
  enum Columna { cCodigo, cMedida };

  Medidas();

  QString codigo() const { return Texto(cCodigo); }
  void setcodigo(const QString& v) { PonerTexto(cCodigo, v); }
  QString Medida() const { return Texto(cMedida); }
  void setMedida(const QString& v) { PonerTexto(cMedida, v); }

  static const Tabla& TablaMedidas();
};
