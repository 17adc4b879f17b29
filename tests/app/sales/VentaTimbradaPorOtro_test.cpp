// The sale window and another computer stamping the note it shows. The other computer is a second
// connection writing what stamping writes: the note becomes invoice A00001001 with its stamp,
// seals, original strings, XML and the raised counter; or its attempt is under way (sent to the
// provider, the stamp not yet stored). Whatever the window read before, its save or delete never
// reaches that row: the stamping stays as written, the clerk reads one box that says why, no
// success is told and the window shows what is stored.
#include "../support/EntornoPrueba.h"
#include "../support/Ventanas.h"

#include "core/Config.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "sales/AccionesVenta.h"
#include "sales/TimbradoDeVenta.h"
#include "sales/gui/frmABM_Ventas.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

using Rsp = Mensajes::Respuesta;

const QString kGuardado = QStringLiteral("El registro se ha guardado correctamente.");
const QString kTimbrada = QStringLiteral("Otro usuario timbró esta nota de venta como la factura A00001001 mientras "
                                         "usted la tenía abierta. No se grabó ningún cambio.");
const QString kTimbrando = QStringLiteral("Otro usuario está timbrando esta nota de venta como la factura A00001001, o "
                                          "ese timbrado quedó sin confirmar con el PAC. No se grabó ningún cambio.");
const QString kUUID = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-901234567890");
const QString kXML = QStringLiteral("<?xml version=\"1.0\"?><cfdi:Comprobante Serie=\"A\" Folio=\"1001\"/>");

// Another computer's process, as the journal names its owner (host|boot|pid|start).
const QString kOtraComputadora = QStringLiteral("CAJA-2|0b8c7e2a-1111-2222-3333-444455556666|4242|987654");

// What stamping writes when the attempt is stored and the document sealed and sent: the row takes
// the invoice series and folio, its job text and the issuer's seal; the attempt is "ENVIADO".
QString Enviada(qint32 id) {
  return QStringLiteral(
             "BEGIN;"
             "UPDATE Ventas SET Serie = 'A', Folio = 1001, Archivo_txt = '[Parametros]\r\nXMLDestino=A00001001.xml', "
             "CadenaEmisor = '||3.3|A|1001|2026-12-10T12:00:00|01|30001000000300023708||', "
             "SellorEmisor = 'U0VMTE8gREVMIEVNSVNPUg==' WHERE Id = %1;"
             "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, Estado, "
             "SerieAnterior, FolioAnterior, Fecha, Detalle, Datos, Dueno) VALUES ('%2', %1, 'A', 1001, "
             "'A00001001.xml', '1796925600123', 'ENVIADO', 'NV', 3, '2026-12-10 12:00:00', '', '', '%3');"
             "COMMIT;")
      .arg(id)
      .arg(QString::fromLatin1(kTipoFacturaDeVenta), kOtraComputadora);
}

// The stamp stored, as its settlement writes it in one transaction: the stamp's fields, "FACTURA",
// the XML, the attempt "TIMBRADO" and the invoice counter raised to the folio.
QString Timbrada(qint32 id) {
  return Enviada(id) +
         QStringLiteral(
             "BEGIN;"
             "UPDATE Ventas SET CadenaPac = '||1.1|%2|2026-12-10T12:00:05|SAT970701NN3|U0VMTE8=|00001000000403258748||', "
             "SelloPac = 'U0VMTE8gREVMIFNBVA==', UUID = '%2', FechaTimbrado = '2026-12-10T12:00:05', "
             "NumCertificadoSAT = '00001000000403258748', Comprobante = 'FACTURA', "
             "Archivo_XML = CAST('%3' AS BLOB) WHERE Id = %1;"
             "UPDATE IntentosDeTimbrado SET Estado = 'TIMBRADO', Dueno = '' WHERE Id_Documento = %1;"
             "UPDATE Folios SET UltimoFolioFactura = 1001 WHERE Id = 1;"
             "COMMIT;")
             .arg(id)
             .arg(kUUID, kXML);
}

// Only the attempt: the row itself is still as the window read it.
QString SoloElIntento(qint32 id) {
  return QStringLiteral("INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, ArchivoXML, TransaccionID, "
                        "Estado, SerieAnterior, FolioAnterior, Fecha, Detalle, Datos, Dueno) VALUES ('%2', %1, 'A', 1001, "
                        "'A00001001.xml', '1796925600123', 'ENVIADO', 'NV', 3, '2026-12-10 12:00:00', '', '', '%3')")
      .arg(id)
      .arg(QString::fromLatin1(kTipoFacturaDeVenta), kOtraComputadora);
}

class VentaTimbradaPorOtroTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
    CarpetaComprobantes = Datos();
  }
  // A database of its own for each case: a customer, a payment form, two articles, the series.
  void Base(int n) {
    delete v;
    ruta = AbrirBaseDePrueba(QStringLiteral("emisor%1.db").arg(n));
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
    SqlDirecto(ruta, QStringLiteral(
                         "INSERT INTO Clientes (Codigo, Cliente, RFC, Email, Id_Uso_CFDI) VALUES ('C1', 'CLIENTE UNO', "
                         "'XAXX010101000', 'uno@example.com', (SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'));"
                         "DELETE FROM FormasDePago;"
                         "INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) VALUES "
                         "('01', 'Efectivo', -1, 'NO');"
                         "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, Unidad, ClaveProdServ, ClaveUnidad) "
                         "VALUES ('A1', 'TORNILLO', 1000000, 160000, 'PZA', '31161500', 'H87'), "
                         "('A2', 'LIBRO', 500000, 0, 'PZA', '55101500', 'H87');"
                         "UPDATE Folios SET SerieNotaDeVenta = 'NV', UltimoFolioNotaDeVenta = 2, SerieFactura = 'A', "
                         "UltimoFolioFactura = 1000 WHERE Id = 1"));
  }
  void TearDown() override {
    delete v;
    AccionesVenta::Registradas() = {};
    EntornoPrueba::TearDown();
  }
  void Abrir(qint32 id = 0) {
    delete v;
    v = new frmABM_Ventas;
    if (id > 0) v->setId_Factura(id);
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  QLineEdit* Caja(const char* n) { return Control<QLineEdit>(*v, QString::fromLatin1(n)); }
  QPlainTextEdit* Notas() { return Control<QPlainTextEdit>(*v, QStringLiteral("txtNotas")); }
  Grilla* G() { return Control<Grilla>(*v, QStringLiteral("vsGrilla")); }
  QString Directo(const QString& sql) { return ConsultaDirecta(ruta, sql); }

  // Note NV 3 saved through the window itself: two lines and its notes.
  qint32 NotaGuardada() {
    Abrir();
    Pulsar(*v, 5);
    for (const char* boton : {"cmdSelCliente", "cmdSelFormaDePago"}) {
      AlMostrarModal([](QDialog& d) {
        Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
        Pulsar(d, 0);
      });
      Control<QPushButton>(*v, QString::fromLatin1(boton))->click();
    }
    for (const char* codigo : {"A1", "A2"}) {
      Caja("txtArtCodigo")->setText(QString::fromLatin1(codigo));
      Caja("txtArtCantidad")->setText(QStringLiteral("2"));
      Control<QPushButton>(*v, QStringLiteral("cmdNuevoDetalle"))->click();
    }
    Notas()->setPlainText(QStringLiteral("PEDIDO 17"));
    dialogos->Responder(Rsp::Si);
    Pulsar(*v, 8);
    EXPECT_EQ(dialogos->Textos().last(), kGuardado);
    return v->IdVentaActual();
  }

  // Everything of the sale that stamping writes or the window would: the row, its XML, its lines,
  // the invoice counter and the attempts.
  QString Huella(qint32 id) {
    return Directo(
        QStringLiteral(
            "SELECT (SELECT Comprobante || '|' || Serie || '|' || Folio || '|' || ifnull(UUID, '') || '|' || "
            "ifnull(FechaTimbrado, '') || '|' || ifnull(NumCertificadoSAT, '') || '|' || ifnull(CadenaEmisor, '') || "
            "'|' || ifnull(SellorEmisor, '') || '|' || ifnull(CadenaPac, '') || '|' || ifnull(SelloPac, '') || '|' || "
            "ifnull(Archivo_txt, '') || '|' || ifnull(hex(Archivo_XML), '') || '|' || ifnull(Notas, '') || '|' || "
            "Status || '|' || Total FROM Ventas WHERE Id = %1) || '#' || "
            "(SELECT group_concat(Codigo || ':' || Cantidad || ':' || Total, ',') FROM Ventas_Detalles WHERE "
            "Id_Venta = %1) || '#' || (SELECT UltimoFolioFactura FROM Folios) || '#' || "
            "(SELECT group_concat(Estado || ':' || Folio, ',') FROM IntentosDeTimbrado)")
            .arg(id));
  }

  QString ruta;
  QPointer<frmABM_Ventas> v;
};

// One way the window and the other computer meet.
struct Caso {
  const char* nombre;
  bool eliminar;          // Borrar, else Editar with the notes typed and a line taken out, then Aceptar
  bool conLaPregunta;     // the other computer writes while the window's question is open
  QString (*otro)(qint32); // what the other computer writes
  const QString& aviso;
  bool factura;           // the row ends stamped
};

TEST_F(VentaTimbradaPorOtroTest, ANoteStampedOrBeingStampedElsewhereIsNeitherSavedOverNorDeleted) {
  const Caso casos[] = {
      {"editada mientras la otra computadora la timbra", false, false, &Timbrada, kTimbrada, true},
      {"editada, timbrada con la pregunta abierta", false, true, &Timbrada, kTimbrada, true},
      {"borrada, timbrada con la pregunta abierta", true, true, &Timbrada, kTimbrada, true},
      {"editada con su timbrado enviado y sin confirmar", false, false, &Enviada, kTimbrando, false},
      {"editada con sólo el intento pendiente", false, false, &SoloElIntento, kTimbrando, false},
      {"borrada con sólo el intento pendiente, puesto con la pregunta abierta", true, true, &SoloElIntento, kTimbrando,
       false},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Base(++n);
    if (HasFatalFailure()) return;
    const qint32 id = NotaGuardada();
    ASSERT_GT(id, 0);
    ASSERT_EQ(Directo(QStringLiteral("SELECT Comprobante || ' ' || Serie || ' ' || Folio FROM Ventas")),
              QStringLiteral("NOTA DE VENTA NV 3"));
    // The window that shows it read it before the other computer wrote.
    Abrir(id);
    ASSERT_EQ(Caja("txtFolio")->text(), QStringLiteral("3"));

    QString despues;
    auto otro = [&] {
      SqlDirecto(ruta, c.otro(id));
      despues = Huella(id);
    };
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    if (c.conLaPregunta) {
      dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
        if (d.botones == Mensajes::Botones::SiNo && despues.isEmpty()) otro();
      };
    }
    if (c.eliminar) {
      Pulsar(*v, 7);
    } else {
      Pulsar(*v, 6);
      Notas()->setPlainText(QStringLiteral("ENTREGAR EL LUNES"));
      G()->setFilaActual(1);
      Control<QPushButton>(*v, QStringLiteral("cmdEliminarDetalle"))->click();
      if (!c.conLaPregunta) otro();
      Pulsar(*v, 8);
    }
    dialogos->alMostrar = {};
    QApplication::processEvents();
    ASSERT_FALSE(despues.isEmpty()) << "the other computer never wrote";

    // One box besides the question, saying why; no success.
    QStringList cajas;
    for (const MensajesGuion::Dialogo& d : dialogos->Mostrados())
      if (d.botones != Mensajes::Botones::SiNo) cajas << d.texto;
    EXPECT_EQ(cajas, QStringList{c.aviso});
    EXPECT_FALSE(dialogos->Textos().contains(kGuardado));

    // The row, its XML and lines, the counter and the attempt as the other computer left them.
    EXPECT_EQ(Huella(id), despues);
    EXPECT_EQ(Directo(QStringLiteral("SELECT count(*) FROM Ventas_Detalles WHERE Id_Venta = %1").arg(id)),
              QStringLiteral("2"));
    EXPECT_EQ(Directo(QStringLiteral("SELECT Notas FROM Ventas WHERE Id = %1").arg(id)), QStringLiteral("PEDIDO 17"));
    if (c.factura) {
      EXPECT_EQ(Directo(QStringLiteral("SELECT Comprobante || ' ' || Serie || ' ' || Folio || ' ' || UUID || ' ' || "
                                       "SelloPac || ' ' || CAST(Archivo_XML AS TEXT) FROM Ventas WHERE Id = %1")
                            .arg(id)),
                QStringLiteral("FACTURA A 1001 ") + kUUID + QStringLiteral(" U0VMTE8gREVMIFNBVA== ") + kXML);
      EXPECT_EQ(Directo(QStringLiteral("SELECT UltimoFolioFactura FROM Folios")), QStringLiteral("1001"));
    }

    // The window shows what is stored, browsing.
    EXPECT_EQ(v->IdVentaActual(), id);
    if (v->IdVentaActual() != id) continue;
    EXPECT_FALSE(::Boton(*v, 8)->isEnabled()) << "still editing";
    EXPECT_EQ(Notas()->toPlainText(), QStringLiteral("PEDIDO 17"));
    EXPECT_EQ(G()->Filas(), 3);
    EXPECT_EQ(Caja("txtSerie")->text(), Directo(QStringLiteral("SELECT Serie FROM Ventas WHERE Id = %1").arg(id)));
    if (c.factura) {
      EXPECT_EQ(Caja("cmbComprobante")->text(), QStringLiteral("FACTURA"));
      EXPECT_EQ(Caja("txtFolio")->text(), QStringLiteral("00001001"));
      EXPECT_EQ(Caja("txtUUID")->text(), kUUID);
    } else {
      EXPECT_EQ(Caja("cmbComprobante")->text(), QStringLiteral("NOTA DE VENTA"));
      EXPECT_TRUE(Control<QLabel>(*v, QStringLiteral("lblCancelado"))->text().startsWith(
          QStringLiteral("TIMBRADO PENDIENTE: FACTURA A00001001")));
    }
    EXPECT_FALSE(::Boton(*v, 6)->isEnabled());
    EXPECT_FALSE(::Boton(*v, 7)->isEnabled());
    if (HasFatalFailure()) return;
  }
}

} // namespace
