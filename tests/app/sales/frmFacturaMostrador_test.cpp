// The counter invoice: the paid notes listed, the ticks checked, the choices required, and the
// merge of several notes into one paid sales note in one transaction.
#include "../support/CatalogosDePrueba.h"
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"
#include "sales/FacturaMostrador.h"
#include "sales/gui/frmABM_Ventas.h"
#include "sales/gui/frmFacturaMostrador.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace {

using R = Mensajes::Respuesta;

// One row of Ventas. The defaults describe a note that the window lists and that can be merged
// with its like: cash, pesos, nothing owed, so a test spells out only the field it is about.
// Amounts and rates are integers in ten-thousandths: a cotizacion of 10000 is 1.0000 and an
// alicuota of 160000 is 16 percent.
struct Nota {
  int id;
  int cliente;
  const char* fecha;
  int folio;
  const char* forma = "01 - Efectivo";
  const char* moneda = "MN";
  qint64 cotizacion = 10000;
  // What is still owed. Agregar stores Pagado as the total less this, so 50000 on a note of 10.00
  // leaves 5.00 paid and 5.00 owed.
  qint64 saldo = 0;
  const char* comprobante = "NOTA DE VENTA";
  qint64 alicuota = 160000;
};

// A line: price, quantity, discount and VAT in pesos; the other amounts follow from them.
struct Linea {
  const char* codigo;
  // The discount and the VAT are amounts for the whole line, neither per unit nor rates: {"B1", 2,
  // 20, 10, 4} is 2 x 20.00 - 10.00 + 4.00 = 34.00.
  double cantidad, precio, descuento, iva;
};

// Turns pesos into the stored ten-thousandths, so 25.5 gives 255000. It rounds instead of
// truncating because a product of doubles can fall just under the whole number and would lose a
// unit.
qint64 Diez(double pesos) { return qRound64(pesos * 10000); }

// Each test gets a fresh setup: a database filled with direct SQL, as another program would write
// it, and the window driven through its own controls. Results are read back from the database,
// from the dialogs recorded in dialogos, and from abierta, which holds the Id the window asked to
// open.
class FacturaMostradorTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba();
    // A global the windows share, set before any of them is built; the money texts expected below
    // carry two decimals, as in "$1,234.50".
    CantidadDecimales = 2;
    SqlDirecto(ruta, SqlCatalogosDePrueba());
    // Customers 1 and 2 differ in Id and code but share name and RFC, while 3 has its own, which
    // lets the tests tell "same receiver" from "same customer". The folio counter stands at 41, so
    // the next sales note must take 42.
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'PUBLICO EN GENERAL', "
                         "'XAXX010101000'), (2, 'C2', 'PUBLICO EN GENERAL', 'XAXX010101000'), (3, 'C3', 'Ana López', "
                         "'LOAA800101AB1');"
                         "UPDATE Folios SET UltimoFolioNotaDeVenta = 41, SerieNotaDeVenta = 'NV'"));
    // The Id comes from the catalogue script, so it is looked up by code rather than written down
    // here.
    uso = ConsultaDirecta(ruta, QStringLiteral("SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'")).toInt();
  }
  void TearDown() override {
    // The window may already have deleted itself after a merge. The QPointer is null by then, and
    // deleting null does nothing.
    delete w;
    EntornoPrueba::TearDown();
  }

  // Stores a note and its lines, adding up the header from the lines so that both agree. For note
  // 11 the lines give 60.00 gross, 10.00 discount and 8.00 VAT, hence a Total of 580000. A test
  // that needs a header at odds with its lines has to change the rows afterwards.
  void Agregar(const Nota& n, std::initializer_list<Linea> lineas) {
    qint64 sub = 0, desc = 0, iva = 0;
    QStringList valores;
    for (const Linea& l : lineas) {
      // s1 is the gross amount before discount. The line's total is s1 - d + i: for B1, 400000 -
      // 100000 + 40000 = 340000.
      const qint64 s1 = Diez(l.precio * l.cantidad), d = Diez(l.descuento), i = Diez(l.iva);
      sub += s1;
      desc += d;
      iva += i;
      // Each arg() fills the lowest marker left, in every place it appears, so the one code serves
      // both as Codigo and as part of the article's name. The order of the calls must therefore
      // follow the order of the numbers.
      valores << QStringLiteral("(%1, '%2', '01010101', 'H87', 'pz', 'Artículo %2', %3, %4, %5, %6, %7, %8, %9)")
                     .arg(n.id)
                     .arg(QString::fromLatin1(l.codigo))
                     .arg(Diez(l.precio))
                     .arg(l.cantidad)
                     .arg(s1)
                     .arg(d)
                     .arg(s1 - d)
                     .arg(i)
                     .arg(s1 - d + i);
    }
    const qint64 total = sub - desc + iva;
    // The Id is given explicitly because the lines inserted next refer to it. The payment form is
    // read as UTF-8 since some tests pass accented text there, such as "04 - Tarjeta de crédito".
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, "
                                    "Descuento, SubTotalFinal, Iva, Total, Alicuota, Status, FormaDePago, PagoEn, Moneda, "
                                    "Cotizacion, Pagado, Saldo) VALUES (%1, %2, '%3', '%4', 'NV', %5, %6, %7, %8, %9, %10, "
                                    "%11, 'ACTIVO', '%12', 'PUE', '%13', %14, %15, %16)")
                         .arg(n.id)
                         .arg(n.cliente)
                         .arg(QString::fromLatin1(n.fecha), QString::fromLatin1(n.comprobante))
                         .arg(n.folio)
                         .arg(sub)
                         .arg(desc)
                         .arg(sub - desc)
                         .arg(iva)
                         .arg(total)
                         .arg(n.alicuota)
                         .arg(QString::fromUtf8(n.forma), QString::fromLatin1(n.moneda))
                         .arg(n.cotizacion)
                         .arg(total - n.saldo)
                         .arg(n.saldo));
    // Without lines the statement would end at VALUES, which is not valid SQL, so a note without
    // lines stores only its header.
    if (!valores.isEmpty())
      SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, "
                                      "UnidadMedida, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, "
                                      "SubTotalFinal, IVA, Total) VALUES ") +
                           valores.join(u','));
  }

  // Three paid notes: 100.00 + 16 VAT; 60.00 less 10.00 discount + 8 VAT over two lines; 25.50 x 2.
  void TresNotas() {
    // The dates ascend, so notes 10, 11 and 12 are listed in rows 1, 2 and 3. Their totals are
    // 116.00, 58.00 and 51.00, together 225.00. The customers are 1, 2 and 1, who share a name, so
    // the three can be ticked together.
    Agregar({10, 1, "2026-12-01 09:00:00", 5}, {{"A1", 1, 100, 0, 16}});
    Agregar({11, 2, "2026-12-02 09:00:00", 6}, {{"B1", 2, 20, 10, 4}, {"B2", 1, 20, 0, 4}});
    Agregar({12, 1, "2026-12-03 09:00:00", 7}, {{"C1", 2, 25.5, 0, 0}});
  }

  // The callback takes the place of opening the sale window and only notes the Id, so abierta
  // still at 0 means that no merged note was opened. The grid belongs to the window: g must be
  // fetched again for each new window.
  void Abrir() {
    w = new frmFacturaMostrador;
    w->setAbrirVenta([this](qint32 id) { abierta = id; });
    w->show();
    g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
  }
  // Ticks or unticks a row as the user's click does.
  void Marcar(int fila, bool marcada = true) {
    // The grid counts its header as row 0 and has a column 0 before the data, while the model
    // starts at the first data cell. Row 1 and column 10 ("Sel") of the grid are therefore row 0
    // and column 9 of the model.
    QAbstractItemModel* m = g->findChild<QTableView*>()->model();
    m->setData(m->index(fila - 1, 9), marcada ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  // The ticked rows as text, "1 2" for the first two and empty for none. It starts at 1 because
  // row 0 holds the headings.
  QString Marcadas() const {
    QStringList r;
    for (int f = 1; f < g->Filas(); ++f)
      if (g->Marcada(f, 10)) r << QString::number(f);
    return r.join(u' ');
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*w, QString::fromLatin1(n)); }
  void Clic(const char* n) { Control<QPushButton>(*w, QString::fromLatin1(n))->click(); }
  // Picks the row whose second column reads `texto` in the search window the button opens.
  void Elegir(const char* boton, const QString& texto) {
    // The handler must be in place before the click: the search window is modal, so the click does
    // not return until that window has been closed.
    AlMostrarModal([texto](QDialog& d) {
      auto* b = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      const int fila = b->BuscarFila(texto, 1, 2);
      ASSERT_GT(fila, 0);
      b->setFilaActual(fila);
      Pulsar(d, 0);
    });
    Clic(boton);
  }
  // Customer 3 owns none of the three notes, so finding that customer on the merged note proves it
  // came from the choice and not from one of the notes.
  void ElegirTodo() {
    Elegir("cmdSelCliente", QStringLiteral("C3"));
    Elegir("cmdSelUsoCFDI", QStringLiteral("G03"));
  }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  // Everything the merge may touch.
  QString Huella() {
    // After TresNotas it reads like
    // "10:5:1160000,11:6:580000,12:7:510000|10:A1,11:B1,11:B2,12:C1|41". It needs at least one
    // note and one line: group_concat over no rows is NULL, and NULL joined with || makes the
    // whole text NULL.
    return Directo(QStringLiteral(
               "SELECT (SELECT group_concat(Id || ':' || Folio || ':' || Total, ',') FROM Ventas) || '|' || "
               "(SELECT group_concat(Id_Venta || ':' || Codigo, ',') FROM Ventas_Detalles) || '|' || "
               "(SELECT UltimoFolioNotaDeVenta FROM Folios)"));
  }

  // Aceptar, answering Sí, with `otro` (the other computer's write) run first, or while the question
  // is open; Huella() right after `otro`.
  QString AceptarConOtro(const std::function<void()>& otro, bool conLaPregunta) {
    // Also serves as the mark that the other write has happened: it stays empty until then, which
    // keeps the write from running twice.
    QString antes;
    auto escribir = [&] {
      otro();
      antes = Huella();
    };
    if (!conLaPregunta) escribir();
    dialogos->Limpiar();
    dialogos->Responder(R::Si);
    // Only the Sí/No question triggers the write; the message boxes that follow the answer do not.
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.botones == Mensajes::Botones::SiNo && antes.isEmpty()) escribir();
    };
    Clic("cmdAceptar");
    // The handler holds references to this function's locals, so it must be gone before the
    // function returns.
    dialogos->alMostrar = {};
    // An ASSERT cannot be used in a function that returns a value. Callers test for the empty text
    // and stop there themselves.
    EXPECT_FALSE(antes.isEmpty()) << "the other computer never wrote";
    return antes;
  }

  QString ruta;
  int uso = 0;
  // A QPointer because an accepted merge may destroy the window on its own; it then turns null
  // instead of dangling.
  QPointer<frmFacturaMostrador> w;
  Grilla* g = nullptr;
  qint32 abierta = 0;
};

TEST_F(FacturaMostradorTest, ListsEveryPaidSalesNoteWithAnExistingCustomer) {
  TresNotas();
  Agregar({20, 1, "2026-11-30 09:00:00", 3, "01 - Efectivo", "MN", 10000, 50000}, {{"D1", 1, 10, 0, 0}}); // owes
  // Fully paid, so its Comprobante is the only thing that keeps it out of the list.
  Agregar({21, 1, "2026-11-29 09:00:00", 2, "01 - Efectivo", "MN", 10000, 0, "FACTURA"}, {{"D2", 1, 10, 0, 0}});
  Agregar({22, 9, "2026-11-28 09:00:00", 1}, {{"D3", 1, 10, 0, 0}}); // no such customer
  Agregar({23, 3, "2026-12-01 09:00:00", 4}, {{"D4", 1, 1234.5, 0, 0}});
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Status = 'CANCELADO' WHERE Id = 23"));
  Abrir();

  EXPECT_EQ(w->windowTitle(), QStringLiteral("Factura de Mostrador - Al público en General"));
  const QStringList encabezados = {"",      "Id",    "Fecha", "Comprobante",   "Cliente",        "Serie",
                                   "Folio", "Total", "Forma de Pago", "Método de Pago", "Sel"};
  for (int c = 1; c < encabezados.size(); ++c) EXPECT_EQ(g->Texto(0, c), encabezados[c]);
  // The Id column has no width, so the user does not see it, yet its text can still be read, as
  // the loop below does.
  EXPECT_EQ(g->AnchoColumna(1), 0);
  ASSERT_EQ(g->Filas(), 5);
  // By date, then folio (23 and 10 share a date): the cancelled paid note is offered too.
  QStringList ids;
  for (int f = 1; f < g->Filas(); ++f) ids << g->Texto(f, 1);
  EXPECT_EQ(ids.join(u' '), QStringLiteral("23 10 11 12"));
  EXPECT_EQ(g->Texto(1, 2), QStringLiteral("01/12/2026"));
  EXPECT_EQ(g->Texto(1, 3), QStringLiteral("NOTA DE VENTA"));
  EXPECT_EQ(g->Texto(1, 4), QStringLiteral("Ana López"));
  EXPECT_EQ(g->Texto(1, 6), QStringLiteral("4"));
  EXPECT_EQ(g->Texto(1, 7), QStringLiteral("$1,234.50"));
  EXPECT_EQ(g->Texto(1, 8), QStringLiteral("01 - Efectivo"));
  EXPECT_EQ(g->Texto(1, 9), QStringLiteral("PUE"));
  EXPECT_EQ(Marcadas(), QString());
  EXPECT_TRUE(Caja("txtId_Cliente")->text().isEmpty());
  EXPECT_TRUE(Caja("txtId_UsoDefaultCFDI")->text().isEmpty());
}

TEST_F(FacturaMostradorTest, AConflictingTickIsUndoneWithItsMessageAndTheTotalFollowsTheTicks) {
  // Row 2 has another customer with the same name as row 1, row 3 differs from row 1 in payment
  // form only, and row 4 differs in the customer's name.
  Agregar({1, 1, "2026-12-01 09:00:00", 1}, {{"A", 1, 100, 0, 16}});
  Agregar({2, 2, "2026-12-02 09:00:00", 2}, {{"B", 1, 50, 0, 8}});
  Agregar({3, 1, "2026-12-03 09:00:00", 3, "04 - Tarjeta de crédito"}, {{"C", 1, 10, 0, 0}});
  Agregar({4, 3, "2026-12-04 09:00:00", 4}, {{"D", 1, 10, 0, 0}});
  const QString forma = QStringLiteral("Las formas de pago de todas las notas deben ser la misma");
  const QString receptor = QStringLiteral("Debe ser el mismo receptor.");
  struct Caso {
    const char* nombre;
    // Rows in the order they are clicked; a negative number unticks. {1, 2, -2} ticks rows 1 and 2
    // and then clears row 2, taking the total from 116.00 to 174.00 and back to 116.00.
    std::vector<int> ticks;
    QString marcadas, mensajes, total;
  } casos[] = {
      // Same name, other customer: allowed.
      {"same name", {1, 2}, "1 2", "", "$174.00"},
      {"form below", {1, 3}, "1", forma, "$116.00"},
      // The earlier tick lies below: it is the one undone.
      {"form above", {3, 1}, "1", forma, "$10.00"},
      {"name below", {2, 4}, "2", receptor, "$58.00"},
      {"untick", {1, 2, -2}, "1", "", "$116.00"},
  };
  Abrir();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (int f = 1; f < g->Filas(); ++f) g->setMarcada(f, 10, false);
    // Emptied so that a total left by the previous case cannot pass for this one's.
    Caja("txtTotal")->clear();
    dialogos->Limpiar();
    QString total;
    for (int t : c.ticks) {
      Marcar(std::abs(t), t > 0);
      if (!Caja("txtTotal")->text().isEmpty()) total = Caja("txtTotal")->text();
    }
    EXPECT_EQ(Marcadas(), c.marcadas);
    EXPECT_EQ(dialogos->Textos().join(u'|'), c.mensajes);
    // A refused tick leaves the total as it was.
    EXPECT_EQ(total, c.total);
  }
}

TEST_F(FacturaMostradorTest, AcceptingRefusesWhatCannotBeMergedAndChangesNothing) {
  TresNotas();
  // Listed in row 4, in dollars at 18.5. The next note, in row 5, charges 0.80 on 10.00, which is
  // 8 percent against the others' 16. The cases below pick them by these row numbers.
  Agregar({13, 1, "2026-12-04 09:00:00", 8, "01 - Efectivo", "DOLAR", 185000}, {{"E1", 1, 10, 0, 0}});
  Agregar({14, 1, "2026-12-05 09:00:00", 9, "01 - Efectivo", "MN", 10000, 0, "NOTA DE VENTA", 80000}, {{"F1", 1, 10, 0, 0.8}});
  Abrir();
  // Taken once for all the cases: none of them may write, so the comparison at the end covers them
  // together.
  const QString antes = Huella();
  struct Caso {
    const char* nombre;
    bool cliente, usoCfdi;
    std::vector<int> filas;
    QString mensaje;
    const char* foco;
  } casos[] = {
      {"no customer", false, true, {1}, "Debe seleccionar el cliente.", "cmdSelCliente"},
      {"no CFDI use", true, false, {1}, "Debe seleccionar el Uso del CFDI de la factura de mostrador.", "cmdSelUsoCFDI"},
      {"nothing ticked", true, true, {}, FacturaMostrador::kSinNotas, nullptr},
      {"pesos and dollars", true, true, {1, 4}, FacturaMostrador::kMonedasDistintas, nullptr},
      {"two VAT rates", true, true, {1, 5}, FacturaMostrador::kTasasDistintas, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The window keeps the chosen Id in the box's "tag" property, and an empty one means nothing
    // chosen. Setting it directly spares each case the search windows.
    Caja("txtId_Cliente")->setProperty("tag", c.cliente ? QStringLiteral("3") : QString());
    Caja("txtId_UsoDefaultCFDI")->setProperty("tag", c.usoCfdi ? QString::number(uso) : QString());
    for (int f = 1; f < g->Filas(); ++f) g->setMarcada(f, 10, false);
    for (int f : c.filas) g->setMarcada(f, 10, true);
    dialogos->Limpiar();
    Clic("cmdAceptar");
    // A single box shows that the refusal comes before the confirming question.
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, c.mensaje);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
    if (c.foco) {
      EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), QString::fromLatin1(c.foco));
    }
  }
  // Answering No to the question stores nothing either.
  for (int f = 1; f < g->Filas(); ++f) g->setMarcada(f, 10, f == 1);
  // The tags still hold the customer and the CFDI use of the last case, and one ticked note is
  // enough to reach the question.
  dialogos->Limpiar();
  dialogos->Responder(R::No);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(),
            QStringList{"¿Confirma unificar las notas de ventas seleccionadas para enviarlas a timbrar?"});
  EXPECT_EQ(Huella(), antes);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(abierta, 0);
}

TEST_F(FacturaMostradorTest, ThreeNotesBecomeOnePaidNoteWithTheirLinesAndTheNextFolio) {
  TresNotas();
  Abrir();
  ElegirTodo();
  EXPECT_EQ(Caja("txtId_Cliente")->text(), QStringLiteral("C3 - Ana López - RFC LOAA800101AB1"));
  EXPECT_EQ(Caja("txtId_UsoDefaultCFDI")->text(), QStringLiteral("G03 - Gastos en general"));
  for (int f : {1, 2, 3}) Marcar(f);
  EXPECT_EQ(Caja("txtTotal")->text(), QStringLiteral("$225.00"));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Clic("cmdAceptar");
  // Text 0 is the question and text 1 the outcome. value() yields an empty string when there is no
  // second box, so the test fails with a message instead of reading past the end.
  EXPECT_EQ(dialogos->Textos().value(1), QStringLiteral("Nota de Venta generada."));
  QApplication::processEvents();
  EXPECT_TRUE(w.isNull() || !w->isVisible());

  // The new note is written before the old ones are deleted, so its Id lies above 12, the highest
  // of the three.
  ASSERT_GT(abierta, 12);
  const QString nueva = QString::number(abierta);
  // The note: the next folio, the sums of the lines (100 + 40 + 20 - 10 + 51; VAT 16 + 8), paid.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Comprobante || '|' || Serie || '|' || Folio || '|' || Id_Cliente || '|' || "
                                   "SubTotal1 || '|' || Descuento || '|' || SubTotalFinal || '|' || Iva || '|' || Total || "
                                   "'|' || Pagado || '|' || Saldo || '|' || Alicuota || '|' || FormaDePago || '|' || PagoEn "
                                   "|| '|' || Uso_Del_CFDI || '|' || CondicionesDePago || '|' || Status || '|' || Moneda || "
                                   "'|' || Cotizacion || '|' || Fecha FROM Ventas WHERE Id = ") + nueva),
            QStringLiteral("NOTA DE VENTA|NV|42|3|2110000|100000|2010000|240000|2250000|2250000|0|160000|01 - Efectivo|PUE|"
                           "G03 - Gastos en general|CONTADO|ACTIVO|MN|10000|2026-12-10 00:00:00"));
  // The inner query sorts by Id so that the lines are joined in the order they were stored: that
  // of the notes, and within each note that of its lines. B1 keeps its own discount: 400000 -
  // 100000 + 40000 = 340000.
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Codigo || ':' || Cantidad || ':' || PrecioUnitario || ':' || "
                                   "Descuento || ':' || IVA || ':' || Total, ' ') FROM (SELECT * FROM Ventas_Detalles "
                                   "WHERE Id_Venta = ") + nueva + QStringLiteral(" ORDER BY Id)")),
            QStringLiteral("A1:1.0:1000000:0:160000:1160000 B1:2.0:200000:100000:40000:340000 "
                           "B2:1.0:200000:0:40000:240000 C1:2.0:255000:0:0:510000"));
  // The header obeys the invoice's arithmetic: total = subtotal - discount + VAT, and each is the
  // sum of its lines.
  EXPECT_EQ(Directo(QStringLiteral("SELECT v.Total = v.SubTotal1 - v.Descuento + v.Iva AND v.SubTotal1 = sum(d.SubTotal1) "
                                   "AND v.Iva = sum(d.IVA) AND v.Total = sum(d.Total) FROM Ventas v JOIN Ventas_Detalles d "
                                   "ON d.Id_Venta = v.Id WHERE v.Id = ") + nueva),
            QStringLiteral("1"));
  // The merged notes are gone with their lines; the counter moved once.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas WHERE Id IN (10, 11, 12)")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta IN (10, 11, 12)")),
            QStringLiteral("0"));
  // From 41 to 42: one folio for the new note, however many notes went into it.
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios")), QStringLiteral("42"));
}

TEST_F(FacturaMostradorTest, AFailureMidMergeLeavesTheDatabaseAsItWas) {
  TresNotas();
  Abrir();
  ElegirTodo();
  for (int f : {1, 2, 3}) Marcar(f);
  // The last step fails: the new note, its lines and the counter are already written by then.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER falla BEFORE DELETE ON Ventas WHEN OLD.Id = 12 "
                                  "BEGIN SELECT RAISE(ABORT, 'borrado impedido'); END"));
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction open with its
  // earlier writes. An unchanged Huella therefore shows that the merge itself rolled back.
  const QString antes = Huella();
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Huella(), antes);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().texto, FacturaMostrador::kFalloAlUnificar);
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Critico);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(abierta, 0);
}

// A line amount another tool stored as text that is no number enters no sum: the merge is refused
// naming the note and the line, and nothing is written.
TEST_F(FacturaMostradorTest, ANoteWithAnAmountThatIsNoNumberIsNotMerged) {
  TresNotas();
  // SQLite keeps text that is no number even in a numeric column. Only the line is changed, the
  // header still says 58.00, so the list shows nothing odd. B2 is the second line of the note with
  // folio 6, as the message must say.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas_Detalles SET Total = 'NaN' WHERE Codigo = 'B2'"));
  Abrir();
  ElegirTodo();
  for (int f : {1, 2, 3}) Marcar(f);
  const QString antes = Huella();
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Huella(), antes);
  ASSERT_GE(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados().back().texto,
            QStringLiteral("La nota de venta NV 6 guarda en su línea 2 (artículo \"B2\") un valor que no es un número: "
                           "Total = «NaN». No se unificó ninguna nota. Borre esa línea y vuelva a capturarla."));
  EXPECT_EQ(abierta, 0);
}

TEST_F(FacturaMostradorTest, ANoteChangedSinceTheListWasLoadedIsNotMerged) {
  TresNotas();
  Abrir();
  ElegirTodo();
  for (int f : {1, 2}) Marcar(f);
  // The note no longer qualifies as a sales note at all. This is noticed before the question, so
  // no answer is prepared and a single box is expected.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Comprobante = 'FACTURA', UUID = 'X' WHERE Id = 11"));
  const QString antes = Huella();
  dialogos->Limpiar();
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), QStringList{FacturaMostrador::kNotaCambiada});
  EXPECT_EQ(Huella(), antes);
}

// Another computer changes a listed note (its amount, with a line added; its payment form) after
// the list was read, before the press or while the question is open: the merge, which compares
// the notes with the list in its own transaction, refuses with one box and changes nothing, and
// the list shows the notes as stored, none ticked. Ticked again, the notes as now listed merge.
TEST_F(FacturaMostradorTest, ANoteChangedAsListedIsNotMergedUntilTheListShowsIt) {
  struct Caso {
    const char* nombre;
    const char* otro;
    bool conLaPregunta;
    int columna;  // the grid column of note 11 (row 2) that shows the change
    const char* mostrado;
  };
  // In the first case the header grows along with the added line, so the note stays consistent in
  // itself: 58.00 + 20.00 + 3.20 = 81.20. It can only be refused for differing from what the list
  // showed.
  const Caso casos[] = {
      {"el importe", "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, "
                     "PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES (11, 'B3', "
                     "'01010101', 'H87', 'pz', 'Artículo B3', 200000, 1, 200000, 0, 200000, 32000, 232000);"
                     "UPDATE Ventas SET SubTotal1 = SubTotal1 + 200000, SubTotalFinal = SubTotalFinal + 200000, "
                     "Iva = Iva + 32000, Total = Total + 232000, Pagado = Pagado + 232000 WHERE Id = 11",
       false, 7, "$81.20"},
      {"la forma de pago, con la pregunta abierta",
       "UPDATE Ventas SET FormaDePago = '03 - Transferencia electrónica de fondos' WHERE Id = 11", true, 8,
       "03 - Transferencia electrónica de fondos"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles; DELETE FROM Ventas;"));
    TresNotas();
    // The window of the previous pass, null on the first one. Abrir would only overwrite the
    // pointer and leave the old window alive.
    delete w.data();
    Abrir();
    ElegirTodo();
    for (int f : {1, 2}) Marcar(f);
    ASSERT_EQ(Caja("txtTotal")->text(), QStringLiteral("$174.00"));
    const QString antes = AceptarConOtro([&] { SqlDirecto(ruta, QString::fromUtf8(c.otro)); }, c.conLaPregunta);
    if (antes.isEmpty()) return;
    // The question appears even when the change came before the press: this kind of change is
    // found only by the merge, after the answer.
    ASSERT_EQ(dialogos->Textos(),
              (QStringList{QStringLiteral("¿Confirma unificar las notas de ventas seleccionadas para enviarlas a timbrar?"),
                           FacturaMostrador::kNotaModificada}));
    EXPECT_EQ(Huella(), antes);
    EXPECT_EQ(abierta, 0);
    EXPECT_EQ(g->Texto(2, c.columna), QString::fromUtf8(c.mostrado));
    EXPECT_EQ(Marcadas(), QString());
    EXPECT_EQ(Caja("txtTotal")->text(), QStringLiteral("$0.00"));
  }
  // The amount as listed now: notes 10 and 11 merge into one of 116.00 + 81.20.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles; DELETE FROM Ventas;"));
  TresNotas();
  delete w.data();
  Abrir();
  ElegirTodo();
  // Written after the list was read and before the ticks, so the rows ticked below still show the
  // old 58.00 for note 11.
  SqlDirecto(ruta, QString::fromUtf8(casos[0].otro));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  for (int f : {1, 2}) Marcar(f);
  Clic("cmdAceptar");
  ASSERT_EQ(dialogos->Textos().value(1), FacturaMostrador::kNotaModificada);
  // The refusal reloaded the list and cleared the ticks, but the customer and the CFDI use stay
  // chosen, so only the notes are ticked again.
  for (int f : {1, 2}) Marcar(f);
  EXPECT_EQ(Caja("txtTotal")->text(), QStringLiteral("$197.20"));
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos().value(1), QStringLiteral("Nota de Venta generada."));
  ASSERT_GT(abierta, 12);
  EXPECT_EQ(Directo(QStringLiteral("SELECT Total FROM Ventas WHERE Id = %1").arg(abierta)), QStringLiteral("1972000"));
}

// Another computer starts stamping one of the ticked notes while the question is open: the merge,
// which reads the notes again in its own transaction, refuses it and changes nothing.
TEST_F(FacturaMostradorTest, ANoteAnotherComputerStartsStampingIsNotMergedAway) {
  TresNotas();
  Abrir();
  ElegirTodo();
  for (int f : {1, 2}) Marcar(f);
  QString antes;
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
    if (d.botones != Mensajes::Botones::SiNo || !antes.isEmpty()) return;
    // Huella does not cover this table. The attempt points at note 11 by its Id, and the note's
    // own row stays as it was, so comparing the note with the list would not reveal it.
    SqlDirecto(ruta, QStringLiteral("INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado, Dueno) "
                                    "VALUES ('FACTURA', 11, 'A', 1001, 'PREPARADO', "
                                    "'CAJA-2|0b8c7e2a-1111-2222-3333-444455556666|4242|987654')"));
    antes = Huella();
  };
  Clic("cmdAceptar");
  // Removed because it refers to a local variable and must play no part in the second press below.
  dialogos->alMostrar = {};
  ASSERT_FALSE(antes.isEmpty()) << "the question was never asked";
  ASSERT_GE(dialogos->Mostrados().size(), 2u);
  const QString enTimbrado = QStringLiteral("Alguna de las notas seleccionadas se está timbrando, o su timbrado quedó "
                                            "sin confirmar con el PAC: no puede unificarse.");
  EXPECT_EQ(dialogos->Mostrados().back().texto, enTimbrado);
  EXPECT_EQ(Huella(), antes);
  EXPECT_EQ(abierta, 0);
  // Ticked again, the note is refused before the question.
  dialogos->Limpiar();
  // The ticks from the first press still stand and the attempt is still recorded. No answer is
  // prepared, since the refusal must come without the question.
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), QStringList{enTimbrado});
  EXPECT_EQ(Huella(), antes);
}

// The customer chosen (it has no documents) is deleted by another computer before Aceptar, or while
// its question is open: the merge, which asks for it in its own transaction, writes nothing, and
// the one box names the customer as the window showed it.
TEST_F(FacturaMostradorTest, NothingIsMergedForACustomerAnotherComputerDeleted) {
  const QString elegido = QStringLiteral("C3 - Ana López - RFC LOAA800101AB1");
  for (const bool conLaPregunta : {false, true}) {
    SCOPED_TRACE(conLaPregunta ? "con la pregunta abierta" : "antes de Aceptar");
    // Customer 3 is put back because the previous pass ended with that row deleted. Deleting it
    // first keeps the insert from clashing on the Id in the first pass, when it still exists.
    SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas_Detalles; DELETE FROM Ventas; DELETE FROM Clientes WHERE Id = 3; "
                                    "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (3, 'C3', 'Ana López', "
                                    "'LOAA800101AB1')"));
    TresNotas();
    delete w.data();
    Abrir();
    ElegirTodo();
    ASSERT_EQ(Caja("txtId_Cliente")->text(), elegido);
    for (int f : {1, 2}) Marcar(f);
    const QString antes =
        AceptarConOtro([&] { SqlDirecto(ruta, QStringLiteral("DELETE FROM Clientes WHERE Id = 3")); }, conLaPregunta);
    if (antes.isEmpty()) return;
    EXPECT_EQ(dialogos->Textos(),
              (QStringList{QStringLiteral("¿Confirma unificar las notas de ventas seleccionadas para enviarlas a timbrar?"),
                           QStringLiteral("El cliente \"C3 - Ana López - RFC LOAA800101AB1\" ya no existe: otro usuario "
                                          "lo eliminó mientras usted capturaba. No se unificó ninguna nota. Elija otro "
                                          "cliente.")}));
    EXPECT_EQ(Huella(), antes);
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas WHERE Id_Cliente = 3")), QStringLiteral("0"));
    EXPECT_EQ(abierta, 0);
    // The customer is chosen again; the ticks stay.
    EXPECT_EQ(Caja("txtId_Cliente")->text(), QString());
    // The notes themselves did not change, so unlike after a changed note the user's ticks are
    // kept and only the customer has to be chosen again.
    EXPECT_EQ(Marcadas(), QStringLiteral("1 2"));
  }
}

TEST_F(FacturaMostradorTest, ACancelledSearchClearsTheEarlierChoice) {
  TresNotas();
  Abrir();
  ElegirTodo();
  ASSERT_EQ(Caja("txtId_Cliente")->property("tag").toString(), QStringLiteral("3"));
  for (const char* boton : {"cmdSelCliente", "cmdSelUsoCFDI"}) {
    // Set again for each button, just before the click that opens its search window.
    AlMostrarModal([](QDialog& d) { d.reject(); });
    Clic(boton);
  }
  EXPECT_TRUE(Caja("txtId_Cliente")->text().isEmpty());
  // The tag matters as much as the text: it is what Aceptar goes by, so a leftover one would merge
  // for a customer the window no longer shows.
  EXPECT_TRUE(Caja("txtId_Cliente")->property("tag").toString().isEmpty());
  EXPECT_TRUE(Caja("txtId_UsoDefaultCFDI")->text().isEmpty());
  EXPECT_TRUE(Caja("txtId_UsoDefaultCFDI")->property("tag").toString().isEmpty());
}

} // namespace

namespace {

// Through the main window: the merged note opens in the sale window, built to show it.
TEST_F(FacturaMostradorTest, TheMergedNoteOpensInTheSaleWindow) {
  TresNotas();
  // The current user is a global, loaded here before the main window is first asked for.
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  frmMain& m = frmMain::Instancia();
  m.show();
  // Built without Abrir, which would install the callback: here the window must open the merged
  // note by its own means.
  w = new frmFacturaMostrador;
  w->show();
  g = Control<Grilla>(*w, QStringLiteral("vsGrilla"));
  ElegirTodo();
  for (int f : {1, 2, 3}) Marcar(f);
  dialogos->Limpiar();
  dialogos->Responder(R::Si);
  Clic("cmdAceptar");
  QApplication::processEvents();
  // abierta stays at 0 without the callback, so the new note is found as the highest Id in the
  // table.
  const qint32 nueva = Directo(QStringLiteral("SELECT max(Id) FROM Ventas")).toInt();
  EXPECT_EQ(dialogos->Textos().value(1), QStringLiteral("Nota de Venta generada."));
  ASSERT_EQ(m.Area()->subWindowList().size(), 1);
  auto* ventas = dynamic_cast<frmABM_Ventas*>(m.Area()->activeSubWindow()->widget());
  ASSERT_NE(ventas, nullptr);
  EXPECT_EQ(ventas->IdVentaActual(), nueva);
  auto texto = [&](const char* n) { return Control<QLineEdit>(*ventas, QString::fromLatin1(n))->text(); };
  EXPECT_EQ(texto("cmbComprobante") + u' ' + texto("txtSerie") + u' ' + texto("txtFolio"),
            QStringLiteral("NOTA DE VENTA NV 42"));
  EXPECT_EQ(texto("txtTotal"), QStringLiteral("$225.00"));
  EXPECT_EQ(Control<Grilla>(*ventas, QStringLiteral("vsGrilla"))->Filas(), 5) << "four lines and the header";

  // The fixture's TearDown knows only about w, so the sale window and the main window that this
  // test brought up are taken down here, the inner one first.
  m.Area()->closeAllSubWindows();
  frmMain::Descargar();
}

} // namespace
