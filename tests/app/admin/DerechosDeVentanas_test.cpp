// Every way the program opens a window (a menu entry, a toolbar button, a button inside another
// window), tried on the real main window by a user with no right, by one with each single right
// and by one with every right: a window opens only for a user who holds every right on the way to
// it; anyone else is told "No tiene privilegios de usuario para realizar esta operación" in one
// box and is left with nothing of it. The rights each window needs are those of the users' table.
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "core/ArchivosINI.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "core/gui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableWidget>
#include <QAbstractItemView>
#include <functional>
#include <set>

namespace {

const QString kSinPrivilegios = QStringLiteral("No tiene privilegios de usuario para realizar esta operación");

// The 21 flags in column order.
const char* const kDerechos[] = {
    "Abm_Clientes",  "Abm_Usuarios",  "Config_Empresa", "Abm_Articulos", "Abm_Operaciones_Caja",
    "Admin_Setup",   "Abre_Caja",     "Vende",          "Modifica_IVA",  "Hace_Descuentos",
    "ModificaPrecios", "Imprime_Informe_Inventario", "Exporta_Datos", "Stickers", "Planilla_Corte_Inventario",
    "Corrije_Stock", "OperacionesDeCaja", "ListasDePrecios", "EditaComprobantes", "CancelaComprobantes",
    "FacturaFinalDelDia",
};

// Who is logged in: no right ("ninguno"), one right, or every right ("todos").
struct Usuario {
  QString nombre;
  std::set<QString> derechos;
};

std::vector<Usuario> Usuarios_() {
  std::vector<Usuario> r{{QStringLiteral("ninguno"), {}}};
  std::set<QString> todos;
  for (const char* d : kDerechos) {
    r.push_back({QString::fromLatin1(d), {QString::fromLatin1(d)}});
    todos.insert(QString::fromLatin1(d));
  }
  r.push_back({QStringLiteral("todos"), todos});
  return r;
}

class DerechosDeVentanasTest : public EntornoPrueba, public ::testing::WithParamInterface<Usuario> {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    ruta = AbrirBaseDePrueba(QStringLiteral("emisor.db"));
    otra = CopiarPlantilla(QStringLiteral("otro.db"));
    QFile lista(ArchivoListaDeBases());
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write((ruta + QStringLiteral("\r\n") + otra + QStringLiteral("\r\n")).toUtf8());
    lista.close();
    // A customer with one stamped invoice to be paid: the customer window, the documents tree and
    // the payment window open it.
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Clientes (Id, Codigo, Cliente, RFC, Id_Uso_CFDI) VALUES "
                         "(1, '00001', 'ACME', 'XAXX010101000', 3);"
                         "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Saldo, Status, "
                         "Moneda, UUID) VALUES (5, 1, '2024-06-02 10:00:00', 'FACTURA', 'A', 5, 1160000, 1160000, "
                         "'ACTIVO', 'MXN', '7C1F0E2A-9B3D-4E5F-8A6B-000000000005')"));
    // The user logged in: a stored row holding exactly the rights of the case.
    QStringList banderas;
    for (const char* d : kDerechos)
      banderas << QStringLiteral("%1 = %2").arg(QLatin1String(d)).arg(GetParam().derechos.count(QString::fromLatin1(d)) ? -1 : 0);
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Usuarios (NombreCompleto, Usuario, Clave) VALUES ('Prueba', 'prueba', 'x');"
                                    "UPDATE Usuarios SET %1 WHERE Usuario = 'prueba'")
                         .arg(banderas.join(QStringLiteral(", "))));
    const qint32 id = ConsultaDirecta(ruta, QStringLiteral("SELECT Id FROM Usuarios WHERE Usuario = 'prueba'")).toInt();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(id));
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }

public:
  // A statement run on the working database (a row's own data).
  static void Sql(const QString& sql) { SqlDirecto(RutaBD, sql); }
  // The main window's open child window of that name, or a window of the program shown on its own.
  static QWidget* Ventana(const char* nombre) {
    QApplication::processEvents();
    const QString n = QString::fromLatin1(nombre);
    for (QMdiSubWindow* s : frmMain::Instancia().Area()->subWindowList())
      if (s->widget() && s->isVisible() && s->widget()->objectName() == n) return s->widget();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == n) return w;
    return nullptr;
  }
  // Chooses the entry by its action, as the user's click does (menu entry or toolbar button).
  static void Accion(const char* nombre) {
    QAction* a = frmMain::Instancia().findChild<QAction*>(QString::fromLatin1(nombre));
    ASSERT_NE(a, nullptr) << nombre;
    ASSERT_TRUE(a->isEnabled()) << nombre;
    a->trigger();
  }
  // Clicks the button of the open window `ventana` (none open: the way is shut before it).
  static void Clic(const char* ventana, const char* boton) {
    if (QWidget* w = Ventana(ventana)) Control<QPushButton>(*w, QString::fromLatin1(boton))->click();
  }
  // Runs `pulsar`, and `dentro` on the modal window it shows, if any; the window's name is noted.
  void Modal(const std::function<void()>& pulsar, const std::function<void(QDialog&)>& dentro = {}) {
    ConModal(pulsar, [this, dentro](QDialog& d) {
      modales.insert(d.objectName());
      if (dentro) dentro(d);
    });
  }

protected:
  QString ruta, otra;
  std::set<QString> modales;
};

// One way to a window: what the user does, what shows at its end (a window's object name, or
// the text or title of the box or file dialog it shows), and every right the users' table asks
// on the way.
struct Camino {
  const char* que;
  std::function<void(DerechosDeVentanasTest&)> recorrer;
  const char* llega;
  std::vector<const char*> derechos;
};

using D = DerechosDeVentanasTest;

// A menu entry or toolbar button that opens a window of the main window's area.
Camino PorMenu(const char* accion, const char* ventana, std::vector<const char*> derechos = {}) {
  return {accion, [accion](D&) { D::Accion(accion); }, ventana, std::move(derechos)};
}

std::vector<Camino> Caminos() {
  std::vector<Camino> r = {
      // The menu, entry by entry.
      PorMenu("Clientes", "frmABM_Clientes", {"Abm_Clientes"}),
      PorMenu("Usuarios", "frmABM_Usuarios", {"Abm_Usuarios"}),
      PorMenu("Empresa", "frmABM_Empresa", {"Config_Empresa"}),
      PorMenu("Acuses", "frmConfiguracionFolios", {"Admin_Setup"}),
      PorMenu("FormasDePago", "frmABM_FormasDePago"),
      PorMenu("Uso_CFDI", "frmABM_Uso_CFDI"),
      PorMenu("RegimenesFiscales", "frmABM_RegimenFiscal"),
      PorMenu("CodigosPostales", "frmABM_CP"),
      PorMenu("MetodosDePago", "frmABM_Metodos_de_Pago"),
      PorMenu("ClavesProductosServicios", "frmABM_Claves_Productos_Servicios"),
      PorMenu("ClavesUnidadesMedidas", "frmABM_Claves_Unidades_Medidas"),
      PorMenu("TiposRelaciones", "frmABM_Tipos_Relacion"),
      PorMenu("UnidadesMedidas", "frmABM_Medidas"),
      PorMenu("CondicionesDePago", "frmABM_CondicionesDePago"),
      PorMenu("Articulos", "frmABM_Articulos", {"Abm_Articulos"}),
      PorMenu("SetUp", "frmSetUp", {"Admin_Setup"}),
      PorMenu("GenerarVentas", "frmABM_Ventas", {"Vende"}),
      PorMenu("Cobros", "frmRegistrarCobros"),
      PorMenu("NotasCreditos", "frmNotasDeCreditos"),
      PorMenu("FacturaMostrador", "frmFacturaMostrador"),
      PorMenu("Cuentas", "frmClientesFacturasRecibos"),
      PorMenu("CuentasPorCobrar", "frmCtrlCxC"),
      PorMenu("ResumenDeVentas", "frmRptResumenDeVentas"),
      PorMenu("ArticulosVendidos", "frmRptArticulosVendidos"),
      PorMenu("VentasMensuales", "frmRptVentasMensuales"),
      PorMenu("VentasPorClientes", "frmRptVentasPorClientes"),
      PorMenu("ListasDePreciosPresupuestos", "frmRptListasDePrecios"),
      PorMenu("About", "frmSplash"),
      {"PAC", [](D& t) { t.Modal([] { D::Accion("PAC"); }); }, "frmPac", {}},
      // The toolbar, button by button.
      PorMenu("Toolbar1_Clientes", "frmABM_Clientes", {"Abm_Clientes"}),
      PorMenu("Toolbar1_Ventas", "frmABM_Ventas", {"Vende"}),
      PorMenu("Toolbar1_recibos", "frmRegistrarCobros"),
      PorMenu("Toolbar1_treeview", "frmClientesFacturasRecibos"),
      PorMenu("Toolbar1_CxC", "frmCtrlCxC"),
      PorMenu("Toolbar1_NC", "frmNotasDeCreditos"),
      // The setup window's buttons, and the issuer-database list's.
      {"SetUp > Bases de Datos", [](D& t) { D::Accion("SetUp"); t.Modal([] { D::Clic("frmSetUp", "cmdPathDB"); }); },
       "frmMakeInicioDat", {"Admin_Setup"}},
      {"SetUp > Bases de Datos > Importar",
       [](D& t) {
         D::Accion("SetUp");
         t.Modal([] { D::Clic("frmSetUp", "cmdPathDB"); },
                 [&t](QDialog& lista) {
                   t.Modal([&lista] { Control<QPushButton>(lista, QStringLiteral("cmdImportarBD"))->click(); });
                 });
       },
       "frmImportaBD", {"Admin_Setup"}},
      {"SetUp > Bases de Datos > Nuevo Emisor",
       [](D& t) {
         D::Accion("SetUp");
         t.Modal([] { D::Clic("frmSetUp", "cmdPathDB"); },
                 [&t](QDialog& lista) {
                   t.Modal([&lista] { Control<QPushButton>(lista, QStringLiteral("cmdCrearNuevoEmisor"))->click(); });
                 });
       },
       "frmCrearNuevoEmisor", {"Admin_Setup"}},
      // The confirmation is answered No: the list stays as it was.
      {"SetUp > Bases de Datos > Quitar BD",
       [](D& t) {
         D::Accion("SetUp");
         t.Modal([] { D::Clic("frmSetUp", "cmdPathDB"); },
                 [](QDialog& lista) {
                   Control<QTableWidget>(lista, QStringLiteral("vsGrilla"))->setCurrentCell(1, 2);
                   Control<QPushButton>(lista, QStringLiteral("cmdQuitarBdDeLaLista"))->click();
                 });
       },
       "¿Confirma quitar la lista la base de datos otro.db?", {"Admin_Setup"}},
      {"SetUp > Bases de Datos > Buscar BD",
       [](D& t) {
         D::Accion("SetUp");
         t.Modal([] { D::Clic("frmSetUp", "cmdPathDB"); },
                 [](QDialog& lista) { Control<QPushButton>(lista, QStringLiteral("cmdBuscarBD"))->click(); });
       },
       "Buscar base de datos", {"Admin_Setup"}},
      {"SetUp > Imágen del Logo",
       [](D&) {
         D::Accion("SetUp");
         D::Clic("frmSetUp", "Command1");
       },
       "frmABM_Empresa", {"Admin_Setup", "Config_Empresa"}},
      {"SetUp > Ver Formato",
       [](D& t) {
         D::Accion("SetUp");
         t.Modal([] { D::Clic("frmSetUp", "cmdVerFormato"); });
       },
       "VistaFormato", {"Admin_Setup"}},
      // The customer window's buttons: the documents tree and the sale chosen in its grid.
      {"Clientes > Bitácora",
       [](D&) {
         D::Accion("Clientes");
         if (QWidget* w = D::Ventana("frmABM_Clientes")) Pulsar(*w, 11);
       },
       "frmClientesFacturasRecibos", {"Abm_Clientes"}},
      {"Clientes > Ver Comprobante",
       [](D&) {
         D::Accion("Clientes");
         if (QWidget* w = D::Ventana("frmABM_Clientes")) {
           Control<Grilla>(*w, QStringLiteral("vsComprobantes"))->setFilaActual(1);
           Control<QPushButton>(*w, QStringLiteral("cmdVerComprobante"))->click();
         }
       },
       "frmABM_Ventas", {"Abm_Clientes", "Vende"}},
      // The documents tree opens the sale chosen in it.
      {"Bitácora > Ver Comprobante",
       [](D&) {
         D::Accion("Cuentas");
         QWidget* w = D::Ventana("frmClientesFacturasRecibos");
         if (!w) return;
         Control<QPushButton>(*w, QStringLiteral("cmdExpandAll"))->click();
         auto* arbol = Control<QAbstractItemView>(*w, QStringLiteral("TreeView1"));
         if (!arbol) return;
         // The documents of the customers in view are read when the tree is drawn.
         for (int k = 0; k < 10; ++k) {
           arbol->viewport()->repaint();
           QApplication::processEvents();
         }
         const QAbstractItemModel* m = arbol->model();
         for (int k = 0; k < m->rowCount(); ++k)
           if (m->index(k, 0).data().toString() == QStringLiteral("FACTURA 5")) {
             arbol->setCurrentIndex(m->index(k, 0));
             emit arbol->clicked(m->index(k, 0));
           }
         Control<QPushButton>(*w, QStringLiteral("cmdVerComprobante"))->click();
       },
       "frmABM_Ventas", {"Vende"}},
      // The payment window opens the invoice chosen to be paid.
      {"Cobros > Abrir",
       [](D& t) {
         D::Accion("Cobros");
         QWidget* w = D::Ventana("frmRegistrarCobros");
         if (!w) return;
         const auto primera = [](QDialog& busqueda) {
           Control<Grilla>(busqueda, QStringLiteral("VSBuscar"))->setFilaActual(1);
           Pulsar(busqueda, 0);
         };
         t.Modal([w] { Control<QPushButton>(*w, QStringLiteral("cmdSelCliente"))->click(); }, primera);
         t.Modal([w] { Control<QPushButton>(*w, QStringLiteral("cmdSelComprobante"))->click(); }, primera);
         Control<QPushButton>(*w, QStringLiteral("cmdAbrirComprobanteOriginal"))->click();
       },
       "frmABM_Ventas", {"Vende"}},
      // The articles window's bulk tool, on an article shown (the other rows leave the table
      // empty: a refused user then hears of the refusal alone, never of the empty table).
      {"Articulos > Catalogar",
       [](D& t) {
         D::Sql(QStringLiteral("INSERT INTO Articulos (Codigo, Articulo) VALUES ('0001', 'TORNILLO')"));
         D::Accion("Articulos");
         t.Modal([] {
           if (QWidget* w = D::Ventana("frmABM_Articulos")) Pulsar(*w, 12);
         });
       },
       "frmCatalogarMasivamente", {"Abm_Articulos"}},
  };
  return r;
}

TEST_P(DerechosDeVentanasTest, OnlyTheRightsOfTheTableOpenEachWindow) {
  const Usuario& u = GetParam();
  for (const Camino& c : Caminos()) {
    SCOPED_TRACE(c.que);
    frmMain& principal = frmMain::Instancia();
    principal.show();
    principal.Activar();
    dialogos->Limpiar();
    modales.clear();
    c.recorrer(*this);
    QApplication::processEvents();

    const QString llega = QString::fromUtf8(c.llega);
    bool visto = modales.count(llega) || Ventana(c.llega);
    for (const MensajesGuion::Dialogo& d : dialogos->Mostrados())
      if (d.texto == llega || d.titulo == llega) visto = true;
    const bool puede = std::all_of(c.derechos.begin(), c.derechos.end(),
                                   [&](const char* d) { return u.derechos.count(QString::fromLatin1(d)) > 0; });
    QStringList textos = dialogos->Textos();
    textos.removeAll(llega);
    if (puede) {
      EXPECT_TRUE(visto) << c.llega << " did not open";
      EXPECT_FALSE(textos.contains(kSinPrivilegios)) << textos.join(u'|').toStdString();
    } else {
      EXPECT_FALSE(visto) << c.llega << " opened";
      EXPECT_EQ(textos.join(u'|').toStdString(), kSinPrivilegios.toStdString());
      for (const MensajesGuion::Dialogo& d : dialogos->Mostrados()) {
        EXPECT_EQ(d.titulo, TituloSistema);
        EXPECT_EQ(d.icono, Mensajes::Icono::Informacion);
      }
    }
    frmMain::Descargar();
  }
  // The list of databases is as it was: nothing was removed or added on any way.
  QFile lista(ArchivoListaDeBases());
  ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
  EXPECT_EQ(lista.readAll(), (ruta + QStringLiteral("\r\n") + otra + QStringLiteral("\r\n")).toUtf8());
}

// The table leaves no way out: every entry the main window offers (menu and toolbar) is a row of
// it, or one of the few that open no window of the program (the shell, the end of the program).
class MenuCompletoTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    frmMain::Descargar();
    EntornoPrueba::TearDown();
  }
};

TEST_F(MenuCompletoTest, EveryMenuEntryAndToolbarButtonIsARow) {
  std::set<QString> filas{QStringLiteral("VerCarpetaPDFs"), QStringLiteral("Salir"), QStringLiteral("PaginaWeb"),
                          QStringLiteral("Manual"), QStringLiteral("Toolbar1_Salir")};
  for (const Camino& c : Caminos()) filas.insert(QString::fromUtf8(c.que));
  frmMain& principal = frmMain::Instancia();
  principal.Activar();
  for (QAction* a : principal.findChildren<QAction*>()) {
    const QString n = a->objectName();
    if (n.isEmpty() || a->isSeparator() || a->menu() || !a->isEnabled() || n == QLatin1String("Toolbar1_info") ||
        n == QLatin1String("bd_name") || n == QLatin1String("usuario") || n == QLatin1String("cant_bd"))
      continue;
    EXPECT_TRUE(filas.count(n)) << n.toStdString() << " \"" << a->text().toStdString() << "\" has no row";
  }
}

INSTANTIATE_TEST_SUITE_P(, DerechosDeVentanasTest, ::testing::ValuesIn(Usuarios_()),
                         [](const ::testing::TestParamInfo<Usuario>& i) { return i.param.nombre.toStdString(); });

} // namespace
