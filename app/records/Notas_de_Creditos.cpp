/*
 * Handles what is particular to a credit note's row: its stored QR picture and XML, the name of
 * its XML file, and when it may be written. The files go through ArchivosGuardados under the
 * current Id, so the object must already stand for a row. Writes are held back by a condition
 * taken from the stamping attempts.
 */
#include "records/Notas_de_Creditos.h"

#include "core/Config.h"
#include "core/Reloj.h"
#include "records/IntentosDeTimbrado.h"
#include "records/ArchivosGuardados.h"
#include "records/TextosDelTimbre.h"

Notas_de_Creditos::Notas_de_Creditos() : EntidadBD(TablaBD()) {}

QString Notas_de_Creditos::LimpiarTexto(int columna, const QString& texto) const {
  // Stamp texts skip the base class's cleaning, since a seal no longer matches its original string
  // once a character changes.
  if (EsTextoDelTimbre(TablaBD().columnas[static_cast<size_t>(columna)].nombre)) return texto;
  return EntidadBD::LimpiarTexto(columna, texto);
}

bool Notas_de_Creditos::GrabarArchivoQrCode(const QString& ruta) {
  return ArchivosGuardados::Guardar(QStringLiteral("Notas_de_Creditos"), QStringLiteral("ArchivoQrCode"), Id(), ruta,
                                    QStringLiteral("No se encontró el archivo QR CODE"));
}

QString Notas_de_Creditos::RecuperarArchivoQrCode() const {
  return ArchivosGuardados::Recuperar(QStringLiteral("Notas_de_Creditos"), QStringLiteral("ArchivoQrCode"), Id(),
                                      ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("qr_temp.bmp")));
}

QString Notas_de_Creditos::RecuperarXML() const {
  return ArchivosGuardados::Recuperar(QStringLiteral("Notas_de_Creditos"), QStringLiteral("Archivo_XML"), Id(),
                                      ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("temp_nota_credito.xml")));
}

bool Notas_de_Creditos::GrabarArchivoXML(const QString& ruta) {
  return ArchivosGuardados::Guardar(QStringLiteral("Notas_de_Creditos"), QStringLiteral("Archivo_XML"), Id(), ruta,
                                    QStringLiteral("No se encontró el archivo XML"));
}

QString Notas_de_Creditos::RutaXML() const {
  // Series A with folio 101 gives NOTA_DE_CREDITO_A00000101.xml.
  return CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_") + Serie().trimmed() +
         QStringLiteral("%1").arg(Folio(), 8, 10, QLatin1Char('0')) + QStringLiteral(".xml");
}

bool Notas_de_Creditos::Borrar(qint32 id) {
  if (!EntidadBD::Borrar(id)) return false;
  // Id 0 means the object was left without a row; with any other Id its date is left alone.
  if (Id() == 0) setFecha(Hoy());
  return true;
}

QString Notas_de_Creditos::CondicionDeEscritura(Parametros& parametros) const {
  // The condition's values are added to parametros in the order of its question marks.
  return IntentosDeTimbrado::SinPendienteAjeno({QString::fromLatin1(kTipoDeTimbrado)}, Id(), parametros);
}
