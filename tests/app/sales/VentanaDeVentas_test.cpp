// The main road through the sale window alone: a sales note typed and saved, stamped with the
// real library (fixed clock) against the fake provider on loopback, cancelled, mailed to the
// loopback SMTP server and copied into a folder; every step through the controls' names and the
// scripted dialog layer.
#include "EmisorDePrueba.h"
#include "FakePac.h"
#include "SelvarPrueba.h"
#include "support/EntornoPrueba.h"
#include "support/ServidorSmtpPrueba.h"
#include "support/Ventanas.h"

#include "core/Ajustes.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "platform/SelvarLib.h"
#include "sales/AccionesVenta.h"
#include "sales/ConsultasVenta.h"
#include "sales/TimbradoDeVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <dlfcn.h>

using quenta::prueba::FakePac;

namespace {

using Rsp = Mensajes::Respuesta;

const QString kClaveCorreo = QStringLiteral("Cl4ve de prueba!");

QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VentanaDeVentas : public EntornoPrueba {
protected:
  // The provider and the mail server live for the whole program; each test stamps folios of its own.
  static void TearDownTestSuite() {
    pac_.reset();
    smtp_.reset();
  }

  void SetUp() override {
    F = 61 + 1000 * siguiente_++;
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
    FormatoFactura = QStringLiteral("CALIBRI1");

    if (!pac_) {
      FakePac::Opciones o;
      o.credenciales = {"EKU9003173C9:Tabla1234"};
      o.verificarSello = false;  // the library's own tests check its seals
      pac_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    }
    ASSERT_TRUE(pac_->Activo());
    pac_->Reiniciar();
    quenta::prueba::AjustesPrueba ajustes;
    ajustes.ecodex = pac_->Url();
    ajustes.credenciales = {"EKU9003173C9|Tabla1234"};
    ajustes.segundosTotal = 20;
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();

    SqlDirecto(RutaBD,
               SqlEmisorDePrueba(F) +
                   QStringLiteral(
                       "UPDATE Empresa SET email = 'ventas@emisor.mx', telefono = '55 1234 5678' WHERE Id = 1;"
                       "INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Id_Uso_CFDI) VALUES ('C1', 'PUBLICO EN "
                       "GENERAL', 'XAXX010101000', 'compras@cliente.mx', (SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'));"
                       "INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES ('01', "
                       "'Efectivo', -1, 'NO');"
                       "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) "
                       "VALUES ('A1', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87');"));
    ASSERT_TRUE(GuardarClaveDePrueba());
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }

  void TearDown() override {
    EstablecerObservadorDePasos({});
    delete v;
    AccionesVenta::Registradas() = {};
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    qunsetenv("SELVAR_AJUSTES");
    FormatoFactura.clear();
    EntornoPrueba::TearDown();
  }

  void Abrir() {
    v = new frmABM_Ventas;
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QString Txt(const char* n) { return Caja(n)->text(); }
  void Clic(const char* n) { Control<QPushButton>(*v, QString::fromLatin1(n))->click(); }
  QString Campo(const char* columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM Ventas WHERE Id = %2")
                                       .arg(QString::fromLatin1(columna))
                                       .arg(v->IdVentaActual()));
  }
  QByteArray XmlGuardado() {
    Conexion c(*GestorBD);
    return GestorBD->LeerBlob(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), v->IdVentaActual())
        .value_or(QByteArray());
  }
  // The enabled buttons of the bar, 0 to 15.
  QString Botones() {
    QStringList r;
    for (int i = 0; i <= 15; ++i)
      if (Boton(*v, i)->isEnabled()) r << QString::number(i);
    return r.join(u' ');
  }
  QString Folio8() const { return QStringLiteral("%1").arg(F + 1, 8, 10, QChar(u'0')); }
  void Captura(const char* nombre, int pestana = 0) {
    const QByteArray carpeta = qgetenv("QUENTA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(pestana);
    QApplication::processEvents();
    v->grab().save(QString::fromLocal8Bit(carpeta) + u'/' + QString::fromLatin1(nombre));
    Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(0);
  }
  // Picks row 1 of the search window that `boton` opens.
  void Elegir(const char* boton) {
    AlMostrarModal([](QDialog& d) {
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
      Pulsar(d, 0);
    });
    Clic(boton);
  }

  // A new sales note typed in the window (two screws at 100.00 + 16% VAT) and saved; then the
  // stamp button, answered Yes.
  void NotaTimbrada() {
    Abrir();
    Pulsar(*v, 5);
    Elegir("cmdSelCliente");
    Elegir("cmdSelFormaDePago");
    Caja("txtArtCodigo")->setText(QStringLiteral("A1"));
    Caja("txtArtCantidad")->setText(QStringLiteral("2"));
    Clic("cmdNuevoDetalle");
    Captura("ventas_edicion.png");
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"),
                                               QStringLiteral("El registro se ha guardado correctamente.")}));
    ASSERT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"), QStringLiteral("NOTA DE VENTA NV 9"))
        << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(Txt("txtTotal"), QStringLiteral("$232.00"));
    EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 6 7 10 11 12 13 15"));
    Captura("ventas_nota.png");

    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 15);
    ASSERT_EQ(dialogos->Textos(),
              (QStringList{QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A") + Folio8() +
                               QStringLiteral(" ?"),
                           QStringLiteral("El comprobante se ha timbrado correctamente")}));
    EXPECT_FALSE(v->Ocupada());
  }

  static inline std::unique_ptr<FakePac> pac_;
  static inline std::unique_ptr<ServidorSmtpPrueba> smtp_;
  static inline int siguiente_ = 0;
  int F = 61;
  void* biblioteca_ = nullptr;
  QPointer<frmABM_Ventas> v;
};

TEST_F(VentanaDeVentas, ANoteIsStampedAndThenCancelled) {
  // Another sale to move to; while the provider is asked, the window stays on the sale it stamps.
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, Status, Moneda) "
                                    "VALUES (1, '2026-12-09 10:00:00', 'NOTA DE VENTA', 'NV', 3, 'ACTIVO', 'MN')"));
  qint32 durante = -1;
  bool ocupada = false;
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p != PasoTimbrado::Enviado) return;
    ocupada = v->Ocupada();
    Pulsar(*v, 0);
    Pulsar(*v, 1);
    durante = v->IdVentaActual();
  });
  NotaTimbrada();
  EstablecerObservadorDePasos({});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ocupada);
  EXPECT_EQ(durante, v->IdVentaActual());
  // The window shows the stamped invoice as the database holds it and the stamp says.
  const DatosTimbre t = LeerTimbre(XmlGuardado().chopped(2));
  ASSERT_TRUE(t.presente);
  EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"),
            QStringLiteral("FACTURA A ") + Folio8());
  EXPECT_EQ(t.folio, QString::number(F + 1));
  EXPECT_EQ(Txt("txtUUID"), t.uuid);
  EXPECT_EQ(Txt("txtUUID"), Campo("UUID"));
  EXPECT_EQ(t.uuid.size(), 36);
  EXPECT_FALSE(Control<QLabel>(*v, QStringLiteral("picQrCodeCFDI"))->pixmap().isNull());
  EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 10 11 12 13 14"));
  EXPECT_TRUE(Control<QPushButton>(*v, QStringLiteral("cmdEnviarMail"))->isEnabled());
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT UltimoFolioFactura FROM Folios")), QString::number(F + 1));
  Captura("ventas_timbrada.png");
  Captura("ventas_timbrada_certificacion.png", 2);

  // Cancelled at the provider: the cancelled mark, the trail in the notes, the PDF made again.
  const QString pdf = CarpetaComprobantes + QStringLiteral("/FACTURAA") + Folio8() + QStringLiteral(".pdf");
  QFile::remove(pdf);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("¿Confirma CANCELAR el comprobante actual?")});
  EXPECT_EQ(Campo("Status"), QStringLiteral("CANCELADO"));
  EXPECT_TRUE(Campo("Notas").startsWith(QStringLiteral(" - CANCELADO POR ")));
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisibleTo(v));
  EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 10 11 12 13"));
  EXPECT_TRUE(Leer(pdf).startsWith("%PDF-"));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/cancela.ini")));
  EXPECT_EQ(pac_->Cuenta("TimbraXML"), 1);
  Captura("ventas_cancelada.png");
}

TEST_F(VentanaDeVentas, APendingStampingShowsSoAndTheStampButtonSettlesIt) {
  // The provider keeps the request without answering: the outcome is not known.
  pac_->Programar("TimbraXML", R"({"tipo": "nada"})");
  Abrir();
  Pulsar(*v, 5);
  Elegir("cmdSelCliente");
  Elegir("cmdSelFormaDePago");
  Caja("txtArtCodigo")->setText(QStringLiteral("A1"));
  Caja("txtArtCantidad")->setText(QStringLiteral("2"));
  Clic("cmdNuevoDetalle");
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  ASSERT_TRUE(dialogos->Textos().last().contains(QStringLiteral("No se pudo confirmar con el PAC el timbrado de la "
                                                                "factura A") + Folio8()))
      << dialogos->Textos().join(u'\n').toStdString();

  // Plainly pending: the mark names the reserved invoice, the sale cannot be edited or deleted,
  // the stamp button stays to retry; the sales list says so too.
  const QLabel* marca = Control<QLabel>(*v, QStringLiteral("lblCancelado"));
  EXPECT_TRUE(marca->isVisibleTo(v));
  EXPECT_EQ(marca->text(), QStringLiteral("TIMBRADO PENDIENTE: FACTURA A") + Folio8() +
                               QStringLiteral(" SIN CONFIRMAR CON EL PAC (use Timbrar para verificarla)"));
  EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 10 11 12 13 15"));
  Recordset lista;
  {
    const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
    Conexion con(*GestorBD);
    lista = GestorBD->RetornarDatos(c.sentencia, c.parametros);
  }
  ASSERT_EQ(lista.Filas(), 1);
  EXPECT_EQ(lista.Campo(0, 4).Texto(), QStringLiteral("TIMBRADO PENDIENTE"));
  Captura("ventas_pendiente.png");

  // The provider answers again: the stamp button settles it as the invoice it reserved.
  pac_->Reiniciar();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Aceptar);
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("El comprobante se ha timbrado correctamente"))
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"),
            QStringLiteral("FACTURA A ") + Folio8());
  EXPECT_FALSE(marca->isVisibleTo(v));
}

TEST_F(VentanaDeVentas, AStampedInvoiceIsMailedAndCopied) {
  if (!smtp_) smtp_ = std::make_unique<ServidorSmtpPrueba>(kClaveCorreo);
  ASSERT_TRUE(smtp_->Activo());
  Ajustes::Leer(QStringLiteral("Correo/Servidor"));
  {
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Servidor"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Correo/Puerto"), smtp_->puertoTls);
    ini.setValue(QStringLiteral("Correo/Cuenta"), QStringLiteral("facturas@emisor.mx"));
    ini.setValue(QStringLiteral("Correo/Clave"), kClaveCorreo);
    ini.setValue(QStringLiteral("Correo/CABundle"), smtp_->Certificado());
    ini.setValue(QStringLiteral("Correo/SegundosConexion"), 2);
    ini.setValue(QStringLiteral("Correo/SegundosTotal"), 5);
  }
  NotaTimbrada();
  if (HasFatalFailure()) return;
  const QByteArray xml = XmlGuardado().chopped(2);
  ASSERT_TRUE(xml.endsWith("</cfdi:Comprobante>\r\n"));
  const QString xmlNombre = QStringLiteral("Factura_A") + Folio8() + QStringLiteral(".xml");
  const QString pdfNombre = QStringLiteral("FACTURAA") + Folio8() + QStringLiteral(".pdf");

  // No address: the message, and the focus waits in the address box.
  EXPECT_EQ(Txt("txtMailTo"), QStringLiteral("compras@cliente.mx")) << "the customer's address";
  Caja("txtMailTo")->clear();
  Caja("txtMailAsunto")->setFocus();
  dialogos->Limpiar();
  Clic("cmdEnviarMail");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe ingresar una dirección de mail")});
  EXPECT_EQ(v->focusWidget(), Caja("txtMailTo"));

  const int antes = smtp_->Recibidos();
  Caja("txtMailTo")->setText(QStringLiteral("compras@cliente.mx"));
  dialogos->Limpiar();
  Clic("cmdEnviarMail");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Mail enviado")});
  ASSERT_EQ(smtp_->Recibidos(), antes + 1);
  const int n = smtp_->Recibidos();
  const QJsonObject sobre = smtp_->Sobre(n);
  EXPECT_EQ(sobre[u"destinatarios"].toArray(), QJsonArray({QStringLiteral("compras@cliente.mx")}));
  EXPECT_EQ(sobre[u"encabezados"].toObject()[u"Subject"].toString(),
            QStringLiteral("Factura electronica A") + Folio8()) << "the window's subject box, its accents removed";
  const QJsonArray partes = sobre[u"partes"].toArray();
  ASSERT_EQ(partes.size(), 3);
  EXPECT_EQ(partes[1][u"nombre"].toString(), xmlNombre);
  EXPECT_EQ(partes[2][u"nombre"].toString(), pdfNombre);
  EXPECT_EQ(smtp_->Archivo(n, QStringLiteral("adjunto-1.bin")), xml);
  const QByteArray pdf = smtp_->Archivo(n, QStringLiteral("adjunto-2.bin"));
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_EQ(pdf, Leer(CarpetaComprobantes + u'/' + pdfNombre));

  // The copy into a folder; the box is emptied when it is done.
  const QString destino = Datos() + QStringLiteral("/memoria");
  ASSERT_TRUE(QDir().mkpath(destino));
  Caja("txtPathDestinoXML")->setText(destino);
  dialogos->Limpiar();
  Clic("cmdHacerCopiaXML");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Copia terminada")});
  EXPECT_EQ(Txt("txtPathDestinoXML"), QString());
  EXPECT_EQ(QDir(destino).entryList(QDir::Files, QDir::Name), (QStringList{pdfNombre, xmlNombre}));
  EXPECT_EQ(Leer(destino + u'/' + xmlNombre), xml);
  EXPECT_TRUE(Leer(destino + u'/' + pdfNombre).startsWith("%PDF-"));
  Captura("ventas_archivos.png", 3);

  // An invoice whose QR picture is lost prints without it, after its certification tab is shown.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET ArchivoQrCode = NULL WHERE Id = %1").arg(v->IdVentaActual()));
  dialogos->Limpiar();
  Pulsar(*v, 12);
  EXPECT_EQ(dialogos->Textos().value(0),
            QStringLiteral("Hubo un error al cargar la imágen QR Code para la representacion impresa de su CFDI"));
  EXPECT_EQ(Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->currentIndex(), 2);
}

} // namespace
