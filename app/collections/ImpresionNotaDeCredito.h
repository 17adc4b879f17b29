#pragma once
// What the credit-note view shows and the printed credit note prints, read from the stored note,
// its invoice, the invoice's customer, the relation type, the payment form and the issuer. The
// view fills its boxes from it and the printed note its layout's named controls, so both always
// show the stored row.
#include "masterdata/Clientes.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"
#include "reports/Reporte.h"

#include <QString>

namespace ImpresionNotaDeCredito {

struct NotaImpresa {
  Notas_de_Creditos nota;
  Ventas factura;
  Clientes cliente;
  QString tipoRelacion;        // code - description
  QString formaDePago;         // code - name
  QString moneda;              // "MXN", "USD": the invoice's
  Moneda tipoCambio;           // 1 for pesos
  QString certificadoEmisor;   // from the note's original string
  QString lugarDeExpedicion;
};

// Loads the note and what it refers to; false with `error` when the note is not stored.
bool Cargar(qint32 idNota, NotaImpresa& n, QString* error = nullptr);

// The folio with eight digits.
QString Folio8(qint32 folio);
// The box when the note or its invoice holds a stored amount that is no number, which would print
// as another amount (the note is then neither printed nor written as PDF); empty otherwise.
QString ImporteNoNumerico(const NotaImpresa& n);
// "NOTA_DE_CREDITO_" + trimmed series + folio8 + `extension` (".pdf", ".xml") in `carpeta`.
QString NombreArchivo(const QString& carpeta, const QString& serie, qint32 folio, const QString& extension);
// Whether the trimmed Status is "CANCELADO".
bool EstaCancelada(const Notas_de_Creditos& nota);
// Amounts as the credit-note windows and the printed note show them.
QString ComoMoneda(Moneda m);
// "MXN - Peso Mexicano", "USD - Dólar americano, Tipo de Cambio: 19.5000".
QString TextoMoneda(const NotaImpresa& n);
// The rate as the tax line prints it: "16.000000%".
QString TextoTasa(Moneda alicuota);
// The total in words, in the note's currency ("PESOS ... M.N." or "DOLARES ... U$D").
QString TotalEnLetras(const NotaImpresa& n);

// Sets every named control of the credit-note layout, the footer's place and the cancelled
// watermark. The QR picture is read from the row through a private temporary file that is
// removed at once. False when the note holds no QR picture (it then prints without it).
bool Llenar(Reportes::Reporte& r, const NotaImpresa& n);

} // namespace ImpresionNotaDeCredito
