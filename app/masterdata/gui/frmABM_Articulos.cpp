/*
 * Edits articles: code, description, tax catalogue keys, unit and price. The user types the final
 * price and CalcularPrecioSinIva splits it into the net price and VAT that the record stores;
 * MostrarDatos goes the other way and multiplies the stored net price by FactorIva. MostrarDatos
 * also remembers the price text and VAT box it showed, by which CopiarAlRegistro tells an
 * untouched price from an edited one. Keys and unit cannot be typed: each comes from a search
 * window, whose chosen id is turned into text by the matching Mostrar method.
 */
#include "masterdata/gui/frmABM_Articulos.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/Regional.h"
#include "core/Usuarios.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/GeneralVentanas.h"
#include "masterdata/CatalogosSAT.h"
#include "masterdata/Medidas.h"
#include "masterdata/gui/Controles.h"
#include "masterdata/gui/frmCatalogarMasivamente.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QPushButton* Seleccion(QWidget* padre, const char* nombre, const char* ayuda) {
  auto* b = new QPushButton(padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setIcon(padre->style()->standardIcon(QStyle::SP_FileDialogContentsView));
  b->setToolTip(QString::fromUtf8(ayuda));
  // In a dialog, Qt would otherwise let Enter in a text box press one of these buttons.
  b->setAutoDefault(false);
  return b;
}

QLabel* Nota(QWidget* padre, const char* nombre, const char* texto) {
  auto* l = new QLabel(QString::fromUtf8(texto), padre);
  l->setObjectName(QString::fromLatin1(nombre));
  l->setProperty("tag", QStringLiteral("NoBorrar"));
  return l;
}

QString Moneda_(Moneda m) { return Regional::FormatoMoneda(m, CantidadDecimales); }

} // namespace

frmABM_Articulos::frmABM_Articulos(QWidget* padre)
    : FormularioABMDe<Articulos>({.nombre = QStringLiteral("frmABM_Articulos"),
                                  .titulo = QStringLiteral("Conceptos"),
                                  .ancho = 9480,
                                  .alto = 5010,
                                  .permiso = &Usuarios::Abm_Articulos,
                                  .propios = {QString(), QStringLiteral("Catálogos")},
                                  .ayudas = {QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                                             QString(), QStringLiteral("Catalogar conceptos masivamente")}},
                                 padre) {
  // This window has a button 12 and no button 11.
  cmdboton(Boton::Propio1)->setVisible(false);
  // Hiding the button does not stop the window's mode switching from enabling it, so it is also
  // held disabled.
  MantenerDeshabilitado(cmdboton(Boton::Propio1), [] { return false; });

  // Columns: label, pick button, box, note. The picks stand left of their boxes.
  auto* g = new QGridLayout(AreaDatos());
  // Both helpers below share this counter and move it on by one per field, so the order of their
  // calls is the order of the rows.
  int fila = 0;
  auto campo = [&](const char* etiqueta, const char* texto, const char* nombre, int largo = 0, int columnas = 2) {
    return AgregarCampo({etiqueta, QString::fromUtf8(texto), nombre, largo},
                        {.grilla = g, .fila = fila++, .columna = 0, .columnas = columnas});
  };
  // Adds one row whose box is filled by a pick only. The button is made by the caller, because the
  // window keeps a pointer to it for its click handler and the Tab order.
  auto elegido = [&](const char* etiqueta, const char* texto, const char* nombre, QPushButton* boton, const char* nota) {
    g->addWidget(Nota(AreaDatos(), etiqueta, texto), fila, 0);
    g->addWidget(boton, fila, 1);
    auto* caja = new QLineEdit(AreaDatos());
    caja->setObjectName(QString::fromLatin1(nombre));
    SoloLectura(caja);
    g->addWidget(caja, fila, 2);
    // The note takes its object name from the label's, as in "lblClaveProdServNota". The temporary
    // byte array lives until the end of this statement, and Nota has made its own string from it
    // by then.
    g->addWidget(Nota(AreaDatos(), QByteArray(etiqueta).append("Nota").constData(), nota), fila++, 3);
    return caja;
  };
  txtCodigo_ = campo("lblCodigo", "Código", "txtCodigo", 50);
  cmdSelClaveProdServ_ = Seleccion(AreaDatos(), "cmdSelClaveProdServ", "Seleccionar Clave de Prod/Serv según catálogo SAT");
  txt_Id_ClaveProdServ_ =
      elegido("lblClaveProdServ", "Clave Prod. Serv.", "txt_Id_ClaveProdServ", cmdSelClaveProdServ_, "(catálogo SAT)");
  txtArticulo_ = campo("lblArticulo", "Concepto", "txtArticulo", 0, 4);
  // The filter acts on typed keys only; text set by code has to be put in capitals where it is
  // set, as MostrarClaveProdServ does.
  AplicarFiltroTeclas(txtArticulo_, TeclaMayuscula);
  cmdSelClaveUnidad_ = Seleccion(AreaDatos(), "cmdSelClaveUnidad", "Seleccionar Clave de Unidad de Medida según catálogo SAT");
  txt_Id_ClaveUnidad_ = elegido("lblClaveUnidad", "Clave Unidad", "txt_Id_ClaveUnidad", cmdSelClaveUnidad_, "(catálogo SAT)");
  cmdSelUnidadDeMedida_ = Seleccion(AreaDatos(), "cmdSelUnidadDeMedida", "Unidad de Medida de uso");
  txtUnidad_ = elegido("lblUnidad", "Unidad de Medida", "txtUnidad", cmdSelUnidadDeMedida_, "(catálogo Propio)");
  txtPrecioDeVenta_ = campo("lblPrecioDeVenta", "Precio sin IVA", "txtPrecioDeVenta");
  SoloLectura(txtPrecioDeVenta_);
  chkSinIVA_ = new QCheckBox(QStringLiteral("SIN IVA"), AreaDatos());
  chkSinIVA_->setObjectName(QStringLiteral("chkSinIVA"));
  chkSinIVA_->setProperty("tag", QStringLiteral("NO"));
  // `fila` already points to the VAT row, which the next call fills, so the check box lands beside
  // the VAT amount.
  g->addWidget(chkSinIVA_, fila, 3);
  txtIva_ = campo("lblIva", "IVA", "txtIva");
  SoloLectura(txtIva_);
  txtPrecioConIva_ = campo("lblPrecioConIva", "Precio de Venta", "txtPrecioConIva");
  AplicarFiltroTeclas(txtPrecioConIva_, SoloDecimales);
  g->setColumnStretch(4, 1);
  // After the last field `fila` is the first free row; giving it the spare height keeps the fields
  // together at the top.
  g->setRowStretch(fila, 1);

  // Tab order: code, key pick, description, unit key pick, unit pick, price, VAT box, "SIN IVA".
  QWidget::setTabOrder(txtCodigo_, cmdSelClaveProdServ_);
  QWidget::setTabOrder(cmdSelClaveProdServ_, txtArticulo_);
  QWidget::setTabOrder(txtArticulo_, cmdSelClaveUnidad_);
  QWidget::setTabOrder(cmdSelClaveUnidad_, cmdSelUnidadDeMedida_);
  QWidget::setTabOrder(cmdSelUnidadDeMedida_, txtPrecioConIva_);
  QWidget::setTabOrder(txtPrecioConIva_, txtIva_);
  QWidget::setTabOrder(txtIva_, chkSinIVA_);

  AlSalir(txtArticulo_, [this] {
    QString t = txtArticulo_->text();
    // Cleans pasted text as well as typed text once the box is left: "A|B;C" becomes "AB,C".
    t.remove(u'|').remove(QChar(0x00B0)).replace(u';', u',').remove(u'\t').remove(QStringLiteral("\r\n"));
    // An unchanged text is not set again, as setText would move the cursor to its end.
    if (t != txtArticulo_->text()) txtArticulo_->setText(t);
  });
  AlSalir(txtPrecioConIva_, [this] {
    // Anything that is not a number becomes a price of zero. Setting it fires textChanged, so net
    // price and VAT are filled again too.
    if (!Regional::EsNumerico(txtPrecioConIva_->text().trimmed())) txtPrecioConIva_->setText(Moneda_(Moneda()));
  });
  // Typing a price and switching the VAT box lead to the same calculation: the final price stays
  // as typed and only its split changes.
  connect(txtPrecioConIva_, &QLineEdit::textChanged, this, [this] { CalcularPrecioSinIva(); });
  connect(chkSinIVA_, &QCheckBox::toggled, this, [this] { CalcularPrecioSinIva(); });
  connect(cmdSelClaveProdServ_, &QPushButton::clicked, this, [this] { Ejecutar([this] { ElegirClaveProdServ(); }); });
  connect(cmdSelClaveUnidad_, &QPushButton::clicked, this, [this] { Ejecutar([this] { ElegirClaveUnidad(); }); });
  connect(cmdSelUnidadDeMedida_, &QPushButton::clicked, this, [this] { Ejecutar([this] { ElegirMedida(); }); });
}

// A starting value only; CalcularPrecioSinIva and MostrarDatos work the factor out again from the
// VAT box and the default rate.
void frmABM_Articulos::Preparar() { FactorIva = 1 + LeerIvaDefault() / 100; }

// Runs on each change of the price text, so it has to cope with half-typed input. With a default
// rate of 16, a price of 116 is divided by 1.16 and gives 100 net and 16 VAT; with "SIN IVA"
// ticked the factor is 1 and the VAT 0.
void frmABM_Articulos::CalcularPrecioSinIva() {
  const QString texto = txtPrecioConIva_->text().trimmed();
  // A lone point is the start of an entry such as ".5", so the amounts stay as they are until the
  // next key.
  if (texto == QLatin1String(".")) return;
  if (!Regional::EsNumerico(texto)) {
    // An empty net price is also what makes ValidarDatos refuse the save.
    txtPrecioDeVenta_->clear();
    txtIva_->clear();
    return;
  }
  const Moneda conIva = AMoneda(QVariant(texto));
  FactorIva = chkSinIVA_->isChecked() ? 1 : 1 + LeerIvaDefault() / 100;
  const Moneda sinIva = ImporteDeDouble(conIva.ADouble() / FactorIva);
  txtPrecioDeVenta_->setText(Moneda_(sinIva));
  // VAT is the remainder and not a product of its own, so that net price and VAT add up to the
  // typed price before they are rounded for display.
  txtIva_->setText(Moneda_(conIva - sinIva));
}

// The order matters, because setting the check box or the final price can fire
// CalcularPrecioSinIva, which writes to the other amount boxes.
void frmABM_Articulos::MostrarDatos() {
  const Articulos& a = R();
  txtCodigo_->setText(a.codigo());
  txtArticulo_->setText(a.articulo());
  txtUnidad_->setText(a.Unidad());
  txt_Id_ClaveProdServ_->setText(a.ClaveProdServ());
  txt_Id_ClaveUnidad_->setText(a.ClaveUnidad());
  // The box is derived from the stored amount: an article whose VAT is zero shows as "SIN IVA",
  // and so does one with a price of zero.
  chkSinIVA_->setChecked(a.IVA() == Moneda());
  // The factor of what is shown now: an article without VAT is not shown with the rate's price.
  FactorIva = chkSinIVA_->isChecked() ? 1 : 1 + LeerIvaDefault() / 100;
  txtPrecioDeVenta_->setText(Moneda_(a.precio()));
  txtPrecioConIva_->setText(Moneda_(ImporteDeDouble(a.precio().ADouble() * FactorIva)));
  // Comes after the final price, whose change has just recalculated this box, so that the stored
  // VAT is what stays on show.
  txtIva_->setText(Moneda_(a.IVA()));
  // Read back from the box, so the later comparison is between texts as displayed. The same amount
  // typed in another form, 116 for 116.00, therefore counts as a change.
  precioMostrado_ = txtPrecioConIva_->text();
  sinIvaMostrado_ = chkSinIVA_->isChecked();
}

void frmABM_Articulos::Proponer() {
  // Pads with zeros to four digits: 27 is proposed as "0027", while 12345 stays whole.
  txtCodigo_->setText(QStringLiteral("%1").arg(R().GetSiguienteIdArticulo(), 4, 10, QChar(u'0')));
  txtCodigo_->setFocus();
}

void frmABM_Articulos::AlEditar() { txtCodigo_->setFocus(); }

// Stops at the first rule that fails. The two catalogue keys are not checked, so an article may be
// saved without them.
bool frmABM_Articulos::ValidarDatos() {
  if (txtCodigo_->text().trimmed().isEmpty())
    return Rechazar(txtCodigo_, QStringLiteral("El código de Artículo es un dato obligatorio"));
  if (txtArticulo_->text().trimmed().isEmpty())
    return Rechazar(txtArticulo_, QStringLiteral("El nombre del artículo es obligatorio"));
  if (txtPrecioDeVenta_->text().trimmed().isEmpty())
    return Rechazar(txtPrecioDeVenta_, QStringLiteral("El Precio de Venta del artículo es obligatorio"));
  // The pick button is handed over instead of the box, which is read-only and could not be
  // corrected by typing.
  if (txtUnidad_->text().trimmed().isEmpty())
    return Rechazar(cmdSelUnidadDeMedida_, QStringLiteral("La unidad de medida es obligatoria."));
  // Asked last, as it is the one check that goes beyond the window's own boxes; the record's Id
  // goes along to tell this article from another one.
  if (R().getExisteCodigo(R().Id(), txtCodigo_->text()))
    return Rechazar(txtCodigo_, QStringLiteral("El código ingresado pertence a otro artículo"));
  return true;
}

void frmABM_Articulos::CopiarAlRegistro() {
  // A new article has Id 0 and so never counts as untouched: its amounts are taken from the boxes.
  Articulos& a = R();
  // A price left as shown keeps the stored amounts exactly: the boxes show them rounded.
  const bool precioIntacto =
      a.Id() != 0 && txtPrecioConIva_->text() == precioMostrado_ && chkSinIVA_->isChecked() == sinIvaMostrado_;
  a.setcodigo(txtCodigo_->text());
  a.setarticulo(txtArticulo_->text());
  a.setUnidad(txtUnidad_->text());
  a.setClaveProdServ(txt_Id_ClaveProdServ_->text());
  a.setClaveUnidad(txt_Id_ClaveUnidad_->text());
  // With two decimals on show, a stored net price of 86.2069 appears as 86.21. Leaving here keeps
  // 86.2069 when, say, only the description was edited.
  if (precioIntacto) return;
  a.setprecio(AMoneda(QVariant(txtPrecioDeVenta_->text())));
  a.setIVA(AMoneda(QVariant(txtIva_->text())));
}

// Showing the record again also renews the remembered price and VAT box, so the next save is
// compared with what has just been stored.
void frmABM_Articulos::DespuesDeGrabar() { MostrarDatos(); }

// Headings and widths are matched by position, five of each; a column added to the query needs an
// entry in both lists.
FormularioABM::Busqueda frmABM_Articulos::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de Articulos"),
          Articulos::ConsultaDeBusqueda(CantidadDecimales),
          {QStringLiteral("Código"), QStringLiteral("Artículo"), QStringLiteral("Precio"), QStringLiteral("IVA"),
           QStringLiteral("Total")},
          {800, 4500, 1000, 1000, 100}};
}

void frmABM_Articulos::BotonPropio(Boton boton) {
  // The other own button is hidden and locked by the constructor, so only this one has work to do.
  if (boton != Boton::Propio2) return;
  {
    // The inner block destroys the dialog before the record is loaded again.
    frmCatalogarMasivamente d(this);
    d.exec();
  }
  // What the tool changed shows; an article it deleted is no longer shown.
  if (R().Id() != 0 && R().Cargar(R().Id())) MostrarDatos();
  else IrAlPrimero();
}

// Closing the search without a choice gives -1, which clears the unit picked before; ValidarDatos
// then asks for a new one.
void frmABM_Articulos::ElegirMedida() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Unidades de Medida"), Medidas::ConsultaDeBusqueda(),
                                    {QStringLiteral("Codigo"), QStringLiteral("Unidad de Medida")}, {1500, 100})
                        .value_or(-1);
  if (id < 1) txtUnidad_->clear();
  else MostrarMedida(id);
  txtArticulo_->setFocus();
}

// The box takes the unit's code, while its name serves to look up the catalogue key. A key that is
// already there is left alone, even when the unit changes.
void frmABM_Articulos::MostrarMedida(qint32 id) {
  Medidas m;
  m.Cargar(id);
  txtUnidad_->setText(m.codigo());
  // A unit named as a key of the tax catalogue proposes that key when none is chosen yet.
  if (txt_Id_ClaveUnidad_->text().trimmed().isEmpty())
    txt_Id_ClaveUnidad_->setText(CatalogosSAT::ClaveUnidadDeNombre(m.Medida()));
}

void frmABM_Articulos::ElegirClaveProdServ() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Claves de Productos y Servicios"),
                                    CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::ClavesProductosServicios),
                                    {QStringLiteral("Clave"), QStringLiteral("Descripcion")}, {1500, 1500})
                        .value_or(-1);
  // No choice empties the key, which is allowed, unlike an empty unit.
  if (id < 1) txt_Id_ClaveProdServ_->clear();
  else MostrarClaveProdServ(id);
}

void frmABM_Articulos::ElegirClaveUnidad() {
  const qint32 id = MostrarBusqueda(QStringLiteral("Búsqueda de Claves_Unidades_Medidas"),
                                    CatalogosSAT::Busqueda(CatalogosSAT::Catalogo::ClavesUnidadesMedidas),
                                    {QStringLiteral("Clave"), QStringLiteral("Nombre")}, {1500, 1500})
                        .value_or(-1);
  // Emptying the key also lets the next unit picked propose one again through MostrarMedida.
  if (id < 1) txt_Id_ClaveUnidad_->clear();
  else MostrarClaveUnidad(id);
}

// The key, and its description appended to the article's (every pick appends again).
void frmABM_Articulos::MostrarClaveProdServ(qint32 id) {
  // The row is read by position: the key at 0 and the description at 1.
  const QStringList clave = CatalogosSAT::Fila(CatalogosSAT::Catalogo::ClavesProductosServicios, id);
  txt_Id_ClaveProdServ_->setText(clave[0]);
  // Capitals are made here because the box's key filter does not see text set by code.
  txtArticulo_->setText(txtArticulo_->text() + u' ' + clave[1].toUpper());
}

// Only the key is shown; unlike a product key, it adds nothing to the article's description.
void frmABM_Articulos::MostrarClaveUnidad(qint32 id) {
  txt_Id_ClaveUnidad_->setText(CatalogosSAT::Fila(CatalogosSAT::Catalogo::ClavesUnidadesMedidas, id)[0]);
}

// The leading "::" is needed: inside this function the plain name would find the factory function
// and not the window class.
QWidget* Fabricas::frmABM_Articulos() { return new ::frmABM_Articulos; }
