#pragma once
// What a printed sale shows: the detail rows of the report data file and the values of the
// invoice and sales-note layouts' named controls, all read from the stored sale (Ventas,
// Ventas_Detalles, its customer, the issuer and the configuration). Amounts come from the stored
// currency values, formatted as the sale window shows them.
#include "masterdata/Clientes.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "reports/Reporte.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ImpresionVenta {

// A stored sale with what its printing needs.
struct VentaImpresa {
  Ventas venta;
  Clientes cliente;
  QList<QStringList> filas;  // one row per line, in the layouts' field order
};

// Loads the sale, its customer and its lines; false with `error` set when the sale is not stored
// or a read failed (then `error` is the fault, which no box has told), or when the sale or a line
// holds a value that is no number where an amount belongs (`error` names the line and the value).
bool Cargar(qint32 idVenta, VentaImpresa& v, QString* error = nullptr);

// Whether the sale is printed as a sales note ("NOTA DE VENTA") rather than an invoice.
bool EsNotaDeVenta(const Ventas& venta);
// Whether the trimmed Status is "CANCELADO".
bool EstaCancelada(const Ventas& venta);

// The eleven fields of each line: quantity (plain number), unit, product key, unit key,
// description, then price, subtotal, discount, final subtotal, VAT and total as currency text
// with CantidadDecimales decimals.
QList<QStringList> FilasDelDetalle(const std::vector<Ventas_Detalles>& lineas);

// The folio formatted "00000000".
QString FolioImpreso(qint32 folio);
// Series + " - " + folio, or the folio alone when the trimmed series is blank.
QString SerieYFolio(const QString& serie, qint32 folio);
// "FACTURA" + series + folio ("FACTURAA00000123.pdf") in `carpeta`.
QString NombrePdfFactura(const QString& carpeta, const QString& serie, qint32 folio);
// "NOTA DE VENTA_" + series + "_" + folio, or "NOTA DE VENTA" + folio without a series, in `carpeta`.
QString NombrePdfNotaDeVenta(const QString& carpeta, const QString& serie, qint32 folio);
// The PDF name of the sale as it prints (invoice or sales note).
QString NombrePdf(const Ventas& venta, const QString& carpeta);

// The total in words as the sale window shows it (dollar sales read "DOLARES" and "U$D").
QString TotalEnLetras(const Ventas& venta);

// Sets every named control of an invoice layout, the report footer's place and the watermark.
// False when the sale holds no QR picture (the invoice then prints without it).
bool LlenarFactura(Reportes::Reporte& r, const VentaImpresa& v);
// Sets the sales-note layout's named controls, the report footer's place and the watermark.
void LlenarNotaDeVenta(Reportes::Reporte& r, const VentaImpresa& v);

} // namespace ImpresionVenta
