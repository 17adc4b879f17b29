#pragma once
#include "core/EntidadBD.h"

#define QUENTA_COLUMNAS_NOTAS_DE_CREDITOS(X)                                                         \
  X(Id_Venta, Id_Venta, Entero)                                                                      \
  X(Fecha, Fecha, Fecha)                                                                             \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio, Folio, Entero)                                                                            \
  X(SubTotal, SubTotal, Importe)                                                                     \
  X(IVA, IVA, Importe)                                                                               \
  X(Total, Total, Importe)                                                                           \
  X(Alicuota, Alicuota, Importe)                                                                     \
  X(Notas, Notas, Texto)                                                                             \
  X(Status, Status, Texto)                                                                           \
  X(Archivo_TXT, Archivo_txt, Texto)                                                                 \
  X(Cadena_Emisor, Cadena_Emisor, Texto)                                                             \
  X(Sello_Emisor, Sello_Emisor, Texto)                                                               \
  X(Cadena_Pac, Cadena_Pac, Texto)                                                                   \
  X(Sello_Pac, Sello_Pac, Texto)                                                                     \
  X(UUID, UUID, Texto)                                                                               \
  X(Fecha_Timbrado, Fecha_Timbrado, Texto)                                                           \
  X(NumCertificadoSAT, NumCertificadoSAT, Texto)                                                     \
  X(Uso_Del_CFDI, Uso_Del_CFDI, Texto)                                                               \
  X(Id_Tipo_Relacion, Id_Tipo_Relacion, Entero)                                                      \
  X(Id_FormaDePago, Id_FormaDePago, Entero)

// A credit note (table Notas_de_Creditos) against one invoice (Id_Venta, a Ventas row that must
// exist), with its stamped XML and QR picture kept in the row (Archivo_XML, ArchivoQrCode).
//
// Text setters replace "'" by "´", except the job text and what the library returns (original
// strings, seals, UUID, stamp date, certificate number), which are kept exactly. The code column
// of obtenerId and getExisteCodigo is UUID.
class Notas_de_Creditos : public EntidadBD {
  QUENTA_TABLA("Notas_de_Creditos", "UUID", QUENTA_COLUMNAS_NOTAS_DE_CREDITOS)

  Notas_de_Creditos();

  // The row the object stands for, without loading it (Grabar then updates that row).
  void setId(qint32 id) { RestaurarId(id); }

  bool GrabarArchivoQrCode(const QString& ruta);
  // Writes the stored picture to "qr_temp.bmp" in the temporary folder and gives its path; the
  // empty text when the row holds none.
  QString RecuperarArchivoQrCode() const;
  // Writes the stored XML to "temp_nota_credito.xml" in the temporary folder; as above.
  QString RecuperarXML() const;
  bool GrabarArchivoXML(const QString& ruta);

  // The note's own XML file in the documents folder: "NOTA_DE_CREDITO_" + series + the folio
  // with eight digits + ".xml", so every note keeps its file.
  QString RutaXML() const;

  // After deleting the last row the emptied object holds today's date.
  bool Borrar(qint32 id = -1) override;

  // The stamping journal's kind of a credit note (IntentosDeTimbrado.Tipo).
  static constexpr const char* kTipoDeTimbrado = "NOTA_CREDITO";

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
  // Neither saved nor deleted while another process's stamping of it is unfinished; the
  // stamping's own writes, made by the process that works on the attempt, go through.
  QString CondicionDeEscritura(Parametros& parametros) const override;
};
