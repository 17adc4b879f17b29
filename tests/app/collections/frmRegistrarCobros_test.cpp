// The payment window driven through its controls, the search windows and the scripted dialogs;
// the receipts it issues go through the real library to the fake provider.
#include "collections/gui/frmRegistrarCobros.h"

#include "../support/Pantalla.h"
#include "../support/Ventanas.h"
#include "PruebaRecibos.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/gui/frmCancelarReciboPago.h"
#include "collections/gui/frmClienteMoroso.h"
#include "collections/gui/frmCtrlCxC.h"
#include "collections/gui/frmPlanillaDeCobros.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class frmRegistrarCobrosTest : public PruebaRecibos {
protected:
  void SetUp() override {
    PruebaRecibos::SetUp();
    AsegurarAplicacion();
    v = new frmRegistrarCobros;
    v->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete v.data();
    PruebaRecibos::TearDown();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QString Txt(const char* n) { return Caja(n)->text(); }
  QPushButton* Btn(const char* n) { return Control<QPushButton>(*v, QString::fromLatin1(n)); }
  // Presses `boton` and, in the search window it opens, takes the row whose second shown column
  // is `texto`; `filas` receives the shown rows ("col|col|...").
  void Elegir(const char* boton, const QString& texto, QStringList* filas = nullptr) {
    AlMostrarModal([texto, filas](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      for (int f = 1; f < g->Filas(); ++f) {
        QStringList fila;
        for (int c = 2; c < 8 && !g->Texto(f, c).isNull(); ++c) fila << g->Texto(f, c);
        if (filas) *filas << fila.join(u'|');
        if (fila.size() > 1 && fila[1] == texto) g->setFilaActual(f);
      }
      Pulsar(d, 0);
    });
    Btn(boton)->click();
  }
  void Cliente(const char* nombre = "CLIENTE UNO") { Elegir("cmdSelCliente", QString::fromLatin1(nombre)); }
  void Forma() { Elegir("cmdSelFormaDePago", QStringLiteral("Transferencia electrónica de fondos")); }
  void Otro(const char* codigo, const char* nombre) {
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('%1', '%2', 'XAXX010101000')")
                           .arg(QLatin1String(codigo), QLatin1String(nombre)));
  }

  QPointer<frmRegistrarCobros> v;
};

TEST_F(frmRegistrarCobrosTest, ClientesFacturasYSaldoNetoDeNotasDeCredito) {
  const qint32 ppd = Factura(701, 11600000);
  NotaDeCredito(ppd, 1000000);
  const qint32 pue = Factura(702, 5800000, "PUE - Pago en una sola exhibición");
  // Never offered: a customer whose only invoice is covered by credit notes, one with a sales
  // note only, one with a cancelled invoice.
  Otro("C2", "CUBIERTO");
  NotaDeCredito(Factura(703, 1160000), 1160000);
  Otro("C3", "SOLO NOTA");
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET UUID = '', Comprobante = 'NOTA DE VENTA' WHERE Id = %1")
                         .arg(Factura(704, 1160000)));
  Otro("C4", "CANCELADO");
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = %1").arg(Factura(705, 1160000)));

  QStringList clientes;
  Elegir("cmdSelCliente", QStringLiteral("CLIENTE UNO"), &clientes);
  EXPECT_EQ(clientes, QStringList({"C1|CLIENTE UNO|XAXX010101000"}));
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - CLIENTE UNO - RFC XAXX010101000"));

  QStringList facturas;
  Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000701"), &facturas);
  EXPECT_EQ(facturas, QStringList({"01/12/2026|FACTURA A 00000701|1160.00|0.00|1060.00",
                                   "01/12/2026|FACTURA A 00000702|580.00|0.00|580.00"}));
  EXPECT_EQ(Txt("txtSaldo") + u'|' + Txt("txtTotalNotasCredito") + u'|' + Txt("txtSaldoRecibo") + u'|' +
                Txt("txtImporteRecibo") + u'|' + Txt("txtSaldoInsolutoRecibo"),
            QStringLiteral("$1,060.00|$100.00|$1,060.00|$0.00|$1,060.00"));
  EXPECT_FALSE(Caja("txtImporteRecibo")->isReadOnly());
  EXPECT_EQ(Txt("txtFolioRecibo") + u'|' + Txt("txtSerieRecibo") + u'|' + Txt("txtNumParcialidad"),
            QStringLiteral("%1|P|1").arg(F + 1));
  EXPECT_EQ(Txt("txtId_Venta_Madre") + u'|' + Txt("dtFecha") + u'|' + Txt("txtTotal"),
            QStringLiteral("FACTURA A 00000701|01/12/2026|$1,160.00"));
  EXPECT_EQ(Control<QPlainTextEdit>(*v, QStringLiteral("txtConceptoRecibo"))->toPlainText(),
            QStringLiteral("Abono al comprobante original Folio 00000701, emitido con fecha 01/12/2026, por un total de "
                           "$1,160.00, con el UUID 7C1F0E2A-9B3D-4E5F-8A6B-000000000701, con Método de pago 'PPD - PAGO EN "
                           "PARCIALIDADES O DIFERIDO', con forma de pago '99 - POR DEFINIR'"));
  EXPECT_TRUE(Btn("cmdAbrirComprobanteOriginal")->isEnabled());

  // The unpaid balance follows the amount as it is typed.
  Caja("txtImporteRecibo")->setText(QStringLiteral("1000.5"));
  EXPECT_EQ(Txt("txtSaldoInsolutoRecibo"), QStringLiteral("$59.50"));
  Caja("txtImporteRecibo")->setText(QStringLiteral("1060.01"));
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("El importe a pagar no puede ser mayor al saldo."));
  EXPECT_EQ(Txt("txtSaldoInsolutoRecibo") + u'|' + Txt("txtImporteRecibo"), QStringLiteral("$0.00|1060.01"));

  // A single-payment invoice: its whole balance, locked.
  Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000702"));
  EXPECT_TRUE(Caja("txtImporteRecibo")->isReadOnly());
  EXPECT_EQ(Txt("txtImporteRecibo") + u'|' + Txt("txtSaldoInsolutoRecibo"), QStringLiteral("$580.00|$0.00"));
  (void)pue;

  // A cancelled invoice search empties the invoice and the receipt's figures, not the customer.
  AlMostrarModal([](QDialog& d) { d.reject(); });
  Btn("cmdSelComprobante")->click();
  EXPECT_EQ(Txt("txtId_Venta_Madre") + Txt("txtSaldo") + Txt("txtFolioRecibo") + Txt("txtImporteRecibo"), QString());
  EXPECT_FALSE(Btn("cmdAbrirComprobanteOriginal")->isEnabled());
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("C1 - CLIENTE UNO - RFC XAXX010101000"));
}

// On a 1024x768 screen the window fits and the boxes of the choices show their whole text, read
// from the left: a long customer name with its code and RFC, the invoice's UUID and payment form
// and method, the receipt's payment form.
TEST_F(frmRegistrarCobrosTest, LasCajasDeLasEleccionesMuestranSuTextoEntero) {
  Factura(701, 11600000);
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Clientes SET Cliente = 'COMERCIALIZADORA DE ARTICULOS ESCOLARES DEL NORTE SA DE CV'"));
  Cliente("COMERCIALIZADORA DE ARTICULOS ESCOLARES DEL NORTE SA DE CV");
  Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000701"));
  Forma();
  QApplication::processEvents();
  ComprobarQueCabe(*v);
  for (const char* c : {"txtId_Cliente", "txtId_Venta_Madre", "txtUUID", "txtFormaDePago", "txtPagoEn",
                        "txtFormaDePagoDelRecibo"}) {
    ComprobarTextoEntero(Caja(c));
    EXPECT_EQ(Caja(c)->cursorPosition(), 0) << c << " is read from its start";
  }
  CapturarVentana(*v, QStringLiteral("frmRegistrarCobros"));
}

TEST_F(frmRegistrarCobrosTest, ValidacionesAntesDeEmitir) {
  const qint32 f = Factura(711, 11600000);
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO FormasDePago (Codigo, FormaDePago, Bancarizado) VALUES ('NAX', 'NACIONAL', 'NO')"));
  auto Mensaje = [&] {
    dialogos->Limpiar();
    Btn("cmdGenerarRecibo")->click();
    return dialogos->Mostrados().empty() ? QString() : dialogos->Mostrados().back().texto;
  };
  EXPECT_EQ(Mensaje(), QStringLiteral("Debe seleccionar un cliente."));
  dialogos->Limpiar();
  Btn("cmdSelComprobante")->click();
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("Primero debe seleccionar el cliente."));
  Cliente();
  EXPECT_EQ(Mensaje(), QStringLiteral("Debe seleccionar el comprobante original."));
  dialogos->Limpiar();
  Btn("cmdSelFormaDePago")->click();
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("Primero debe seleccionar el comprobante original."));
  Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000711"));

  // The payment date: the invoice's day passes, the day before does not.
  auto* fecha = Control<QDateEdit>(*v, QStringLiteral("txtFecha"));
  fecha->setDate(QDate(2026, 11, 30));
  EXPECT_EQ(Mensaje(), QStringLiteral("La fecha de pago no puede ser anterior a la fecha del comprobante original."));
  fecha->setDate(QDate(2026, 12, 1));

  struct Caso {
    const char* importe;
    const char* esperado;
  } casos[] = {
      {"", "Debe ingresar el importe del recibo."},
      {"1.2.3", "El importe del recibo no es un número válido."},
      {"0", "Debe ingresar el importe del recibo."},
      {"100", "Debe seleccionar la forma de pago del recibo."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.importe);
    Caja("txtImporteRecibo")->setText(QString::fromLatin1(c.importe));
    EXPECT_EQ(Mensaje(), QString::fromUtf8(c.esperado));
  }
  EXPECT_EQ(Txt("txtImporteRecibo"), QStringLiteral("100"));

  // The payment forms offered: never "NA".
  QStringList formas;
  Elegir("cmdSelFormaDePago", QStringLiteral("NACIONAL"), &formas);
  EXPECT_EQ(formas, QStringList({"03|Transferencia electrónica de fondos|SI", "99|Por definir|NO", "NAX|NACIONAL|NO"}));
  Caja("txtImporteRecibo")->setText(QStringLiteral("1160.01"));
  EXPECT_EQ(Mensaje(), QStringLiteral("El importe del recibo no puede ser mayor al saldo del comprobante original."));
  EXPECT_EQ(Txt("txtImporteRecibo") + u'|' + Txt("txtSaldoInsolutoRecibo"), QStringLiteral("$1,160.00|$0.00"));
  EXPECT_EQ(Mensaje(), QStringLiteral("La forma de pago del recibo no puede ser NA - NO DETERMINADO"));
  // Nothing was issued by any of these presses.
  EXPECT_EQ(Recibos_(), QStringLiteral("0"));
  EXPECT_EQ(Contador(), QString::number(F));
  (void)f;
}

TEST_F(frmRegistrarCobrosTest, FacturaPPDPagadaEnTresRecibos) {
  const qint32 f = Factura(721, 11600000);
  Control<QDateEdit>(*v, QStringLiteral("txtFecha"))->setDate(QDate(2026, 12, 5));
  struct Pago {
    const char* importe;
    const char* saldo;      // the balance the window offers
    const char* insoluto;   // after this payment
  } pagos[] = {{"400", "$1,160.00", "$760.00"}, {"500.25", "$760.00", "$259.75"}, {"259.75", "$259.75", "$0.00"}};
  int n = 0;
  for (const Pago& p : pagos) {
    SCOPED_TRACE(p.importe);
    ++n;
    if (!v) {
      v = new frmRegistrarCobros;
      v->show();
    }
    Cliente();
    Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000721"));
    Forma();
    EXPECT_EQ(Txt("txtSaldo"), QString::fromLatin1(p.saldo));
    EXPECT_EQ(Txt("txtNumParcialidad"), QString::number(n));
    Caja("txtImporteRecibo")->setText(QString::fromLatin1(p.importe));
    EXPECT_EQ(Txt("txtSaldoInsolutoRecibo"), QString::fromLatin1(p.insoluto));
    // The viewer opens on the new receipt; a second press while the first runs does nothing.
    QString visto;
    AlMostrarModal([&visto](QDialog& d) {
      visto = Control<QLineEdit>(d, QStringLiteral("txtRecibo_Folio"))->text() + u'|' +
              Control<QLineEdit>(d, QStringLiteral("txtParcialidadNumero"))->text() + u'|' +
              Control<QLineEdit>(d, QStringLiteral("txtFactura_SaldoInsoluto"))->text();
    });
    auto* boton = Btn("cmdGenerarRecibo");
    int presiones = 0;
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo&) {
      if (presiones++ == 0 && boton) boton->click();
    };
    boton->click();
    dialogos->alMostrar = nullptr;
    EXPECT_EQ(visto, QStringLiteral("%1|%2|%3").arg(F + n).arg(n).arg(QString::fromLatin1(p.insoluto)));
    QApplication::processEvents();
    EXPECT_TRUE(v.isNull() || !v->isVisible()) << "the payment window closes after a stamped receipt";
    delete v.data();
  }
  EXPECT_EQ(Recibos_(), QStringLiteral("3"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("11600000|0"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 3);
  // The paid invoice is no longer offered, nor its customer.
  v = new frmRegistrarCobros;
  v->show();
  dialogos->Limpiar();
  Btn("cmdSelCliente")->click();
  EXPECT_EQ(dialogos->Textos(), QStringList({"No se han encontrado registros para buscar en el Sistema."}));
}


// The invoice is cancelled by another clerk after it was picked here: the press checks it as it
// stands then, says so, issues nothing and takes no folio; the invoice leaves the window.
TEST_F(frmRegistrarCobrosTest, FacturaCanceladaDespuesDeElegirlaNoSePaga) {
  const qint32 f = Factura(741, 11600000);
  Cliente();
  Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000741"));
  Forma();
  Caja("txtImporteRecibo")->setText(QStringLiteral("400"));
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = %1").arg(f));
  dialogos->Limpiar();
  // The viewer of a receipt wrongly issued; none is expected, and nothing waits for one to act on
  // the next test's windows.
  ConModal([&] { Btn("cmdGenerarRecibo")->click(); }, [](QDialog& d) { d.reject(); });
  QApplication::processEvents();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Otro usuario canceló la factura A00000741 mientras usted "
                                                            "la tenía abierta. No se timbró el recibo de pago.")});
  EXPECT_EQ(Txt("txtId_Venta_Madre") + Txt("txtSaldo"), QString());
  EXPECT_EQ(Recibos_(), QStringLiteral("0"));
  EXPECT_EQ(Contador(), QString::number(F));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("0|11600000"));
}

TEST_F(frmRegistrarCobrosTest, OpenWindowsShowWhatAnotherWindowChanged) {
  const qint32 f = Factura(731, 11600000);
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  // The invoice open in the sale window while the payment window issues a receipt for it.
  QPointer<frmABM_Ventas> venta = new frmABM_Ventas;
  venta->setId_Factura(f);
  venta->show();
  QApplication::processEvents();
  auto enVenta = [&](const char* caja) { return venta ? Control<QLineEdit>(*venta, QString::fromLatin1(caja))->text() : QString(); };
  ASSERT_EQ(enVenta("txtPagado") + u'|' + enVenta("txtSaldo"), QStringLiteral("$0.00|$1,160.00"));

  Cliente();
  Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000731"));
  Forma();
  Caja("txtImporteRecibo")->setText(QStringLiteral("400"));
  AlMostrarModal([](QDialog&) {});  // the viewer of the new receipt
  Btn("cmdGenerarRecibo")->click();
  QApplication::processEvents();
  ASSERT_EQ(Venta(f, "Pagado"), QStringLiteral("4000000"));
  EXPECT_EQ(enVenta("txtPagado") + u'|' + enVenta("txtSaldo"), QStringLiteral("$400.00|$760.00"));

  // The cancellation window open on that receipt while it is cancelled elsewhere (the viewer).
  const qint32 recibo = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Recibos")).toInt();
  frmCancelarReciboPago cancelar;
  cancelar.setId_Recibo(recibo);
  cancelar.show();
  QApplication::processEvents();
  auto enCancelar = [&](const char* caja) { return Control<QLineEdit>(cancelar, QString::fromLatin1(caja))->text(); };
  ASSERT_EQ(enCancelar("txtStatusRecibo_a_Cancelar"), QStringLiteral("ACTIVO"));
  Control<QLineEdit>(cancelar, QStringLiteral("txtRebSusImporte"))->setText(QStringLiteral("100"));
  ASSERT_TRUE(CancelarReciboEnPAC(recibo)) << dialogos->Textos().join(u'\n').toStdString();
  QApplication::processEvents();
  EXPECT_EQ(enCancelar("txtStatusRecibo_a_Cancelar"), QStringLiteral("CANCELADO"));
  EXPECT_EQ(Control<QPushButton>(cancelar, QStringLiteral("cmdCancelarComprobante"))->text(), QStringLiteral("Sustituir"));
  EXPECT_EQ(enCancelar("txtFactura_Pagado"), QStringLiteral("$0.00"));
  EXPECT_EQ(enCancelar("txtRebSusImporte"), QStringLiteral("100")) << "what the user typed stays";
  EXPECT_EQ(enVenta("txtPagado") + u'|' + enVenta("txtSaldo"), QStringLiteral("$0.00|$1,160.00"));
  delete venta.data();
}

TEST_F(frmRegistrarCobrosTest, ReceivablesWindowsShowAReceiptIssuedInThePaymentWindow) {
  // CLIENTE UNO owes 1,160.00 less a credit note of 100.00; OTRO owes 580.00.
  const qint32 f = Factura(741, 11600000);
  NotaDeCredito(f, 1000000);
  // As stamping the credit note leaves the invoice.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET Total_NC = 1000000 WHERE Id = %1").arg(f));
  Otro("C2", "OTRO");
  Factura(742, 5800000);
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));

  frmCtrlCxC cxc;
  cxc.show();
  auto* g = Control<Grilla>(cxc, QStringLiteral("vsCliente"));
  auto saldos = [&] {
    QStringList filas;
    for (int r = 1; r < g->Filas(); ++r) filas << g->Texto(r, 2) + u'|' + g->Texto(r, 4);
    return filas.join(u'\n') + u'|' + Control<QLineEdit>(cxc, QStringLiteral("txtTotalCliente"))->text();
  };
  ASSERT_EQ(saldos().toStdString(), "CLIENTE UNO|$1,060.00\nOTRO|$580.00|$1,640.00 MN");
  // The statement and the overdue-customer window of CLIENTE UNO, opened from the control.
  g->setFilaActual(1);
  Control<QPushButton>(cxc, QStringLiteral("cmdPlanillaDeCobros"))->click();
  dialogos->Limpiar();
  Control<QPushButton>(cxc, QStringLiteral("cmdReporteClienteMoroso"))->click();
  auto* cuenta = cxc.findChild<frmPlanillaDeCobros*>();
  auto* moroso = cxc.findChild<frmClienteMoroso*>();
  ASSERT_TRUE(cuenta && moroso);
  auto en = [](QWidget* w, const char* caja) { return Control<QLineEdit>(*w, QString::fromLatin1(caja))->text(); };
  auto deCuenta = [&] {
    auto* gc = Control<Grilla>(*cuenta, QStringLiteral("vsGrilla"));
    return en(cuenta, "txtTotal") + u'|' + en(cuenta, "txtCobrado") + u'|' + en(cuenta, "txtTotalNotasCreditos") + u'|' +
           en(cuenta, "txtSaldo") + u'|' + gc->Texto(1, 10) + u'|' + gc->Texto(1, 12);
  };
  auto deMoroso = [&] {
    auto* gm = Control<Grilla>(*moroso, QStringLiteral("vsGrilla"));
    return QString::number(gm->Filas() - 1) + u'|' + en(moroso, "txtTotal") + u'|' + en(moroso, "txtTotalCobrado") + u'|' +
           en(moroso, "txtTotalSaldo");
  };
  ASSERT_EQ(deCuenta(), QStringLiteral("$1,160.00 MN|$0.00 MN|$100.00 MN|$1,060.00 MN|$0.00|$1,060.00"));
  ASSERT_EQ(deMoroso(), QStringLiteral("1|$1,160.00 MN|$0.00 MN|$1,060.00 MN"));
  // The user reads OTRO's row in the control meanwhile.
  g->setFilaActual(2);

  auto pagar = [&](const char* importe) {
    if (!v) {
      v = new frmRegistrarCobros;
      v->show();
    }
    Cliente();
    Elegir("cmdSelComprobante", QStringLiteral("FACTURA A 00000741"));
    Forma();
    Caja("txtImporteRecibo")->setText(QString::fromLatin1(importe));
    AlMostrarModal([](QDialog&) {});  // the viewer of the new receipt
    Btn("cmdGenerarRecibo")->click();
    QApplication::processEvents();
    delete v.data();
  };
  // 400.00 paid: 1,160.00 - 400.00 - 100.00 = 660.00 still owed.
  pagar("400");
  ASSERT_EQ(Venta(f, "Pagado"), QStringLiteral("4000000"));
  // The notices reach the windows through the event loop: turn it until they show it (bounded).
  const QString saldos1 = QStringLiteral("CLIENTE UNO|$660.00\nOTRO|$580.00|$1,240.00 MN");
  const QString cuenta1 = QStringLiteral("$1,160.00 MN|$400.00 MN|$100.00 MN|$660.00 MN|$400.00|$660.00");
  const QString moroso1 = QStringLiteral("1|$1,160.00 MN|$400.00 MN|$660.00 MN");
  QTest::qWaitFor([&] { return saldos() == saldos1 && deCuenta() == cuenta1 && deMoroso() == moroso1; }, 10000);
  EXPECT_EQ(saldos(), saldos1);
  EXPECT_EQ(g->FilaActual(), 2);
  EXPECT_EQ(deCuenta(), cuenta1);
  EXPECT_EQ(deMoroso(), moroso1);

  // The rest paid: CLIENTE UNO leaves the control (the user's row, OTRO's, stays current) and
  // the overdue list empties without a message of its own.
  dialogos->Limpiar();
  pagar("660");
  const QString saldos2 = QStringLiteral("OTRO|$580.00|$580.00 MN");
  const QString cuenta2 = QStringLiteral("$1,160.00 MN|$1,060.00 MN|$100.00 MN|$0.00 MN|$1,060.00|$0.00");
  const QString moroso2 = QStringLiteral("0|$0.00 MN|$0.00 MN|$0.00 MN");
  QTest::qWaitFor([&] { return saldos() == saldos2 && deCuenta() == cuenta2 && deMoroso() == moroso2; }, 10000);
  EXPECT_FALSE(dialogos->Textos().contains(QStringLiteral("El cliente no tiene cuentas por cobrar")));
  EXPECT_EQ(saldos(), saldos2);
  EXPECT_EQ(g->Texto(g->FilaActual(), 2), QStringLiteral("OTRO"));
  EXPECT_EQ(deCuenta(), cuenta2);
  EXPECT_EQ(deMoroso(), moroso2);
  EXPECT_FALSE(Control<QPushButton>(*moroso, QStringLiteral("cmdImprimir"))->isEnabled());
}

} // namespace
