/*
 * Records which folios are already held by stamps of other documents and lists them from a given
 * folio up. Writing and reading rely on the same cleaning of the series: Anotar gets it through
 * LimpiarTexto, while DesdeFolio, which fills no record, trims its argument itself.
 */
#include "records/FoliosTimbradosAjenos.h"

#include "core/ManejadorBD.h"
#include "core/Reloj.h"

FoliosTimbradosAjenos::FoliosTimbradosAjenos() : EntidadBD(TablaBD()) {}

// Series and UUID are compared as the journal compares them: the series trimmed, the UUID in
// capitals.
QString FoliosTimbradosAjenos::LimpiarTexto(int columna, const QString& texto) const {
  if (columna == cSerie) return texto.trimmed();
  if (columna == cUUID) return texto.trimmed().toUpper();
  return texto;
}

bool FoliosTimbradosAjenos::Anotar(const QString& tipo, const QString& serie, qint32 folio, const QString& uuid) {
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  FoliosTimbradosAjenos f;
  f.setTipo(tipo);
  f.setSerie(serie);
  f.setFolio(folio);
  f.setUUID(uuid);
  f.setFecha(Ahora());
  // Searches with the record's own values, not the arguments, so " A " or a UUID in small letters
  // finds the row stored in the cleaned form.
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM FoliosTimbradosAjenos WHERE Tipo = ? AND Serie = ? AND Folio = ? AND UUID = ?"),
      {f.Tipo(), f.Serie(), static_cast<qint64>(f.Folio()), f.UUID()});
  // A repeat writes nothing and still answers true, so the first date seen stays.
  if (r.Filas() > 0) return t.Confirmar();
  return f.Grabar() && t.Confirmar();
}

std::vector<qint32> FoliosTimbradosAjenos::DesdeFolio(const QStringList& tipos, const QString& serie, qint64 desde) {
  std::vector<qint32> folios;
  if (tipos.isEmpty()) return folios;
  Parametros p;
  QStringList marcas;
  // The values are bound by position: two kinds give "IN (?, ?)", then come series and folio.
  for (const QString& t : tipos) {
    marcas << QStringLiteral("?");
    p.push_back(t);
  }
  p.push_back(serie.trimmed());
  p.push_back(desde);
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT DISTINCT Folio FROM FoliosTimbradosAjenos WHERE Tipo IN (%1) AND Serie = ? AND Folio >= ? "
                     "ORDER BY Folio")
          .arg(marcas.join(QStringLiteral(", "))),
      p);
  for (int i = 0; i < r.Filas(); ++i) folios.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  return folios;
}
