// Another program holds the issuer database (a second connection with the write lock that keeps
// readers out) while this one starts, or while a window opens. The program's clock moves a fixed
// step at each reading, so the waits end on it and on nothing else; the boxes are the scripted
// dialog layer's.
#include "../support/EntornoPrueba.h"

#include "admin/gui/Arranque.h"
#include "core/Ajustes.h"
#include "core/ArchivosINI.h"
#include "core/Config.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "core/VersionDeBase.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>
#include <sqlite3.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "\n" << l.join(u'\n').toStdString(); }
QT_END_NAMESPACE

namespace {

class BaseTomada : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
  }
  void TearDown() override {
    Soltar();
    frmMain::Descargar();
    EstablecerActualizacionVisible({});
    EntornoPrueba::TearDown();
  }

  // Another program takes the file: its write lock keeps every reader out.
  void Tomar(const QString& ruta) {
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &otro_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro_, "BEGIN EXCLUSIVE; UPDATE Config SET Valor = Valor WHERE 0", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  void Soltar() {
    if (!otro_) return;
    sqlite3_exec(otro_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro_);
    otro_ = nullptr;
  }

  // The program's clock, `paso` ms further at each reading; `lecturas` keeps them. The box shown
  // is noted with the clock's last reading.
  void RelojQueAvanza(qint64 paso) {
    lecturas_.clear();
    FijarReloj([this, paso] {
      lecturas_.push_back(kAhoraDePrueba.addMSecs(paso * static_cast<qint64>(lecturas_.size())));
      return lecturas_.back();
    });
    dialogos->alMostrar = [this](const MensajesGuion::Dialogo&) {
      alDecirlo_.push_back(lecturas_.empty() ? QDateTime() : lecturas_.back());
    };
  }

  sqlite3* otro_ = nullptr;
  std::vector<QDateTime> lecturas_;
  std::vector<QDateTime> alDecirlo_;
};

QByteArray Bytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

// The start as the program runs it, against a file held throughout: one box, at 15 s of the
// program's clock from the first attempt, however many or few the clock's readings; the list of
// databases and the file are as they were, and the program ends.
TEST_F(BaseTomada, ElInicioEsperaQuinceSegundosYLoDiceUnaVez) {
  const QString ruta = CopiarPlantilla();
  {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((ruta + QStringLiteral("\r\n")).toUtf8());
  }
  const QByteArray lista = Bytes(ArchivoListaDeBases());
  const QByteArray antes = Bytes(ruta);
  RegistrarArranque();
  Tomar(ruta);
  for (const qint64 paso : {qint64{250}, qint64{5000}}) {
    SCOPED_TRACE(paso);
    dialogos->Limpiar();
    alDecirlo_.clear();
    RelojQueAvanza(paso);
    EXPECT_FALSE(Arrancar());
    EXPECT_EQ(dialogos->Textos(),
              QStringList{QStringLiteral("Otro programa está grabando en la base de datos %1 y no deja leerla. "
                                         "Espere unos segundos y vuelva a abrirla; la base de datos no se modificó.")
                              .arg(ruta)});
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
    ASSERT_FALSE(lecturas_.empty()) << "the wait is not on the program's clock";
    EXPECT_EQ(lecturas_.front(), kAhoraDePrueba);
    ASSERT_EQ(alDecirlo_.size(), 1u);
    EXPECT_EQ(lecturas_.front().msecsTo(alDecirlo_[0]), 15000) << alDecirlo_[0].toString().toStdString();
    EXPECT_FALSE(frmMain::Instancia().isVisible());
    EXPECT_EQ(Bytes(ArchivoListaDeBases()), lista) << "the list is kept for the next start";
  }
  Soltar();
  EXPECT_EQ(Bytes(ruta), antes);
}

// Another program takes the file as the start opens its n-th connection to it: the first look,
// the upgrade's look, the schema check, the damage check of the tables read first, the data
// layer's first open, the settings' load, the start's tasks (the stamping journal's pass among
// them), the login's reads and the main window's first reads: every connection the start makes,
// counted on a start that met nothing. Wherever the start meets it, it says so in one box, at 15 s
// of the program's clock from its first wait, and ends, the list kept: never a foreign file,
// never a second wait, never a window on what it could not read.
std::function<void(const char*)>& AlConectar() {
  static std::function<void(const char*)> f;
  return f;
}
int Conectada(sqlite3* db, const char**, const sqlite3_api_routines*) {
  if (AlConectar()) AlConectar()(sqlite3_db_filename(db, "main"));
  return SQLITE_OK;
}

// Counts the connections to `ruta` from now on, calling `alAbrir` with each one's number.
void ContarConexiones(const QString& ruta, int& conexiones, std::function<void(int)> alAbrir = {}) {
  const QString archivo = QFileInfo(ruta).canonicalFilePath();
  conexiones = 0;
  AlConectar() = [&conexiones, archivo, alAbrir](const char* nombre) {
    if (!nombre || QFileInfo(QFile::decodeName(nombre)).canonicalFilePath() != archivo) return;
    ++conexiones;
    if (alAbrir) alAbrir(conexiones);
  };
}

// The start as the program runs it; a modal window it opens (the login asking for a user) is
// noted in `modales` and closed, so that a start gone on blind never hangs the test.
bool ArrancarSinEsperarVentanas(QStringList& modales) {
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&modales] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    modales << d->objectName();
    d->reject();
  });
  vigia.start(20);
  return Arrancar();
}

// The connections of a start that meets nothing; the start is then undone for the next one.
int ConexionesDelInicio(const QString& ruta) {
  int conexiones = 0;
  ContarConexiones(ruta, conexiones);
  QStringList modales;
  const bool arrancado = ArrancarSinEsperarVentanas(modales);
  EXPECT_EQ(modales, QStringList());
  AlConectar() = {};
  EXPECT_TRUE(arrancado);
  EXPECT_TRUE(frmMain::Instancia().isVisible());
  frmMain::Descargar();
  UsuarioActual.reset();
  GestorBD.reset();
  return conexiones;
}

TEST_F(BaseTomada, ElInicioLoDiceUnaVezDondeSeaQueLaEncuentreTomada) {
  const QString ruta = CopiarPlantilla();
  {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((ruta + QStringLiteral("\r\n")).toUtf8());
  }
  const QByteArray lista = Bytes(ArchivoListaDeBases());
  const QString ocupada = QStringLiteral("Otro programa está grabando en la base de datos %1 y no deja leerla. "
                                         "Espere unos segundos y vuelva a abrirla; la base de datos no se "
                                         "modificó.")
                              .arg(ruta);
  RegistrarArranque();
  sqlite3* tomador = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &tomador), SQLITE_OK);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  const int todas = ConexionesDelInicio(ruta);
  // The looks, the first open, the settings, the tasks, the login and the main window at least.
  ASSERT_GT(todas, 8);
  for (int n = 1; n <= todas; ++n) {
    SCOPED_TRACE(n);
    dialogos->Limpiar();
    alDecirlo_.clear();
    RelojQueAvanza(250);
    int conexiones = 0;
    bool tomada = false;
    size_t desde = 0;  // the clock's first reading after the take
    ContarConexiones(ruta, conexiones, [&](int numero) {
      if (numero != n || tomada) return;
      tomada = sqlite3_exec(tomador, "BEGIN EXCLUSIVE; UPDATE Config SET Valor = Valor WHERE 0", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
      desde = lecturas_.size();
    });
    QStringList modales;
    EXPECT_FALSE(ArrancarSinEsperarVentanas(modales));
    AlConectar() = {};
    sqlite3_exec(tomador, "ROLLBACK", nullptr, nullptr, nullptr);
    ASSERT_TRUE(tomada) << conexiones << " connections";
    EXPECT_EQ(dialogos->Textos(), QStringList{ocupada});
    EXPECT_EQ(modales, QStringList()) << "a login on users the start could not read";
    EXPECT_FALSE(frmMain::Instancia().isVisible()) << "a main window on what the start could not read";
    EXPECT_EQ(Bytes(ArchivoListaDeBases()), lista);
    frmMain::Descargar();
    UsuarioActual.reset();
    GestorBD.reset();
    EXPECT_GT(lecturas_.size(), desde) << "the wait is not on the program's clock";
    EXPECT_EQ(alDecirlo_.size(), 1u);
    if (lecturas_.size() > desde && alDecirlo_.size() == 1) {
      EXPECT_EQ(lecturas_[desde].msecsTo(alDecirlo_[0]), 15000) << alDecirlo_[0].toString().toStdString();
    }
  }
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  sqlite3_close(tomador);
}

// The start's one wait is 15 s in all: another program that holds the file for a while, at any of
// the start's connections, is waited for and the start goes on with everything read (the settings
// and the main window's test mode as stored, no box); two holds of 10 s each, wherever they fall,
// spend the wait halfway through the second, where the one box says so and the start ends.
TEST_F(BaseTomada, ElInicioEsperaQuinceSegundosEnTotalYSigueConTodoLeido) {
  const QString ruta = CopiarPlantilla();
  {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((ruta + QStringLiteral("\r\n")).toUtf8());
  }
  SqlDirecto(ruta, QStringLiteral("UPDATE Config SET Valor = '/srv/comprobantes' WHERE Clave = 'PATH_COMPROBANTES_PDF'; "
                                  "UPDATE Config SET Valor = 'ZZ COMERCIAL' WHERE Clave = 'NOMBRE_COMERCIAL'; "
                                  "UPDATE Config SET Valor = '-1' WHERE Clave = 'TIMBRADO_DE_PRUEBA'"));
  ASSERT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Config WHERE Clave IN ('PATH_COMPROBANTES_PDF', "
                                                 "'NOMBRE_COMERCIAL', 'TIMBRADO_DE_PRUEBA')")),
            QStringLiteral("3"));
  const QString ocupada = QStringLiteral("Otro programa está grabando en la base de datos %1 y no deja leerla. "
                                         "Espere unos segundos y vuelva a abrirla; la base de datos no se "
                                         "modificó.")
                              .arg(ruta);
  RegistrarArranque();
  sqlite3* tomador = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &tomador), SQLITE_OK);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  const int todas = ConexionesDelInicio(ruta);
  ASSERT_GT(todas, 8);

  struct Toma {
    int conexion;     // taken as the start opens it
    qint64 duracion;  // released once the program's clock is this far past its first reading after the take
  };
  std::vector<std::vector<Toma>> casos;
  for (int n = 1; n <= todas; ++n) casos.push_back({{n, 5000}});
  casos.push_back({{2, 10000}, {todas, 10000}});
  casos.push_back({{5, 10000}, {6, 10000}});
  casos.push_back({{todas - 1, 10000}, {todas, 10000}});
  for (const std::vector<Toma>& tomas : casos) {
    SCOPED_TRACE(testing::Message() << "taken at " << tomas.front().conexion << (tomas.size() > 1 ? " and " : "")
                                    << (tomas.size() > 1 ? tomas.back().conexion : 0));
    dialogos->Limpiar();
    alDecirlo_.clear();
    lecturas_.clear();
    // The holds' first readings after each take, by take.
    std::vector<std::optional<size_t>> desde(tomas.size());
    std::optional<size_t> enCurso;  // the hold under way
    FijarReloj([&] {
      lecturas_.push_back(kAhoraDePrueba.addMSecs(250 * static_cast<qint64>(lecturas_.size())));
      if (enCurso) {
        auto& primera = desde[*enCurso];
        if (!primera) primera = lecturas_.size() - 1;
        if (lecturas_[*primera].msecsTo(lecturas_.back()) >= tomas[*enCurso].duracion) {
          sqlite3_exec(tomador, "ROLLBACK", nullptr, nullptr, nullptr);
          enCurso.reset();
        }
      }
      return lecturas_.back();
    });
    dialogos->alMostrar = [this](const MensajesGuion::Dialogo&) {
      alDecirlo_.push_back(lecturas_.empty() ? QDateTime() : lecturas_.back());
    };
    int conexiones = 0;
    ContarConexiones(ruta, conexiones, [&](int numero) {
      for (size_t i = 0; i < tomas.size(); ++i)
        if (tomas[i].conexion == numero && !enCurso &&
            sqlite3_exec(tomador, "BEGIN EXCLUSIVE; UPDATE Config SET Valor = Valor WHERE 0", nullptr, nullptr,
                         nullptr) == SQLITE_OK)
          enCurso = i;
    });
    QStringList modales;
    const bool arrancado = ArrancarSinEsperarVentanas(modales);
    AlConectar() = {};
    EXPECT_EQ(modales, QStringList());
    if (enCurso) sqlite3_exec(tomador, "ROLLBACK", nullptr, nullptr, nullptr);
    enCurso.reset();
    for (size_t i = 0; i < tomas.size(); ++i) EXPECT_TRUE(desde[i].has_value()) << "hold " << i << " never waited for";
    if (tomas.size() == 1) {
      EXPECT_TRUE(arrancado);
      EXPECT_EQ(dialogos->Textos(), QStringList());
      EXPECT_TRUE(frmMain::Instancia().isVisible());
      EXPECT_EQ(CarpetaComprobantes, QStringLiteral("/srv/comprobantes"));
      EXPECT_EQ(NombreComercial, QStringLiteral("ZZ COMERCIAL"));
      EXPECT_TRUE(frmMain::Instancia().windowTitle().contains(QStringLiteral("MODO DE PRUEBA")))
          << frmMain::Instancia().windowTitle().toStdString();
    } else {
      EXPECT_FALSE(arrancado);
      EXPECT_EQ(dialogos->Textos(), QStringList{ocupada});
      EXPECT_FALSE(frmMain::Instancia().isVisible());
      // 10 s of the first hold and 5 of the second.
      if (alDecirlo_.size() == 1 && desde.back()) {
        EXPECT_EQ(lecturas_[*desde.back()].msecsTo(alDecirlo_[0]), 5000) << alDecirlo_[0].toString().toStdString();
      }
    }
    frmMain::Descargar();
    UsuarioActual.reset();
    GestorBD.reset();
    CarpetaComprobantes.clear();
    NombreComercial.clear();
    FijarReloj([] { return kAhoraDePrueba; });
    dialogos->alMostrar = nullptr;
  }
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  sqlite3_close(tomador);
}

// With a second user the start asks who logs in; the file is taken as the clerk presses Aceptar
// with the administrator's right name and password. The user it could not read is no wrong
// password: one box says the file is held, at 15 s of the program's clock, and the start ends
// without a main window.
TEST_F(BaseTomada, ElInicioTomadaAlEntrarNoDiceQueLaClaveEsInvalida) {
  const QString ruta = CopiarPlantilla();
  {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((ruta + QStringLiteral("\r\n")).toUtf8());
  }
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Usuarios (NombreCompleto, Usuario, Clave) VALUES ('Otra Persona', "
                                  "'otra', 'x')"));
  RegistrarArranque();
  sqlite3* tomador = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &tomador), SQLITE_OK);
  RelojQueAvanza(250);
  size_t desde = 0;
  bool pulsado = false;
  QStringList ventanas;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    ventanas << d->objectName();
    if (pulsado || d->objectName() != QLatin1String("frmLogin")) {
      d->reject();
      return;
    }
    pulsado = true;
    d->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(Ajustes::UsuarioAdministrador());
    d->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(Ajustes::ClaveAdministrador());
    ASSERT_EQ(sqlite3_exec(tomador, "BEGIN EXCLUSIVE; UPDATE Config SET Valor = Valor WHERE 0", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    desde = lecturas_.size();
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  vigia.start(20);
  const bool arrancado = Arrancar();
  vigia.stop();
  sqlite3_exec(tomador, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(tomador);
  ASSERT_TRUE(pulsado) << ventanas.join(u',').toStdString();
  EXPECT_FALSE(arrancado);
  EXPECT_EQ(ventanas, QStringList{QStringLiteral("frmLogin")}) << "the login stayed open";
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Otro programa está grabando en la base de datos %1 y no deja leerla. "
                                       "Espere unos segundos y vuelva a abrirla; la base de datos no se modificó.")
                            .arg(ruta)});
  EXPECT_FALSE(frmMain::Instancia().isVisible());
  ASSERT_GT(lecturas_.size(), desde) << "the wait is not on the program's clock";
  ASSERT_EQ(alDecirlo_.size(), 1u);
  EXPECT_EQ(lecturas_[desde].msecsTo(alDecirlo_[0]), 15000) << alDecirlo_[0].toString().toStdString();
  UsuarioActual.reset();
  GestorBD.reset();
}

// A window opened while the file is held tells that, in the data layer's one box, once, whatever
// the reads of its load and first activation: never that the table is empty, nor that the record
// could not be shown. A window that reads nothing as it opens says nothing.
TEST_F(BaseTomada, UnaVentanaAbiertaConLaBaseTomadaSoloLoDice) {
  AbrirBaseDePrueba();
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  const QString ocupada = QStringLiteral("Otro usuario está grabando en la base de datos %1 en este momento. Espere "
                                         "unos segundos e intente de nuevo.")
                              .arg(RutaBD);
  struct Fila {
    const char* entrada;
    bool lee;  // whether opening the window reads the database
  };
  const Fila filas[] = {
      {"Clientes", true},          {"Usuarios", true},        {"Empresa", true},
      {"Acuses", true},            {"FormasDePago", true},    {"Uso_CFDI", true},
      {"RegimenesFiscales", true}, {"CodigosPostales", true}, {"MetodosDePago", true},
      {"ClavesProductosServicios", true}, {"ClavesUnidadesMedidas", true}, {"TiposRelaciones", true},
      {"UnidadesMedidas", true},   {"CondicionesDePago", true}, {"Articulos", true},
      {"SetUp", true},             {"GenerarVentas", true},   {"FacturaMostrador", true},
      {"Cobros", false},           {"NotasCreditos", false},
  };
  // A sale, opened by its Id as the customers' window and the documents tree open one.
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (501, 'C501', 'Cliente', "
                                    "'XAXX010101000'); INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, "
                                    "Folio, SubTotal1, Iva, Total, Status, Moneda, Pagado, Saldo, Total_NC) VALUES (601, "
                                    "501, '2026-12-01', 'NOTA DE VENTA', 'NV', 3, 10000, 1600, 11600, 'ACTIVO', 'MN', 0, "
                                    "11600, 0)"));
  frmMain& m = frmMain::Instancia();
  m.show();
  QApplication::processEvents();
  struct Apertura {
    QString nombre;
    bool lee;
    std::function<void()> abrir;
  };
  std::vector<Apertura> aperturas;
  for (const Fila& fila : filas) {
    const QString entrada = QString::fromLatin1(fila.entrada);
    aperturas.push_back({entrada, fila.lee, [&m, entrada] {
      auto* accion = m.findChild<QAction*>(entrada);
      ASSERT_NE(accion, nullptr);
      accion->trigger();
    }});
  }
  aperturas.push_back({QStringLiteral("una venta por su Id"), true, [] { Fabricas::MostrarVenta(601, true); }});
  for (const auto& [nombre, lee, abrir] : aperturas) {
    SCOPED_TRACE(nombre.toStdString());
    Tomar(RutaBD);
    dialogos->Limpiar();
    alDecirlo_.clear();
    RelojQueAvanza(1000);
    abrir();
    QApplication::processEvents();
    EXPECT_EQ(dialogos->Textos(), lee ? QStringList{ocupada} : QStringList());
    Soltar();
    FijarReloj([] { return kAhoraDePrueba; });
    dialogos->alMostrar = nullptr;
    for (QMdiSubWindow* s : m.Area()->subWindowList()) s->close();
    QApplication::processEvents();
  }
}

} // namespace
