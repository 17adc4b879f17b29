#pragma once
#include <QString>

// The job texts that the library Selvar reads (Windows INI text, every line ended by CR LF)
// built from stored documents, and the job files in the private temporary folder.
//
// The builders read stored records only and write nothing to the database; a record that is not
// found gives empty values (the library then reports the missing key). A line break inside a
// stored value is written as a blank, so no value can add lines to a job.

// The invoice job of sale `idVenta` (its row already carries the invoice series and folio).
// The VAT rate written is the sale's own rate (Alicuota). XMLDestino is RutaXMLFactura.
QString ArmarIniFactura(qint32 idVenta);
// The payment-receipt job of receipt `idRecibo`. XMLDestino is RutaXMLRecibo.
QString ArmarIniRecibo(qint32 idRecibo);
// The job of substitution receipt `idNuevo` for the cancelled receipt `idCancelado`: related by
// type "04" to its UUID, with the cancelled receipt's currency, exchange rate and payment date.
// XMLDestino is RutaXMLReciboSustituto, never the cancelled receipt's file.
QString ArmarIniReciboSustituto(qint32 idNuevo, qint32 idCancelado);
// The credit-note job of note `idNotaCredito`; the VAT rate written is the note's own rate.
// XMLDestino is the note's own file, Notas_de_Creditos::RutaXML.
QString ArmarIniNotaDeCredito(qint32 idNotaCredito);

// The "Servicio" value of every job: "Prueba" (the providers' test services) while the issuer is
// in test mode, TimbradoDePrueba; "Produccion" otherwise.
QString ServicioDeTimbrado();

// Where the library saves each document (in CarpetaComprobantes): "Factura_" / "RECIBO_" +
// trimmed series + folio with eight digits + ".xml"; a substitution receipt adds "_S" and its
// own record Id, since it shares the cancelled receipt's series and folio.
QString RutaXMLFactura(const QString& serie, qint32 folio);
QString RutaXMLRecibo(const QString& serie, const QString& folio);
QString RutaXMLReciboSustituto(const QString& serie, const QString& folio, qint32 idNuevo);

// The code of a catalogue value stored as code, " - " and description: the trimmed text before
// the first "-"; the empty text without one.
QString CodigoDeCatalogo(const QString& texto);

// The path of job file `nombre` in the private temporary folder; empty when the name is not a
// plain file name or there is no private folder.
QString RutaArchivoIni(const QString& nombre);
// Writes `texto` (UTF-8, exactly its bytes, nothing added) as job file `nombre` in the private
// temporary folder with mode 0600, replacing an older file of that name whole. False, with the
// reason in `error`, when it could not be written (an older file may then be gone).
bool GrabarArchivoIni(const QString& texto, const QString& nombre, QString* error = nullptr);
// Deletes job file `nombre` from the private temporary folder; true when it is gone.
bool BorrarArchivoIni(const QString& nombre);

// Removes the end that a stored or stamped XML file carries after its document: the two zero
// bytes of a stored row, else a trailing CR LF; a file ending otherwise, or missing, is left as
// it is. The file is replaced whole (written beside it and renamed). False, with the reason,
// only when the file could not be read or written.
bool QuitarFinDeArchivo(const QString& ruta, QString* error = nullptr);

// A job file that lives for one scope: written on construction, deleted when the object goes,
// whatever happened in between. For jobs that carry the key password.
class ArchivoIniTemporal {
public:
  ArchivoIniTemporal(const QString& texto, const QString& nombre);
  ~ArchivoIniTemporal();
  ArchivoIniTemporal(const ArchivoIniTemporal&) = delete;
  ArchivoIniTemporal& operator=(const ArchivoIniTemporal&) = delete;

  bool Escrito() const { return escrito_; }
  // The full path to hand to the library.
  const QString& Ruta() const { return ruta_; }
  const QString& Error() const { return error_; }

private:
  QString ruta_;
  QString error_;
  bool escrito_ = false;
};
