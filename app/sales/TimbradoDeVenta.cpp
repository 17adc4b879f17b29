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

}  // namespace

void RegistrarTimbradoDeVentas() { RegistrarClaseDeTimbrado(std::make_unique<FacturaDeVenta>()); }

qint32 SiguienteFolioFactura(const QString& serie, qint32 idVenta) { return SiguienteFolio(Clase(), serie, idVenta); }

bool ValidarTimbrado(qint32 idVenta) {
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
    Ventas v;
    std::vector<LineaVenta> lineas;
    if (v.Cargar(idVenta))
      for (const Ventas_Detalles& d : v.Lineas()) lineas.push_back(LineaVenta::DeDetalle(d));
    if (const std::optional<QString> sinClaves = ReglasVenta::ConceptoSinClaves(lineas)) {
      MsgInformacion(*sinClaves, QStringLiteral("No se puede timbrar"));
      return false;
    }
  }
  Folios f;
  f.Cargar(1);
  const qint32 folio = SiguienteFolioFactura(f.SerieFactura(), idVenta);
  if (!MsgPregunta(QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura ") + f.SerieFactura() +
                       Folio8(folio) + QStringLiteral(" ?"),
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


ResultadoTimbrado TimbrarVenta(qint32 idVenta) {
  if (TimbradoEnCurso()) return ResultadoTimbrado::NoAplicable;
  const ClaseDeTimbrado& clase = Clase();
  if (!clase.Timbrable(idVenta)) return ResultadoTimbrado::NoAplicable;
  return TimbrarDocumento(clase, idVenta, [idVenta] { return ValidarTimbrado(idVenta); });
}
