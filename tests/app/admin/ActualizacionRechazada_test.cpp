// A database whose upgrade is refused or fails, opened by the program's own start: the database
// list stays as it was, the user reads one box that says what happened and what to do, the file is
// as it was (or the box names the backup to restore), and the program ends. The start runs in a
// process of its own; a full disk is a file-size limit on it (or, for the room check, a small
// file system of its own), another program upgrading the file is a second real process.
#include "../support/BaseVersion1.h"
#include "../support/EntornoPrueba.h"
#include "../support/ProcesoHijo.h"

#include "admin/gui/Arranque.h"
#include "core/ArchivosINI.h"
#include "core/VersionDeBase.h"

#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QFileInfo>
#include <csignal>
#include <iostream>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

qint64 Megas(qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; }

// A private, small file system mounted over `carpeta` for this process alone (a mount namespace
// of its own); empty when it could be mounted, or why not.
QString DiscoPequeno(const QString& carpeta, qint64 bytes) {
  if (::unshare(CLONE_NEWNS) != 0) {
    // Without the right to mount, a user namespace of its own gives it.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return QStringLiteral("unshare: ") + QString::fromLocal8Bit(strerror(errno));
    auto escribir = [](const char* archivo, const QByteArray& texto) {
      QFile f(QString::fromLatin1(archivo));
      return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
    };
    escribir("/proc/self/setgroups", "deny");
    if (!escribir("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !escribir("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
      return QStringLiteral("sin mapa de usuarios");
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return QStringLiteral("mount privado: ") + QString::fromLocal8Bit(strerror(errno));
  const QByteArray opciones = "size=" + QByteArray::number(bytes) + ",mode=0700";
  if (::mount("tmpfs", QFile::encodeName(carpeta).constData(), "tmpfs", 0, opciones.constData()) != 0)
    return QStringLiteral("mount tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
  return {};
}

enum class Caso { SinEspacio, FallaElRespaldo, FallaUnPaso, OtroEnElRespaldo, OtroEnLosPasos };

class ActualizacionRechazada : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ::signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    EstablecerActualizacionVisible({});
    ::signal(SIGXFSZ, SIG_DFL);
    EntornoPrueba::TearDown();
  }

  // A database of the first version with years of sales: enough that the upgrade's steps write
  // more than SQLite keeps in memory, so that the upgrading program holds the whole file.
  void CrearBase(const QString& ruta) {
    ASSERT_EQ(CrearBaseVersion1(ruta), QString());
    SqlDirecto(ruta, QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 40099) "
                         "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, "
                         "Status, Moneda, Pagado, Saldo, Total_NC) SELECT i, 1 + i % 50, "
                         "printf('%04d-%02d-%02d', 2015 + i % 10, 1 + i % 12, 1 + i % 28), 'FACTURA', 'A', i, "
                         "100000 + i, 16000, 116000 + i, 'ACTIVO', 'MN', 0, 116000 + i, 0 FROM n;"));
  }

  // The program's start, as main runs it, in a process of its own: each box it shows, with the
  // milliseconds since the start, then whether it goes on, and what lies beside the database.
  static int Arranque(const QString& ruta, const QByteArray& antes, const Proceso::Decir& decir) {
    QElapsedTimer reloj;
    reloj.start();
    MensajesGuion propios;
    propios.alMostrar = [&](const MensajesGuion::Dialogo& d) {
      decir(QStringLiteral("CAJA %1 %2 %3").arg(reloj.elapsed()).arg(static_cast<int>(d.icono)).arg(d.texto));
    };
    RegistrarArranque();
    const bool sigue = Arrancar();
    decir(QStringLiteral("IGUAL %1").arg(Bytes(ruta) == antes));
    QStringList junto = QDir(QFileInfo(ruta).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    junto.removeAll(QFileInfo(ruta).fileName());
    decir(QStringLiteral("JUNTO ") + junto.join(u','));
    return sigue ? 1 : 0;
  }
};

struct Resultado {
  QStringList cajas;  // the text of each box
  QList<qint64> ms;   // when each came, from the start
  QList<int> iconos;
  bool igual = false;
  QString junto;
  int salida = -1;
};

Resultado Leer(Proceso& p) {
  Resultado r;
  for (const QString& l : p.Lineas(kSegundosHastaUnCuelgue)) {
    if (l.startsWith(QStringLiteral("CAJA "))) {
      const QStringList partes = l.split(u' ');
      r.ms << partes[1].toLongLong();
      r.iconos << partes[2].toInt();
      r.cajas << l.section(u' ', 3);
    } else if (l.startsWith(QStringLiteral("IGUAL "))) {
      r.igual = l.endsWith(u'1');
    } else if (l.startsWith(QStringLiteral("JUNTO "))) {
      r.junto = l.mid(6);
    } else {
      r.cajas << QStringLiteral("<otra línea> ") + l;
    }
  }
  r.salida = p.Esperar(kSegundosHastaUnCuelgue);
  return r;
}

TEST_F(ActualizacionRechazada, LaListaQuedaYUnaSolaCajaDiceQuePasoYQueHacer) {
  const QString origen = Datos() + QStringLiteral("/origen.db");
  CrearBase(origen);
  if (HasFatalFailure()) return;
  const QByteArray inicial = Bytes(origen);
  const qint64 tamano = inicial.size();
  const qint64 necesario = tamano + tamano / 10;
  const int programa = VersionDelPrograma();

  for (Caso caso : {Caso::SinEspacio, Caso::FallaElRespaldo, Caso::FallaUnPaso, Caso::OtroEnElRespaldo,
                    Caso::OtroEnLosPasos}) {
    SCOPED_TRACE(static_cast<int>(caso));
    const QString carpeta = Datos() + QStringLiteral("/caso%1").arg(static_cast<int>(caso));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = carpeta + QStringLiteral("/emisor.db");
    // The user's list: one entry, whose line lacks its ending (kept byte for byte).
    {
      QFile f(ArchivoListaDeBases());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QFile::encodeName(ruta));
    }
    if (caso != Caso::SinEspacio) {
      ASSERT_TRUE(QFile::copy(origen, ruta));
    }

    // Another user's program upgrading the same file, held in the phase of the case.
    Proceso otro;
    if (caso == Caso::OtroEnElRespaldo || caso == Caso::OtroEnLosPasos) {
      const QString fase = caso == Caso::OtroEnElRespaldo ? QStringLiteral("Haciendo el respaldo")
                                                          : QStringLiteral("Revisando la base de datos actualizada");
      otro.Iniciar([&, fase](const Proceso::Decir& decir, const Proceso::Decir& alto) {
        qputenv("QUENTA_HOME", QFile::encodeName(Datos() + QStringLiteral("/otro_usuario")));
        bool detenido = false;
        QString mensaje;
        const auto r = ActualizarBase(ruta, &mensaje, nullptr, [&](const QString& etapa, qint64, qint64) {
          if (!detenido && etapa.startsWith(fase)) {
            detenido = true;
            alto(QStringLiteral("ALTO"));
          }
        });
        decir(mensaje);
        return r == ResultadoActualizacion::Actualizada ? 0 : 1;
      });
      ASSERT_EQ(otro.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("ALTO"));
      if (caso == Caso::OtroEnLosPasos) {
        // It holds the whole file: a reader that does not look at its lock file waits.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_BUSY);
        sqlite3_close(db);
      }
    }
    const QByteArray antes = caso == Caso::SinEspacio ? inicial : Bytes(ruta);
    // What lies beside the database before the start (the other program's lock and backup).
    QStringList previos = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    previos.removeAll(QStringLiteral("emisor.db"));

    Proceso inicio;
    qint64 libreEnDisco = -1;
    inicio.Iniciar([&](const Proceso::Decir& decir, const Proceso::Decir&) {
      if (caso == Caso::SinEspacio) {
        // Room for the database and a little more, not for its backup.
        if (const QString error = DiscoPequeno(carpeta, tamano + (256 << 10)); !error.isEmpty()) {
          decir(QStringLiteral("SIN DISCO ") + error);
          return 70;
        }
        if (!QFile::copy(origen, ruta)) return 71;
        struct statvfs v {};
        ::statvfs(QFile::encodeName(carpeta).constData(), &v);
        decir(QStringLiteral("LIBRE %1").arg(static_cast<qint64>(v.f_bavail) * static_cast<qint64>(v.f_frsize)));
      }
      if (caso == Caso::FallaElRespaldo || caso == Caso::FallaUnPaso) {
        // The disk fills: no file may grow past half the database (the backup stops half-way),
        // or past the database's size and a few bytes (the backup is made, the steps' pages not).
        struct rlimit lleno {};
        ::getrlimit(RLIMIT_FSIZE, &lleno);
        lleno.rlim_cur = static_cast<rlim_t>(caso == Caso::FallaElRespaldo ? tamano / 2 : tamano + 1000);
        ::setrlimit(RLIMIT_FSIZE, &lleno);
      }
      return Arranque(ruta, antes, decir);
    });
    Resultado r;
    if (caso == Caso::SinEspacio) {
      const QString primera = inicio.Linea(kSegundosHastaUnCuelgue).value_or(QString());
      if (primera.startsWith(QStringLiteral("SIN DISCO "))) {
        ADD_FAILURE() << "no small file system for the room check: " << primera.toStdString();
        continue;
      }
      ASSERT_TRUE(primera.startsWith(QStringLiteral("LIBRE "))) << primera.toStdString();
      libreEnDisco = primera.mid(6).toLongLong();
    }
    r = Leer(inicio);
    const bool otroProceso = caso == Caso::OtroEnElRespaldo || caso == Caso::OtroEnLosPasos;

    // One box; the program ends at once, without the choice of a database or the login.
    if (r.cajas.size() != 1) {
      ADD_FAILURE() << "one box, not these:\n" << r.cajas.join(u'\n').toStdString();
      continue;
    }
    EXPECT_EQ(r.salida, 0) << "the program ends";
    EXPECT_EQ(Bytes(ArchivoListaDeBases()), QFile::encodeName(ruta)) << "the list is kept byte for byte";
    EXPECT_TRUE(r.igual) << "the database file is as it was";
    EXPECT_EQ(r.junto, previos.join(u',')) << "nothing of this program's is left beside the database";
    const QString& caja = r.cajas[0];
    EXPECT_EQ(r.iconos[0], static_cast<int>(Mensajes::Icono::Critico));
    EXPECT_FALSE(caja.contains(QStringLiteral(".respaldo"))) << "no backup to restore: the file did not change";
    switch (caso) {
    case Caso::SinEspacio:
      EXPECT_EQ(caja, QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos %1: antes se "
                                     "hace un respaldo de ella, y hacen falta %2 MB libres en %3, donde hay %4 MB. Libere "
                                     "espacio en el disco y vuelva a abrirla; la base de datos no se modificó.")
                          .arg(ruta)
                          .arg(Megas(necesario))
                          .arg(carpeta)
                          .arg(Megas(libreEnDisco)));
      break;
    case Caso::FallaElRespaldo:
      EXPECT_EQ(caja, QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos %1: el disco "
                                     "se llenó mientras se hacía su respaldo, y hacen falta %2 MB libres en %3. Libere "
                                     "espacio en el disco y vuelva a abrirla; la base de datos no se modificó.")
                          .arg(ruta)
                          .arg(Megas(necesario))
                          .arg(carpeta));
      break;
    case Caso::FallaUnPaso:
      EXPECT_TRUE(caja.startsWith(QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos "
                                                 "%1 de la versión 1 a la %2: el disco se llenó en el paso ")
                                      .arg(ruta)
                                      .arg(programa)))
          << caja.toStdString();
      EXPECT_TRUE(caja.endsWith(QStringLiteral(". Libere al menos %1 MB más en %2 y vuelva a abrirla; la base de datos "
                                               "no se modificó.")
                                    .arg(Megas(tamano))
                                    .arg(carpeta)))
          << caja.toStdString();
      break;
    case Caso::OtroEnElRespaldo:
    case Caso::OtroEnLosPasos:
      EXPECT_EQ(caja, QStringLiteral("La base de datos %1 ya se está actualizando en otro programa. Espere a que termine y "
                                     "vuelva a abrirla; la base de datos no se modificó.")
                          .arg(ruta));
      // Told at once, whatever the other program holds (measured on a loaded machine: the
      // program itself reads nothing of the database before it looks at the lock file).
      EXPECT_LT(r.ms[0], 5000) << "told after " << r.ms[0] << " ms";
      std::cout << "[ caso " << static_cast<int>(caso) << " ] otro programa actualizando: caja a los " << r.ms[0]
                << " ms\n";
      break;
    }
    if (otroProceso) {
      // The other program goes on and finishes its upgrade.
      otro.Soltar();
      EXPECT_EQ(otro.Esperar(kSegundosHastaUnCuelgue), 0);
      EXPECT_EQ(otro.Linea(5).value_or(QString()),
                QStringLiteral("La base de datos %1 se actualizó de la versión 1 a la %2. La copia anterior quedó en "
                               "%1.v1.respaldo.")
                    .arg(ruta)
                    .arg(programa));
    }
  }
}

}  // namespace
