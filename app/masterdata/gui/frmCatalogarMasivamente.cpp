/*
 * Lists the articles in a grid with a tick on each row and applies one operation to the ticked
 * ones: a product/service key, a unit key, a percentage on prices, or deletion. The grid is also
 * the source of the selection, since the ids are read back from its first column. Each operation
 * asks for confirmation, then passes the ids to Articulos, which gives back success and the ids
 * that were lost meanwhile. Terminar reports the result and, after a success, reads the grid
 * again, which clears the ticks.
 */
#include "masterdata/gui/frmCatalogarMasivamente.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "core/gui/GeneralVentanas.h"
#include "core/gui/Grilla.h"
#include "masterdata/Articulos.h"
#include "masterdata/gui/Controles.h"

#include <QApplication>
#include <QStringList>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Grid columns count from 1, so these are the first and tenth entries of kColumnas. Moving a
// column means changing these numbers, the order of the texts in LlenarGrillaArticulos and the
// code lookup in Terminar.
constexpr int kColumnaId = 1;
constexpr int kColumnaSel = 10;

const Qt::Alignment kCentro = Qt::AlignCenter, kIzquierda = Qt::AlignLeft | Qt::AlignVCenter,
                    kDerecha = Qt::AlignRight | Qt::AlignVCenter;
// The id has width 0: it is there for Seleccionados and Terminar to read, not for the user.
const std::vector<ColumnaGrilla> kColumnas = {
    {"Id", 0, kCentro},           {"Código", 800, kCentro},     {"Prod/Serv", 1000, kCentro},
    {"Clave Unidad", 1300, kCentro}, {"Unidad", 1500, kCentro},  {"Concepto", 4200, kIzquierda},
    {"Precio", 1000, kDerecha},    {"IVA", 1000, kDerecha},      {"Precio de Venta", 1500, kDerecha},
    {"Sel", 100, kCentro}};

// True for every answer other than No, so callers stop on No alone.
bool Pregunta(const QString& texto, Mensajes::Icono icono = Mensajes::Icono::Pregunta,
              const QString& titulo = TituloSistema) {
  return Dialogos().Mostrar(icono, titulo, texto, Mensajes::Botones::SiNo) != Mensajes::Respuesta::No;
}

void Aviso(const QString& texto) { MsgInformacion(texto, TituloSistema); }

// The limit of 8 characters suits the product/service key, which must have exactly 8, and applies
// to the unit key and the percentage as well.
QLineEdit* Caja(QWidget* padre, const char* nombre, int (*filtro)(int)) {
  auto* t = new QLineEdit(padre);
  t->setObjectName(QString::fromLatin1(nombre));
  t->setMaxLength(8);
  AplicarFiltroTeclas(t, filtro);
  return t;
}


// A null amount gives an empty cell, which keeps it distinct from a price of zero.
QString Importe(const Valor& v) { return v.EsNulo() ? QString() : Regional::FormatoMoneda(v.Importe(), CantidadDecimales); }

} // namespace

frmCatalogarMasivamente::frmCatalogarMasivamente(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("frmCatalogarMasivamente"));
  setWindowTitle(QStringLiteral("Catalogar conceptos masivamente"));
  setModal(true);
  resize(Twips(15000), Twips(8000));

  auto* todo = new QVBoxLayout(this);
  auto* linea1 = new QHBoxLayout;
  auto etiqueta = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
  txtClaveProdServ_ = Caja(this, "txtClaveProdServ", SoloNumeros);
  txtClaveUnidad_ = Caja(this, "txtClaveUnidad", TeclaMayuscula);
  txtIndiceAumento_ = Caja(this, "txtIndiceAumento", SoloDecimales);
  auto* cmdAplicarClave = NuevoBoton(this, "cmdAplicarClave", QStringLiteral("Aplicar"));
  auto* cmdAplicarClaveUnidad = NuevoBoton(this, "cmdAplicarClaveUnidad", QStringLiteral("Aplicar"));
  auto* cmdSalir = NuevoBoton(this, "cmdSalir", QStringLiteral("&Salir"));
  linea1->addWidget(etiqueta("Clave Prod. Serv."));
  linea1->addWidget(txtClaveProdServ_);
  linea1->addWidget(cmdAplicarClave);
  linea1->addSpacing(Twips(300));
  linea1->addWidget(etiqueta("Clave Unidad de Medida"));
  linea1->addWidget(txtClaveUnidad_);
  linea1->addWidget(cmdAplicarClaveUnidad);
  linea1->addStretch(1);
  linea1->addWidget(cmdSalir);
  todo->addLayout(linea1);

  auto* linea2 = new QHBoxLayout;
  auto* cmdBorrarConceptos =
      NuevoBoton(this, "cmdBorrarConceptos", QStringLiteral("Borrar Conceptos"), QStringLiteral("Borrar conceptos de la base de datos"));
  auto* cmdAumentarPrecios = NuevoBoton(this, "cmdAumentarPrecios", QStringLiteral("Aumentar"), QStringLiteral("Aumentar precios"));
  auto* cmdDisminuirPrecios =
      NuevoBoton(this, "cmdDisminuirPrecios", QStringLiteral("Disminuir"), QStringLiteral("Disminuir precios"));
  chkTodos_ = new QCheckBox(QStringLiteral("Todos"), this);
  chkTodos_->setObjectName(QStringLiteral("chkTodos"));
  linea2->addWidget(cmdBorrarConceptos);
  linea2->addSpacing(Twips(300));
  linea2->addWidget(etiqueta("% Incremento de precios"));
  linea2->addWidget(txtIndiceAumento_);
  linea2->addWidget(cmdAumentarPrecios);
  linea2->addWidget(cmdDisminuirPrecios);
  linea2->addStretch(1);
  linea2->addWidget(chkTodos_);
  todo->addLayout(linea2);

  vsGrilla_ = new Grilla(this);
  vsGrilla_->setObjectName(QStringLiteral("vsGrilla"));
  todo->addWidget(vsGrilla_, 1);
  SeleccionarTextoAlEntrar(this);

  connect(cmdAplicarClave, &QPushButton::clicked, this, [this] { AplicarClave(); });
  connect(cmdAplicarClaveUnidad, &QPushButton::clicked, this, [this] { AplicarClaveUnidad(); });
  connect(cmdAumentarPrecios, &QPushButton::clicked, this, [this] { CambiarPrecios(true); });
  connect(cmdDisminuirPrecios, &QPushButton::clicked, this, [this] { CambiarPrecios(false); });
  connect(cmdBorrarConceptos, &QPushButton::clicked, this, [this] { BorrarConceptos(); });
  connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
  // Runs on any change of state, by click or by code. Starts at row 1 because row 0 is the
  // heading.
  connect(chkTodos_, &QCheckBox::toggled, this, [this](bool todos) {
    for (int f = 1; f < vsGrilla_->Filas(); ++f)
      vsGrilla_->setMarcada(f, kColumnaSel, todos);
  });
}

void frmCatalogarMasivamente::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A window can be shown more than once, but the grid is loaded on the first show. The flag is
  // set before loading because the read lets events run, and another show event arriving then
  // would start a second load.
  if (cargado_) return;
  cargado_ = true;
  AplicarSkin(this);
  CentrarFormulario(this);
  // The columns must be set up before the rows are filled, as the filling addresses them by
  // number.
  FormatearGrillaArticulos();
  LlenarGrillaArticulos();
}

void frmCatalogarMasivamente::FormatearGrillaArticulos() { FormatearGrilla(vsGrilla_, kColumnas); }

void frmCatalogarMasivamente::done(int resultado) {
  // QDialog sends accept, reject and the close button through done, so this one place can hold
  // back any of them while a TrabajoDeVentana is at work. When AplazarFin returns true the dialog
  // stays open for now.
  if (!TrabajoDeVentana::AplazarFin(this, resultado)) QDialog::done(resultado);
}

void frmCatalogarMasivamente::LlenarGrillaArticulos() {
  // The read lets events run, the first time before the modal loop has started: a close asked
  // meanwhile waits until the grid is filled.
  TrabajoDeVentana trabajo(this);
  // Drops the old rows first, leaving the heading, so stale articles are not on view while the
  // read lets events run.
  vsGrilla_->setFilas(1);
  const Recordset r = Articulos::ListaParaCatalogar();
  // One extra row for the heading: 3 articles need 4 rows, and article i goes to row i + 1.
  vsGrilla_->setFilas(r.Filas() + 1);
  vsGrilla_->setColumnaMarcable(kColumnaSel);
  for (int i = 0; i < r.Filas(); ++i) {
    const int f = i + 1;
    const Valor precio = r.Campo(i, QStringLiteral("precio")), iva = r.Campo(i, QStringLiteral("iva"));
    // In column order from the id on. The last text is the price plus its tax, 100 + 16 = 116, and
    // stays empty if either part is null, so that a partial sum is not taken for a sale price.
    const QString textos[] = {r.Campo(i, QStringLiteral("id")).Texto(),
                              r.Campo(i, QStringLiteral("codigo")).Texto(),
                              r.Campo(i, QStringLiteral("claveprodserv")).Texto(),
                              r.Campo(i, QStringLiteral("claveunidad")).Texto(),
                              r.Campo(i, QStringLiteral("unidad")).Texto(),
                              r.Campo(i, QStringLiteral("articulo")).Texto(),
                              Importe(precio),
                              Importe(iva),
                              precio.EsNulo() || iva.EsNulo() ? QString() : Importe(Valor(precio.Importe() + iva.Importe()))};
    // Text c goes to column c + 1, which fills columns 1 to 9 and leaves column 10 for the tick.
    for (int c = 0; c < 9; ++c) vsGrilla_->setTexto(f, c + 1, textos[c]);
    vsGrilla_->setMarcada(f, kColumnaSel, false);
  }
  AlinearFilas(vsGrilla_, kColumnas);
  // Brings the box into line with the rows just unticked. If it was ticked, this fires its
  // handler, which unticks the rows again to no effect.
  chkTodos_->setChecked(false);
}

int frmCatalogarMasivamente::CantidadSeleccionados() const { return static_cast<int>(Seleccionados().size()); }

// Returns the ids in grid order, or an empty list when nothing is ticked. Callers take this list
// before the change and keep it, because refilling the grid loses the ticks.
std::vector<qint32> frmCatalogarMasivamente::Seleccionados() const {
  std::vector<qint32> ids;
  for (int f = 1; f < vsGrilla_->Filas(); ++f) {
    if (vsGrilla_->Marcada(f, kColumnaSel)) ids.push_back(vsGrilla_->Texto(f, kColumnaId).toInt());
  }
  return ids;
}

// Common ending of the operations. `ids` is what was selected and `perdidos` the part of it that
// no longer existed. On failure the grid is left alone, ticks included, so the user can try again.
void frmCatalogarMasivamente::Terminar(bool hecho, const QString& aviso, const std::vector<qint32>& ids,
                                       const std::vector<qint32>& perdidos) {
  if (!hecho) {
    MsgCritico(QStringLiteral("No se pudo completar la operación. Ningún concepto fue modificado."), TituloSistema);
    return;
  }
  // The codes as the grid showed them, before it is read again without the rows gone.
  QStringList codigos;
  for (const qint32 id : perdidos) {
    // The id stands in for the code if no row of the grid carries it.
    QString codigo = QString::number(id);
    for (int f = 1; f < vsGrilla_->Filas(); ++f)
      if (vsGrilla_->Texto(f, kColumnaId).toInt() == id) codigo = vsGrilla_->Texto(f, kColumnaId + 1);
    codigos << QStringLiteral("\"%1\"").arg(codigo);
  }
  LlenarGrillaArticulos();
  if (perdidos.empty()) {
    Dialogos().Mostrar(Mensajes::Icono::Ninguno, TituloSistema, aviso);
    return;
  }
  // With 5 selected and 2 lost the text says 3 of 5. The codes are inserted by the last arg call,
  // so a code that itself contains something like %1 is not taken for a placeholder.
  Dialogos().Mostrar(Mensajes::Icono::Exclamacion, TituloSistema,
                     aviso + QStringLiteral("\rSe modificaron %1 de los %2 conceptos seleccionados. Otro usuario "
                                            "eliminó mientras tanto %3.")
                                 .arg(ids.size() - perdidos.size())
                                 .arg(ids.size())
                                 .arg((perdidos.size() == 1 ? QStringLiteral("el concepto ")
                                                            : QStringLiteral("los conceptos ")) +
                                      codigos.join(QStringLiteral(", "))));
}

void frmCatalogarMasivamente::AplicarClave() {
  const QString clave = txtClaveProdServ_->text();
  // The length is tested before the catalogue is consulted, so an incomplete key costs no lookup.
  // The text is not trimmed, and spaces would count.
  if (clave.size() != 8) {
    Aviso(QStringLiteral("La clave ingresada no tiene 8 dígitos"));
    txtClaveProdServ_->setFocus();
    return;
  }
  if (!Articulos::ExisteClaveProdServ(clave)) {
    Aviso(QStringLiteral("La clave ingresada no pertenece al catálogo"));
    txtClaveProdServ_->setFocus();
    return;
  }
  const std::vector<qint32> ids = Seleccionados();
  if (ids.empty()) return Aviso(QStringLiteral("No hay conceptos seleccionados"));
  if (!Pregunta(QStringLiteral("¿Confirma actualizar la clave de productos/servicios de todos los conceptos seleccionados?")))
    return;
  std::vector<qint32> perdidos;
  const bool hecho = Articulos::AsignarClaveProdServ(ids, clave, &perdidos);
  // The box is cleared on success alone; after a failure the key remains for another attempt.
  if (hecho) txtClaveProdServ_->clear();
  Terminar(hecho, QStringLiteral("Conceptos actualizados!"), ids, perdidos);
}

void frmCatalogarMasivamente::AplicarClaveUnidad() {
  if (txtClaveUnidad_->text().trimmed().isEmpty()) return;
  // Apostrophes are removed and the result is put back in the box, so the user sees the key that
  // is really used: H'87 becomes H87. The key must be read after this line.
  txtClaveUnidad_->setText(txtClaveUnidad_->text().remove(u'\''));
  const QString clave = txtClaveUnidad_->text();
  if (!Articulos::ExisteClaveUnidad(clave)) {
    Aviso(QStringLiteral("La clave de la unidad de medida ingresada no existe en el catálogo de SAT."));
    txtClaveUnidad_->setFocus();
    return;
  }
  const std::vector<qint32> ids = Seleccionados();
  if (ids.empty()) return Aviso(QStringLiteral("No hay conceptos seleccionados"));
  if (!Pregunta(QStringLiteral("¿Confirma actualizar la clave de unidades de medida de los conceptos seleccionados?"))) return;
  std::vector<qint32> perdidos;
  const bool hecho = Articulos::AsignarClaveUnidad(ids, clave, &perdidos);
  if (hecho) txtClaveUnidad_->clear();
  Terminar(hecho, QStringLiteral("Conceptos actualizados!"), ids, perdidos);
}

void frmCatalogarMasivamente::CambiarPrecios(bool subir) {
  const QString texto = txtIndiceAumento_->text();
  if (texto.trimmed().isEmpty()) return;
  // Reads the number by the regional settings; text that is not a number gives no value and is
  // reported, unlike an empty box, which ends quietly.
  const auto porcentaje = Regional::LeerNumero(texto);
  if (!porcentaje) {
    Aviso(QStringLiteral("El % ingresado no es un número válido"));
    txtIndiceAumento_->setFocus();
    return;
  }
  // Rounds down before comparing, so -0.5 becomes -1 and is turned away without a message, while 0
  // and 0.5 go on.
  if (std::floor(*porcentaje) < 0) return;
  if (!Pregunta(subir ? QStringLiteral("¿Confirma aplicar un AUMENTO de precios del %1% a los conceptos seleccionados?").arg(texto)
                      : QStringLiteral("¿Confirma aplicar una DISMINUCIÓN de precios del %1% a los conceptos seleccionados?")
                            .arg(texto)))
    return;
  int cambiados = 0;
  std::vector<qint32> perdidos;
  const std::vector<qint32> ids = Seleccionados();
  // Percentages are passed as factors: 10 becomes 1.1, and a default tax of 16 becomes 1.16. The
  // price factor is the same for a rise and a cut; `subir` tells them apart.
  const bool hecho =
      Articulos::ModificarPrecios(ids, 1 + *porcentaje / 100, subir, 1 + LeerIvaDefault() / 100, &cambiados, &perdidos);
  QApplication::processEvents();
  // With nothing changed and nothing lost there is no news to give, so the grid is not read again
  // and its ticks stay. A failure still goes on to Terminar.
  if (hecho && cambiados == 0 && perdidos.empty()) return;
  Terminar(hecho, QStringLiteral("Precios modificados!"), ids, perdidos);
}

void frmCatalogarMasivamente::BorrarConceptos() {
  // Taken before the two questions, so the ids deleted are those that were ticked when the button
  // was pressed. Deletion cannot be undone, hence the second question; a No to either leaves
  // everything as it was.
  const std::vector<qint32> ids = Seleccionados();
  if (ids.empty()) return Aviso(QStringLiteral("No hay conceptos seleccionados"));
  if (!Pregunta(QStringLiteral("¿Confirma BORRAR los conceptos seleccionados?"), Mensajes::Icono::Critico,
                QStringLiteral("ATENCIÓN")))
    return;
  if (!Pregunta(QStringLiteral("No podrá recuperar los conceptos eliminados. ¿Confirma continuar con la operación?"),
                Mensajes::Icono::Critico, QStringLiteral("ADVERTENCIA")))
    return;
  std::vector<qint32> perdidos;
  const bool hecho = Articulos::BorrarVarios(ids, &perdidos);
  Terminar(hecho, QStringLiteral("Conceptos actualizados!"), ids, perdidos);
}
