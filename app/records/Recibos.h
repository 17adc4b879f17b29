#pragma once
#include "core/EntidadBD.h"

#define QUENTA_COLUMNAS_RECIBOS(X)                                                                   \
  X(Id_Factura, Id_Factura, Entero)                                                                  \
  X(Fecha, Fecha, Fecha)                                                                             \
  X(Comprobante, Comprobante, Texto)                                                                 \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio, Folio, Texto)                                                                             \
  X(Concepto, Concepto, Texto)                                                                       \
  X(status, Status, Texto)                                                                           \
  X(Moneda, moneda, Texto)                                                                           \
  X(Cotizacion, cotizacion, Texto)                                                                   \
  X(Archivo_txt, Archivo_txt, Texto)                                                                 \
  X(CadenaEmisor, CadenaEmisor, Texto)                                                               \
  X(SellorEmisor, SellorEmisor, Texto)                                                               \
  X(CadenaPac, CadenaPAC, Texto)                                                                     \
  X(SelloPac, SelloPAC, Texto)                                                                       \
  X(UUID, UUID, Texto)                                                                               \
  X(FechaTimbrado, FechaTimbrado, Texto)                                                             \
  X(NumCertificadoSAT, NumCertificadoSAT, Texto)                                                     \
  X(Uso_Del_CFDI, Uso_Del_CFDI, Texto)                                                               \
  X(FormaDePago, FormaDePago, Texto)                                                                 \
  X(NumOperacion, NumOperacion, Texto)                                                               \
  X(RfcEmisorCtaOrd, RfcEmisorCtaOrd, Texto)                                                         \
  X(NomBancoOrdExt, NomBancoOrdExt, Texto)                                                           \
  X(CtaOrdenante, CtaOrdenante, Texto)                                                               \
  X(RfcEmisorCtaBen, RfcEmisorCtaBen, Texto)                                                         \
  X(CtaBeneficiario, CtaBeneficiario, Texto)                                                         \
  X(TipoCadPago, TipoCadPago, Texto)                                                                 \
  X(NumParcialidad, NumParcialidad, Entero)                                                          \
  X(ImpSaldoAnt, ImpSaldoAnt, Importe)                                                               \
  X(ImpPagado, ImpPagado, Importe)                                                                   \
  X(ImpSaldoInsoluto, ImpSaldoInsoluto, Importe)                                                     \
  X(TipoRelacion, TipoRelacion, Texto)

// A payment receipt (table Recibos): one payment against one invoice (Id_Factura, a Ventas row
// that must exist), with its stamped XML kept in the row (Archivo_XML).
//
// Text setters replace "'" by "´", except the job text and what the library returns (original
// strings, seals, UUID, stamp date, certificate number), which are kept exactly. The exchange
// rate is kept as plain decimal text with "." whatever the regional settings. The code column
// of obtenerId and getExisteCodigo is UUID.
class Recibos : public EntidadBD {
  QUENTA_TABLA("Recibos", "UUID", QUENTA_COLUMNAS_RECIBOS)

  Recibos();

  // Sets the row key without loading it: Grabar then updates row `id` with the object's values.
  void setId(qint32 id) { RestaurarId(id); }
  // The column as read from the row (a blob stays a blob); Null while no row is loaded.
  Valor LeidoDe(Columna columna) const {
    const Valor* v = Leido(columna);
    return v ? *v : Valor();
  }

  // The exchange rate as an amount ("17.5", "1").
  void setcotizacion(Moneda cotizacion);

  bool GrabarArchivoXML(const QString& ruta);
  // Writes the stored XML to "temp_rec.xml" in the temporary folder and gives its path; the
  // empty text when the row holds none.
  QString RecuperarXML() const;

  // After deleting the last row the emptied object holds today's date.
  bool Borrar(qint32 id = -1) override;

  // The stamping journal's kinds of a receipt and of a substitute receipt (IntentosDeTimbrado.Tipo).
  static constexpr const char* kTipoDeTimbrado = "PAGO";
  static constexpr const char* kTipoDeTimbradoSustituto = "PAGO_SUSTITUTO";

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
  // Neither saved nor deleted while another process's stamping of it is unfinished; the
  // stamping's own writes, made by the process that works on the attempt, go through.
  QString CondicionDeEscritura(Parametros& parametros) const override;
};
