#pragma once
#include "masterdata/Clientes.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

class QWidget;

// The sale window's actions that other files of this folder provide: stamping (Timbrado*),
// cancelling, downloading again and the acknowledgement, the QR and the status query, printing
// and PDF (ImpresionVenta), mail and copies. The window calls each through its slot here with
// the sale it shows and the boxes the action reads; the window fills every empty slot when it is
// built (tests may fill one first), and a slot left empty makes its button do nothing. Each action
// runs while the window is busy (no other button, no navigation), and the window shows the sale
// again from the database afterwards when the action changes it.
struct ContextoVenta {
  qint32 idVenta = 0;      // the sale shown when the button was pressed
  QWidget* ventana = nullptr; // the sale window: the parent of what the action shows
  QString mailPara;        // txtMailTo
  QString mailAsunto;      // txtMailAsunto
  QString carpetaCopia;    // txtPathDestinoXML
  QString carpetaRecuperar; // txtPathRecuperar
  // What an action asks of the window when it is over: the focus into txtMailTo (a mail without
  // an address), txtPathDestinoXML emptied (a copy done).
  std::function<void()> enfocarMail;
  std::function<void()> vaciarCarpetaCopia;
  // Before telling that an invoice prints without its QR picture: the tab where it is restored.
  std::function<void()> mostrarCertificacion;
  // The sale shown as the window read it, row and lines: an action that turns it into a document
  // goes ahead only while the database still holds it so.
  Ventas venta;
  std::vector<Ventas_Detalles> lineas;
  // Its customer as the window read it (no row: the note names none that exists).
  Clientes cliente;
};

struct AccionesVenta {
  using Accion = std::function<void(const ContextoVenta&)>;
  Accion timbrar;             // button 15 "Timbrar"
  Accion cancelarCFDI;        // button 14, after its own checks and question
  std::function<void(const ContextoVenta&, bool pdf, bool sinMensaje)> imprimir; // buttons 11, 12
  Accion abrirCarpetaPDF;     // button 13
  Accion recuperarXml;        // cmdRecuperarXml
  Accion restaurarQRCode;     // cmdRestaurarQRCode
  Accion statusSat;           // cmdStatusSat
  Accion consultarEnSAT;      // cmdConsultarEnSAT
  Accion cadenaValidacion;    // cmbCadenaValidacion "Ver Cadena QR Code"
  Accion hacerCopiaXML;       // cmdHacerCopiaXML (cmdCopiarXML, the folder choice, is the window's)
  Accion enviarMail;          // cmdEnviarMail

  // The one set of actions. Fill it from code that runs (start-up or the window's file), not from
  // a static initializer in a library object, which the linker may leave out.
  static AccionesVenta& Registradas();
};
