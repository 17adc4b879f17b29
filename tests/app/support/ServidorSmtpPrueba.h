#pragma once
// Header only: the test program that includes it knows where tests/support lies.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The SMTP servers of tests/support/smtp_prueba.py on 127.0.0.1, for as long as the object lives:
// one with STARTTLS required and AUTH (any user with `clave`), one without STARTTLS, one that
// never answers and one that refuses every session. What they receive is read back here.
class ServidorSmtpPrueba {
public:
  explicit ServidorSmtpPrueba(const QString& clave) {
    proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(QUENTA_TEST_SUPPORT_DIR "/smtp_prueba.py"), QStringLiteral("--trabajo"),
                    carpeta_.path(), QStringLiteral("--clave"), clave});
    // It prints its ports once it listens; a wait bounded far beyond a slow start on a busy machine.
    QByteArray linea;
    for (int i = 0; i < 1200 && !linea.contains('\n'); ++i) {
      if (!proceso_.waitForReadyRead(100) && proceso_.state() == QProcess::NotRunning) break;
      linea += proceso_.readAllStandardOutput();
    }
    const QList<QByteArray> partes = linea.trimmed().split(' ');
    if (partes.size() == 5 && partes[0] == "PUERTOS") {
      puertoTls = partes[1].toInt();
      puertoPlano = partes[2].toInt();
      puertoMudo = partes[3].toInt();
      puertoRechazo = partes[4].toInt();
    }
  }
  ~ServidorSmtpPrueba() {
    proceso_.terminate();
    if (!proceso_.waitForFinished(2000)) {
      proceso_.kill();
      proceso_.waitForFinished(1000);
    }
  }
  ServidorSmtpPrueba(const ServidorSmtpPrueba&) = delete;
  ServidorSmtpPrueba& operator=(const ServidorSmtpPrueba&) = delete;

  bool Activo() const { return puertoTls > 0; }
  int puertoTls = 0, puertoPlano = 0, puertoMudo = 0, puertoRechazo = 0;

  // The server's self-signed certificate: the CA file that verifies it.
  QString Certificado() const { return carpeta_.filePath(QStringLiteral("cert.pem")); }

  // Messages accepted so far; n counts from 1.
  int Recibidos() const {
    return static_cast<int>(
        QDir(carpeta_.filePath(QStringLiteral("correo"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
  }
  QByteArray Archivo(int n, const QString& nombre) const {
    QFile f(carpeta_.filePath(QStringLiteral("correo/%1/%2").arg(n).arg(nombre)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QJsonObject Sobre(int n) const {
    return QJsonDocument::fromJson(Archivo(n, QStringLiteral("sobre.json"))).object();
  }
  // "<mechanism> <user> ok|mal" per AUTH attempt so far.
  QStringList Autenticaciones() const {
    QFile f(carpeta_.filePath(QStringLiteral("auth.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // A loopback port where nothing listens: bound, then closed.
  static int PuertoLibre() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    int puerto = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) == 0)
      puerto = ntohs(dir.sin_port);
    if (s >= 0) close(s);
    return puerto;
  }

private:
  QTemporaryDir carpeta_;
  QProcess proceso_;
};
