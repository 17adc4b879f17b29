#include "masterdata/gui/frmABM_Medidas.h"

#include "core/General.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

frmABM_Medidas::frmABM_Medidas(QWidget* padre)
    : FormularioABMDe<Medidas>({.nombre = QStringLiteral("frmABM_Medidas"),
                                .titulo = QStringLiteral("Unidades de Medidas para Facturación"),
                                .ancho = 6435,
                                .alto = 2940},
                               padre) {
  auto* f = new QFormLayout(AreaDatos());
  auto fila = [&](const char* etiqueta, const char* texto, const char* caja, int largo) {
    auto* l = new QLabel(QString::fromUtf8(texto), AreaDatos());
    l->setObjectName(QString::fromLatin1(etiqueta));
    l->setProperty("tag", QStringLiteral("NoBorrar"));
    auto* t = new QLineEdit(AreaDatos());
    t->setObjectName(QString::fromLatin1(caja));
    t->setMaxLength(largo);
    f->addRow(l, t);
    return t;
  };
  txtCodigo_ = fila("lblCodigo", "Código", "txtCodigo", 50);
  txtMedida_ = fila("lblMedida", "Medida", "txtMedida", 255);
}

void frmABM_Medidas::MostrarDatos() {
  txtCodigo_->setText(R().codigo());
  txtMedida_->setText(R().Medida());
}

void frmABM_Medidas::CopiarAlRegistro() {
  R().setcodigo(txtCodigo_->text());
  R().setMedida(txtMedida_->text());
}

bool frmABM_Medidas::ValidarDatos() {
  // Neither the name nor a repeated code is refused.
  if (!txtCodigo_->text().trimmed().isEmpty()) return true;
  MostrarMensaje(6, Mensajes::Icono::Informacion);
  txtCodigo_->setFocus();
  return false;
}

void frmABM_Medidas::Proponer() { txtCodigo_->setFocus(); }
void frmABM_Medidas::AlEditar() { txtCodigo_->setFocus(); }

FormularioABM::Busqueda frmABM_Medidas::DatosDeBusqueda() const {
  return {QStringLiteral("Búsqueda de Medidas"),
          Medidas::ConsultaDeBusqueda(),
          {QStringLiteral("Codigo"), QStringLiteral("Unidad de Medida")},
          {1500, 100}};
}
