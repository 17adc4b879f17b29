// A newcomer's road, through the windows alone and with no SQL typed: a fresh copy of the
// template, the documents folder in the setup window, the issuer's fiscal data, the certificate,
// key and password in the certificates window (the user's files are then deleted: the program
// stamps with its private copies), a payment form, a unit, a customer and an article, and a sale
// stamped as an invoice by the real library (fixed clock) against the fake provider on loopback.
#include "FakePac.h"
#include "SelvarPrueba.h"
#include "support/EntornoPrueba.h"
#include "support/Ventanas.h"

#include "admin/Certificados.h"
#include "admin/gui/frmConfiguracionFolios.h"
#include "admin/gui/frmSetUp.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "masterdata/gui/frmABM_Articulos.h"
#include "masterdata/gui/frmABM_Clientes.h"
#include "masterdata/gui/frmABM_Empresa.h"
#include "platform/SelvarLib.h"
#include "issuing/CFDI.h"
#include "sales/TimbradoDeVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <dlfcn.h>

using quenta::prueba::FakePac;

namespace {

using Rsp = Mensajes::Respuesta;

class PrimerosPasos : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    CargarConfiguracion();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    // The provider's side: the fake provider and the library's settings pointing at it.
    FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    pac_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    ASSERT_TRUE(pac_->Activo());
    quenta::prueba::AjustesPrueba ajustes;
    ajustes.ecodex = pac_->Url();
    ajustes.credenciales = {"EKU9003173C9|Tabla1234"};
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    pac_.reset();
    EntornoPrueba::TearDown();
  }

  template <class V>
  std::unique_ptr<V> Abrir() {
    auto v = std::make_unique<V>();
    v->show();
    QApplication::setActiveWindow(v.get());
    QApplication::processEvents();
    return v;
  }
  static QLineEdit* Caja(QWidget& v, const char* n) { return Control<QLineEdit>(v, QString::fromUtf8(n)); }
  static void Clic(QWidget& v, const char* n) { Control<QPushButton>(v, QString::fromUtf8(n))->click(); }
  // Picks the row of the search window that `boton` opens whose column 1 holds `codigo`
  // (empty: the first row).
  static void Elegir(QWidget& v, const char* boton, const QString& codigo = {}) {
    AlMostrarModal([codigo](QDialog& d) {
      auto* g = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      g->setFilaActual(codigo.isEmpty() ? 1 : g->BuscarFila(codigo, 1, 2));
      Pulsar(d, 0);
    });
    Clic(v, boton);
  }
  // "Aceptar" of a maintenance window, its question answered Yes; the texts shown.
  QStringList Guardar(QWidget& v) {
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    dialogos->Responder(Rsp::Si);
    Pulsar(v, 8);
    return dialogos->Textos();
  }

  std::unique_ptr<FakePac> pac_;
  void* biblioteca_ = nullptr;
};

TEST_F(PrimerosPasos, FromTheTemplateToAStampedInvoiceThroughTheWindows) {
  const QString guardado = QStringLiteral("El registro se ha guardado correctamente.");

  // 1. Set Up: the documents folder, created when the program asks.
  const QString carpeta = Datos() + QStringLiteral("/Comprobantes");
  {
    auto v = Abrir<frmSetUp>();
    dialogos->ResponderTexto(carpeta);
    Clic(*v, "cmdSelCarpeta");
    dialogos->Responder(Rsp::Si);
    dialogos->Responder(Rsp::Si);
    Clic(*v, "cmdAceptar");
    ASSERT_EQ(dialogos->Textos().back(), QStringLiteral("Setup Actualizado!")) << dialogos->Textos().join(u'|').toStdString();
    EXPECT_EQ(CarpetaComprobantes, carpeta);
    EXPECT_TRUE(QFileInfo(carpeta).isDir());
  }

  // 2. The issuer's fiscal data.
  {
    auto v = Abrir<frmABM_Empresa>();
    Pulsar(*v, 6);
    Caja(*v, "txtRFC")->setText(QStringLiteral("EKU9003173C9"));
    Caja(*v, "txtNombre")->setText(QStringLiteral("ESCUELA KEMPER URGATE"));
    Elegir(*v, "cmdSelRegimenFiscal", QStringLiteral("601"));
    Caja(*v, "txtCP")->setText(QStringLiteral("26015"));
    Caja(*v, "txtEmail")->setText(QStringLiteral("ventas@emisor.mx"));
    Control<QDateEdit>(*v, QStringLiteral("dtInicioAñoFiscal"))->setDate(QDate(2026, 1, 1));
    Clic(*v, "cmdCalcularUnAño");
    ASSERT_EQ(Guardar(*v).back(), guardado) << dialogos->Textos().join(u'|').toStdString();
  }

  // 3. Certificates and folios: the series, the pair the user downloaded and its password.
  const QString descargas = Datos() + QStringLiteral("/Descargas/");
  ASSERT_TRUE(QDir().mkpath(descargas));
  const QString csd = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000500003416");
  ASSERT_TRUE(QFile::copy(csd + QStringLiteral(".cer"), descargas + QStringLiteral("csd.cer")));
  ASSERT_TRUE(QFile::copy(csd + QStringLiteral(".key"), descargas + QStringLiteral("csd.key")));
  {
    auto v = Abrir<frmConfiguracionFolios>();
    Caja(*v, "txtSerieFactura")->setText(QStringLiteral("A"));
    Caja(*v, "txtSerieNotaDeVenta")->setText(QStringLiteral("NV"));
    dialogos->ResponderTexto(descargas + QStringLiteral("csd.cer"));
    Clic(*v, "cmdSelArchivoCER");
    dialogos->ResponderTexto(descargas + QStringLiteral("csd.key"));
    Clic(*v, "cmdSelArchivoKEY");
    Caja(*v, "txtClave")->setText(QStringLiteral("12345678a"));
    dialogos->Limpiar();
    Clic(*v, "cmdProbarLlave");
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La clave privada es correcta")});
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Clic(*v, "cmdAceptar");
    EXPECT_EQ(dialogos->Textos().size(), 1) << dialogos->Textos().join(u'|').toStdString();
    EXPECT_TRUE(Caja(*v, "txtArchivo_Key")->text().startsWith(Certificados::CarpetaAlmacen()));
  }
  // The user tidies the downloads folder away.
  ASSERT_TRUE(QDir(descargas).removeRecursively());

  // 4. A customer and an article: the template brings the payment forms and the common units.
  {
    auto v = Abrir<frmABM_Clientes>();
    Pulsar(*v, 5);
    Caja(*v, "txtRFC")->setText(QStringLiteral("XAXX010101000"));
    Caja(*v, "txtCliente")->setText(QStringLiteral("PUBLICO EN GENERAL"));
    Caja(*v, "txtEmail")->setText(QStringLiteral("compras@cliente.mx"));
    Elegir(*v, "cmdSelUsoCFDI", QStringLiteral("G03"));
    ASSERT_EQ(Guardar(*v).back(), guardado) << dialogos->Textos().join(u'|').toStdString();
  }
  {
    auto v = Abrir<frmABM_Articulos>();
    Pulsar(*v, 5);
    Caja(*v, "txtCodigo")->setText(QStringLiteral("A1"));
    Elegir(*v, "cmdSelClaveProdServ", QStringLiteral("31161500"));
    Elegir(*v, "cmdSelClaveUnidad", QStringLiteral("H87"));
    Elegir(*v, "cmdSelUnidadDeMedida");
    Caja(*v, "txtArticulo")->setText(QStringLiteral("TORNILLO"));
    Caja(*v, "txtPrecioDeVenta")->setText(QStringLiteral("100"));
    Caja(*v, "txtIva")->setText(QStringLiteral("16"));
    Caja(*v, "txtPrecioConIva")->setText(QStringLiteral("116"));
    ASSERT_EQ(Guardar(*v).back(), guardado) << dialogos->Textos().join(u'|').toStdString();
  }

  // 5. The sale, saved as a sales note and stamped as invoice A 1.
  auto v = Abrir<frmABM_Ventas>();
  Pulsar(*v, 5);
  Elegir(*v, "cmdSelCliente");
  Elegir(*v, "cmdSelFormaDePago");
  Caja(*v, "txtArtCodigo")->setText(QStringLiteral("A1"));
  Caja(*v, "txtArtCantidad")->setText(QStringLiteral("2"));
  Clic(*v, "cmdNuevoDetalle");
  ASSERT_EQ(Guardar(*v).back(), guardado) << dialogos->Textos().join(u'|').toStdString();
  EXPECT_EQ(Caja(*v, "txtTotal")->text(), QStringLiteral("$232.00"));
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  ASSERT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A00000001 ?"),
                         QStringLiteral("El comprobante se ha timbrado correctamente")}));
  EXPECT_EQ(pac_->Cuenta("TimbraXML"), 1);
  QByteArray xml;
  {
    Conexion c(*GestorBD);
    xml = GestorBD->LeerBlob(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), v->IdVentaActual()).value_or(QByteArray());
  }
  const DatosTimbre t = LeerTimbre(xml.chopped(2));
  ASSERT_TRUE(t.presente);
  EXPECT_EQ(t.folio, QStringLiteral("1"));
  EXPECT_EQ(t.uuid.size(), 36);
  // Sealed with the certificate the window stored.
  EXPECT_TRUE(xml.contains("NoCertificado=\"30001000000500003416\""));
  // The stamped XML lies in the folder chosen in the setup window.
  const QString enCarpeta = RutaXMLFactura(QStringLiteral("A"), 1);
  EXPECT_TRUE(enCarpeta.startsWith(carpeta + u'/')) << enCarpeta.toStdString();
  EXPECT_TRUE(QFile::exists(enCarpeta));
}

} // namespace
