#pragma once
#include "core/EntidadBD.h"
#include "records/Ventas_Detalles.h"

#include <optional>
#include <vector>

#define QUENTA_COLUMNAS_VENTAS(X)                                                                    \
  X(Id_Cliente, Id_Cliente, Entero)                                                                  \
  X(Fecha, Fecha, Fecha)                                                                             \
  X(Comprobante, Comprobante, Texto)                                                                 \
  X(Serie, Serie, Texto)                                                                             \
  X(Folio, Folio, Entero)                                                                            \
  X(SubTotal1, subtotal1, Importe)                                                                   \
  X(Iva, IVA, Importe)                                                                               \
  X(Total, Total, Importe)                                                                           \
  X(Alicuota, Alicuota, Importe)                                                                     \
  X(Notas, Notas, Texto)                                                                             \
  X(Status, Status, Texto)                                                                           \
  X(Descuento, Descuento, Importe)                                                                   \
  X(SubTotalFinal, SubTotalFinal, Importe)                                                           \
  X(Aprobacion, Aprobacion, Texto)                                                                   \
  X(IVA_Retenido, ivaretenido, Importe)                                                              \
  X(PorcentajeRetensionIVA, PorcRetIVA, Real)                                                        \
  X(FormaDePago, FormaDePago, Texto)                                                                 \
  X(PagoEn, PagoEn, Texto)                                                                           \
  X(Moneda, moneda, Texto)                                                                           \
  X(Cotizacion, cotizacion, Importe)                                                                 \
  X(Archivo_txt, ArchivoTXT, Texto)                                                                  \
  X(CadenaEmisor, CadenaEmisor, Texto)                                                               \
  X(SellorEmisor, SelloEmisor, Texto)                                                                \
  X(CadenaPac, CadenaPAC, Texto)                                                                     \
  X(SelloPac, SelloPAC, Texto)                                                                       \
  X(UUID, UUID, Texto)                                                                               \
  X(FechaTimbrado, HoraTimbrado, Texto)                                                              \
  X(NumCertificadoSAT, CertificadoPac, Texto)                                                        \
  X(Uso_Del_CFDI, Uso_Del_CFDI, Texto)                                                               \
  X(Pagado, Pagado, Importe)                                                                         \
  X(Saldo, Saldo, Importe)                                                                           \
  X(NumCtaPago, NumCtaPago, Texto)                                                                   \
  X(CondicionesDePago, CondicionesDePago, Texto)                                                     \
  X(Total_NC, Total_NC, Importe)

// A sales document (table Ventas): a sales note ("NOTA DE VENTA") that stamping turns into an
// invoice ("FACTURA"), with its stamped XML and QR picture kept in the row (Archivo_XML,
// ArchivoQrCode). Its lines are Ventas_Detalles rows; GrabarConLineas saves both together.
//
// Text setters replace "'" by "´", except Status, the job text and what the library returns
// (original strings, seals, UUID, stamp date, certificate number), which are kept exactly.
// The code column of obtenerId and getExisteCodigo is UUID.
//
// A save or delete of a stored sale reaches its row only as this object read it (EntidadBD) and
// while no other process's stamping of it is unfinished: a note stamped, or being stamped, from
// another computer is never written over, turned back into a note or deleted.
class Ventas : public EntidadBD {
  QUENTA_TABLA("Ventas", "UUID", QUENTA_COLUMNAS_VENTAS)

  Ventas();

  // Saves the sale and replaces its lines with `lineas`, in that order, in one transaction: a
  // failure anywhere leaves the database and this object as they were. A new sales note takes
  // the next sales-note folio inside the same transaction (its Folio is set to it). Joins a
  // transaction the caller holds. The lines are left holding their new rows, which are then the
  // lines this object holds as read (AnotarLineasLeidas).
  bool GrabarConLineas(std::vector<Ventas_Detalles>& lineas);
  // The sale's lines in the order they were saved.
  std::vector<Ventas_Detalles> Lineas() const;

  // A note is its row and its lines. Once the lines a window shows are noted here (with their
  // Ids, as read), a save or delete of this stored sale reaches the disk only while its lines are
  // still exactly those, checked in the writing transaction; otherwise it fails as a row another
  // user changed (FilaPerdida, one box). Loading another row (or this one again) forgets them.
  void AnotarLineasLeidas(std::vector<Ventas_Detalles> leidas);
  // The lines noted for this sale; nullptr when none were.
  const std::vector<Ventas_Detalles>* LineasLeidas() const;
  // Whether the stored lines of this sale are exactly `leidas`: the same Ids, no line more or
  // less, and every listed column as read (a value that is not comparable, see
  // EntidadBD::Comparable, left out). Read on the open connection: inside the caller's
  // transaction it is what that transaction's write meets. False when the read fails.
  bool LineasComoSeLeyeron(const std::vector<Ventas_Detalles>& leidas) const;
  // Whether `guardada`, a fresh read of this sale's row, holds every column as this object read
  // it (same rule for values that are not comparable).
  bool FilaComoSeLeyo(const Ventas& guardada) const;

  bool Cargar(qint32 id) override;

  // Store a file in the row's blob (the row must exist); see ArchivosGuardados.
  bool GrabarArchivoXML(const QString& ruta);
  bool GrabarArchivoQrCode(const QString& ruta);
  // Write the stored file to "temp_fact.xml" / "qr_temp.bmp" in the temporary folder and give
  // its path; the empty text when the row holds none.
  QString RecuperarXML() const;
  QString RecuperarArchivoQrCode() const;

  // After deleting the last row the emptied object holds today's date.
  bool Borrar(qint32 id = -1) override;

  static constexpr const char* kNotaDeVenta = "NOTA DE VENTA";
  // The stamping journal's kind of a sale's invoice (IntentosDeTimbrado.Tipo).
  static constexpr const char* kTipoDeTimbrado = "FACTURA";

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;
  void DefectosAlCargar(std::vector<Valor>& fila) const override;
  // A sale another process is stamping (its attempt unfinished) is neither saved nor deleted; the
  // stamping's own writes, made by the process that works on the attempt, go through.
  QString CondicionDeEscritura(Parametros& parametros) const override;
  // When the note this object read was stamped meanwhile, or is being stamped, the box says so.
  QString AvisoDeFilaCambiada() const override;

private:
  // Whether the stored lines are `leidas`; nothing when they could not be read.
  std::optional<bool> CompararLineas(const std::vector<Ventas_Detalles>& leidas) const;

  // The lines noted as read, for the sale of Id idLineasLeidas_.
  std::vector<Ventas_Detalles> lineasLeidas_;
  qint32 idLineasLeidas_ = 0;
  bool hayLineasLeidas_ = false;
};
