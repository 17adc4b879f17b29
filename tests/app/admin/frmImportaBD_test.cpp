/*
 * Drives the import window through its named controls and checks which boxes are enabled, which
 * messages appear and which rows reach the working database. A test builds an in-memory source,
 * hands it to the window through a factory, then answers the file dialog by script and clicks as a
 * user would. The dialog script and its record are shared, so answers are queued before the click
 * that needs them and the record is cleared before a step is counted. One test uses the window's
 * own reader on real files, and the last reaches the window from the list of databases.
 */
#include "../support/EntornoPrueba.h"
#include "../support/FuenteFalsa.h"
#include "../support/Ventanas.h"

#include "admin/gui/frmImportaBD.h"
#include "core/Principal.h"
#include "core/gui/frmMakeInicioDat.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// Keeps the working database path and builds the windows and sources. The window is never shown,
// so the tests read enabled states, texts and the dialog result instead of what is on screen.
class VentanaImportacionTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    base = AbrirBaseDePrueba();
    // Starts with no units, so a count of 0 after "No" and the single code KG after "Sí" can only
    // come from the import.
    SqlDirecto(base, "DELETE FROM Medidas");
  }

  // A window whose chosen file opens `fuente` (the earlier edition's file is shaped here, since
  // no Jet writer exists to make one), or nothing for the path "malo.mdb".
  std::unique_ptr<frmImportaBD> Ventana(FuenteFalsa fuente) {
    // The lambda holds its own copy of the source and makes another at each call, so one window
    // can open several paths in turn and the caller's object may go out of scope.
    return std::make_unique<frmImportaBD>(nullptr, [fuente](const QString& ruta) -> std::unique_ptr<FuenteDeDatos> {
      if (ruta.endsWith(QStringLiteral("malo.mdb"))) return nullptr;
      return std::make_unique<FuenteFalsa>(fuente);
    });
  }

  // The flags decide only whether Clientes and articulos have a row; both tables exist either way.
  // An empty table and a missing one are different cases for the window.
  static FuenteFalsa Origen(bool conClientes, bool conArticulos) {
    FuenteFalsa f;
    const QStringList columnas{"Id",       "Codigo",     "Cliente",   "RFC",    "Calle", "NumExterior", "NumInterior",
                               "Localidad", "Colonia",   "Referencia", "Municipio", "Estado", "CP", "Pais",
                               "Telefono", "celular",    "Fax",       "Email",  "url",   "Notas",       "Contacto",
                               "FechaAlta"};
    // One value for each of the 22 columns, by position, so index 13 is Pais. Adding or moving a
    // column means checking the indexes below.
    std::vector<ValorFuente> cliente(static_cast<size_t>(columnas.size()), N());
    cliente[0] = E(1);
    cliente[1] = T("C1");
    cliente[2] = T("Uno");
    cliente[3] = T("XAXX010101000");
    cliente[13] = T("México");
    f.Tabla("Clientes", columnas, conClientes ? std::vector<std::vector<ValorFuente>>{cliente}
                                              : std::vector<std::vector<ValorFuente>>{});
    f.Tabla("articulos", {"Id", "Codigo"}, conArticulos ? std::vector<std::vector<ValorFuente>>{{E(1), T("A1")}}
                                                        : std::vector<std::vector<ValorFuente>>{});
    // No rows are needed here: the window accepts the source with this table empty and refuses it
    // once the table is removed.
    f.Tabla("ventas", {"Id"});
    f.Tabla("Medidas", {"Id", "Codigo", "Medida"}, {{E(1), T("KG"), T("Kilogramo")}});
    return f;
  }

  // Lists the enabled controls in the fixed order of the array, separated by spaces, so one string
  // comparison also proves that the others are off. With all of them disabled the result is empty.
  static QString Habilitadas(const QWidget& w) {
    QStringList r;
    for (const char* n : {"chkClientes", "chkDatosFiscales", "chkCertificados_y_Folios", "chkConceptos",
                          "chkUnidadesDeMedidas", "cmdImportar"})
      if (w.findChild<QWidget*>(QString::fromLatin1(n))->isEnabled()) r << QString::fromLatin1(n);
    return r.join(u' ');
  }

  // The answer is queued first because click() runs the whole handler, file dialog included,
  // before it returns.
  void Elegir(frmImportaBD& w, const QString& ruta) {
    dialogos->ResponderTexto(ruta);
    Control<QPushButton>(w, QStringLiteral("cmdSelArchivoFacturas"))->click();
  }

  QString base;
};

TEST_F(VentanaImportacionTest, LasCasillasSeHabilitanSegunElOrigen) {
  auto w = Ventana(Origen(true, false));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Importar base de datos"));
  EXPECT_EQ(Habilitadas(*w), QString());
  // isVisible() would be false for any child of a window not yet shown; isVisibleTo() tells
  // whether the bar would appear with it.
  EXPECT_FALSE(Control(*w, QStringLiteral("Barra"))->isVisibleTo(w.get()));

  Elegir(*w, QStringLiteral("/datos/korvex_cfdi.mdb"));
  EXPECT_EQ(Control<QLineEdit>(*w, QStringLiteral("txtArchivoFacturaCFDI"))->text(), QStringLiteral("/datos/korvex_cfdi.mdb"));
  // Without articles "Conceptos" stays off; "Importar" waits for a click on a box.
  EXPECT_EQ(Habilitadas(*w), QStringLiteral("chkClientes chkDatosFiscales chkCertificados_y_Folios chkUnidadesDeMedidas"));
  Control<QCheckBox>(*w, QStringLiteral("chkClientes"))->click();
  EXPECT_TRUE(Control(*w, QStringLiteral("cmdImportar"))->isEnabled());

  // A new choice turns everything off again, ticks kept, "Importar" off until the next click.
  Elegir(*w, QStringLiteral("/datos/otra.mdb"));
  EXPECT_TRUE(Control<QCheckBox>(*w, QStringLiteral("chkClientes"))->isChecked());
  EXPECT_FALSE(Control(*w, QStringLiteral("cmdImportar"))->isEnabled());

  // A cancelled dialog clears the choice, without a message.
  dialogos->Limpiar();
  Elegir(*w, QString());
  EXPECT_EQ(Control<QLineEdit>(*w, QStringLiteral("txtArchivoFacturaCFDI"))->text(), QString());
  EXPECT_EQ(Habilitadas(*w), QString());
  EXPECT_EQ(dialogos->Textos().size(), 1);  // only the file dialog
}

TEST_F(VentanaImportacionTest, ArchivoQueNoEsDeLaEdicionAnterior) {
  auto w = Ventana(Origen(true, true));
  Elegir(*w, QStringLiteral("/datos/malo.mdb"));
  // Entry 0 is the file dialog itself, so mid(1) leaves the messages. The two texts differ only in
  // "de" before the product name, and both are expected, in this order.
  EXPECT_EQ(dialogos->Textos().mid(1),
            QStringList({QStringLiteral("El archivo /datos/malo.mdb no es una base de datos de Korvex CFDI - Tresval"),
                         QStringLiteral("El archivo /datos/malo.mdb no es una base de datos Korvex CFDI - Tresval")}));
  EXPECT_EQ(Control<QLineEdit>(*w, QStringLiteral("txtArchivoFacturaCFDI"))->text(), QStringLiteral("/datos/malo.mdb"));
  EXPECT_EQ(Habilitadas(*w), QString());

  // A source without the sales table is refused silently: the path box is emptied.
  FuenteFalsa sinVentas = Origen(true, true);
  // Must come before Ventana(), which copies the source; a later removal would not reach the
  // window.
  sinVentas.QuitarTabla("ventas");
  auto w2 = Ventana(sinVentas);
  dialogos->Limpiar();
  Elegir(*w2, QStringLiteral("/datos/korvex_cfdi.mdb"));
  EXPECT_EQ(Control<QLineEdit>(*w2, QStringLiteral("txtArchivoFacturaCFDI"))->text(), QString());
  EXPECT_EQ(Habilitadas(*w2), QString());
  EXPECT_EQ(dialogos->Textos().size(), 1);
}

// The real Access reader behind the window: a file with the wrong database password, a file
// that is not an Access database, and one without the earlier edition's tables.
TEST_F(VentanaImportacionTest, ConElLectorDeAccess) {
  QFile texto(Datos() + QStringLiteral("/texto.mdb"));
  ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
  texto.write(QByteArray(8192, 'x'));
  // Closing flushes the buffered bytes, so the reader finds all 8192 on disk.
  texto.close();
  const struct {
    QString ruta;
    // Messages expected after the file dialog: with 2 the record holds 3 entries. It also selects
    // the path check, since a file that cannot be opened keeps its path in the box, while one that
    // opens without the needed tables empties it.
    int avisos;
  } casos[] = {{QStringLiteral(QUENTA_TEST_DATA "/jet/jet4-password.mdb"), 2},
               {Datos() + QStringLiteral("/texto.mdb"), 2},
               {QStringLiteral(QUENTA_TEST_DATA "/jet/jet4-acentos.mdb"), 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta.toStdString());
    // Built without a factory, so the default reader opens the file; a new window per case keeps
    // one result from affecting the next.
    frmImportaBD w;
    dialogos->Limpiar();
    Elegir(w, c.ruta);
    EXPECT_EQ(dialogos->Textos().size(), 1 + c.avisos) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtArchivoFacturaCFDI"))->text(), c.avisos ? c.ruta : QString());
    EXPECT_EQ(Habilitadas(w), QString());
  }
}

TEST_F(VentanaImportacionTest, ConfirmaNombrandoLaBaseDeTrabajoYMuestraElResumen) {
  auto w = Ventana(Origen(true, true));
  Elegir(*w, QStringLiteral("/datos/korvex_cfdi.mdb"));
  Control<QCheckBox>(*w, QStringLiteral("chkUnidadesDeMedidas"))->click();
  Control<QCheckBox>(*w, QStringLiteral("chkClientes"))->click();

  // "No" leaves everything as it was.
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::No);
  Control<QPushButton>(*w, QStringLiteral("cmdImportar"))->click();
  // Stops the test here if nothing was shown, because the next lines index the first entry.
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].titulo, QStringLiteral("Confirmar operación"));
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.startsWith(QStringLiteral("¿Confirma iniciar la importación de datos?")));
  EXPECT_TRUE(dialogos->Mostrados()[0].texto.contains(RutaBD));
  EXPECT_EQ(ConsultaDirecta(base, QStringLiteral("SELECT COUNT(*) FROM Medidas")), QStringLiteral("0"));
  // 0 is QDialog::Rejected and also the initial result, so this shows that the window was not
  // accepted.
  EXPECT_EQ(w->result(), 0);

  // "Sí": the units before the customers, one summary, the window closes.
  dialogos->Limpiar();
  dialogos->Responder(Mensajes::Respuesta::Si);
  Control<QPushButton>(*w, QStringLiteral("cmdImportar"))->click();
  // The confirmation is entry 0 and the summary entry 1.
  ASSERT_EQ(dialogos->Mostrados().size(), 2u);
  EXPECT_EQ(dialogos->Mostrados()[1].texto,
            QStringLiteral(" 1 Unidades de medidas importadas\r\n 1 clientes importados\r\n"));
  EXPECT_EQ(ConsultaDirecta(base, QStringLiteral("SELECT Codigo FROM Medidas")), QStringLiteral("KG"));
  EXPECT_EQ(w->result(), int(QDialog::Accepted));
}

TEST_F(VentanaImportacionTest, LaListaDeBasesAbreLaImportacion) {
  frmMakeInicioDat lista;
  bool abierta = false;
  // Registered before the click, which does not return until the modal window closes. reject()
  // ends that window; without it the test would wait for a user.
  AlMostrarModal([&](QDialog& d) {
    abierta = d.objectName() == QStringLiteral("frmImportaBD");
    d.reject();
  });
  Control<QPushButton>(lista, QStringLiteral("cmdImportarBD"))->click();
  EXPECT_TRUE(abierta);
}

} // namespace
