// The sale window and another computer that changes only the lines of the note it shows (a second
// connection writing what the other window's save writes to the lines, the row left as it was). A
// note is its row and its lines: the save or delete of a window that read other lines reaches
// nothing, the clerk reads the one box of a record another user changed, and the window shows
// the note as stored. A note shown (not edited) follows whatever another computer changed in it
// at the watcher's next look. And none of that stops the window's own work.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "sales/AccionesVenta.h"
#include "sales/FacturaMostrador.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

using Rsp = Mensajes::Respuesta;

const QString kGuardado = QStringLiteral("El registro se ha guardado correctamente.");
const QString kCambiado = QStringLiteral(
    "Otro usuario eliminó o modificó este registro mientras usted lo tenía abierto. No se grabó ningún cambio.");

// The note's first line by Id (A1: 2 × 100.00, VAT 16 %) and its last (A2: 2 × 50.00, no VAT).
QString Primera(qint32 id) {
  return QStringLiteral("(SELECT min(Id) FROM Ventas_Detalles WHERE Id_Venta = %1)").arg(id);
}
QString Ultima(qint32 id) {
  return QStringLiteral("(SELECT max(Id) FROM Ventas_Detalles WHERE Id_Venta = %1)").arg(id);
}

// What the other computer writes: the lines alone, the row untouched.
QString Descripcion(qint32 id) {
  return QStringLiteral("UPDATE Ventas_Detalles SET Articulo = 'TORNILLO GALVANIZADO' WHERE Id = %1").arg(Primera(id));
}
// 4 × 50.00 is the 2 × 100.00 it replaces: every amount of the line and of the note stays.
QString CantidadYPrecio(qint32 id) {
  return QStringLiteral("UPDATE Ventas_Detalles SET Cantidad = 4, PrecioUnitario = 500000 WHERE Id = %1").arg(Primera(id));
}
QString LineaAgregada(qint32 id) {
  return QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, "
                        "Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES "
                        "(%1, 'A2', '55101500', 'H87', 'PZA', 'LIBRO DE REGALO', 0, 1, 0, 0, 0, 0, 0)")
      .arg(id);
}
QString LineaQuitada(qint32 id) { return QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id = %1").arg(Ultima(id)); }

class LineasCambiadasPorOtroTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
    CarpetaComprobantes = Datos();
  }
  // A database of its own for each case: two customers, a payment form, two articles, the series.
  void Base(int n) {
    delete v;
    ruta = AbrirBaseDePrueba(QStringLiteral("emisor%1.db").arg(n));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Id_Uso_CFDI) VALUES ('C1', 'CLIENTE UNO', "
                         "'XAXX010101000', 'uno@example.com', (SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03')), "
                         "('W7', 'ZZ OTRO CLIENTE SA', 'XEXX010101000', 'otro@example.com', "
                         "(SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'));"
                         "DELETE FROM FormasDePago;"
                         "INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES "
                         "('01', 'Efectivo', -1, 'NO');"
                         "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) "
                         "VALUES ('A1', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87'), "
                         "('A2', 'LIBRO', 500000, 0, 'PZA', '55101500', 'H87');"
                         "UPDATE Folios SET SerieNotaDeVenta = 'NV', UltimoFolioNotaDeVenta = 2 WHERE Id = 1"));
  }
  void TearDown() override {
    delete v;
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    AccionesVenta::Registradas() = {};
    EntornoPrueba::TearDown();
  }
  void Abrir(qint32 id = 0) {
    delete v;
    v = new frmABM_Ventas;
    if (id > 0) v->setId_Factura(id);
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QPlainTextEdit* Notas() { return Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas")); }
  Grilla* G() { return Control<Grilla>(*v, QStringLiteral("vsGrilla")); }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }

  // A line typed into the entry boxes and added.
  void Agregar(const char* codigo, const char* cantidad) {
    Caja("txtArtCodigo")->setText(QString::fromLatin1(codigo));
    Caja("txtArtCantidad")->setText(QString::fromLatin1(cantidad));
    Control<QPushButton>(*v, QStringLiteral("cmdNuevoDetalle"))->click();
  }

  // Picks the customer of code `codigo` in the search window the button opens.
  void ElegirCliente(const QString& codigo) {
    AlMostrarModal([codigo](QDialog& d) {
      auto* b = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      const int fila = b->BuscarFila(codigo, 1, 2);
      ASSERT_GT(fila, 0);
      b->setFilaActual(fila);
      Pulsar(d, 0);
    });
    Control<QPushButton>(*v, QStringLiteral("cmdSelCliente"))->click();
  }
  // A new note typed in for customer `cliente`, not yet saved: two lines (A1 and A2, two of each)
  // and its notes.
  void NotaNueva(const QString& cliente) {
    Abrir();
    Pulsar(*v, 5);
    ElegirCliente(cliente);
    // The one payment form.
    AlMostrarModal([](QDialog& d) {
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
      Pulsar(d, 0);
    });
    Boton("cmdSelFormaDePago");
    Agregar("A1", "2");
    Agregar("A2", "2");
    Notas()->setPlainText(QStringLiteral("PEDIDO 17"));
  }
  // Note NV 3 of customer C1 saved through the window itself.
  qint32 NotaGuardada() {
    NotaNueva(QStringLiteral("C1"));
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos().last(), kGuardado);
    return v->IdVentaActual();
  }
  // Saves the note shown after `editar`, the clerk's edits, answering the question.
  void Guardar(const std::function<void()>& editar = {}) {
    dialogos->Limpiar();
    Pulsar(*v, 6);
    if (editar) editar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 8);
  }
  void Boton(const char* nombre) { Control<QPushButton>(*v, QString::fromLatin1(nombre))->click(); }
  // The grid's line `fila` taken into the entry boxes, given quantity `cantidad` and added back.
  void EditarCantidad(int fila, const char* cantidad) {
    G()->setFilaActual(fila);
    Boton("cmdEditarDetalle");
    Caja("txtArtCantidad")->setText(QString::fromLatin1(cantidad));
    Boton("cmdNuevoDetalle");
  }

  // The whole note as stored: every column of its row and of each line, with the lines' Ids.
  QString Nota(qint32 id) {
    return Directo(
        QStringLiteral(
            "SELECT (SELECT quote(Id_Cliente) || '|' || quote(Fecha) || '|' || quote(Comprobante) || '|' || "
            "quote(Serie) || '|' || quote(Folio) || '|' || quote(SubTotal1) || '|' || quote(Iva) || '|' || "
            "quote(Total) || '|' || quote(Notas) || '|' || quote(Status) || '|' || quote(Pagado) || '|' || "
            "quote(Saldo) FROM Ventas WHERE Id = %1) || '#' || "
            "ifnull((SELECT group_concat(x, ',') FROM (SELECT Id || ':' || Id_Venta || ':' || quote(Codigo) || ':' || "
            "quote(ClaveProdServ) || ':' || quote(ClaveUnidad) || ':' || quote(UnidadMedida) || ':' || "
            "quote(Articulo) || ':' || quote(PrecioUnitario) || ':' || quote(Cantidad) || ':' || quote(SubTotal1) || "
            "':' || quote(Descuento) || ':' || quote(SubTotalFinal) || ':' || quote(IVA) || ':' || quote(Total) AS x "
            "FROM Ventas_Detalles WHERE Id_Venta = %1 ORDER BY Id)), '')")
            .arg(id));
  }
  // The note's lines exactly as stored, in Id order: "Id=" and each column's storage class and bytes.
  QStringList LineasCrudas(qint32 id) {
    QStringList columnas;
    for (const char* c : {"Id_Venta", "Codigo", "ClaveProdServ", "ClaveUnidad", "UnidadMedida", "Articulo",
                          "PrecioUnitario", "Cantidad", "SubTotal1", "Descuento", "SubTotalFinal", "IVA", "Total"})
      columnas << QStringLiteral("typeof(%1) || ':' || hex(%1)").arg(QLatin1String(c));
    const QString t = Directo(QStringLiteral("SELECT group_concat(x, ',') FROM (SELECT Id || '=' || %1 AS x FROM "
                                             "Ventas_Detalles WHERE Id_Venta = %2 ORDER BY Id)")
                                  .arg(columnas.join(QStringLiteral(" || '/' || ")))
                                  .arg(id));
    return t.isEmpty() ? QStringList() : t.split(u',');
  }
  // The stored descriptions and quantities in Id order, as the grid shows them (columns 5 and 7).
  QStringList LineasGuardadas(qint32 id) {
    const QString t = Directo(QStringLiteral("SELECT group_concat(x, ',') FROM (SELECT Articulo || ' x ' || "
                                             "Cantidad AS x FROM Ventas_Detalles WHERE Id_Venta = %1 ORDER BY Id)")
                                  .arg(id));
    return t.isEmpty() ? QStringList() : t.split(u',');
  }
  QStringList LineasMostradas() {
    QStringList r;
    for (int f = 1; f < G()->Filas(); ++f) {
      // The stored REAL reads "4.0"; the grid shows "4".
      QString cantidad = G()->Texto(f, 7);
      if (!cantidad.contains(u'.')) cantidad += QStringLiteral(".0");
      r << G()->Texto(f, 5) + QStringLiteral(" x ") + cantidad;
    }
    return r;
  }
  // The boxes shown, the questions aside.
  QStringList Cajas() {
    QStringList cajas;
    for (const MensajesGuion::Dialogo& d : dialogos->Mostrados())
      if (d.botones != Mensajes::Botones::SiNo) cajas << d.texto;
    return cajas;
  }

  QString ruta;
  QPointer<frmABM_Ventas> v;
};

// One way the window and the other computer meet.
struct Caso {
  const char* nombre;
  QString (*otro)(qint32); // what the other computer writes to the lines
  bool eliminar;           // Borrar, the other computer writing during its question; else a save
  bool conLaPregunta;      // a save: the other computer writes during its question, else before Aceptar
  QStringList lineas;      // the stored lines left, as "description x quantity"
};

TEST_F(LineasCambiadasPorOtroTest, ASaveOrDeleteFromAWindowThatReadOtherLinesWritesNothing) {
  const QString tornillo = QStringLiteral("TORNILLO x 2.0"), libro = QStringLiteral("LIBRO x 2.0");
  const Caso casos[] = {
      {"descripción, antes de Aceptar", &Descripcion, false, false, {"TORNILLO GALVANIZADO x 2.0", libro}},
      {"cantidad y precio con el mismo importe, antes de Aceptar", &CantidadYPrecio, false, false,
       {"TORNILLO x 4.0", libro}},
      {"línea agregada, antes de Aceptar", &LineaAgregada, false, false, {tornillo, libro, "LIBRO DE REGALO x 1.0"}},
      {"línea quitada, antes de Aceptar", &LineaQuitada, false, false, {tornillo}},
      {"descripción, con la pregunta de grabar abierta", &Descripcion, false, true, {"TORNILLO GALVANIZADO x 2.0", libro}},
      {"descripción, con la pregunta de borrar abierta", &Descripcion, true, true, {"TORNILLO GALVANIZADO x 2.0", libro}},
      {"cantidad y precio, con la pregunta de borrar abierta", &CantidadYPrecio, true, true, {"TORNILLO x 4.0", libro}},
      {"línea agregada, con la pregunta de borrar abierta", &LineaAgregada, true, true,
       {tornillo, libro, "LIBRO DE REGALO x 1.0"}},
      {"línea quitada, con la pregunta de borrar abierta", &LineaQuitada, true, true, {tornillo}},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Base(++n);
    if (HasFatalFailure()) return;
    const qint32 id = NotaGuardada();
    ASSERT_GT(id, 0);
    // The window that acts read the note before the other computer wrote.
    Abrir(id);
    ASSERT_EQ(LineasMostradas(), (QStringList{tornillo, libro}));

    QString despues;
    auto otro = [&] {
      SqlDirecto(ruta, c.otro(id));
      despues = Nota(id);
    };
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    if (c.conLaPregunta) {
      dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
        if (d.botones == Mensajes::Botones::SiNo && despues.isEmpty()) otro();
      };
    }
    if (c.eliminar) {
      Pulsar(*v, 7);
    } else {
      // The clerk's own edits: the notes and the last line taken out.
      Pulsar(*v, 6);
      Notas()->setPlainText(QStringLiteral("ENTREGAR EL LUNES"));
      G()->setFilaActual(2);
      Control<QPushButton>(*v, QStringLiteral("cmdEliminarDetalle"))->click();
      if (!c.conLaPregunta) otro();
      Pulsar(*v, 8);
    }
    dialogos->alMostrar = {};
    QApplication::processEvents();
    ASSERT_FALSE(despues.isEmpty()) << "the other computer never wrote";

    EXPECT_EQ(Cajas(), QStringList{kCambiado});
    EXPECT_FALSE(dialogos->Textos().contains(kGuardado));
    // The note exactly as the other computer left it.
    EXPECT_EQ(Nota(id), despues);
    EXPECT_EQ(LineasGuardadas(id), c.lineas);
    EXPECT_EQ(Directo(QStringLiteral("SELECT Notas FROM Ventas WHERE Id = %1").arg(id)), QStringLiteral("PEDIDO 17"));

    // The window shows it, browsing.
    EXPECT_EQ(v->IdVentaActual(), id);
    EXPECT_FALSE(::Boton(*v, 8)->isEnabled()) << "still editing";
    EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("PEDIDO 17"));
    EXPECT_EQ(LineasMostradas(), c.lineas);
    if (HasFatalFailure()) return;
  }
}

// The window's own work is never taken for another user's: its line edits, two saves in a row
// (the lines as read are then the ones it wrote, with their new Ids), a note nobody else touched
// saved and deleted, and a new note.
TEST_F(LineasCambiadasPorOtroTest, TheWindowsOwnLineEditsAndRepeatedSavesGoThrough) {
  Base(1);
  const qint32 id = NotaGuardada(); // a new note (the window opened on an empty table says so first)
  ASSERT_GT(id, 0);
  EXPECT_EQ(Cajas(), (QStringList{QStringLiteral("No se han encontrado registros en el Sistema."), kGuardado}));

  // Saved again at once, its lines changed: one taken out, one edited (quantity), one added.
  dialogos->Limpiar();
  Pulsar(*v, 6);
  G()->setFilaActual(2);
  Control<QPushButton>(*v, QStringLiteral("cmdEliminarDetalle"))->click();
  EditarCantidad(1, "3");
  Agregar("A2", "1");
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  const QStringList segunda{QStringLiteral("TORNILLO x 3.0"), QStringLiteral("LIBRO x 1.0")};
  EXPECT_EQ(LineasGuardadas(id), segunda);
  EXPECT_EQ(LineasMostradas(), segunda);

  // And a third time, only the notes.
  dialogos->Limpiar();
  Pulsar(*v, 6);
  Notas()->setPlainText(QStringLiteral("TERCERA"));
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  EXPECT_EQ(Directo(QStringLiteral("SELECT Notas FROM Ventas WHERE Id = %1").arg(id)), QStringLiteral("TERCERA"));
  EXPECT_EQ(LineasGuardadas(id), segunda);

  // A notice of a change of the note it just saved is no change: the window does not read it
  // again (a reading would show the first tab), until another computer writes.
  auto* pestanas = Control<QTabWidget>(*v, QStringLiteral("SSTab1"));
  pestanas->setCurrentIndex(1);
  CambiosDeDocumentos::Instancia().Avisar(QStringLiteral("Ventas"), id);
  QApplication::processEvents();
  EXPECT_EQ(pestanas->currentIndex(), 1);
  SqlDirecto(ruta, Descripcion(id));
  CambiosDeDocumentos::Instancia().Avisar(QStringLiteral("Ventas"), id);
  QApplication::processEvents();
  EXPECT_EQ(pestanas->currentIndex(), 0);
  EXPECT_EQ(LineasMostradas(), (QStringList{QStringLiteral("TORNILLO GALVANIZADO x 3.0"), QStringLiteral("LIBRO x 1.0")}));

  // Another window that read the note now, nobody else writing: saved, then deleted.
  Abrir(id);
  dialogos->Limpiar();
  Pulsar(*v, 6);
  G()->setFilaActual(1);
  Control<QPushButton>(*v, QStringLiteral("cmdEliminarDetalle"))->click();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  EXPECT_EQ(LineasGuardadas(id), QStringList{QStringLiteral("LIBRO x 1.0")});
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 7);
  EXPECT_TRUE(Cajas().isEmpty());
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas WHERE Id = %1").arg(id)), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("0"));
}

// The note the counter invoice makes of two notes (their lines copied into it) is edited and
// saved, then deleted, from the sale window like any other.
TEST_F(LineasCambiadasPorOtroTest, TheCounterInvoicesNoteIsSavedAndDeletedWithoutABox) {
  Base(1);
  const qint32 primera = NotaGuardada();
  const qint32 segunda = NotaGuardada();
  ASSERT_GT(primera, 0);
  ASSERT_GT(segunda, primera);
  const qint32 cliente = Directo(QStringLiteral("SELECT Id FROM Clientes WHERE Codigo = 'W7'")).toInt();
  const FacturaMostrador::Resultado r =
      FacturaMostrador::GenerarNotaDeVentaUnificada({primera, segunda}, cliente, QStringLiteral("G03"));
  ASSERT_GT(r.idNueva, 0);
  const QStringList cuatro{QStringLiteral("TORNILLO x 2.0"), QStringLiteral("LIBRO x 2.0"),
                           QStringLiteral("TORNILLO x 2.0"), QStringLiteral("LIBRO x 2.0")};
  ASSERT_EQ(LineasGuardadas(r.idNueva), cuatro);

  Abrir(r.idNueva);
  EXPECT_EQ(LineasMostradas(), cuatro);
  dialogos->Limpiar();
  Pulsar(*v, 6);
  G()->setFilaActual(4);
  Control<QPushButton>(*v, QStringLiteral("cmdEliminarDetalle"))->click();
  Notas()->setPlainText(QStringLiteral("MOSTRADOR"));
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  EXPECT_EQ(LineasGuardadas(r.idNueva), cuatro.mid(0, 3));
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 7);
  EXPECT_TRUE(Cajas().isEmpty());
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));
}

// A note shown, not edited, that another computer changed is shown as stored once the watcher
// has looked at the file; while it is edited what is typed stays (its save then meets the box).
TEST_F(LineasCambiadasPorOtroTest, AShownNoteFollowsWhateverAnotherComputerChanged) {
  struct Cambio {
    const char* nombre;
    QString (*otro)(qint32);
  };
  const Cambio cambios[] = {
      {"el cliente", [](qint32 id) {
         return QStringLiteral("UPDATE Ventas SET Id_Cliente = (SELECT Id FROM Clientes WHERE Codigo = 'W7') WHERE Id = %1")
             .arg(id);
       }},
      {"una línea", &Descripcion},
      {"una línea quitada", &LineaQuitada},
      {"las notas", [](qint32 id) {
         return QStringLiteral("UPDATE Ventas SET Notas = 'OTRAS NOTAS' WHERE Id = %1").arg(id);
       }},
  };
  int n = 0;
  for (const Cambio& c : cambios) {
    SCOPED_TRACE(c.nombre);
    Base(++n);
    if (HasFatalFailure()) return;
    const qint32 id = NotaGuardada();
    ASSERT_GT(id, 0);
    Abrir(id);
    ASSERT_TRUE(Caja("txtId_Cliente")->text().startsWith(QStringLiteral("C1 - CLIENTE UNO")));
    CambiosDeDocumentos::Instancia().VigilarArchivo(ruta);
    dialogos->Limpiar();
    SqlDirecto(ruta, c.otro(id));
    CambiosDeDocumentos::Instancia().RevisarArchivo();
    QApplication::processEvents();

    const QString cliente =
        Directo(QStringLiteral("SELECT Codigo || ' - ' || Cliente FROM Clientes WHERE Id = (SELECT Id_Cliente FROM "
                               "Ventas WHERE Id = %1)")
                    .arg(id));
    EXPECT_TRUE(Caja("txtId_Cliente")->text().startsWith(cliente + QStringLiteral(" - RFC ")))
        << Caja("txtId_Cliente")->text().toStdString();
    EXPECT_EQ(LineasMostradas(), LineasGuardadas(id));
    EXPECT_EQ(Notas()->toPlainText(), Directo(QStringLiteral("SELECT Notas FROM Ventas WHERE Id = %1").arg(id)));
    EXPECT_TRUE(Cajas().isEmpty());
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
  }

  // Being edited: the typed notes and the window's lines stay; the save then writes nothing.
  Base(++n);
  const qint32 id = NotaGuardada();
  ASSERT_GT(id, 0);
  Abrir(id);
  Pulsar(*v, 6);
  Notas()->setPlainText(QStringLiteral("ESCRITO"));
  CambiosDeDocumentos::Instancia().VigilarArchivo(ruta);
  SqlDirecto(ruta, Descripcion(id));
  const QString despues = Nota(id);
  CambiosDeDocumentos::Instancia().RevisarArchivo();
  QApplication::processEvents();
  EXPECT_TRUE(::Boton(*v, 8)->isEnabled()) << "still editing";
  EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("ESCRITO"));
  EXPECT_EQ(LineasMostradas(), (QStringList{QStringLiteral("TORNILLO x 2.0"), QStringLiteral("LIBRO x 2.0")}));
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Cajas(), QStringList{kCambiado});
  EXPECT_EQ(Nota(id), despues);
  EXPECT_EQ(LineasMostradas(), (QStringList{QStringLiteral("TORNILLO GALVANIZADO x 2.0"), QStringLiteral("LIBRO x 2.0")}));
}

// A line nobody touched keeps its row: its Id and every stored byte (a description whose bytes are
// not UTF-8, a Null), when the note is saved unchanged, with another line changed, and with a line
// removed and one added. A line changed keeps its row too, written in its changed columns alone.
TEST_F(LineasCambiadasPorOtroTest, ALineNobodyTouchedKeepsItsIdAndItsStoredBytes) {
  Base(1);
  const qint32 id = NotaGuardada();
  ASSERT_GT(id, 0);
  // "TORNILLO Ñ" in Latin-1, and no unit: what an older edition may have left.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas_Detalles SET Articulo = CAST(X'544F524E494C4C4F20D1' AS TEXT), "
                                  "UnidadMedida = NULL WHERE Id = %1")
                       .arg(Primera(id)));
  const QStringList antes = LineasCrudas(id);
  ASSERT_EQ(antes.size(), 2);
  ASSERT_TRUE(antes[0].contains(QStringLiteral("/text:544F524E494C4C4F20D1/"))) << antes[0].toStdString();
  ASSERT_TRUE(antes[0].contains(QStringLiteral("/null:/"))) << antes[0].toStdString();
  Abrir(id);
  ASSERT_EQ(G()->Texto(1, 5), QStringLiteral("TORNILLO \uFFFD"));

  Guardar();
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  EXPECT_EQ(LineasCrudas(id), antes) << "saved unchanged";

  // The other line's quantity: 3 × 50.00, no VAT.
  Guardar([&] { EditarCantidad(2, "3"); });
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  QStringList despues = LineasCrudas(id);
  ASSERT_EQ(despues.size(), 2);
  EXPECT_EQ(despues[0], antes[0]);
  EXPECT_EQ(despues[1].section(u'=', 0, 0), antes[1].section(u'=', 0, 0)) << "the line changed keeps its Id";
  EXPECT_EQ(Directo(QStringLiteral("SELECT quote(Cantidad) || ' ' || SubTotal1 || ' ' || Total FROM Ventas_Detalles "
                                   "WHERE Id = %1")
                        .arg(Ultima(id))),
            QStringLiteral("3.0 1500000 1500000"));

  // That line removed and another added.
  Guardar([&] {
    G()->setFilaActual(2);
    Boton("cmdEliminarDetalle");
    Agregar("A2", "1");
  });
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  despues = LineasCrudas(id);
  ASSERT_EQ(despues.size(), 2);
  EXPECT_EQ(despues[0], antes[0]);
  EXPECT_GT(despues[1].section(u'=', 0, 0).toInt(), antes[1].section(u'=', 0, 0).toInt());
  EXPECT_EQ(LineasMostradas(), (QStringList{QStringLiteral("TORNILLO \uFFFD x 2.0"), QStringLiteral("LIBRO x 1.0")}));
}

// The line the clerk edits goes to the end of the grid, and the note is stored in that order: the
// lines after it keep their rows, the line edited is written anew in its place.
TEST_F(LineasCambiadasPorOtroTest, ALineEditedTakesThePlaceTheGridShows) {
  Base(1);
  const qint32 id = NotaGuardada();
  ASSERT_GT(id, 0);
  const QStringList antes = LineasCrudas(id);
  ASSERT_EQ(antes.size(), 2);
  Abrir(id);
  Guardar([&] { EditarCantidad(1, "5"); });
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  const QStringList orden{QStringLiteral("LIBRO x 2.0"), QStringLiteral("TORNILLO x 5.0")};
  EXPECT_EQ(LineasMostradas(), orden);
  EXPECT_EQ(LineasGuardadas(id), orden);
  EXPECT_EQ(LineasCrudas(id).value(0), antes[1]) << "the line after it keeps its row";
}

// A colleague's save that changed nothing is no change: the clerk who was editing the same note
// meanwhile saves after it without a box, and nothing of the note was written by that save.
TEST_F(LineasCambiadasPorOtroTest, AColleaguesSaveThatChangedNothingIsNoChange) {
  Base(1);
  const qint32 id = NotaGuardada();
  ASSERT_GT(id, 0);
  Abrir(id);
  const QString antes = Nota(id);
  dialogos->Limpiar();
  Pulsar(*v, 6);
  Notas()->setPlainText(QStringLiteral("ENTREGAR EL LUNES"));

  // The colleague's window on the same note: Modificar, then Aceptar with nothing changed.
  QPointer<frmABM_Ventas> otra = new frmABM_Ventas;
  otra->setId_Factura(id);
  otra->show();
  QApplication::processEvents();
  Pulsar(*otra, 6);
  dialogos->Responder(Rsp::Si);
  Pulsar(*otra, 8);
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  EXPECT_EQ(Nota(id), antes);
  delete otra.data();

  QApplication::setActiveWindow(v);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(Cajas(), QStringList{kGuardado});
  EXPECT_EQ(Directo(QStringLiteral("SELECT Notas FROM Ventas WHERE Id = %1").arg(id)), QStringLiteral("ENTREGAR EL LUNES"));
  EXPECT_EQ(LineasGuardadas(id), (QStringList{QStringLiteral("TORNILLO x 2.0"), QStringLiteral("LIBRO x 2.0")}));
}

// The notes hold a text every byte of which the condition compares: with U+FFFD in it, with bytes
// that are not UTF-8, with a leading byte-order mark (which does not read back). Saved with
// another field changed, they are kept byte for byte; changed by another computer while the clerk
// edits another field, the save gets the one box and the other clerk's text stays.
TEST_F(LineasCambiadasPorOtroTest, AStoredTextIsComparedByItsStoredBytes) {
  struct Caso {
    const char* nombre;
    const char* notas; // as the other computer stored them
    QString mostradas;
  };
  const Caso casos[] = {
      {"U+FFFD", "'PEDIDO ' || char(65533)", QStringLiteral("PEDIDO \uFFFD")},
      {"bytes que no son UTF-8", "CAST(X'50454449444F20D1' AS TEXT)", QStringLiteral("PEDIDO \uFFFD")},
      {"marca de orden de bytes", "CAST(X'EFBBBF50454449444F' AS TEXT)", QStringLiteral("PEDIDO")},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Base(++n);
    if (HasFatalFailure()) return;
    const qint32 id = NotaGuardada();
    ASSERT_GT(id, 0);
    SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Notas = %1 WHERE Id = %2").arg(QLatin1String(c.notas)).arg(id));
    const QString bytes = Directo(QStringLiteral("SELECT typeof(Notas) || hex(Notas) FROM Ventas WHERE Id = %1").arg(id));
    Abrir(id);
    ASSERT_EQ(Notas()->toPlainText(), c.mostradas);

    // Nobody else wrote: saved, a line added, the notes as stored.
    Guardar([&] { Agregar("A2", "1"); });
    EXPECT_EQ(Cajas(), QStringList{kGuardado});
    EXPECT_EQ(Directo(QStringLiteral("SELECT typeof(Notas) || hex(Notas) FROM Ventas WHERE Id = %1").arg(id)), bytes);
    EXPECT_EQ(LineasGuardadas(id).size(), 3);

    // Another computer changes the notes while the clerk removes that line.
    QString despues;
    Guardar([&] {
      G()->setFilaActual(3);
      Boton("cmdEliminarDetalle");
      SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Notas = 'NOTAS DE B' WHERE Id = %1").arg(id));
      despues = Nota(id);
    });
    EXPECT_EQ(Cajas(), QStringList{kCambiado});
    EXPECT_EQ(Nota(id), despues);
    EXPECT_EQ(LineasGuardadas(id).size(), 3);
    EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("NOTAS DE B"));
  }
}

// A new note for a customer another computer deleted meanwhile (it had no documents), before
// Aceptar or while its question is open: nothing is written, the one box names the customer as
// the window showed it, and what was typed stays for another customer to be chosen.
TEST_F(LineasCambiadasPorOtroTest, NothingIsSavedForACustomerAnotherComputerDeleted) {
  const QString aviso = QStringLiteral(
      "El cliente \"W7 - ZZ OTRO CLIENTE SA - RFC XEXX010101000\" ya no existe: otro usuario lo eliminó mientras "
      "usted capturaba. No se guardó ningún cambio. Elija otro cliente.");
  int n = 0;
  for (const bool conLaPregunta : {false, true}) {
    SCOPED_TRACE(conLaPregunta ? "con la pregunta abierta" : "antes de Aceptar");
    Base(++n);
    if (HasFatalFailure()) return;
    NotaNueva(QStringLiteral("W7"));
    ASSERT_EQ(Caja("txtId_Cliente")->text(), QStringLiteral("W7 - ZZ OTRO CLIENTE SA - RFC XEXX010101000"));
    const QString folios = Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios WHERE Id = 1"));
    bool borrado = false;
    auto otro = [&] {
      SqlDirecto(ruta, QStringLiteral("DELETE FROM Clientes WHERE Codigo = 'W7'"));
      borrado = true;
    };
    if (!conLaPregunta) otro();
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.botones == Mensajes::Botones::SiNo && !borrado) otro();
    };
    Pulsar(*v, 8);
    dialogos->alMostrar = {};
    ASSERT_TRUE(borrado);
    EXPECT_EQ(Cajas(), QStringList{aviso});
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("0"));
    EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios WHERE Id = 1")), folios);

    // Still editing, with what was typed; saved for another customer.
    EXPECT_TRUE(::Boton(*v, 8)->isEnabled());
    EXPECT_EQ(Caja("txtId_Cliente")->text(), QString());
    EXPECT_EQ(LineasMostradas(), (QStringList{QStringLiteral("TORNILLO x 2.0"), QStringLiteral("LIBRO x 2.0")}));
    ElegirCliente(QStringLiteral("C1"));
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(Cajas(), QStringList{kGuardado});
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas WHERE Id_Cliente = (SELECT Id FROM Clientes WHERE "
                                     "Codigo = 'C1')")),
              QStringLiteral("1"));
  }
}

} // namespace
