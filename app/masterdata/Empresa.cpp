/*
 * Keeps the issuer in row 1 of its table. An object without an Id does not save itself: it copies
 * its fields into a second object, which updates or inserts that row, and then loads the result
 * back. Blank records and null columns take their defaults from the same list, so both show the
 * same values.
 */
#include "masterdata/Empresa.h"

#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"

namespace {

Valor FechaNoDefinida() { return Regional::FechaBD(QDateTime(Empresa::FechaSinDefinir(), QTime())); }

} // namespace

Empresa::Empresa() : EntidadBD(TablaBD()) {}

// A start on 1 January 2024 gives 31 December 2024. A start on 29 February 2024 finds no such day
// in 2025, takes 1 March 2025 instead and so ends on 28 February 2025.
QDate Empresa::FinDeAnioFiscal(const QDate& inicio) {
  if (!inicio.isValid()) return {};
  QDate siguiente(inicio.year() + 1, inicio.month(), inicio.day());
  if (!siguiente.isValid()) siguiente = QDate(inicio.year() + 1, 3, 1);
  return siguiente.addDays(-1);
}

void Empresa::DefectosAlCargar(std::vector<Valor>& fila) const {
  // Relies on the row and the defaults having the same column order, as they are matched by index.
  const std::vector<Valor> vacios = ValoresVacios();
  for (size_t i = 0; i < fila.size(); ++i)
    if (fila[i].EsNulo()) fila[i] = vacios[i];
}

std::vector<Valor> Empresa::ValoresVacios() const {
  std::vector<Valor> v = EntidadBD::ValoresVacios();
  v[cInicioAnioFiscal] = FechaNoDefinida();
  v[cFinAnioFiscal] = FechaNoDefinida();
  return v;
}

bool Empresa::Grabar() {
  if (Id() != 0) return EntidadBD::Grabar();
  bool hecho = false;
  {
    // Looking for row 1, writing and renumbering share one transaction, so that a failed
    // renumbering does not leave the new row under another Id.
    Transaccion t(*GestorBD);
    Empresa fila;
    if (fila.Cargar(1)) {
      for (size_t i = 0; i < TablaBD().columnas.size(); ++i) fila.PonerCampo(static_cast<int>(i), Campo(static_cast<int>(i)));
      hecho = fila.Grabar();
    } else {
      // Inserted wherever the counter says, then moved to Id 1.
      Empresa nueva;
      for (size_t i = 0; i < TablaBD().columnas.size(); ++i) nueva.PonerCampo(static_cast<int>(i), Campo(static_cast<int>(i)));
      // The base version is named outright: the new object has Id 0, so the override would come
      // back to this branch and never end.
      hecho = nueva.EntidadBD::Grabar() &&
              t.Ejecutar(QStringLiteral("UPDATE Empresa SET Id = 1 WHERE Id = ?"), {static_cast<qint64>(nueva.Id())});
    }
    hecho = hecho && t.Confirmar();
  }
  // Loading row 1 gives this object its Id, so its next save takes the direct path at the top.
  return hecho && Cargar(1);
}

bool Empresa::PuedeBorrarse(qint32) {
  MsgInformacion(QStringLiteral("Los datos fiscales del emisor no pueden eliminarse; modifíquelos con \"Editar\"."),
                 TituloSistema);
  return false;
}
