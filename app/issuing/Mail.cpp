/*
 * Sends one message through the account set under "Correo/..." and shows the outcome in a dialog.
 * EnviarCorreo splits the recipient and attachment lists, checks the issuer's address, then the
 * account, and only after both calls Smtp::Enviar, whose code goes to MostrarResultadoDeCorreo.
 * The account is assembled anew for each mail by CuentaDeCorreo, which replaces unusable numbers
 * with defaults, so a bad port or time-out does not stop the sending.
 */
#include "issuing/Mail.h"

#include "core/Ajustes.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "masterdata/Empresa.h"
#include "platform/Secreto.h"
#include "platform/Smtp.h"
#include "records/Folios.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// The busy pointer while the mail goes out (only where there is a screen).
class PunteroOcupado {
public:
  // The cast gives null both without an application object and with a plain QCoreApplication;
  // activo_ then stays false and no cursor is pushed or popped.
  PunteroOcupado() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    activo_ = true;
  }
  ~PunteroOcupado() { Restaurar(); }
  // Qt keeps override cursors on a stack, so each push needs exactly one pop. Clearing activo_
  // lets EnviarCorreo restore early without the destructor popping a cursor that belongs to other
  // code.
  void Restaurar() {
    if (activo_) QGuiApplication::restoreOverrideCursor();
    activo_ = false;
  }

private:
  bool activo_ = false;
};

// The account's password. A clear value typed into the settings file is stored back encrypted.
QString ClaveDeCorreo() {
  const QString clave = QStringLiteral("Correo/Clave");
  const std::string valor = Ajustes::Leer(clave).toStdString();
  if (valor.empty()) return {};
  const std::string llave = QFile::encodeName(RutaLlaveDeSecretos()).toStdString();
  if (selvar::EsSecretoCifrado(valor)) {
    // A value the key cannot open gives an empty password; the encrypted text itself is not handed
    // on as if it were one.
    const std::optional<std::string> claro = selvar::DescifrarSecreto(valor, llave);
    return claro ? QString::fromStdString(*claro) : QString();
  }
  try {
    // Once this succeeds the setting holds the encrypted form, so later calls take the branch
    // above. The clear text read at the start is still what this call returns.
    Ajustes::Escribir(clave, QString::fromStdString(selvar::CifrarSecreto(valor, llave)));
  } catch (const std::exception&) {
    // the key cannot be made: the clear value still serves this mail
  }
  return QString::fromStdString(valor);
}

// Reads a positive whole number. Blank, unparsable, zero, negative or too large values fall back
// to defecto and are not clamped: with the port's limits, "465" gives 465 but "70000" gives 2525,
// not 65535.
long Entero(const QString& clave, long defecto, long maximo) {
  bool ok = false;
  const long n = Ajustes::Leer(clave).trimmed().toLong(&ok);
  return ok && n > 0 && n <= maximo ? n : defecto;
}

// A time-out setting in seconds (decimals allowed) as milliseconds.
long Milisegundos(const QString& clave, double defecto, double maximo) {
  bool ok = false;
  const double s = Ajustes::Leer(clave).trimmed().toDouble(&ok);
  return static_cast<long>((ok && s > 0 && s <= maximo ? s : defecto) * 1000);
}

Smtp::Cuenta CuentaDeCorreo() {
  Smtp::Cuenta c;
  c.servidor = Ajustes::Leer(QStringLiteral("Correo/Servidor")).trimmed();
  c.puerto = static_cast<int>(Entero(QStringLiteral("Correo/Puerto"), 2525, 65535));
  c.usuario = Ajustes::Leer(QStringLiteral("Correo/Cuenta")).trimmed();
  c.clave = ClaveDeCorreo();
  const QString verificar = Ajustes::Leer(QStringLiteral("Correo/VerificarCertificado")).trimmed().toLower();
  // Verification is switched off only by these three words, in upper or lower case; a blank or
  // misspelt setting leaves it on.
  c.verificarCertificado = verificar != QLatin1String("0") && verificar != QLatin1String("no") &&
                           verificar != QLatin1String("false");
  c.caBundle = Ajustes::Leer(QStringLiteral("Correo/CABundle")).trimmed();
  c.milisegundosConexion = Milisegundos(QStringLiteral("Correo/SegundosConexion"), 15, 600);
  c.milisegundosTotal = Milisegundos(QStringLiteral("Correo/SegundosTotal"), 120, 3600);
  return c;
}

// The pieces of a list separated by ";" or ",", trimmed, empty ones left out.
QStringList Separar(const QString& lista) {
  QStringList piezas;
  // "uno;, dos;" gives "uno" and "dos". Either separator cuts wherever it stands, so an attachment
  // path must contain neither.
  for (const QString& p : lista.split(QRegularExpression(QStringLiteral("[;,]"))))
    if (!p.trimmed().isEmpty()) piezas << p.trimmed();
  return piezas;
}

} // namespace

bool ValidarEmail(const QString& direccion) {
  // The anchored pattern has to cover the whole string, so surrounding blanks or a second address
  // make it fail; callers trim and split first. Being static, it is built once.
  static const QRegularExpression patron(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}")));
  return patron.match(direccion).hasMatch();
}

QString QuitarAcentos(const QString& texto) {
  static const char16_t* const kDe = u"áéíóúñÁÉÍÓÚÑ";
  static const char16_t* const kA = u"aeiounAEIOUN";
  QString r = texto;
  // The two tables pair by position and the loop ends at kDe's terminator, so they must keep equal
  // length and order: ñ at index 5 becomes n at index 5.
  for (int i = 0; kDe[i]; ++i) r.replace(QChar(kDe[i]), QChar(kA[i]));
  return r;
}

void MostrarResultadoDeCorreo(int codigo, const QString& cuenta, const QString& servidor) {
  using I = Mensajes::Icono;
  // Failure is the assumed case; only code 0 changes the icon.
  I icono = I::Critico;
  QString texto;
  switch (codigo) {
  case 0:
    icono = I::Informacion;
    texto = QStringLiteral("Mail enviado");
    break;
  case 1: texto = QStringLiteral("No se puede conectar al socket SMTP."); break;
  case 2: texto = QStringLiteral("El server rechaza la conexión. Rechaza la conexión del usuario ") + cuenta; break;
  case 3: texto = QStringLiteral("Error leyendo el archivo"); break;
  case 4: texto = QStringLiteral("Error de archivo"); break;
  case 5: texto = QStringLiteral("Error leyendo archivo"); break;
  case 12: texto = QStringLiteral("Server mal configurado o usuario no válido para el server. ") + cuenta; break;
  case 13: return;
  case 4001: texto = QStringLiteral("Error general. Posble fallo de memoria"); break;
  case 4002: texto = QStringLiteral("Error enviando datos"); break;
  case 4003: texto = QStringLiteral("Error iniciando gensock.dll."); break;
  case 4004: texto = QStringLiteral("Error de version Blat"); break;
  case 4005: texto = QStringLiteral("Error: Versión de winsock.dll incorrecta"); break;
  case 4006: texto = QStringLiteral("Error en la conexion de red"); break;
  case 4007: texto = QStringLiteral("Error: No se puede acceder al server SMTP ") + servidor; break;
  case 4008:
    texto = QStringLiteral("Error: No se puede acceder al socket. Puede haber demasidas conexion simultáneas");
    break;
  case 4009: texto = QStringLiteral("Error leyendo socket"); break;
  case 4015: texto = QStringLiteral("Imposible conectar con el mailserver (timed out winsock.dll) ") + servidor; break;
  case 4016: texto = QStringLiteral("Conexion al server caída."); break;
  case 4017: texto = QStringLiteral("El servidor de mail rechaza la conexión"); break;
  // Code 7 reads "Nº  7" with two blanks and -7 reads "Nº -7".
  default:
    // A number's text keeps a blank where a negative one has its sign.
    texto = QStringLiteral("Error en el envío del mail. Nº ") + (codigo >= 0 ? QStringLiteral(" ") : QString()) +
            QString::number(codigo);
  }
  Dialogos().Mostrar(icono, TituloSistema, texto);
}

int EnviarCorreo(const QString& destinatarios, const QString& asunto, const QString& cuerpo, const QString& adjuntos) {
  Smtp::Correo correo;
  // Subject and body travel encoded as the mail standards say for any text (UTF-8), accents
  // included: the reader gets the very text the window shows.
  correo.asunto = asunto;
  correo.cuerpo = cuerpo;
  correo.destinatarios = Separar(destinatarios);
  correo.adjuntos = Separar(adjuntos);

  Empresa empresa;
  empresa.Cargar(1);
  // This check precedes the reading of the account, so a user who lacks both is told about the
  // address first. The address is only tested for being filled in, not for its form.
  if (empresa.Email().trimmed().isEmpty()) {
    MsgInformacion(
        QStringLiteral("Para hacer envíos por mail debe ingresar su correo desde la opción 'Archivo/Datos Fiscales'"),
        TituloSistema);
    return kCorreoSinEmisor;
  }

  // Building the account can rewrite a clear password as encrypted, even if the check below then
  // stops the sending.
  const Smtp::Cuenta cuenta = CuentaDeCorreo();
  // Without a server or a sending account there is nobody to hand the mail to: say what is
  // missing and where it is set, not that some server could not be reached.
  if (cuenta.servidor.isEmpty() || cuenta.usuario.isEmpty()) {
    MsgInformacion(QStringLiteral("No hay una cuenta de correo configurada para enviar mails.\n"
                                  "Escriba el servidor (Servidor), el puerto (Puerto), la cuenta (Cuenta) y su "
                                  "clave (Clave) en la sección [Correo] del archivo ") +
                       QDir::toNativeSeparators(Ajustes::Archivo()) +
                       QStringLiteral(" y vuelva a intentarlo."),
                   TituloSistema);
    return kCorreoSinCuenta;
  }

  PunteroOcupado ocupado;
  correo.fecha = Ahora();
  const int codigo = Smtp::Enviar(cuenta, correo);
  // The pointer goes back before the dialog opens, or the wait cursor would stay over it until the
  // user closed it. The destructor still covers an exception leaving Enviar.
  ocupado.Restaurar();
  MostrarResultadoDeCorreo(codigo, cuenta.usuario, cuenta.servidor);
  return codigo;
}
