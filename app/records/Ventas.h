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

  // Saves the sale and makes its stored lines `lineas`, in that order, in one transaction: a
  // failure anywhere leaves the database and this object as they were. A new sales note takes
  // the next sales-note folio inside the same transaction (its Folio is set to it). Joins a
  // transaction the caller holds.
  // A line that is one of the lines noted as read (AnotarLineasLeidas, its Id kept) keeps its row
  // while the order allows (the lines are read in Id order): it is written only when changed, and
  // then only its changed columns; the others are inserted anew and the stored lines not kept are
  // deleted. A line nobody touched is never rewritten. The lines are left holding their rows,
  // which are then the lines this object holds as read.
  // Refused, nothing written and no box, when the customer the sale names (Id_Cliente) is not
  // stored: ClienteEliminado then tells it, and the caller names the customer in its box.
  bool GrabarConLineas(std::vector<Ventas_Detalles>& lineas);
  // Whether the last GrabarConLineas was refused because its customer is not stored (another user
  // deleted it).
  bool ClienteEliminado() const { return clienteEliminado_; }
  // Refused too, nothing written and no box, when the sale as read or a line to be saved holds
  // a value that is not a number where an amount belongs (EsNumeroGuardado): the box
  // to show, naming the document and the line; empty otherwise.
  const QString& AvisoDeValorNoNumerico() const { return valorNoNumerico_; }
  // That box for the sale and `lineas` as they stand, `noHecho` saying what was not done; empty
  // when every amount is a number.
  QString ValorNoNumerico(const std::vector<Ventas_Detalles>& lineas,
                          const QString& noHecho = QStringLiteral("No se guardó ningún cambio.")) const;
  // The box of such a refusal: `cliente` as the window shows it (empty: "the one chosen"),
  // `noHecho` what was not done.
  static QString AvisoDeClienteEliminado(const QString& cliente, const QString& noHecho);
  // The box when the window never showed the note's customer because its row was already missing
  // when the note was read (a file an earlier build wrote): nobody deleted it while the clerk worked.
  static QString AvisoDeClienteInexistente(const QString& noHecho);
  // The sale's lines in the order they were saved.
  std::vector<Ventas_Detalles> Lineas() const;

  // A sale stands for its row and its lines. Once the lines a window shows are noted here (with their
  // Ids, as read), a save or delete of this stored sale reaches the disk only while its lines are
  // still exactly those, checked in the writing transaction; otherwise it fails as a row another
  // user changed (FilaPerdida, one box). Loading another row (or this one again) forgets them.
  void AnotarLineasLeidas(std::vector<Ventas_Detalles> leidas);
  // The lines noted for this sale; nullptr when none were.
  const std::vector<Ventas_Detalles>* LineasLeidas() const;
  // Whether the stored lines of this sale are exactly `leidas`: the same Ids, no line more or
  // less, and every listed column as read (as stored: Valor::MismoGuardado). Read on the open
  // connection: inside the caller's
  // transaction it is what that transaction's write meets. False when the read fails.
  bool LineasComoSeLeyeron(const std::vector<Ventas_Detalles>& leidas) const;
  // Whether `guardada`, a fresh read of this sale's row, holds every column as this object read
  // it (compared as stored).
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
  bool clienteEliminado_ = false;
  QString valorNoNumerico_;
};
