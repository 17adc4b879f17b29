// Amounts another tool stored that are no number ('NaN', 'inf' as text, an infinite real, any
// text) on every road that works out a new amount from an invoice's stored ones: a receipt, a
// substitute receipt, a receipt's cancellation, a credit note, the sales summary's totals. Each is
// refused with one box naming the document and the value, and no row of the file changes.
#include "PruebaRecibos.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "collections/gui/ImprimirNotaDeCredito.h"
#include "collections/gui/ImprimirRecibo.h"
#include "core/Recordset.h"
#include "reports/DatosDeReportes.h"

#include <functional>

namespace {

class ImportesNoNumericos : public PruebaRecibos {
protected:
  PagoDeRecibo Pago(qint32 factura, const char* importe) {
    return PagoSencillo(factura, importe);
  }

  // Every row of the tables the roads read or write, each value with its stored type.
  QString Filas() {
    QString todo;
    Conexion c(*GestorBD);
    for (const char* tabla : {"Ventas", "Ventas_Detalles", "Recibos", "Notas_de_Creditos", "Folios", "IntentosDeTimbrado",
                              "VentasPorMes"}) {
      const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(tabla)));
      EXPECT_TRUE(r.Abierto()) << tabla;
      todo += QLatin1String(tabla) + u':';
      for (int f = 0; f < r.Filas(); ++f) {
        for (int k = 0; k < r.Columnas(); ++k) {
          const Valor& v = r.Campo(f, k);
          todo += (v.EsNulo() ? QStringLiteral("N") : v.EsEntero() ? QStringLiteral("I") : v.EsReal() ? QStringLiteral("R")
                                                                                            : QStringLiteral("T")) +
                  QString::fromLatin1(v.Bytes().toHex()) + u'|';
        }
        todo += u'\n';
      }
    }
    return todo;
  }
};

// A stamped invoice A 101 of 1,160.00 with a stamped receipt P 7 of 100.00, a cancelled receipt
// P 8 of 50.00 (without substitute) and an active credit note NC 1 of 50.00; then the stored value
// of each case put in its place. Every road is run on it, before and after the value.
TEST_F(ImportesNoNumericos, UnValorQueNoEsNumeroSeRechazaSinEscribirNada) {
  struct Caso {
    const char *tabla, *columna, *valor, *mostrado;
    QString documento;  // how the box names the document
  };
  const QString factura = QStringLiteral("La factura A 101 guarda un valor que no es un número: ");
  const QString recibo = QStringLiteral("El recibo de pago P00000007 de la factura A 101 guarda un valor que no es un número: ");
  const QString nota = QStringLiteral("La nota de crédito NC00000001 de la factura A 101 guarda un valor que no es un número: ");
  const Caso casos[] = {
      {"Ventas", "Saldo", "'NaN'", "Saldo = «NaN»", factura},
      {"Ventas", "Total", "'inf'", "Total = «inf»", factura},
      {"Ventas", "Pagado", "-9e999", "Pagado = «-inf»", factura},
      {"Ventas", "Total_NC", "'abc'", "Total_NC = «abc»", factura},
      {"Recibos", "ImpPagado", "'NaN'", "ImpPagado = «NaN»", recibo},
      {"Recibos", "ImpSaldoAnt", "9e999", "ImpSaldoAnt = «inf»", recibo},
      {"Notas_de_Creditos", "Total", "'-inf'", "Total = «-inf»", nota},
      {"Notas_de_Creditos", "Total", "'12abc'", "Total = «12abc»", nota},
      // The control: numbers only; every road gets past the check.
      {"Ventas", "Saldo", "10600000", nullptr, {}},
  };
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET SerieNotaCredito = 'NC', UltimoFolioNotaCredito = 1 WHERE Id = 1"));
  const qint32 relacion = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt();
  const qint32 forma = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM FormasDePago WHERE Codigo = '03'")).toInt();
  int folio = 101;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tabla) + "." + c.columna + " = " + c.valor);
    const qint32 f = Factura(folio++, 11600000);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Folio = 101, Pagado = 1000000, Saldo = 10600000, Total_NC = 500000 "
                                      "WHERE Id = %1;"
                                      "DELETE FROM Recibos; DELETE FROM Notas_de_Creditos;"
                                      "INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, "
                                      "Cotizacion, FormaDePago, NumParcialidad, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto, "
                                      "UUID) VALUES (%1, '2026-12-05 00:00:00', 'RECIBO DE PAGO', 'P', '7', 'ACTIVO', 'MXN', "
                                      "10000, '03 - Transferencia electrónica de fondos', 1, 11600000, 1000000, 10600000, "
                                      "'UUID-P7'), (%1, '2026-12-06 00:00:00', 'RECIBO DE PAGO', 'P', '8', 'CANCELADO', "
                                      "'MXN', 10000, '03 - Transferencia electrónica de fondos', 2, 10600000, 500000, "
                                      "10100000, 'UUID-P8');"
                                      "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status, SubTotal, IVA, Total) "
                                      "VALUES (%1, 'NC', 1, 'ACTIVO', 431034, 68966, 500000);")
                           .arg(f));
    // Ventas, the receipt P 7 or the active note: the one row the value goes in.
    const QString donde = QLatin1String(c.tabla) == QLatin1String("Ventas") ? QStringLiteral("Id = %1").arg(f)
                          : QLatin1String(c.tabla) == QLatin1String("Recibos") ? QStringLiteral("Folio = '7'")
                                                                                : QStringLiteral("Status = 'ACTIVO'");
    SqlDirecto(RutaBD, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                           .arg(QLatin1String(c.tabla), QLatin1String(c.columna), QLatin1String(c.valor), donde));
    const qint32 p7 = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Recibos WHERE Folio = '7'")).toInt();
    const qint32 p8 = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Recibos WHERE Folio = '8'")).toInt();
    const struct {
      const char* nombre;
      QString noHecho;
      std::function<void()> correr;
      QStringList sinValorAjeno;  // the boxes of the control
    } caminos[] = {
        {"recibo", QStringLiteral("No se generó el recibo de pago."), [&] { EmitirRecibo(Pago(f, "100")); },
         {QStringLiteral("Recibo de pago timbrado con éxito.")}},
        {"sustituto", QStringLiteral("No se generó el recibo de pago de sustitución."),
         [&] {
           EmitirReciboSustituto(p8, {Moneda::DesdeEntero(50), QStringLiteral("03 - Transferencia electrónica de fondos")});
         },
         {QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")}},
        // The cancellation window asks this before the receipt goes to the provider, and shows its answer.
        {"cancelación", QStringLiteral("No se generó el recibo de pago de sustitución."),
         [&] {
           const QString motivo =
               RechazoDelSustituto(p7, {Moneda::DesdeEntero(100), QStringLiteral("03 - Transferencia electrónica de fondos")});
           if (!motivo.isEmpty()) MsgInformacion(motivo, TituloSistema);
         },
         {}},
        {"nota de crédito", QStringLiteral("No se generó la nota de crédito."),
         [&] {
           EntradaNotaDeCredito e;
           e.idVenta = f;
           e.idTipoRelacion = relacion;
           e.idFormaDePago = forma;
           e.alicuota = Moneda::DesdeEntero(16);
           e.total = Moneda::DesdeEntero(10);
           // A stamped note tells nothing; its window shows it.
           if (const EmisionNotaDeCredito n = TimbrarNotaDeCredito(e); n.resultado == ResultadoTimbrado::Timbrada)
             MsgInformacion(QStringLiteral("(nota timbrada)"), TituloSistema);
         },
         {QStringLiteral("(nota timbrada)")}},
    };
    for (const auto& camino : caminos) {
      SCOPED_TRACE(camino.nombre);
      const QString antes = Filas();
      dialogos->Limpiar();
      camino.correr();
      if (!c.mostrado) {
        EXPECT_EQ(dialogos->Textos(), camino.sinValorAjeno);
        continue;
      }
      EXPECT_EQ(dialogos->Textos(), QStringList{c.documento + QString::fromUtf8(c.mostrado) + QStringLiteral(". ") + camino.noHecho});
      EXPECT_EQ(Filas(), antes);
    }
    if (c.mostrado) EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0) << "nothing went to the provider";
  }
}

// The sales summary's totals add the active sales' Total and Iva (at their rate): a sum SQLite
// would take a text in as 0, or that an infinite real makes no number, is not given; the first
// such sale is named. A cancelled sale is not added, so its value does not matter.
TEST_F(ImportesNoNumericos, ElResumenNoSumaUnImporteQueNoEsNumero) {
  const struct {
    const char *columna, *valor, *status;
    QString nombrada;  // empty: the totals are given
  } casos[] = {
      {"Total", "'NaN'", "ACTIVO", QStringLiteral("la factura A 102 (Total = «NaN»)")},
      {"Iva", "9e999", "ACTIVO", QStringLiteral("la factura A 102 (Iva = «inf»)")},
      {"Cotizacion", "'inf'", "ACTIVO", QStringLiteral("la factura A 102 (Cotizacion = «inf»)")},
      // At another rate the amount is multiplied before it is added, which takes a text in as 0.
      {"Total", "'abc', Cotizacion = 175000", "ACTIVO", QStringLiteral("la factura A 102 (Total = «abc»)")},
      {"Iva", "x'00', Cotizacion = 175000", "ACTIVO", QStringLiteral("la factura A 102 (Iva = «(datos binarios)»)")},
      {"Total", "'abc'", "CANCELADO", {}},
      {"Total", "5800000", "ACTIVO", {}},
  };
  int mes = 1;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " = " + c.valor + " " + c.status);
    // Each case in a month of its own, the earlier ones left as they are.
    const qint32 primera = Factura(101, 11600000);
    const qint32 segunda = Factura(102, 11600000);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Fecha = '2025-%1-10 10:00:00' WHERE Id IN (%2, %3)")
                           .arg(mes, 2, 10, QChar(u'0'))
                           .arg(primera)
                           .arg(segunda));
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET %1 = %2, Status = '%3' WHERE Id = %4")
                           .arg(QLatin1String(c.columna), QLatin1String(c.valor), QLatin1String(c.status))
                           .arg(segunda));
    const QDate inicio(2025, mes++, 1);
    const DatosDeReportes::TotalesDelResumen t = DatosDeReportes::LeerTotalesDelResumen(
        inicio, inicio.addMonths(1).addDays(-1), QStringLiteral("TODOS"), QStringLiteral("TODOS"));
    EXPECT_EQ(t.filas, 2);
    EXPECT_EQ(t.noNumerico, c.nombrada);
    if (!c.nombrada.isEmpty()) continue;
    // By hand: 1,160.00 alone, or with the second sale's 580.00.
    EXPECT_EQ(t.total, QLatin1String(c.status) == QLatin1String("ACTIVO") ? Moneda::DesdeEntero(1740)
                                                                          : Moneda::DesdeEntero(1160));
  }
}

// A stamped receipt or credit note whose stored amounts, or its invoice's, are no number is not
// printed nor written as PDF: it would show another amount. The reason names the document.
TEST_F(ImportesNoNumericos, NiElReciboNiLaNotaSeImprimenConUnImporteQueNoEsNumero) {
  AsegurarAplicacion();
  const qint32 f = Factura(101, 11600000);
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Fecha, Comprobante, Serie, Folio, status, Moneda, "
                                    "Cotizacion, NumParcialidad, ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto, UUID) VALUES (%1, "
                                    "'2026-12-05 00:00:00', 'RECIBO DE PAGO', 'P', '7', 'ACTIVO', 'MXN', 10000, 1, 11600000, "
                                    "1000000, 10600000, 'UUID-P7');"
                                    "INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Serie, Folio, Status, SubTotal, IVA, "
                                    "Total, Alicuota) VALUES (%1, '2026-12-06 00:00:00', 'NC', 1, 'ACTIVO', 431034, 68966, "
                                    "500000, 160000);")
                         .arg(f));
  const qint32 recibo = ConsultaDirecta(RutaBD, QStringLiteral("SELECT max(Id) FROM Recibos")).toInt();
  const qint32 nota = ConsultaDirecta(RutaBD, QStringLiteral("SELECT max(Id) FROM Notas_de_Creditos")).toInt();
  const QString noHecho = QStringLiteral(" No se imprimió ni se generó su PDF.");
  const struct {
    const char *tabla, *columna, *valor;
    QString delRecibo, deLaNota;  // empty: printed
  } casos[] = {
      {"Recibos", "ImpPagado", "'NaN'",
       QStringLiteral("El recibo de pago P00000007 guarda un valor que no es un número: ImpPagado = «NaN».") + noHecho, {}},
      {"Notas_de_Creditos", "Total", "9e999", {},
       QStringLiteral("La nota de crédito NC00000001 guarda un valor que no es un número: Total = «inf».") + noHecho},
      {"Ventas", "Cotizacion", "'inf'",
       QStringLiteral("La factura A 101 guarda un valor que no es un número: Cotizacion = «inf».") + noHecho,
       QStringLiteral("La factura A 101 guarda un valor que no es un número: Cotizacion = «inf».") + noHecho},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tabla) + "." + c.columna);
    // The control first: every amount a number, both print.
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Recibos SET ImpPagado = 1000000; UPDATE Notas_de_Creditos SET Total = 500000;"
                                      "UPDATE Ventas SET Cotizacion = 10000"));
    const QString pdf = Datos() + QStringLiteral("/r.pdf");
    QString error;
    EXPECT_TRUE(ImprimirRecibo::EscribirPdf(recibo, QStringLiteral("Abono"), pdf, &error)) << error.toStdString();
    Reportes::Documento doc;
    EXPECT_TRUE(ImpresionNotaDeCredito::GenerarNota(nota, doc, nullptr, &error)) << error.toStdString();
    QFile::remove(pdf);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE %1 SET %2 = %3").arg(QLatin1String(c.tabla), QLatin1String(c.columna),
                                                                  QLatin1String(c.valor)));
    error.clear();
    EXPECT_EQ(ImprimirRecibo::EscribirPdf(recibo, QStringLiteral("Abono"), pdf, &error), c.delRecibo.isEmpty());
    EXPECT_EQ(error, c.delRecibo);
    EXPECT_EQ(QFile::exists(pdf), c.delRecibo.isEmpty());
    QFile::remove(pdf);
    error.clear();
    EXPECT_EQ(ImpresionNotaDeCredito::GenerarNota(nota, doc, nullptr, &error), c.deLaNota.isEmpty());
    EXPECT_EQ(error, c.deLaNota);
  }
}

} // namespace
