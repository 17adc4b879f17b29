#include "masterdata/gui/frmABM_FormasDePago.h"

#include "core/General.h"
#include "core/gui/GeneralVentanas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

frmABM_FormasDePago::frmABM_FormasDePago(QWidget* padre)
    : FormularioABMDe<FormasDePago>({.nombre = QStringLiteral("frmABM_FormasDePago"),
                                     .titulo = QStringLiteral("Catálogo de Formas de Pago"),
                                     .ancho = 7725,
                                     .alto = 2850},
                                    padre) {
  auto* g = new QGridLayout(AreaDatos());
  auto etiqueta = [this](const char* nombre, const char* texto) {
    auto* l = new QLabel(QString::fromUtf8(texto), AreaDatos());
    l->setObjectName(QString::fromLatin1(nombre));
    l->setProperty("tag", QStringLiteral("NoBorrar"));
    return l;
  };
  auto caja = [this](const char* nombre) {
    auto* t = new QLineEdit(AreaDatos());
    t->setObjectName(QString::fromLatin1(nombre));
    return t;
  };
  auto casilla = [this](const char* nombre, const char* texto) {
    auto* c = new QCheckBox(QString::fromUtf8(texto), AreaDatos());
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
  };
  txtCodigo_ = caja("txtCodigo");
  txtFormaDePago_ = caja("txtFormaDePago");
  AplicarFiltroTeclas(txtFormaDePago_, TeclaMayuscula);
  chkDefectoParaVentas_ = casilla("chkDefectoParaVentas", "Default para Ventas");
  chkBancarizado_ = casilla("chkBancarizado", "Bancarizado");
  g->addWidget(etiqueta("lblCodigo", "Código"), 0, 0);
  g->addWidget(txtCodigo_, 0, 1);
  g->addWidget(chkDefectoParaVentas_, 0, 2);
  g->addWidget(chkBancarizado_, 0, 3);
  g->addWidget(etiqueta("lblFormaDePago", "Forma de Pago"), 1, 0);
  g->addWidget(txtFormaDePago_, 1, 1, 1, 3);
  g->setColumnStretch(1, 1);
}

void frmABM_FormasDePago::MostrarDatos() {
  txtCodigo_->setText(R().codigo());
  txtFormaDePago_->setText(R().FormaDePago());
  chkDefectoParaVentas_->setChecked(R().DefaultVentas() != 0);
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
    return Rechazar(txtCodigo_, QStringLiteral("Debe ingresar el código del catálogo."), TituloSistema);
  if (txtFormaDePago_->text().trimmed().isEmpty())
    return Rechazar(txtFormaDePago_, QStringLiteral("Debe ingresar el nombre de la forma de pago"), TituloSistema);
  if (R().getExisteCodigo(R().Id(), txtCodigo_->text()))
    return Rechazar(txtCodigo_, QStringLiteral("El código ingresado ya existe en base de datos"), TituloSistema);
  return true;
}

void frmABM_FormasDePago::Proponer() { txtFormaDePago_->setFocus(); }

FormularioABM::Busqueda frmABM_FormasDePago::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de FormasDePago"),
          FormasDePago::ConsultaDeBusqueda(),
          {QStringLiteral("Codigo"), QStringLiteral("Forma de Pago")},
          {1500, 3000}};
}
