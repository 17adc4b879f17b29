// The credit-note issue window through its controls and the scripted dialog layer: the choices,
// the split of the typed total, every check before issuing and the ceiling net of earlier notes.
#include "collections/gui/frmNotasDeCreditos.h"

#include "NotaDePrueba.h"
#include "core/gui/Grilla.h"
#include "support/Pantalla.h"
#include "support/Ventanas.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class VentanaDeNotas : public MundoDeNotas {
protected:
  void SetUp() override {
    MundoDeNotas::SetUp();
    AsegurarAplicacion();
    factura_ = Factura(41, "1160");
    v = std::make_unique<frmNotasDeCreditos>();
    v->show();
  }
  void TearDown() override {
    v.reset();
    MundoDeNotas::TearDown();
  }
  QLineEdit* Caja(const char* nombre) { return Control<QLineEdit>(*v, QString::fromLatin1(nombre)); }
  QPushButton* Btn(const char* nombre) { return Control<QPushButton>(*v, QString::fromLatin1(nombre)); }
  QString Tag(const char* nombre) { return Caja(nombre)->property("tag").toString(); }
  // Picks row `fila` of the search window that `boton` opens.
  void Elegir(const char* boton, int fila, const char* titulo) {
    AlMostrarModal([fila, titulo](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Ventana de ") + QString::fromUtf8(titulo));
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(fila);
      Pulsar(d, 0);
    });
    Btn(boton)->click();
  }
  void ElegirTodo() {
    Elegir("cmdSelCliente", 1, "Búsqueda de Clientes");
    Elegir("cmdSelComprobante", 1, "Búsqueda de Facturas");
    Elegir("btSelTipoRelacion", 1, "Búsqueda de tipos de relaciones");
    Elegir("btSelFormaDePago", 1, "Búsqueda de Formas de pagos");
  }

  std::unique_ptr<frmNotasDeCreditos> v;
  qint32 factura_ = 0;
};

TEST_F(VentanaDeNotas, LasEleccionesMuestranLaFacturaYProponenElIva) {
  SqlDirecto(RutaBD, QStringLiteral("INSERT OR REPLACE INTO Config (Clave, Valor) VALUES ('IVA_DEFAULT', '16')"));
  // The invoice before the customer: told, no search opened.
  Btn("cmdSelComprobante")->click();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Primero debe seleccionar el cliente.")});
  ElegirTodo();
  EXPECT_EQ(Tag("txtId_Cliente"), QString::number(cliente_));
  EXPECT_EQ(Caja("txtId_Cliente")->text(), QStringLiteral("COMERCIAL DEL NORTE - RFC XAXX010101000"));
  EXPECT_EQ(Tag("txtId_Venta_Madre"), QString::number(factura_));
  EXPECT_EQ(Caja("txtId_Venta_Madre")->text(), QStringLiteral("FACTURA A 00000041"));
  EXPECT_EQ(Caja("txtTotal")->text(), QStringLiteral("$1,160.00"));
  EXPECT_EQ(Caja("txtSaldo")->text(), QStringLiteral("$1,160.00"));
  EXPECT_EQ(Caja("dtFecha")->text(), QStringLiteral("01/12/2026"));
  EXPECT_EQ(Caja("txtUUID")->text(), QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-000000000041"));
  EXPECT_EQ(Caja("txtId_TipoRelacion")->text().left(5), QStringLiteral("01 - "));
  EXPECT_EQ(Caja("txtId_FormaDePago")->text(), QStringLiteral("03 - Transferencia electrónica"));
  EXPECT_EQ(Caja("txtNC_Alicuota")->text(), QStringLiteral("16.00"));

  // Cancelling the invoice search empties the invoice, keeps the typed amounts.
  Caja("txtNC_Total")->setText(QStringLiteral("116"));
  AlMostrarModal([](QDialog& d) { d.reject(); });
  Btn("cmdSelComprobante")->click();
  EXPECT_TRUE(Tag("txtId_Venta_Madre").isEmpty());
  EXPECT_TRUE(Caja("txtSaldo")->text().isEmpty());
  EXPECT_EQ(Caja("txtNC_Total")->text(), QStringLiteral("116"));
  EXPECT_EQ(Caja("txtNC_SubTotal")->text(), QStringLiteral("$100.00"));

  // Another customer clears customer, invoice and amounts, keeps relation type and payment form.
  AlMostrarModal([](QDialog& d) { d.reject(); });
  Btn("cmdSelCliente")->click();
  EXPECT_TRUE(Tag("txtId_Cliente").isEmpty());
  EXPECT_EQ(Caja("txtNC_Total")->text(), QStringLiteral("0"));
  EXPECT_EQ(Caja("txtNC_Alicuota")->text(), QStringLiteral("0"));
  EXPECT_EQ(Caja("txtNC_SubTotal")->text(), QStringLiteral("$0.00"));
  EXPECT_FALSE(Tag("txtId_TipoRelacion").isEmpty());
  EXPECT_FALSE(Tag("txtId_FormaDePago").isEmpty());
}

// On a 1024x768 screen the window fits and the boxes of the choices show their whole text, read
// from the left: a long customer name with its RFC, the relation type, the payment form, the UUID.
TEST_F(VentanaDeNotas, LasCajasDeLasEleccionesMuestranSuTextoEntero) {
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'COMERCIALIZADORA DE ARTÍCULOS ESCOLARES DEL NORTE SA DE CV';"
                                    "UPDATE FormasDePago SET FormaDePago = 'Transferencia electrónica de fondos'"));
  ElegirTodo();
  QApplication::processEvents();
  ComprobarQueCabe(*v);
  for (const char* c : {"txtId_Cliente", "txtId_Venta_Madre", "txtId_TipoRelacion", "txtId_FormaDePago", "txtUUID",
                        "txtFormaDePago", "txtPagoEn"}) {
    ComprobarTextoEntero(Caja(c));
    EXPECT_EQ(Caja(c)->cursorPosition(), 0) << c << " is read from its start";
  }
  CapturarVentana(*v, QStringLiteral("frmNotasDeCreditos"));
}

TEST_F(VentanaDeNotas, ElTotalSeDivideEnBaseEIva) {
  struct Caso {
    const char* tasa;
    const char* total;
    const char* subTotal;
    const char* iva;
    const char* tasaFinal;
    const char* mensaje;
  } const casos[] = {
      {"16", "116", "$100.00", "$16.00", "16", nullptr},
      {"16", "100", "$86.21", "$13.79", "16", nullptr},
      {"8", "100", "$92.59", "$7.41", "8", nullptr},
      {"0", "100", "$100.00", "$0.00", "0", nullptr},
      {"abc", "100", "$100.00", "$0.00", "0", "La Alicuota IVA ingresada no es un número válido."},
      {"-5", "100", "$100.00", "$0.00", "0", "La Alicuota IVA ingresada no es un número válido."},
      {"", "116", "$116.00", "$0.00", "0", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tasa) + " / " + c.total);
    Caja("txtNC_Total")->setText(QString::fromLatin1(c.total));
    dialogos->Limpiar();
    Caja("txtNC_Alicuota")->setText(QString::fromLatin1(c.tasa));
    EXPECT_EQ(Caja("txtNC_Alicuota")->text(), QString::fromLatin1(c.tasaFinal));
    EXPECT_EQ(Caja("txtNC_SubTotal")->text(), QString::fromLatin1(c.subTotal));
    EXPECT_EQ(Caja("txtNC_IVA")->text(), QString::fromLatin1(c.iva));
    EXPECT_EQ(dialogos->Textos(), c.mensaje ? QStringList{QString::fromUtf8(c.mensaje)} : QStringList());
  }
  // A negative total is told and becomes 0; an empty one becomes 0 silently.
  Caja("txtNC_Alicuota")->setText(QStringLiteral("16"));
  dialogos->Limpiar();
  Caja("txtNC_Total")->setText(QStringLiteral("-5"));
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El total ingresado no es un número válido.")});
  EXPECT_EQ(Caja("txtNC_Total")->text(), QStringLiteral("0"));
  dialogos->Limpiar();
  Caja("txtNC_Total")->clear();
  EXPECT_TRUE(dialogos->Textos().isEmpty());
  EXPECT_EQ(Caja("txtNC_Total")->text(), QStringLiteral("0"));
  EXPECT_EQ(Caja("txtNC_IVA")->text(), QStringLiteral("$0.00"));
  // Typed keys: a comma becomes a point, letters are dropped.
  Caja("txtNC_Total")->clear();
  Caja("txtNC_Total")->selectAll();
  Teclear(Caja("txtNC_Total"), QStringLiteral("1a16,5"));
  EXPECT_EQ(Caja("txtNC_Total")->text(), QStringLiteral("116.5"));
}

TEST_F(VentanaDeNotas, CadaComprobacionDiceLoSuyoEnOrden) {
  const auto validar = [this] {
    dialogos->Limpiar();
    const bool ok = v->ValidarNotaDeCredito();
    return std::make_pair(ok, dialogos->Textos().join(u'|'));
  };
  using P = std::pair<bool, QString>;
  EXPECT_EQ(validar(), P(false, QStringLiteral("Primero debe seleccionar el cliente.")));
  EXPECT_EQ(v->focusWidget(), Btn("cmdSelCliente"));
  Elegir("cmdSelCliente", 1, "Búsqueda de Clientes");
  EXPECT_EQ(validar(), P(false, QStringLiteral("Debe seleccionar la factura original.")));
  EXPECT_EQ(v->focusWidget(), Btn("cmdSelComprobante"));
  Elegir("cmdSelComprobante", 1, "Búsqueda de Facturas");
  QSignalBlocker b1(Caja("txtNC_Alicuota")), b2(Caja("txtNC_Total"));
  Caja("txtNC_Alicuota")->setText(QStringLiteral("  "));
  EXPECT_EQ(validar(), P(false, QStringLiteral("Debe definir la alícuota IVA para la nota de crédito.")));
  EXPECT_EQ(v->focusWidget(), Caja("txtNC_Alicuota"));
  Caja("txtNC_Alicuota")->setText(QStringLiteral("x"));
  EXPECT_EQ(validar(), P(false, QStringLiteral("La alícuota IVA ingresada para la nota de crédito no es válida.")));
  Caja("txtNC_Alicuota")->setText(QStringLiteral("-1"));
  EXPECT_EQ(validar(), P(false, QStringLiteral("La alícuota IVA ingresada para la nota de crédito no es válida.")));
  Caja("txtNC_Alicuota")->setText(QStringLiteral("16"));
  for (const char* total : {"x", "100.005"}) {
    Caja("txtNC_Total")->setText(QString::fromLatin1(total));
    EXPECT_EQ(validar(), P(false, QStringLiteral("El total ingresado para la nota de crédito no es válido.")));
  }
  Caja("txtNC_Total")->setText(QStringLiteral("100"));
  EXPECT_EQ(validar(), P(false, QStringLiteral("Debe seleccionar el tipo de relación.")));
  Elegir("btSelTipoRelacion", 1, "Búsqueda de tipos de relaciones");
  EXPECT_EQ(validar(), P(false, QStringLiteral("Debe seleccionar la forma de pago.")));
  Elegir("btSelFormaDePago", 1, "Búsqueda de Formas de pagos");
  EXPECT_EQ(validar(), P(true, QString()));
  Caja("txtNC_Total")->setText(QStringLiteral("0"));
  EXPECT_EQ(validar(), P(false, QStringLiteral("El total de la nota de crédito debe ser mayor que cero.")));
}

TEST_F(VentanaDeNotas, ElTopeEsElSaldoMenosLasNotasActivas) {
  // Earlier notes of 300.00 (active), 100.00 (being issued) and 500.00 (cancelled).
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Total, Status) VALUES "
                                    "(%1, 'NC', 1, 3000000, 'ACTIVO'), (%1, 'NC', 2, 1000000, 'PENDIENTE'), "
                                    "(%1, 'NC', 3, 5000000, 'CANCELADO');")
                         .arg(factura_));
  ElegirTodo();
  // The balance shown is the one a note may take: what the active and pending notes leave.
  EXPECT_EQ(Caja("txtSaldo")->text(), QStringLiteral("$760.00"));
  Caja("txtNC_Alicuota")->setText(QStringLiteral("16"));
  Caja("txtNC_Total")->setText(QStringLiteral("760.01"));
  dialogos->Limpiar();
  EXPECT_FALSE(v->ValidarNotaDeCredito());
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El importe de la nota de crédito no puede superar los $760.00")});
  // The total becomes the balance, the amounts follow it, the focus is on the total.
  EXPECT_EQ(Caja("txtNC_Total")->text(), QStringLiteral("$760.00"));
  EXPECT_EQ(Caja("txtNC_SubTotal")->text(), QStringLiteral("$655.17"));
  EXPECT_EQ(Caja("txtNC_IVA")->text(), QStringLiteral("$104.83"));
  EXPECT_EQ(v->focusWidget(), Caja("txtNC_Total"));
  dialogos->Limpiar();
  EXPECT_TRUE(v->ValidarNotaDeCredito()) << dialogos->Textos().join(u'\n').toStdString();

  // An invoice with nothing left to credit is not offered, nor its customer.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Total_NC = 0, Saldo = 4000000 WHERE Id = %1").arg(factura_));
  dialogos->Limpiar();
  Btn("cmdSelCliente")->click();
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se han encontrado registros para buscar en el Sistema.")});
}

} // namespace

namespace {

// The customer button lists the customers with an invoice to credit, by name, and the one picked is
// the one shown: a customer entered after the window opened with an invoice is there, one whose
// only invoice is paid or credited whole is not.
TEST_F(VentanaDeNotas, ElBotonDelClienteListaLosQueTienenFacturaPorAcreditar) {
  SqlDirecto(RutaBD, QStringLiteral(
                         "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (501, 'C501', 'ABARROTES LUNA', "
                         "'ALU010101AAA'), (502, 'C502', 'ZAPATERIA SOL', 'ZSO010101AAA'), (503, 'C503', 'BODEGA MAR', "
                         "'BMA010101AAA');"
                         "INSERT INTO Ventas (Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES "
                         "(501, 'FACTURA', 50000, 'ACTIVO', 'u501'), (502, 'FACTURA', 0, 'ACTIVO', 'u502'), "
                         "(503, 'FACTURA', 70000, 'ACTIVO', 'u503');"));
  const qint32 bodega = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Ventas WHERE UUID = 'u503'")).toInt();
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) VALUES (%1, 70000, "
                                    "'PENDIENTE')").arg(bodega));
  QStringList filas;
  AlMostrarModal([&filas](QDialog& d) {
    auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
    for (int f = 1; f < g->Filas(); ++f) {
      filas << g->Texto(f, 2) + u'|' + g->Texto(f, 3);
      if (g->Texto(f, 2) == QStringLiteral("ABARROTES LUNA")) g->setFilaActual(f);
    }
    Pulsar(d, 0);
  });
  Btn("cmdSelCliente")->click();
  EXPECT_EQ(filas, QStringList({"ABARROTES LUNA|ALU010101AAA", "COMERCIAL DEL NORTE|XAXX010101000"}));
  EXPECT_EQ(Tag("txtId_Cliente"), QStringLiteral("501"));
}

} // namespace
