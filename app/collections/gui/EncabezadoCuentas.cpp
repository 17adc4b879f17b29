/*
 * Builds the two heading blocks of the receivables screens and statements, independently of each
 * other. One writes the issuer's data into a report. The other builds the customer's frame, hands
 * its boxes back through `cajas` and fills them from the stored customer; the same boxes can be
 * refilled later without rebuilding the frame.
 */
#include "collections/gui/EncabezadoCuentas.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/Regional.h"
#include "core/Reloj.h"
#include "core/gui/GeneralVentanas.h"
#include "masterdata/Clientes.h"
#include "masterdata/gui/Controles.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void PonerDatosDelEmisor(Reportes::Reporte& r) {
  r.PonerTexto(QStringLiteral("lblDomicilioEmisor"), DomicilioEmpresa());
  r.PonerTexto(QStringLiteral("lblFechaReporte"), QStringLiteral("Al ") + Regional::FormatoFecha(Hoy().date()));
  r.PonerTexto(QStringLiteral("lblFRCEmisor"), RfcEmpresa());
  r.PonerTexto(QStringLiteral("lblLeyendaComercial"), LeyendaComercial);
  r.PonerTexto(QStringLiteral("lblNombreComercial"), NombreComercial);
  r.PonerTexto(QStringLiteral("lblNombreEmisor"), NombreEmpresa());
  const QString logo = RutaLogo();
  // Without a logo path, imgLogo is left as the report defines it.
  if (!logo.isEmpty()) r.PonerImagen(QStringLiteral("imgLogo"), logo);
}

// The frame owns the boxes as Qt children, so the pointers left in `cajas` are valid only while
// the frame lives.
QGroupBox* DatosDelCliente(QWidget* padre, qint32 idCliente, CajasDelCliente& cajas, bool emailEditable) {
  auto* datos = new QGroupBox(QStringLiteral("Datos del Cliente"), padre);
  auto* rejilla = new QGridLayout(datos);
  // The caption goes in `columna` and its box in the next one, so pairs start at columns 0 and 2.
  auto par = [&](const char* etiqueta, const char* nombre, int fila, int columna, bool soloLectura = true) {
    auto* caja = new QLineEdit(datos);
    caja->setObjectName(QString::fromLatin1(nombre));
    if (soloLectura) SoloLectura(caja);
    rejilla->addWidget(new QLabel(QString::fromUtf8(etiqueta), datos), fila, columna);
    rejilla->addWidget(caja, fila, columna + 1);
    return caja;
  };
  cajas.txtCliente = par("Cliente", "txtCliente", 0, 0);
  cajas.txtRFC = par("RFC", "txtRFC", 0, 2);
  cajas.txtContacto = par("Contacto", "txtContacto", 1, 0);
  cajas.txtTelefono = par("Teléfono", "txtTelefono", 1, 2);
  cajas.txtEmail = par("Email", "txtEmail", 2, 0, !emailEditable);
  cajas.txtcelular = par("Celular", "txtcelular", 2, 2);
  // Only the box columns stretch, three to one in favour of the left, where names and e-mails go.
  rejilla->setColumnStretch(1, 3);
  rejilla->setColumnStretch(3, 1);

  MostrarCliente(idCliente, cajas);
  return datos;
}

void MostrarCliente(qint32 idCliente, const CajasDelCliente& cajas) {
  Clientes c;
  // A customer that cannot be loaded leaves the boxes as they were.
  if (!c.Cargar(idCliente)) return;
  cajas.txtCliente->setText(c.Cliente());
  cajas.txtRFC->setText(c.RFC());
  cajas.txtContacto->setText(c.Contacto());
  cajas.txtTelefono->setText(c.Telefono());
  // This also replaces an e-mail typed in the editable box.
  cajas.txtEmail->setText(c.Email());
  cajas.txtcelular->setText(c.celular());
}
