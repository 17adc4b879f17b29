/*
 * Edits the numbering row: the series and last folio of four kinds of document, plus the
 * certificate, key and password used for stamping. The first permitted activation loads the row
 * into the boxes and keeps the loaded copy, and saving compares the boxes with that copy to decide
 * what needs checking. A save goes in strict order: confirmation, counters, key test, copying of
 * files, writing, reload. Any refusal before the write leaves the row as it was and the user's
 * entries in the boxes. The key test behind the verify button is the one a save runs.
 */
#include "admin/gui/frmConfiguracionFolios.h"

#include "admin/Certificados.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/frmMain.h"
#include "issuing/SaldoTimbres.h"
#include "masterdata/gui/Controles.h"
#include "platform/SelvarLib.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace {

// The object name lets the box be found by name from outside the class, in a style sheet or with
// findChild.
QLineEdit* Caja(QWidget* padre, const char* nombre) {
  auto* c = new QLineEdit(padre);
  c->setObjectName(QString::fromLatin1(nombre));
  return c;
}

QPushButton* BotonDe(QWidget* padre, const char* nombre, const QString& texto) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  return b;
}

// Shows the wait cursor for as long as the object lives, so every way out of the block restores
// it. It is used in inner blocks that end before a message box opens; otherwise the box would
// appear under the wait cursor.
struct Cursor {
  Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Cursor() { QApplication::restoreOverrideCursor(); }
};

QString Folio(qint64 folio, const QString& serie) {
  return QStringLiteral("%1 de la serie \"%2\"").arg(folio).arg(serie.trimmed());
}

// The copies just made are of the certificate and key the row already names in some account's
// private store (the copies are named by the certificate's number).
bool MismoCertificado(const Folios& fila, const QString& copiaCer, const QString& copiaKey) {
  // Only the last folder name and the file name are compared, because the leading path differs
  // between accounts. For example, C:/a/store/123.cer and D:/b/store/123.cer match when the
  // private store's folder is called "store". A row with no path never matches, and both the
  // certificate and the key must match.
  auto misma = [](const QString& deLaFila, const QString& copia) {
    const QFileInfo f(deLaFila);
    return !deLaFila.isEmpty() && f.dir().dirName() == QFileInfo(Folios::CarpetaCertificados()).fileName() &&
           f.fileName() == QFileInfo(copia).fileName();
  };
  return misma(fila.Archivo_Cer(), copiaCer) && misma(fila.Archivo_Key(), copiaKey);
}

} // namespace

frmConfiguracionFolios::frmConfiguracionFolios(QWidget* padre) : VentanaDeConfiguracion(padre) {
  setObjectName(QStringLiteral("frmConfiguracionFolios"));
  setWindowTitle(QStringLiteral("Configuración de Folios y Certificados"));
  setWindowIcon(IconoDelPrograma());

  // One entry per counter, giving the type, the object names, the labels and the subject used in
  // messages. Its position also fixes the grid row and the index shared by contadores_ and the
  // array of values read from the boxes.
  struct Fila {
    Folios::Contador tipo;
    const char* serie;
    const char* etiquetaSerie;
    const char* folio;
    const char* etiquetaFolio;
    const char* nombre;
  };
  const std::array<Fila, 4> filas{{
      {Folios::Contador::Factura, "txtSerieFactura", "Serie para facturas:", "txtUltimoFolioFactura", "Ultima Factura:",
       "La última factura"},
      {Folios::Contador::NotaDeVenta, "txtSerieNotaDeVenta", "Serie para Notas de Ventas:", "txtUltimoFolioNotaDeVenta",
       "Ultima Nota de Venta:", "La última nota de venta"},
      {Folios::Contador::ComplementoPago, "txtSerieComplementoPago", "Serie Complemento Pagos:",
       "txtUltimoFolioComplementoPago", "Ultimo Complemento Pago:", "El último complemento de pago"},
      {Folios::Contador::NotaCredito, "txtSerieNotasCredito", "Serie Notas de Crédito:", "txtUltimoFolioNotaCredito",
       "Ultima Nota de Crédito:", "La última nota de crédito"},
  }};
  auto* g = new QGridLayout;
  for (size_t i = 0; i < filas.size(); ++i) {
    const Fila& f = filas[i];
    contadores_[i] = {f.tipo, Caja(this, f.serie), Caja(this, f.folio), f.nombre};
    const int r = static_cast<int>(i);
    g->addWidget(new QLabel(QString::fromUtf8(f.etiquetaSerie), this), r, 0);
    g->addWidget(contadores_[i].serie, r, 1);
    g->addWidget(new QLabel(QString::fromUtf8(f.etiquetaFolio), this), r, 2);
    g->addWidget(contadores_[i].folio, r, 3);
    // The filter acts on keystrokes only; LeerContadores still checks the whole text before a
    // save.
    AplicarFiltroTeclas(contadores_[i].folio, &SoloNumeros);
  }

  txtArchivo_Cer = Caja(this, "txtArchivo_Cer");
  txtArchivo_Key = Caja(this, "txtArchivo_Key");
  cmdSelArchivoCER = BotonDe(this, "cmdSelArchivoCER", QStringLiteral("..."));
  cmdSelArchivoKEY = BotonDe(this, "cmdSelArchivoKEY", QStringLiteral("..."));
  txtClave = Caja(this, "txtClave");
  txtClave->setEchoMode(QLineEdit::Password);
  lblCertificado = new QLabel(this);
  lblCertificado->setObjectName(QStringLiteral("lblCertificado"));
  lblCertificado->setWordWrap(true);
  cmdProbarLlave = BotonDe(this, "cmdProbarLlave", QStringLiteral("Verificar clave privada"));
  cmdProbarLlave->setToolTip(QStringLiteral("Verificar si la clave privada del certificado es correcta"));
  Command1 = BotonDe(this, "Command1", QStringLiteral("Consultar timbres Disponibles"));
  Command1->setToolTip(QStringLiteral("Consultar al PAC folios disponibles"));
  Command2 = BotonDe(this, "Command2", QStringLiteral("Versión de la interfaz del PAC"));
  cmdAceptar = BotonDe(this, "cmdAceptar", QStringLiteral("&Aceptar"));
  cmdSalir = BotonDe(this, "cmdSalir", QStringLiteral("&Salir"));

  g->addWidget(new QLabel(QStringLiteral("Archivo .CER"), this), 4, 0);
  g->addWidget(txtArchivo_Cer, 4, 1, 1, 2);
  g->addWidget(cmdSelArchivoCER, 4, 3, Qt::AlignLeft);
  g->addWidget(new QLabel(QStringLiteral("Archivo .KEY"), this), 5, 0);
  g->addWidget(txtArchivo_Key, 5, 1, 1, 2);
  g->addWidget(cmdSelArchivoKEY, 5, 3, Qt::AlignLeft);
  g->addWidget(new QLabel(QStringLiteral("Clave privada de certificación:"), this), 6, 0);
  g->addWidget(txtClave, 6, 1);
  g->addWidget(cmdProbarLlave, 6, 2, 1, 2);
  g->addWidget(lblCertificado, 7, 0, 1, 4);

  auto* botones = new QHBoxLayout;
  botones->addWidget(Command1);
  botones->addWidget(Command2);
  botones->addStretch();
  botones->addWidget(cmdAceptar);
  botones->addWidget(cmdSalir);
  auto* capa = new QVBoxLayout(this);
  capa->addLayout(g);
  capa->addStretch();
  capa->addLayout(botones);

  resize(Twips(9870), Twips(3750));
  AplicarSkin(this);
  CentrarFormulario(this);
  SeleccionarTextoAlEntrar(this);

  connect(cmdAceptar, &QPushButton::clicked, this, &frmConfiguracionFolios::Aceptar);
  connect(cmdSalir, &QPushButton::clicked, this, &frmConfiguracionFolios::Cerrar);
  connect(cmdSelArchivoCER, &QPushButton::clicked, this, &frmConfiguracionFolios::ElegirCertificado);
  connect(cmdSelArchivoKEY, &QPushButton::clicked, this, &frmConfiguracionFolios::ElegirLlave);
  connect(cmdProbarLlave, &QPushButton::clicked, this, &frmConfiguracionFolios::ProbarLlave);
  connect(Command1, &QPushButton::clicked, this, &frmConfiguracionFolios::ConsultarSaldo);
  connect(Command2, &QPushButton::clicked, this, &frmConfiguracionFolios::VersionDeLaInterfaz);
  // A path typed or pasted: what the certificate says once the box is left.
  connect(txtArchivo_Cer, &QLineEdit::editingFinished, this, &frmConfiguracionFolios::MostrarCertificado);
}

void frmConfiguracionFolios::AlActivar() {
  // Filled once, after the right is checked; later activations keep what the user typed.
  if (mostrada_) return;
  // Set before the fill, so that an activation arriving while the row is being read does not start
  // a second one.
  mostrada_ = true;
  MostrarFolios();
}

// Loads the row and resets what Aceptar compares against: the counters, the two paths and the
// password. It must therefore run after every write, or the next save would judge changes against
// old values. It replaces whatever is in the boxes.
void frmConfiguracionFolios::MostrarFolios() {
  folios_ = Folios();
  folios_.Cargar(1);
  for (const Contador& c : contadores_) {
    c.serie->setText(folios_.SerieDe(c.tipo));
    c.folio->setText(QString::number(folios_.ValorContador(c.tipo)));
  }
  // The files this account stamps with: its own copies where the row's cannot be read here.
  txtArchivo_Cer->setText(folios_.RutaCer());
  txtArchivo_Key->setText(folios_.RutaKey());
  // Kept as it was put in the box, so that a password the user did not touch is not taken for a
  // new one.
  claveCargada_ = folios_.Clave();
  txtClave->setText(claveCargada_);
  MostrarCertificado();
}

void frmConfiguracionFolios::MostrarCertificado() {
  const QString cer = txtArchivo_Cer->text();
  // An empty box clears the label instead of reporting an invalid file. The trimming serves this
  // test only; the path itself is read as typed.
  if (cer.trimmed().isEmpty()) {
    lblCertificado->clear();
    return;
  }
  const Certificados::DatosCertificado d = Certificados::LeerCertificado(cer);
  if (!d.leido) {
    lblCertificado->setText(QStringLiteral("El archivo ") + cer + QStringLiteral(" no es un certificado válido."));
    return;
  }
  QStringList lineas{Certificados::Descripcion(d)};
  lineas << Certificados::Avisos(d, RfcEmpresa());
  lblCertificado->setText(lineas.join(u'\n'));
}

// Reads the four boxes in order and stops at the first bad one, giving it the focus; the array may
// then be partly filled and must not be used. The text is parsed as 64 bits before the range test,
// so 2147483648 is refused instead of wrapping to a negative number. Empty text and numbers too
// long even for 64 bits fail in the parse.
bool frmConfiguracionFolios::LeerContadores(std::array<qint32, 4>& valores) {
  for (size_t i = 0; i < contadores_.size(); ++i) {
    const QString texto = contadores_[i].folio->text().trimmed();
    bool ok = false;
    const qlonglong n = texto.toLongLong(&ok);
    if (!ok || n < 0 || n > std::numeric_limits<qint32>::max()) {
      MsgInformacion(QString::fromUtf8(contadores_[i].nombre) +
                         QStringLiteral(" debe ser un número entero entre 0 y 2147483647."),
                     TituloSistema);
      contadores_[i].folio->setFocus();
      return false;
    }
    valores[i] = static_cast<qint32>(n);
  }
  return true;
}

void frmConfiguracionFolios::Aceptar() {
  if (!MsgPregunta(QStringLiteral("¿Confirma grabar las modificaciones de configuración?"),
                   QStringLiteral("Confirmar Operación")))
    return;
  std::array<qint32, 4> valores{};
  if (!LeerContadores(valores)) return;

  // A changed counter: never below what its series already issued, lowering asked first.
  for (size_t i = 0; i < contadores_.size(); ++i) {
    const Contador& c = contadores_[i];
    // The value the row had when it was loaded, which is the reference for both "changed" and
    // "lowered".
    const qint32 antes = folios_.ContadorCargado(c.tipo);
    if (valores[i] == antes) continue;
    const QString serie = c.serie->text();
    // The series is the one now in the box, so a new counter is measured against the folios of the
    // series it will be saved with.
    const qint64 emitido = Folios::UltimoEmitido(c.tipo, serie);
    // With 120 loaded and 118 as the last folio issued, 117 is refused here, 118 and 119 ask for
    // confirmation below, and 121 passes without a question. With 118 confirmed, the next document
    // takes 119.
    if (valores[i] < emitido) {
      MsgExclamacion(QString::fromUtf8(c.nombre) + QStringLiteral(" no puede quedar en %1: el folio ").arg(valores[i]) +
                         Folio(emitido, serie) +
                         QStringLiteral(" ya fue emitido o está reservado por un timbrado pendiente, y el siguiente "
                                        "comprobante repetiría un folio. No se guardó ningún cambio."),
                     TituloSistema);
      c.folio->setFocus();
      return;
    }
    if (valores[i] < antes &&
        !MsgPregunta(QString::fromUtf8(c.nombre) + QStringLiteral(" baja de %1 a %2: el siguiente comprobante usará el folio ")
                                                       .arg(antes)
                                                       .arg(valores[i]) +
                         Folio(qint64(valores[i]) + 1, serie) +
                         (emitido > 0 ? QStringLiteral(" (el último emitido es el %1)").arg(emitido) : QString()) +
                         QStringLiteral(". ¿Confirma bajarlo?"),
                     TituloSistema)) {
      c.folio->setFocus();
      return;
    }
  }

  // A new certificate, key or password is checked, and the files copied into the private store.
  QString cer = txtArchivo_Cer->text();
  QString key = txtArchivo_Key->text();
  const QString clave = txtClave->text();
  // Compared with the paths the boxes were filled with, not with the row's own. The two can differ
  // when this account uses its private copies, and comparing with the row would then report a
  // change nobody made.
  const bool archivosCambiaron = cer != folios_.RutaCer() || key != folios_.RutaKey();
  const bool cambiaron = archivosCambiaron || clave != claveCargada_;
  // With both boxes empty there is nothing to test, so series and folios can be saved before a
  // certificate exists.
  if (cambiaron && !(cer.isEmpty() && key.isEmpty())) {
    // The same test as "Verificar clave privada": the library opens the key with the password.
    const std::optional<Certificados::Verificacion> probada = ComprobarLlave(false);
    // ComprobarLlave has already told the user why, so the save ends here without a second
    // message.
    if (!probada) return;
    const Certificados::Verificacion& v = *probada;
    QString copiaCer, copiaKey, error;
    // The password entered again on this account: the stored files stay where every clerk finds them.
    const bool soloReingreso = !archivosCambiaron && folios_.ClaveDeOtraCuenta();
    if (soloReingreso) {
      // The boxes may show this account's own copies: the row keeps its paths.
      copiaCer = folios_.Archivo_Cer();
      copiaKey = folios_.Archivo_Key();
    } else if (!Certificados::CopiarAlAlmacen(cer, key, v.certificado.numero, copiaCer, copiaKey, &error)) {
      MsgCritico(error, TituloSistema);
      return;
    } else if (MismoCertificado(folios_, copiaCer, copiaKey)) {
      // The row's certificate chosen again (another account or computer): this account stamps with
      // its own copies, and the row keeps the paths the other clerks stamp with.
      copiaCer = folios_.Archivo_Cer();
      copiaKey = folios_.Archivo_Key();
    }
    // From here on these hold what the row will store, which may differ from what the boxes show.
    cer = copiaCer;
    key = copiaKey;
  } else if (!archivosCambiaron) {
    // Nothing chosen: the boxes may show this account's copies, the row keeps its own paths.
    cer = folios_.Archivo_Cer();
    key = folios_.Archivo_Key();
  }

  // The changes go into a copy, so folios_ still describes the loaded row if the password step
  // below ends the save. When the user emptied both file boxes, neither branch above replaced the
  // paths, and the row is given empty ones.
  Folios f = folios_;
  f.setArchivo_Cer(cer);
  f.setArchivo_Key(key);
  // A password stored before encryption existed is encrypted now. An empty box where the password
  // could not be read here (saved on another account) leaves it to the clerks who can.
  if (!(clave.isEmpty() && folios_.ClaveDeOtraCuenta()) && !f.setClave(clave)) return;
  for (size_t i = 0; i < contadores_.size(); ++i) {
    const Contador& c = contadores_[i];
    // Chosen by type and not by position, so each series and its folio reach their own fields
    // whatever the order of the table.
    switch (c.tipo) {
    case Folios::Contador::Factura:
      f.setSerieFactura(c.serie->text());
      f.setUltimoFolioFactura(valores[i]);
      break;
    case Folios::Contador::NotaDeVenta:
      f.setSerieNotaDeVenta(c.serie->text());
      f.setUltimoFolioNotaDeVenta(valores[i]);
      break;
    case Folios::Contador::ComplementoPago:
      f.setSerieComplementoPago(c.serie->text());
      f.setUltimoFolioComplementoPago(valores[i]);
      break;
    case Folios::Contador::NotaCredito:
      f.setSerieNotaCredito(c.serie->text());
      f.setUltimoFolioNotaCredito(valores[i]);
      break;
    }
  }
  // Saved or not, the boxes show the row as it now stands: another clerk may have changed it, or
  // moved a counter this save left alone.
  f.Grabar();
  MostrarFolios();
}

void frmConfiguracionFolios::ElegirCertificado() {
  const QString ruta = Dialogos().AbrirArchivo(QStringLiteral("Archivo de Certificado CFDI"), txtArchivo_Cer->text(),
                                               QStringLiteral("Todos los archivos (*.cer)"));
  if (ruta.isEmpty()) return;
  txtArchivo_Cer->setText(ruta);
  // Setting the text from code does not emit editingFinished, so the label has to be refreshed
  // here.
  MostrarCertificado();
}

void frmConfiguracionFolios::ElegirLlave() {
  const QString ruta = Dialogos().AbrirArchivo(QStringLiteral("Archivo llave de Certificado CFDI"),
                                               txtArchivo_Key->text(), QStringLiteral("Todos los archivos (*.key)"));
  if (ruta.isEmpty()) return;
  // The label describes the certificate alone, so a new key leaves it unchanged.
  txtArchivo_Key->setText(ruta);
}

void frmConfiguracionFolios::ProbarLlave() { ComprobarLlave(true); }

// Combines two judgements: Verificar looks at the files, and the library tries the password on the
// key. The result has a value only when both accept; every failure shows its own message first, so
// callers need add none. The order of the checks decides which message appears: missing file,
// library failure, wrong password, then the certificate and whether the key belongs to it.
std::optional<Certificados::Verificacion> frmConfiguracionFolios::ComprobarLlave(bool avisarSiEsCorrecta) {
  using V = Certificados::Veredicto;
  Certificados::Verificacion v;
  bool abre = false;
  QString falla;
  {
    Cursor c;
    v = Certificados::Verificar(txtArchivo_Cer->text(), txtArchivo_Key->text(), txtClave->text(), RfcEmpresa());
    // The password is the library's to judge: it is the one that seals with the key.
    if (v.veredicto != V::SinArchivoKey && v.veredicto != V::SinArchivoCer) {
      abre = Selvar::PruebaClaveDeLlavePrivada(txtArchivo_Key->text(), txtClave->text());
      falla = Selvar::FallaDeCarga();
    }
  }
  switch (v.veredicto) {
  case V::SinArchivoKey:
    MsgInformacion(QStringLiteral("El archivo ") + txtArchivo_Key->text() + QStringLiteral(" no se encuentra"),
                   QStringLiteral("Error en carpeta de archivo KEY"));
    return std::nullopt;
  case V::SinArchivoCer:
    MsgInformacion(QStringLiteral("El archivo ") + txtArchivo_Cer->text() + QStringLiteral(" no se encuentra"),
                   QStringLiteral("Error en carpeta de archivo CER"));
    return std::nullopt;
  default: break;
  }
  // Tested before the password result, because abre is also false when the library could not do
  // its work, and the user would be told that a good password is wrong.
  if (!falla.isEmpty()) {
    MsgCritico(falla, TituloSistema);
    return std::nullopt;
  }
  if (!abre) {
    MsgInformacion(QStringLiteral("clave privada incorrecta. Vuelva a intentarlo."), TituloSistema);
    return std::nullopt;
  }
  // Beyond the password: the certificate itself and whether the key is its own.
  switch (v.veredicto) {
  // The first switch has already returned for these two; they are listed because this one has no
  // default branch.
  case V::SinArchivoKey:
  case V::SinArchivoCer: return std::nullopt;
  case V::CertificadoInvalido:
    MsgInformacion(QStringLiteral("El archivo ") + txtArchivo_Cer->text() + QStringLiteral(" no es un certificado válido"),
                   TituloSistema);
    return std::nullopt;
  // Reached when the library accepted the password but Verificar did not; one acceptance is not
  // enough.
  case V::ClaveIncorrecta:
    MsgInformacion(QStringLiteral("clave privada incorrecta. Vuelva a intentarlo."), TituloSistema);
    return std::nullopt;
  case V::NoCorresponde:
    MsgInformacion(QStringLiteral("La llave privada no corresponde al certificado ") + v.certificado.numero +
                       QStringLiteral("."),
                   TituloSistema);
    return std::nullopt;
  case V::Correcta: break;
  }
  // A save passes false and goes on without a success box; the verify button passes true and also
  // lists the warnings.
  if (avisarSiEsCorrecta) {
    QStringList lineas{QStringLiteral("La clave privada es correcta")};
    lineas << v.avisos;
    MsgInformacion(lineas.join(u'\n'), TituloSistema);
  }
  MostrarCertificado();
  return v;
}

void frmConfiguracionFolios::ConsultarSaldo() { MsgInformacion(ConsultarSaldoTimbres(), TituloSistema); }

void frmConfiguracionFolios::VersionDeLaInterfaz() {
  QString version;
  {
    Cursor c;
    version = Selvar::SelvarVersion();
  }
  // An empty version counts as a failure only when the library also reports one; otherwise the
  // empty text is shown as it is.
  if (version.isEmpty() && !Selvar::FallaDeCarga().isEmpty()) {
    MsgCritico(Selvar::FallaDeCarga(), TituloSistema);
    return;
  }
  // Lowercased first because the removal is case-sensitive, so the name is taken out however the
  // library writes it.
  MsgInformacion(version.toLower().remove(QStringLiteral("selvar")), TituloSistema);
}

// The leading :: is required: inside this function the plain name means the function itself, not
// the window class. The window is created without a parent, so the caller has to place it or
// delete it.
QWidget* Fabricas::frmConfiguracionFolios() { return new ::frmConfiguracionFolios; }

// The zero timer puts the opening off until control returns to the event loop, so the code that
// asked for it finishes first. The window is opened through the main window's menu entry, not
// created here.
void AbrirCertificadosYFolios() {
  QTimer::singleShot(0, qApp, [] { frmMain::Instancia().Elegir(frmMain::Menu::Acuses); });
}
