/*
 * Adapts the row handling of EntidadBD to payment receipts: it cleans text by column, moves the
 * stamped XML between a file and the row through ArchivosGuardados, and makes writes depend on the
 * stamping journal.
 */
#include "records/Recibos.h"

#include "core/Regional.h"
#include "core/Reloj.h"
#include "records/IntentosDeTimbrado.h"
#include "records/ArchivosGuardados.h"
#include "records/TextosDelTimbre.h"

Recibos::Recibos() : EntidadBD(TablaBD()) {}

QString Recibos::LimpiarTexto(int columna, const QString& texto) const {
  if (EsTextoDelTimbre(TablaBD().columnas[static_cast<size_t>(columna)].nombre)) return texto;
  if (columna == cCotizacion) {
    // A regional number ("1,234.50") is kept in its plain form ("1234.5").
    std::optional<QString> plano = Regional::TextoPlano(texto);
    if (!plano) return EntidadBD::LimpiarTexto(columna, texto);
    // Zeros are cut only after a point, so "100" stays "100", while "17.00" loses its zeros, then
    // the bare point, and gives "17".
    if (plano->contains(u'.')) {
      while (plano->endsWith(u'0')) plano->chop(1);
      if (plano->endsWith(u'.')) plano->chop(1);
    }
    return *plano;
  }
  return EntidadBD::LimpiarTexto(columna, texto);
}

void Recibos::setcotizacion(Moneda cotizacion) { PonerCampo(cCotizacion, cotizacion.TextoPlano()); }

bool Recibos::GrabarArchivoXML(const QString& ruta) {
  return ArchivosGuardados::Guardar(QStringLiteral("Recibos"), QStringLiteral("Archivo_XML"), Id(), ruta,
                                    QStringLiteral("No se encontró el archivo XML"));
}

QString Recibos::RecuperarXML() const {
  return ArchivosGuardados::Recuperar(QStringLiteral("Recibos"), QStringLiteral("Archivo_XML"), Id(),
                                      ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("temp_rec.xml")));
}

bool Recibos::Borrar(qint32 id) {
  if (!EntidadBD::Borrar(id)) return false;
  // An Id of 0 means the object was left empty; a row still loaded keeps its own date.
  if (Id() == 0) setFecha(Hoy());
  return true;
}

QString Recibos::CondicionDeEscritura(Parametros& parametros) const {
  // Both kinds are passed, so a pending substitute stamping blocks the write too.
  return IntentosDeTimbrado::SinPendienteAjeno(
      {QString::fromLatin1(kTipoDeTimbrado), QString::fromLatin1(kTipoDeTimbradoSustituto)}, Id(), parametros);
}
