#include "collections/TimbradoDeNotaDeCredito.h"

#include "collections/ImportesNotaDeCredito.h"
#include "collections/ImpresionNotaDeCredito.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "issuing/CFDI.h"
#include "records/ImportesGuardados.h"
#include "records/IntentosDeTimbrado.h"
#include "issuing/MonedaCFDI.h"
#include "issuing/QR_Code.h"
#include "issuing/Timbre.h"
#include "issuing/TrabajosCFDI.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <QFile>

namespace {

using namespace NotasDeCredito;

const QString kBorrador = QStringLiteral("BORRADOR");
const QString kCRLF = QStringLiteral("\r\n");

void Informar(const QString& texto) { MsgInformacion(texto, TituloSistema); }

class NotaDeCredito final : public ClaseDeTimbrado {
public:
  QString Tipo() const override { return QString::fromLatin1(kTipoNotaDeCredito); }
  QString Nombre(const IntentosDeTimbrado& i) const override {
    return QStringLiteral("la nota de crédito ") + i.Serie().trimmed() + ImpresionNotaDeCredito::Folio8(i.Folio());
  }
  QString TextoDeError() const override { return QStringLiteral("Hubo un error al TIMBRAR"); }
  QString NombreDeJob() const override { return QStringLiteral("nota_credito_temp.ini"); }
  QString TrasDescartar() const override { return QStringLiteral("; revise los datos y genere la nota de nuevo"); }

  // No message announces a stamped note: the view opens on it.
  QString MensajeDeExito() const override { return {}; }
  Aviso FallaDeGeneracion(const QString& error, const QString& errorExt) const override {
    return {Mensajes::Icono::Critico, TituloSistema,
            QStringLiteral("Hubo un error AL SELLAR ") + kCRLF + kCRLF + error + kCRLF + kCRLF + errorExt};
  }
  Aviso FallaDeTimbrado(const QString& error, const QString& errorExt) const override {
    return {Mensajes::Icono::Critico, TituloSistema, TextoDeError() + kCRLF + kCRLF + error + kCRLF + kCRLF + errorExt};
  }

  bool Timbrable(qint32 id) const override {
    Notas_de_Creditos n;
    return n.Cargar(id) && (n.Status() == kBorrador || n.Status() == QLatin1String(kPendiente));
  }
  QString SerieNueva() const override {
    Folios f;
    f.Cargar(1);
    return f.SerieNotaCredito();
  }
  qint64 UltimoFolio(const QString& serie) const override {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT MAX(m) FROM (SELECT COALESCE(UltimoFolioNotaCredito, 0) AS m FROM Folios WHERE Id = 1 "
                       "UNION ALL SELECT COALESCE(MAX(Folio), 0) FROM Notas_de_Creditos WHERE Status IN (?, ?) AND "
                       "TRIM(COALESCE(Serie, '')) = ?)"),
        {QString::fromLatin1(kActivo), QString::fromLatin1(kCancelado), serie.trimmed()});
    return r.Filas() > 0 ? r.Campo(0, 0).Entero() : 0;
  }
  QString RutaXML(const QString& serie, qint32 folio) const override {
    return ImpresionNotaDeCredito::NombreArchivo(CarpetaComprobantes, serie, folio, QStringLiteral(".xml"));
  }
  QString ClaveLlave() const override {
    Folios f;
    f.Cargar(1);
    return f.Clave();
  }

  // The checks that must hold when the note takes its folio, read in the attempt's transaction:
  // another note of the same invoice is either counted here or waits for this one.
  QString Preparar(IntentosDeTimbrado& intento) const override {
    Notas_de_Creditos n;
    if (!n.Cargar(intento.Id_Documento()) || n.Status() != kBorrador) return {};
    Ventas v;
    if (!v.Cargar(n.Id_Venta()) || v.Comprobante().trimmed() != QStringLiteral("FACTURA") ||
        v.Status().trimmed() != QLatin1String(kActivo) || v.UUID().trimmed().isEmpty()) {
      Informar(QStringLiteral("La factura elegida no es una factura timbrada y activa."));
      return {};
    }
    const MonedaCFDI moneda = MonedaDeVenta(v.moneda(), v.cotizacion());
    if (!moneda.Valida()) {
      Informar(moneda.error);
      return {};
    }
    const std::optional<Importes> importes = DividirTotal(n.Total(), n.Alicuota());
    if (!importes) {
      Informar(QStringLiteral("El total ingresado para la nota de crédito no es válido."));
      return {};
    }
    if (n.Total() <= Moneda()) {
      Informar(QStringLiteral("El total de la nota de crédito debe ser mayor que cero."));
      return {};
    }
    const Moneda saldo = SaldoParaNotas(n.Id_Venta());
    if (n.Total() > saldo) {
      Informar(QStringLiteral("El importe de la nota de crédito no puede superar los ") +
            ImpresionNotaDeCredito::ComoMoneda(saldo));
      return {};
    }
    n.setSubTotal(importes->subTotal);
    n.setIVA(importes->iva);
    n.setSerie(intento.Serie());
    n.setFolio(intento.Folio());
    n.setStatus(QString::fromLatin1(kPendiente));
    if (!n.Grabar()) return {};
    const QString texto = ArmarIniNotaDeCredito(n.Id());
    n.setArchivo_txt(texto);
    if (texto.isEmpty() || !n.Grabar()) return {};
    return texto;
  }
  QString TextoDeJob(const IntentosDeTimbrado& intento) const override {
    Notas_de_Creditos n;
    return n.Cargar(intento.Id_Documento()) ? n.Archivo_txt() : QString();
  }
  bool GuardarSello(const IntentosDeTimbrado& intento, const QString& sello, const QString& cadena) const override {
    Notas_de_Creditos n;
    if (!n.Cargar(intento.Id_Documento())) return false;
    n.setSello_Emisor(sello);
    n.setCadena_Emisor(cadena);
    return n.Grabar();
  }
  QString SelloEmisor(const IntentosDeTimbrado& intento) const override {
    Notas_de_Creditos n;
    return n.Cargar(intento.Id_Documento()) ? n.Sello_Emisor() : QString();
  }
  bool GuardarTimbre(const IntentosDeTimbrado& intento, const ResultadoPAC& r) const override {
    Notas_de_Creditos n;
    if (!n.Cargar(intento.Id_Documento()) || n.Status() != QLatin1String(kPendiente)) return false;
    n.setCadena_Pac(r.cadenaPac);
    n.setSello_Pac(r.selloPac);
    n.setUUID(ExtraerUUID(r.cadenaPac));
    n.setFecha_Timbrado(ExtraerFechaTimbrado(r.cadenaPac));
    n.setNumCertificadoSAT(ExtraerNumCertificadoSAT(r.cadenaPac));
    n.setStatus(QString::fromLatin1(kActivo));
    if (!n.Grabar() || !GestorBD->GrabarBlob(QStringLiteral("Notas_de_Creditos"), QStringLiteral("Archivo_XML"), n.Id(),
                                             ArchivosGuardados::ConFinDeArchivo(r.xml)))
      return false;
    // The invoice's credited total is the sum of its active notes, never adjusted by steps.
    if (!GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Total_NC = (SELECT COALESCE(SUM(Total), 0) FROM "
                                              "Notas_de_Creditos WHERE Id_Venta = ?1 AND Status = ?2) WHERE Id = ?1"),
                               {static_cast<qint64>(n.Id_Venta()), QString::fromLatin1(kActivo)}))
      return false;
    if (!GestorBD->EjecutarSQL(QStringLiteral("UPDATE Folios SET UltimoFolioNotaCredito = "
                                              "MAX(COALESCE(UltimoFolioNotaCredito, 0), ?) WHERE Id = 1"),
                               {static_cast<qint64>(intento.Folio())}))
      return false;
    // The QR picture can be made again from the stored note: its failure is shown, not fatal.
    const QString qr = GenerarQRNotaCredito(n.Id());
    if (!qr.isEmpty()) {
      n.GrabarArchivoQrCode(qr);
      QFile::remove(qr);
    }
    return true;
  }
  // The note goes: nothing of it was stamped, and its folio is free again.
  bool Devolver(const IntentosDeTimbrado& intento) const override {
    return GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Notas_de_Creditos WHERE Id = ? AND Status IN (?, ?)"),
                                 {static_cast<qint64>(intento.Id_Documento()), QString::fromLatin1(kPendiente), kBorrador});
  }
  // The note is a draft again, its amounts checked anew when it takes its next folio; this process
  // holds the draft until then.
  bool Reabrir(const IntentosDeTimbrado& intento) const override {
    return GestorBD->EjecutarSQL(QStringLiteral("UPDATE Notas_de_Creditos SET Status = ?, Archivo_TXT = ? WHERE Id = ? "
                                                "AND Status = ? AND TRIM(COALESCE(Serie, '')) = TRIM(?) AND Folio = ?"),
                                 {kBorrador, IntentosDeTimbrado::DuenoDeEsteProceso(),
                                  static_cast<qint64>(intento.Id_Documento()), QString::fromLatin1(kPendiente),
                                  intento.Serie(), static_cast<qint64>(intento.Folio())}) &&
           GestorBD->FilasCambiadas() == 1;
  }
  bool TomaOtroFolio() const override { return true; }
  // The note goes with its row: a discard is always told.
  bool DevolverQuitaLaFila() const override { return true; }
  QString JobDeDescarga(const IntentosDeTimbrado& intento) const override {
    return GrabarIniRecuperarNotaDeCredito(intento.Id_Documento(),
                                           ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("Recuperacion_NC.xml")));
  }
};

const ClaseDeTimbrado& Clase() {
  if (const ClaseDeTimbrado* c = ClaseDeTimbradoRegistrada(QString::fromLatin1(kTipoNotaDeCredito))) return *c;
  RegistrarTimbradoDeNotasDeCredito();
  return *ClaseDeTimbradoRegistrada(QString::fromLatin1(kTipoNotaDeCredito));
}

bool ValidarCarpeta() {
  if (ExisteArchivo(CarpetaComprobantes)) return true;
  MsgInformacion(QStringLiteral("No se encontró la carpeta para almacenar los archivos XMLs timbrados") +
                     CarpetaComprobantes +
                     QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS PARA "
                                    "XMLs Y PDFs'"),
                 QStringLiteral("Error de configuración"));
  return false;
}

// The invoice's notes whose stamping is pending and that no running process works on.
std::vector<qint32> PendientesDeFactura(qint32 idVenta) {
  std::vector<qint32> ids;
  {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Id FROM Notas_de_Creditos WHERE Id_Venta = ? AND Status = ? ORDER BY Id"),
        {static_cast<qint64>(idVenta), QString::fromLatin1(kPendiente)});
    for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  }
  std::erase_if(ids, [](qint32 id) { return PendienteDeDocumento(QString::fromLatin1(kTipoNotaDeCredito), id).enCurso; });
  return ids;
}

// Where a note stands after its settlement.
ResultadoTimbrado Desenlace(qint32 idNota) {
  Notas_de_Creditos n;
  if (!n.Cargar(idNota) || n.Status() == kBorrador) return ResultadoTimbrado::NoTimbrada;  // given back
  if (n.Status() == QLatin1String(kPendiente)) return ResultadoTimbrado::Pendiente;
  return ResultadoTimbrado::Timbrada;
}

// The box's text when the invoice, its balance or another record the note takes values from is
// no longer as the window shows it.
QString CambioDeLoMostrado(const FacturaMostrada& factura, const NotaMostrada& mostrada) {
  const std::optional<Moneda> saldo =
      factura.saldo && factura.id > 0 ? std::optional<Moneda>(SaldoParaNotas(factura.id)) : std::nullopt;
  if (QString cambio = CambioDeFactura(factura, kNotaDeLaFactura, saldo); !cambio.isEmpty()) return cambio;
  return CambioDeNotaMostrada(mostrada);
}

void AvisarDescartada() {
  Informar(QStringLiteral("El PAC no timbró la nota de crédito que estaba pendiente; se descartó y su folio quedó "
                          "libre. Revise los datos y genere la nota de nuevo."));
}

} // namespace

void RegistrarTimbradoDeNotasDeCredito() { RegistrarClaseDeTimbrado(std::make_unique<NotaDeCredito>()); }

ResultadoTimbrado ReintentarNotaDeCredito(qint32 idNota, const NotaMostrada& mostrada, const FacturaMostrada& factura) {
  if (TimbradoEnCurso()) return ResultadoTimbrado::NoAplicable;
  Notas_de_Creditos n;
  // Settled elsewhere (another clerk's press, a start): its outcome is what this press shows.
  if (!n.Cargar(idNota)) {
    AvisarDescartada();
    return ResultadoTimbrado::NoTimbrada;
  }
  if (n.Status() == kBorrador) return ResultadoTimbrado::NoAplicable;
  if (n.Status() != QLatin1String(kPendiente)) return ResultadoTimbrado::Timbrada;
  // Built again only under another folio, while the note itself no longer counts against the
  // balance: the invoice's stored columns are compared, not the balance shown.
  FacturaMostrada columnas = factura;
  columnas.saldo.reset();
  ComoLoMuestra ventana;
  ventana.cambio = [&] { return CambioDeLoMostrado(columnas, mostrada); };
  const ResultadoTimbrado r = TimbrarDocumento(Clase(), idNota, &ValidarCarpeta, ventana);
  // The journal may have settled the note before its own road (a stamp found by its download).
  const ResultadoTimbrado d = Desenlace(idNota);
  if (d == ResultadoTimbrado::NoTimbrada) {
    // Made a draft again to take another folio, and stopped before it took one: it goes, as a
    // draft that never took a folio does.
    Conexion c(*GestorBD);
    GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Notas_de_Creditos WHERE Id = ? AND Status = ?"),
                          {static_cast<qint64>(idNota), kBorrador});
  }
  if (d == ResultadoTimbrado::NoTimbrada && r != ResultadoTimbrado::NoTimbrada) AvisarDescartada();
  return d == ResultadoTimbrado::Pendiente && r == ResultadoTimbrado::NoAplicable ? r : d;
}

NotaPendiente NotaPendienteDeFactura(qint32 idVenta) {
  NotaPendiente p;
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Id FROM Notas_de_Creditos WHERE Id_Venta = ? AND Status = ? ORDER BY Id LIMIT 1"),
        {static_cast<qint64>(idVenta), QString::fromLatin1(kPendiente)});
  }
  if (r.Filas() == 0) return p;
  Notas_de_Creditos n;
  if (!n.Cargar(static_cast<qint32>(r.Campo(0, 0).Entero()))) return p;
  const EstadoPendiente e = PendienteDeDocumento(QString::fromLatin1(kTipoNotaDeCredito), n.Id());
  p.id = n.Id();
  p.serie = n.Serie().trimmed();
  p.folio = n.Folio();
  p.total = n.Total();
  p.enCurso = e.enCurso;
  return p;
}

EmisionNotaDeCredito TimbrarNotaDeCredito(const EntradaNotaDeCredito& e) {
  EmisionNotaDeCredito res;
  if (TimbradoEnCurso()) {
    res.resultado = ResultadoTimbrado::NoAplicable;
    return res;
  }
  // The invoice's notes another press left pending are settled on the way, as the start does;
  // the note entered here is issued only once none of them is pending and the balance still
  // allows it, and the clerk is told plainly when it is not.
  const QString propia = QStringLiteral("No se generó la nota de crédito por ") +
                         ImpresionNotaDeCredito::ComoMoneda(e.total) + QStringLiteral(" porque ");
  const std::vector<qint32> previas = PendientesDeFactura(e.idVenta);
  for (const qint32 id : previas) {
    RecuperarPendienteDe(Clase(), id);
    if (Desenlace(id) != ResultadoTimbrado::Pendiente) continue;
    Notas_de_Creditos p;
    p.Cargar(id);
    Informar(propia + QStringLiteral("la nota de crédito ") + p.Serie().trimmed() +
             ImpresionNotaDeCredito::Folio8(p.Folio()) +
             QStringLiteral(" de esta factura sigue sin confirmar con el PAC; use Timbrar para verificarla."));
    return res;
  }
  // Another user's payment, change or cancellation since the window read the invoice, the notes
  // settled just now included: said before the draft is stored. The check that counts is the one
  // where the folio is taken.
  if (const QString cambio = CambioDeLoMostrado(e.factura, e.mostrada); !cambio.isEmpty()) {
    MsgExclamacion(cambio, TituloSistema);
    return res;
  }
  // What the invoice admits is worked out from amounts that must all be numbers.
  if (const QString aviso = ImporteNoNumericoDeFactura(e.idVenta, QStringLiteral("No se generó la nota de crédito."));
      !aviso.isEmpty()) {
    MsgExclamacion(aviso, TituloSistema);
    return res;
  }
  if (const Moneda saldo = previas.empty() ? e.total : SaldoParaNotas(e.idVenta); e.total > saldo) {
    Informar(propia + QStringLiteral("lo que la factura admite en notas de crédito es ahora ") +
             ImpresionNotaDeCredito::ComoMoneda(saldo) + u'.');
    return res;
  }
  Notas_de_Creditos n;
  n.setId_Venta(e.idVenta);
  n.setFecha(Hoy());
  n.setAlicuota(e.alicuota);
  n.setTotal(e.total);
  n.setUso_Del_CFDI(QStringLiteral("G02"));
  n.setId_Tipo_Relacion(e.idTipoRelacion);
  n.setId_FormaDePago(e.idFormaDePago);
  n.setNotas(QStringLiteral("DESCUENTO"));
  n.setStatus(kBorrador);
  // Until the note takes its folio (and its job text), the draft names the process that issues
  // it: a start elsewhere leaves it alone while that process runs.
  n.setArchivo_txt(IntentosDeTimbrado::DuenoDeEsteProceso());
  if (!n.Grabar()) return res;
  const qint32 id = n.Id();
  ComoLoMuestra ventana;
  ventana.cambio = [&e] { return CambioDeLoMostrado(e.factura, e.mostrada); };
  res.resultado = TimbrarDocumento(Clase(), id, &ValidarCarpeta, ventana);
  if (res.resultado == ResultadoTimbrado::Timbrada || res.resultado == ResultadoTimbrado::Pendiente) {
    res.idNota = id;
  } else {
    // A draft that never took a folio leaves nothing behind.
    Conexion c(*GestorBD);
    GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Notas_de_Creditos WHERE Id = ? AND Status = ?"),
                          {static_cast<qint64>(id), kBorrador});
  }
  return res;
}

void DescartarBorradoresDeNotas() {
  struct Borrador {
    qint32 id = 0;
    QString dueno;
    Moneda total;
    QString factura;
  };
  std::vector<Borrador> borradores;
  {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT n.Id, COALESCE(n.Archivo_TXT, ''), n.Id_Venta FROM Notas_de_Creditos n WHERE n.Status = ? "
                       "ORDER BY n.Id"),
        {kBorrador});
    for (int i = 0; i < r.Filas(); ++i)
      borradores.push_back({static_cast<qint32>(r.Campo(i, 0).Entero()), r.Campo(i, 1).Texto(), Moneda(),
                            QString::number(r.Campo(i, 2).Entero())});
  }
  const QString esteProceso = IntentosDeTimbrado::DuenoDeEsteProceso();
  for (Borrador& b : borradores) {
    // Another running program is on its way to stamp it. This process issues no note before the
    // start is over: a draft it holds now was left by the start's own settling.
    if (b.dueno != esteProceso && IntentosDeTimbrado::DuenoVivo(b.dueno)) continue;
    Notas_de_Creditos n;
    if (!n.Cargar(b.id)) continue;
    b.total = n.Total();
    Ventas v;
    if (v.Cargar(n.Id_Venta()))
      b.factura = v.Serie().trimmed() + ImpresionNotaDeCredito::Folio8(static_cast<qint32>(v.Folio()));
    bool borrada = false;
    {
      Conexion c(*GestorBD);
      borrada = GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Notas_de_Creditos WHERE Id = ? AND Status = ? AND "
                                                     "COALESCE(Archivo_TXT, '') = ?"),
                                      {static_cast<qint64>(b.id), kBorrador, b.dueno}) &&
                GestorBD->FilasCambiadas() == 1;
    }
    // Told once the write is over: nothing stays locked while the box is open.
    if (borrada)
      Informar(QStringLiteral("La nota de crédito por ") + ImpresionNotaDeCredito::ComoMoneda(b.total) +
               QStringLiteral(" de la factura ") + b.factura +
               QStringLiteral(" no se timbró: el programa terminó antes de timbrarla. Se descartó; revise los datos y "
                              "genere la nota de nuevo."));
  }
}
