/*
 * Prepares a database, folders and issuer for each credit-note test, then gives it helpers to
 * build input and read back the result. SetUp must run first, because it stores the row ids that
 * the invoice and input builders put into what they make. A test inserts an invoice, passes its id
 * to the input builder, runs the code under test and then queries rows, the folio counter or the
 * XML file. The reads go straight to the database by SQL and return text.
 */
#pragma once
// The world of the credit-note tests: an issuer that stamps with the test certificate, a customer,
// a payment form, the credit-note series "NC" at folio 41, and stamped invoices inserted as the
// stamping leaves them.
#include "collections/TimbradoDeNotaDeCredito.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "sales/EmisorDePrueba.h"
#include "support/EntornoPrueba.h"

#include <QDir>
#include <QFile>

class MundoDeNotas : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    // XmlNota builds its paths on this folder, so it must be set and created before a test looks
    // for a note's file.
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
    // FormasDePago is emptied first so that '03' is its only row and the MAX(Id) lookup below
    // can't pick another.
    SqlDirecto(RutaBD,
               SqlEmisorDePrueba(7) +
                   QStringLiteral(
                       "UPDATE Empresa SET Email = 'ventas@emisor.mx', Telefono = '55 1234 5678' WHERE Id = 1;"
                       "UPDATE Folios SET SerieNotaCredito = 'NC', UltimoFolioNotaCredito = 41 WHERE Id = 1;"
                       "INSERT INTO Clientes (Codigo, Cliente, RFC, Calle, Colonia, CP, Email) VALUES ('C1', "
                       "'COMERCIAL DEL NORTE', 'XAXX010101000', 'Reforma 10', 'Centro', '06000', "
                       "'compras@cliente.mx');"
                       "DELETE FROM FormasDePago;"
                       "INSERT INTO FormasDePago (Codigo, FormaDePago) VALUES ('03', 'Transferencia electrónica');"));
    ASSERT_TRUE(GuardarClaveDePrueba());
    cliente_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Clientes")).toInt();
    forma_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM FormasDePago")).toInt();
    // This row is not inserted above, so it must already be in the database. Text that is no
    // number becomes 0, which the assertion stops here.
    relacion_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt();
    ASSERT_GT(relacion_, 0);
  }

  // A stamped, active invoice A<folio> of `total` (pesos or dollars) with that balance.
  qint32 Factura(int folio, const char* total, const char* moneda = "MN", const char* cotizacion = "1",
                 const char* uuid = nullptr) {
    // Without a given uuid the folio makes it distinct: folio 5 ends in 000000000005. Reusing a
    // folio repeats the UUID.
    const QString u = uuid ? QString::fromLatin1(uuid)
                           : QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-%1").arg(folio, 12, 10, QChar(u'0'));
    // Amounts are stored as integers times 10000, and the tax is total minus rounded subtotal, so
    // both parts add up exactly: 1160 gives 10000000 + 1600000 = 11600000. Dollars are not
    // converted; only Cotizacion records the rate.
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, "
                                      "Total, Alicuota, Notas, Status, Descuento, SubTotalFinal, FormaDePago, PagoEn, "
                                      "Moneda, Cotizacion, Uso_Del_CFDI, Pagado, Saldo, Total_NC, UUID) VALUES "
                                      "(%1, '2026-12-01 10:00:00', 'FACTURA', 'A', %2, CAST(ROUND(%3 / 1.16 * 10000) AS "
                                      "INTEGER), CAST(ROUND(%3 * 10000) AS INTEGER) - CAST(ROUND(%3 / 1.16 * 10000) AS INTEGER), CAST(ROUND(%3 * 10000) AS INTEGER), "
                                      "160000, '', 'ACTIVO', 0, CAST(ROUND(%3 / 1.16 * 10000) AS INTEGER), "
                                      "'03 - Transferencia electrónica', 'PPD - Pago en parcialidades o diferido', "
                                      "'%4', CAST(ROUND(%5 * 10000) AS INTEGER), 'G01 - Adquisición de mercancías', 0, "
                                      "CAST(ROUND(%3 * 10000) AS INTEGER), 0, '%6');")
                           .arg(cliente_)
                           .arg(folio)
                           .arg(QString::fromLatin1(total), QString::fromLatin1(moneda), QString::fromLatin1(cotizacion), u));
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
  }

  // Both texts must parse as amounts, since the results are dereferenced unchecked. The rate is
  // written "16" here, while Ventas holds it as 160000.
  EntradaNotaDeCredito Entrada(qint32 factura, const char* total, const char* tasa = "16") const {
    EntradaNotaDeCredito e;
    e.idVenta = factura;
    e.idTipoRelacion = relacion_;
    e.idFormaDePago = forma_;
    e.alicuota = *Moneda::DesdeTexto(QString::fromLatin1(tasa));
    e.total = *Moneda::DesdeTexto(QString::fromLatin1(total));
    return e;
  }

  QString Nota(qint32 id, const QString& columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM Notas_de_Creditos WHERE Id = %2").arg(columna).arg(id));
  }
  // `columna` is pasted into the SQL as it stands, and money comes back scaled: a balance of 1160
  // reads "11600000".
  QString Venta(qint32 id, const QString& columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM Ventas WHERE Id = %2").arg(columna).arg(id));
  }
  QString Contador() { return ConsultaDirecta(RutaBD, QStringLiteral("SELECT UltimoFolioNotaCredito FROM Folios")); }
  QString CuantasNotas() { return ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos")); }
  // The folio is padded to eight digits: 42 gives NOTA_DE_CREDITO_NC00000042.xml.
  QString XmlNota(int folio) { return CarpetaComprobantes + QStringLiteral("/NOTA_DE_CREDITO_NC%1.xml").arg(folio, 8, 10, QChar(u'0')); }

  static QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    // A file that can't be opened reads as empty, the same as one with no content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  qint32 cliente_ = 0, forma_ = 0, relacion_ = 0;
};
