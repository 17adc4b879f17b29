// The sale record with its lines: one transaction, stored order, the sales-note folio, the
// deletion of a sale and the references that receipts and credit notes keep to it.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/Reloj.h"
#include "issuing/DiarioDeTimbrado.h"
#include "records/Folios.h"
#include "records/IntentosDeTimbrado.h"
#include "records/Notas_de_Creditos.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <functional>
#include <memory>

namespace {

// Saves, reloads, edits and deletes sales through Ventas and checks the outcome with direct SQL on
// the same database file, apart from what the objects report. The fixture stores one customer and
// stops the clock; NotaNueva then gives an unsaved note for that customer, and Linea a line whose
// total is its price whatever the quantity. A refused write is judged by what it leaves behind:
// the object's Id, the rows, the folio counter and the boxes gathered in dialogos. Tests that
// count boxes after earlier ones were shown clear them first. Two tests at record level need no
// database.
Ventas_Detalles Linea(const QString& codigo, double cantidad = 1.0, qint64 precio = 10) {
  Ventas_Detalles l;
  l.setcodigo(codigo);
  l.setarticulo(QStringLiteral("Artículo ") + codigo);
  l.setCantidad(cantidad);
  l.setprecio(Moneda::DesdeEntero(precio));
  l.setTotal(Moneda::DesdeEntero(precio));
  return l;
}

class VentasTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    // The customer the notes name: a sale is saved only for a stored customer.
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (7, 'C7', 'CLIENTE SIETE', "
                                    "'XAXX010101000')"));
    // A fixed time makes "today" a known value: the deletion test expects the date of an emptied
    // sale to be midnight of this day.
    FijarReloj([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 30)); });
  }
  void TearDown() override {
    // The clock is shared by the whole program, so the fixed one is dropped here, before the next
    // test can inherit it.
    FijarReloj({});
    EntornoPrueba::TearDown();
  }
  // The note has neither Id nor folio yet; both are assigned by the save. Tests that need a
  // refused save change one thing in it, such as the customer, so the cause of the refusal is
  // known.
  Ventas NotaNueva() {
    Ventas v;
    v.setId_Cliente(7);
    v.setFecha(QDateTime(QDate(2026, 3, 9), QTime(9, 15)));
    v.setComprobante(QStringLiteral("NOTA DE VENTA"));
    v.setSerie(QStringLiteral("NV"));
    v.setStatus(QStringLiteral("ACTIVO"));
    v.setTotal(Moneda::DesdeTexto(QStringLiteral("116.5")).value());
    return v;
  }
  // Reads by the file's path and not through GestorBD, so it sees what was really committed.
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  QString ruta;
};

// Keeps the order of the lines, so comparing two lists checks their sequence as well as their
// content.
QStringList Codigos(const std::vector<Ventas_Detalles>& lineas) {
  QStringList r;
  for (const auto& l : lineas) r << l.codigo();
  return r;
}

TEST_F(VentasTest, ASaleAndItsLinesAreSavedTogetherAndReadInStoredOrder) {
  Ventas v = NotaNueva();
  // The codes are deliberately out of alphabetical order: lines sorted by code would come back as
  // A1, M5, Z9 and fail the comparison below.
  std::vector<Ventas_Detalles> lineas{Linea(QStringLiteral("Z9"), 1.5), Linea(QStringLiteral("A1")),
                                      Linea(QStringLiteral("M5"))};
  ASSERT_TRUE(v.GrabarConLineas(lineas));
  ASSERT_GT(v.Id(), 0);
  EXPECT_EQ(v.Folio(), 1) << "a new sales note takes the next sales-note folio";
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios WHERE Id = 1")), QStringLiteral("1"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT Total FROM Ventas")), QStringLiteral("1165000")) << "ten-thousandths";
  // The save writes the new Ids into the caller's vector, which is why it has to be a variable and
  // not a temporary.
  for (const auto& l : lineas) EXPECT_GT(l.Id(), 0);

  Ventas leida;
  ASSERT_TRUE(leida.Cargar(v.Id()));
  std::vector<Ventas_Detalles> guardadas = leida.Lineas();
  EXPECT_EQ(Codigos(guardadas), (QStringList{QStringLiteral("Z9"), QStringLiteral("A1"), QStringLiteral("M5")}));
  EXPECT_DOUBLE_EQ(guardadas[0].Cantidad(), 1.5);
  EXPECT_EQ(guardadas[0].Id_Venta(), v.Id());
  EXPECT_EQ(guardadas[1].articulo(), QStringLiteral("Artículo A1"));

  // Saved again with a line dropped and one added: exactly the new lines, in their new order,
  // and no second folio.
  guardadas.erase(guardadas.begin());
  // B2 has no Id while A1 and M5 still carry the ones they were read with. B2 must nevertheless
  // read back first, so the position in the vector decides the stored order, not the age of a
  // line.
  guardadas.insert(guardadas.begin(), Linea(QStringLiteral("B2")));
  ASSERT_TRUE(leida.GrabarConLineas(guardadas));
  EXPECT_EQ(leida.Id(), v.Id());
  EXPECT_EQ(leida.Folio(), 1);
  EXPECT_EQ(Codigos(Ventas_Detalles::DeLaVenta(v.Id())),
            (QStringList{QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("M5")}));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("3"));
  // The counter still stands at 1: a note that already has its folio keeps it when saved again.
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios WHERE Id = 1")), QStringLiteral("1"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// A sale is saved only for a customer that is stored, asked in the saving transaction: for one
// another user deleted, nothing is written, the folio is not taken, no box is shown (the window
// shows its own, naming the customer), and ClienteEliminado says why.
TEST_F(VentasTest, ASaleIsSavedOnlyForAStoredCustomer) {
  Ventas v = NotaNueva();
  // Customer 8 was not inserted by the fixture, and that is the one thing wrong with this note.
  v.setId_Cliente(8);
  std::vector<Ventas_Detalles> lineas{Linea(QStringLiteral("A1"))};
  EXPECT_FALSE(v.GrabarConLineas(lineas));
  EXPECT_TRUE(v.ClienteEliminado());
  EXPECT_EQ(v.Id(), 0);
  EXPECT_EQ(lineas[0].Id(), 0);
  EXPECT_FALSE(GestorBD->EnTransaccion());
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios WHERE Id = 1")), QStringLiteral("0"));
  EXPECT_TRUE(dialogos->Mostrados().empty());

  // The same note and the same vector are used again, so the refused save must have left both fit
  // for another try. The successful save also has to clear the ClienteEliminado mark of the
  // earlier one.
  v.setId_Cliente(7);
  ASSERT_TRUE(v.GrabarConLineas(lineas));
  EXPECT_FALSE(v.ClienteEliminado());
  // A stored note whose customer went meanwhile is not saved either.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Clientes WHERE Id = 7"));
  const QString antes = Directo(QStringLiteral("SELECT Notas FROM Ventas"));
  v.setNotas(QStringLiteral("OTRAS"));
  EXPECT_FALSE(v.GrabarConLineas(lineas));
  EXPECT_TRUE(v.ClienteEliminado());
  // The two reasons for a refusal are kept apart: the sale's row is still there and unchanged, and
  // what went missing is its customer. A caller can therefore tell which message to show.
  EXPECT_FALSE(v.FilaPerdida());
  EXPECT_EQ(Directo(QStringLiteral("SELECT Notas FROM Ventas")), antes);
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(VentasTest, AFailedLineRollsBackTheSaleAndTheFolio) {
  // The trigger rejects one code, so in the first save BUENA is inserted before MALA fails. The
  // rollback therefore has to undo a sale, a folio and a line that were already written, not
  // merely stop early.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER mala BEFORE INSERT ON Ventas_Detalles WHEN NEW.Codigo = 'MALA' "
                                  "BEGIN SELECT RAISE(ABORT, 'linea rechazada'); END"));
  Ventas v = NotaNueva();
  std::vector<Ventas_Detalles> lineas{Linea(QStringLiteral("BUENA")), Linea(QStringLiteral("MALA"))};
  EXPECT_FALSE(v.GrabarConLineas(lineas));
  EXPECT_EQ(v.Id(), 0) << "the object does not stand for a row that was rolled back";
  EXPECT_EQ(v.Folio(), 0);
  EXPECT_EQ(lineas[0].Id(), 0);
  EXPECT_FALSE(GestorBD->EnTransaccion());
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios WHERE Id = 1")), QStringLiteral("0"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(dialogos->Textos()[0].contains(QStringLiteral("linea rechazada")));

  // An existing sale keeps its old lines when the new ones fail.
  lineas.pop_back();
  // The object that failed is saved again without the bad line and gets a row of its own, so the
  // failure left no half-saved state in it.
  ASSERT_TRUE(v.GrabarConLineas(lineas));
  const qint32 id = v.Id();
  v.setNotas(QStringLiteral("cambiada"));
  std::vector<Ventas_Detalles> otras{Linea(QStringLiteral("MALA"))};
  EXPECT_FALSE(v.GrabarConLineas(otras));
  // Unlike the first failure, the Id stays, because this row existed before the save. The old line
  // and the empty notes show that neither the removal of lines nor the update of the row survived.
  EXPECT_EQ(v.Id(), id);
  EXPECT_EQ(Codigos(Ventas_Detalles::DeLaVenta(id)), QStringList{QStringLiteral("BUENA")});
  EXPECT_EQ(Directo(QStringLiteral("SELECT Notas FROM Ventas")), QString());
}

TEST_F(VentasTest, ADeletedSaleTakesItsLinesAndItsIdIsNeverReused) {
  // Both notes are saved in this order, so b holds the higher Id. The test needs that twice: for
  // the move to the previous row, and for the check that the highest Id is not handed out again.
  Ventas a = NotaNueva(), b = NotaNueva();
  std::vector<Ventas_Detalles> la{Linea(QStringLiteral("A"))}, lb{Linea(QStringLiteral("B"))};
  ASSERT_TRUE(a.GrabarConLineas(la));
  ASSERT_TRUE(b.GrabarConLineas(lb));
  const qint32 idB = b.Id();
  ASSERT_TRUE(b.Borrar());
  // After a deletion the object does not become empty while an earlier row exists: it now stands
  // for sale a, so a further Borrar on it would delete that one.
  EXPECT_EQ(b.Id(), a.Id()) << "the previous row";
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = %1").arg(idB)),
            QStringLiteral("0"));

  Ventas c = NotaNueva();
  std::vector<Ventas_Detalles> ninguna;
  ASSERT_TRUE(c.GrabarConLineas(ninguna));
  // SQLite gives a plain rowid table the highest Id plus one, so deleting the last sale, say 2,
  // would let the next one be 2 again. Receipts or files that still name the old number would then
  // lead to the wrong sale.
  EXPECT_GT(c.Id(), idB) << "a new sale never inherits a deleted sale's Id";
  EXPECT_TRUE(c.Lineas().empty());

  // Sale a goes first so that c is the last one left. Deleting c then finds no previous row, and
  // the object falls back to an empty sale with Id 0 and today's date.
  ASSERT_TRUE(a.Borrar(a.Id()));
  ASSERT_TRUE(c.Borrar());
  EXPECT_EQ(c.Id(), 0);
  EXPECT_EQ(c.Fecha(), QDateTime(QDate(2026, 3, 9), QTime(0, 0))) << "today, from the program's clock";
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles")), QStringLiteral("0"));
}

TEST_F(VentasTest, TextRulesAndLoadDefaults) {
  Ventas v = NotaNueva();
  // The same apostrophe goes into fields with different rules: in the notes it is replaced by an
  // acute accent, while the status, the text file and the stamping texts must keep it. A seal or
  // chain with one changed character would no longer match what was signed.
  const QString conComilla = QStringLiteral("O'Brien");
  v.setNotas(conComilla);
  v.setStatus(QStringLiteral("ACT'IVO"));
  v.setArchivoTXT(conComilla);
  v.setCadenaEmisor(QStringLiteral("||1.1|O'Brien||"));
  v.setSelloPAC(conComilla);
  // An empty currency and a zero rate are real values and must survive the round trip. The
  // defaults further down are for Null columns, not for these.
  v.setmoneda(QString());
  v.setcotizacion(Moneda());
  ASSERT_TRUE(v.Grabar());
  Ventas r;
  ASSERT_TRUE(r.Cargar(v.Id()));
  EXPECT_EQ(r.Notas(), QStringLiteral("O´Brien"));
  EXPECT_EQ(r.Status(), QStringLiteral("ACT'IVO"));
  EXPECT_EQ(r.ArchivoTXT(), conComilla);
  EXPECT_EQ(r.CadenaEmisor(), QStringLiteral("||1.1|O'Brien||")) << "what the library returned is kept exactly";
  EXPECT_EQ(r.SelloPAC(), conComilla);
  EXPECT_EQ(r.moneda(), QString()) << "an empty currency stays empty";
  EXPECT_EQ(r.cotizacion(), Moneda());

  // Null is what brings in the defaults on loading: the single-payment text, currency MN and rate
  // 1. The notes have no default and load as an empty text.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET PagoEn = NULL, Moneda = NULL, Cotizacion = NULL, Notas = NULL"));
  ASSERT_TRUE(r.Cargar(v.Id()));
  EXPECT_EQ(r.PagoEn(), QStringLiteral("Pago en una sola exhibición"));
  EXPECT_EQ(r.moneda(), QStringLiteral("MN"));
  EXPECT_EQ(r.cotizacion(), Moneda::DesdeEntero(1));
  EXPECT_EQ(r.Notas(), QString());
  EXPECT_FALSE(r.Cargar(v.Id() + 100));
  // A load that finds no row leaves the object on the sale it already held, so a caller must look
  // at the result and not at the Id.
  EXPECT_EQ(r.Id(), v.Id());
}

// Covers both directions of the reference: a receipt or credit note cannot name a sale that is not
// stored, and a sale that has them cannot be deleted.
TEST_F(VentasTest, ReceiptsAndCreditNotesMustPointAtAnExistingSale) {
  Ventas v = NotaNueva();
  ASSERT_TRUE(v.Grabar());

  Recibos r;
  // An Id 50 above the sale just saved in a fresh database belongs to no row.
  r.setId_Factura(v.Id() + 50);
  EXPECT_FALSE(r.Grabar());
  EXPECT_EQ(r.Id(), 0);
  Notas_de_Creditos nc;
  nc.setId_Venta(v.Id() + 50);
  EXPECT_FALSE(nc.Grabar());
  EXPECT_EQ(nc.Id(), 0);
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_TRUE(dialogos->Textos()[0].contains(QStringLiteral("FOREIGN KEY")));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Recibos")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Notas_de_Creditos")), QStringLiteral("0"));

  // The refused objects are corrected and saved again; their Id stayed 0, so this save inserts a
  // new row.
  r.setId_Factura(v.Id());
  ASSERT_TRUE(r.Grabar());
  nc.setId_Venta(v.Id());
  ASSERT_TRUE(nc.Grabar());
  dialogos->Limpiar();
  Ventas borrar;
  ASSERT_TRUE(borrar.Cargar(v.Id()));
  EXPECT_FALSE(borrar.Borrar()) << "a sale with receipts or credit notes stays";
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas")), QStringLiteral("1"));
  // Just the last box is compared, so others may come before it. The text contains a carriage
  // return between its two sentences, which has to match as well.
  EXPECT_EQ(dialogos->Textos().last(),
            QStringLiteral("Se ha producido un error al eliminar los datos.\rNo se podrá completar esta operación."));
}

// An unfinished stamping attempt of another process (another clerk's computer) stops every save
// and delete of its document, within the writing statement; one that this process works on (the
// stamping road's own writes), one finished, or one of another kind of document does not.
TEST_F(VentasTest, AnotherProcesssUnfinishedStampingStopsEveryWriteOfItsDocument) {
  // This sale serves as the target that receipts and credit notes point at. The document under
  // test is created anew for each kind, so no attempt of an earlier round touches it.
  Ventas venta = NotaNueva();
  ASSERT_TRUE(venta.Grabar());
  const qint32 idVenta = venta.Id();
  // One kind of document as the test needs it: its table, the attempt types that block it, and how
  // to make and change one through the common base class. Receipts answer to two types, so the
  // loops run four times for three tables.
  struct Documento {
    const char* tabla;
    QStringList tipos;
    std::function<std::unique_ptr<EntidadBD>()> crear;
    std::function<void(EntidadBD&, const QString&)> cambiar; // a column the clerk may change
  };
  const Documento documentos[] = {
      {"Ventas", {QStringLiteral("FACTURA")}, [] { return std::make_unique<Ventas>(); },
       [](EntidadBD& e, const QString& t) { dynamic_cast<Ventas&>(e).setNotas(t); }},
      {"Recibos", {QStringLiteral("PAGO"), QStringLiteral("PAGO_SUSTITUTO")},
       [idVenta] {
         auto r = std::make_unique<Recibos>();
         r->setId_Factura(idVenta);
         return r;
       },
       [](EntidadBD& e, const QString& t) { dynamic_cast<Recibos&>(e).setConcepto(t); }},
      {"Notas_de_Creditos", {QStringLiteral("NOTA_CREDITO")},
       [idVenta] {
         auto n = std::make_unique<Notas_de_Creditos>();
         n->setId_Venta(idVenta);
         return n;
       },
       [](EntidadBD& e, const QString& t) { dynamic_cast<Notas_de_Creditos&>(e).setNotas(t); }},
  };
  // Any owner text different from the one this process gives for itself will do; it makes the
  // attempt belong to somebody else.
  const QString otro = QStringLiteral("CAJA-2|0b8c7e2a-1111-2222-3333-444455556666|4242|987654");
  for (const Documento& d : documentos) {
    for (const QString& tipo : d.tipos) {
      SCOPED_TRACE(std::string(d.tabla) + " " + tipo.toStdString());
      const QString tabla = QString::fromLatin1(d.tabla);
      std::unique_ptr<EntidadBD> nuevo = d.crear();
      d.cambiar(*nuevo, QStringLiteral("ORIGINAL"));
      ASSERT_TRUE(nuevo->Grabar());
      const qint32 id = nuevo->Id();
      auto notas = [&] {
        return Directo(QStringLiteral("SELECT %1 FROM %2 WHERE Id = %3")
                           .arg(tabla == QLatin1String("Recibos") ? QStringLiteral("Concepto") : QStringLiteral("Notas"),
                                tabla)
                           .arg(id));
      };
      // Loads the row anew, changes it and saves, like a clerk who has just opened the document.
      // FilaPerdida must be set exactly when the save is refused, and the boxes are cleared first
      // so that a count afterwards covers this save alone.
      auto grabar = [&](const QString& texto) {
        std::unique_ptr<EntidadBD> e = d.crear();
        EXPECT_TRUE(e->Cargar(id));
        d.cambiar(*e, texto);
        dialogos->Limpiar();
        const bool hecho = e->Grabar();
        EXPECT_EQ(e->FilaPerdida(), !hecho);
        return hecho;
      };
      // Replaces all attempts with a single one for this document, so that the later updates
      // without a WHERE touch nothing else.
      SqlDirecto(ruta, QStringLiteral("DELETE FROM IntentosDeTimbrado;"
                                      "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado, Dueno) "
                                      "VALUES ('%1', %2, 'A', 1001, 'ENVIADO', '%3')")
                           .arg(tipo)
                           .arg(id)
                           .arg(otro));

      // Another computer's attempt, sent: neither saved nor deleted, one box.
      EXPECT_FALSE(grabar(QStringLiteral("DEL CLIENTE")));
      EXPECT_EQ(dialogos->Mostrados().size(), 1u);
      EXPECT_EQ(notas(), QStringLiteral("ORIGINAL"));
      {
        std::unique_ptr<EntidadBD> e = d.crear();
        ASSERT_TRUE(e->Cargar(id));
        // Deletion is tried on a separate, freshly loaded object, so its FilaPerdida cannot be
        // left over from the refused save.
        EXPECT_FALSE(e->Borrar());
        EXPECT_TRUE(e->FilaPerdida());
        EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM %1 WHERE Id = %2").arg(tabla).arg(id)),
                  QStringLiteral("1"));
      }
      // Prepared and let go (no process works on it now): still unfinished.
      SqlDirecto(ruta, QStringLiteral("UPDATE IntentosDeTimbrado SET Estado = 'PREPARADO', Dueno = ''"));
      EXPECT_FALSE(grabar(QStringLiteral("DEL CLIENTE")));
      EXPECT_EQ(notas(), QStringLiteral("ORIGINAL"));

      // This process works on it: the stamping road's own write.
      SqlDirecto(ruta, QStringLiteral("UPDATE IntentosDeTimbrado SET Estado = 'ENVIADO', Dueno = '%1'")
                           .arg(IntentosDeTimbrado::DuenoDeEsteProceso()));
      // State and type are the same as in the refused case and only the owner differs, which shows
      // that ownership is what lets this write through.
      EXPECT_TRUE(grabar(QStringLiteral("DEL TIMBRADO")));
      EXPECT_EQ(notas(), QStringLiteral("DEL TIMBRADO"));
      // Finished, or of another kind of document with the same number.
      SqlDirecto(ruta, QStringLiteral("UPDATE IntentosDeTimbrado SET Estado = 'TIMBRADO', Dueno = '%1'").arg(otro));
      EXPECT_TRUE(grabar(QStringLiteral("TRAS EL TIMBRE")));
      // The attempt is unfinished again and still belongs to the other process; the type alone now
      // differs. Matching by document number without the type would wrongly block this save.
      SqlDirecto(ruta, QStringLiteral("UPDATE IntentosDeTimbrado SET Estado = 'ENVIADO', Tipo = 'OTRO'"));
      EXPECT_TRUE(grabar(QStringLiteral("OTRO DOCUMENTO")));
      EXPECT_EQ(notas(), QStringLiteral("OTRO DOCUMENTO"));
      EXPECT_TRUE(dialogos->Mostrados().empty());
    }
  }
}

// The rate is kept as text with a decimal point: no thousands separator and no closing zeros, so
// "1,234.50" becomes "1234.5" whether the value came as money or as typed text.
TEST(Recibos, TheExchangeRateIsPlainDecimalTextAndLibraryTextsAreKept) {
  Recibos r;
  r.setcotizacion(Moneda::DesdeTexto(QStringLiteral("17.5")).value());
  EXPECT_EQ(r.cotizacion(), QStringLiteral("17.5"));
  r.setcotizacion(QStringLiteral("1,234.50"));
  EXPECT_EQ(r.cotizacion(), QStringLiteral("1234.5"));
  r.setcotizacion(QStringLiteral("1"));
  EXPECT_EQ(r.cotizacion(), QStringLiteral("1"));
  r.setConcepto(QStringLiteral("pago de 'marzo'"));
  EXPECT_EQ(r.Concepto(), QStringLiteral("pago de ´marzo´"));
  // Holds an apostrophe and characters used in seals. The concept above has its apostrophes
  // replaced, while these three fields must return the text unchanged.
  const QString sello = QStringLiteral("ab'c+/=");
  r.setSellorEmisor(sello);
  r.setCadenaPAC(sello);
  r.setArchivo_txt(sello);
  EXPECT_EQ(r.SellorEmisor(), sello);
  EXPECT_EQ(r.CadenaPAC(), sello);
  EXPECT_EQ(r.Archivo_txt(), sello);
}

// The path is built from series and folio: " NC " loses its blanks and 7 is padded to eight
// digits, giving NC00000007. The second note differs in folio alone once the blanks are gone, and
// that must be enough for a different file.
TEST(Notas_de_Creditos, EachNoteHasItsOwnXmlFile) {
  Notas_de_Creditos a, b;
  a.setSerie(QStringLiteral(" NC "));
  a.setFolio(7);
  b.setSerie(QStringLiteral("NC"));
  b.setFolio(8);
  EXPECT_TRUE(a.RutaXML().endsWith(QStringLiteral("/NOTA_DE_CREDITO_NC00000007.xml"))) << qPrintable(a.RutaXML());
  EXPECT_NE(a.RutaXML(), b.RutaXML());
}

// A sale is its row and its lines. Once a reader noted the lines it read, its save and its delete
// reach the sale only while every line is as read: any listed column of a line, a line added,
// removed or written anew (same values, new Id). The row as read is not enough. What the reader
// itself wrote, lines of bytes that do not read back, and Nulls of an older edition are no change.
TEST_F(VentasTest, ASaleIsItsRowAndEveryOneOfItsLines) {
  const QString cambiado = QStringLiteral(
      "Otro usuario eliminó o modificó este registro mientras usted lo tenía abierto. No se grabó ningún cambio.");
  // A second sale without lines, there to receive a line that is moved away from the note under
  // test.
  Ventas otra = NotaNueva();
  std::vector<Ventas_Detalles> ningunaLinea;
  ASSERT_TRUE(otra.GrabarConLineas(ningunaLinea));

  // A stored note with two lines; the second connection's change, given the note's Id.
  struct Cambio {
    QString nombre;
    QString sql; // %1: the note's Id, %2: its first line's Id, %3: the other sale's Id
  };
  std::vector<Cambio> cambios;
  // The changes are built from the table's own column list, so a column added to it later is
  // tested without editing this loop. Text gets an "x" appended, numbers go up by one, and the
  // sale reference is pointed at the other sale.
  for (const EntidadBD::Columna& c : Ventas_Detalles::TablaBD().columnas) {
    const QString col = QString::fromLatin1(c.nombre);
    QString valor;
    if (col == QLatin1String("Id_Venta")) valor = QStringLiteral("%3"); // moved to another sale
    else if (c.tipo == EntidadBD::Tipo::Texto) valor = col + QStringLiteral(" || 'x'");
    else valor = col + QStringLiteral(" + 1");
    cambios.push_back({col, QStringLiteral("UPDATE Ventas_Detalles SET ") + col + QStringLiteral(" = ") + valor +
                                QStringLiteral(" WHERE Id = %2")});
  }
  cambios.push_back({QStringLiteral("line added"),
                     QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, Cantidad, Total) VALUES (%1, 'N', 1, 0)")});
  cambios.push_back({QStringLiteral("line removed"), QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id = %2")});
  // Copies both lines before deleting the originals, so only their Ids change. The note's two
  // lines have consecutive Ids: with 5 and 6 the copies become 7 and 8, and the condition Id <= 5
  // + 1 removes just the old pair.
  cambios.push_back({QStringLiteral("lines written anew"),
                     QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, "
                                    "Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) "
                                    "SELECT Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, "
                                    "PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total FROM "
                                    "Ventas_Detalles WHERE Id_Venta = %1 ORDER BY Id; DELETE FROM Ventas_Detalles WHERE "
                                    "Id_Venta = %1 AND Id <= %2 + 1")});
  ASSERT_EQ(cambios.size(), Ventas_Detalles::TablaBD().columnas.size() + 3);

  // Puts the notes and the lines with their Ids into one text, so a single comparison shows any
  // change in them. A sale without lines gives Null from group_concat, and without ifnull that
  // would turn the whole text Null.
  auto nota = [&](qint32 id) {
    return Directo(QStringLiteral("SELECT (SELECT quote(Notas) FROM Ventas WHERE Id = %1) || '#' || ifnull((SELECT "
                                  "group_concat(Id || ':' || Id_Venta || ':' || quote(Codigo) || ':' || quote(Articulo) "
                                  "|| ':' || quote(PrecioUnitario) || ':' || quote(Cantidad) || ':' || quote(Total), ',') "
                                  "FROM Ventas_Detalles WHERE Id_Venta = %1), '')")
                       .arg(id));
  };
  for (const Cambio& c : cambios) {
    SCOPED_TRACE(c.nombre.toStdString());
    Ventas v = NotaNueva();
    std::vector<Ventas_Detalles> lineas{Linea(QStringLiteral("A1"), 2.0, 10), Linea(QStringLiteral("B2"), 1.0, 5)};
    // In SQL, Null joined with 'x' is still Null. Real texts in these columns make sure the update
    // of each one changes something that can be noticed.
    lineas[0].setClaveProdServ(QStringLiteral("31161500"));
    lineas[0].setClaveUnidad(QStringLiteral("H87"));
    lineas[0].setUnidad(QStringLiteral("PZA"));
    ASSERT_TRUE(v.GrabarConLineas(lineas));
    const qint32 id = v.Id(), primera = lineas[0].Id();
    // Two readers (a save and a delete) read the note before the change.
    Ventas grabar, borrar;
    ASSERT_TRUE(grabar.Cargar(id) && borrar.Cargar(id));
    // Noting the lines is what switches the check on for this object. Both readers do it before
    // the foreign change, and the assertion below confirms that the comparison holds while nothing
    // has changed.
    grabar.AnotarLineasLeidas(grabar.Lineas());
    borrar.AnotarLineasLeidas(borrar.Lineas());
    ASSERT_TRUE(grabar.LineasComoSeLeyeron(*grabar.LineasLeidas()));

    // Plain replacement is used because QString::arg fills the lowest marker present: a statement
    // holding just %2 would receive the note's Id in place of the line's. The copy keeps c.sql
    // intact, as replace edits in place.
    SqlDirecto(ruta, QString(c.sql).replace(QStringLiteral("%1"), QString::number(id))
                         .replace(QStringLiteral("%2"), QString::number(primera))
                         .replace(QStringLiteral("%3"), QString::number(otra.Id())));
    // Taken after the foreign change, as this is the state that the refused save and delete must
    // both leave untouched.
    const QString despues = nota(id);
    EXPECT_FALSE(grabar.LineasComoSeLeyeron(*grabar.LineasLeidas()));

    dialogos->Limpiar();
    grabar.setNotas(QStringLiteral("DEL CLIENTE"));
    std::vector<Ventas_Detalles> nuevas{Linea(QStringLiteral("Z9"))};
    EXPECT_FALSE(grabar.GrabarConLineas(nuevas));
    EXPECT_TRUE(grabar.FilaPerdida());
    EXPECT_EQ(nuevas[0].Id(), 0);
    EXPECT_FALSE(borrar.Borrar());
    EXPECT_TRUE(borrar.FilaPerdida());
    // One identical box for each of the two refused operations, and no further message.
    EXPECT_EQ(dialogos->Textos(), (QStringList{cambiado, cambiado}));
    EXPECT_EQ(nota(id), despues);
    EXPECT_FALSE(GestorBD->EnTransaccion());

    // Read again, the same save goes through.
    ASSERT_TRUE(grabar.Cargar(id));
    EXPECT_EQ(grabar.LineasLeidas(), nullptr) << "a load forgets the lines of the earlier read";
    // The lines have to be noted again after the load, or the save would go ahead without
    // comparing them. This time they match the table, so the vector that was refused before is
    // accepted.
    grabar.AnotarLineasLeidas(grabar.Lineas());
    grabar.setNotas(QStringLiteral("DEL CLIENTE"));
    EXPECT_TRUE(grabar.GrabarConLineas(nuevas));
    EXPECT_EQ(Codigos(Ventas_Detalles::DeLaVenta(id)), QStringList{QStringLiteral("Z9")});
  }

  // No change: the writer's own lines saved again and deleted, lines that read back otherwise than
  // stored (bytes that are not UTF-8), Nulls in a line, and a line written with the same values.
  Ventas v = NotaNueva();
  std::vector<Ventas_Detalles> lineas{Linea(QStringLiteral("A1"), 1.25, 10), Linea(QStringLiteral("B2"))};
  ASSERT_TRUE(v.GrabarConLineas(lineas));
  // The object noted no lines itself; GrabarConLineas recorded the ones it wrote. That lets the
  // second save below pass the check without a reload, although it replaces the line Ids known
  // from the first.
  ASSERT_NE(v.LineasLeidas(), nullptr);
  EXPECT_TRUE(v.LineasComoSeLeyeron(*v.LineasLeidas())) << "what it wrote is what it read";
  std::vector<Ventas_Detalles> otras{Linea(QStringLiteral("C3"))};
  v.setNotas(QStringLiteral("SEGUNDA"));
  ASSERT_TRUE(v.GrabarConLineas(otras)) << "two saves in a row";
  // The text ends in a byte that begins a UTF-8 sequence and is not completed, so the string read
  // differs from the bytes stored. The check must compare like with like, or such a sale could no
  // longer be saved or deleted; the two Nulls raise the same question.
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas_Detalles SET Articulo = CAST(X'4172746963756C6F20E9' AS TEXT), "
                                  "ClaveProdServ = NULL, Descuento = NULL WHERE Id_Venta = %1")
                       .arg(v.Id()));
  Ventas leida;
  ASSERT_TRUE(leida.Cargar(v.Id()));
  leida.AnotarLineasLeidas(leida.Lineas());
  EXPECT_TRUE(leida.LineasComoSeLeyeron(*leida.LineasLeidas()));
  dialogos->Limpiar();
  leida.setNotas(QStringLiteral("TERCERA"));
  EXPECT_TRUE(leida.Grabar()) << "the row alone, its lines as read";
  // Deletes with the object that has just saved, so its own change of the notes must not count as
  // somebody else's.
  EXPECT_TRUE(leida.Borrar());
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = %1").arg(v.Id())),
            QStringLiteral("0"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace
