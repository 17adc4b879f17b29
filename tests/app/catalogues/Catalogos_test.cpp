// The seven tax catalogue records: each property in its own column, the loads of Null columns,
// exact codes, and the refusal to delete a row that the issuer or a stored document names.
#include "../support/EntornoPrueba.h"

#include "catalogues/CP.h"
#include "catalogues/Claves_Productos_Servicios.h"
#include "catalogues/Claves_Unidades_Medidas.h"
#include "catalogues/Metodos_de_Pago.h"
#include "catalogues/RegimenFiscal.h"
#include "catalogues/Tipos_Relacion.h"
#include "catalogues/Uso_CFDI.h"
#include "core/ManejadorBD.h"

#include <functional>
#include <memory>

namespace {

using R = Mensajes::Respuesta;

// One catalogue for the table-driven cases: a new record, how to give it a key and a text, and
// the row that a record filled by `Llenar` must give in the table (columns after Id, joined by "|").
struct Catalogo {
  // Goes unquoted into the SELECT that Fila builds, so it must be the table's exact name; it also
  // labels the failures of each pass.
  const char* tabla;
  // A new object at each call: the tests save with one record and load with another, so that
  // values left in memory cannot pass for loaded ones.
  std::function<std::unique_ptr<EntidadBD>()> crear;
  std::function<void(EntidadBD&, const QString& clave)> llenar;
  // Reads the key back through the concrete type, because the getter has a different name in some
  // records (codigo, cp, Clave).
  std::function<QString(EntidadBD&)> clave;
  // The values follow the order of the record's own column list, since Fila selects by that list.
  // The key shows as K´1 because saving turns the apostrophe into an acute accent.
  const char* fila; // what llenar("K'1") stores
};

// The cast is unchecked: T must be the type that `crear` makes in the same entry, otherwise the
// behaviour is undefined. A new entry has to name one type in all its lambdas.
template <class T> T& Como(EntidadBD& e) { return static_cast<T&>(e); }

// The list is built at the first call and lives until the program ends, so the reference and the
// entries taken from it stay valid in every test.
const std::vector<Catalogo>& Catalogos() {
  static const std::vector<Catalogo> c{
      {"Uso_CFDI", [] { return std::make_unique<Uso_CFDI>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<Uso_CFDI>(e);
         r.setcodigo(k);
         // The apostrophe here shows that the replacement also reaches a descriptive column, not
         // just the key.
         r.setUso(QStringLiteral("Adquisición d'mercancías"));
         // The two flags get different values so that an exchange of their columns shows: the row
         // would end in 0|-1 instead of -1|0.
         r.setP_Fisica(-1);
         r.setP_Moral(0);
       },
       [](EntidadBD& e) { return Como<Uso_CFDI>(e).codigo(); }, "K´1|Adquisición d´mercancías|-1|0"},
      {"RegimenFiscal", [] { return std::make_unique<RegimenFiscal>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<RegimenFiscal>(e);
         r.setcodigo(k);
         r.setRegimen(QStringLiteral("Régimen Simplificado de Confianza"));
       },
       [](EntidadBD& e) { return Como<RegimenFiscal>(e).codigo(); }, "K´1|Régimen Simplificado de Confianza"},
      {"CP", [] { return std::make_unique<CP>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<CP>(e);
         r.setcp(k);
         r.setestado(QStringLiteral("CMX"));
       },
       [](EntidadBD& e) { return Como<CP>(e).cp(); }, "K´1|CMX"},
      {"Metodos_de_Pago", [] { return std::make_unique<Metodos_de_Pago>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<Metodos_de_Pago>(e);
         r.setcodigo(k);
         r.setMetodo(QStringLiteral("Pago en parcialidades o diferido"));
         r.setGenera_CxC(1);
       },
       [](EntidadBD& e) { return Como<Metodos_de_Pago>(e).codigo(); }, "K´1|Pago en parcialidades o diferido|1"},
      {"Claves_Productos_Servicios", [] { return std::make_unique<Claves_Productos_Servicios>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<Claves_Productos_Servicios>(e);
         r.setClave(k);
         r.setDescripcion(QStringLiteral("SEMILLAS O PLÁNTULAS DE CHAMPIÑONES"));
       },
       [](EntidadBD& e) { return Como<Claves_Productos_Servicios>(e).Clave(); },
       "K´1|SEMILLAS O PLÁNTULAS DE CHAMPIÑONES"},
      {"Claves_Unidades_Medidas", [] { return std::make_unique<Claves_Unidades_Medidas>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<Claves_Unidades_Medidas>(e);
         r.setClave(k);
         // The three texts differ from one another, so a value written to a neighbouring column
         // changes the joined row.
         r.setNombre(QStringLiteral("Metro cuadrado"));
         r.setDescripcion(QStringLiteral("Unidad básica de superficie"));
         r.setSimbolo(QStringLiteral("m²"));
       },
       [](EntidadBD& e) { return Como<Claves_Unidades_Medidas>(e).Clave(); },
       "K´1|Metro cuadrado|Unidad básica de superficie|m²"},
      {"Tipos_Relacion", [] { return std::make_unique<Tipos_Relacion>(); },
       [](EntidadBD& e, const QString& k) {
         auto& r = Como<Tipos_Relacion>(e);
         r.setcodigo(k);
         r.setDescripcion(QStringLiteral("Devolución de mercancía"));
       },
       [](EntidadBD& e) { return Como<Tipos_Relacion>(e).codigo(); }, "K´1|Devolución de mercancía"},
  };
  return c;
}

// The tests act through the records and check through `ruta`, with SQL run directly on the
// database file. That way a mistake made alike in saving and loading cannot hide itself.
class CatalogosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    // GoogleTest calls just the most derived SetUp, so the base one has to be called here, and
    // before the database is opened.
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  // The row with that Id, columns after Id joined by "|".
  QString Fila(const Catalogo& c, qint32 id) {
    QStringList columnas;
    // Each column is wrapped in coalesce because in SQL a NULL joined with || makes the whole
    // result NULL; the mark <null> keeps the other columns readable and shows which one was empty.
    for (const auto& col : c.crear()->Descripcion().columnas)
      columnas << QStringLiteral("coalesce(%1, '<null>')").arg(QLatin1String(col.nombre));
    // The first arg call fills %1 and %2 together, and the second fills the marker that is left,
    // %3. For two columns a and b the query is: SELECT coalesce(a, '<null>') || '|' || coalesce(b,
    // '<null>') FROM table WHERE Id = n.
    return ConsultaDirecta(ruta, QStringLiteral("SELECT %1 FROM %2 WHERE Id = %3")
                                     .arg(columnas.join(QStringLiteral(" || '|' || ")), QLatin1String(c.tabla))
                                     .arg(id));
  }
  qint32 Nuevo(const Catalogo& c, const QString& clave) {
    auto r = c.crear();
    c.llenar(*r, clave);
    EXPECT_TRUE(r->Grabar()) << c.tabla;
    return r->Id();
  }
  QString ruta;
};

// Each catalogue goes through the same round: save a new record, read the raw row, load it into a
// second record, change the key, save again and read the raw row once more.
TEST_F(CatalogosTest, EveryPropertyLandsInItsOwnColumnAndComesBack) {
  for (const Catalogo& c : Catalogos()) {
    SCOPED_TRACE(c.tabla);
    auto r = c.crear();
    c.llenar(*r, QStringLiteral("K'1"));
    ASSERT_TRUE(r->Grabar());
    // The Id is read after Grabar, which gives it to the new record; the rest of the pass finds
    // the row by it.
    const qint32 id = r->Id();
    // Reading the table directly matters here: if a record swapped two columns both on saving and
    // on loading, its own getters would still look right.
    EXPECT_EQ(Fila(c, id), QString::fromUtf8(c.fila)) << "apostrophes stored as acute accents";
    auto otro = c.crear();
    ASSERT_TRUE(otro->Cargar(id));
    // Loading does not turn the acute accent back into an apostrophe: the text comes back as it
    // was stored.
    EXPECT_EQ(c.clave(*otro), QStringLiteral("K´1"));
    // A second save updates the same row (a code no catalogue row holds: a record refuses a
    // code another row holds).
    c.llenar(*otro, QStringLiteral("ZQ2"));
    ASSERT_TRUE(otro->Grabar());
    EXPECT_EQ(otro->Id(), id);
    // `llenar` sets the same other values again, so just the key may change: for CP, "K´1|CMX"
    // becomes "ZQ2|CMX".
    EXPECT_EQ(Fila(c, id), QString::fromUtf8(c.fila).replace(QStringLiteral("K´1"), QStringLiteral("ZQ2")));
  }
  // The messages are not cleared between passes, so this one check covers the saves and loads of
  // all the catalogues.
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(CatalogosTest, NullColumnsLoadAsEmptyTextAndZero) {
  SqlDirecto(
      ruta, QStringLiteral("INSERT INTO CP (Id, CP, Estado) VALUES (900001, '99999', NULL);"
                           "INSERT INTO Metodos_de_Pago (Id, Codigo, Metodo, Genera_CxC) VALUES (900, 'XX', 'x', NULL);"
                           "INSERT INTO Claves_Unidades_Medidas (Id, Clave, Nombre, Descripcion, Simbolo) "
                           "VALUES (90000, 'ZZ', 'n', NULL, NULL)"));
  CP cp;
  // Set before loading so that Cargar has something to overwrite: a load that skipped Null columns
  // would leave "antes" in place.
  cp.setestado(QStringLiteral("antes"));
  ASSERT_TRUE(cp.Cargar(900001));
  // Qt treats a null and an empty QString as equal, so either one passes.
  EXPECT_EQ(cp.estado(), QString());
  Metodos_de_Pago m;
  // A starting value other than 0, for the same reason: the 0 expected below must come from the
  // load.
  m.setGenera_CxC(5);
  ASSERT_TRUE(m.Cargar(900));
  EXPECT_EQ(m.Genera_CxC(), 0);
  Claves_Unidades_Medidas u;
  u.setSimbolo(QStringLiteral("antes"));
  ASSERT_TRUE(u.Cargar(90000));
  EXPECT_EQ(u.Descripcion(), QString());
  EXPECT_EQ(u.Simbolo(), QString());
}

TEST_F(CatalogosTest, CodesAreTheTaxAuthoritysExactText) {
  // Unit keys mix letter cases ("Dx", "KGM"); another case is another key.
  Claves_Unidades_Medidas u;
  // obtenerId gives the Id of the row with that code, or -1 when there is none, so a result has to
  // be checked before it is used as an Id.
  const qint32 dx = u.obtenerId(QStringLiteral("Dx"));
  EXPECT_GT(dx, 0);
  EXPECT_EQ(u.obtenerId(QStringLiteral("DX")), -1);
  // The first argument is the Id of a row to leave out of the search. With 0 no row is left out
  // and "Dx" is found; with the Id of "Dx" itself it is not, which lets a record be saved again
  // under its own code.
  EXPECT_FALSE(u.getExisteCodigo(0, QStringLiteral("DX")));
  EXPECT_TRUE(u.getExisteCodigo(0, QStringLiteral("Dx")));
  EXPECT_FALSE(u.getExisteCodigo(dx, QStringLiteral("Dx")));
  Metodos_de_Pago m;
  ASSERT_TRUE(m.Cargar(m.obtenerId(QStringLiteral("PPD"))));
  // The flag is tested against 0 and not against one value, since the records above are given both
  // -1 and 1 as true.
  EXPECT_NE(m.Genera_CxC(), 0) << "a sale paid in parts or later is a receivable";
  ASSERT_TRUE(m.Cargar(m.obtenerId(QStringLiteral("PUE"))));
  EXPECT_EQ(m.Genera_CxC(), 0);
  // The quotes must be searched for as text. If they closed the SQL literal, the condition would
  // hold for every row and an Id would come back instead of -1.
  EXPECT_EQ(m.obtenerId(QStringLiteral("' OR '1'='1")), -1);
}

// A sale for the receipts, lines and credit notes of the cases to point at.
const char* const kTablasQueRefieren = "INSERT OR IGNORE INTO Ventas (Id) VALUES (900);";

// Each case loads a catalogue row, makes the issuer or a document name it, and then expects Borrar
// to refuse, to explain why in one message and to leave the table as it was.
TEST_F(CatalogosTest, ARowThatTheIssuerOrADocumentNamesIsNotDeleted) {
  SqlDirecto(ruta, QString::fromLatin1(kTablasQueRefieren));
  // The references pile up in one database as the loop advances, so each case uses a code of its
  // own within its catalogue; a shared code would add a second line to the message. Documents hold
  // either the bare code ('P01') or the code with its text ('G03 - Gastos en general'), and both
  // forms must count as a use.
  const struct {
    const char* caso;
    std::function<std::unique_ptr<EntidadBD>()> crear;
    const char* codigo;
    const char* referencia; // the statement that makes something name the row (%1: its Id)
    // The line expected after the fixed sentence. For documents it starts with the number of rows
    // that name the code: the G03 case inserts two sales, hence "- 2"; for the issuer there is no
    // number.
    const char* mensaje;
  } casos[] = {
      {"issuer's regime", [] { return std::make_unique<RegimenFiscal>(); }, "626",
       "UPDATE Empresa SET Id_RegimenFiscal = %1 WHERE Id = 1", "- los datos fiscales de la empresa"},
      {"issuer's postcode", [] { return std::make_unique<CP>(); }, "64000",
       "UPDATE Empresa SET CP = '64000' WHERE Id = 1", "- los datos fiscales de la empresa"},
      {"branch postcode", [] { return std::make_unique<CP>(); }, "01000",
       "UPDATE Empresa SET SucCP = '01000' WHERE Id = 1", "- los datos fiscales de la sucursal"},
      {"sale's CFDI use", [] { return std::make_unique<Uso_CFDI>(); }, "G03",
       "INSERT INTO Ventas (Uso_Del_CFDI) VALUES ('G03 - Gastos en general'), ('G03 - Gastos en general')",
       "- 2 notas de venta o facturas"},
      {"receipt's CFDI use", [] { return std::make_unique<Uso_CFDI>(); }, "P01",
       "INSERT INTO Recibos (Id_Factura, Uso_Del_CFDI) VALUES (900, 'P01')", "- 1 recibos de pago"},
      {"sale's payment method", [] { return std::make_unique<Metodos_de_Pago>(); }, "PPD",
       "INSERT INTO Ventas (PagoEn) VALUES ('PPD - Pago en parcialidades o diferido')",
       "- 1 notas de venta o facturas"},
      {"sale line's product key", [] { return std::make_unique<Claves_Productos_Servicios>(); }, "01010101",
       "INSERT INTO Ventas_Detalles (Id_Venta, ClaveProdServ) VALUES (900, '01010101')", "- 1 renglones de ventas"},
      {"sale line's unit key", [] { return std::make_unique<Claves_Unidades_Medidas>(); }, "H87",
       "INSERT INTO Ventas_Detalles (Id_Venta, ClaveUnidad) VALUES (900, 'H87')", "- 1 renglones de ventas"},
      {"credit note's relation", [] { return std::make_unique<Tipos_Relacion>(); }, "01",
       "INSERT INTO Notas_de_Creditos (Id_Venta, Id_Tipo_Relacion) VALUES (900, %1)", "- 1 notas de crédito"},
      {"substitute receipt's relation", [] { return std::make_unique<Tipos_Relacion>(); }, "04",
       "INSERT INTO Recibos (Id_Factura, TipoRelacion) VALUES (900, '04')", "- 1 recibos de pago"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // Each pass expects exactly one message, so those of the pass before must go first.
    dialogos->Limpiar();
    auto r = c.crear();
    const QString tabla = QString::fromLatin1(r->Descripcion().nombre);
    const qint32 id = r->obtenerId(QString::fromLatin1(c.codigo));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(r->Cargar(id));
    // The reference is made after the record is loaded, so Borrar has to look for uses at the
    // moment of deleting and cannot rely on what was read earlier. Statements without %1 name the
    // code by its text, and arg leaves them unchanged.
    SqlDirecto(ruta, QString::fromLatin1(c.referencia).arg(id));
    // Counted after the reference is in place, so that any difference afterwards could come just
    // from Borrar.
    const QString antes = ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM %1").arg(tabla));
    EXPECT_FALSE(r->Borrar());
    EXPECT_EQ(r->Id(), id) << "the object keeps the row";
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM %1").arg(tabla)), antes);
    // An ASSERT, because the next checks read element 0 and must not run on an empty list.
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Operación Cancelada"));
    // The whole text is compared, so an extra line for a use that does not exist would fail as
    // well. Lines are separated by \r.
    EXPECT_EQ(dialogos->Textos()[0], QStringLiteral("El código %1 no puede eliminarse del catálogo porque lo usan:\r%2")
                                         .arg(QString::fromLatin1(c.codigo), QString::fromUtf8(c.mensaje)));
    // A refusal must not leave a transaction open either: the next pass works through the same
    // GestorBD.
    EXPECT_FALSE(GestorBD->EnTransaccion());
  }
  // A code that merely begins like a referenced one is free: "G0" is not "G03".
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Uso_CFDI (Codigo, Uso) VALUES ('G0', 'prueba')"));
  // The sales holding 'G03 - Gastos en general' are still there from the loop, and that is what
  // gives this check its meaning: a search for texts that start with "G0" would find them and
  // refuse.
  Uso_CFDI u;
  ASSERT_TRUE(u.Cargar(u.obtenerId(QStringLiteral("G0"))));
  // The last pass of the loop left its refusal in the list.
  dialogos->Limpiar();
  EXPECT_TRUE(u.Borrar());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

// Catalogue codes are compared exactly: a row whose code differs from the one a document names
// only in letter case is not that row, and is deleted; the row named exactly stays.
TEST_F(CatalogosTest, CodesAreComparedExactly) {
  SqlDirecto(ruta, QString::fromLatin1(kTablasQueRefieren));
  const struct {
    const char* caso;
    std::function<std::unique_ptr<EntidadBD>()> crear;
    const char *libre, *usado; // the same code in two cases: the second is the one used
    const char* referencia;
  } casos[] = {
      {"sale line's unit key", [] { return std::make_unique<Claves_Unidades_Medidas>(); }, "DX", "Dx",
       "INSERT INTO Ventas_Detalles (Id_Venta, ClaveUnidad) VALUES (900, 'Dx')"},
      {"sale line's product key", [] { return std::make_unique<Claves_Productos_Servicios>(); }, "PRUEBA1", "Prueba1",
       "INSERT INTO Ventas_Detalles (Id_Venta, ClaveProdServ) VALUES (900, 'Prueba1')"},
      {"sale's CFDI use", [] { return std::make_unique<Uso_CFDI>(); }, "g03", "G03",
       "INSERT INTO Ventas (Uso_Del_CFDI) VALUES ('G03 - Gastos en general')"},
      {"receipt's CFDI use", [] { return std::make_unique<Uso_CFDI>(); }, "p01", "P01",
       "INSERT INTO Recibos (Id_Factura, Uso_Del_CFDI) VALUES (900, 'P01')"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    auto r = c.crear();
    const QString tabla = QString::fromLatin1(r->Descripcion().nombre);
    const QString columna = QString::fromLatin1(r->Descripcion().columnaCodigo);
    // Both spellings are removed and inserted again, so there is one row of each whether or not
    // the catalogue already had them. The new rows may get other Ids, which is why they are looked
    // up by code afterwards.
    SqlDirecto(ruta, QStringLiteral("DELETE FROM %1 WHERE %2 IN ('%3', '%4'); INSERT INTO %1 (%2) VALUES ('%3'), ('%4');")
                         .arg(tabla, columna, QString::fromLatin1(c.libre), QString::fromLatin1(c.usado)));
    SqlDirecto(ruta, QString::fromLatin1(c.referencia));
    // Counts the rows with exactly this spelling, straight from the file; the result is text, so
    // it is compared with "0" and "1" as strings.
    auto cuantos = [&](const char* codigo) {
      return ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'")
                                       .arg(tabla, columna, QString::fromLatin1(codigo)));
    };

    // The free spelling is deleted while the used one is in the table and named by a document, so
    // a comparison that ignored case would refuse here.
    const qint32 libre = r->obtenerId(QString::fromLatin1(c.libre));
    ASSERT_GT(libre, 0);
    ASSERT_TRUE(r->Cargar(libre));
    dialogos->Limpiar();
    EXPECT_TRUE(r->Borrar());
    EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(cuantos(c.libre), QStringLiteral("0"));

    // A separate record, as `r` was used for the row just deleted.
    auto usado = c.crear();
    const qint32 id = usado->obtenerId(QString::fromLatin1(c.usado));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(usado->Cargar(id));
    dialogos->Limpiar();
    EXPECT_FALSE(usado->Borrar());
    // Shows two things at once: the refusal kept the row, and deleting the other spelling before
    // did not take this one with it.
    EXPECT_EQ(cuantos(c.usado), QStringLiteral("1"));
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  }
}

TEST_F(CatalogosTest, WithoutTheReferringTablesARowIsDeletedAsBefore) {
  // A database without the issuer and sales tables: nothing can name the row.
  SqlDirecto(ruta, QStringLiteral("DROP TABLE Ventas_Detalles; DROP TABLE Recibos; DROP TABLE Notas_de_Creditos;"
                                  "DROP TABLE Ventas; DROP TABLE Empresa;"));
  // Confirms that the tables are really gone; otherwise the deletion below could succeed simply
  // because no row named the regime.
  ASSERT_EQ(
      ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('Empresa', 'Ventas')")),
      QStringLiteral("0"));
  RegimenFiscal r;
  const qint32 id = r.obtenerId(QStringLiteral("601"));
  ASSERT_TRUE(r.Cargar(id));
  EXPECT_TRUE(r.Borrar());
  // The lookup goes by code to the table, so -1 shows that the row itself is gone and not just the
  // object's values.
  EXPECT_EQ(r.obtenerId(QStringLiteral("601")), -1);
  EXPECT_TRUE(dialogos->Mostrados().empty());
  // An issuer table without the regime column refers to nothing either.
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE Empresa (Id INTEGER PRIMARY KEY, Nombre TEXT)"));
  // Regime 601 no longer exists, so the first remaining row serves. The new Empresa has just Id
  // and Nombre: a query naming Id_RegimenFiscal would be an SQL error, and Borrar has to succeed
  // without one.
  ASSERT_TRUE(r.CargarPrimero());
  EXPECT_TRUE(r.Borrar());
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace
