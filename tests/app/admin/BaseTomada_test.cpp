// Another program holds the issuer database (a second connection with the write lock that keeps
// readers out) while this one starts, or while a window opens. The program's clock moves a fixed
// step at each reading, so the waits end on it and on nothing else; the boxes are the scripted
// dialog layer's.
#include "../support/EntornoPrueba.h"

#include "admin/gui/Arranque.h"
#include "core/ArchivosINI.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "core/VersionDeBase.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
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
// the upgrade's look, the schema check, the damage check of the tables read first, or the data
// layer's first open. Wherever the start meets it, it says so in one box, at 15 s of the program's
// clock from its first wait, and ends, the list kept: never a foreign file, never a second wait.
std::function<void(const char*)>& AlConectar() {
  static std::function<void(const char*)> f;
  return f;
}
int Conectada(sqlite3* db, const char**, const sqlite3_api_routines*) {
  if (AlConectar()) AlConectar()(sqlite3_db_filename(db, "main"));
  return SQLITE_OK;
}

TEST_F(BaseTomada, ElInicioLoDiceUnaVezDondeSeaQueLaEncuentreTomada) {
  const QString ruta = CopiarPlantilla();
  {
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((ruta + QStringLiteral("\r\n")).toUtf8());
  }
  const QByteArray lista = Bytes(ArchivoListaDeBases());
  const QString deLasMiradas = QStringLiteral("Otro programa está grabando en la base de datos %1 y no deja leerla. "
                                              "Espere unos segundos y vuelva a abrirla; la base de datos no se "
                                              "modificó.")
                                   .arg(ruta);
  const QString delPrimerUso = QStringLiteral("Otro usuario está grabando en la base de datos %1 en este momento. "
                                              "Espere unos segundos e intente de nuevo.")
                                   .arg(ruta);
  RegistrarArranque();
  sqlite3* tomador = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &tomador), SQLITE_OK);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  const std::pair<int, QString> filas[] = {
      {1, deLasMiradas}, {2, deLasMiradas}, {3, deLasMiradas}, {4, deLasMiradas}, {5, delPrimerUso}};
  for (const auto& [n, caja] : filas) {
    SCOPED_TRACE(n);
    dialogos->Limpiar();
    alDecirlo_.clear();
    RelojQueAvanza(250);
    int conexiones = 0;
    bool tomada = false;
    const QByteArray archivo = QFile::encodeName(QFileInfo(ruta).canonicalFilePath());
    AlConectar() = [&](const char* nombre) {
      if (!nombre || QFileInfo(QFile::decodeName(nombre)).canonicalFilePath() != QFile::decodeName(archivo)) return;
      if (++conexiones != n || tomada) return;
      tomada = sqlite3_exec(tomador, "BEGIN EXCLUSIVE; UPDATE Config SET Valor = Valor WHERE 0", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    };
    EXPECT_FALSE(Arrancar());
    AlConectar() = {};
    sqlite3_exec(tomador, "ROLLBACK", nullptr, nullptr, nullptr);
    ASSERT_TRUE(tomada) << conexiones << " connections";
    EXPECT_EQ(dialogos->Textos(), QStringList{caja});
    EXPECT_EQ(Bytes(ArchivoListaDeBases()), lista);
    GestorBD.reset();
    EXPECT_FALSE(lecturas_.empty()) << "the wait is not on the program's clock";
    EXPECT_EQ(alDecirlo_.size(), 1u);
    if (!lecturas_.empty() && !alDecirlo_.empty())
      EXPECT_EQ(lecturas_.front().msecsTo(alDecirlo_[0]), 15000) << alDecirlo_[0].toString().toStdString();
  }
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  sqlite3_close(tomador);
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
