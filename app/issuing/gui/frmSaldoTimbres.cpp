/*
 * Builds a window with the issuer's RFC, a query button and a read-only box, and asks for the
 * balance only on a click, so the box starts empty.
 */
#include "issuing/gui/frmSaldoTimbres.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Erp.h"
#include "core/Mensajes.h"
#include "core/gui/FabricasDeVentanas.h"
#include "core/gui/GeneralVentanas.h"
#include "issuing/SaldoTimbres.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSaldoTimbres::frmSaldoTimbres(QWidget* parent)
    : QWidget(parent),
      lblRFC(new QLabel(this)),
      Command1(new QPushButton(QStringLiteral("Consultar timbres Disponibles"), this)),
      txtSaldo(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("frmSaldoTimbres"));
  lblRFC->setObjectName(QStringLiteral("lblRFC"));
  Command1->setObjectName(QStringLiteral("Command1"));
  txtSaldo->setObjectName(QStringLiteral("txtSaldo"));
  setWindowTitle(QStringLiteral("Timbres Disponibles"));
  setWindowIcon(IconoDelPrograma());
  resize(Twips(8400), Twips(6000));

  lblRFC->setText(QStringLiteral("RFC: ") + RfcEmpresa().trimmed());
  Command1->setToolTip(QStringLiteral("Consultar al PAC folios disponibles"));
  txtSaldo->setReadOnly(true);
  // Unwrapped lines in a fixed-width font keep text that is aligned with blanks in its columns.
  txtSaldo->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtSaldo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* capa = new QVBoxLayout(this);
  capa->addWidget(lblRFC);
  capa->addWidget(Command1, 0, Qt::AlignLeft);
  capa->addWidget(txtSaldo);

  CentrarFormulario(this);
  AplicarSkin(this);
  connect(Command1, &QPushButton::clicked, this, &frmSaldoTimbres::ConsultarSaldo);
}

void frmSaldoTimbres::ConsultarSaldo() {
  const QString respuesta = ConsultarSaldoTimbres();
  // Filled before the message box opens, so the answer is already in the window behind it.
  txtSaldo->setPlainText(respuesta);
  MsgInformacion(respuesta, TituloSistema);
}

// The leading "::" is needed because the bare name would mean this function, not the class. The
// window has no parent, so its lifetime is up to the caller.
QWidget* Fabricas::frmSaldoTimbres() { return new ::frmSaldoTimbres; }
