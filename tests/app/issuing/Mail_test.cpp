// Mail through a real SMTP server on loopback (aiosmtpd): what arrives is read back and decoded by
// Python's e-mail package; failures show the sender's messages.
#include "../support/EntornoPrueba.h"
#include "../support/ServidorSmtpPrueba.h"

#include "core/Ajustes.h"
#include "issuing/Mail.h"

#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <memory>
#include <utility>
#include <vector>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The server is started with this password and AjustesBase writes the same one, so a case fails
// its login only by overriding Clave.
const QString kClave = QStringLiteral("Cl4ve de prueba!");  // 16 characters
const QString kCuenta = QStringLiteral("facturas@emisor.mx");

// Tests against one shared server. Its counts run on from test to test, so the fixture remembers
// where they stood and the tests look only at what was added since; the database and the settings
// are set again before each test.
class Correo : public EntornoPrueba {
protected:
  static void SetUpTestSuite() {
    AsegurarAplicacion();
    servidor = std::make_unique<ServidorSmtpPrueba>(kClave);
  }
  // Destroyed here rather than with the other static objects at program exit, so the server ends
  // with its suite.
  static void TearDownTestSuite() { servidor.reset(); }

  // The order matters: Emisor writes through ruta, so the database must be open first, and
  // AjustesBase comes last because it takes the counts the test starts from. Without a server the
  // fatal assertion ends SetUp and the test body is not run.
  void SetUp() override {
    EntornoPrueba::SetUp();
    ASSERT_TRUE(servidor->Activo()) << "no arrancó el servidor SMTP de prueba";
    ruta = AbrirBaseDePrueba();
    Emisor(QStringLiteral("ventas@emisor.mx"));
    AjustesBase();
  }

  using Cambios = std::vector<std::pair<const char*, QString>>;

  // The account of the verified STARTTLS server with `cambios` over it, written at once (each
  // write of the settings file syncs it); counts start again.
  void AjustesBase(const Cambios& cambios = {}) {
    Ajustes::Leer(QStringLiteral("Correo/Servidor"));  // the file exists, private, with its defaults
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    const Cambios base{{"Servidor", QStringLiteral("127.0.0.1")},
                       {"Puerto", QString::number(servidor->puertoTls)},
                       {"Cuenta", kCuenta},
                       {"Clave", kClave},
                       {"CABundle", servidor->Certificado()},
                       {"VerificarCertificado", QStringLiteral("1")},
                       // Bounds only a fault reaches, however busy the machine; the silent
                       // server's test sets a short one of its own.
                       {"SegundosConexion", QStringLiteral("30")},
                       {"SegundosTotal", QStringLiteral("60")}};
    // The base goes first, so a change with the same key replaces it: a case giving Puerto as
    // puertoRechazo overwrites puertoTls, and the other keys keep the working account.
    for (const auto* lista : {&base, &cambios})
      for (const auto& [clave, valor] : *lista) ini.setValue(QStringLiteral("Correo/") + QLatin1String(clave), valor);
    // The status is asked after the sync, since a write error shows only once the file is really
    // written.
    ini.sync();
    ASSERT_EQ(ini.status(), QSettings::NoError);
    // Taken after the settings are in place and before the case sends. A loop that calls this for
    // each case can therefore expect exactly one dialog and compare the new mails with zero.
    recibidosAntes = servidor->Recibidos();
    autenticacionesAntes = static_cast<int>(servidor->Autenticaciones().size());
    dialogos->Limpiar();
  }

  // Writes straight into row 1 of Empresa, so a test can also leave there an address of blanks
  // only.
  void Emisor(const QString& email) {
    SqlDirecto(ruta, QStringLiteral("UPDATE Empresa SET email = '%1' WHERE Id = 1").arg(email));
  }
  int Nuevos() const { return servidor->Recibidos() - recibidosAntes; }
  // The log from the remembered position on: with 3 entries before, mid(3) starts at the fourth,
  // and the list is empty when nobody tried to log in.
  QStringList NuevasAutenticaciones() const { return servidor->Autenticaciones().mid(autenticacionesAntes); }
  // The QFile closes as the function returns, so the data is flushed before the caller hands the
  // path to the mailer.
  QString ArchivoDePrueba(const QString& nombre, const QByteArray& datos) {
    const QString archivo = Datos() + QLatin1Char('/') + nombre;
    QFile f(archivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
    return archivo;
  }

  static std::unique_ptr<ServidorSmtpPrueba> servidor;
  QString ruta;
  int recibidosAntes = 0;
  int autenticacionesAntes = 0;
};
std::unique_ptr<ServidorSmtpPrueba> Correo::servidor;

TEST_F(Correo, MessageAndAttachmentsArriveByteExactOverVerifiedStartTls) {
  QByteArray binario;
  // Every byte value from 0 to 255 goes through three times, then 0 to 231 once more. Zeros, lone
  // CR and LF and bytes above 127 would each show a transfer that treats the attachment as text.
  for (int i = 0; i < 1000; ++i) binario += static_cast<char>(i % 256);
  const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfdi Nombre=\"Peña\"/>\n";
  const QString pdf = ArchivoDePrueba(QStringLiteral("FACTURAA00000001.pdf"), binario);
  const QString archivoXml = ArchivoDePrueba(QStringLiteral("Factura_A00000001.xml"), xml);
  // Long lines, "=" signs, a final blank, a lone LF and accented letters.
  const QString cuerpo = QStringLiteral("Canción ÚNICA, pingüino ¿sí? ñandú\r\nlínea = 1 ") + QString(100, u'x') +
                         QStringLiteral(" \r\n\r\nfin\nsin CR al final ");
  // The forty ü take 80 bytes in UTF-8, more than one encoded word can hold, so the subject has to
  // be split without cutting a letter in two.
  const QString asunto = QStringLiteral("Factura A00000001 de Peña ¿Ñandú? ") + QString(40, u'ü');

  // The recipients are parted by a semicolon and by a comma, with and without a blank after it;
  // the attachments by a semicolon. Zero is the code of a mail that was sent.
  EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx; DOS@Cliente.MX,tres@x.com"), asunto, cuerpo,
                         pdf + QLatin1Char(';') + archivoXml),
            0);

  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, QStringLiteral("Mail enviado"));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
  ASSERT_EQ(Nuevos(), 1);
  // The server numbers its messages from 1, so the count is also the number of the one that just
  // arrived.
  const int n = servidor->Recibidos();
  const QJsonObject sobre = servidor->Sobre(n);
  EXPECT_EQ(sobre[u"remitente"].toString(), kCuenta);
  // The envelope has one entry for each address, in the order typed and with its capitals kept;
  // the To header below joins the same three with a comma and a blank.
  EXPECT_EQ(sobre[u"destinatarios"].toArray(),
            QJsonArray({QStringLiteral("uno@cliente.mx"), QStringLiteral("DOS@Cliente.MX"), QStringLiteral("tres@x.com")}));
  EXPECT_EQ(sobre[u"usuario"].toString(), kCuenta);
  EXPECT_TRUE(sobre[u"tls"].toBool());
  const QJsonObject encabezados = sobre[u"encabezados"].toObject();
  EXPECT_EQ(encabezados[u"Subject"].toString(), asunto) << "the subject keeps its accents";
  EXPECT_TRUE(servidor->Archivo(n, QStringLiteral("mensaje.eml")).contains("Subject: =?UTF-8?B?"))
      << "sent as encoded words, never as raw 8-bit";
  EXPECT_EQ(encabezados[u"From"].toString(), kCuenta);
  EXPECT_EQ(encabezados[u"To"].toString(), QStringLiteral("uno@cliente.mx, DOS@Cliente.MX, tres@x.com"));
  // Both sides are compared as moments in time, so the offset written in the header does not
  // matter.
  EXPECT_EQ(QDateTime::fromString(encabezados[u"Date"].toString(), Qt::RFC2822Date), kAhoraDePrueba);

  // The body arrives as typed, accents included.
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("cuerpo.bin")), cuerpo.toUtf8());
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("adjunto-1.bin")), binario);
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("adjunto-2.bin")), xml);
  const QJsonArray partes = sobre[u"partes"].toArray();
  // The text comes first and the attachments follow in the order of the list. A fatal check,
  // because the lines below index all three parts.
  ASSERT_EQ(partes.size(), 3);
  EXPECT_EQ(partes[0][u"tipo"].toString(), QStringLiteral("text/plain"));
  EXPECT_EQ(partes[0][u"charset"].toString(), QStringLiteral("utf-8"));
  EXPECT_EQ(partes[1][u"nombre"].toString(), QStringLiteral("FACTURAA00000001.pdf"));
  EXPECT_EQ(partes[1][u"tipo"].toString(), QStringLiteral("application/pdf"));
  EXPECT_EQ(partes[2][u"nombre"].toString(), QStringLiteral("Factura_A00000001.xml"));
  EXPECT_FALSE(servidor->Archivo(n, QStringLiteral("mensaje.eml")).contains(kClave.toUtf8()));
}

// A list of blanks counts as no attachment at all. It must not be taken for a file name, which
// would end in the code 3 of a file that can't be read.
TEST_F(Correo, BlankAttachmentListSendsTheTextAlone) {
  EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx"), QStringLiteral("Resumen"), QStringLiteral("Hola"),
                         QStringLiteral("   ")),
            0);
  ASSERT_EQ(Nuevos(), 1);
  const int n = servidor->Recibidos();
  EXPECT_EQ(servidor->Sobre(n)[u"partes"].toArray().size(), 1);
  EXPECT_EQ(servidor->Archivo(n, QStringLiteral("cuerpo.bin")), QByteArray("Hola"));
}

// The mail settings are complete here, so the issuer's blank address alone stops the mail. It is
// found before any login, as the empty list of authentications shows.
TEST_F(Correo, IssuerWithoutEmailSendsNothing) {
  Emisor(QStringLiteral("   "));
  EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx"), QStringLiteral("a"), QStringLiteral("b"), QString()),
            kCorreoSinEmisor);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("Para hacer envíos por mail debe ingresar su correo desde la opción 'Archivo/Datos Fiscales'"));
  EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Informacion);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
  EXPECT_EQ(Nuevos(), 0);
  EXPECT_TRUE(NuevasAutenticaciones().isEmpty());
}

// A settings file without a server or a sending account (as a new installation has it): the user
// is told that no mail account is set up and where to set it, and nothing goes out.
TEST_F(Correo, NoAccountSetUpSaysWhereToSetIt) {
  // The text names the settings file by its full path, which differs from run to run, so it is put
  // together here from Ajustes::Archivo().
  const QString esperado =
      QStringLiteral("No hay una cuenta de correo configurada para enviar mails.\nEscriba el servidor (Servidor), el "
                     "puerto (Puerto), la cuenta (Cuenta) y su clave (Clave) en la sección [Correo] del archivo ") +
      Ajustes::Archivo() + QStringLiteral(" y vuelva a intentarlo.");
  const struct {
    const char* caso;
    Cambios cambios;
  } casos[] = {{"sin servidor", {{"Servidor", QString()}}},
               {"servidor en blanco", {{"Servidor", QStringLiteral("   ")}}},
               {"sin cuenta", {{"Cuenta", QString()}}}};
  // Each case spoils one key of an account that otherwise works. A server of blanks only must be
  // treated like a missing one, not tried as a host name.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    AjustesBase(c.cambios);
    EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx"), QStringLiteral("a"), QStringLiteral("b"), QString()),
              kCorreoSinCuenta);
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, esperado);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
    EXPECT_EQ(Nuevos(), 0);
    EXPECT_TRUE(NuevasAutenticaciones().isEmpty());
  }
}

TEST_F(Correo, FailuresShowTheirMessageAndDeliverNothing) {
  // The authentications tell how far each session came. An empty list means that it ended before
  // the login; "mal" that the password was refused; "ok" that the refusal came later, over the
  // sender or a recipient. In "destinatario rechazado" one of the two addresses is good, yet
  // nothing may be delivered to it either.
  const struct {
    const char* caso;
    Cambios cambios;
    QString destinatarios;
    QString adjuntos;
    int codigo;
    QString mensaje;
    QStringList autenticaciones;  // AUTH attempts the server saw
  } casos[] = {
      {"servidor apagado", {{"Puerto", QString::number(ServidorSmtpPrueba::PuertoLibre())}},
       QStringLiteral("uno@cliente.mx"), {}, 1, QStringLiteral("No se puede conectar al socket SMTP."), {}},
      {"destinatario rechazado", {}, QStringLiteral("uno@cliente.mx;rechazado@cliente.mx"), {}, 4002,
       QStringLiteral("Error enviando datos"), {QStringLiteral("PLAIN facturas@emisor.mx ok")}},
      {"remitente rechazado", {{"Cuenta", QStringLiteral("bloqueado@emisor.mx")}},
       QStringLiteral("uno@cliente.mx"), {}, 2,
       QStringLiteral("El server rechaza la conexión. Rechaza la conexión del usuario bloqueado@emisor.mx"),
       {QStringLiteral("PLAIN bloqueado@emisor.mx ok")}},
      {"contraseña equivocada", {{"Clave", QStringLiteral("otra clave")}},
       QStringLiteral("uno@cliente.mx"), {}, 12,
       QStringLiteral("Server mal configurado o usuario no válido para el server. facturas@emisor.mx"),
       {QStringLiteral("PLAIN facturas@emisor.mx mal")}},
      {"saludo de rechazo", {{"Puerto", QString::number(servidor->puertoRechazo)}},
       QStringLiteral("uno@cliente.mx"), {}, 4017, QStringLiteral("El servidor de mail rechaza la conexión"), {}},
      {"adjunto inexistente", {}, QStringLiteral("uno@cliente.mx"), QStringLiteral("/no/existe/Factura.pdf"), 3,
       QStringLiteral("Error leyendo el archivo"), {}},
      // The password never travels in clear: a server without STARTTLS gets no AUTH.
      {"servidor sin STARTTLS", {{"Puerto", QString::number(servidor->puertoPlano)}},
       QStringLiteral("uno@cliente.mx"), {}, 64, QStringLiteral("Error en el envío del mail. Nº  64"), {}},
      // libcurl would report success for a session that delivers to nobody.
      {"sin destinatarios", {}, QStringLiteral(" ; , "), {}, 4002, QStringLiteral("Error enviando datos"), {}},
      // The system's store does not know the test certificate.
      {"certificado no verificable", {{"CABundle", QString()}}, QStringLiteral("uno@cliente.mx"), {}, 60,
       QStringLiteral("Error en el envío del mail. Nº  60"), {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    AjustesBase(c.cambios);
    EXPECT_EQ(EnviarCorreo(c.destinatarios, QStringLiteral("Asunto"), QStringLiteral("Cuerpo"), c.adjuntos), c.codigo);
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    // Codes without a text of their own, such as 64 and 60, appear by number in a general message.
    // A number that is not negative has a blank in the place of the minus sign, hence the two
    // blanks before 64.
    EXPECT_EQ(dialogos->Mostrados()[0].texto, c.mensaje);
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
    EXPECT_EQ(dialogos->Mostrados()[0].titulo, TituloSistema);
    // Checked in every case, also where the login succeeded: a code other than zero must mean that
    // nobody got the mail.
    EXPECT_EQ(Nuevos(), 0);
    EXPECT_EQ(NuevasAutenticaciones(), c.autenticaciones);
  }
}

TEST_F(Correo, VerificationCanBeTurnedOff) {
  // The same missing bundle gives code 60 in the failure table. Here only the check of the
  // certificate is dropped: the mail goes out and the session is still encrypted.
  AjustesBase({{"CABundle", QString()}, {"VerificarCertificado", QStringLiteral("0")}});
  EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx"), QStringLiteral("a"), QStringLiteral("b"), QString()), 0);
  EXPECT_EQ(Nuevos(), 1);
  EXPECT_TRUE(servidor->Sobre(servidor->Recibidos())[u"tls"].toBool());
}

TEST_F(Correo, SilentServerTimesOut) {
  // The limit takes fractions of a second, so this test waits about 0.3 seconds and not the 60 of
  // the base.
  AjustesBase({{"Puerto", QString::number(servidor->puertoMudo)}, {"SegundosTotal", QStringLiteral("0.3")}});
  EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx"), QStringLiteral("a"), QStringLiteral("b"), QString()), 4015);
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto,
            QStringLiteral("Imposible conectar con el mailserver (timed out winsock.dll) 127.0.0.1"));
}

TEST_F(Correo, PasswordTypedInClearIsStoredEncrypted) {
  // As an administrator types it into the settings file.
  AjustesBase({{"Clave", QStringLiteral("PENDIENTE")}});
  QFile ini(Ajustes::Archivo());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  QByteArray texto = ini.readAll();
  ini.close();
  // The line is looked for with both its line breaks, so the replacement below surely finds the
  // whole line. A silent miss would leave the placeholder as the password.
  ASSERT_TRUE(texto.contains("\nClave=PENDIENTE\n"));
  // Replaced as bytes and not through QSettings, which could write the value in another form than
  // someone typing it.
  texto.replace("\nClave=PENDIENTE\n", "\nClave=" + kClave.toUtf8() + "\n");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(texto);
  ini.close();
  // Reading the setting returns it as stored and encrypts nothing; the change to the encrypted
  // form is left to the sending.
  ASSERT_EQ(Ajustes::Leer(QStringLiteral("Correo/Clave")), kClave);

  // The first round sends with the clear password and must leave it encrypted. The second starts
  // from the encrypted value, so it succeeds only if that is turned back into the password the
  // server knows.
  for (int vez = 0; vez < 2; ++vez) {
    EXPECT_EQ(EnviarCorreo(QStringLiteral("uno@cliente.mx"), QStringLiteral("a"), QStringLiteral("b"), QString()), 0);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray guardado = ini.readAll();
    ini.close();
    EXPECT_FALSE(guardado.contains(kClave.toUtf8()));
    EXPECT_TRUE(Ajustes::Leer(QStringLiteral("Correo/Clave")).startsWith(QLatin1String("AES256GCM:")));
  }
  EXPECT_EQ(Nuevos(), 2);
}

// Needs no server: the codes are handed straight to the function that shows them. Code 13 must
// show nothing, and -7 puts its minus sign where 99 has a blank.
TEST(ResultadoDeCorreo, CodesOutsideTheTable) {
  MensajesGuion guion;
  MensajesGuion* dialogos = &guion;
  const struct {
    int codigo;
    const char* mensaje;  // nullptr: no message
  } casos[] = {
      {13, nullptr},
      {99, "Error en el envío del mail. Nº  99"},
      {-7, "Error en el envío del mail. Nº -7"},
  };
  for (const auto& c : casos) {
    dialogos->Limpiar();
    MostrarResultadoDeCorreo(c.codigo, kCuenta, QStringLiteral("127.0.0.1"));
    if (!c.mensaje) {
      EXPECT_TRUE(dialogos->Mostrados().empty()) << c.codigo;
      continue;
    }
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, QString::fromUtf8(c.mensaje));
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
  }
}

// The last part needs two letters or more and takes no digits. Nothing is trimmed, so a blank at
// the end makes the address invalid, and so does a final newline, which a pattern closed by a
// plain $ would let through. Letters outside ASCII and the plus sign are refused too.
TEST(ValidarEmail, AcceptedForms) {
  const struct {
    const char* direccion;
    bool valida;
  } casos[] = {
      {"ventas@emisor.mx", true},
      {"juan.perez_2-b@mail.empresa.com.mx", true},
      {"Ventas@Emisor.MX", true},         // capitals
      {"info@empresa.online", true},      // long final part
      {"a@b.co", true},
      {"ventas@emisor.m", false},          // one letter
      {"ventas@emisor.m1", false},
      {"ven tas@emisor.mx", false},
      {"ventas@emisor.mx ", false},
      {"ventas@emisor.mx\n", false},
      {"ventasemisor.mx", false},
      {"ventas@@emisor.mx", false},
      {"@emisor.mx", false},
      {"ventas@.mx", false},
      {"ventas+x@emisor.mx", false},
      {"peña@emisor.mx", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarEmail(QString::fromUtf8(c.direccion)), c.valida) << c.direccion;
}

// The twelve are the five vowels with an acute accent and the ñ, each small and capital. The ü,
// the grave accents and the ç stay, so "pingüino" comes back unchanged.
TEST(QuitarAcentos, MapsOnlyTheTwelveLetters) {
  const struct {
    const char* de;
    const char* a;
  } casos[] = {
      {"Canción ÚNICA", "Cancion UNICA"},
      {"pingüino", "pingüino"},
      {"áéíóúñÁÉÍÓÚÑ", "aeiounAEIOUN"},
      {"¿Año? ¡Sí! àèÀ Ü ç", "¿Ano? ¡Si! àèÀ Ü ç"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(QuitarAcentos(QString::fromUtf8(c.de)), QString::fromUtf8(c.a)) << c.de;
}

} // namespace
