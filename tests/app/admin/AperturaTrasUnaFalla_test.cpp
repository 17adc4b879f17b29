// A database opened by the program's own start after something went wrong beside it: a writer
// killed in the middle of a transaction (its journal left), an upgrade killed in its steps or in
// its backup, a folder or a file this user cannot write, a lock file left by another computer, a
// damaged settings page, a damaged page further into a users table of several pages. Each row
// checks the database list byte for byte, every box (count, icon and text), the database's
// committed content, what lies beside it, and whether the program goes on. The kills are real
// (SIGKILL of a child process in the middle of its work); the start runs in a process of its own,
// as an ordinary user where the row needs file modes to bind.
#include "../support/BaseVersion1.h"
#include "../support/EntornoPrueba.h"
#include "../support/ProcesoHijo.h"
#include "../../support/NombreDeFila.h"

#include "admin/gui/Arranque.h"
#include "core/ArchivosINI.h"
#include "core/VersionDeBase.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "\n" << l.join(u'\n').toStdString(); }
QT_END_NAMESPACE

namespace {

QByteArray Bytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

constexpr uid_t kNadie = 65534;

enum class Falla {
  DiarioDeEscritor,               // a plain writer killed mid-transaction
  ActualizacionMatadaEnLosPasos,  // the program killed after its steps ran, before the commit
  RespaldoMatado,                 // the program killed while it copied the backup
  DiarioSinPermiso,               // a writer's journal, and a folder and file this user cannot write
  CarpetaSinPermiso,              // a folder this user cannot write
  ArchivoSoloLectura,             // a file this user cannot write
  BloqueoDeOtroEquipo,            // a lock file left by a program of another computer
  ConfigDanada,                   // the settings table's page overwritten
  UsuariosDanada,                 // the last page of a users table of several pages overwritten
};

struct Fila {
  const char* nombre;
  Falla falla;
  bool porActualizar;  // a database of the first version (upgraded at the start) or of this program's
};

void PrintTo(const Fila& f, std::ostream* os) { *os << f.nombre; }

class AperturaTrasUnaFalla : public EntornoPrueba, public ::testing::WithParamInterface<Fila> {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
  }
  void TearDown() override {
    EstablecerActualizacionVisible({});
    EntornoPrueba::TearDown();
  }

  // Years of sales: enough that a transaction over them writes more than SQLite keeps in memory,
  // so a writer killed in it leaves the file itself half-changed.
  static void Ventas(const QString& ruta) {
    EntornoPrueba::SqlDirecto(
        ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 40099) "
                             "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, "
                             "Total, Status, Moneda, Pagado, Saldo, Total_NC) SELECT i, 1 + i % 50, "
                             "printf('%04d-%02d-%02d', 2015 + i % 10, 1 + i % 12, 1 + i % 28), 'FACTURA', 'A', i, "
                             "100000 + i, 16000, 116000 + i, 'ACTIVO', 'MN', 0, 116000 + i, 0 FROM n;"));
  }

  // What the sales hold, as a query reads them: the committed content the rows compare.
  static QString Contenido(const QString& ruta) {
    return ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) || '|' || total(Total) || '|' || total(Id_Cliente) "
                                                "FROM Ventas"));
  }

  // The program's start, as main runs it, in this child process: each box it shows, and whether
  // the login window or the main window came (the program goes on). As the ordinary user
  // `nobody`, with a data folder of its own (`casa`), when `comoNadie` and the tests run as root.
  static int Arranque(bool comoNadie, const QString& casa, const Proceso::Decir& decir) {
    if (comoNadie) {
      // That user's own data and temporary folders.
      qputenv("QUENTA_HOME", QFile::encodeName(casa));
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(casa + QStringLiteral("-run")));
    }
    if (comoNadie && ::getuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNadie) != 0 || ::setuid(kNadie) != 0) {
        decir(QStringLiteral("SIN USUARIO"));
        return 72;
      }
    }
    MensajesGuion propios;
    propios.alMostrar = [&](const MensajesGuion::Dialogo& d) {
      decir(QStringLiteral("CAJA %1 %2").arg(static_cast<int>(d.icono)).arg(d.texto));
    };
    // The login window of a database without the default administrator: it came, and is closed.
    bool login = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == QStringLiteral("frmLogin")) {
        login = true;
        w->close();
      }
    });
    vigia.start(20);
    RegistrarArranque();
    const bool principal = Arrancar();
    decir(QStringLiteral("SIGUE %1").arg(principal || login ? 1 : 0));
    return 0;
  }
};

struct Resultado {
  QStringList cajas;  // icon and text of each box
  int sigue = -1;
  int salida = -1;
};

Resultado Leer(Proceso& p) {
  Resultado r;
  for (const QString& l : p.Lineas(kSegundosHastaUnCuelgue)) {
    if (l.startsWith(QStringLiteral("CAJA "))) r.cajas << l.mid(5);
    else if (l.startsWith(QStringLiteral("SIGUE "))) r.sigue = l.mid(6).toInt();
    else r.cajas << QStringLiteral("<otra línea> ") + l;
  }
  r.salida = p.Esperar(kSegundosHastaUnCuelgue);
  return r;
}

QString Caja(Mensajes::Icono icono, const QString& texto) {
  return QStringLiteral("%1 %2").arg(static_cast<int>(icono)).arg(texto);
}

// A lock file as another computer's program leaves it: this build's own lock file, with the
// process, the computer and its identifiers of another machine.
QByteArray BloqueoAjeno() {
  const QString muestra = QDir::tempPath() + QStringLiteral("/muestra-%1.lock").arg(::getpid());
  QLockFile propio(muestra);
  if (!propio.tryLock(0)) return {};
  QList<QByteArray> lineas = Bytes(muestra).split('\n');
  propio.unlock();
  if (lineas.size() < 3) return {};
  lineas[0] = "4242";
  lineas[1] = "quenta";
  lineas[2] = "caja-2";
  for (qsizetype i = 3; i < lineas.size(); ++i)
    if (!lineas[i].isEmpty()) lineas[i] = QByteArray(lineas[i].size(), '7');
  return lineas.join('\n');
}

const Fila kFilas[] = {
    {"diario de un escritor, al día", Falla::DiarioDeEscritor, false},
    {"diario de un escritor, por actualizar", Falla::DiarioDeEscritor, true},
    {"actualización matada en sus pasos", Falla::ActualizacionMatadaEnLosPasos, true},
    {"actualización matada en su respaldo", Falla::RespaldoMatado, true},
    {"diario que no se puede deshacer", Falla::DiarioSinPermiso, false},
    {"carpeta sin permiso, por actualizar", Falla::CarpetaSinPermiso, true},
    {"archivo de solo lectura, por actualizar", Falla::ArchivoSoloLectura, true},
    {"bloqueo de otro equipo, al día", Falla::BloqueoDeOtroEquipo, false},
    {"bloqueo de otro equipo, por actualizar", Falla::BloqueoDeOtroEquipo, true},
    {"página de Config dañada", Falla::ConfigDanada, false},
    {"página posterior de Usuarios dañada", Falla::UsuariosDanada, false},
};

TEST_P(AperturaTrasUnaFalla, ElInicioDiceLoQuePasoYNoPierdeNiLaListaNiLaBase) {
  const Fila& fila = GetParam();
  const int programa = VersionDelPrograma();
  // The row's database with years of sales: one of the first version, or one of this program's.
  // The sales' committed content, worked by hand: 40000 sales, Id 100..40099; Total 116000 + Id
  // (40000 * 116000 + (100 + 40099) * 40000 / 2); Id_Cliente 1 + Id % 50 (800 rounds of 1..50,
  // 800 * 1275). The first version's fixture holds two sales more, of 1160000 each, customer 1.
  const QString comprometidoAlDia = QStringLiteral("40000|5443980000.0|1020000.0");
  const QString comprometidoV1 = QStringLiteral("40002|5446300000.0|1020002.0");
  QString origen;
  if (fila.porActualizar) {
    origen = Datos() + QStringLiteral("/origen_v1.db");
    ASSERT_EQ(CrearBaseVersion1(origen), QString());
  } else {
    origen = CopiarPlantilla(QStringLiteral("origen_al_dia.db"));
  }
  Ventas(origen);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Contenido(origen), fila.porActualizar ? comprometidoV1 : comprometidoAlDia);
  const bool root = ::getuid() == 0;
  const QByteArray bloqueoAjeno = BloqueoAjeno();
  ASSERT_FALSE(bloqueoAjeno.isEmpty());

  const QString carpeta = Datos() + QStringLiteral("/fila");
  ASSERT_TRUE(QDir().mkpath(carpeta));
  ::chmod(QFile::encodeName(carpeta).constData(), 0755);
  const QString ruta = carpeta + QStringLiteral("/emisor.db");
  const QString bloqueo = ruta + QStringLiteral(".actualizando");
  ASSERT_TRUE(QFile::copy(origen, ruta));
  QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  const QByteArray inicial = Bytes(ruta);

  // The fault, made for real.
  bool comoNadie = false;
  switch (fila.falla) {
  case Falla::DiarioDeEscritor:
  case Falla::DiarioSinPermiso: {
    // A small cache: the changed pages go to the file itself before the commit.
    ASSERT_EQ(EscritorMatadoEnSuTransaccion(
                  ruta, "PRAGMA cache_size = 10; BEGIN; UPDATE Ventas SET Total = 0, Id_Cliente = 0;"),
              QString());
    ASSERT_TRUE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
    ASSERT_NE(Bytes(ruta), inicial) << "the killed writer left the file half-changed";
    if (fila.falla == Falla::DiarioSinPermiso) comoNadie = true;
    break;
  }
  case Falla::ActualizacionMatadaEnLosPasos:
  case Falla::RespaldoMatado: {
    const bool enPasos = fila.falla == Falla::ActualizacionMatadaEnLosPasos;
    Proceso programaMatado;
    programaMatado.Iniciar([&](const Proceso::Decir&, const Proceso::Decir& alto) {
      bool detenido = false;
      ActualizarBase(ruta, nullptr, nullptr, [&](const QString& etapa, qint64 hecho, qint64 total) {
        if (detenido) return;
        if (enPasos ? etapa == QStringLiteral("Revisando la base de datos actualizada")
                    : etapa.startsWith(QStringLiteral("Haciendo el respaldo")) && hecho > 0 && hecho < total) {
          detenido = true;
          alto(QStringLiteral("ALTO"));
        }
      });
      return 0;
    });
    ASSERT_EQ(programaMatado.Linea(kSegundosHastaUnCuelgue).value_or(QString()), QStringLiteral("ALTO"));
    programaMatado.Matar();
    ASSERT_EQ(programaMatado.Esperar(kSegundosHastaUnCuelgue), 100 + SIGKILL);
    ASSERT_TRUE(QFileInfo::exists(bloqueo));
    if (enPasos) {
      ASSERT_TRUE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
      ASSERT_NE(Bytes(ruta), inicial) << "the killed upgrade left the file half-changed";
      ASSERT_EQ(Bytes(ruta + QStringLiteral(".v1.respaldo")), inicial);
    } else {
      ASSERT_EQ(Bytes(ruta), inicial);
      // One copy begun beside it, whatever its name.
      const QStringList copias = QDir(carpeta).entryList({QStringLiteral("emisor.db*respaldo*")}, QDir::Files);
      ASSERT_EQ(copias.size(), 1) << copias.join(u',').toStdString();
      const qint64 parcial = QFileInfo(carpeta + u'/' + copias[0]).size();
      ASSERT_GT(parcial, 0);
      ASSERT_LT(parcial, inicial.size()) << "the backup was cut short";
    }
    break;
  }
  case Falla::CarpetaSinPermiso: comoNadie = true; break;
  case Falla::ArchivoSoloLectura:
    comoNadie = true;
    // The folder is the user's; the file, another's that the user may only read.
    if (root) {
      ASSERT_EQ(::chown(QFile::encodeName(carpeta).constData(), kNadie, 65534), 0);
    }
    break;
  case Falla::BloqueoDeOtroEquipo: {
    QFile f(bloqueo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bloqueoAjeno);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 9), QTime(18, 30)), QFileDevice::FileModificationTime));
    break;
  }
  case Falla::ConfigDanada: {
    const qint64 raiz = ConsultaDirecta(ruta, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Config'")).toLongLong();
    const qint64 pagina = ConsultaDirecta(ruta, QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(raiz, 1);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((raiz - 1) * pagina));
    f.write(QByteArray(64, '\xff'));
    break;
  }
  case Falla::UsuariosDanada: {
    // Enough users for several pages: the damage lies past the first rows, which sit on the
    // first page.
    SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                    "INSERT INTO Usuarios (NombreCompleto, Usuario, Clave) SELECT printf('Usuario de "
                                    "prueba %03d ', i) || hex(zeroblob(40)), printf('prueba%03d', i), '' FROM n"));
    const QStringList hojas =
        ConsultaDirecta(ruta, QStringLiteral("SELECT group_concat(pageno) FROM (SELECT pageno FROM dbstat WHERE "
                                             "name = 'Usuarios' AND pagetype = 'leaf' ORDER BY path)"))
            .split(u',');
    ASSERT_GE(hojas.size(), 3) << "the users must fill several pages";
    const qint64 pagina = ConsultaDirecta(ruta, QStringLiteral("PRAGMA page_size")).toLongLong();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((hojas.last().toLongLong() - 1) * pagina));
    f.write(QByteArray(64, '\xff'));
    break;
  }
  }
  if (comoNadie && !root) {
    // An ordinary user running the tests: the modes bind it already.
    ::chmod(QFile::encodeName(fila.falla == Falla::ArchivoSoloLectura ? ruta : carpeta).constData(), 0555);
  }
  // The user's list: one entry, whose line lacks its ending (kept byte for byte). An ordinary
  // user has a data folder of their own.
  const QString casa = comoNadie ? carpeta + QStringLiteral("-nadie") : Datos();
  const QString archivoLista = casa + QStringLiteral("/Valdura.Ini");
  const QByteArray lista = QFile::encodeName(ruta);
  if (comoNadie) {
    ASSERT_TRUE(QDir().mkpath(casa));
    ASSERT_TRUE(QDir().mkpath(casa + QStringLiteral("-run")));
  }
  {
    QFile f(archivoLista);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lista);
  }
  if (comoNadie && root) {
    for (const QString& c : {casa, casa + QStringLiteral("-run"), archivoLista})
      ASSERT_EQ(::chown(QFile::encodeName(c).constData(), kNadie, 65534), 0);
  }
  const QByteArray antes = Bytes(ruta);
  const QByteArray bloqueoAntes = Bytes(bloqueo);

  // The test's own data folder is private; another user passes through it to reach the row's.
  if (comoNadie) ::chmod(QFile::encodeName(Datos()).constData(), 0711);
  Proceso inicio;
  inicio.Iniciar([&](const Proceso::Decir& decir, const Proceso::Decir&) { return Arranque(comoNadie, casa, decir); });
  const Resultado r = Leer(inicio);
  ::chmod(QFile::encodeName(carpeta).constData(), 0755);
  ::chmod(QFile::encodeName(ruta).constData(), 0644);

  // What each row must show.
  using I = Mensajes::Icono;
  const QString actualizada = QStringLiteral("La base de datos %1 se actualizó de la versión 1 a la %2. La copia "
                                             "anterior quedó en %3.");
  QStringList cajas, junto;
  bool sigue = true, intacta = false;
  switch (fila.falla) {
  case Falla::DiarioDeEscritor:
    if (fila.porActualizar) {
      cajas << Caja(I::Informacion, actualizada.arg(ruta).arg(programa).arg(ruta + QStringLiteral(".v1.respaldo")));
      junto << QStringLiteral("emisor.db.v1.respaldo");
    }
    break;
  case Falla::ActualizacionMatadaEnLosPasos:
    // The killed upgrade's backup is whole and stays; the upgrade done now makes its own.
    cajas << Caja(I::Informacion, actualizada.arg(ruta).arg(programa).arg(ruta + QStringLiteral(".v1.respaldo-2")));
    junto << QStringLiteral("emisor.db.v1.respaldo") << QStringLiteral("emisor.db.v1.respaldo-2");
    break;
  case Falla::RespaldoMatado:
    cajas << Caja(I::Informacion, actualizada.arg(ruta).arg(programa).arg(ruta + QStringLiteral(".v1.respaldo")));
    junto << QStringLiteral("emisor.db.v1.respaldo");
    break;
  case Falla::DiarioSinPermiso:
    cajas << Caja(I::Critico, QStringLiteral("La base de datos %1 tiene cambios a medias que dejó un programa que se "
                                             "cerró sin terminar de grabar (el archivo %1-journal), y no se pueden "
                                             "deshacer porque su usuario no puede escribir en el archivo o en su "
                                             "carpeta %2. Pida permiso de escritura sobre ambos y vuelva a abrirla: al "
                                             "abrirla se deshacen esos cambios y queda como estaba en su última "
                                             "grabación completa.")
                                  .arg(ruta, carpeta));
    junto << QStringLiteral("emisor.db-journal");
    sigue = false;
    intacta = true;
    break;
  case Falla::CarpetaSinPermiso:
    cajas << Caja(I::Critico, QStringLiteral("No se puede actualizar la base de datos %1 a la versión %2 de este "
                                             "programa: antes de actualizarla se hace un respaldo de ella en su carpeta "
                                             "%3, y su usuario no tiene permiso para escribir en esa carpeta. Pida "
                                             "permiso de escritura sobre la carpeta %3 (o copie la base de datos a una "
                                             "carpeta suya y agréguela a la lista) y vuelva a abrirla; la base de datos "
                                             "no se modificó.")
                                  .arg(ruta)
                                  .arg(programa)
                                  .arg(carpeta));
    sigue = false;
    intacta = true;
    break;
  case Falla::ArchivoSoloLectura:
    cajas << Caja(I::Critico, QStringLiteral("No se puede actualizar la base de datos %1 a la versión %2 de este "
                                             "programa: su usuario no tiene permiso para escribir en el archivo. Pida "
                                             "permiso de escritura sobre él y vuelva a abrirla; la base de datos no se "
                                             "modificó.")
                                  .arg(ruta)
                                  .arg(programa));
    sigue = false;
    intacta = true;
    break;
  case Falla::BloqueoDeOtroEquipo:
    junto << QStringLiteral("emisor.db.actualizando");
    if (fila.porActualizar) {
      cajas << Caja(I::Critico,
                    QStringLiteral("La base de datos %1 tiene el aviso de actualización %2, que dejó el programa "
                                   "quenta (proceso 4242) del equipo caja-2 el 09/12/2026 a las 18:30. Desde este "
                                   "equipo no se puede saber si ese programa sigue actualizándola. Si en el equipo "
                                   "caja-2 ningún programa la está actualizando, borre el archivo %2 y vuelva a "
                                   "abrirla; si alguno la actualiza, espere a que termine. La base de datos no se "
                                   "modificó.")
                        .arg(ruta, bloqueo));
      sigue = false;
      intacta = true;
    }
    break;
  case Falla::ConfigDanada:
  case Falla::UsuariosDanada:
    cajas << Caja(I::Critico, QStringLiteral("La base de datos %1 está dañada: no se puede leer su tabla %2, que el "
                                             "programa necesita para trabajar. Restaure la copia de respaldo más "
                                             "reciente de ella (cópiela sobre %1) o quítela de la lista, y vuelva a "
                                             "iniciar el programa; la base de datos no se modificó.")
                                  .arg(ruta, fila.falla == Falla::ConfigDanada ? QStringLiteral("Config")
                                                                               : QStringLiteral("Usuarios")));
    sigue = false;
    intacta = true;
    break;
  }

  EXPECT_EQ(r.cajas, cajas);
  EXPECT_EQ(r.sigue, sigue ? 1 : 0);
  EXPECT_EQ(r.salida, 0);
  EXPECT_EQ(Bytes(archivoLista), lista) << "the list is kept byte for byte";
  QStringList hay = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
  hay.removeAll(QStringLiteral("emisor.db"));
  EXPECT_EQ(hay, junto);
  if (intacta) {
    EXPECT_EQ(Bytes(ruta), antes) << "the database file is as it was";
  }
  if (fila.falla == Falla::BloqueoDeOtroEquipo) {
    EXPECT_EQ(Bytes(bloqueo), bloqueoAntes) << "another's lock is not ours";
  }
  if (fila.falla != Falla::ConfigDanada && fila.falla != Falla::DiarioSinPermiso) {
    // What the last commit left, whatever a killed writer had half-written.
    EXPECT_EQ(Contenido(ruta), fila.porActualizar ? comprometidoV1 : comprometidoAlDia);
  }
  if (fila.porActualizar && sigue) {
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("PRAGMA user_version")), QString::number(programa));
    for (const QString& r : junto) EXPECT_EQ(Bytes(carpeta + u'/' + r), inicial) << r.toStdString();
  }
  if (!fila.porActualizar && sigue) {
    EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("PRAGMA user_version")), QString::number(programa));
  }
}

INSTANTIATE_TEST_SUITE_P(Filas, AperturaTrasUnaFalla, ::testing::ValuesIn(kFilas), quenta::prueba::PorNombreDeFila());

}  // namespace
