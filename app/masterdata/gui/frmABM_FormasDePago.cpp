/*
 * Edits one payment form at a time: a code, a name and two yes/no flags. MostrarDatos fills the
 * controls from the record R() and CopiarAlRegistro writes them back, so a field added to one must
 * be added to the other. ValidarDatos looks at the controls, not at the record's fields, so it
 * judges what the user has typed.
 */
#include "masterdata/gui/frmABM_FormasDePago.h"

#include "core/gui/FabricasDeVentanas.h"
#include "core/General.h"
#include "core/gui/GeneralVentanas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

frmABM_FormasDePago::frmABM_FormasDePago(QWidget* padre)
    : FormularioABMDe<FormasDePago>({.nombre = QStringLiteral("frmABM_FormasDePago"),
                                     .titulo = QStringLiteral("Catálogo de Formas de Pago"),
                                     .ancho = 7725,
                                     .alto = 2850},
                                    padre) {
  auto* g = new QGridLayout(AreaDatos());
  txtCodigo_ = AgregarCampo({"lblCodigo", QStringLiteral("Código"), "txtCodigo"}, {.grilla = g, .fila = 0, .columna = 0});
  txtFormaDePago_ = AgregarCampo({"lblFormaDePago", QStringLiteral("Forma de Pago"), "txtFormaDePago"},
                                 {.grilla = g, .fila = 1, .columna = 0, .columnas = 3});
  AplicarFiltroTeclas(txtFormaDePago_, TeclaMayuscula);
  // Builds a checkbox owned by the data area but not yet placed; the two addWidget calls below put
  // them in row 0, beside the code.
  auto casilla = [this](const char* nombre, const char* texto) {
    auto* c = new QCheckBox(QString::fromUtf8(texto), AreaDatos());
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
  };
  chkDefectoParaVentas_ = casilla("chkDefectoParaVentas", "Default para Ventas");
  chkBancarizado_ = casilla("chkBancarizado", "Bancarizado");
  g->addWidget(chkDefectoParaVentas_, 0, 2);
  g->addWidget(chkBancarizado_, 0, 3);
  g->setColumnStretch(1, 1);
}

void frmABM_FormasDePago::MostrarDatos() {
  txtCodigo_->setText(R().codigo());
  txtFormaDePago_->setText(R().FormaDePago());
  // Any non-zero value shows as ticked, while a tick is written back as -1: a record holding 1
  // becomes -1 once copied.
  chkDefectoParaVentas_->setChecked(R().DefaultVentas() != 0);
  // Only the exact text "SI" ticks the box; an empty or different value shows unticked and is
  // copied back as "NO".
  chkBancarizado_->setChecked(R().Bancarizado() == QLatin1String("SI"));
}

void frmABM_FormasDePago::CopiarAlRegistro() {
  R().setcodigo(txtCodigo_->text());
  R().setFormaDePago(txtFormaDePago_->text());
  R().setDefaultVentas(chkDefectoParaVentas_->isChecked() ? -1 : 0);
  R().setBancarizado(chkBancarizado_->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO"));
}

bool frmABM_FormasDePago::ValidarDatos() {
  if (txtCodigo_->text().trimmed().isEmpty())
    return Rechazar(txtCodigo_, QStringLiteral("Debe ingresar el código del catálogo."));
  if (txtFormaDePago_->text().trimmed().isEmpty())
    return Rechazar(txtFormaDePago_, QStringLiteral("Debe ingresar el nombre de la forma de pago"));
  // Comes after the blank checks, so the lookup never runs for an empty code. The record's own id
  // goes with the code.
  if (R().getExisteCodigo(R().Id(), txtCodigo_->text()))
    return Rechazar(txtCodigo_, QStringLiteral("El código ingresado ya existe en base de datos"));
  return true;
}

void frmABM_FormasDePago::Proponer() { txtFormaDePago_->setFocus(); }

FormularioABM::Busqueda frmABM_FormasDePago::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de FormasDePago"),
          FormasDePago::ConsultaDeBusqueda(),
          {QStringLiteral("Codigo"), QStringLiteral("Forma de Pago")},
          {1500, 3000}};
}

// The leading :: is needed because inside Fabricas the plain name means this function, not the
// window class.
QWidget* Fabricas::frmABM_FormasDePago() { return new ::frmABM_FormasDePago; }
