#pragma once
#include "reports/Reporte.h"

class QGroupBox;
class QLineEdit;
class QWidget;

// The issuer's block of the receivables statements: logo, trade name and legend, name, RFC,
// address, and "Al " with today's date.
void PonerDatosDelEmisor(Reportes::Reporte& reporte);

// The customer's boxes of the receivables windows.
struct CajasDelCliente {
  QLineEdit *txtCliente, *txtRFC, *txtContacto, *txtTelefono, *txtEmail, *txtcelular;
};
// The "Datos del Cliente" frame with the boxes of customer `idCliente` filled in; all read-only
// save the e-mail when `emailEditable`.
QGroupBox* DatosDelCliente(QWidget* padre, qint32 idCliente, CajasDelCliente& cajas, bool emailEditable = false);
// Fills the boxes with customer `idCliente` (name, RFC, contact, telephone, e-mail, mobile).
void MostrarCliente(qint32 idCliente, const CajasDelCliente& cajas);
