#pragma once
// What the tests of a pending stamping read of the document it left, whatever its kind: the
// document's own "Timbrar", its row, its latest attempt, the next folio of its kind and the boxes
// the program showed.
#include "collections/EmisionDeRecibo.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "issuing/DiarioDeTimbrado.h"
#include "sales/TimbradoDeVenta.h"
#include "support/EntornoPrueba.h"
#include "support/MensajesGuion.h"

#include <QStringList>

enum class TipoDoc { Factura, Nota, Recibo };

namespace pendiente {

inline const char* TipoDeIntento(TipoDoc t) {
  return t == TipoDoc::Factura ? "FACTURA" : t == TipoDoc::Nota ? "NOTA_CREDITO" : "PAGO";
}
inline QString Serie(TipoDoc t) {
  return QString::fromLatin1(t == TipoDoc::Factura ? "A" : t == TipoDoc::Nota ? "NC" : "P");
}

// A saved sales note of the database's latest customer, one line: 100.00 + 16% VAT; the sale is
// the table's latest row.
inline QString SqlDeNotaDeVenta() {
  return QStringLiteral(
      "INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, Alicuota, "
      "Notas, Status, Descuento, SubTotalFinal, IVA_Retenido, PorcentajeRetensionIVA, FormaDePago, PagoEn, "
      "Moneda, Cotizacion, Uso_Del_CFDI, Pagado, Saldo, Total_NC) VALUES ((SELECT MAX(Id) FROM Clientes), "
      "'2026-12-10 11:00:00', 'NOTA DE VENTA', 'NV', 7, 1000000, 160000, 1160000, 160000, '', 'ACTIVO', 0, "
      "1000000, 0, 0, '03 - Transferencia electrónica de fondos', 'PUE - Pago en una sola exhibición', 'MN', "
      "10000, 'G03 - Gastos en general', 0, 1160000, 0);"
      "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, "
      "PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES ((SELECT MAX(Id) "
      "FROM Ventas), 'A1', '01010101', 'H87', 'Pieza', 'Articulo de prueba', 1000000, 1, 1000000, 0, "
      "1000000, 160000, 1160000);");
}

// The document's own "Timbrar" (an invoice's question answered yes): "timbrado", "pendiente" or "otro".
inline QString Presionar(MensajesGuion& dialogos, TipoDoc t, qint32 id) {
  ResultadoTimbrado r = ResultadoTimbrado::NoAplicable;
  if (t == TipoDoc::Factura) {
    dialogos.Responder(Mensajes::Respuesta::Si);
    r = TimbrarVenta(id);
  } else if (t == TipoDoc::Nota) {
    r = ReintentarNotaDeCredito(id);
  } else {
    const ResultadoRecibo rr = TimbrarReciboPendiente(id);
    r = rr == ResultadoRecibo::Timbrado    ? ResultadoTimbrado::Timbrada
        : rr == ResultadoRecibo::Pendiente ? ResultadoTimbrado::Pendiente
                                           : ResultadoTimbrado::NoTimbrada;
  }
  return r == ResultadoTimbrado::Timbrada    ? QStringLiteral("timbrado")
         : r == ResultadoTimbrado::Pendiente ? QStringLiteral("pendiente")
                                             : QStringLiteral("otro");
}

// The query of the document's row as it stands: kind or status, series, folio and UUID.
inline QString SqlDeFila(TipoDoc t, qint32 id) {
  const char* sql = t == TipoDoc::Factura ? "SELECT Comprobante || '|' || Serie || '|' || Folio || '|' || COALESCE(UUID, '') "
                                            "FROM Ventas WHERE Id = %1"
                    : t == TipoDoc::Nota  ? "SELECT Status || '|' || Serie || '|' || Folio || '|' || COALESCE(UUID, '') "
                                            "FROM Notas_de_Creditos WHERE Id = %1"
                                          : "SELECT status || '|' || Serie || '|' || Folio || '|' || COALESCE(UUID, '') "
                                            "FROM Recibos WHERE Id = %1";
  return QString::fromLatin1(sql).arg(id);
}

// The query of the state of the document's latest stamping attempt.
inline QString SqlDeIntento(TipoDoc t, qint32 id) {
  return QStringLiteral("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = '%1' AND Id_Documento = %2 ORDER BY Id "
                        "DESC LIMIT 1")
      .arg(QLatin1String(TipoDeIntento(t)))
      .arg(id);
}

// The folio the next document of the kind takes.
inline qint32 Siguiente(TipoDoc t) {
  const ClaseDeTimbrado* c = ClaseDeTimbradoRegistrada(QString::fromLatin1(TipoDeIntento(t)));
  return c ? SiguienteFolio(*c, Serie(t), 0) : 0;
}

// A box about a document that stays pending ends with what Ecodex answered the download that
// settled nothing; SinRespuestaDeEcodex gives the box without that ending.
inline const QString kRespuestaDeEcodex = QStringLiteral("\r\n\r\nRespuesta de Ecodex al buscar el comprobante: ");
inline QString SinRespuestaDeEcodex(const QString& caja) {
  const qsizetype i = caja.lastIndexOf(kRespuestaDeEcodex);
  return i < 0 ? caja : caja.left(i);
}

// The boxes shown (questions aside).
inline QStringList Cajas(const MensajesGuion& dialogos) {
  QStringList t;
  for (const MensajesGuion::Dialogo& d : dialogos.Mostrados())
    if (d.tipo == MensajesGuion::Tipo::Mensaje && d.icono != Mensajes::Icono::Pregunta) t << d.texto;
  return t;
}

}  // namespace pendiente
