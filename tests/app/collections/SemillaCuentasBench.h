#pragma once
#include "DatosDeEmisor.h"
#include "core/ManejadorBD.h"

#include <QString>

#include <memory>

// The receivables benchmarks' data: an issuer's 100,000 sales (DatosDeEmisor.h) of 2,000
// customers with receipts and credit notes; customer 1 holds 5,000 of them.
constexpr int kVentasDeCuentas = 100000;

// A copy of the template at `ruta` with that data, opened as the program's database.
inline bool AbrirBaseDeCuentas(const QString& ruta) {
  if (!DatosDeEmisor::Crear(QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"), ruta, kVentasDeCuentas)) return false;
  GestorBD = std::make_unique<ManejadorBD>(ruta);
  return true;
}
