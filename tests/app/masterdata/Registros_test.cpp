// One contract for every table class: the same cases run over each record.
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/Usuarios.h"
#include "masterdata/Articulos.h"
#include "masterdata/Clientes.h"
#include "masterdata/CondicionesDePago.h"
#include "masterdata/FormasDePago.h"
#include "masterdata/Medidas.h"

namespace {

// Runs one set of cases over six record classes, so that saving, loading, lookup, navigation and
// deletion keep the same rules in each. Rasgos maps a class's own setters and getters to a code
// and a text, and its Guardado gives the form in which that class stores a text. RegistroTest
// opens a test database, takes the table name from the record's descriptor and empties the table
// before each case. The cases then work through Rasgos and check the outcome with direct SQL on
// the file.
QString ConAcento(QString t) { return t.replace(u'\'', QChar(0x00B4)); }

// How the contract reaches each class: its code column, one other text column, and how the
// class stores a text. A class whose only text is its code (kTextoAparte false) gets the code
// for both.
template <class T>
struct Rasgos;

// The common case, a class with a text column besides its code. A specialization that does not
// inherit this must declare kTextoAparte itself, because the cases read it for every class.
struct RasgosBase {
  static constexpr bool kTextoAparte = true;
};

template <>
struct Rasgos<Medidas> : RasgosBase {
  static void Poner(Medidas& r, const QString& codigo, const QString& texto) {
    r.setcodigo(codigo);
    r.setMedida(texto);
  }
  static QString Codigo(const Medidas& r) { return r.codigo(); }
  static QString Texto(const Medidas& r) { return r.Medida(); }
  // Here only the apostrophe is replaced; blanks and semicolons are stored as given.
  static QString Guardado(const QString& t) { return ConAcento(t); }
};

template <>
struct Rasgos<Clientes> : RasgosBase {
  static void Poner(Clientes& r, const QString& codigo, const QString& texto) {
    r.setcodigo(codigo);
    r.setCliente(texto);
  }
  static QString Codigo(const Clientes& r) { return r.codigo(); }
  static QString Texto(const Clientes& r) { return r.Cliente(); }
  // Customers go through the wider cleaning, so blanks and semicolons may change as well.
  // Expecting ConAcento's result here would fail on the text used in the lookup case.
  static QString Guardado(const QString& t) { return LimpiarCadena(t); }
};

template <>
struct Rasgos<Usuarios> : RasgosBase {
  // The code of a user is the login name, and the full name serves as the other text.
  static void Poner(Usuarios& r, const QString& codigo, const QString& texto) {
    r.setUsuario(codigo);
    r.setNombreCompleto(texto);
  }
  static QString Codigo(const Usuarios& r) { return r.Usuario(); }
  static QString Texto(const Usuarios& r) { return r.NombreCompleto(); }
  static QString Guardado(const QString& t) { return ConAcento(t); }
};

template <>
struct Rasgos<Articulos> : RasgosBase {
  static void Poner(Articulos& r, const QString& codigo, const QString& texto) {
    r.setcodigo(codigo);
    r.setarticulo(texto);
  }
  static QString Codigo(const Articulos& r) { return r.codigo(); }
  static QString Texto(const Articulos& r) { return r.articulo(); }
  // Articles pass true as the second argument, which customers do not, so the two rules have to
  // stay apart.
  static QString Guardado(const QString& t) { return LimpiarCadena(t, true); }
};

template <>
struct Rasgos<FormasDePago> : RasgosBase {
  static void Poner(FormasDePago& r, const QString& codigo, const QString& texto) {
    r.setcodigo(codigo);
    r.setFormaDePago(texto);
  }
  static QString Codigo(const FormasDePago& r) { return r.codigo(); }
  static QString Texto(const FormasDePago& r) { return r.FormaDePago(); }
  static QString Guardado(const QString& t) { return ConAcento(t); }
};

template <>
struct Rasgos<CondicionesDePago> {
  static constexpr bool kTextoAparte = false;
  // The text argument is dropped because the class has one column for both. The text that Nuevo
  // passes has no effect here, and rows differ by their code alone.
  static void Poner(CondicionesDePago& r, const QString& codigo, const QString&) { r.setCondiciones(codigo); }
  static QString Codigo(const CondicionesDePago& r) { return r.Condiciones(); }
  static QString Texto(const CondicionesDePago& r) { return r.Condiciones(); }
  static QString Guardado(const QString& t) { return ConAcento(t); }
};

// R is the bridge to the class under test. Cases repeat it from TestFixture, since names of a
// dependent base class are not found by themselves; for the same reason they write this-> before
// members.
template <class T>
class RegistroTest : public EntornoPrueba {
protected:
  using R = Rasgos<T>;
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
    // The name comes from a temporary record and is copied into the QString before that record is
    // gone.
    tabla = QString::fromLatin1(T().Descripcion().nombre);
    // Cases count rows and walk to the first and last one, so rows from the template would spoil
    // their numbers. The table name must be known by now.
    SqlDirecto(ruta, QStringLiteral("DELETE FROM %1").arg(tabla)); // the template's seed rows
  }
  // Saves a row and returns its Id. The text has a default because many cases need only distinct
  // codes.
  qint32 Nuevo(const QString& codigo, const QString& texto = QStringLiteral("x")) {
    T r;
    R::Poner(r, codigo, texto);
    EXPECT_TRUE(r.Grabar());
    return r.Id();
  }
  // Puts the table name in place of %1, so the query must contain that mark. A query on another
  // table goes to ConsultaDirecta instead.
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql.arg(tabla)); }

  QString ruta;
  QString tabla;
};

using Clases = ::testing::Types<Medidas, Clientes, Usuarios, Articulos, FormasDePago, CondicionesDePago>;
// To put another record class under the contract, add it to Clases and give it a Rasgos
// specialization; without the latter the cases do not compile.
TYPED_TEST_SUITE(RegistroTest, Clases);

TYPED_TEST(RegistroTest, InsertUpdateAndReloadKeepTextAsData) {
  using R = typename TestFixture::R;
  // Holds an apostrophe, an SQL comment mark, a double quote and letters from outside Latin-1. If
  // the save pasted it into the statement, the apostrophe would end the literal early.
  const QString hostil = QStringLiteral("O'Brien ´acento; ñandú ÁÉÍÓÚ ü 日本 -- \" OR 1=1");
  // The code is short where the class has a separate text. Where code and text are one column it
  // must be the long text itself, or that text would never be stored.
  const QString codigo = R::kTextoAparte ? QStringLiteral("C'1;") : hostil;
  TypeParam r;
  R::Poner(r, codigo, hostil);
  ASSERT_TRUE(r.Grabar());
  const qint32 id = r.Id();
  EXPECT_GT(id, 0);
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT max(Id) FROM %1")), QString::number(id))
      << "the new Id is the inserted row's";
  // Saving also brings the object in line with its row: it was given O'Brien and now holds
  // O´Brien.
  EXPECT_EQ(R::Texto(r), R::Guardado(hostil)) << "the object holds the stored row";

  TypeParam otro;
  ASSERT_TRUE(otro.Cargar(id));
  EXPECT_EQ(R::Codigo(otro), R::Guardado(codigo));
  EXPECT_EQ(R::Texto(otro), R::Guardado(hostil));
  // Checked on its own, because the comparison above would also pass if Guardado left the
  // apostrophe in.
  EXPECT_FALSE(R::Texto(otro).contains(u'\'')) << "no apostrophe is ever stored";
  EXPECT_TRUE(R::Texto(otro).contains(QStringLiteral("ñandú ÁÉÍÓÚ ü 日本")));

  R::Poner(otro, QStringLiteral("C2"), QStringLiteral("cambiado"));
  ASSERT_TRUE(otro.Grabar());
  EXPECT_EQ(otro.Id(), id) << "a loaded object updates its own row";
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT count(*) FROM %1")), QStringLiteral("1"));
  ASSERT_TRUE(r.Cargar(id));
  EXPECT_EQ(R::Codigo(r), QStringLiteral("C2"));
  // With a single column the second text was dropped, so what reads back is the code, C2.
  EXPECT_EQ(R::Texto(r), R::kTextoAparte ? QStringLiteral("cambiado") : QStringLiteral("C2"));
  EXPECT_TRUE(this->dialogos->Mostrados().empty());
}

TYPED_TEST(RegistroTest, AFailedInsertNeverLoadsAnotherRow) {
  using R = typename TestFixture::R;
  // This row is there to be loaded by mistake: a save that ignored the error and fetched the last
  // Id would end up on it.
  this->Nuevo(QStringLiteral("A"), QStringLiteral("existente"));
  this->SqlDirecto(this->ruta, QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                              "'lleno'); END")
                                   .arg(this->tabla));
  TypeParam r;
  R::Poner(r, QStringLiteral("B"), QStringLiteral("nuevo"));
  EXPECT_FALSE(r.Grabar());
  // Id 0 marks an object with no row, so a later save is still an insert.
  EXPECT_EQ(r.Id(), 0);
  EXPECT_EQ(R::Codigo(r), QStringLiteral("B")) << "the object keeps what the caller set";
  ASSERT_EQ(this->dialogos->Mostrados().size(), 1u);
  EXPECT_TRUE(this->dialogos->Textos()[0].startsWith(QStringLiteral("Error Nº ")));
}

TYPED_TEST(RegistroTest, DuplicateCodeExcludesTheGivenId) {
  const qint32 a = this->Nuevo(QStringLiteral("X1"));
  const qint32 b = this->Nuevo(QStringLiteral("X2"));
  TypeParam r;
  // The first argument names the row to leave out. 0 matches no row, which suits a record that is
  // not saved yet.
  EXPECT_TRUE(r.getExisteCodigo(0, QStringLiteral("X1")));
  EXPECT_FALSE(r.getExisteCodigo(a, QStringLiteral("X1"))) << "its own row does not count";
  // Leaving out b does not hide the X1 that belongs to a.
  EXPECT_TRUE(r.getExisteCodigo(b, QStringLiteral("X1")));
  EXPECT_TRUE(r.getExisteCodigo(0, QStringLiteral("x1"))) << "codes compare without letter case";
  EXPECT_FALSE(r.getExisteCodigo(0, QStringLiteral("X3")));
  // As part of the statement this text would be true for every row; as a value it matches none.
  EXPECT_FALSE(r.getExisteCodigo(0, QStringLiteral("' OR '1'='1")));
  EXPECT_EQ(r.obtenerId(QStringLiteral("X2")), b);
  EXPECT_EQ(r.obtenerId(QStringLiteral("nada")), -1);
  // The argument is cleaned by the class's own text rule, as the code was stored.
  const QString crudo = QStringLiteral(" O'Neil  ;x");
  // Stored and typed forms differ: where only the apostrophe is replaced, the column holds "
  // O´Neil  ;x". A lookup that compared the raw text would find nothing.
  const qint32 c = this->Nuevo(crudo);
  EXPECT_EQ(r.obtenerId(crudo), c);
  EXPECT_TRUE(r.getExisteCodigo(a, crudo));
  EXPECT_FALSE(r.getExisteCodigo(c, crudo));
  EXPECT_EQ(r.Id(), 0) << "lookups leave the object alone";
}

TYPED_TEST(RegistroTest, NavigationStopsAtBothEnds) {
  TypeParam r;
  // In an empty table there is neither a first nor a last row, and both calls say so by returning
  // false.
  EXPECT_FALSE(r.CargarPrimero());
  EXPECT_FALSE(r.CargarUltimo());
  const qint32 a = this->Nuevo(QStringLiteral("A"));
  // This row is deleted below to leave a gap, so the step from a must look for the next higher Id
  // and not add 1.
  const qint32 hueco = this->Nuevo(QStringLiteral("B"));
  const qint32 c = this->Nuevo(QStringLiteral("C"));
  const qint32 d = this->Nuevo(QStringLiteral("D"));
  this->SqlDirecto(this->ruta, QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(this->tabla).arg(hueco));

  ASSERT_TRUE(r.CargarPrimero());
  EXPECT_EQ(r.Id(), a);
  EXPECT_FALSE(r.CargarAnterior());
  EXPECT_EQ(r.Id(), a) << "nothing before the first row: the object stays";
  ASSERT_TRUE(r.CargarSiguiente());
  EXPECT_EQ(r.Id(), c) << "the walk skips the missing Id";
  ASSERT_TRUE(r.CargarSiguiente());
  EXPECT_EQ(r.Id(), d);
  EXPECT_FALSE(r.CargarSiguiente());
  EXPECT_EQ(r.Id(), d);
  ASSERT_TRUE(r.CargarAnterior());
  EXPECT_EQ(r.Id(), c);
  ASSERT_TRUE(r.CargarUltimo());
  EXPECT_EQ(r.Id(), d);
  // The object is on d when it asks for the missing row, so a load that cleared it before reading
  // would show here.
  EXPECT_FALSE(r.Cargar(hueco));
  EXPECT_EQ(r.Id(), d) << "a failed load changes nothing";
}

TYPED_TEST(RegistroTest, DeleteMovesToTheNeighbourThenEmpties) {
  using R = typename TestFixture::R;
  const qint32 a = this->Nuevo(QStringLiteral("A"));
  const qint32 b = this->Nuevo(QStringLiteral("B"));
  const qint32 c = this->Nuevo(QStringLiteral("C"));
  TypeParam r;
  ASSERT_TRUE(r.Cargar(b));
  // From the middle row the deletion moves to the one before, a. Deleting a leaves nothing before
  // it, so the object takes the one after, c. After c no row is left, and it ends empty with Id 0.
  ASSERT_TRUE(r.Borrar());
  EXPECT_EQ(r.Id(), a);
  ASSERT_TRUE(r.Borrar(-1));
  EXPECT_EQ(r.Id(), c);
  ASSERT_TRUE(r.Borrar());
  EXPECT_EQ(r.Id(), 0);
  EXPECT_EQ(R::Codigo(r), QString());
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT count(*) FROM %1")), QStringLiteral("0"));
  EXPECT_FALSE(GestorBD->EnTransaccion());
  // The connection must be closed as well, not only the transaction ended.
  EXPECT_FALSE(GestorBD->ConexionAbierta());
}

TYPED_TEST(RegistroTest, AFailedDeleteRollsBackAndLeavesNoTransactionOpen) {
  using R = typename TestFixture::R;
  const qint32 a = this->Nuevo(QStringLiteral("A"));
  const qint32 b = this->Nuevo(QStringLiteral("B"));
  // The trigger writes first and then fails, so only a rollback can undo its write.
  this->SqlDirecto(this->ruta, QStringLiteral("CREATE TABLE Bitacora (n INTEGER);"
                                              "CREATE TRIGGER no_borrar AFTER DELETE ON %1 BEGIN "
                                              "INSERT INTO Bitacora VALUES (old.Id); SELECT RAISE(ABORT, 'no'); END")
                                   .arg(this->tabla));
  TypeParam r;
  ASSERT_TRUE(r.Cargar(b));
  EXPECT_FALSE(r.Borrar());
  // The object stays on b, whose row still exists, and does not move to a neighbour as after a
  // deletion that worked.
  EXPECT_EQ(r.Id(), b);
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT count(*) FROM %1")), QStringLiteral("2"));
  // Bitacora is another table, so this query has no %1 and does not go through Directo.
  EXPECT_EQ(this->ConsultaDirecta(this->ruta, QStringLiteral("SELECT count(*) FROM Bitacora")), QStringLiteral("0"));
  // Two boxes appear: the first is only counted, and the second is the deletion's own message.
  ASSERT_EQ(this->dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(this->dialogos->Textos()[1],
            QStringLiteral("Se ha producido un error al eliminar los datos.\rNo se podrá completar esta operación."));
  EXPECT_FALSE(GestorBD->EnTransaccion());

  // The next save is committed at once: another connection sees it.
  TypeParam s;
  ASSERT_TRUE(s.Cargar(a));
  // This change would not be visible to the direct read if the failed deletion had left its
  // transaction open around the save.
  R::Poner(s, QStringLiteral("A2"), QStringLiteral("y"));
  ASSERT_TRUE(s.Grabar());
  // The name of the code column differs between classes, so it is taken from the descriptor.
  const QString codigo = QString::fromLatin1(s.Descripcion().columnaCodigo);
  EXPECT_EQ(this->ConsultaDirecta(this->ruta, QStringLiteral("SELECT Id FROM %1 WHERE %2 = 'A2'").arg(this->tabla, codigo)),
            QString::number(a));
}

// Another user deletes the row after this object loaded it: the save's UPDATE and the deletion's
// DELETE reach no row, and each fails in one box that says so. Nothing is written, no transaction
// stays open, and the object keeps what it held.
TYPED_TEST(RegistroTest, ASaveOrDeletionOfARowAnotherUserDeletedFailsInOneBox) {
  using R = typename TestFixture::R;
  const QString perdido = QStringLiteral("Otro usuario eliminó o modificó este registro mientras usted lo tenía "
                                         "abierto. No se grabó ningún cambio.");
  const qint32 a = this->Nuevo(QStringLiteral("A"), QStringLiteral("primero"));
  const qint32 b = this->Nuevo(QStringLiteral("B"), QStringLiteral("segundo"));
  TypeParam r;
  // The load has to come before the direct deletion; the other way round, Cargar itself would fail
  // and the save would never be tried.
  ASSERT_TRUE(r.Cargar(b));
  this->SqlDirecto(this->ruta, QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(this->tabla).arg(b));
  this->dialogos->Limpiar();

  R::Poner(r, QStringLiteral("B2"), QStringLiteral("cambiado"));
  EXPECT_FALSE(r.Grabar());
  // FilaPerdida lets a caller tell this failure from other errors, since Grabar returns false for
  // both.
  EXPECT_TRUE(r.FilaPerdida());
  EXPECT_EQ(r.Id(), b);
  EXPECT_EQ(this->dialogos->Textos(), QStringList{perdido});
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT count(*) FROM %1")), QStringLiteral("1"));
  // Checking the Id as well as the count shows that the save did not insert the lost row again
  // under a new Id.
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT group_concat(Id) FROM %1")), QString::number(a));

  this->dialogos->Limpiar();
  // The deletion is tried on the same object, which still holds b, so it runs into the missing row
  // by itself.
  EXPECT_FALSE(r.Borrar());
  EXPECT_TRUE(r.FilaPerdida());
  EXPECT_EQ(r.Id(), b);
  // The failed deletion of the case before ends with two boxes. A lost row is already explained by
  // this one, so a general message would add nothing.
  EXPECT_EQ(this->dialogos->Textos(), QStringList{perdido}) << "the deletion's own error box is not added";
  EXPECT_EQ(this->Directo(QStringLiteral("SELECT count(*) FROM %1")), QStringLiteral("1"));
  EXPECT_FALSE(GestorBD->EnTransaccion());
  EXPECT_FALSE(GestorBD->ConexionAbierta());

  // The row that is still there saves and is committed at once; the mark goes with it.
  this->dialogos->Limpiar();
  // The same object goes on to a row that exists, to show that the earlier failure does not stick
  // to it.
  ASSERT_TRUE(r.Cargar(a));
  R::Poner(r, QStringLiteral("A2"), QStringLiteral("otro"));
  ASSERT_TRUE(r.Grabar());
  EXPECT_FALSE(r.FilaPerdida());
  const QString codigo = QString::fromLatin1(r.Descripcion().columnaCodigo);
  EXPECT_EQ(this->ConsultaDirecta(this->ruta, QStringLiteral("SELECT Id FROM %1 WHERE %2 = 'A2'").arg(this->tabla, codigo)),
            QString::number(a));
  EXPECT_TRUE(this->dialogos->Mostrados().empty());
}

} // namespace
