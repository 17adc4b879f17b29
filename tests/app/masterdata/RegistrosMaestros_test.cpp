// What is particular to the article, payment-form, payment-terms and issuer records.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "masterdata/Articulos.h"
#include "masterdata/Clientes.h"
#include "masterdata/CondicionesDePago.h"
#include "masterdata/Empresa.h"
#include "masterdata/FormasDePago.h"

#include <functional>

namespace {

// Checks the behaviour of single record classes that a shared contract cannot cover: number
// storage, default flags, kept blanks, the one-row issuer and bulk changes to articles. Tests
// write through the record objects and then read the database file through Directo, so a fault
// that cancels out between saving and loading still shows. Where a state cannot be made through a
// record, SqlDirecto puts it into the file first. The fixture opens a test database for each test
// and keeps its path in ruta for both direct routes.
class RegistrosMaestrosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }
  QString ruta;
};

// The parse result is dereferenced without a check, so the text must be a valid amount.
Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

TEST_F(RegistrosMaestrosTest, ArticlePricesAreStoredExactlyAsNumbers) {
  Articulos a;
  a.setcodigo(QStringLiteral("0001"));
  // One text meets several cleaning rules: tabs and runs of blanks shrink to one blank, the
  // semicolon becomes a comma and the apostrophe an acute accent, while ñ stays.
  a.setarticulo(QStringLiteral("Tornillo\tcabeza  plana;\t\tacero O'Hara ñ"));
  a.setprecio(M("90.9091"));
  a.setIVA(M("14.5455"));
  a.setCantidad(7);
  a.setUnidad(QStringLiteral("pz"));
  ASSERT_TRUE(a.Grabar());
  EXPECT_EQ(a.articulo(), QStringLiteral("Tornillo cabeza plana, acero O´Hara ñ")) << "tabs become blanks";
  // Amounts are held as whole ten-thousandths, so 90.9091 is stored as 909091 and 14.5455 as
  // 145455. typeof proves that the column holds an integer and not a real or a text that merely
  // prints the same.
  EXPECT_EQ(Directo(QStringLiteral("SELECT typeof(Precio) || ' ' || Precio || ' ' || typeof(IVA) || ' ' || IVA "
                                   "FROM Articulos")),
            QStringLiteral("integer 909091 integer 145455"));

  // Saving the loaded article again changes nothing.
  Articulos b;
  // Load, save and load again: a conversion applied on one way only would shift the amount by a
  // factor of 10000 here.
  ASSERT_TRUE(b.Cargar(a.Id()));
  EXPECT_EQ(b.precio(), M("90.9091"));
  EXPECT_EQ(b.Cantidad(), 7);
  ASSERT_TRUE(b.Grabar());
  ASSERT_TRUE(b.Cargar(a.Id()));
  EXPECT_EQ(b.precio(), M("90.9091"));
  EXPECT_EQ(b.IVA(), M("14.5455"));
  EXPECT_EQ(b.Cantidad(), 7);
}

TEST_F(RegistrosMaestrosTest, ArticleLoadDefaultsNextCodeAndSearch) {
  Articulos a;
  // An empty table starts at 1; with 41 as the highest Id the next is 42.
  EXPECT_EQ(a.GetSiguienteIdArticulo(), 1);
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Articulos (Id, Codigo, Articulo, Precio, Unidad, IVA, ClaveUnidad) "
                                  "VALUES (41, 'A', 'Uno', 1000000, NULL, NULL, NULL)"));
  EXPECT_EQ(a.GetSiguienteIdArticulo(), 42);
  // NULL columns load as a zero amount and an empty text, and the stored 1000000 reads as 100.
  ASSERT_TRUE(a.Cargar(41));
  EXPECT_EQ(a.IVA(), Moneda());
  EXPECT_EQ(a.Unidad(), QString());
  EXPECT_EQ(a.precio(), Moneda::DesdeEntero(100));
  EXPECT_EQ(a.obtenerId(QStringLiteral("nadie")), -1);
  // The lookup finds code 'A' from 'a', and an unknown code gives -1 instead of an Id.
  EXPECT_EQ(a.obtenerId(QStringLiteral("a")), 41);
  // The row came in with a NULL IVA; 16 is saved so that the search below has a total to add up.
  a.setIVA(Moneda::DesdeEntero(16));
  ASSERT_TRUE(a.Grabar());

  Recordset r;
  {
    // The connection object lives only in this block, while r is declared outside it and is read
    // after the block has ended.
    Conexion c(*GestorBD);
    const Consulta q = Articulos::ConsultaDeBusqueda(2);
    r = GestorBD->RetornarDatos(q.sentencia, q.parametros);
  }
  ASSERT_EQ(r.Filas(), 1);
  // The search returns amounts as text with two decimals: 100.00, and 100 + 16 as 116.00.
  EXPECT_EQ(r.Campo(0, QStringLiteral("Precio")).Texto(), QStringLiteral("100.00"));
  EXPECT_EQ(r.Campo(0, QStringLiteral("Total")).Texto(), QStringLiteral("116.00"));
}

TEST_F(RegistrosMaestrosTest, SavingTheDefaultPaymentFormTakesTheFlagFromEveryOtherRow) {
  // Codes the template's payment forms leave free: a record refuses a code another row holds.
  auto nueva = [](const char* codigo, qint32 defecto) {
    // Each call saves a separate object, so every form becomes a row of its own and its Id can be
    // used later.
    FormasDePago f;
    f.setcodigo(QString::fromLatin1(codigo));
    f.setFormaDePago(QStringLiteral("Forma ") + QString::fromLatin1(codigo));
    f.setDefaultVentas(defecto);
    f.setBancarizado(QStringLiteral("NO"));
    EXPECT_TRUE(f.Grabar());
    return f.Id();
  };
  // The query lists every code whose flag is -1, so two defaults at once would show as "91,93" and
  // fail the comparison. Over no rows group_concat gives NULL, which the direct query returns as
  // "<null>".
  const QString porDefecto = QStringLiteral("SELECT group_concat(Codigo) FROM FormasDePago WHERE DefaultVentas = -1");
  const qint32 a = nueva("91", -1);
  nueva("92", 0);
  EXPECT_EQ(Directo(porDefecto), QStringLiteral("91"));
  const qint32 b = nueva("93", -1);
  EXPECT_EQ(Directo(porDefecto), QStringLiteral("93"));
  // Row a gets a flag that is neither 0 nor -1. The query for -1 cannot see it, so the later count
  // of flags other than 0 is what proves that saving the default clears such values too.
  SqlDirecto(ruta, QStringLiteral("UPDATE FormasDePago SET DefaultVentas = 5 WHERE Id = %1").arg(a));
  FormasDePago f;
  ASSERT_TRUE(f.Cargar(b));
  ASSERT_TRUE(f.Grabar()) << "saving the default again";
  EXPECT_EQ(Directo(porDefecto), QStringLiteral("93"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM FormasDePago WHERE DefaultVentas <> 0")), QStringLiteral("1"));

  // A save that fails after the flags were cleared undoes the clearing too.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON FormasDePago BEGIN SELECT RAISE(ABORT, "
                                  "'lleno'); END"));
  // The trigger stops the insert of 94, which comes after the flag of 93 was cleared. Clearing and
  // insert must share one transaction, or the table would be left without a default.
  FormasDePago g;
  g.setcodigo(QStringLiteral("94"));
  g.setDefaultVentas(-1);
  EXPECT_FALSE(g.Grabar());
  EXPECT_EQ(Directo(porDefecto), QStringLiteral("93"));
  EXPECT_FALSE(GestorBD->EnTransaccion());

  ASSERT_TRUE(f.Cargar(b));
  // Taking the flag off the default row is allowed and passes it to no other row.
  f.setDefaultVentas(0);
  ASSERT_TRUE(f.Grabar());
  EXPECT_EQ(Directo(porDefecto), QStringLiteral("<null>")) << "no default left";
}

TEST_F(RegistrosMaestrosTest, PaymentTermsKeepTheirBlanks) {
  CondicionesDePago c;
  c.setCondiciones(QStringLiteral("  CRÉDITO A 30 DÍAS, O'NEIL  "));
  ASSERT_TRUE(c.Grabar());
  // The brackets make the blanks at both ends visible in the result. Only the apostrophe changes;
  // the comma and the inner blanks stay.
  EXPECT_EQ(Directo(QStringLiteral("SELECT '[' || CondicionesDePago || ']' FROM CondicionesDePago")),
            QStringLiteral("[  CRÉDITO A 30 DÍAS, O´NEIL  ]"));
}

TEST_F(RegistrosMaestrosTest, TheIssuerIsAlwaysRowOneAndEveryColumnRoundTrips) {
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Id) FROM Empresa")), QStringLiteral("1"))
      << "a new database holds the issuer's row";
  Empresa e;
  ASSERT_TRUE(e.Cargar(1));
  // An issuer row that was never filled in reads as 1 January 1900 and a zero amount, so callers
  // get a valid date.
  EXPECT_EQ(e.InicioAñoFiscal().date(), QDate(1900, 1, 1));
  EXPECT_EQ(e.MaximaFacturacionAnual(), Moneda());

  // A fresh object (as the import makes when it finds no row) still writes row 1.
  Empresa n;
  n.setNombre(QStringLiteral("Ñandú & Cía O'Higgins"));
  n.setId_RegimenFiscal(12);
  n.setRFC(QStringLiteral("NAC010101AB1"));
  n.setestado(QStringLiteral("Michoacán"));
  n.setLeyenda(QStringLiteral("Efectos; fiscales\r\nal pago ´"));
  // A leap day is used as the start because it exists only in some years and so shows a date that
  // shifts on the way.
  n.setInicioAñoFiscal(QDateTime(QDate(2024, 2, 29), QTime()));
  n.setFinAñoFiscal(QDateTime(QDate(2025, 2, 28), QTime()));
  n.setMaximaFacturacionAnual(M("1500000.5"));
  n.setMontoMaximoPorFactura(M("2000"));
  n.setEmail(QStringLiteral("facturas@ñandú.mx"));
  n.setLogo(QStringLiteral("/home/ana/logo año.jpg"));
  n.setSucCp(QStringLiteral("58000"));
  // n was never loaded, yet its save must land on the existing row: the Id becomes 1 and the count
  // stays 1.
  ASSERT_TRUE(n.Grabar());
  EXPECT_EQ(n.Id(), 1);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Empresa")), QStringLiteral("1"));

  Empresa l;
  // A third object reads the row back, so the values come from the database and not from what n
  // still holds.
  ASSERT_TRUE(l.Cargar(1));
  EXPECT_EQ(l.Nombre(), QStringLiteral("Ñandú & Cía O´Higgins"));
  EXPECT_EQ(l.Id_RegimenFiscal(), 12);
  EXPECT_EQ(l.estado(), QStringLiteral("Michoacán"));
  EXPECT_EQ(l.Leyenda(), QStringLiteral("Efectos; fiscales\r\nal pago ´")) << "only the apostrophe is replaced";
  EXPECT_EQ(l.InicioAñoFiscal().date(), QDate(2024, 2, 29));
  EXPECT_EQ(l.FinAñoFiscal().date(), QDate(2025, 2, 28));
  EXPECT_EQ(l.MaximaFacturacionAnual(), M("1500000.5"));
  EXPECT_EQ(l.MontoMaximoPorFactura(), Moneda::DesdeEntero(2000));
  EXPECT_EQ(l.Email(), QStringLiteral("facturas@ñandú.mx"));
  EXPECT_EQ(l.Logo(), QStringLiteral("/home/ana/logo año.jpg"));
  EXPECT_EQ(l.SucCp(), QStringLiteral("58000"));
  // The first argument is the Id left out of the search. With 1 the issuer's own row does not
  // count; with 0 no row is left out and the code is found.
  EXPECT_FALSE(l.getExisteCodigo(1, QStringLiteral("NAC010101AB1")));
  EXPECT_TRUE(l.getExisteCodigo(0, QStringLiteral("NAC010101AB1")));

  // The row is filled at this point, so l still holds the old values. Loading the NULLs must
  // replace them with the defaults and not leave, for example, 29 February 2024 in place.
  SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET InicioAnioFiscal = NULL, FinAnioFiscal = NULL, "
                                  "MaximoFacturacionAnual = NULL, Id_RegimenFiscal = NULL, logo = NULL"));
  ASSERT_TRUE(l.Cargar(1));
  EXPECT_EQ(l.InicioAñoFiscal().date(), QDate(1900, 1, 1));
  EXPECT_EQ(l.FinAñoFiscal().date(), QDate(1900, 1, 1));
  EXPECT_EQ(l.MaximaFacturacionAnual(), Moneda());
  EXPECT_EQ(l.Id_RegimenFiscal(), 0);
  EXPECT_EQ(l.Logo(), QString());
}

TEST_F(RegistrosMaestrosTest, TheIssuerRowIsNeverDeletedAndIsInsertedAsRowOne) {
  Empresa e;
  ASSERT_TRUE(e.Cargar(1));
  // The refusal is shown as a single information box, and it leaves the object on row 1 with no
  // transaction open.
  EXPECT_FALSE(e.Borrar(-1));
  EXPECT_EQ(e.Id(), 1);
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Empresa")), QStringLiteral("1"));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_FALSE(GestorBD->EnTransaccion());

  // A database that lost the row gets it back as row 1, whatever the counter says.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Empresa; INSERT INTO sqlite_sequence (name, seq) VALUES ('Empresa', 7)"));
  Empresa n;
  n.setNombre(QStringLiteral("Otra"));
  ASSERT_TRUE(n.Grabar());
  // With the counter at 7 an automatic Id would be 8, so the insert has to name Id 1 itself.
  EXPECT_EQ(n.Id(), 1);
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Id || ':' || Nombre) FROM Empresa")), QStringLiteral("1:Otra"));
}

// The rule needs no database, so this runs without the fixture. From 1 March 2023 the same date a
// year later is 1 March 2024, and the day before is 29 February. A start on 29 February 2024 has
// no same date in 2025; the year then ends on 28 February 2025, not on the 27th.
TEST(Empresa, TheFiscalYearEndsTheDayBeforeTheSameDateAYearLater) {
  const struct {
    QDate inicio, fin;
  } casos[] = {
      {QDate(2021, 1, 1), QDate(2021, 12, 31)}, {QDate(2020, 1, 1), QDate(2020, 12, 31)},
      {QDate(2023, 3, 1), QDate(2024, 2, 29)},  {QDate(2024, 2, 29), QDate(2025, 2, 28)},
      {QDate(2024, 7, 15), QDate(2025, 7, 14)},
  };
  for (const auto& c : casos) EXPECT_EQ(Empresa::FinDeAnioFiscal(c.inicio), c.fin) << c.inicio.toString(Qt::ISODate).toStdString();
  // A null date gives an invalid date back, not a computed one.
  EXPECT_FALSE(Empresa::FinDeAnioFiscal(QDate()).isValid());
}

} // namespace

namespace {

// Adds a stock of articles and a one-line summary of their table for the tests of bulk operations,
// which take a list of Ids.
class CatalogacionTest : public RegistrosMaestrosTest {
protected:
  // Makes articles priced 100, with codes padded to four digits such as "0001". Odd ones carry 16
  // of VAT and even ones none, so ids[0] has VAT and ids[1] has not. The Ids come back in the
  // order of creation.
  std::vector<qint32> Crear(int cantidad) {
    std::vector<qint32> ids;
    // One transaction spans the loop, so a thousand articles are committed once, by Confirmar, and
    // not one at a time.
    Transaccion t(*GestorBD);
    for (int i = 1; i <= cantidad; ++i) {
      Articulos a;
      a.setcodigo(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')));
      a.setarticulo(QStringLiteral("Artículo ñ %1").arg(i));
      a.setprecio(Moneda::DesdeEntero(100));
      a.setIVA(i % 2 ? Moneda::DesdeEntero(16) : Moneda());
      a.setClaveProdServ(QStringLiteral("01010101"));
      EXPECT_TRUE(a.Grabar());
      ids.push_back(a.Id());
    }
    EXPECT_TRUE(t.Confirmar());
    return ids;
  }
  // Sums the table up in one string, so a bulk change done only in part shows as another count,
  // another sum or a second key in a list. For 1000 articles it begins with
  // 1000:1000000000:80000000, the sums being in ten-thousandths.
  QString Huella() {
    return Directo(QStringLiteral("SELECT count(*) || ':' || sum(Precio) || ':' || sum(IVA) || ':' || "
                                  "group_concat(DISTINCT ClaveProdServ) || ':' || group_concat(DISTINCT ClaveUnidad) "
                                  "FROM Articulos"));
  }
};

TEST_F(CatalogacionTest, RaisingThenLoweringByTheSamePercentageRestoresPrices) {
  const auto ids = Crear(2);
  int n = 0;
  // Raising multiplies: 100 × 1.1 = 110, and the VAT becomes 16% of that, 17.6. n receives the
  // number of articles changed.
  ASSERT_TRUE(Articulos::ModificarPrecios(ids, 1.1, true, 1.16, &n));
  EXPECT_EQ(n, 2);
  Articulos a;
  ASSERT_TRUE(a.Cargar(ids[0]));
  EXPECT_EQ(a.precio(), Moneda::DesdeEntero(110));
  EXPECT_EQ(a.IVA(), M("17.6"));
  ASSERT_TRUE(a.Cargar(ids[1]));
  EXPECT_EQ(a.IVA(), Moneda()) << "no VAT stays no VAT";
  // Lowering divides by the same factor, 110 / 1.1 = 100; taking 10% off would give 99. Lowering
  // once more gives 100 / 1.1 = 90.90909…, kept as 90.9091.
  ASSERT_TRUE(Articulos::ModificarPrecios(ids, 1.1, false, 1.16));
  ASSERT_TRUE(a.Cargar(ids[0]));
  EXPECT_EQ(a.precio(), Moneda::DesdeEntero(100));
  EXPECT_EQ(a.IVA(), Moneda::DesdeEntero(16));
  ASSERT_TRUE(Articulos::ModificarPrecios(ids, 1.1, false, 1.16));
  ASSERT_TRUE(a.Cargar(ids[0]));
  EXPECT_EQ(a.precio(), M("90.9091")) << "four decimals kept";
}

TEST_F(CatalogacionTest, ADeletedArticleIsSkippedNeverRecreated) {
  const auto ids = Crear(3);
  // The Id stays in the list although its row is gone, as when a selection is older than the
  // table.
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Articulos WHERE Id = %1").arg(ids[1]));
  int n = 0;
  ASSERT_TRUE(Articulos::ModificarPrecios(ids, 1.5, true, 1.16, &n));
  EXPECT_EQ(n, 2);
  // The two remaining articles cost 100 × 1.5 = 150 each, so the sum is 300, stored as 3000000.
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) || ' ' || sum(Precio) FROM Articulos")), QStringLiteral("2 3000000"));
  ASSERT_TRUE(Articulos::AsignarClaveUnidad(ids, QStringLiteral("H87")));
  EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Articulos")), QStringLiteral("2"));
}

TEST_F(CatalogacionTest, AFailureHalfWayLeavesEveryArticleAsItWas) {
  // With the failing article in the middle of the list, there are changes before it to undo and
  // articles after it still to come.
  const auto ids = Crear(1000);
  const QString antes = Huella();
  // The 500th article refuses every change.
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER falla_u BEFORE UPDATE ON Articulos WHEN old.Id = %1 BEGIN "
                                  "SELECT RAISE(ABORT, 'falla'); END;"
                                  "CREATE TRIGGER falla_d BEFORE DELETE ON Articulos WHEN old.Id = %1 BEGIN "
                                  "SELECT RAISE(ABORT, 'falla'); END")
                       .arg(ids[499]));
  // Each case is one bulk operation over the same Ids. The first three meet the update trigger and
  // the deletion meets the delete trigger, so both are needed.
  const struct {
    const char* caso;
    std::function<bool()> accion;
  } casos[] = {
      {"product key", [&] { return Articulos::AsignarClaveProdServ(ids, QStringLiteral("43211500")); }},
      {"unit key", [&] { return Articulos::AsignarClaveUnidad(ids, QStringLiteral("H87")); }},
      {"prices", [&] { return Articulos::ModificarPrecios(ids, 1.25, true, 1.16); }},
      {"deletion", [&] { return Articulos::BorrarVarios(ids); }},
  };
  for (const auto& c : casos) {
    // Boxes from the case before are dropped, so the text checked below belongs to this one.
    dialogos->Limpiar();
    EXPECT_FALSE(c.accion()) << c.caso;
    // The summary is compared after each case, which also ensures that the next case starts from
    // untouched articles.
    EXPECT_EQ(Huella(), antes) << c.caso;
    ASSERT_FALSE(dialogos->Mostrados().empty()) << c.caso << ": the failure is reported";
    EXPECT_TRUE(dialogos->Textos()[0].startsWith(QStringLiteral("Error Nº "))) << c.caso;
    EXPECT_FALSE(GestorBD->EnTransaccion());
  }
}

} // namespace

namespace {

// A text stored with bytes that are not UTF-8 (written by another tool) reads with U+FFFD in
// their place and cannot be bound back as stored: the save leaves that column out of its
// condition instead of refusing every save of the row.
TEST_F(RegistrosMaestrosTest, ARowHoldingTextThatIsNotUtf8IsSavedAgain) {
  // The byte FF never occurs in UTF-8, and the CAST stores it as text without converting it.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Notas) VALUES "
                                  "(77, 'C77', 'ANTES', 'XAXX010101000', CAST(X'4E4FFF' AS TEXT))"));
  Clientes c;
  ASSERT_TRUE(c.Cargar(77));
  // Only the name changes; the damaged Notas column is merely carried along.
  c.setCliente(QStringLiteral("DESPUES"));
  EXPECT_TRUE(c.Grabar());
  EXPECT_EQ(Directo(QStringLiteral("SELECT Cliente FROM Clientes WHERE Id = 77")), QStringLiteral("DESPUES"));
  // An empty list of boxes shows that the row was not taken for one that somebody else had
  // changed.
  EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();
}

} // namespace
