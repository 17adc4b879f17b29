#include "sales/TimbradoDeVenta.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "issuing/CFDI.h"
#include "records/IntentosDeTimbrado.h"
#include "issuing/QR_Code.h"
#include "issuing/Timbre.h"
#include "issuing/TrabajosCFDI.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "masterdata/Clientes.h"
#include "sales/LineaVenta.h"
#include "sales/ReglasVenta.h"

namespace {

const QString kFactura = QStringLiteral("FACTURA");

QString Folio8(qint32 folio) { return QString::number(folio).rightJustified(8, u'0'); }

// The sale invoice: the row is the sale, the counter Folios.UltimoFolioFactura, the file
// RutaXMLFactura; a clear failure gives the sale back its sales-note series and folio.
class FacturaDeVenta final : public ClaseDeTimbrado {
public:
  QString Tipo() const override { return QString::fromLatin1(kTipoFacturaDeVenta); }
  QString Nombre(const IntentosDeTimbrado& i) const override {
    return QStringLiteral("la factura ") + i.Serie() + Folio8(i.Folio());
  }
  QString TextoDeError() const override { return QStringLiteral("Error al timbrar la factura."); }
  QString NombreDeJob() const override { return QStringLiteral("fact_temp.ini"); }
  QString TrasDescartar() const override { return QStringLiteral("; la venta vuelve a ser la nota de venta que era"); }

  bool Timbrable(qint32 id) const override {
    Ventas v;
    return v.Cargar(id) && v.Comprobante() != kFactura;
  }
  QString SerieNueva() const override { return LeerSerieFactura(); }
  qint64 UltimoFolio(const QString& serie) const override {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT MAX(m) FROM (SELECT COALESCE(UltimoFolioFactura, 0) AS m FROM Folios WHERE Id = 1 "
                       "UNION ALL SELECT COALESCE(MAX(Folio), 0) FROM Ventas WHERE Comprobante = ? AND TRIM(Serie) = ?)"),
        {kFactura, serie.trimmed()});
    return r.Filas() > 0 ? r.Campo(0, 0).Entero() : 0;
  }
  QString RutaXML(const QString& serie, qint32 folio) const override { return RutaXMLFactura(serie, folio); }
  QString ClaveLlave() const override {
    Folios f;
    f.Cargar(1);
    return f.Clave();
  }

  QString Preparar(IntentosDeTimbrado& intento) const override {
    Ventas v;
    if (!v.Cargar(intento.Id_Documento())) return {};
    intento.setSerieAnterior(v.Serie());
    intento.setFolioAnterior(v.Folio());
    v.setSerie(intento.Serie());
    v.setFolio(intento.Folio());
    if (!v.Grabar()) return {};
    const QString texto = ArmarIniFactura(intento.Id_Documento());
    v.setArchivoTXT(texto);
    if (texto.isEmpty() || !v.Grabar()) return {};
    return texto;
  }
  QString TextoDeJob(const IntentosDeTimbrado& intento) const override {
    Ventas v;
    return v.Cargar(intento.Id_Documento()) ? v.ArchivoTXT() : QString();
  }
  bool GuardarSello(const IntentosDeTimbrado& intento, const QString& sello, const QString& cadena) const override {
    Ventas v;
    if (!v.Cargar(intento.Id_Documento())) return false;
    v.setSelloEmisor(sello);
    v.setCadenaEmisor(cadena);
    return v.Grabar();
  }
  QString SelloEmisor(const IntentosDeTimbrado& intento) const override {
    Ventas v;
    return v.Cargar(intento.Id_Documento()) ? v.SelloEmisor() : QString();
  }
  bool GuardarTimbre(const IntentosDeTimbrado& intento, const ResultadoPAC& r) const override {
    const qint32 id = intento.Id_Documento();
    Ventas v;
    if (!v.Cargar(id)) return false;
    v.setCadenaPAC(r.cadenaPac);
    v.setSelloPAC(r.selloPac);
    v.setUUID(ExtraerUUID(r.cadenaPac));
    v.setHoraTimbrado(ExtraerFechaTimbrado(r.cadenaPac));
    v.setCertificadoPac(ExtraerNumCertificadoSAT(r.cadenaPac));
    v.setComprobante(kFactura);
    v.setSerie(intento.Serie());
    v.setFolio(intento.Folio());
    if (!v.Grabar()) return false;
    if (!GestorBD->GrabarBlob(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), id,
                              ArchivosGuardados::ConFinDeArchivo(r.xml)))
      return false;
    // The counter never goes below an issued folio, even when it was edited meanwhile.
    if (!GestorBD->EjecutarSQL(
            QStringLiteral("UPDATE Folios SET UltimoFolioFactura = MAX(COALESCE(UltimoFolioFactura, 0), ?) WHERE Id = 1"),
            {static_cast<qint64>(intento.Folio())}))
      return false;
    // The QR picture can be made again from the stored invoice: its failure is shown, not fatal.
    const QString qr = GenerarQRVenta(id);
    if (!qr.isEmpty()) v.GrabarArchivoQrCode(qr);
    return true;
  }
  bool Devolver(const IntentosDeTimbrado& intento) const override {
    Ventas v;
    if (v.Cargar(intento.Id_Documento()) && v.Comprobante() != kFactura && v.Serie() == intento.Serie() &&
        v.Folio() == intento.Folio()) {
      v.setSerie(intento.SerieAnterior());
      v.setFolio(intento.FolioAnterior());
      return v.Grabar();
    }
    return true;
  }
  // The sale goes back to the sales note it was, to be invoiced under another folio.
  bool Reabrir(const IntentosDeTimbrado& intento) const override {
    Ventas v;
    return v.Cargar(intento.Id_Documento()) && v.Comprobante() != kFactura && Devolver(intento);
  }
  bool TomaOtroFolio() const override { return true; }
  QString JobDeDescarga(const IntentosDeTimbrado& intento) const override {
    return GrabarIniRecuperarCFDI(intento.Id_Documento());
  }
};

const ClaseDeTimbrado& Clase() {
  if (const ClaseDeTimbrado* c = ClaseDeTimbradoRegistrada(QString::fromLatin1(kTipoFacturaDeVenta))) return *c;
  RegistrarTimbradoDeVentas();
  return *ClaseDeTimbradoRegistrada(QString::fromLatin1(kTipoFacturaDeVenta));
}

// The sale's checks and the confirmation, on the lines given (the ones shown) or else the stored
// ones; `serie` and `folio` get the invoice the question names.
bool Validar(qint32 idVenta, const std::vector<Ventas_Detalles>* mostradas, QString* serie = nullptr,
             qint32* folio = nullptr) {
  if (!ExisteArchivo(CarpetaComprobantes)) {
    MsgInformacion(QStringLiteral("No se encontró la carpeta para almacenar los archivos XMLs timbrados") +
                       CarpetaComprobantes + QStringLiteral(".\nConfigure esta información desde la opcion "
                                                            "'Archivo/Set Up - CARPETAS PARA XMLs Y PDFs'"),
                   QStringLiteral("Error de configuración"));
    return false;
  }
  {
    // A line without the tax authority's keys would be refused by the provider without a word
    // on which line it is.
    std::vector<LineaVenta> lineas;
    Ventas v;
    const bool leida = v.Cargar(idVenta);
    const std::vector<Ventas_Detalles> guardadas = mostradas || !leida ? std::vector<Ventas_Detalles>{} : v.Lineas();
    const std::vector<Ventas_Detalles>& detalles = mostradas ? *mostradas : guardadas;
    for (const Ventas_Detalles& d : detalles) lineas.push_back(LineaVenta::DeDetalle(d));
    // A stored amount that is no number would reach the invoice as some other amount.
    if (const QString aviso = leida ? v.ValorNoNumerico(detalles, QStringLiteral("No se timbró.")) : QString();
        !aviso.isEmpty()) {
      MsgExclamacion(aviso, QStringLiteral("No se puede timbrar"));
      return false;
    }
    if (const std::optional<QString> sinClaves = ReglasVenta::ConceptoSinClaves(lineas)) {
      MsgInformacion(*sinClaves, QStringLiteral("No se puede timbrar"));
      return false;
    }
  }
  Folios f;
  f.Cargar(1);
  const qint32 siguiente = SiguienteFolioFactura(f.SerieFactura(), idVenta);
  if (serie) *serie = f.SerieFactura();
  if (folio) *folio = siguiente;
  if (!MsgPregunta(QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura ") + f.SerieFactura() +
                       Folio8(siguiente) + QStringLiteral(" ?"),
                   QStringLiteral("Confirmar timbrado fiscal")))
    return false;
  const QString segunda = QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Certificados y Folios' "
                                         "para poder timbrar");
  if (!ExisteArchivo(f.RutaCer())) {
    MsgInformacion(QStringLiteral("No se el archivo CER ") + f.RutaCer() + segunda,
                   QStringLiteral("Error de configuración"));
    return false;
  }
  if (!ExisteArchivo(f.RutaKey())) {
    MsgInformacion(QStringLiteral("No se el archivo KEY ") + f.RutaKey() + segunda,
                   QStringLiteral("Error de configuración"));
    return false;
  }
  return true;
}

// Why the stored note is no longer the one `leida` and `lineas` hold (the box's text); empty when
// it still is. Inside a transaction it tells what that transaction will write over. `devuelta`: this
// press gave the note back the series and folio its own earlier attempt had taken, which are then
// no change of another user's.
QString CambioDeLaNota(const Ventas& leida, const std::vector<Ventas_Detalles>& lineas, bool devuelta = false) {
  const std::vector<int> propias = devuelta ? std::vector<int>{Ventas::cSerie, Ventas::cFolio} : std::vector<int>{};
  if (leida.ComoSeLeyo(propias) && leida.LineasComoSeLeyeron(lineas)) return {};
  Ventas guardada;
  if (!guardada.Cargar(leida.Id())) {
    // A read that failed has been told by the data layer; nothing is stamped on it.
    if (guardada.LecturaFallida()) return QStringLiteral("No se pudo leer la nota de venta. No se timbró.");
    return QStringLiteral("Otro usuario eliminó esta nota de venta mientras usted la tenía abierta. No se timbró.");
  }
  if (guardada.Comprobante() == kFactura || !guardada.UUID().trimmed().isEmpty())
    return QStringLiteral("Otro usuario timbró esta nota de venta como la factura ") + guardada.Serie().trimmed() +
           Folio8(guardada.Folio()) + QStringLiteral(" mientras usted la tenía abierta. No se timbró de nuevo.");
  return QStringLiteral("Otro usuario modificó esta nota de venta mientras usted la tenía abierta. No se timbró; "
                        "revise la nota que se muestra y vuelva a timbrar si es correcta.");
}

// The customer as its boxes name it: "code - name".
QString NombreDelCliente(const Clientes& c) {
  return c.codigo().trimmed() + QStringLiteral(" - ") + c.Cliente().trimmed();
}

// Why the note's receiver can't go into its invoice (the box's text); empty when it can. The
// invoice takes the customer's name and RFC from its record as it is stored when the folio is
// taken: `mostrado`, the record as the window read it, must still hold those two, and every
// invoice needs a receiver that exists and has an RFC. Inside a transaction it tells what that
// transaction will seal.
QString CambioDelReceptor(qint32 idCliente, const Clientes* mostrado) {
  Clientes guardado;
  const bool existe = idCliente > 0 && guardado.Cargar(idCliente);
  if (!existe && guardado.LecturaFallida())
    return QStringLiteral("No se pudo leer el cliente de la nota de venta. No se timbró.");
  if (mostrado && mostrado->Id() > 0 && !existe)
    return QStringLiteral("Otro usuario eliminó el cliente ") + NombreDelCliente(*mostrado) +
           QStringLiteral(" de esta nota de venta mientras usted la tenía abierta. No se timbró; elija el cliente de "
                          "la nota y vuelva a timbrar.");
  if (mostrado && existe &&
      (mostrado->Id() != idCliente || mostrado->Cliente() != guardado.Cliente() || mostrado->RFC() != guardado.RFC()))
    return QStringLiteral("Otro usuario modificó el cliente de esta nota de venta mientras usted la tenía abierta. "
                          "No se timbró; revise los datos del cliente que se muestran y vuelva a timbrar si son "
                          "correctos.");
  if (!existe)
    return QStringLiteral("El cliente de esta nota de venta ya no existe. No se timbró; elija el cliente de la nota "
                          "y vuelva a timbrar.");
  if (guardado.RFC().trimmed().isEmpty())
    return QStringLiteral("El cliente ") + NombreDelCliente(guardado) +
           QStringLiteral(" no tiene RFC, y sin él no se puede timbrar. No se timbró; capture su RFC en Clientes y "
                          "vuelva a timbrar.");
  return {};
}

// The receiver of the stored note `idVenta` as it is now (no window shows it).
QString CambioDelReceptor(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return {};  // the journal tells a note that is gone
  return CambioDelReceptor(v.Id_Cliente(), nullptr);
}

}  // namespace

void RegistrarTimbradoDeVentas() { RegistrarClaseDeTimbrado(std::make_unique<FacturaDeVenta>()); }

qint32 SiguienteFolioFactura(const QString& serie, qint32 idVenta) { return SiguienteFolio(Clase(), serie, idVenta); }

bool ValidarTimbrado(qint32 idVenta) { return Validar(idVenta, nullptr); }

ResultadoTimbrado TimbrarVenta(qint32 idVenta) {
  if (TimbradoEnCurso()) return ResultadoTimbrado::NoAplicable;
  const ClaseDeTimbrado& clase = Clase();
  if (!clase.Timbrable(idVenta)) return ResultadoTimbrado::NoAplicable;
  ComoLoMuestra ahora;
  ahora.cambio = [idVenta] { return CambioDelReceptor(idVenta); };
  const auto confirmar = [idVenta] {
    if (const QString cambio = CambioDelReceptor(idVenta); !cambio.isEmpty()) {
      MsgExclamacion(cambio, TituloSistema);
      return false;
    }
    return ValidarTimbrado(idVenta);
  };
  return TimbrarDocumento(clase, idVenta, confirmar, ahora);
}

ResultadoTimbrado TimbrarVenta(const Ventas& leida, const std::vector<Ventas_Detalles>& lineas,
                               const Clientes& receptor) {
  const qint32 id = leida.Id();
  if (id <= 0 || TimbradoEnCurso()) return ResultadoTimbrado::NoAplicable;
  const ClaseDeTimbrado& clase = Clase();
  // Deleted or stamped by another computer: said once, not passed over in silence.
  if (!clase.Timbrable(id)) {
    if (const QString cambio = CambioDeLaNota(leida, lineas); !cambio.isEmpty()) MsgExclamacion(cambio, TituloSistema);
    return ResultadoTimbrado::NoAplicable;
  }
  ComoLoMuestra ventana;
  bool devuelta = false;
  // The note first: a note now of another customer is told as a changed note.
  const auto cambioDeLoMostrado = [&leida, &lineas, &receptor, &devuelta] {
    const QString nota = CambioDeLaNota(leida, lineas, devuelta);
    return nota.isEmpty() ? CambioDelReceptor(leida.Id_Cliente(), &receptor) : nota;
  };
  ventana.cambio = cambioDeLoMostrado;
  ventana.devuelto = [&devuelta] { devuelta = true; };
  // Asked first before the question, so that nobody confirms a note that is gone; the check that
  // counts is the journal's, where the folio is taken.
  const auto confirmar = [&] {
    if (const QString cambio = cambioDeLoMostrado(); !cambio.isEmpty()) {
      MsgExclamacion(cambio, TituloSistema);
      return false;
    }
    return Validar(id, &lineas, &ventana.serie, &ventana.folio);
  };
  return TimbrarDocumento(clase, id, confirmar, ventana);
}
