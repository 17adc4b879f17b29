/*
 * Exercises the user record class against a real SQLite file. Each test opens a fresh test
 * database, works on it through Usuarios objects, and checks the outcome with another object or
 * with SQL run directly on the file. The database starts with one administrator, Id 1, so added
 * users begin at Id 2 and every expected count includes that first row. Direct SQL also plants
 * triggers that make an insert or delete fail inside SQLite. Messages shown to the user are
 * collected in dialogos, where the tests count and read them.
 */
#include "../support/EntornoPrueba.h"

#include "core/ManejadorBD.h"
#include "core/Usuarios.h"

namespace {

class UsuariosTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  // Adds a user with a fixed password and returns the Id the save gave it. EXPECT is used because
  // GoogleTest's fatal assertions need a function returning void; after a failed save the test
  // goes on with Id 0.
  qint32 Nuevo(const QString& usuario, const QString& nombre = QStringLiteral("Nombre")) {
    Usuarios u;
    u.setNombreCompleto(nombre);
    u.setUsuario(usuario);
    u.setClave(QStringLiteral("secreta"));
    EXPECT_TRUE(u.Grabar());
    return u.Id();
  }
  QString ruta;
};

TEST_F(UsuariosTest, TheTemplateStartsWithTheDefaultAdministratorOnly) {
  Usuarios u;
  EXPECT_EQ(u.GetCantidadDeUsuario(), 1);
  ASSERT_TRUE(u.CargarPrimero());
  EXPECT_EQ(u.Usuario(), QStringLiteral("Pelvo"));
  EXPECT_TRUE(u.VerificarClave(QStringLiteral("Pelvo")));
  // Passwords are compared with their letter case, unlike the user names below.
  EXPECT_FALSE(u.VerificarClave(QStringLiteral("pelvo")));
  EXPECT_NE(u.Clave(), QStringLiteral("Pelvo")) << "the password is stored hashed";
  EXPECT_EQ(u.Abm_Usuarios(), -1);
  EXPECT_EQ(u.FacturaFinalDelDia(), -1);
}

TEST_F(UsuariosTest, SaveInsertsThenUpdatesTheSameRow) {
  Usuarios u;
  EXPECT_EQ(u.Id(), 0);
  EXPECT_EQ(u.Abm_Clientes(), 0);
  u.setNombreCompleto(QStringLiteral("Ana O'Neil"));
  u.setUsuario(QStringLiteral("ana"));
  u.setClave(QStringLiteral("s3creta"));
  u.setAbm_Clientes(-1);
  u.setAbm_Usuarios(0);
  u.setConfig_Empresa(-1);
  ASSERT_TRUE(u.Grabar());
  EXPECT_EQ(u.Id(), 2);
  EXPECT_EQ(u.NombreCompleto(), QStringLiteral("Ana O´Neil")) << "the apostrophe becomes an acute accent";
  // Read by SQL so that the columns themselves are checked, not the object's copy. The 0 between
  // two -1 values would expose a swap with a neighbouring column.
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Abm_Clientes || ',' || Abm_Usuarios || ',' || Config_Empresa "
                                                 "FROM Usuarios WHERE Id = 2")),
            QStringLiteral("-1,0,-1"));
  EXPECT_FALSE(ConsultaDirecta(ruta, QStringLiteral("SELECT Clave FROM Usuarios WHERE Id = 2")).contains(u8"s3creta"));

  // The object now holds Id 2, so this save must update: a count of 2 (administrator and ana)
  // rules out a second insert. The password check at the end would fail if this save had hashed
  // the stored hash again.
  u.setVende(-1);
  ASSERT_TRUE(u.Grabar());
  EXPECT_EQ(u.Id(), 2);
  EXPECT_EQ(u.GetCantidadDeUsuario(), 2);
  Usuarios otro;
  ASSERT_TRUE(otro.Cargar(2));
  EXPECT_EQ(otro.Vende(), -1);
  EXPECT_TRUE(otro.VerificarClave(QStringLiteral("s3creta")));
}

TEST_F(UsuariosTest, AFailedSaveKeepsTheObjectAndSaysSo) {
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER no_mas BEFORE INSERT ON Usuarios BEGIN SELECT RAISE(ABORT, 'lleno'); END"));
  Usuarios u;
  u.setUsuario(QStringLiteral("beto"));
  EXPECT_FALSE(u.Grabar());
  EXPECT_EQ(u.Id(), 0) << "the object does not take another user's row";
  EXPECT_EQ(dialogos->Mostrados().size(), 1u);
}

TEST_F(UsuariosTest, LoadAndNavigateInIdOrder) {
  const qint32 b = Nuevo(QStringLiteral("b"));
  const qint32 c = Nuevo(QStringLiteral("c"));
  Usuarios u;
  EXPECT_FALSE(u.Cargar(99));
  EXPECT_EQ(u.Id(), 0);
  ASSERT_TRUE(u.CargarUltimo());
  EXPECT_EQ(u.Id(), c);
  EXPECT_FALSE(u.CargarSiguiente());
  EXPECT_EQ(u.Id(), c) << "no next row: the object stays";
  ASSERT_TRUE(u.CargarAnterior());
  EXPECT_EQ(u.Id(), b);
  ASSERT_TRUE(u.CargarPrimero());
  EXPECT_EQ(u.Id(), 1);
  EXPECT_FALSE(u.CargarAnterior());
  // An object never loaded has Id 0, so its next row is the lowest Id, 1.
  Usuarios vacio;
  ASSERT_TRUE(vacio.CargarSiguiente());
  EXPECT_EQ(vacio.Id(), 1);
}

TEST_F(UsuariosTest, DuplicateUserNamesIgnoreLetterCase) {
  const qint32 ana = Nuevo(QStringLiteral("Ana"));
  Usuarios u;
  // The first argument is the Id left out of the search: 0 leaves out nobody, while Ana's own Id
  // lets her keep her name. A trailing space makes a different name.
  EXPECT_TRUE(u.getExisteCodigo(0, QStringLiteral("ANA")));
  EXPECT_FALSE(u.getExisteCodigo(ana, QStringLiteral("Ana")));
  EXPECT_FALSE(u.getExisteCodigo(0, QStringLiteral("Ana ")));
  EXPECT_EQ(u.obtenerId(QStringLiteral("ana")), ana);
  EXPECT_EQ(u.obtenerId(QStringLiteral("nadie")), -1);
}

TEST_F(UsuariosTest, HostileNamesAreStoredAndComparedAsData) {
  const QStringList nombres = {QStringLiteral("x'; DROP TABLE Usuarios; --"), QStringLiteral("\" OR 1=1 --"),
                               QStringLiteral("a;b--c")};
  for (const QString& n : nombres) Nuevo(n, n);
  Usuarios u;
  // The administrator plus the three names. Had the first name run as SQL, the table would be
  // gone.
  EXPECT_EQ(u.GetCantidadDeUsuario(), 4);
  QString guardado = nombres[0];
  guardado.replace(u'\'', QChar(0x00B4));
  EXPECT_GT(u.obtenerId(guardado), 0);
  EXPECT_EQ(u.obtenerId(nombres[0]), u.obtenerId(guardado)) << "the argument is cleaned as the name was stored";
  EXPECT_GT(u.obtenerId(nombres[1]), 0);
  EXPECT_TRUE(u.getExisteCodigo(0, nombres[2]));
  EXPECT_FALSE(u.getExisteCodigo(0, QStringLiteral("' OR '1'='1")));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(UsuariosTest, DeleteMovesToANeighbourOrEmpties) {
  const qint32 b = Nuevo(QStringLiteral("b"));
  const qint32 c = Nuevo(QStringLiteral("c"));
  Usuarios u;
  // The rows are 1, 2 (b) and 3 (c). Deleting 2 moves to 1; deleting 1, with nothing before it,
  // moves to 3; deleting 3 leaves an empty object with Id 0.
  ASSERT_TRUE(u.Cargar(b));
  ASSERT_TRUE(u.Borrar());
  EXPECT_EQ(u.Id(), 1) << "the previous row";
  ASSERT_TRUE(u.Borrar());
  EXPECT_EQ(u.Id(), c) << "no previous row: the next";
  ASSERT_TRUE(u.Borrar());
  EXPECT_EQ(u.Id(), 0);
  EXPECT_EQ(u.Usuario(), QString());
  EXPECT_EQ(u.Vende(), 0);
  EXPECT_EQ(u.GetCantidadDeUsuario(), 0);
  EXPECT_FALSE(GestorBD->EnTransaccion());
  EXPECT_FALSE(GestorBD->ConexionAbierta());
}

TEST_F(UsuariosTest, AFailedDeleteRollsBackAndKeepsTheObject) {
  const qint32 b = Nuevo(QStringLiteral("b"));
  SqlDirecto(ruta, QStringLiteral("CREATE TRIGGER no_borrar BEFORE DELETE ON Usuarios BEGIN SELECT RAISE(ABORT, 'no'); END"));
  Usuarios u;
  ASSERT_TRUE(u.Cargar(b));
  EXPECT_FALSE(u.Borrar());
  EXPECT_EQ(u.Id(), b);
  EXPECT_EQ(u.GetCantidadDeUsuario(), 2);
  // Two messages are expected, the database error and then the general one about the delete.
  // ASSERT stops here on another count, since both entries are indexed below.
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("Error Nº ")));
  EXPECT_EQ(dialogos->Mostrados()[1].texto,
            QStringLiteral("Se ha producido un error al eliminar los datos.\rNo se podrá completar esta operación."));
  EXPECT_EQ(dialogos->Mostrados()[1].icono, Mensajes::Icono::Exclamacion);
  EXPECT_FALSE(GestorBD->EnTransaccion());
}

TEST_F(UsuariosTest, SavesInsideACallersTransactionRollBackWithIt) {
  {
    // Grabar has to join this open transaction rather than commit its own. Leaving the block
    // unconfirmed undoes the insert, so only the administrator is counted afterwards.
    Transaccion t(*GestorBD);
    Usuarios u;
    u.setUsuario(QStringLiteral("temporal"));
    ASSERT_TRUE(u.Grabar());
    EXPECT_GT(u.Id(), 1) << "the new row is visible inside the transaction";
  } // not confirmed
  Usuarios u;
  EXPECT_EQ(u.GetCantidadDeUsuario(), 1);
}

} // namespace
