// The general setup window through its controls and the scripted dialog layer: the thirteen keys
// read and written (with "." numbers whatever the machine's locale), every validation message,
// the folder check, the all-or-nothing save, the right, and the invoice-format preview.
#include "support/EntornoPrueba.h"
#include "support/PendientesDePrueba.h"
#include "support/Ventanas.h"

#include "admin/gui/Arranque.h"
#include "admin/gui/VistaFormatoFactura.h"
#include "admin/gui/frmSetUp.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/ArchivosINI.h"
#include "core/gui/frmMain.h"
#include "issuing/Cartas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QRadioButton>
#include <clocale>

namespace {

using Rsp = Mensajes::Respuesta;

class SetUpTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    CargarConfiguracion();
  }
  void TearDown() override {
    delete v;
    QLocale::setDefault(QLocale::c());
    EntornoPrueba::TearDown();
  }
  void Abrir() {
    v = new frmSetUp;
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromUtf8(n)); }
  QCheckBox* Marca(const char* n) { return Control<QCheckBox>(*v, QString::fromUtf8(n)); }
  void Clic(const char* n) { Control<QPushButton>(*v, QString::fromLatin1(n))->click(); }
  QString Clave(const char* clave) {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT Valor FROM Config WHERE Clave = '%1'").arg(QString::fromUtf8(clave)));
  }
  void Poner(const char* clave, const QString& valor) {
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Config SET Valor = %1 WHERE Clave = '%2'").arg(valor, QString::fromUtf8(clave)));
  }
  // Every key as stored, to see that a refused save changed nothing.
  QString Todo() {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(Clave || '=' || ifnull(Valor, '<null>'), '|') "
                                                  "FROM (SELECT * FROM Config ORDER BY Clave)"));
  }
  QPointer<frmSetUp> v;
};

TEST_F(SetUpTest, TheKeysAreShownAndWrittenWithADotWhateverTheLocale) {
  // A machine set to German writes "1.234,5"; the program never does.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  Poner("COTIZACION_DOLAR", QStringLiteral("'1234.5'"));
  Poner("PORCENTAJE_RETENCION_IVA", QStringLiteral("'10.6667'"));
  Poner("IVA_DEFAULT", QStringLiteral("'16'"));
  Poner("CANT_DECIMALES", QStringLiteral("'3'"));
  Poner("TAMAÑO_CARTA", QStringLiteral("'-1'"));
  Poner("FORMATO_FACTURA", QStringLiteral("'CAMBRIA2'"));
  Poner("NOMBRE_COMERCIAL", QStringLiteral("'La Tienda'"));
  Poner("MAIL_COBRANZA", QStringLiteral("NULL"));
  Poner("IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE", QStringLiteral("'0'"));
  CargarConfiguracion();
  Abrir();
  EXPECT_EQ(Caja("txtCotizacion")->text(), QStringLiteral("$1,234.500"));
  EXPECT_EQ(Caja("txtPorcRetencionIVA")->text(), QStringLiteral("10.6667"));
  EXPECT_EQ(Caja("txtIvaDefault")->text(), QStringLiteral("16"));
  EXPECT_EQ(Caja("txt_Cant_Decimales")->text(), QStringLiteral("3"));
  EXPECT_TRUE(Marca("chkTamañoCarta")->isChecked());
  EXPECT_FALSE(Marca("chkImprimirFacturasNotasDeVentaAutomaticamente")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(*v, QStringLiteral("optCambria2"))->isChecked());
  EXPECT_EQ(Caja("txtNombreComercial")->text(), QStringLiteral("La Tienda"));
  EXPECT_EQ(Control<QPlainTextEdit>(*v, QStringLiteral("txtMailCobranza"))->toPlainText(), QString());
  EXPECT_TRUE(dialogos->Mostrados().empty()) << dialogos->Textos().join(u'|').toStdString();
  if (const QByteArray capturas = qgetenv("QUENTA_CAPTURAS"); !capturas.isEmpty())
    v->grab().save(QString::fromLocal8Bit(capturas) + QStringLiteral("/frmSetUp.png"));

  // Edits: an apostrophe stays as typed, and cannot reach another key.
  Caja("txtCotizacion")->setText(QStringLiteral("$19,876.25"));
  Caja("txtNombreComercial")->setText(QStringLiteral("D'Alba' WHERE Clave = 'CANT_DECIMALES"));
  Caja("txtIvaDefault")->setText(QStringLiteral("8.5"));
  Control<QRadioButton>(*v, QStringLiteral("optArial1"))->setChecked(true);
  Clic("cmdCarta1");
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("¿Confirma modificar la configuración general del sistema?"),
                                             QStringLiteral("Setup Actualizado!")}));
  EXPECT_EQ(dialogos->Mostrados().front().icono, Mensajes::Icono::Pregunta);
  QApplication::processEvents();
  EXPECT_TRUE(v.isNull() || !v->isVisible());
  EXPECT_EQ(Clave("COTIZACION_DOLAR"), QStringLiteral("19876.25"));
  EXPECT_EQ(Clave("PORCENTAJE_RETENCION_IVA"), QStringLiteral("10.6667"));
  EXPECT_EQ(Clave("IVA_DEFAULT"), QStringLiteral("8.5"));
  EXPECT_EQ(Clave("CANT_DECIMALES"), QStringLiteral("3"));
  EXPECT_EQ(Clave("NOMBRE_COMERCIAL"), QStringLiteral("D'Alba' WHERE Clave = 'CANT_DECIMALES"));
  EXPECT_EQ(Clave("FORMATO_FACTURA"), QStringLiteral("ARIAL1"));
  EXPECT_EQ(Clave("TAMAÑO_CARTA"), QStringLiteral("-1"));
  EXPECT_EQ(Clave("MAIL_COBRANZA"), CartaFormal());
  // The configuration globals were reloaded.
  EXPECT_EQ(FormatoFactura, QStringLiteral("ARIAL1"));
  EXPECT_EQ(CotizacionDolar, Moneda::DesdeDiezmilesimos(198762500));
  EXPECT_EQ(NombreComercial, QStringLiteral("D'Alba' WHERE Clave = 'CANT_DECIMALES"));
  std::setlocale(LC_ALL, "C");
}

TEST_F(SetUpTest, EveryRefusedEntryNamesItsFieldAndWritesNothing) {
  struct Caso {
    const char* caja;
    const char* texto;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"txtCotizacion", "  ", "Debe ingresar una cotizacion del dólar válida"},
      {"txtCotizacion", "doce", "Debe ingresar una cotizacion del dólar válida"},
      {"txtCotizacion", "-3", "Debe ingresar una cotizacion del dólar válida"},
      {"txtIvaDefault", "116", "Debe ingresar un porcentaje de IVA válido (de 0 a 100)"},
      {"txtIvaDefault", "16,5,1", "Debe ingresar un porcentaje de IVA válido (de 0 a 100)"},
      {"txtPorcRetencionIVA", "100.01", "Debe ingresar un porcentaje de retención de IVA válido (de 0 a 100)"},
      {"txt_Cant_Decimales", "dos", "Debe ingresar la cantidad de decimales para monedas (de 2 a 6)"},
  };
  const QString antes = Todo();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caja + std::string(" = ") + c.texto);
    Abrir();
    Caja(c.caja)->setText(QString::fromUtf8(c.texto));
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    Clic("cmdAceptar");
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(c.mensaje)});
    EXPECT_EQ(dialogos->Mostrados().front().icono, Mensajes::Icono::Informacion);
    EXPECT_TRUE(Caja(c.caja)->hasFocus());
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(Todo(), antes);
    delete v;
  }
}

TEST_F(SetUpTest, DecimalsAreBroughtIntoTwoToSix) {
  const std::pair<const char*, const char*> casos[] = {{"9", "6"}, {"0", "2"}, {"1", "2"}, {"", "2"}, {"4", "4"}, {"5.9", "5"}};
  for (const auto& [escrito, guardado] : casos) {
    SCOPED_TRACE(escrito);
    Abrir();
    Caja("txt_Cant_Decimales")->setText(QString::fromLatin1(escrito));
    dialogos->Responder(Rsp::Si);
    Clic("cmdAceptar");
    EXPECT_EQ(Clave("CANT_DECIMALES"), QString::fromLatin1(guardado));
    EXPECT_EQ(CantidadDecimales, QString::fromLatin1(guardado).toInt());
    delete v;
  }
}

TEST_F(SetUpTest, AMissingDocumentsFolderIsCreatedOnlyWhenTheUserSaysSo) {
  const QString carpeta = Datos() + QStringLiteral("/comprobantes/2026");
  // The stored folder is gone: the box still shows it, so nothing is lost silently.
  Poner("PATH_COMPROBANTES_PDF", u'\'' + carpeta + u'\'');
  Abrir();
  EXPECT_EQ(Caja("txtPath_PDFs")->text(), carpeta);
  const QString antes = Todo();
  dialogos->Responder(Rsp::No);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("La carpeta ") + carpeta + QStringLiteral(" no existe. ¿Desea crearla?")});
  EXPECT_FALSE(QFileInfo::exists(carpeta));
  EXPECT_EQ(Todo(), antes);

  // A cancelled folder dialog keeps the folder; one chosen replaces it.
  Clic("cmdSelCarpeta");
  EXPECT_EQ(Caja("txtPath_PDFs")->text(), carpeta);
  dialogos->ResponderTexto(Datos());
  Clic("cmdSelCarpeta");
  EXPECT_EQ(Caja("txtPath_PDFs")->text(), Datos());
  Caja("txtPath_PDFs")->setText(carpeta);

  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos().size(), 3) << dialogos->Textos().join(u'|').toStdString();
  EXPECT_TRUE(QFileInfo(carpeta).isDir());
  EXPECT_EQ(Clave("PATH_COMPROBANTES_PDF"), carpeta);
  EXPECT_EQ(CarpetaComprobantes, carpeta);

  // A file where the folder should be is refused.
  const QString archivo = Datos() + QStringLiteral("/no-carpeta");
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Abrir();
  Caja("txtPath_PDFs")->setText(archivo);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("La ruta ") + archivo + QStringLiteral(" no es una carpeta.")});
  EXPECT_EQ(Clave("PATH_COMPROBANTES_PDF"), carpeta);
}

// The folder is typed as a user types it (the folder dialog only picks folders that exist), so a
// new folder reaches the question that creates it.
TEST_F(SetUpTest, ATypedFolderThatDoesNotExistIsOfferedToBeCreated) {
  Abrir();
  QLineEdit* caja = Caja("txtPath_PDFs");
  caja->setFocus();
  caja->selectAll();
  const QString carpeta = Datos() + QStringLiteral("/Comprobantes Año 2027");
  Teclear(caja, carpeta);
  EXPECT_EQ(caja->text(), carpeta);
  dialogos->Responder(Rsp::Si);
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  ASSERT_FALSE(dialogos->Textos().isEmpty());
  EXPECT_EQ(dialogos->Textos()[0], QStringLiteral("La carpeta ") + carpeta + QStringLiteral(" no existe. ¿Desea crearla?"));
  EXPECT_TRUE(QFileInfo(carpeta).isDir());
  EXPECT_EQ(Clave("PATH_COMPROBANTES_PDF"), carpeta);
}

TEST_F(SetUpTest, AFailedStatementWritesNoneOfTheKeys) {
  // The last key's statement fails: the twelve before it must not stay written.
  SqlDirecto(RutaBD, QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON Config WHEN NEW.Clave = 'FORMATO_FACTURA' "
                                    "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
  const QString antes = Todo();
  Abrir();
  Caja("txtNombreComercial")->setText(QStringLiteral("Otro nombre"));
  Control<QPlainTextEdit>(*v, QStringLiteral("txtMailCobranza"))->setPlainText(QStringLiteral("Pague"));
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Todo(), antes);
  EXPECT_EQ(dialogos->Textos().back(), QStringLiteral("No se pudo guardar la configuración: no se modificó ningún valor."));
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(Caja("txtNombreComercial")->text(), QStringLiteral("Otro nombre"));
}

// A key stored in bytes that do not read back as stored (a trade name typed in a single-byte code
// page by another tool, "CAFÉ LA ESQUINA" in Latin-1; or kept as a blob) never makes the save
// impossible: saved unchanged, with another key changed, or with that key retyped, the save is
// told as made; a key the clerk left alone keeps its stored bytes and type.
TEST_F(SetUpTest, AKeyThatDoesNotReadBackAsStoredNeverBlocksTheSaveAndKeepsItsBytes) {
  const QString hex = QStringLiteral("434146C9204C412045535155494E41");
  struct Guardado {
    const char* nombre;
    QString literal;
    const char* tipo;
  };
  struct Accion {
    const char* nombre;
    const char* caja;  // the box the clerk types in; nullptr: nothing typed
    QString texto;
  };
  const Guardado guardados[] = {{"texto no UTF-8", QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex), "text"},
                                {"blob", QStringLiteral("X'%1'").arg(hex), "blob"}};
  const Accion acciones[] = {{"sin cambios", nullptr, {}},
                             {"otra clave cambiada", "txtLeyendaComercial", QStringLiteral("Gracias por su compra")},
                             {"la clave reescrita", "txtNombreComercial", QStringLiteral("CAFE LA ESQUINA")}};
  const auto nombre = [this] {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT typeof(Valor) || ':' || hex(Valor) FROM Config WHERE "
                                                  "Clave = 'NOMBRE_COMERCIAL'"));
  };
  for (const Guardado& g : guardados)
    for (const Accion& a : acciones) {
      SCOPED_TRACE(std::string(g.nombre) + ", " + a.nombre);
      delete v;
      Poner("NOMBRE_COMERCIAL", g.literal);
      Poner("LEYENDA_COMERCIAL", QStringLiteral("''"));
      Abrir();
      // The Latin-1 "É" reads as U+FFFD.
      ASSERT_EQ(Caja("txtNombreComercial")->text(), QStringLiteral("CAF\uFFFD LA ESQUINA"));
      if (a.caja) Caja(a.caja)->setText(a.texto);
      dialogos->Limpiar();
      dialogos->Responder(Rsp::Si);
      Clic("cmdAceptar");
      EXPECT_EQ(dialogos->Textos(), (QStringList{QStringLiteral("¿Confirma modificar la configuración general del sistema?"),
                                                 QStringLiteral("Setup Actualizado!")}));
      if (a.caja && qstrcmp(a.caja, "txtNombreComercial") == 0) {
        // "CAFE LA ESQUINA" in UTF-8.
        EXPECT_EQ(nombre(), QStringLiteral("text:43414645204C412045535155494E41"));
      } else {
        EXPECT_EQ(nombre(), QString::fromLatin1(g.tipo) + u':' + hex);
      }
      EXPECT_EQ(Clave("LEYENDA_COMERCIAL"),
                a.caja && qstrcmp(a.caja, "txtLeyendaComercial") == 0 ? a.texto : QString());
    }
}

TEST_F(SetUpTest, PrintersAndAutomaticPrinting) {
  Abrir();
  auto* facturas = Control<QComboBox>(*v, QStringLiteral("cmbImpFacturas"));
  auto* notas = Control<QComboBox>(*v, QStringLiteral("cmbImpNotasDeVenta"));
  // The system's printers after an empty entry, in both lists.
  const QStringList esperadas = QStringList{QString()} + QPrinterInfo::availablePrinterNames();
  for (QComboBox* c : {facturas, notas}) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    EXPECT_EQ(r, esperadas);
  }
  EXPECT_EQ(facturas->currentText(), QString());

  // Ticking automatic printing without an invoice printer warns and stays ticked; the save
  // clears it.
  Marca("chkImprimirFacturasNotasDeVentaAutomaticamente")->click();
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Debe seleccionar la impresora de facturación para habilitar esta opción")});
  EXPECT_TRUE(Marca("chkImprimirFacturasNotasDeVentaAutomaticamente")->isChecked());
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Clave("IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE"), QStringLiteral("0"));

  // A stored printer that is not in the list shows the list's last entry.
  Poner("IMPRESORA_FACTURAS", QStringLiteral("'Impresora que ya no existe'"));
  Poner("FORMATO_FACTURA", QStringLiteral("'COMIC1'"));
  Abrir();
  EXPECT_EQ(Control<QComboBox>(*v, QStringLiteral("cmbImpFacturas"))->currentIndex(), esperadas.size() - 1);
  EXPECT_TRUE(Control<QRadioButton>(*v, QStringLiteral("optCalibri1"))->isChecked());
}

// Test mode is switched on only after its own question (refused: nothing written, the box keeps
// the focus); switched off with the save's question alone. A database that lacks the key gets it.
TEST_F(SetUpTest, TestModeIsSwitchedOnOnlyAfterItsOwnQuestion) {
  const QString pregunta = QStringLiteral("En modo de prueba los comprobantes se timbran con los servicios de prueba "
                                          "de los proveedores y no tienen validez fiscal. ¿Confirma activar el modo "
                                          "de prueba?");
  const QString confirma = QStringLiteral("¿Confirma modificar la configuración general del sistema?");
  const QString hecho = QStringLiteral("Setup Actualizado!");
  Abrir();
  ASSERT_FALSE(Marca("chkTimbradoDePrueba")->isChecked());
  const QString antes = Todo();
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Responder(Rsp::No);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), QStringList{pregunta});
  EXPECT_EQ(Todo(), antes);
  EXPECT_EQ(v->focusWidget(), Marca("chkTimbradoDePrueba"));

  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{pregunta, confirma, hecho}));
  EXPECT_EQ(Clave("TIMBRADO_DE_PRUEBA"), QStringLiteral("-1"));
  EXPECT_TRUE(TimbradoDePrueba());

  // Shown ticked; saved again as it is, no second question; then off.
  Abrir();
  EXPECT_TRUE(Marca("chkTimbradoDePrueba")->isChecked());
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{confirma, hecho}));
  EXPECT_EQ(Clave("TIMBRADO_DE_PRUEBA"), QStringLiteral("-1"));
  Abrir();
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{confirma, hecho}));
  EXPECT_EQ(Clave("TIMBRADO_DE_PRUEBA"), QStringLiteral("0"));

  SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Config WHERE Clave = 'TIMBRADO_DE_PRUEBA'"));
  Abrir();
  EXPECT_FALSE(Marca("chkTimbradoDePrueba")->isChecked());
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Clave("TIMBRADO_DE_PRUEBA"), QStringLiteral("-1"));
}

// Switching the test mode while documents are pending: one box names those sent to the other
// service, each with the service and RFC it was sent with, which settle it; a save that keeps the
// mode tells nothing, and neither does a switch when every pending document went to the new mode.
TEST_F(SetUpTest, SwitchingTheModeWithPendingDocumentsNamesThemInOneBox) {
  RegistrarArranque();  // the stamping kinds, as the program registers them
  const QString rfc = QStringLiteral("EKU9003173C9");
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Empresa SET RFC = '%1';").arg(rfc) +
                         pendientes::Factura(42, QStringLiteral("Produccion"), rfc) +
                         pendientes::Recibo(7, QStringLiteral("Produccion"), rfc) +
                         pendientes::Factura(43, QStringLiteral("Prueba"), rfc));
  const QString pregunta = QStringLiteral("En modo de prueba los comprobantes se timbran con los servicios de prueba "
                                          "de los proveedores y no tienen validez fiscal. ¿Confirma activar el modo "
                                          "de prueba?");
  const QString confirma = QStringLiteral("¿Confirma modificar la configuración general del sistema?");
  const QString hecho = QStringLiteral("Setup Actualizado!");
  auto aviso = [](const QString& lineas) {
    return QStringLiteral("Estos documentos se enviaron a timbrar con otro servicio del PAC o con otro RFC del emisor "
                          "que los de ahora, y su timbrado sigue sin confirmar:\r\n\r\n") +
           lineas +
           QStringLiteral("\r\n\r\nCada uno se confirmará o se descartará con el servicio y el RFC con los que se envió, "
                          "no con los de ahora; mientras tanto su folio queda reservado.");
  };

  Abrir();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{confirma, hecho})) << "the mode kept: nothing to tell";

  Abrir();
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Clave("TIMBRADO_DE_PRUEBA"), QStringLiteral("-1"));
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{pregunta, confirma,
                         aviso(QStringLiteral("- la factura A00000042: servicio de producción, RFC EKU9003173C9\r\n"
                                              "- el recibo de pago P00000007: servicio de producción, RFC EKU9003173C9")),
                         hecho}));

  Abrir();
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(Clave("TIMBRADO_DE_PRUEBA"), QStringLiteral("0"));
  EXPECT_EQ(dialogos->Textos(),
            (QStringList{confirma, aviso(QStringLiteral("- la factura A00000043: servicio de prueba, RFC EKU9003173C9")),
                         hecho}));

  // Settled meanwhile: the test-mode invoice is no longer pending, and the others went to production.
  SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Estado = 'TIMBRADO' WHERE Folio = 43;"));
  Abrir();
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  Abrir();
  Marca("chkTimbradoDePrueba")->click();
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  Clic("cmdAceptar");
  EXPECT_EQ(dialogos->Textos(), (QStringList{confirma, hecho}));
}

TEST_F(SetUpTest, WithoutTheRightTheWindowClosesUnread) {
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Usuarios SET Admin_Setup = 0 WHERE Id = 1"));
  ASSERT_TRUE(UsuarioActual->Cargar(1));
  Poner("NOMBRE_COMERCIAL", QStringLiteral("'Secreto'"));
  Abrir();
  QApplication::processEvents();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("No tiene privilegios de usuario para realizar esta operación")});
  EXPECT_EQ(dialogos->Mostrados().front().titulo, TituloSistema);
  EXPECT_TRUE(v.isNull() || !v->isVisible());
  if (v) {
    EXPECT_EQ(Caja("txtNombreComercial")->text(), QString());
  }
}

TEST_F(SetUpTest, EachLetterButtonReplacesTheWholeMailText) {
  Abrir();
  auto* mail = Control<QPlainTextEdit>(*v, QStringLiteral("txtMailCobranza"));
  const std::pair<const char*, QString> botones[] = {
      {"cmdCarta1", CartaFormal()}, {"Command2", CartaDefault()}, {"Command3", Carta48Horas()}, {"Command4", CartaBreve()}};
  for (const auto& [boton, carta] : botones) {
    SCOPED_TRACE(boton);
    mail->setPlainText(QStringLiteral("texto editado"));
    Clic(boton);
    EXPECT_EQ(mail->toPlainText(), QString(carta).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  EXPECT_EQ(Control<QPushButton>(*v, QStringLiteral("Command3"))->text(), QStringLiteral("Carta \"48 Horas\""));
}

// The database list opens modally; when it closes the window shows the stored values again (the
// list may have changed the working database).
TEST_F(SetUpTest, TheDatabaseListOpensModallyAndTheValuesAreReadAgain) {
  Abrir();
  Caja("txtNombreComercial")->setText(QStringLiteral("sin guardar"));
  QString nombre;
  AlMostrarModal([&](QDialog& d) { nombre = d.objectName(); });
  Clic("cmdPathDB");
  EXPECT_EQ(nombre, QStringLiteral("frmMakeInicioDat"));
  EXPECT_EQ(Caja("txtNombreComercial")->text(), Clave("NOMBRE_COMERCIAL"));
}

// The main window's count of databases (its information menu) shows what the list window changed
// as soon as the list closes, without waiting for the main window to be activated again.
TEST_F(SetUpTest, TheMainWindowCountsTheDatabasesAgainWhenTheListCloses) {
  const auto escribirLista = [](const QStringList& rutas) {
    QFile f(ArchivoListaDeBases());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& r : rutas) f.write((r + QStringLiteral("\r\n")).toUtf8());
  };
  escribirLista({RutaBD});
  frmMain& principal = frmMain::Instancia();
  principal.Activar();
  QAction* cuenta = principal.findChild<QAction*>(QStringLiteral("cant_bd"));
  ASSERT_NE(cuenta, nullptr);
  ASSERT_EQ(cuenta->text(), QStringLiteral("Cantidad de bases de datos (emisores registrados): 1"));
  Abrir();
  bool mostrada = false;
  AlMostrarModal([&](QDialog&) {
    mostrada = true;
    // What the list window leaves: a second issuer in the list.
    escribirLista({RutaBD, Datos() + QStringLiteral("/otro.db")});
  });
  Clic("cmdPathDB");
  ASSERT_TRUE(mostrada);
  EXPECT_EQ(cuenta->text(), QStringLiteral("Cantidad de bases de datos (emisores registrados): 2"));
  frmMain::Descargar();
}

TEST_F(SetUpTest, IvaDefaultEmptiedBecomesZeroOnLeaving) {
  Abrir();
  QLineEdit* iva = Caja("txtIvaDefault");
  iva->setFocus();
  iva->clear();
  Caja("txtCotizacion")->setFocus();
  EXPECT_EQ(iva->text(), QStringLiteral("0"));
}

// The preview: the layout of the chosen option, with the entries as typed, and nothing written
// to the database nor removed from the private folder.
TEST_F(SetUpTest, ThePreviewShowsTheChosenLayoutWithTheTypedEntries) {
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Empresa SET Nombre = 'ESCUELA KEMPER URGATE', RFC = 'EKU9003173C9', "
                                    "Curp = 'KEUE800101HDFRRS09' WHERE Id = 1"));
  // Another window's exchange file and a pending stamping job are left alone.
  const QString ajeno = CarpetaTemporal + QStringLiteral("/fact_temp.ini");
  QFile f(ajeno);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Parametros]\r\n");
  f.close();
  const QString antes = Todo();
  Abrir();
  Control<QRadioButton>(*v, QStringLiteral("optArial2"))->setChecked(true);
  Caja("txtNombreComercial")->setText(QStringLiteral("TIENDA KEMPER"));
  Caja("txtLeyendaComercial")->setText(QStringLiteral("Todo para la escuela"));
  QString titulo;
  bool esVista = false;
  AlMostrarModal([&](QDialog& d) {
    titulo = d.windowTitle();
    esVista = qobject_cast<QPrintPreviewDialog*>(&d) != nullptr;
  });
  Clic("cmdVerFormato");
  EXPECT_TRUE(esVista);
  EXPECT_EQ(titulo, QStringLiteral("Formato de factura ARIAL2"));
  EXPECT_EQ(Todo(), antes);
  EXPECT_TRUE(QFile::exists(ajeno));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/temp.txt")));
}

// What each layout shows: one page per layout, the sample rows and values in place, the letter
// footer at the bottom; the pages are written as PNG for a person to look at when
// QUENTA_CAPTURAS names a folder.
TEST_F(SetUpTest, EveryLayoutOptionPreviewsTheSample) {
  SqlDirecto(RutaBD, QStringLiteral("UPDATE Empresa SET Nombre = 'ESCUELA KEMPER URGATE', RFC = 'EKU9003173C9', "
                                    "Curp = '' WHERE Id = 1"));
  CantidadDecimales = 3;
  const QByteArray capturas = qgetenv("QUENTA_CAPTURAS");
  for (const QString& formato : {QStringLiteral("CALIBRI1"), QStringLiteral("ARIAL1"), QStringLiteral("TIMESNEWROMAN1"),
                                 QStringLiteral("CALIBRI2"), QStringLiteral("ARIAL2"), QStringLiteral("TIMESNEWROMAN2"),
                                 QStringLiteral("CAMBRIA1"), QStringLiteral("CAMBRIA2")}) {
    SCOPED_TRACE(formato.toStdString());
    std::map<bool, int> pie;
    for (const bool carta : {false, true}) {
      Reportes::Documento doc;
      ASSERT_TRUE(VistaFormatoFactura::Generar({formato, QStringLiteral("TIENDA"), QStringLiteral("LEYENDA"), carta}, doc));
      ASSERT_EQ(doc.paginas.size(), 1);
      std::map<QString, QString> textos;
      int filas = 0;
      for (const Reportes::Colocado& c : doc.paginas[0].elementos) {
        textos[c.control.nombre.toLower()] = c.control.texto;
        if (c.control.texto.contains(QStringLiteral("CONCEPTO DE EJEMPLO"))) ++filas;
        if (c.control.nombre == QLatin1String("lblTotal")) pie[carta] = c.rect.top();
      }
      EXPECT_EQ(filas, 2);
      EXPECT_EQ(textos[QStringLiteral("lblnombrecomercial")], QStringLiteral("TIENDA"));
      EXPECT_EQ(textos[QStringLiteral("lblleyendacomercial")], QStringLiteral("LEYENDA"));
      EXPECT_EQ(textos[QStringLiteral("lblserie_y_folio")], QStringLiteral("00000102"));
      EXPECT_EQ(textos[QStringLiteral("lblfrcemisor")], QStringLiteral("RFC : EKU9003173C9"));
      EXPECT_EQ(textos[QStringLiteral("lbltotal")], QStringLiteral("$0.000"));
      EXPECT_EQ(textos[QStringLiteral("lblnombrecliente")], QStringLiteral("Cliente: NOMBRE DEL CLIENTE"));
      EXPECT_EQ(textos[QStringLiteral("lblsellodigitaldelsat")].size(), 258);
      EXPECT_EQ(textos[QStringLiteral("lblsellodigitaldelcfdi")].size(), 172);
      EXPECT_EQ(textos[QStringLiteral("label31")], QStringLiteral("IVA (16%): "));
      if (!capturas.isEmpty() && carta) {
        QImage imagen(850, 1100, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        p.scale(850.0 / 12240, 1100.0 / 15840);
        Reportes::Reporte::PintarPagina(p, doc, 0);
        p.end();
        imagen.save(QString::fromLocal8Bit(capturas) + QStringLiteral("/formato_") + formato + QStringLiteral(".png"));
      }
    }
    // Letter size puts the footer at the bottom of the page.
    EXPECT_GT(pie[true], pie[false]);
  }
}

} // namespace
