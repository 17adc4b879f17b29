// Every window that saves a loaded record through its record class, each table row one window:
// another user (another connection) deletes or changes the row after the window showed it, then
// the clerk saves it (and, where the window can, deletes it). The write reaches no row, and the
// clerk reads one box that says so: no success is told, nothing is written, and the window is
// left on what is stored (browse mode: the row as the other user left it, else the row after the
// one gone, or nothing when none is left). And no false alarm: the same windows save their own
// changes, twice in a row, and unchanged records.
#include "support/EntornoPrueba.h"
#include "support/EscrituraEnEspera.h"
#include "support/Ventanas.h"

#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>

namespace {

using Rsp = Mensajes::Respuesta;

const QString kPerdido = QStringLiteral("Otro usuario eliminó o modificó este registro mientras usted lo tenía "
                                        "abierto. No se grabó ningún cambio.");
const QString kGuardado = QStringLiteral("El registro se ha guardado correctamente.");
const QString kSetUp = QStringLiteral("Setup Actualizado!");

class RegistroBorradoPorOtroTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
  }
  void TearDown() override {
    delete ventana;
    EntornoPrueba::TearDown();
  }

public:
  MensajesGuion& Dialogos() { return *dialogos; }
  static QString Directo(const QString& ruta, const QString& sql) { return ConsultaDirecta(ruta, sql); }
  static void Sql(const QString& ruta, const QString& sql) { SqlDirecto(ruta, sql); }
  QPointer<QWidget> ventana;
};

using T = RegistroBorradoPorOtroTest;

// One window: how it is made, what its database needs first, the table its record class writes,
// the box and column that show which row it holds, what else goes with the row when another
// user deletes it, and whether it deletes.
struct Caso {
  const char* nombre;
  QWidget* (*crear)();
  QString preparar;
  const char* tabla;
  const char* caja;
  const char* columna;
  QString dependientes = {};          // deleted with the row ("%1" is its Id)
  bool elimina = true;
  std::function<void(T&)> antes = {}; // with the window open, before the row goes
  QString otros = {};                 // what else the save writes, to read the same afterwards
  QString cambio = {};                // a text another user (or the clerk) gives the column; empty:
                                      // the window is left out of the changed rows
  QString fila = {};                  // the row shown, when not the table's first
  QString guardado = kGuardado;       // the box that tells a save made; empty: none
};

// Every column of row `id` of `tabla`, quoted, as stored.
QString FilaEntera(const QString& ruta, const QString& tabla, const QString& id) {
  const QString columnas = T::Directo(
      ruta, QStringLiteral("SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM pragma_table_info('%1')")
                .arg(tabla));
  return T::Directo(ruta, QStringLiteral("SELECT %1 FROM %2 WHERE Id = %3").arg(columnas, tabla, id));
}

// Picks row `fila` of the search window that the button opens.
void Elegir(QWidget& v, const char* boton, int fila) {
  AlMostrarModal([fila](QDialog& d) {
    Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(fila);
    Pulsar(d, 0);
  });
  Control<QPushButton>(v, QString::fromLatin1(boton))->click();
}

// Two sales notes saved through the sale window itself; then the first is shown.
void DosNotas(T& t) {
  QWidget& v = *t.ventana;
  for (const char* cantidad : {"1", "2"}) {
    Pulsar(v, 5);
    Elegir(v, "cmdSelCliente", 1);
    Elegir(v, "cmdSelFormaDePago", 1);
    Control<QLineEdit>(v, QStringLiteral("txtArtCodigo"))->setText(QStringLiteral("A1"));
    Control<QLineEdit>(v, QStringLiteral("txtArtCantidad"))->setText(QString::fromLatin1(cantidad));
    Control<QPushButton>(v, QStringLiteral("cmdNuevoDetalle"))->click();
    t.Dialogos().Responder(Rsp::Si);
    Pulsar(v, 8);
    ASSERT_EQ(t.Dialogos().Textos().last(), kGuardado);
  }
  Pulsar(v, 0);
}

std::vector<Caso> Casos() {
  const QString admin = QStringLiteral("UPDATE Usuarios SET Abm_Usuarios = -1");
  return {
      {"clientes", &Fabricas::frmABM_Clientes,
       QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Pais) VALUES "
                      "('00001', 'PRIMERO', 'XAXX010101000', 'a@b.mx', 'México'), "
                      "('00002', 'SEGUNDO', 'XEXX010101000', 'c@d.mx', 'México')"),
       "Clientes", "txtCodigo", "Codigo", {}, true, {}, {}, QStringLiteral("00077")},
      {"artículos", &Fabricas::frmABM_Articulos,
       QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) VALUES "
                      "('0001', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87'), "
                      "('0002', 'TUERCA', 500000, 80000, 'PZA', '31161500', 'H87')"),
       "Articulos", "txtCodigo", "Codigo", {}, true, {}, {}, QStringLiteral("0077")},
      {"unidades de medida", &Fabricas::frmABM_Medidas, {}, "Medidas", "txtCodigo", "Codigo", {}, true, {}, {},
       QStringLiteral("ZZU")},
      // The row shown is the sales' default: its save first takes the mark off the other rows, in
      // the same transaction. Another row has it too, and keeps it.
      {"formas de pago", &Fabricas::frmABM_FormasDePago,
       QStringLiteral("UPDATE FormasDePago SET DefaultVentas = -1 WHERE Id IN ((SELECT min(Id) FROM FormasDePago), "
                      "(SELECT max(Id) FROM FormasDePago))"),
       "FormasDePago", "txtCodigo", "Codigo", {}, true, {},
       QStringLiteral("SELECT group_concat(Id) FROM FormasDePago WHERE DefaultVentas <> 0"), QStringLiteral("97")},
      {"condiciones de pago", &Fabricas::frmABM_CondicionesDePago,
       QStringLiteral("INSERT INTO CondicionesDePago (CondicionesDePago) VALUES ('CONTADO'), ('30 DÍAS')"),
       "CondicionesDePago", "txtCondicionesDePago", "CondicionesDePago", {}, true, {}, {}, QStringLiteral("15 DÍAS")},
      // The logged-in user is another one, who keeps the right to manage users.
      {"usuarios", &Fabricas::frmABM_Usuarios,
       admin + QStringLiteral(";INSERT INTO Usuarios (NombreCompleto, Usuario, Clave, Abm_Usuarios) VALUES "
                              "('Otra Persona', 'otra', 'x', -1), ('Tercera', 'tercera', 'x', 0)"),
       "Usuarios", "txtUsuario", "Usuario", {}, true, {}, {}, QStringLiteral("renombrado")},
      // The issuer's one row, complete so that it saves as it stands; it is never deleted.
      {"emisor", &Fabricas::frmABM_Empresa,
       QStringLiteral("UPDATE Empresa SET RFC = 'VAL010101AB1', Nombre = 'VALDURA', Id_RegimenFiscal = 3, CP = '58000', "
                      "email = 'a@b.mx', InicioAnioFiscal = '2024-01-01 00:00:00', FinAnioFiscal = '2024-12-31 "
                      "00:00:00'"),
       "Empresa", "txtRFC", "RFC", {}, false, {}, {}, QStringLiteral("OTR010101AB1")},
      {"usos de CFDI", &Fabricas::frmABM_Uso_CFDI, {}, "Uso_CFDI", "txtCodigo", "Codigo", {}, true, {}, {},
       QStringLiteral("Z99")},
      {"regímenes fiscales", &Fabricas::frmABM_RegimenFiscal, {}, "RegimenFiscal", "txtCodigo", "Codigo", {}, true, {},
       {}, QStringLiteral("999")},
      {"códigos postales", &Fabricas::frmABM_CP, {}, "CP", "txtCP", "CP", {}, true, {}, {}, QStringLiteral("00001")},
      {"métodos de pago", &Fabricas::frmABM_Metodos_de_Pago, {}, "Metodos_de_Pago", "txtCodigo", "Codigo", {}, true, {},
       {}, QStringLiteral("ZZZ")},
      {"claves de productos y servicios", &Fabricas::frmABM_Claves_Productos_Servicios, {},
       "Claves_Productos_Servicios", "txtClave", "Clave", {}, true, {}, {}, QStringLiteral("99999999")},
      {"claves de unidades", &Fabricas::frmABM_Claves_Unidades_Medidas, {}, "Claves_Unidades_Medidas", "txtClave",
       "Clave", {}, true, {}, {}, QStringLiteral("ZZ9")},
      {"tipos de relación", &Fabricas::frmABM_Tipos_Relacion, {}, "Tipos_Relacion", "txtCodigo", "Codigo", {}, true, {},
       {}, QStringLiteral("99")},
      // A sales note with its lines: before, the lines' insert into the row gone failed on its own.
      {"ventas", &Fabricas::frmABM_Ventas,
       QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Id_Uso_CFDI) VALUES ('C1', 'CLIENTE UNO', "
                      "'XAXX010101000', 'uno@example.com', (SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'));"
                      "DELETE FROM FormasDePago;"
                      "INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES "
                      "('01', 'Efectivo', -1, 'NO');"
                      "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) VALUES "
                      "('A1', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87')"),
       "Ventas", "txtFolio", "Folio", QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = %1;"), true,
       &DosNotas, QStringLiteral("SELECT group_concat(Id_Venta || ':' || Codigo || ':' || Cantidad) FROM Ventas_Detalles")},
      // The numbering's one row; the window has no deletion.
      {"certificados y folios", &Fabricas::frmConfiguracionFolios,
       QStringLiteral("UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = 0"), "Folios", "txtSerieFactura",
       "SerieFactura", {}, false, {}, {}, QStringLiteral("Z"), {}, {}},
      // The general setup: one key of the Config table stands for the row; the window has no
      // deletion and closes once saved.
      {"set up", &Fabricas::frmSetUp,
       QStringLiteral("UPDATE Config SET Valor = '20' WHERE Clave = 'COTIZACION_DOLAR';"
                      "UPDATE Config SET Valor = '' WHERE Clave = 'PATH_COMPROBANTES_PDF';"
                      "UPDATE Config SET Valor = 'LA TIENDA' WHERE Clave = 'NOMBRE_COMERCIAL'"),
       "Config", "txtNombreComercial", "Valor", {}, false, {}, {}, QStringLiteral("OTRA TIENDA"),
       QStringLiteral("Clave = 'NOMBRE_COMERCIAL'"), kSetUp},
  };
}

// The window of case `c` open on a database of its own, showing its row; the row's Id.
// The window `crear` makes, open on the database at `ruta` once `preparar` ran there.
void MostrarVentana(T& t, QWidget* (*crear)(), const QString& ruta, const QString& preparar) {
  if (!preparar.isEmpty()) T::Sql(ruta, preparar);
  UsuarioActual = std::make_unique<Usuarios>();
  EXPECT_TRUE(UsuarioActual->Cargar(1));
  t.ventana = crear();
  t.ventana->show();
  QApplication::setActiveWindow(t.ventana);
  QApplication::processEvents();
}

QString Abrir(T& t, const Caso& c, const QString& ruta) {
  MostrarVentana(t, c.crear, ruta, c.preparar);
  if (c.antes) c.antes(t);
  const QString donde = c.fila.isEmpty() ? QStringLiteral("Id = (SELECT min(Id) FROM %1)").arg(QString::fromLatin1(c.tabla))
                                         : c.fila;
  return T::Directo(ruta,
                                        QStringLiteral("SELECT Id FROM %1 WHERE %2").arg(QString::fromLatin1(c.tabla), donde));
}

// Saves (or deletes) in the window, answering Sí to its question; the boxes shown besides questions.
QStringList Grabar(T& t, bool eliminar) {
  auto* aceptarPropio = t.ventana->findChild<QPushButton*>(QStringLiteral("cmdAceptar"));
  t.Dialogos().Limpiar();
  t.Dialogos().Responder(Rsp::Si);
  if (eliminar) Pulsar(*t.ventana, 7);
  else if (aceptarPropio) aceptarPropio->click();
  else Pulsar(*t.ventana, 8);
  QApplication::processEvents();
  QStringList cajas;
  for (const MensajesGuion::Dialogo& d : t.Dialogos().Mostrados())
    if (d.botones != Mensajes::Botones::SiNo) cajas << d.texto;
  return cajas;
}

// Edit mode, where the window has one (the numbering and setup windows are always editing).
void Editar(T& t) {
  if (!t.ventana->findChild<QPushButton*>(QStringLiteral("cmdAceptar"))) Pulsar(*t.ventana, 6);
}

TEST_F(RegistroBorradoPorOtroTest, ARecordAnotherUserDeletedOrChangedIsNeitherSavedNorDeletedAndTheWindowShowsWhatIsStored) {
  int n = 0;
  for (const Caso& c : Casos()) {
    for (const bool cambiado : {false, true}) {
      if (cambiado && c.cambio.isEmpty()) continue;
      for (const bool eliminar : {false, true}) {
        if (eliminar && !c.elimina) continue;
        SCOPED_TRACE(std::string(c.nombre) + (cambiado ? ", cambiado" : ", borrado") +
                     (eliminar ? ": eliminar" : ": guardar"));
        delete ventana;
        const QString ruta = AbrirBaseDePrueba(QStringLiteral("emisor%1.db").arg(++n));
        const QString tabla = QString::fromLatin1(c.tabla), columna = QString::fromLatin1(c.columna);
        // A query run directly, with the case's table for "{T}" and column for "{C}".
        auto directo = [&](QString sql) {
          return ConsultaDirecta(ruta, sql.replace(QStringLiteral("{T}"), tabla).replace(QStringLiteral("{C}"), columna));
        };
        const QString id = Abrir(*this, c, ruta);
        if (HasFatalFailure()) return;
        auto* caja = Control<QLineEdit>(*ventana, QString::fromLatin1(c.caja));
        ASSERT_NE(caja, nullptr);
        // The window shows the row.
        ASSERT_EQ(caja->text(), directo(QStringLiteral("SELECT {C} FROM {T} WHERE Id = ") + id));

        // The clerk edits it, and meanwhile another user deletes it, or changes it.
        if (!eliminar) Editar(*this);
        if (cambiado)
          SqlDirecto(ruta, QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE Id = %4").arg(tabla, columna, c.cambio, id));
        else
          SqlDirecto(ruta, (c.dependientes.isEmpty() ? QString() : c.dependientes.arg(id)) +
                               QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(tabla, id));
        const QString filas = directo(QStringLiteral("SELECT count(*) FROM {T}"));
        const QString otros = c.otros.isEmpty() ? QString() : directo(c.otros);
        const QString guardada = FilaEntera(ruta, tabla, id);
        // What the window is to show: the row as changed; when gone, the first left, or nothing.
        const QString quedan =
            cambiado || !c.fila.isEmpty()
                ? directo(QStringLiteral("SELECT ifnull((SELECT {C} FROM {T} WHERE Id = %1), '')").arg(id))
                : directo(QStringLiteral("SELECT ifnull((SELECT {C} FROM {T} ORDER BY Id LIMIT 1), '')"));
        if (cambiado) ASSERT_EQ(quedan, c.cambio);
        const QStringList cajas = Grabar(*this, eliminar);

        // One box besides the question answered: the row is gone or changed. No success,
        // nothing written.
        EXPECT_EQ(cajas, QStringList{kPerdido});
        EXPECT_FALSE(dialogos->Textos().contains(kGuardado));
        EXPECT_FALSE(dialogos->Textos().contains(kSetUp));
        EXPECT_EQ(directo(QStringLiteral("SELECT count(*) FROM {T}")), filas);
        EXPECT_EQ(FilaEntera(ruta, tabla, id), guardada);
        if (!c.otros.isEmpty()) {
          EXPECT_EQ(directo(c.otros), otros);
        }
        // The window is on what is stored, in browse mode.
        ASSERT_FALSE(ventana.isNull()) << "the window closed";
        EXPECT_EQ(caja->text(), quedan);
        if (auto* aceptar = ventana->findChild<QPushButton*>(QStringLiteral("cmdboton_8"))) {
          EXPECT_FALSE(aceptar->isEnabled()) << "still editing a record that is changed or gone";
        }
      }
    }
  }
}

// No false alarm: with no other user writing the row, a save of the record unchanged, of the
// record's own shown field (its code, where it has one) changed, and of it again unchanged are
// each told as saved and written. The numbering window, meanwhile, shows the counter that
// stamping moved, which its save leaves alone.
TEST_F(RegistroBorradoPorOtroTest, OwnSavesUnchangedChangedAndTwiceInARowAreToldAsSavedAndWritten) {
  int n = 0;
  for (const Caso& c : Casos()) {
    if (c.cambio.isEmpty()) continue;
    SCOPED_TRACE(c.nombre);
    delete ventana;
    const QString ruta = AbrirBaseDePrueba(QStringLiteral("propio%1.db").arg(++n));
    const QString tabla = QString::fromLatin1(c.tabla), columna = QString::fromLatin1(c.columna);
    const QString id = Abrir(*this, c, ruta);
    if (HasFatalFailure()) return;
    auto valor = [&] { return ConsultaDirecta(ruta, QStringLiteral("SELECT %1 FROM %2 WHERE Id = %3").arg(columna, tabla, id)); };
    const QString original = valor();
    const QStringList dicho = c.guardado.isEmpty() ? QStringList() : QStringList{c.guardado};
    const bool folios = tabla == QLatin1String("Folios");
    // Stamping takes a folio while the numbering window is open.
    if (folios) SqlDirecto(ruta, QStringLiteral("UPDATE Folios SET UltimoFolioFactura = 7"));

    for (int paso = 0; paso < 3; ++paso) {
      SCOPED_TRACE(paso == 0 ? "sin cambios" : paso == 1 ? "su propio cambio" : "otra vez sin cambios");
      if (ventana.isNull() || !ventana->isVisible()) {
        // The setup window closes once saved: opened again for the next save.
        delete ventana;
        ventana = c.crear();
        ventana->show();
        QApplication::setActiveWindow(ventana);
        QApplication::processEvents();
      }
      Editar(*this);
      auto* caja = Control<QLineEdit>(*ventana, QString::fromLatin1(c.caja));
      ASSERT_NE(caja, nullptr);
      if (paso == 1) caja->setText(c.cambio);
      const QString antes = FilaEntera(ruta, tabla, id);
      EXPECT_EQ(Grabar(*this, false), dicho);
      EXPECT_EQ(valor(), paso == 0 ? original : c.cambio);
      // The first save may store the window's forms of what it read (an empty text for a Null);
      // a second one stores what the first did.
      if (paso == 2) {
        EXPECT_EQ(FilaEntera(ruta, tabla, id), antes) << "an unchanged record written as something else";
      }
      if (folios) {
        EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT UltimoFolioFactura FROM Folios")), QStringLiteral("7"));
        EXPECT_EQ(Control<QLineEdit>(*ventana, QStringLiteral("txtUltimoFolioFactura"))->text(), QStringLiteral("7"));
      }
    }
  }
}

// A text stored in bytes that do not read back as stored (a name typed in a single-byte code page
// by an older edition or another tool, "PEÑA SA DE CV." or the series "AÑO" in Latin-1; or kept as
// a blob) is neither a false
// alarm nor rewritten: the clerk changes another field of the record, the save is told as made
// (the numbering window tells none) and writes that field, and the odd text keeps its bytes and
// type. The series of the invoices so stays the one the next invoice carries.
TEST_F(RegistroBorradoPorOtroTest, ATextThatDoesNotReadBackAsStoredIsKeptByteForByteWhenAnotherFieldIsSaved) {
  struct Ventana {
    const char* nombre;
    QWidget* (*crear)();
    QString preparar;  // "%1": the odd text's SQL literal
    const char* tabla;
    const char* columna;  // holds the odd text
    const char* caja;     // shows it
    QString hex;          // its bytes
    QString mostrado;     // as the box shows them
    const char* otraCaja; // the field the clerk changes
    const char* otraColumna;
    QString texto;
    QStringList dicho;
  };
  const Ventana ventanas[] = {
      {"clientes", &Fabricas::frmABM_Clientes,
       QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Pais) VALUES "
                      "('00001', %1, 'XAXX010101000', 'a@b.mx', 'México')"),
       "Clientes", "Cliente", "txtCliente", QStringLiteral("5045D1412053412044452043562E"),
       QStringLiteral("PE\uFFFDA SA DE CV."), "txtEmail", "Email", QStringLiteral("nuevo@b.mx"), {kGuardado}},
      {"certificados y folios", &Fabricas::frmConfiguracionFolios,
       QStringLiteral("UPDATE Folios SET SerieFactura = %1, SerieNotaDeVenta = 'NV', UltimoFolioFactura = 0"), "Folios",
       "SerieFactura", "txtSerieFactura", QStringLiteral("41D14F"), QStringLiteral("A\uFFFDO"), "txtSerieNotaDeVenta",
       "SerieNotaDeVenta", QStringLiteral("NV2"), {}},
  };
  const std::pair<const char*, const char*> guardados[] = {{"text", "CAST(X'%1' AS TEXT)"}, {"blob", "X'%1'"}};
  int n = 0;
  for (const Ventana& c : ventanas)
    for (const auto& [tipo, literal] : guardados) {
      SCOPED_TRACE(std::string(c.nombre) + ", " + tipo);
      delete ventana;
      const QString ruta = AbrirBaseDePrueba(QStringLiteral("bytes%1.db").arg(++n));
      MostrarVentana(*this, c.crear, ruta, c.preparar.arg(QString::fromLatin1(literal).arg(c.hex)));
      // The Latin-1 "Ñ" reads as U+FFFD.
      ASSERT_EQ(Control<QLineEdit>(*ventana, QString::fromLatin1(c.caja))->text(), c.mostrado);
      Editar(*this);
      Control<QLineEdit>(*ventana, QString::fromLatin1(c.otraCaja))->setText(c.texto);
      EXPECT_EQ(Grabar(*this, false), c.dicho);
      const QString tabla = QString::fromLatin1(c.tabla);
      EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(c.otraColumna), tabla)),
                c.texto);
      EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT typeof(%1) || ':' || hex(%1) FROM %2")
                                          .arg(QString::fromLatin1(c.columna), tabla)),
                QString::fromLatin1(tipo) + u':' + c.hex);
    }
}

// A stored text is compared by its bytes whatever it holds: U+FFFD, bytes that are not UTF-8, a
// leading byte-order mark, or another letter case alone in a column that compares without it (the
// customer's code). Saved with another field changed, it keeps its bytes; changed by another user
// while the clerk edits another field, the save writes nothing, tells the one box, and the other
// user's text stays.
TEST_F(RegistroBorradoPorOtroTest, AnotherUsersChangeToAnOddTextIsSeenAsAnyOther) {
  struct Texto {
    const char* nombre;
    const char* literal;
    const char* otro; // the other user's text
  };
  const std::vector<Texto> raros = {
      {"U+FFFD", "'PE' || char(65533) || 'A'", "'PENA'"},
      {"no UTF-8", "CAST(X'5045D141' AS TEXT)", "'PENA'"},
      {"marca de orden de bytes", "CAST(X'EFBBBF50454E41' AS TEXT)", "'PENA'"},
  };
  struct Ventana {
    const char* nombre;
    QWidget* (*crear)();
    QString preparar; // "%1": the text's SQL literal
    const char* tabla;
    const char* columna;  // holds the text
    const char* donde;    // its row
    const char* otraCaja; // the field the clerk changes
    const char* otraColumna;
    const char* otraDonde;
    std::vector<Texto> textos;
    QString guardado = kGuardado; // the box of a save made
  };
  const Ventana ventanas[] = {
      {"clientes, nombre", &Fabricas::frmABM_Clientes,
       QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Pais) VALUES "
                      "('00001', %1, 'XAXX010101000', 'a@b.mx', 'México')"),
       "Clientes", "Cliente", "", "txtEmail", "Email", "", raros},
      {"clientes, código", &Fabricas::frmABM_Clientes,
       QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Pais) VALUES "
                      "(%1, 'PRIMERO', 'XAXX010101000', 'a@b.mx', 'México')"),
       "Clientes", "Codigo", "", "txtEmail", "Email", "", {{"letra mayúscula", "'abc1'", "'ABC1'"}}},
      {"certificados y folios", &Fabricas::frmConfiguracionFolios,
       QStringLiteral("UPDATE Folios SET SerieFactura = %1, SerieNotaDeVenta = 'NV', UltimoFolioFactura = 0"), "Folios",
       "SerieFactura", "", "txtSerieNotaDeVenta", "SerieNotaDeVenta", "", raros, {}},
      {"set up", &Fabricas::frmSetUp,
       QStringLiteral("UPDATE Config SET Valor = '20' WHERE Clave = 'COTIZACION_DOLAR';"
                      "UPDATE Config SET Valor = '' WHERE Clave = 'PATH_COMPROBANTES_PDF';"
                      "UPDATE Config SET Valor = '' WHERE Clave = 'LEYENDA_COMERCIAL';"
                      "UPDATE Config SET Valor = %1 WHERE Clave = 'NOMBRE_COMERCIAL'"),
       "Config", "Valor", " WHERE Clave = 'NOMBRE_COMERCIAL'", "txtLeyendaComercial", "Valor",
       " WHERE Clave = 'LEYENDA_COMERCIAL'", raros, kSetUp},
  };
  int n = 0;
  for (const Ventana& c : ventanas)
    for (const Texto& x : c.textos) {
      SCOPED_TRACE(std::string(c.nombre) + ", " + x.nombre);
      const QString tabla = QString::fromLatin1(c.tabla);
      auto leer = [&](const QString& ruta, const char* columna, const char* donde) {
        return ConsultaDirecta(ruta, QStringLiteral("SELECT typeof(%1) || ':' || hex(%1) FROM %2%3")
                                         .arg(QString::fromLatin1(columna), tabla, QString::fromLatin1(donde)));
      };
      for (const bool otro : {false, true}) {
        delete ventana;
        const QString ruta = AbrirBaseDePrueba(QStringLiteral("comparado%1.db").arg(++n));
        MostrarVentana(*this, c.crear, ruta, c.preparar.arg(QLatin1String(x.literal)));
        const QString antes = leer(ruta, c.columna, c.donde), otraAntes = leer(ruta, c.otraColumna, c.otraDonde);
        Editar(*this);
        Control<QLineEdit>(*ventana, QString::fromLatin1(c.otraCaja))->setText(QStringLiteral("X2"));
        if (!otro) {
          // Nobody else wrote: saved, the text kept byte for byte.
          EXPECT_EQ(Grabar(*this, false), c.guardado.isEmpty() ? QStringList() : QStringList{c.guardado});
          EXPECT_EQ(leer(ruta, c.columna, c.donde), antes);
          EXPECT_EQ(leer(ruta, c.otraColumna, c.otraDonde), QStringLiteral("text:5832"));
          continue;
        }
        SqlDirecto(ruta, QStringLiteral("UPDATE %1 SET %2 = %3%4")
                             .arg(tabla, QString::fromLatin1(c.columna), QLatin1String(x.otro), QString::fromLatin1(c.donde)));
        const QString suyo = leer(ruta, c.columna, c.donde);
        EXPECT_EQ(Grabar(*this, false), QStringList{kPerdido});
        EXPECT_EQ(leer(ruta, c.columna, c.donde), suyo);
        EXPECT_EQ(leer(ruta, c.otraColumna, c.otraDonde), otraAntes);
      }
    }
}

// A new record whose code must stay unique, as the clerk types it, and the other user's record with
// the same code.
struct Nuevo {
  const char* nombre;
  QWidget* (*crear)();
  const char* tabla;
  const char* columna;
  QString codigo;
  std::vector<std::pair<const char*, QString>> cajas; // what the clerk types, the code box first
  QString otro;                                       // the other user's insert
  std::vector<const char*> casillas = {};             // what the clerk ticks
};

std::vector<Nuevo> NuevosConCodigo() {
  return {
      {"clientes", &Fabricas::frmABM_Clientes, "Clientes", "Codigo", QStringLiteral("ZZC1"),
       {{"txtCodigo", QStringLiteral("ZZC1")}, {"txtRFC", QStringLiteral("XAXX010101000")},
        {"txtCliente", QStringLiteral("NUEVO")}, {"txtEmail", QStringLiteral("nuevo@example.com")}},
       QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('ZZC1', 'DEL OTRO', 'XEXX010101000')")},
      {"artículos", &Fabricas::frmABM_Articulos, "Articulos", "Codigo", QStringLiteral("ZZA1"),
       {{"txtCodigo", QStringLiteral("ZZA1")}, {"txtArticulo", QStringLiteral("NUEVO")},
        {"txtPrecioDeVenta", QStringLiteral("10")}, {"txtUnidad", QStringLiteral("PZA")}},
       QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio) VALUES ('ZZA1', 'DEL OTRO', 50000)")},
      {"usuarios", &Fabricas::frmABM_Usuarios, "Usuarios", "Usuario", QStringLiteral("zzu1"),
       {{"txtUsuario", QStringLiteral("zzu1")}, {"txtNombreCompleto", QStringLiteral("Nueva Persona")},
        {"txtClave", QStringLiteral("clave1")}},
       QStringLiteral("INSERT INTO Usuarios (NombreCompleto, Usuario, Clave) VALUES ('Del Otro', 'zzu1', 'x')")},
      {"formas de pago", &Fabricas::frmABM_FormasDePago, "FormasDePago", "Codigo", QStringLiteral("Z9"),
       {{"txtCodigo", QStringLiteral("Z9")}, {"txtFormaDePago", QStringLiteral("VALES DE LA CASA")}},
       QStringLiteral("INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES ('Z9', "
                      "'DEL OTRO', 0, 'NO')")},
      // The payment form made the sales' default also clears the old default in the same save.
      {"formas de pago, la de las ventas", &Fabricas::frmABM_FormasDePago, "FormasDePago", "Codigo",
       QStringLiteral("Z8"),
       {{"txtCodigo", QStringLiteral("Z8")}, {"txtFormaDePago", QStringLiteral("VALES DE LA CASA")}},
       QStringLiteral("INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES ('Z8', "
                      "'DEL OTRO', 0, 'NO')"),
       {"chkDefectoParaVentas"}},
      {"condiciones de pago", &Fabricas::frmABM_CondicionesDePago, "CondicionesDePago", "CondicionesDePago",
       QStringLiteral("A 45 DIAS ZZ"), {{"txtCondicionesDePago", QStringLiteral("A 45 DIAS ZZ")}},
       QStringLiteral("INSERT INTO CondicionesDePago (CondicionesDePago) VALUES ('A 45 DIAS ZZ')")},
  };
}

// The window of case `c` on a fresh database, in insert mode with the clerk's record typed.
void CapturarNuevo(T& t, const Nuevo& c, const QString& ruta) {
  T::Sql(ruta, QStringLiteral("UPDATE Usuarios SET Abm_Usuarios = -1"));
  UsuarioActual = std::make_unique<Usuarios>();
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  t.ventana = c.crear();
  t.ventana->show();
  QApplication::setActiveWindow(t.ventana);
  QApplication::processEvents();
  Pulsar(*t.ventana, 5);
  for (const auto& [nombre, texto] : c.cajas) Control<QLineEdit>(*t.ventana, QString::fromLatin1(nombre))->setText(texto);
  for (const char* nombre : c.casillas) Control<QCheckBox>(*t.ventana, QString::fromLatin1(nombre))->setChecked(true);
}

// The refusal: one box naming the code, the code stored once (the other user's), nothing else
// stored, and the window still editing what was typed.
void Rechazado(T& t, const Nuevo& c, const QString& ruta, const QStringList& cajas, const QString& filas) {
  const QString cuantos = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'")
                              .arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.columna), c.codigo);
  EXPECT_EQ(cajas, QStringList{QStringLiteral("Otro usuario registró el código \"%1\" mientras usted capturaba este "
                                              "registro. No se grabó ningún cambio.")
                                   .arg(c.codigo)});
  EXPECT_EQ(T::Directo(ruta, cuantos), QStringLiteral("1"));
  EXPECT_EQ(T::Directo(ruta, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(c.tabla))),
            QString::number(filas.toInt() + 1))
      << "only the other user's record was stored";
  EXPECT_EQ(T::Directo(ruta, QStringLiteral("SELECT group_concat(%1, '|') FROM %2 WHERE %1 = '%3'")
                                 .arg(QString::fromLatin1(c.columna), QString::fromLatin1(c.tabla), c.codigo)),
            c.codigo);
  // Still editing what was typed.
  EXPECT_TRUE(Control<QPushButton>(*t.ventana, QStringLiteral("cmdboton_8"))->isEnabled());
  for (const auto& [nombre, texto] : c.cajas)
    EXPECT_EQ(Control<QLineEdit>(*t.ventana, QString::fromLatin1(nombre))->text(), texto) << nombre;
  for (const char* nombre : c.casillas)
    EXPECT_TRUE(Control<QCheckBox>(*t.ventana, QString::fromLatin1(nombre))->isChecked()) << nombre;
}

// A code taken once: the clerk types a new record whose code is free, and while the save's
// question is open another user stores a record with that code. The save is refused with one box
// naming the code; the code is stored once, and the window keeps what was typed, to give another.
TEST_F(RegistroBorradoPorOtroTest, ACodeAnotherUserStoredDuringTheQuestionIsRefusedNamingItAndStoredOnce) {
  int n = 0;
  for (const Nuevo& c : NuevosConCodigo()) {
    SCOPED_TRACE(c.nombre);
    delete ventana;
    const QString ruta = AbrirBaseDePrueba(QStringLiteral("codigo%1.db").arg(++n));
    CapturarNuevo(*this, c, ruta);
    if (HasFatalFailure()) return;
    const QString cuantos = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'")
                                .arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.columna), c.codigo);
    ASSERT_EQ(ConsultaDirecta(ruta, cuantos), QStringLiteral("0"));
    const QString filas = ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(c.tabla)));
    // The other user's insert lands while the question is open.
    bool insertado = false;
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.texto.startsWith(QStringLiteral("Está Ud. seguro de almacenar"))) {
        SqlDirecto(ruta, c.otro);
        insertado = true;
      }
    };
    const QStringList cajas = Grabar(*this, false);
    dialogos->alMostrar = nullptr;
    ASSERT_TRUE(insertado) << dialogos->Textos().join(u'|').toStdString();
    Rechazado(*this, c, ruta, cajas, filas);
  }
}

// The code's check and the write are one: the other user's record, begun while the save's question
// is open, is committed only while this save waits for the file (the data layer's wait reads the
// program's clock; that reading lets the other user finish). A check read before the save's own
// write transaction would find the code free and store it twice; the save is refused instead.
TEST_F(RegistroBorradoPorOtroTest, ACodeAnotherUserCommitsWhileTheSaveWaitsForTheFileIsRefused) {
  int n = 0;
  for (const Nuevo& c : NuevosConCodigo()) {
    SCOPED_TRACE(c.nombre);
    delete ventana;
    const QString ruta = AbrirBaseDePrueba(QStringLiteral("espera%1.db").arg(++n));
    CapturarNuevo(*this, c, ruta);
    if (HasFatalFailure()) return;
    const QString filas = ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(c.tabla)));
    bool confirmado = false;
    QStringList cajas;
    {
      EscrituraEnEspera otro(ruta);
      ASSERT_TRUE(otro.Abierta());
      dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
        if (!d.texto.startsWith(QStringLiteral("Está Ud. seguro de almacenar"))) return;
        ASSERT_TRUE(otro.Empezar(c.otro)) << otro.Error();
      };
      cajas = Grabar(*this, false);
      dialogos->alMostrar = nullptr;
      confirmado = otro.Confirmada();
    }
    ASSERT_TRUE(confirmado) << "the save never waited for the other user's write: "
                            << dialogos->Textos().join(u'|').toStdString();
    Rechazado(*this, c, ruta, cajas, filas);
  }
}

} // namespace
