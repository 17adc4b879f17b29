// The certificates-and-folios window through its controls and the scripted dialog layer: the
// counters (compare and set, never below an issued or reserved folio), the verdicts on the
// project's test certificates, the private copies and the encrypted password, the library's
// version and the right.
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "admin/Certificados.h"
#include "admin/gui/frmConfiguracionFolios.h"
#include "core/Principal.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <sys/stat.h>

namespace {

using Rsp = Mensajes::Respuesta;

// The trailing slash matters: the fixture appends the file name straight after it, and the macro
// must expand to a string literal for the two pieces to join.
const QString kCsd = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/");
// The certificate numbers double as the base names of the .cer and .key files, and this one also
// names the copies the tests expect in the private store.
const QString kActual = QStringLiteral("30001000000500003416");  // EKU9003173C9, 2023 to 2027
const QString kEku2019 = QStringLiteral("30001000000400002434");  // EKU9003173C9, 2019 to 2023
const QString kAaa = QStringLiteral("30001000000300023708");      // AAA010101AAA, 2017 to 2021
// The first text each save in these tests shows, so an expected list starts with it and a Yes has
// to be queued for it before "cmdAceptar" is clicked.
const QString kConfirma = QStringLiteral("¿Confirma grabar las modificaciones de configuración?");

// Gives each test its own database, a loaded user, the library under test and copies of the three
// certificate pairs. The helpers drive the window by control name and read results back through
// direct SQL, so a check on a stored value does not depend on what the window displays.
class FoliosVentanaTest : public EntornoPrueba {
protected:
  // The base environment comes first, then the application object that widgets need, then the
  // database that the following statements write to. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    // The company gets the RFC of the two EKU9003173C9 certificates, so of the three pairs only
    // kAaa can bring up the line about a foreign RFC.
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Empresa SET RFC = 'EKU9003173C9' WHERE Id = 1"));
    // The current user is a global that the window's right is judged by. It holds what the row
    // said when Cargar ran, so a test that alters the row afterwards has to load it again.
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    // The key test asks the library, as the program does.
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    // The user's own copies of the pairs, somewhere the user keeps them.
    originales_ = Datos() + QStringLiteral("/descargas/");
    // Working on copies lets a test delete this whole folder, as the one on saved pairs does,
    // without touching the shared test data.
    ASSERT_TRUE(QDir().mkpath(originales_));
    for (const QString& n : {kActual, kEku2019, kAaa})
      for (const QString& ext : {QStringLiteral(".cer"), QStringLiteral(".key")})
        ASSERT_TRUE(QFile::copy(kCsd + n + ext, originales_ + n + ext));
  }
  // The window goes first, while the database and the user it works with still exist. The clock
  // and the library are set outside the fixture object, so they are put back here or the next test
  // would inherit them.
  void TearDown() override {
    delete v;
    FijarReloj({});
    Selvar::EstablecerBiblioteca({});
    EntornoPrueba::TearDown();
  }
  // Replaces whatever window is open, so calling it again shows what a newly opened window loads.
  // Rows a test wants the window to see must be written before this call. Events are processed
  // once so that work queued by showing the window has run before the first click.
  void Abrir() {
    delete v;
    v = new frmConfiguracionFolios;
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  // Both helpers dereference v, so Abrir must have run and the window must still exist.
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  void Clic(const char* n) { Control<QPushButton>(*v, QString::fromLatin1(n))->click(); }
  QString Directo(const QString& sql) { return ConsultaDirecta(RutaBD, sql); }
  // Chooses the files through the two open dialogs and types the password.
  void Elegir(const QString& cer, const QString& key, const QString& clave) {
    // The answer is queued before the click because click() runs the button's handler at once, and
    // the scripted dialog needs its reply by then. The certificate comes first, then the key, each
    // with its own button.
    dialogos->ResponderTexto(cer);
    Clic("cmdSelArchivoCER");
    dialogos->ResponderTexto(key);
    Clic("cmdSelArchivoKEY");
    Caja("txtClave")->setText(clave);
  }
  QString originales_;
  // A QPointer turns null when the window is destroyed by other means, so the deletes in Abrir and
  // TearDown cannot hit a freed window, and a test can ask whether it is still there.
  QPointer<frmConfiguracionFolios> v;
};

// The numbering as the sales have left it: invoices "A" issued up to 10 and 12 reserved by an
// attempt under way (15 was given back), sales notes "NV" up to 5, receipts "P" up to 7 (a text
// column), credit notes "NC" up to 3; another series' folios do not count.
const char* const kNumeracion =
    "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'CLIENTE', 'XAXX010101000');"
    "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Serie, Folio, Status) VALUES "
    "(1, 1, 'FACTURA', 'A', 10, 'ACTIVO'), (2, 1, 'FACTURA', 'B', 40, 'ACTIVO'), "
    "(3, 1, 'NOTA DE VENTA', 'NV', 5, 'ACTIVO'), (4, 1, 'NOTA DE VENTA', 'NV', 2, 'ACTIVO');"
    "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 4, 'A', 12, 'ENVIADO'), "
    "('FACTURA', 4, 'A', 15, 'DESHECHO');"
    "INSERT INTO Recibos (Id_Factura, Serie, Folio) VALUES (1, 'P', '7');"
    "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio) VALUES (1, 'NC', 3);"
    "UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = 12, SerieNotaDeVenta = 'NV', "
    "UltimoFolioNotaDeVenta = 8, SerieComplementoPago = 'P', UltimoFolioComplementoPago = 7, "
    "SerieNotaCredito = 'NC', UltimoFolioNotaCredito = 3 WHERE Id = 1;";

// Each case starts from the same numbering, edits at most one box, saves, and then checks both the
// messages shown and the stored column. The second check matters for refusals: a correct message
// with a changed counter would still fail.
TEST_F(FoliosVentanaTest, CountersTable) {
  struct Caso {
    const char* que;
    const char* caja;             // the box the user edits (nullptr: none)
    const char* escrito;
    std::vector<Rsp> respuestas;  // after the confirmation, answered Yes
    // A null pointer means nobody else writes during the edit.
    const char* otraConexion;     // run while the window is open
    // Put into the SELECT as a column name, so it must be spelled as in the Folios table.
    const char* columna;
    const char* guardado;
    QStringList mensajes;         // after the confirmation
  };
  // The common ending of the three collision messages. It begins with a space because each case
  // supplies the text up to the closing quote of the series.
  const QString choque12 = QStringLiteral(
      " ya fue emitido o está reservado por un timbrado pendiente, y el siguiente comprobante repetiría un folio. No se "
      "guardó ningún cambio.");
  // For series "A" the floor is 12, the pending reservation, not 10, the last issued: 11 is
  // refused and 20 is accepted, while the undone 15 and the 40 of series "B" do not raise it. For
  // "NV" the counter is 8 and the last issued 5, so 6 and even 5 are permitted, but only after a
  // question naming the next folio, 7 or 6. A counter the user did not touch keeps the other
  // connection's 13; one that was edited, 30 against 13, is refused.
  const Caso casos[] = {
      {"raised", "txtUltimoFolioFactura", "20", {}, nullptr, "UltimoFolioFactura", "20", {}},
      {"leading zeros", "txtUltimoFolioFactura", "00123", {}, nullptr, "UltimoFolioFactura", "123", {}},
      {"below the reserved folio", "txtUltimoFolioFactura", "11", {}, nullptr, "UltimoFolioFactura", "12",
       {QStringLiteral("La última factura no puede quedar en 11: el folio 12 de la serie \"A\"") + choque12}},
      {"below an issued receipt", "txtUltimoFolioComplementoPago", "6", {}, nullptr, "UltimoFolioComplementoPago", "7",
       {QStringLiteral("El último complemento de pago no puede quedar en 6: el folio 7 de la serie \"P\"") + choque12}},
      {"below an issued credit note", "txtUltimoFolioNotaCredito", "0", {}, nullptr, "UltimoFolioNotaCredito", "3",
       {QStringLiteral("La última nota de crédito no puede quedar en 0: el folio 3 de la serie \"NC\"") + choque12}},
      {"lowered, answered yes", "txtUltimoFolioNotaDeVenta", "6", {Rsp::Si}, nullptr, "UltimoFolioNotaDeVenta", "6",
       {QStringLiteral("La última nota de venta baja de 8 a 6: el siguiente comprobante usará el folio 7 de la serie "
                       "\"NV\" (el último emitido es el 5). ¿Confirma bajarlo?")}},
      {"lowered, answered no", "txtUltimoFolioNotaDeVenta", "5", {Rsp::No}, nullptr, "UltimoFolioNotaDeVenta", "8",
       {QStringLiteral("La última nota de venta baja de 8 a 5: el siguiente comprobante usará el folio 6 de la serie "
                       "\"NV\" (el último emitido es el 5). ¿Confirma bajarlo?")}},
      {"unchanged while another clerk issues", nullptr, "", {}, "UPDATE Folios SET UltimoFolioFactura = 13",
       "UltimoFolioFactura", "13", {}},
      {"changed while another clerk issues", "txtUltimoFolioFactura", "30", {},
       "UPDATE Folios SET UltimoFolioFactura = 13", "UltimoFolioFactura", "13",
       {QStringLiteral("Los folios cambiaron mientras se editaban (UltimoFolioFactura): no se guardó ningún cambio. "
                       "Vuelva a cargar los datos e intente de nuevo.")}},
      {"not a number", "txtUltimoFolioFactura", "1e3", {}, nullptr, "UltimoFolioFactura", "12",
       {QStringLiteral("La última factura debe ser un número entero entre 0 y 2147483647.")}},
      {"beyond 32 bits", "txtUltimoFolioFactura", "2147483648", {}, nullptr, "UltimoFolioFactura", "12",
       {QStringLiteral("La última factura debe ser un número entero entre 0 y 2147483647.")}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // The rows are inserted with fixed Ids, so those of the previous case must go first, the
    // dependent tables before Ventas and Clientes. The UPDATE that ends kNumeracion also restores
    // the counters the previous case changed.
    SqlDirecto(RutaBD, QStringLiteral("DELETE FROM IntentosDeTimbrado; DELETE FROM Recibos; DELETE FROM Notas_de_Creditos; "
                                      "DELETE FROM Ventas; DELETE FROM Clientes;") +
                           QString::fromLatin1(kNumeracion));
    // The window has to load between the seeding and the other connection's write. It then holds
    // 12 while the row already says 13, which is the conflict two of the cases need.
    Abrir();
    if (c.caja) Caja(c.caja)->setText(QString::fromLatin1(c.escrito));
    if (c.otraConexion) SqlDirecto(RutaBD, QString::fromLatin1(c.otraConexion));
    // Drops the messages of the previous case, so the comparison below covers this save alone.
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    // Answers are used in the order queued: the Yes above goes to the confirmation, and these go
    // to the question about lowering a counter.
    for (Rsp r : c.respuestas) dialogos->Responder(r);
    Clic("cmdAceptar");
    EXPECT_EQ(dialogos->Textos(), QStringList{kConfirma} + c.mensajes);
    EXPECT_EQ(Directo(QStringLiteral("SELECT %1 FROM Folios WHERE Id = 1").arg(QString::fromLatin1(c.columna))),
              QString::fromLatin1(c.guardado));
  }
}

// The nine cases share one window, so each also shows that the verdict follows the files, password
// and clock of the moment and not those of the case before.
TEST_F(FoliosVentanaTest, CertificateVerdicts) {
  struct Caso {
    const char* que;
    QString cer, key, clave;
    // The time the program is made to believe it is, against which the certificate's expiry is
    // judged.
    QDateTime ahora;
    // Only the two missing-file cases have a title of their own; the others use the system's.
    QString titulo;
    QString mensaje;
  };
  const QDateTime hoy = kAhoraDePrueba;
  // One date serves two purposes: it falls before kEku2019 expires on 17/06/2023 and after kAaa
  // expired on 17/05/2021.
  const QDateTime en2022(QDate(2022, 1, 1), QTime(12, 0));
  const QString o = originales_;
  // A good password keeps its verdict even when there are warnings: expiry and foreign RFC are
  // added as further lines of the same message, in that order. A key that does not match the
  // certificate is reported as such although its password is right, as the later cases with the
  // kEku2019 pair confirm.
  const Caso casos[] = {
      {"right password", o + kActual + ".cer", o + kActual + ".key", "12345678a", hoy, TituloSistema,
       QStringLiteral("La clave privada es correcta")},
      {"wrong password", o + kActual + ".cer", o + kActual + ".key", "12345678b", hoy, TituloSistema,
       QStringLiteral("clave privada incorrecta. Vuelva a intentarlo.")},
      {"key of another certificate", o + kActual + ".cer", o + kEku2019 + ".key", "12345678a", hoy, TituloSistema,
       QStringLiteral("La llave privada no corresponde al certificado 30001000000500003416.")},
      {"expired at the fixed clock", o + kEku2019 + ".cer", o + kEku2019 + ".key", "12345678a", hoy, TituloSistema,
       QStringLiteral("La clave privada es correcta\nEl certificado venció el 17/06/2023: el SAT no acepta comprobantes "
                      "sellados con él.")},
      {"the same one while it was valid", o + kEku2019 + ".cer", o + kEku2019 + ".key", "12345678a", en2022,
       TituloSistema, QStringLiteral("La clave privada es correcta")},
      {"another RFC", o + kAaa + ".cer", o + kAaa + ".key", "12345678a", en2022, TituloSistema,
       QStringLiteral("La clave privada es correcta\nEl certificado venció el 17/05/2021: el SAT no acepta comprobantes "
                      "sellados con él.\nEl certificado pertenece al RFC AAA010101AAA y no al del emisor (EKU9003173C9).")},
      {"no key file", o + kActual + ".cer", o + "falta.key", "12345678a", hoy,
       QStringLiteral("Error en carpeta de archivo KEY"), QStringLiteral("El archivo ") + o + "falta.key" +
                                                             QStringLiteral(" no se encuentra")},
      {"no certificate file", o + "falta.cer", o + kActual + ".key", "12345678a", hoy,
       QStringLiteral("Error en carpeta de archivo CER"), QStringLiteral("El archivo ") + o + "falta.cer" +
                                                             QStringLiteral(" no se encuentra")},
      {"a key where the certificate goes", o + kActual + ".key", o + kActual + ".key", "12345678a", hoy, TituloSistema,
       QStringLiteral("El archivo ") + o + kActual + ".key" + QStringLiteral(" no es un certificado válido")},
  };
  Abrir();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // The time is captured by value, so the stored function does not refer back into the table of
    // cases.
    FijarReloj([t = c.ahora] { return t; });
    Elegir(c.cer, c.key, c.clave);
    // Clears after choosing and before testing, so that only the message of the test button is
    // counted.
    dialogos->Limpiar();
    Clic("cmdProbarLlave");
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, c.titulo);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, c.mensaje);
  }
  // Nothing was stored by testing.
  EXPECT_EQ(Directo(QStringLiteral("SELECT Archivo_Cer || '|' || Archivo_Key || '|' || clave FROM Folios")),
            QStringLiteral("||"));
  // What the certificate says, shown beside the files.
  FijarReloj([] { return kAhoraDePrueba; });
  // The password is left empty on purpose: the description comes from the certificate alone.
  // Choosing the files again also replaces the last case, where a key stood in the certificate's
  // place.
  Elegir(originales_ + kActual + ".cer", originales_ + kActual + ".key", QString());
  EXPECT_EQ(Control<QLabel>(*v, QStringLiteral("lblCertificado"))->text(),
            QStringLiteral("Certificado Nº 30001000000500003416 · RFC EKU9003173C9 · vigente del 18/05/2023 al 18/05/2027"));
  // Saves a picture of the window only when the variable names a folder; an ordinary run skips
  // this, and nothing is checked here.
  if (const QByteArray capturas = qgetenv("QUENTA_CAPTURAS"); !capturas.isEmpty())
    v->grab().save(QString::fromLocal8Bit(capturas) + QStringLiteral("/frmConfiguracionFolios.png"));
}

// Follows one pair through its life: refused with a wrong password, saved with the right one,
// inspected on disk and in the database, and finally used again after the user's own files are
// gone.
TEST_F(FoliosVentanaTest, ASavedPairIsCopiedPrivatelyAndThePasswordIsNotStoredInClear) {
  const QString clave = QStringLiteral("12345678a");
  Abrir();
  // A wrong password is not saved.
  Elegir(originales_ + kActual + ".cer", originales_ + kActual + ".key", QStringLiteral("otra"));
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{kConfirma, QStringLiteral("clave privada incorrecta. Vuelva a intentarlo.")}));
  EXPECT_EQ(Directo(QStringLiteral("SELECT Archivo_Cer FROM Folios")), QString());

  // Only the password is typed again, because the refused save leaves the chosen paths in their
  // boxes.
  Caja("txtClave")->setText(clave);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), QStringList{kConfirma});
  const QString almacen = Certificados::CarpetaAlmacen();
  const QString cer = almacen + u'/' + kActual + QStringLiteral(".cer");
  const QString key = almacen + u'/' + kActual + QStringLiteral(".key");
  EXPECT_EQ(Directo(QStringLiteral("SELECT Archivo_Cer FROM Folios")), cer);
  EXPECT_EQ(Directo(QStringLiteral("SELECT Archivo_Key FROM Folios")), key);
  // After the save the box shows the private copy, so a later test or save from this window no
  // longer depends on the user's folder.
  EXPECT_EQ(Caja("txtArchivo_Cer")->text(), cer);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(almacen).constData(), &st), 0);
  // The mask removes the file type bits that st_mode also carries, leaving the permissions: the
  // folder is open to its owner only, and the copies below can be read and written by the owner
  // only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const QString& copia : {cer, key}) {
    ASSERT_EQ(::stat(QFile::encodeName(copia).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // The copy is compared byte for byte, so the key is stored as the user supplied it.
  QFile original(originales_ + kActual + ".key"), copia(key);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), original.readAll());

  // The password: encrypted in the row, nowhere in the database file's bytes, back as typed.
  GestorBD->CerrarConexion();
  QByteArray bytes;
  // SQLite may hold recent writes in a side file and not in the main one, so all three are
  // searched. A side file that does not exist fails to open and is skipped.
  for (const QString& archivo : {RutaBD, RutaBD + QStringLiteral("-wal"), RutaBD + QStringLiteral("-journal")}) {
    QFile bd(archivo);
    if (bd.open(QIODevice::ReadOnly)) bytes += bd.readAll();
  }
  // The row is in the bytes (its key path is), its password is not.
  EXPECT_TRUE(bytes.contains(QFile::encodeName(key)));
  // Searching for UTF-8 bytes is meaningful because the path was just found in that same form.
  EXPECT_FALSE(bytes.contains(clave.toUtf8()));
  EXPECT_TRUE(Directo(QStringLiteral("SELECT clave FROM Folios")).startsWith(QStringLiteral("AES256GCM:")));
  // A record loaded on its own, apart from the window, must decrypt the password to what was
  // typed.
  Folios f;
  ASSERT_TRUE(f.Cargar(1));
  EXPECT_EQ(f.Clave(), clave);

  // With the user's files gone the window still tests the stored pair.
  ASSERT_TRUE(QDir(originales_).removeRecursively());
  // A new window has to fill its boxes from the row, so the password seen next has been through
  // encryption and back.
  Abrir();
  EXPECT_EQ(Caja("txtClave")->text(), clave);
  dialogos->Limpiar();
  Clic("cmdProbarLlave");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La clave privada es correcta")});
}

// Keeps the files and the password the same and changes only the library, so any difference in the
// answer comes from the library.
TEST_F(FoliosVentanaTest, TheKeyTestIsTheLibrarysAnswer) {
  FijarReloj([] { return kAhoraDePrueba; });
  Abrir();
  const QString key = originales_ + kActual + ".key";
  Elegir(originales_ + kActual + ".cer", key, QStringLiteral("12345678a"));
  // A stand-in that opens no key: the right password is refused all the same, since the library
  // is the one that must open the key to seal with it.
  const QString registro = Datos() + QStringLiteral("/registro.txt");
  qputenv("SELVAR_FALSA_REGISTRO", QFile::encodeName(registro));
  qputenv("SELVAR_FALSA_CODIGO", "0");
  Selvar::EstablecerBiblioteca(QStringLiteral(SELVAR_FALSA));
  dialogos->Limpiar();
  Clic("cmdProbarLlave");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("clave privada incorrecta. Vuelva a intentarlo.")});
  QFile f(registro);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The record is split into lines and one must match whole: function name, key path and password.
  // This shows that the window passed on exactly what was chosen and typed.
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).split(u'\n').contains(QStringLiteral("PruebaClaveDeLlavePrivada|") + key +
                                                                   QStringLiteral("|12345678a")));
  // One that opens it: correct.
  qputenv("SELVAR_FALSA_CODIGO", "1");
  // Nothing but the answer code has changed since the refusal, so a correct verdict now means the
  // library is asked again at each click.
  dialogos->Limpiar();
  Clic("cmdProbarLlave");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La clave privada es correcta")});
  // Environment variables belong to the process, not to the fixture, so they are removed here.
  qunsetenv("SELVAR_FALSA_REGISTRO");
  qunsetenv("SELVAR_FALSA_CODIGO");
  // No library: the reason, never a verdict on the password.
  const QString falta = Datos() + QStringLiteral("/no-existe.so");
  Selvar::EstablecerBiblioteca(falta);
  dialogos->Limpiar();
  Clic("cmdProbarLlave");
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  // The icon separates a failure to ask from a wrong password, and the text must name the path
  // that could not be loaded.
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.contains(falta)) << dialogos->Mostrados()[0].texto.toStdString();
}

// "Aceptar" tests a new pair as "Verificar clave privada" does, through the library: a password the
// library does not open the key with is never saved, even when the key opens elsewhere. The two
// paths may be typed; a typed path where no file is says so and saves nothing.
TEST_F(FoliosVentanaTest, TheSaveAsksTheLibraryAndTakesTypedPaths) {
  // Fixes the clock inside the validity of kActual, so no expiry line can mix with the messages
  // compared below.
  FijarReloj([] { return kAhoraDePrueba; });
  Abrir();
  for (const char* n : {"txtArchivo_Cer", "txtArchivo_Key"}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(Caja(n)->isReadOnly()) << "a path can be typed";
  }
  const QString cer = originales_ + kActual + ".cer", key = originales_ + kActual + ".key";
  // One complete save: it answers Yes to the confirmation only and returns the messages. A save
  // that asked anything more would show up as an extra text.
  auto aceptar = [&] {
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Clic("cmdAceptar");
    return dialogos->Textos();
  };
  // Joins both paths with a bar, so a bar alone means that neither column was filled.
  auto guardado = [&] { return Directo(QStringLiteral("SELECT Archivo_Cer || '|' || Archivo_Key FROM Folios")); };

  // Typed paths, one of them to nothing.
  Caja("txtArchivo_Cer")->setText(originales_ + QStringLiteral("no-esta.cer"));
  // The key exists and the password is right, which leaves the missing certificate as the only
  // reason to refuse.
  Caja("txtArchivo_Key")->setText(key);
  Caja("txtClave")->setText(QStringLiteral("12345678a"));
  EXPECT_EQ(aceptar(), (QStringList{kConfirma, QStringLiteral("El archivo ") + originales_ +
                                                   QStringLiteral("no-esta.cer no se encuentra")}));
  EXPECT_EQ(dialogos->Mostrados().back().titulo, QStringLiteral("Error en carpeta de archivo CER"));
  EXPECT_EQ(guardado(), QStringLiteral("|"));

  // The right password, refused by a library that opens no key: not saved.
  const QString registro = Datos() + QStringLiteral("/registro.txt");
  qputenv("SELVAR_FALSA_REGISTRO", QFile::encodeName(registro));
  qputenv("SELVAR_FALSA_CODIGO", "0");
  Selvar::EstablecerBiblioteca(QStringLiteral(SELVAR_FALSA));
  // Only the certificate's path is corrected; the key and the password are still those typed for
  // the previous attempt.
  Caja("txtArchivo_Cer")->setText(cer);
  EXPECT_EQ(aceptar(), (QStringList{kConfirma, QStringLiteral("clave privada incorrecta. Vuelva a intentarlo.")}));
  EXPECT_EQ(guardado(), QStringLiteral("|"));
  QFile f(registro);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).split(u'\n').contains(QStringLiteral("PruebaClaveDeLlavePrivada|") + key +
                                                                   QStringLiteral("|12345678a")));
  // Closed so that the record can be deleted and the same QFile opened again on a new one.
  f.close();

  // The library opens it: saved, as the private copies, with no message after the confirmation.
  qputenv("SELVAR_FALSA_CODIGO", "1");
  // Without this, the line left by the refused attempt would satisfy the check below even if the
  // save never called the library.
  QFile::remove(registro);
  EXPECT_EQ(aceptar(), QStringList{kConfirma});
  const QString almacen = Certificados::CarpetaAlmacen();
  EXPECT_EQ(guardado(), almacen + u'/' + kActual + QStringLiteral(".cer|") + almacen + u'/' + kActual +
                            QStringLiteral(".key"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The recorded path is the user's own file, so the library was asked about the original key and
  // not about the private copy.
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("PruebaClaveDeLlavePrivada|") + key))
      << "the save asked the library";
  qunsetenv("SELVAR_FALSA_REGISTRO");
  qunsetenv("SELVAR_FALSA_CODIGO");
}

// The library is switched after the window is open, so the version shown must come from the one in
// place at the click, not from one read when the window was built.
TEST_F(FoliosVentanaTest, TheVersionIsTheOneTheLoadedLibraryReports) {
  Abrir();
  Selvar::EstablecerBiblioteca(QStringLiteral(SELVAR_FALSA));
  Clic("Command2");
  // The stand-in reports "Selvar falsa".
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral(" falsa")});
  dialogos->Limpiar();
  const QString falta = Datos() + QStringLiteral("/no-existe.so");
  Selvar::EstablecerBiblioteca(falta);
  Clic("Command2");
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.contains(falta)) << dialogos->Mostrados()[0].texto.toStdString();
}

TEST_F(FoliosVentanaTest, WithoutTheRightNothingIsReadOrTested) {
  // The series is given a value so that an empty box further down proves the row was not read, not
  // merely that it had nothing to show.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Usuarios SET Admin_Setup = 0 WHERE Id = 1; UPDATE Folios SET SerieFactura = 'A'"));
  // The user was loaded in SetUp with the right still granted; without loading it again the change
  // to the row would go unnoticed.
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  Abrir();
  // Gives a close that was queued while opening another chance to run before the window's state is
  // checked.
  QApplication::processEvents();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No tiene privilegios de usuario para realizar esta operación")});
  // The window may have been destroyed or just hidden; either is accepted, and the box is examined
  // only if the window still exists.
  EXPECT_TRUE(v.isNull() || !v->isVisible());
  if (v) {
    EXPECT_EQ(Caja("txtSerieFactura")->text(), QString());
  }
}

} // namespace
