// Every window that saves a loaded record through its record class, each table row one window:
// another user (another connection) deletes the row after the window showed it, then the clerk
// saves it (and, where the window can, deletes it). The write reaches no row, and the clerk reads
// one box that says so: no success is told, nothing is written, and the window is left on what
// is stored (browse mode, the row after the one gone, or nothing when none is left).
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/Grilla.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>

namespace {

using Rsp = Mensajes::Respuesta;

const QString kPerdido = QStringLiteral("Otro usuario eliminó o modificó este registro mientras usted lo tenía "
                                        "abierto. No se grabó ningún cambio.");
const QString kGuardado = QStringLiteral("El registro se ha guardado correctamente.");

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
};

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
       "Clientes", "txtCodigo", "Codigo"},
      {"artículos", &Fabricas::frmABM_Articulos,
       QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) VALUES "
                      "('0001', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87'), "
                      "('0002', 'TUERCA', 500000, 80000, 'PZA', '31161500', 'H87')"),
       "Articulos", "txtCodigo", "Codigo"},
      {"unidades de medida", &Fabricas::frmABM_Medidas, {}, "Medidas", "txtCodigo", "Codigo"},
      // The row shown is the sales' default: its save first takes the mark off the other rows, in
      // the same transaction. Another row has it too, and keeps it.
      {"formas de pago", &Fabricas::frmABM_FormasDePago,
       QStringLiteral("UPDATE FormasDePago SET DefaultVentas = -1 WHERE Id IN ((SELECT min(Id) FROM FormasDePago), "
                      "(SELECT max(Id) FROM FormasDePago))"),
       "FormasDePago", "txtCodigo", "Codigo", {}, true, {},
       QStringLiteral("SELECT group_concat(Id) FROM FormasDePago WHERE DefaultVentas <> 0")},
      {"condiciones de pago", &Fabricas::frmABM_CondicionesDePago,
       QStringLiteral("INSERT INTO CondicionesDePago (CondicionesDePago) VALUES ('CONTADO'), ('30 DÍAS')"),
       "CondicionesDePago", "txtCondicionesDePago", "CondicionesDePago"},
      // The logged-in user is another one, who keeps the right to manage users.
      {"usuarios", &Fabricas::frmABM_Usuarios,
       admin + QStringLiteral(";INSERT INTO Usuarios (NombreCompleto, Usuario, Clave, Abm_Usuarios) VALUES "
                              "('Otra Persona', 'otra', 'x', -1), ('Tercera', 'tercera', 'x', 0)"),
       "Usuarios", "txtUsuario", "Usuario"},
      // The issuer's one row, complete so that it saves as it stands; it is never deleted.
      {"emisor", &Fabricas::frmABM_Empresa,
       QStringLiteral("UPDATE Empresa SET RFC = 'VAL010101AB1', Nombre = 'VALDURA', Id_RegimenFiscal = 3, CP = '58000', "
                      "email = 'a@b.mx', InicioAnioFiscal = '2024-01-01 00:00:00', FinAnioFiscal = '2024-12-31 "
                      "00:00:00'"),
       "Empresa", "txtRFC", "RFC", {}, false},
      {"usos de CFDI", &Fabricas::frmABM_Uso_CFDI, {}, "Uso_CFDI", "txtCodigo", "Codigo"},
      {"regímenes fiscales", &Fabricas::frmABM_RegimenFiscal, {}, "RegimenFiscal", "txtCodigo", "Codigo"},
      {"códigos postales", &Fabricas::frmABM_CP, {}, "CP", "txtCP", "CP"},
      {"métodos de pago", &Fabricas::frmABM_Metodos_de_Pago, {}, "Metodos_de_Pago", "txtCodigo", "Codigo"},
      {"claves de productos y servicios", &Fabricas::frmABM_Claves_Productos_Servicios, {},
       "Claves_Productos_Servicios", "txtClave", "Clave"},
      {"claves de unidades", &Fabricas::frmABM_Claves_Unidades_Medidas, {}, "Claves_Unidades_Medidas", "txtClave",
       "Clave"},
      {"tipos de relación", &Fabricas::frmABM_Tipos_Relacion, {}, "Tipos_Relacion", "txtCodigo", "Codigo"},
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
       "SerieFactura", {}, false},
  };
}

TEST_F(RegistroBorradoPorOtroTest, ARecordAnotherUserDeletedIsNeitherSavedNorDeletedAndTheWindowShowsWhatIsStored) {
  int n = 0;
  for (const Caso& c : Casos()) {
    for (const bool eliminar : {false, true}) {
      if (eliminar && !c.elimina) continue;
      SCOPED_TRACE(std::string(c.nombre) + (eliminar ? ": eliminar" : ": guardar"));
      delete ventana;
      const QString ruta = AbrirBaseDePrueba(QStringLiteral("emisor%1.db").arg(++n));
      if (!c.preparar.isEmpty()) SqlDirecto(ruta, c.preparar);
      UsuarioActual = std::make_unique<Usuarios>();
      ASSERT_TRUE(UsuarioActual->Cargar(1));
      const QString tabla = QString::fromLatin1(c.tabla), columna = QString::fromLatin1(c.columna);
      // A query run directly, with the case's table for "{T}" and column for "{C}".
      auto directo = [&](QString sql) {
        return ConsultaDirecta(ruta, sql.replace(QStringLiteral("{T}"), tabla).replace(QStringLiteral("{C}"), columna));
      };

      ventana = c.crear();
      ventana->show();
      QApplication::setActiveWindow(ventana);
      QApplication::processEvents();
      if (c.antes) c.antes(*this);
      if (HasFatalFailure()) return;
      auto* caja = Control<QLineEdit>(*ventana, QString::fromLatin1(c.caja));
      ASSERT_NE(caja, nullptr);
      // The window shows the table's first row.
      const QString id = directo(QStringLiteral("SELECT min(Id) FROM {T}"));
      ASSERT_EQ(caja->text(), directo(QStringLiteral("SELECT {C} FROM {T} WHERE Id = ") + id));

      // The clerk edits it (the numbering window is always editing), and meanwhile another user
      // deletes it.
      auto* aceptarPropio = ventana->findChild<QPushButton*>(QStringLiteral("cmdAceptar"));
      if (!eliminar && !aceptarPropio) Pulsar(*ventana, 6);
      SqlDirecto(ruta, (c.dependientes.isEmpty() ? QString() : c.dependientes.arg(id)) +
                           QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(tabla, id));
      const QString filas = directo(QStringLiteral("SELECT count(*) FROM {T}"));
      const QString otros = c.otros.isEmpty() ? QString() : directo(c.otros);
      const QString quedan = directo(QStringLiteral("SELECT ifnull((SELECT {C} FROM {T} ORDER BY Id LIMIT 1), '')"));
      dialogos->Limpiar();
      dialogos->Responder(Rsp::Si);
      if (eliminar) Pulsar(*ventana, 7);
      else if (aceptarPropio) aceptarPropio->click();
      else Pulsar(*ventana, 8);
      QApplication::processEvents();

      // One box besides the question answered: the row is gone. No success, nothing written.
      QStringList cajas;
      for (const MensajesGuion::Dialogo& d : dialogos->Mostrados())
        if (d.botones != Mensajes::Botones::SiNo) cajas << d.texto;
      EXPECT_EQ(cajas, QStringList{kPerdido});
      EXPECT_FALSE(dialogos->Textos().contains(kGuardado));
      EXPECT_EQ(directo(QStringLiteral("SELECT count(*) FROM {T}")), filas);
      if (!c.otros.isEmpty()) {
        EXPECT_EQ(directo(c.otros), otros);
      }
      // The window is on what is stored, in browse mode.
      EXPECT_EQ(caja->text(), quedan);
      if (auto* aceptar = ventana->findChild<QPushButton*>(QStringLiteral("cmdboton_8"))) {
        EXPECT_FALSE(aceptar->isEnabled()) << "still editing a record that is gone";
      }
    }
  }
}

} // namespace
