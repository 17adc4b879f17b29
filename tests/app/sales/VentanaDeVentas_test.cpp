// The main road through the sale window alone: a sales note typed and saved, stamped with the
// real library (fixed clock) against the fake provider on loopback, cancelled, mailed to the
// loopback SMTP server and copied into a folder; every step through the controls' names and the
// scripted dialog layer.
#include "EmisorDePrueba.h"
#include "FakePac.h"
#include "ReglasCFDI.h"
#include "SelvarPrueba.h"
#include "support/EntornoPrueba.h"
#include "support/Pantalla.h"
#include "support/ServidorSmtpPrueba.h"
#include "support/Ventanas.h"

#include "core/Ajustes.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "issuing/CFDI.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"
#include "sales/AccionesVenta.h"
#include "sales/ConsultasVenta.h"
#include "sales/ReglasVenta.h"
#include "sales/TimbradoDeVenta.h"
#include "sales/gui/ImprimirVenta.h"
#include "sales/gui/frmABM_Ventas.h"
#include "reports/gui/frmRptArticulosVendidos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <cstdio>
#include <dlfcn.h>

using quenta::prueba::FakePac;

namespace {

using Rsp = Mensajes::Respuesta;

// The same constant goes to the fake mail server's constructor and to the program's Correo/Clave
// setting, so the login can succeed only while both read it from here. The text holds spaces and
// an exclamation mark, so it also passes through the settings file with those characters.
const QString kClaveCorreo = QStringLiteral("Cl4ve de prueba!");

// A file that can't be opened gives an empty array, the same as an empty file. The callers then
// compare with a prefix such as %PDF- or with the expected bytes, so a missing file shows up as a
// failed expectation.
QByteArray Leer(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture that gives each test its own data folder, database and window, while the two loopback
// servers are static and shared. A test normally calls Abrir or NotaTimbrada first, because the
// helpers below dereference v.
class VentanaDeVentas : public EntornoPrueba {
protected:
  // The provider and the mail server live for the whole program; each test stamps folios of its own.
  static void TearDownTestSuite() {
    pac_.reset();
    smtp_.reset();
  }

  void SetUp() override {
    // F is the last used invoice folio that the issuer's SQL starts from, so the next stamped
    // invoice takes F + 1. The static counter spaces the tests of one run by 1000: 61, 1061, 2061.
    // A test that stamps fewer than 1000 invoices therefore never reuses a folio on the shared
    // provider.
    F = 61 + 1000 * siguiente_++;
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
    // The configured number of decimals is two, yet the test with a four-place unit price expects
    // the price printed whole. Keep it at 2, or that test no longer shows the difference.
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
    FormatoFactura = QStringLiteral("CALIBRI1");

    // Created once and kept for the tests that follow. Only the first SetUp of the program enters
    // here.
    if (!pac_) {
      FakePac::Opciones o;
      o.credenciales = {"EKU9003173C9:Tabla1234"};
      o.verificarSello = false;  // the library's own tests check its seals
      pac_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    }
    ASSERT_TRUE(pac_->Activo());
    // The provider outlives a test, so its call counts and programmed answers must be dropped
    // here. Otherwise an expectation such as one TimbraXML call would also count the stampings of
    // earlier tests.
    pac_->Reiniciar();
    quenta::prueba::AjustesPrueba ajustes;
    ajustes.ecodex = pac_->Url();
    ajustes.credenciales = {"EKU9003173C9|Tabla1234"};
    // Points the library at the fake provider's address, which is known only once the server is
    // running, so this has to come after pac_ is created. The demo test writes over this same file
    // with settings of its own.
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    // The handle is kept in the fixture because it has to be closed again in TearDown. It stays
    // null if an earlier assertion leaves SetUp, which is why TearDown checks it.
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();

    // Money is stored in ten-thousandths: Precio 1000000 is 100.00 and IVA 160000 is 16.00 per
    // unit. The payment forms are emptied first, so that row 1 of the search window, the one
    // Elegir picks, is certain to be Efectivo. The customer's Email is the address that the mail
    // test expects to find in txtMailTo.
    SqlDirecto(RutaBD,
               SqlEmisorDePrueba(F) +
                   QStringLiteral(
                       "UPDATE Empresa SET email = 'ventas@emisor.mx', telefono = '55 1234 5678' WHERE Id = 1;"
                       "INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Id_Uso_CFDI) VALUES ('C1', 'PUBLICO EN "
                       "GENERAL', 'XAXX010101000', 'compras@cliente.mx', (SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'));"
                       "DELETE FROM FormasDePago;"
                       "INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES ('01', "
                       "'Efectivo', -1, 'NO');"
                       "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) "
                       "VALUES ('A1', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87');"));
    ASSERT_TRUE(GuardarClaveDePrueba());
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }

  void TearDown() override {
    // An observer may hold references to locals of the test body, which no longer exist at this
    // point, so it is dropped before the window is destroyed.
    EstablecerObservadorDePasos({});
    // The QPointer reads as null when no window was opened or the window is already gone, and
    // deleting null does nothing.
    delete v;
    AccionesVenta::Registradas() = {};
    Selvar::EstablecerBiblioteca({});
    // Also reached when SetUp stopped at an assertion, since googletest still runs TearDown then;
    // the handle may never have been opened.
    if (biblioteca_) ::dlclose(biblioteca_);
    // The environment belongs to the whole process, so a value left here would carry over to the
    // next test.
    qunsetenv("SELVAR_AJUSTES");
    FormatoFactura.clear();
    EntornoPrueba::TearDown();
  }

  // Replaces any open window, so pointers to controls taken before the call are dead after it.
  // With the default id of 0 the window itself decides which sale it shows; a positive id is set
  // before show. The window is made active and the events are processed because Qt moves the
  // keyboard focus only inside an active window, and several tests depend on focus.
  void Abrir(qint32 id = 0) {
    delete v;
    v = new frmABM_Ventas;
    if (id > 0) v->setId_Factura(id);
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QString Txt(const char* n) { return Caja(n)->text(); }
  void Clic(const char* n) { Control<QPushButton>(*v, QString::fromLatin1(n))->click(); }
  // Reads the column straight from the database file instead of from the window, so that a test
  // can compare what is shown with what was stored. The column name is pasted into the statement
  // as it is, so pass only literal column names.
  QString Campo(const char* columna) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT %1 FROM Ventas WHERE Id = %2")
                                       .arg(QString::fromLatin1(columna))
                                       .arg(v->IdVentaActual()));
  }
  // The stored document of the current sale, or an empty array when there is none. The blob
  // carries two bytes after the document, which callers cut with chopped(2). That call needs at
  // least two bytes, so make sure the stamping succeeded before using it.
  QByteArray XmlGuardado() {
    Conexion c(*GestorBD);
    return GestorBD->LeerBlob(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), v->IdVentaActual())
        .value_or(QByteArray());
  }
  // The enabled buttons of the bar, 0 to 15.
  QString Botones() {
    // Built as one text such as "0 1 2 3", so that a single comparison checks the enabled and the
    // disabled buttons together and a failure prints the whole state of the bar.
    QStringList r;
    for (int i = 0; i <= 15; ++i)
      if (Boton(*v, i)->isEnabled()) r << QString::number(i);
    return r.join(u' ');
  }
  // The folio as the window and the file names write it, padded with zeros to eight digits: with F
  // = 61 it gives 00000062. Inside the XML the folio has no padding.
  QString Folio8() const { return QStringLiteral("%1").arg(F + 1, 8, 10, QChar(u'0')); }
  // Pictures are saved only when QUENTA_CAPTURAS names a folder. Without it the function returns
  // before touching the tabs; with it the window is left on tab 0. A test must therefore not count
  // on the current tab being kept across this call.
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
    // The action has to be registered before the click, because the click does not return until
    // the modal search window has been closed, and it is this action that closes it.
    AlMostrarModal([](QDialog& d) {
      Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
      Pulsar(d, 0);
    });
    Clic(boton);
  }

  // A new sales note typed in the window (two screws at 100.00 + 16% VAT) and saved; then the
  // stamp button, answered Yes.
  void NotaTimbrada() {
    // Assertions in this helper end only the helper, not the test that called it. That is why
    // callers check HasFatalFailure() right after it and return.
    Abrir();
    // The bar's buttons are pressed by index throughout: 5 starts a new sale, 8 saves it, 15
    // stamps it, 14 cancels the invoice and 12 prints it.
    Pulsar(*v, 5);
    Elegir("cmdSelCliente");
    Elegir("cmdSelFormaDePago");
    Caja("txtArtCodigo")->setText(QStringLiteral("A1"));
    Caja("txtArtCantidad")->setText(QStringLiteral("2"));
    Clic("cmdNuevoDetalle");
    Captura("ventas_edicion.png");
    // Forgets the boxes shown so far, so that Textos() below lists only those of the next action.
    // One answer is enough for saving: the first box asks, the second only informs.
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"),
                                               QStringLiteral("El registro se ha guardado correctamente.")}));
    ASSERT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"), QStringLiteral("NOTA DE VENTA NV 9"))
        << dialogos->Textos().join(u'\n').toStdString();
    // 2 × 100.00 = 200.00, plus 16% VAT of 32.00, makes 232.00.
    EXPECT_EQ(Txt("txtTotal"), QStringLiteral("$232.00"));
    // A saved note can be edited, deleted and stamped (6, 7 and 15). Saving (8) is off because
    // nothing is being edited, and cancelling (14) is off because there is no stamped invoice yet.
    EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 6 7 10 11 12 13 15"));
    Captura("ventas_nota.png");
    // The window fits a 1024x768 screen; on "Notas & Monedas" every option shows its whole caption.
    ComprobarQueCabe(*v);
    // The tab is brought to the front and the events are processed first, so that the option
    // buttons have their final size when they are measured.
    Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->setCurrentIndex(1);
    QApplication::processEvents();
    for (const char* o : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6", "Option7", "optMN", "optDolar"}) {
      const QRadioButton* opcion = Control<QRadioButton>(*v, QString::fromLatin1(o));
      // sizeHint is the room that the caption needs in the current font. A control smaller than
      // that would cut its text.
      EXPECT_LE(opcion->sizeHint().width(), opcion->width()) << o;
      EXPECT_LE(opcion->sizeHint().height(), opcion->height()) << o;
    }
    Captura("ventas_notas_y_monedas.png", 1);

    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 15);
    // The question already names the invoice folio that the stamping will use, F + 1. With F = 61
    // it asks about A00000062.
    ASSERT_EQ(dialogos->Textos(),
              (QStringList{QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A") + Folio8() +
                               QStringLiteral(" ?"),
                           QStringLiteral("El comprobante se ha timbrado correctamente")}));
    // Ocupada is true while the provider is being asked, as the first test observes, and must be
    // false again once the result has been shown.
    EXPECT_FALSE(v->Ocupada());
  }

  // Inline statics shared by the tests of the suite. TearDownTestSuite releases them explicitly,
  // which stops the servers before the program's static destruction.
  static inline std::unique_ptr<FakePac> pac_;
  static inline std::unique_ptr<ServidorSmtpPrueba> smtp_;
  static inline int siguiente_ = 0;
  int F = 61;
  void* biblioteca_ = nullptr;
  // A QPointer because the window is deleted both in Abrir and in TearDown; after either it reads
  // as null instead of pointing at freed memory.
  QPointer<frmABM_Ventas> v;
};

// Follows one sale from note to invoice to cancelled invoice. At each stage it compares three
// places with one another: the window, the database row and the stamped XML.
TEST_F(VentanaDeVentas, ANoteIsStampedAndThenCancelled) {
  // Another sale to move to; while the provider is asked, the window stays on the sale it stamps.
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, Status, Moneda) "
                                    "VALUES (1, '2026-12-09 10:00:00', 'NOTA DE VENTA', 'NV', 3, 'ACTIVO', 'MN')"));
  // Starting values that cannot pass by themselves: if the observer were never called, durante
  // would stay at -1 and ocupada at false, and the expectations below would fail.
  qint32 durante = -1;
  bool ocupada = false;
  // Runs inside the stamping, right after the request has gone out. It presses two of the buttons
  // that move between sales and then notes which sale is current. It captures this test's locals
  // by reference, so it may not outlive them.
  EstablecerObservadorDePasos([&](PasoTimbrado p) {
    if (p != PasoTimbrado::Enviado) return;
    ocupada = v->Ocupada();
    Pulsar(*v, 0);
    Pulsar(*v, 1);
    durante = v->IdVentaActual();
  });
  NotaTimbrada();
  // Dropped before the early return below, so the observer is gone on both ways out.
  EstablecerObservadorDePasos({});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ocupada);
  EXPECT_EQ(durante, v->IdVentaActual());
  // The window shows the stamped invoice as the database holds it and the stamp says.
  const DatosTimbre t = LeerTimbre(XmlGuardado().chopped(2));
  // An assertion, since the comparisons that follow mean nothing without a stamp in the document.
  ASSERT_TRUE(t.presente);
  EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"),
            QStringLiteral("FACTURA A ") + Folio8());
  // The XML carries the plain number, 62 for F = 61, while the window shows the same folio as
  // 00000062.
  EXPECT_EQ(t.folio, QString::number(F + 1));
  EXPECT_EQ(Txt("txtUUID"), t.uuid);
  EXPECT_EQ(Txt("txtUUID"), Campo("UUID"));
  // The text form of a UUID: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(t.uuid.size(), 36);
  EXPECT_FALSE(Control<QLabel>(*v, QStringLiteral("picQrCodeCFDI"))->pixmap().isNull());
  // Against the saved note, editing, deleting and stamping (6, 7 and 15) are now off, and
  // cancelling (14) has come on.
  EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 10 11 12 13 14"));
  EXPECT_TRUE(Control<QPushButton>(*v, QStringLiteral("cmdEnviarMail"))->isEnabled());
  // The counter in the database moves by exactly one, from F to F + 1, so the next invoice cannot
  // take the same folio.
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT UltimoFolioFactura FROM Folios")), QString::number(F + 1));
  Captura("ventas_timbrada.png");
  Captura("ventas_timbrada_certificacion.png", 2);

  // Cancelled at the provider: the cancelled mark, the trail in the notes, the PDF made again.
  const QString pdf = CarpetaComprobantes + QStringLiteral("/FACTURAA") + Folio8() + QStringLiteral(".pdf");
  // The stamping may already have written this PDF. Removing it first means that the file found
  // further down was written by the cancellation.
  QFile::remove(pdf);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 14);
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("¿Confirma CANCELAR el comprobante actual?")});
  EXPECT_EQ(Campo("Status"), QStringLiteral("CANCELADO"));
  EXPECT_TRUE(Campo("Notas").startsWith(QStringLiteral(" - CANCELADO POR ")));
  // isVisibleTo asks whether the label would show along with the window, so the answer does not
  // depend on the window itself being exposed on the screen.
  EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->isVisibleTo(v));
  EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 10 11 12 13"));
  EXPECT_TRUE(Leer(pdf).startsWith("%PDF-"));
  // The request file that the cancellation works with must not stay behind in the temporary
  // folder.
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/cancela.ini")));
  // Still the single stamping from before: cancelling sent no second document to be stamped.
  EXPECT_EQ(pac_->Cuenta("TimbraXML"), 1);
  Captura("ventas_cancelada.png");
}

// The concepts of a stamped document as written, each with its transferred tax, and the
// document's totals.
struct ConceptoEscrito {
  // Kept as text on purpose, since the tests check how the numbers are written, for example 50 and
  // not 50.00. An attribute that is absent leaves an empty string.
  QString codigo, cantidad, valorUnitario, importe, tasa, iva;
};
struct Escrito {
  std::vector<ConceptoEscrito> conceptos;
  QString subTotal, descuento, total, trasladados;
};
// Reads the document in one pass. Names are compared without their namespace prefix. Reading also
// ends at the first syntax error, so a malformed or empty document gives whatever was collected up
// to there, and the tests notice through the count of concepts.
Escrito LeerConceptos(const QByteArray& xml) {
  Escrito e;
  QXmlStreamReader r(xml);
  // Traslado and Impuestos occur both inside a concept and at the end for the whole document, and
  // this flag tells them apart. Without it the closing summary would overwrite the tax of the last
  // concept.
  bool enConcepto = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isEndElement() && r.name() == QLatin1String("Concepto")) enConcepto = false;
    if (!r.isStartElement()) continue;
    const QXmlStreamAttributes a = r.attributes();
    auto at = [&a](const char* n) { return a.value(QLatin1String(n)).toString(); };
    if (r.name() == QLatin1String("Comprobante")) {
      e.subTotal = at("SubTotal");
      e.descuento = at("Descuento");
      e.total = at("Total");
    } else if (r.name() == QLatin1String("Concepto")) {
      enConcepto = true;
      e.conceptos.push_back({at("NoIdentificacion"), at("Cantidad"), at("ValorUnitario"), at("Importe"), {}, {}});
    } else if (r.name() == QLatin1String("Traslado") && enConcepto) {
      // A concept with several transferred taxes would keep the last one; the sales of these tests
      // have one each.
      e.conceptos.back().tasa = at("TasaOCuota");
      e.conceptos.back().iva = at("Importe");
    } else if (r.name() == QLatin1String("Impuestos") && !enConcepto) {
      // Taken outside the concepts only. The Impuestos element within a concept has no such total
      // and would leave the field empty.
      e.trasladados = at("TotalImpuestosTrasladados");
    }
  }
  return e;
}

// The invoice says what the sale says: an article without VAT entered by typing its code goes
// without VAT, 2.345 kg at 35.76 goes as 2.345 at 35.76 (83.8572: 83.86, VAT 13.4176: 13.42).
// The stamped document is valid against the schemas and within the arithmetic limits.
TEST_F(VentanaDeVentas, TheInvoiceSaysWhatTheSaleSays) {
  // In ten-thousandths again: the book costs 50.00 with no VAT, and the cheese 35.76 per kg with
  // VAT of 5.7216, which is 16% of the price.
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, "
                                    "ClaveUnidad) VALUES ('L1', 'LIBRO', 500000, 0, 'PZA', '55101500', 'H87'), "
                                    "('Q1', 'QUESO', 357600, 57216, 'KG', '50131800', 'KGM')"));
  Abrir();
  Pulsar(*v, 5);
  Elegir("cmdSelCliente");
  Elegir("cmdSelFormaDePago");
  const struct {
    const char *codigo, *cantidad;
  } lineas[] = {{"L1", "2"}, {"Q1", "2.345"}};
  for (const auto& l : lineas) {
    // The code is typed with the focus in its box instead of being set with setText, so that the
    // window reacts to it as it does for a user: looking up the article and proposing its price
    // and VAT.
    Caja("txtArtCodigo")->setFocus();
    Teclear(Caja("txtArtCodigo"), QString::fromLatin1(l.codigo));
    Caja("txtArtCantidad")->setFocus();
    // Emptied first, because typed characters are added to whatever the box already holds.
    Caja("txtArtCantidad")->clear();
    Teclear(Caja("txtArtCantidad"), QString::fromLatin1(l.cantidad));
    Clic("cmdNuevoDetalle");
  }
  // 100.00 for the books, 83.86 for the cheese and 13.42 of VAT add up to 197.28. The amounts are
  // rounded per line before they are added.
  EXPECT_EQ(Txt("txtTotal"), QStringLiteral("$197.28"));
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  // value(1) gives an empty string if fewer than two boxes appeared, so a refused save fails here
  // with the list of boxes instead of reading past its end.
  ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El registro se ha guardado correctamente."))
      << dialogos->Textos().join(u'\n').toStdString();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El comprobante se ha timbrado correctamente"))
      << dialogos->Textos().join(u'\n').toStdString();

  const QByteArray xml = XmlGuardado().chopped(2);
  const QString archivo = Datos() + QStringLiteral("/factura.xml");
  {
    // The inner scope closes the file, which writes out its buffer. xmllint is started afterwards
    // and would otherwise read an incomplete document.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
  }
  // The error output is folded into the pipe because xmllint reports schema errors there; they
  // become the message of the failed expectation. The paths stand in single quotes for the shell.
  const QString orden = QStringLiteral("xmllint --noout --schema '%1/sat/xsd/cfdi33_all.xsd' '%2' 2>&1")
                            .arg(QStringLiteral(QUENTA_TEST_DATA), archivo);
  FILE* p = ::popen(orden.toLocal8Bit().constData(), "r");
  ASSERT_NE(p, nullptr);
  QByteArray salida;
  char bloque[512];
  // Reads until the pipe ends, so that xmllint can write its whole report before pclose waits for
  // it.
  for (size_t n; (n = std::fread(bloque, 1, sizeof bloque, p)) > 0;) salida.append(bloque, static_cast<qsizetype>(n));
  // pclose returns the exit status of the command. It is 0 only when the document is valid; a
  // missing xmllint also gives another value and fails the test.
  EXPECT_EQ(::pclose(p), 0) << salida.toStdString();

  const Escrito e = LeerConceptos(xml);
  ASSERT_EQ(e.conceptos.size(), 2u);
  const ConceptoEscrito& libro = e.conceptos[0];
  const ConceptoEscrito& queso = e.conceptos[1];
  EXPECT_EQ(QStringList({libro.codigo, libro.cantidad, libro.valorUnitario, libro.importe, libro.tasa}),
            QStringList({"L1", "2", "50", "100", "0.000000"}));
  // Compared as a number, since it is the amount that matters for an article without VAT and not
  // how many zeros are written.
  EXPECT_EQ(libro.iva.toDouble(), 0.0);
  EXPECT_EQ(QStringList({queso.codigo, queso.cantidad, queso.valorUnitario, queso.importe, queso.tasa, queso.iva}),
            QStringList({"Q1", "2.345", "35.76", "83.86", "0.160000", "13.42"}));
  EXPECT_EQ(QStringList({e.subTotal, e.trasladados, e.total}), QStringList({"183.86", "13.42", "197.28"}));
  std::vector<ConceptoCFDI> conceptos;
  // The amounts go back from the text of the document into Moneda, so the check works on what was
  // really written and not on the program's own figures. Each text has to parse, because the
  // result is dereferenced straight away.
  for (const ConceptoEscrito& c : e.conceptos)
    conceptos.push_back({c.cantidad, *Moneda::DesdeTexto(c.valorUnitario), *Moneda::DesdeTexto(c.importe), Moneda(),
                         *Moneda::DesdeTexto(c.iva), c.tasa.toDouble()});
  // Returns the list of broken rules, so an empty list means that lines and totals agree within
  // the limits. A failure prints the rules by itself.
  EXPECT_EQ(FallasCFDI33(conceptos, {*Moneda::DesdeTexto(e.subTotal), Moneda(), *Moneda::DesdeTexto(e.trasladados),
                                     *Moneda::DesdeTexto(e.total)}),
            QStringList());
}

// A unit price stored with four places: the CFDI, the printed invoice and the articles-sold
// report show it whole, so that quantity × price is the amount beside it on every page.
// 2.345 × 987.6543 = 2316.0493335, to the cent 2316.05; VAT 16% of it 370.568 → 370.57.
TEST_F(VentanaDeVentas, AUnitPriceOfFourPlacesPrintsWholeWhereverTheLineShows) {
  // Stored as 9876543, that is 987.6543, with VAT of 158.0247 per unit.
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, "
                                    "ClaveUnidad) VALUES ('P4', 'VALVULA', 9876543, 1580247, 'PZA', '40141600', 'H87')"));
  Abrir();
  Pulsar(*v, 5);
  Elegir("cmdSelCliente");
  Elegir("cmdSelFormaDePago");
  Caja("txtArtCodigo")->setFocus();
  Teclear(Caja("txtArtCodigo"), QStringLiteral("P4"));
  Caja("txtArtCantidad")->setFocus();
  Caja("txtArtCantidad")->clear();
  Teclear(Caja("txtArtCantidad"), QStringLiteral("2.345"));
  Clic("cmdNuevoDetalle");
  // 2316.05 + 370.57 = 2686.62. With the price cut to 987.65 the line would come to 2316.04, a
  // cent less, so this total already shows that the four places were used.
  EXPECT_EQ(Txt("txtTotal"), QStringLiteral("$2,686.62"));
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El registro se ha guardado correctamente."))
      << dialogos->Textos().join(u'\n').toStdString();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  ASSERT_EQ(dialogos->Textos().value(1), QStringLiteral("El comprobante se ha timbrado correctamente"))
      << dialogos->Textos().join(u'\n').toStdString();
  // Kept for the PDF, which is made from the sale's id and not from the open window.
  const qint32 id = v->IdVentaActual();

  // The CFDI: the price as stored, the amount to the cent, within the tax authority's bounds.
  const Escrito e = LeerConceptos(XmlGuardado().chopped(2));
  ASSERT_EQ(e.conceptos.size(), 1u);
  const ConceptoEscrito& c = e.conceptos[0];
  EXPECT_EQ(QStringList({c.codigo, c.cantidad, c.valorUnitario, c.importe, c.tasa, c.iva}),
            QStringList({"P4", "2.345", "987.6543", "2316.05", "0.160000", "370.57"}));
  EXPECT_EQ(QStringList({e.subTotal, e.trasladados, e.total}), QStringList({"2316.05", "370.57", "2686.62"}));
  EXPECT_EQ(FallasCFDI33({{c.cantidad, *Moneda::DesdeTexto(c.valorUnitario), *Moneda::DesdeTexto(c.importe), Moneda(),
                           *Moneda::DesdeTexto(c.iva), c.tasa.toDouble()}},
                         {*Moneda::DesdeTexto(e.subTotal), Moneda(), *Moneda::DesdeTexto(e.trasladados),
                          *Moneda::DesdeTexto(e.total)}),
            QStringList());

  // The printed invoice: quantity, the whole price and the amount on one detail line.
  const ImpresionVenta::PdfDeVenta pdf = ImpresionVenta::EscribirPDFVenta(id, Datos());
  ASSERT_FALSE(pdf.ruta.isEmpty()) << pdf.error.toStdString();
  if (const QByteArray capturas = qgetenv("QUENTA_CAPTURAS"); !capturas.isEmpty())
    QFile::copy(pdf.ruta, QString::fromLocal8Bit(capturas) + QStringLiteral("/factura_precio_cuatro_decimales.pdf"));
  QProcess lector;
  // The -layout option keeps the cells of a table row on the same line of text, which the
  // expression below relies on; the final dash sends the text to standard output.
  lector.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf.ruta, QStringLiteral("-")});
  ASSERT_TRUE(lector.waitForFinished(60000));
  const QString texto = QString::fromUtf8(lector.readAllStandardOutput());
  // The dot does not match a line break, so the quantity and the article name have to stand on the
  // same line. The price, the amount and the line total must then follow in that order.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("2\\.345 .*VALVULA\\s+\\$987\\.6543\\s+\\$2,316\\.05\\s.*\\$2,686\\.62"))
                  .match(texto)
                  .hasMatch())
      << texto.toStdString();
  // The space after 987.65 matters: it finds a price cut to two places without matching anything
  // in 987.6543.
  EXPECT_FALSE(texto.contains(QStringLiteral("$987.65 "))) << texto.toStdString();

  // The articles-sold report over the same line.
  frmRptArticulosVendidos reporte;
  // The grid is read straight after construction, without showing the report or pressing anything,
  // so the constructor has to fill it with a period that includes today's sale.
  auto* g = Control<Grilla>(reporte, QStringLiteral("vsGrilla"));
  QStringList fila;
  for (int f = 1; f < g->Filas(); ++f)
    if (g->Texto(f, 2) == QStringLiteral("P4"))
      for (int col : {5, 6, 7, 11}) fila << g->Texto(f, col);
  EXPECT_EQ(fila, QStringList({"$987.6543", "2.345", "$2,316.05", "$2,686.62"}));
}

// What would send a doubtful document stops first, with its reason: a line without the tax
// authority's keys before the stamp (a note saved before the keys were checked), and a count of
// receipts or credit notes that cannot be read before the cancellation.
TEST_F(VentanaDeVentas, StampingAndCancellingStopWhereTheSaleIsInDoubt) {
  NotaTimbrada();
  if (HasFatalFailure()) return;
  const qint32 factura = v->IdVentaActual();
  const struct {
    const char *tabla, *mensaje;
  } cuentas[] = {
      {"Recibos", "No se pudo leer cuántos recibos de pago tiene la factura; la base de datos no respondió. NO se "
                  "canceló el CFDI."},
      {"Notas_de_Creditos", "No se pudo leer cuántas notas de crédito activas tiene la factura; la base de datos no "
                            "respondió. NO se canceló el CFDI."},
  };
  for (const auto& c : cuentas) {
    SCOPED_TRACE(c.tabla);
    // A damaged database: the table the count reads is gone.
    SqlDirecto(RutaBD, QStringLiteral("ALTER TABLE %1 RENAME TO Danada").arg(QString::fromLatin1(c.tabla)));
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 14);
    const QStringList textos = dialogos->Textos();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.last(), QString::fromUtf8(c.mensaje));
    // The confirmation was never reached, so the check comes before the user is asked and, as the
    // provider's count below shows, before anything is sent.
    EXPECT_FALSE(textos.contains(QStringLiteral("¿Confirma CANCELAR el comprobante actual?")));
    // The name is put back before the sale is read again and before the next round, which renames
    // the other table to the same temporary name.
    SqlDirecto(RutaBD, QStringLiteral("ALTER TABLE Danada RENAME TO %1").arg(QString::fromLatin1(c.tabla)));
    EXPECT_EQ(Campo("Status"), QStringLiteral("ACTIVO"));
    EXPECT_EQ(pac_->Cuenta("CancelaMultiple"), 0);
  }
  EXPECT_EQ(v->IdVentaActual(), factura);

  // Written directly to the database because saving in the window would refuse a line without
  // keys. In ten-thousandths: 200.00 plus 32.00 of VAT makes 232.00, at an exchange rate of 1 and
  // a VAT rate of 16.
  SqlDirecto(RutaBD,
             QStringLiteral("INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, Status, Moneda, Cotizacion, "
                            "Alicuota, FormaDePago, PagoEn, Uso_Del_CFDI, subtotal1, SubTotalFinal, IVA, Total) VALUES "
                            "(1, '2026-12-09 10:00:00', 'NOTA DE VENTA', 'NV', 20, 'ACTIVO', 'MN', 10000, 160000, "
                            "'01 - Efectivo', 'PUE - Pago en una sola exhibición', 'G03 - Gastos en general', 2000000, "
                            "2000000, 320000, 2320000)"));
  // The row just inserted has the highest id, as nothing else adds a sale in between.
  const qint32 nota = ConsultaDirecta(RutaBD, QStringLiteral("SELECT max(Id) FROM Ventas")).toInt();
  // The first line is complete and the second has empty keys, so the message must name concept 2;
  // positions are counted from 1. Both lines are 100.00 + 16.00, which matches the header's
  // 232.00.
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, "
                                    "UnidadMedida, Articulo, PrecioUnitario, Cantidad, SubTotal1, Descuento, "
                                    "SubTotalFinal, IVA, Total) VALUES (%1, 'A1', '31161500', 'H87', 'PZA', 'TORNILLO', "
                                    "1000000, 1, 1000000, 0, 1000000, 160000, 1160000), (%1, 'ZZ', '', '', '', "
                                    "'SUELTO', 1000000, 1, 1000000, 0, 1000000, 160000, 1160000)")
                         .arg(nota));
  Abrir(nota);
  ASSERT_EQ(v->IdVentaActual(), nota);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  // A single box: the reason appears in place of the question whether to stamp, not after it.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral(
                                    "El concepto 2 (ZZ - SUELTO) no tiene clave de producto o servicio ni clave de "
                                    "unidad del SAT. Quítelo, corrija el artículo y vuelva a agregarlo.")});
  EXPECT_EQ(Txt("cmbComprobante"), QStringLiteral("NOTA DE VENTA"));
  EXPECT_EQ(pac_->Cuenta("TimbraXML"), 1) << "only the first note went to the provider";
}

// An unanswered request must not use up a second folio. The sale keeps the invoice number it
// reserved, stays locked meanwhile, and a later press of the same button completes it under that
// number.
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
  // The message is checked in part only: that the outcome is unknown, and which invoice it
  // concerns.
  ASSERT_TRUE(dialogos->Textos().last().contains(QStringLiteral("No se pudo confirmar con el PAC el timbrado de la "
                                                                "factura A") + Folio8()))
      << dialogos->Textos().join(u'\n').toStdString();

  // Plainly pending: the mark names the reserved invoice, the sale cannot be edited or deleted,
  // the stamp button stays to retry; the sales list says so too.
  const QLabel* marca = Control<QLabel>(*v, QStringLiteral("lblCancelado"));
  EXPECT_TRUE(marca->isVisibleTo(v));
  EXPECT_EQ(marca->text(), QStringLiteral("TIMBRADO PENDIENTE: FACTURA A") + Folio8() +
                               QStringLiteral(" SIN CONFIRMAR CON EL PAC (use Timbrar para verificarla)"));
  // The whole notice shows in its room, wrapped where it has to be.
  const QRect necesario = marca->fontMetrics().boundingRect(QRect(0, 0, marca->width(), 10000),
                                                            int(marca->alignment()) | (marca->wordWrap() ? Qt::TextWordWrap : 0),
                                                            marca->text());
  EXPECT_LE(necesario.width(), marca->width());
  EXPECT_LE(necesario.height(), marca->height());
  // The same as for a saved note, less editing and deleting (6 and 7). Stamping (15) stays on
  // because it is the way to settle the sale.
  EXPECT_EQ(Botones(), QStringLiteral("0 1 2 3 4 5 10 11 12 13 15"));
  Recordset lista;
  {
    // The connection is closed at the end of this scope, while the rows fetched into lista are
    // still read after it.
    const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
    Conexion con(*GestorBD);
    lista = GestorBD->RetornarDatos(c.sentencia, c.parametros);
  }
  ASSERT_EQ(lista.Filas(), 1);
  EXPECT_EQ(lista.Campo(0, 4).Texto(), QStringLiteral("TIMBRADO PENDIENTE"));
  Captura("ventas_pendiente.png");

  // The provider answers again: one press of the stamp button settles it as the invoice it
  // reserved, its only boxes the confirmation and the success.
  pac_->Reiniciar();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  // Exactly two boxes, so settling the pending stamping shows no extra question or warning. The
  // size is checked before the first and last texts are.
  ASSERT_EQ(dialogos->Textos().size(), 2) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos().first().startsWith(QStringLiteral("¿Confirma timbrar")));
  EXPECT_EQ(dialogos->Textos().last(), QStringLiteral("El comprobante se ha timbrado correctamente"));
  // The number is still F + 1. A retry that reserved a new folio would show F + 2 here.
  EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"),
            QStringLiteral("FACTURA A ") + Folio8());
  EXPECT_FALSE(marca->isVisibleTo(v));
}

// The demo database that the run command prepares sells and stamps with no set-up: its issuer,
// certificate, key, customers, articles, payment forms and units are there; the key's password,
// left in clear by the tool, is encrypted by the program's start-up. It is in test mode: the job
// asks for the test service, and only the providers' test addresses and test integrator answer.
TEST_F(VentanaDeVentas, TheDemoDatabaseSellsAndStampsWithNoSetUp) {
  FakePac::Opciones soloPruebas;
  // This provider knows only the test integrator, so a request made with the production one would
  // be refused.
  soloPruebas.integradores = {quenta::prueba::kIntegradorPruebas};
  soloPruebas.verificarSello = false;
  FakePac pruebas(FakePac::Proveedor::Ecodex, soloPruebas);
  ASSERT_TRUE(pruebas.Activo());
  {
    // Addresses where nothing listens. They are given as the production service and as the other
    // provider, so a request sent to either of them fails instead of passing unnoticed.
    const std::string nadie = quenta::prueba::UrlSinServidor("http");
    const std::string nadieTls = quenta::prueba::UrlSinServidor("https");
    QFile ini(Datos() + QStringLiteral("/Selvar.ini"));
    // Replaces the settings that SetUp wrote, so from here on the library no longer knows the
    // address of the shared provider.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(("[Ecodex]\nUrlPruebas=" + pruebas.Url() + "\nUrlPruebas2=" + pruebas.Url() + "\nUrlProduccion=" + nadie +
               "\nUrlProduccion2=" + nadie + "\nIntegradorPruebas=" + quenta::prueba::kIntegradorPruebas +
               "\nIntegradorProduccion=" + quenta::prueba::kIntegradorProduccion + "\n\n[ComercioDigital]\nUrlPruebas=" +
               nadieTls + "\nUrlTimbrado=" + nadieTls + "\nUrlCancelacion=" + nadieTls + "\nUrlSaldo=" + nadieTls +
               "\n\n[Transporte]\nSegundosConexion=15\nSegundosTotal=" +
               std::to_string(quenta::prueba::kSegundosConRespuesta) + "\n")
                  .c_str());
  }

  // Works on a copy, since the tool and the sale below change the database and the template has to
  // stay as it is.
  const QString demo = CopiarPlantilla(QStringLiteral("valdura.db"));
  const QString csd = QStringLiteral(QUENTA_SOURCE_DIR "/data/demo/30001000000500003416");
  QProcess herramienta;
  // The documents folder the run command gives, not made yet: the tool makes it.
  const QString comprobantes = Datos() + QStringLiteral("/demo/comprobantes");
  herramienta.start(QStringLiteral("python3"), {QStringLiteral(QUENTA_SOURCE_DIR "/db/preparar_demo.py"), demo,
                                                csd + QStringLiteral(".cer"), csd + QStringLiteral(".key"), comprobantes});
  // Also false when python3 cannot be started, so a missing interpreter stops the test here.
  ASSERT_TRUE(herramienta.waitForFinished(60000));
  ASSERT_EQ(herramienta.exitCode(), 0) << herramienta.readAllStandardError().toStdString();
  // The path and the manager must change together: Campo and ConsultaDirecta use the path,
  // XmlGuardado uses the manager. From here on the database prepared by SetUp is out of use.
  RutaBD = demo;
  GestorBD = std::make_unique<ManejadorBD>(demo);
  EXPECT_TRUE(TimbradoDePrueba());
  // Timbrar's first check passes with the settings as the program reads them.
  ASSERT_TRUE(CargarConfiguracion());
  EXPECT_EQ(CarpetaComprobantes, comprobantes);
  EXPECT_TRUE(QFileInfo(comprobantes).isDir());
  ASSERT_TRUE(Folios::ProtegerClaveGuardada());
  EXPECT_TRUE(ConsultaDirecta(demo, QStringLiteral("SELECT clave FROM Folios")).startsWith(QStringLiteral("AES256GCM:")))
      << "no password left in clear";
  {
    // The password read back through Folios is the plain one again, so encrypting it at start-up
    // has not made the key unusable.
    Folios f;
    ASSERT_TRUE(f.Cargar(1));
    EXPECT_EQ(f.Clave(), QStringLiteral("12345678a"));
  }

  Abrir();
  Pulsar(*v, 5);
  // No payment form has been picked yet at this point, unlike in the other tests, which choose one
  // with Elegir.
  EXPECT_EQ(Txt("txtFormaDePago"), QStringLiteral("01 - Efectivo")) << "proposed by the database itself";
  Elegir("cmdSelCliente");
  EXPECT_EQ(Txt("txtId_Cliente"), QStringLiteral("00001 - PUBLICO EN GENERAL - RFC XAXX010101000"));
  Elegir("cmdSelMetodoDePago");
  EXPECT_EQ(Txt("txtMetodoDePago") + u'|' + Txt("txtFormaDePago"), ReglasVenta::kPue + QStringLiteral("|01 - Efectivo"))
      << "paid at once, in cash";
  // 3 screws at 2.50 + 16% VAT: 7.50 + 1.20.
  Caja("txtArtCodigo")->setText(QStringLiteral("A001"));
  Caja("txtArtCantidad")->setText(QStringLiteral("3"));
  Clic("cmdNuevoDetalle");
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 8);
  EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("Está Ud. seguro de almacenar las modificaciones realizadas?"),
                                             QStringLiteral("El registro se ha guardado correctamente.")}));
  // The demo database has counters of its own that begin at 1, so neither F nor Folio8 applies in
  // this test.
  ASSERT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"), QStringLiteral("NOTA DE VENTA NV 1"));
  EXPECT_EQ(Txt("txtTotal"), QStringLiteral("$8.70"));

  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Pulsar(*v, 15);
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A00000001 ?"),
                         QStringLiteral("El comprobante se ha timbrado correctamente")}));
  EXPECT_EQ(Txt("cmbComprobante") + u' ' + Txt("txtSerie") + u' ' + Txt("txtFolio"),
            QStringLiteral("FACTURA A 00000001"));
  EXPECT_EQ(Txt("txtUUID").size(), 36);
  const DatosTimbre t = LeerTimbre(XmlGuardado().chopped(2));
  EXPECT_TRUE(t.presente);
  EXPECT_EQ(t.uuid, Txt("txtUUID"));
  // Stamped by the fake that knows the test integrator only, at the test address (nothing listens
  // at the production ones): the library worked in test mode, as the invoice's job asks.
  EXPECT_EQ(pruebas.Cuenta("TimbraXML"), 1);
  // The shared provider received nothing, so the request really followed the settings file written
  // in this test.
  EXPECT_EQ(pac_->Cuenta("TimbraXML"), 0);
  // The line breaks around the text pin down the section and its first key as whole lines, so a
  // longer section name or value would not match.
  EXPECT_TRUE(ArmarIniFactura(v->IdVentaActual()).contains(QStringLiteral("\r\n[ECODEX]\r\nServicio=Prueba\r\n")));
}

// Follows the stored XML and the PDF along two ways out of the program, by mail and as a copy in a
// folder. It expects the XML to arrive byte for byte as the database holds it.
TEST_F(VentanaDeVentas, AStampedInvoiceIsMailedAndCopied) {
  // Started only when this test runs, so that the others need no mail server.
  if (!smtp_) smtp_ = std::make_unique<ServidorSmtpPrueba>(kClaveCorreo);
  ASSERT_TRUE(smtp_->Activo());
  Ajustes::Leer(QStringLiteral("Correo/Servidor"));
  {
    // The scope matters: QSettings writes its values out when it is destroyed, and the program
    // reads the file only after that. The server's own certificate is given as the CA bundle,
    // because no public authority signed it.
    QSettings ini(Ajustes::Archivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Correo/Servidor"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("Correo/Puerto"), smtp_->puertoTls);
    ini.setValue(QStringLiteral("Correo/Cuenta"), QStringLiteral("facturas@emisor.mx"));
    ini.setValue(QStringLiteral("Correo/Clave"), kClaveCorreo);
    ini.setValue(QStringLiteral("Correo/CABundle"), smtp_->Certificado());
    ini.setValue(QStringLiteral("Correo/SegundosConexion"), 30);
    ini.setValue(QStringLiteral("Correo/SegundosTotal"), 60);
  }
  NotaTimbrada();
  if (HasFatalFailure()) return;
  const QByteArray xml = XmlGuardado().chopped(2);
  // The document ends with its own line break. The two bytes cut off come after that, so the
  // mailed file and the copy are expected without them.
  ASSERT_TRUE(xml.endsWith("</cfdi:Comprobante>\r\n"));
  const QString xmlNombre = QStringLiteral("Factura_A") + Folio8() + QStringLiteral(".xml");
  const QString pdfNombre = QStringLiteral("FACTURAA") + Folio8() + QStringLiteral(".pdf");

  // No address: the message, and the focus waits in the address box.
  EXPECT_EQ(Txt("txtMailTo"), QStringLiteral("compras@cliente.mx")) << "the customer's address";
  Caja("txtMailTo")->clear();
  // The focus is first put in another box, so that finding it in the address box afterwards shows
  // that the window moved it there.
  Caja("txtMailAsunto")->setFocus();
  dialogos->Limpiar();
  Clic("cmdEnviarMail");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Debe ingresar una dirección de mail")});
  EXPECT_EQ(v->focusWidget(), Caja("txtMailTo"));

  // The server may already hold messages, so the test counts from the number found here.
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
            QStringLiteral("Factura electrónica A") + Folio8()) << "the window's subject box, accents kept";
  const QJsonArray partes = sobre[u"partes"].toArray();
  // The message body comes first, then the XML and the PDF as parts 1 and 2, the same numbers that
  // the saved attachments carry.
  ASSERT_EQ(partes.size(), 3);
  EXPECT_EQ(partes[1][u"nombre"].toString(), xmlNombre);
  EXPECT_EQ(partes[2][u"nombre"].toString(), pdfNombre);
  EXPECT_EQ(smtp_->Archivo(n, QStringLiteral("adjunto-1.bin")), xml);
  const QByteArray pdf = smtp_->Archivo(n, QStringLiteral("adjunto-2.bin"));
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  // The attachment is the very file kept in the documents folder, not a second rendering that
  // could differ.
  EXPECT_EQ(pdf, Leer(CarpetaComprobantes + u'/' + pdfNombre));

  // The copy into a folder; the box is emptied when it is done.
  const QString destino = Datos() + QStringLiteral("/memoria");
  ASSERT_TRUE(QDir().mkpath(destino));
  Caja("txtPathDestinoXML")->setText(destino);
  dialogos->Limpiar();
  Clic("cmdHacerCopiaXML");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Copia terminada")});
  EXPECT_EQ(Txt("txtPathDestinoXML"), QString());
  // The list also shows that nothing else was copied. The PDF sorts first because capital letters
  // come before small ones: FACTURAA before Factura_.
  EXPECT_EQ(QDir(destino).entryList(QDir::Files, QDir::Name), (QStringList{pdfNombre, xmlNombre}));
  EXPECT_EQ(Leer(destino + u'/' + xmlNombre), xml);
  EXPECT_TRUE(Leer(destino + u'/' + pdfNombre).startsWith("%PDF-"));
  Captura("ventas_archivos.png", 3);

  // An invoice whose QR picture is lost prints without it, after its certification tab is shown.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Ventas SET ArchivoQrCode = NULL WHERE Id = %1").arg(v->IdVentaActual()));
  dialogos->Limpiar();
  Pulsar(*v, 12);
  // Only the first box is checked, since the printing that follows may show others.
  EXPECT_EQ(dialogos->Textos().value(0),
            QStringLiteral("Hubo un error al cargar la imágen QR Code para la representacion impresa de su CFDI"));
  EXPECT_EQ(Control<QTabWidget>(*v, QStringLiteral("SSTab1"))->currentIndex(), 2);
}

} // namespace
