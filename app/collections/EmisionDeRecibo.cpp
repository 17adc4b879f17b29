#include "collections/EmisionDeRecibo.h"

#include "collections/ConsultasRecibo.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "masterdata/DatosDelEmisor.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/Reloj.h"
#include "core/Regional.h"
#include "issuing/CFDI.h"
#include "issuing/DiarioDeTimbrado.h"
#include "issuing/FormasNumericas.h"
#include "records/IntentosDeTimbrado.h"
#include "issuing/Timbre.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/ImportesGuardados.h"
#include "records/Recibos.h"
#include "records/Ventas.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const kTipoPago = Recibos::kTipoDeTimbrado;
const char* const kTipoSustituto = Recibos::kTipoDeTimbradoSustituto;
bool g_enCurso = false;
const QString kDosLineas = QStringLiteral("\r\n\r\n");

// A payment receipt as the journal stamps it: the row is a Recibos row stored beforehand with
// its payment; the counter Folios.UltimoFolioComplementoPago; a clear failure deletes the row.
// The substitute takes the cancelled receipt's series and folio (stored in its row when it was
// created) and its own file, and moves the invoice by recomputing it from the active receipts.
class ReciboDePago : public ClaseDeTimbrado {
public:
  explicit ReciboDePago(bool sustituto) : sustituto_(sustituto) {}

  QString Tipo() const override { return QString::fromLatin1(sustituto_ ? kTipoSustituto : kTipoPago); }
  QString Contador() const override { return QString::fromLatin1(kTipoPago); }
  QString Nombre(const IntentosDeTimbrado& i) const override {
    return (sustituto_ ? QStringLiteral("el recibo de pago de sustitución ") : QStringLiteral("el recibo de pago ")) +
           i.Serie().trimmed() + FormasNumericas::FolioOchoDigitos(i.Folio());
  }
  QString TextoDeError() const override { return QStringLiteral("Error al timbrar"); }
  Aviso FallaDeGeneracion(const QString& error, const QString& errorExt) const override {
    return {Mensajes::Icono::Critico, TituloSistema,
            QStringLiteral("Error al crear archivo XML ") + kDosLineas + error + kDosLineas + errorExt};
  }
  Aviso FallaDeTimbrado(const QString& error, const QString& errorExt) const override {
    return {Mensajes::Icono::Critico, TituloSistema, TextoDeError() + kDosLineas + error + kDosLineas + errorExt};
  }
  QString NombreDeJob() const override { return QStringLiteral("recibo.ini"); }
  // The start's receipt pass sends a pending receipt again.
  bool SeReenviaAlIniciar() const override { return true; }
  QString TrasDescartar() const override { return QStringLiteral("; revise los datos del pago y genere el recibo de nuevo"); }
  // The receipt's own success text is the one message a stamped receipt gets, wherever it was
  // stamped (issue, substitute, settling at start).
  QString MensajeDeExito() const override {
    return sustituto_ ? QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")
                      : QStringLiteral("Recibo de pago timbrado con éxito.");
  }

  bool Timbrable(qint32 id) const override {
    Recibos r;
    return r.Cargar(id) && r.UUID().isEmpty() && r.Status() == QStringLiteral("ACTIVO") &&
           (r.TipoRelacion() == QStringLiteral("04")) == sustituto_;
  }
  QString SerieNueva() const override {
    Folios f;
    f.Cargar(1);
    return f.SerieComplementoPago();
  }
  qint64 UltimoFolio(const QString& serie) const override {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT MAX(m) FROM (SELECT COALESCE(UltimoFolioComplementoPago, 0) AS m FROM Folios WHERE Id = 1 "
                       "UNION ALL SELECT COALESCE(MAX(CAST(Folio AS INTEGER)), 0) FROM Recibos WHERE COALESCE(UUID, '') <> '' "
                       "AND TRIM(COALESCE(Serie, '')) = ?)"),
        {serie.trimmed()});
    return r.Filas() > 0 ? r.Campo(0, 0).Entero() : 0;
  }
  QString RutaXML(const QString& serie, qint32 folio) const override {
    return RutaXMLRecibo(serie, QString::number(folio));
  }
  QString ClaveLlave() const override {
    Folios f;
    f.Cargar(1);
    return f.Clave();
  }

  QString Preparar(IntentosDeTimbrado& intento) const override {
    Recibos r;
    if (!r.Cargar(intento.Id_Documento())) return {};
    if (sustituto_) {
      // The cancelled receipt's series and folio, as stored with the substitute; its job text too.
      intento.setSerie(r.Serie());
      intento.setFolio(r.Folio().trimmed().toInt());
      return r.Archivo_txt();
    }
    r.setSerie(intento.Serie());
    r.setFolio(QString::number(intento.Folio()));
    if (!r.Grabar()) return {};
    r.setArchivo_txt(ArmarIniRecibo(r.Id()));
    if (r.Archivo_txt().isEmpty() || !r.Grabar()) return {};
    return r.Archivo_txt();
  }
  QString TextoDeJob(const IntentosDeTimbrado& intento) const override {
    Recibos r;
    return r.Cargar(intento.Id_Documento()) ? r.Archivo_txt() : QString();
  }
  bool GuardarSello(const IntentosDeTimbrado& intento, const QString& sello, const QString& cadena) const override {
    Recibos r;
    if (!r.Cargar(intento.Id_Documento())) return false;
    r.setCadenaEmisor(cadena);
    r.setSellorEmisor(sello);
    return r.Grabar();
  }
  QString SelloEmisor(const IntentosDeTimbrado& intento) const override {
    Recibos r;
    return r.Cargar(intento.Id_Documento()) ? r.SellorEmisor() : QString();
  }
  // The stamp, and the invoice's balance moved once: by the amount (Saldo never below 0) for a
  // receipt, recomputed from the active receipts for a substitute.
  bool GuardarTimbre(const IntentosDeTimbrado& intento, const ResultadoPAC& p) const override {
    Recibos r;
    if (!r.Cargar(intento.Id_Documento()) || !r.UUID().isEmpty()) return false;
    r.setUso_Del_CFDI(QStringLiteral("P01"));
    r.setCadenaPAC(p.cadenaPac);
    r.setSelloPAC(p.selloPac);
    r.setUUID(ExtraerUUID(p.cadenaPac));
    r.setFechaTimbrado(ExtraerFechaTimbrado(p.cadenaPac));
    r.setNumCertificadoSAT(ExtraerNumCertificadoSAT(p.cadenaPac));
    r.setStatus(QStringLiteral("ACTIVO"));
    if (r.UUID().isEmpty() || !r.Grabar()) return false;
    if (!GestorBD->GrabarBlob(QStringLiteral("Recibos"), QStringLiteral("Archivo_XML"), r.Id(),
                              ArchivosGuardados::ConFinDeArchivo(p.xml)))
      return false;
    const qint64 idVenta = r.Id_Factura();
    if (sustituto_) return ConsultasRecibo::RecalcularPagosFactura(idVenta);
    return GestorBD->EjecutarSQL(QStringLiteral("UPDATE Ventas SET Pagado = COALESCE(Pagado, 0) + ?1, Saldo = "
                                                "MAX(COALESCE(Saldo, 0) - ?1, 0) WHERE Id = ?2"),
                                 {r.ImpPagado().Diezmilesimos(), idVenta}) &&
           GestorBD->EjecutarSQL(QStringLiteral("UPDATE Folios SET UltimoFolioComplementoPago = "
                                                "MAX(COALESCE(UltimoFolioComplementoPago, 0), ?) WHERE Id = 1"),
                                 {static_cast<qint64>(intento.Folio())});
  }
  bool Devolver(const IntentosDeTimbrado& intento) const override {
    return GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Recibos WHERE Id = ? AND COALESCE(UUID, '') = ''"),
                                 {static_cast<qint64>(intento.Id_Documento())});
  }
  // The receipt stays as stored with its payment; Preparar gives it its next folio. A substitute's
  // folio is the cancelled receipt's.
  bool Reabrir(const IntentosDeTimbrado& intento) const override {
    Recibos r;
    return !sustituto_ && r.Cargar(intento.Id_Documento()) && r.UUID().isEmpty();
  }
  bool TomaOtroFolio() const override { return !sustituto_; }
  // The payment goes with the row: a discard is always told.
  bool DevolverQuitaLaFila() const override { return true; }
  QString JobDeDescarga(const IntentosDeTimbrado&) const override {
    const QString nombre = QStringLiteral("RecuperaRecibo.ini");
    const QString texto = QStringLiteral("[Parametros]\r\nXMLDestino=\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=") +
                          ServicioDeTimbrado() + QStringLiteral("\r\nRFC=") +
                          RfcEmpresa().trimmed() + QStringLiteral("\r\nTransaccionID=0\r\nUUID=\r\n");
    return GrabarArchivoIni(texto, nombre) ? RutaArchivoIni(nombre) : QString();
  }

private:
  bool sustituto_;
};

const ClaseDeTimbrado& Clase(bool sustituto) {
  const QString tipo = QString::fromLatin1(sustituto ? kTipoSustituto : kTipoPago);
  if (const ClaseDeTimbrado* c = ClaseDeTimbradoRegistrada(tipo)) return *c;
  RegistrarTimbradoDeRecibos();
  return *ClaseDeTimbradoRegistrada(tipo);
}

ResultadoRecibo DesdeJournal(ResultadoTimbrado r) {
  switch (r) {
  case ResultadoTimbrado::Timbrada: return ResultadoRecibo::Timbrado;
  case ResultadoTimbrado::Pendiente: return ResultadoRecibo::Pendiente;
  case ResultadoTimbrado::NoAplicable: return ResultadoRecibo::NoAplicable;
  case ResultadoTimbrado::NoTimbrada: break;
  }
  return ResultadoRecibo::NoTimbrado;
}

bool EsSustituto(const Recibos& r) { return r.TipoRelacion() == QStringLiteral("04"); }

// The row's journal attempt still open (prepared or sent), of either kind.
bool ConIntentoAbierto(qint32 id) {
  return IntentosDeTimbrado::PendienteDe(QString::fromLatin1(kTipoPago), id) > 0 ||
         IntentosDeTimbrado::PendienteDe(QString::fromLatin1(kTipoSustituto), id) > 0;
}

// What the journal holds of a receipt row, either kind: no attempt at all (stored, and a crash
// came before its stamping began), an open one, or only closed ones while the row stays without a
// stamp: the journal reopened it, to be stamped under another folio (ReciboDePago::Reabrir).
enum class Rastro { Ninguno, Abierto, Reabierto, Timbrado };
Rastro RastroEnElDiario(qint32 id) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo IN (?, ?) AND Id_Documento = ?"),
      {QString::fromLatin1(kTipoPago), QString::fromLatin1(kTipoSustituto), static_cast<qint64>(id)});
  // An unreadable journal never lets a row go.
  if (!r.Abierto()) return Rastro::Abierto;
  if (r.Filas() == 0) return Rastro::Ninguno;
  Rastro rastro = Rastro::Reabierto;
  for (int i = 0; i < r.Filas(); ++i) {
    const QString estado = r.Campo(i, 0).Texto();
    if (estado == QLatin1String(IntentosDeTimbrado::kPreparado) || estado == QLatin1String(IntentosDeTimbrado::kEnviado))
      return Rastro::Abierto;
    // A stamp stored in the journal and not in the row is nobody's to stamp again.
    if (estado == QLatin1String(IntentosDeTimbrado::kTimbrado)) rastro = Rastro::Timbrado;
  }
  return rastro;
}
bool Reabierto(qint32 id) { return RastroEnElDiario(id) == Rastro::Reabierto; }

// Receipt rows without UUID: stored for an issue that has not finished.
std::vector<qint32> SinTimbre() {
  std::vector<qint32> ids;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM Recibos WHERE status = 'ACTIVO' AND COALESCE(UUID, '') = '' ORDER BY Id"));
  for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  return ids;
}

// The invoice's receipts whose stamping is open and that no running program works on.
std::vector<qint32> PendientesDeFactura(qint32 idVenta) {
  std::vector<qint32> ids;
  {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT Id FROM Recibos WHERE Id_Factura = ? AND status = 'ACTIVO' AND COALESCE(UUID, '') = '' "
                       "ORDER BY Id"),
        {static_cast<qint64>(idVenta)});
    for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  }
  std::erase_if(ids, [](qint32 id) {
    for (const char* tipo : {kTipoPago, kTipoSustituto}) {
      const EstadoPendiente e = PendienteDeDocumento(QString::fromLatin1(tipo), id);
      if (e.intento != 0) return e.enCurso;
    }
    return !Reabierto(id);
  });
  return ids;
}

using recibos_detalle::Desenlace;

const QString kDescartado = QStringLiteral(
    "El PAC no timbró el recibo de pago que estaba pendiente; se descartó y su folio quedó libre. Revise los datos del "
    "pago y genere el recibo de nuevo.");

void Borrar(qint32 id) {
  Conexion c(*GestorBD);
  GestorBD->EjecutarSQL(QStringLiteral("DELETE FROM Recibos WHERE Id = ? AND COALESCE(UUID, '') = ''"),
                        {static_cast<qint64>(id)});
}

// Under the lock: rows a crash left before their stamping began go (their amounts count nowhere),
// each told in a box. A row the journal ever took up stays: it may have reached a provider, or it
// was reopened to be stamped under another folio.
void BorrarNoEnviados() {
  for (const qint32 id : SinTimbre()) {
    if (RastroEnElDiario(id) != Rastro::Ninguno) continue;
    Recibos r;
    if (!r.Cargar(id)) continue;
    Ventas v;
    const QString factura = v.Cargar(r.Id_Factura()) ? v.Serie().trimmed() + FormasNumericas::FolioOchoDigitos(static_cast<qint32>(v.Folio()))
                                                     : QString::number(r.Id_Factura());
    Borrar(id);
    Recibos despues;
    if (despues.Cargar(id)) continue;
    MsgInformacion((EsSustituto(r) ? QStringLiteral("El recibo de pago de sustitución ")
                                   : QStringLiteral("El recibo de pago ")) +
                       QStringLiteral("por ") + Regional::FormatoMoneda(r.ImpPagado(), 2) +
                       QStringLiteral(" de la factura ") + factura +
                       QStringLiteral(" no se envió al PAC: el programa terminó antes de timbrarlo. Se descartó; revise "
                                      "los datos del pago y genere el recibo de nuevo."),
                   TituloSistema);
  }
}

// Under the lock: rows a crash left before their stamping began go; rows whose sealed document
// was sent are sent again (the journal settles them from the file or the provider first).
int Recuperar(bool avisar) {
  int pendientes = 0;
  BorrarNoEnviados();
  for (const qint32 id : SinTimbre()) {
    Recibos r;
    if (!r.Cargar(id)) continue;
    // Another running program (a clerk here, or on another computer sharing the database) is
    // stamping it: it is that program's to finish. A stamp the journal holds and the row lacks is
    // never stamped again.
    if (ReciboPendienteDe(id).enCurso || RastroEnElDiario(id) == Rastro::Timbrado) {
      ++pendientes;
      continue;
    }
    const ResultadoTimbrado res = TimbrarDocumento(Clase(EsSustituto(r)), id, [avisar] { return true; });
    (void)avisar;
    if (res != ResultadoTimbrado::Timbrada) {
      Recibos despues;
      if (despues.Cargar(id) && despues.UUID().isEmpty()) ++pendientes;
    }
  }
  return pendientes;
}

} // namespace

namespace recibos_detalle {

namespace {
bool TomarSinEsperar(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}
} // namespace

EnCurso::EnCurso(Espera espera) {
  g_enCurso = true;
  if (RutaBD.isEmpty()) {
    tomado_ = true;
    return;
  }
  fd_ = ::open(QFile::encodeName(RutaBD + QStringLiteral("-recibos.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    tomado_ = true;  // without a lock file the database's own transactions still keep the amounts right
    return;
  }
  if (TomarSinEsperar(fd_)) {
    tomado_ = true;
    return;
  }
  if (espera == Espera::SinEspera) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // Another clerk is issuing: wait a bounded time with the busy pointer, the windows repainting.
  const bool conVentanas = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (conVentanas) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // Measured on the program's clock: a busy machine makes each turn longer, never the wait, and a
  // clock set back meanwhile adds nothing to it.
  QDateTime ultima = Ahora();
  qint64 transcurrido = 0;
  while (!tomado_ && transcurrido < kEsperaMaxima) {
    if (conVentanas) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    QThread::msleep(50);
    tomado_ = TomarSinEsperar(fd_);
    const QDateTime ahora = Ahora();
    transcurrido += qMax<qint64>(0, ultima.msecsTo(ahora));
    ultima = ahora;
  }
  if (conVentanas) QGuiApplication::restoreOverrideCursor();
  if (!tomado_) {
    ::close(fd_);
    fd_ = -1;
  }
}

EnCurso::~EnCurso() {
  if (fd_ >= 0) ::close(fd_);  // closing frees the lock
  g_enCurso = false;
}

QString TextoOtroUsuarioEmitiendo() {
  return QStringLiteral("Otro usuario está emitiendo un recibo de pago de esta base de datos. Intente de nuevo "
                        "cuando termine.");
}

// The receipt row from the payment, checked against the invoice as it stands now; its Id, 0 when
// it was not stored (the reason was told).
qint32 CrearRecibo(const PagoDeRecibo& pago) {
  QString aviso, cambio;
  const qint32 id = [&]() -> qint32 {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return 0;
    // The balance is worked out from amounts that must all be numbers.
    cambio = ImporteNoNumericoDeFactura(pago.idFactura, QStringLiteral("No se generó el recibo de pago."));
    if (!cambio.isEmpty()) return 0;
    // The receipt starts from the balance the window shows, or from none.
    cambio = CambioDeFactura(pago.factura, kReciboDeLaFactura, ConsultasRecibo::SaldoNeto(pago.idFactura, true));
    if (cambio.isEmpty()) cambio = CambioDeReciboMostrado(pago.mostrado, kReciboDeLaFactura);
    if (!cambio.isEmpty()) return 0;
    Ventas v;
    if (!v.Cargar(pago.idFactura) || v.Status() != QStringLiteral("ACTIVO") || v.UUID().trimmed().isEmpty()) {
      aviso = QStringLiteral("Debe seleccionar el comprobante original.");
      return 0;
    }
    // The CFDI writes cents: an amount in fractions of a cent would not add up there.
    if (pago.importe.Redondear(2, Moneda::Redondeo::MitadLejosDeCero) != pago.importe) {
      aviso = QStringLiteral("El importe del recibo no es un número válido.");
      return 0;
    }
    // The amount against the balance as it stands now, other receipts under way included.
    const Moneda saldo = ConsultasRecibo::SaldoNeto(pago.idFactura, true);
    if (pago.importe <= Moneda() || pago.importe > saldo) {
      aviso = QStringLiteral("El importe del recibo no puede ser mayor al saldo del comprobante original.");
      return 0;
    }
    const bool dolar = v.moneda() == QStringLiteral("DOLAR");
    Recibos recibo;
    recibo.setId_Factura(pago.idFactura);
    recibo.setComprobante(QStringLiteral("RECIBO DE PAGO"));
    recibo.setConcepto(pago.concepto);
    recibo.setFecha(QDateTime(pago.fecha, QTime(0, 0)));
    recibo.setStatus(QStringLiteral("ACTIVO"));
    recibo.setcotizacion(dolar ? v.cotizacion() : Moneda::DesdeEntero(1));
    recibo.setmoneda(dolar ? QStringLiteral("USD") : QStringLiteral("MXN"));
    recibo.setFormaDePago(pago.formaDePago);
    recibo.setImpPagado(pago.importe);
    recibo.setImpSaldoAnt(saldo);
    recibo.setImpSaldoInsoluto(saldo - pago.importe);
    recibo.setNomBancoOrdExt(pago.nomBancoOrdExt);
    recibo.setRfcEmisorCtaOrd(pago.rfcEmisorCtaOrd);
    recibo.setCtaOrdenante(pago.ctaOrdenante);
    recibo.setRfcEmisorCtaBen(pago.rfcEmisorCtaBen);
    recibo.setCtaBeneficiario(pago.ctaBeneficiario);
    recibo.setNumOperacion(pago.numOperacion);
    recibo.setNumParcialidad(ConsultasRecibo::SiguienteParcialidad(pago.idFactura));
    if (!recibo.Grabar() || !t.Confirmar()) return 0;
    return recibo.Id();
  }();
  // Told once the transaction is closed: nothing stays locked while the message is open.
  if (!cambio.isEmpty()) MsgExclamacion(cambio, TituloSistema);
  if (!aviso.isEmpty()) MsgInformacion(aviso, TituloSistema);
  return id;
}

ResultadoRecibo Timbrar(qint32 idRecibo, bool sustituto, const FacturaMostrada* factura,
                        const ReciboMostrado* mostrado) {
  ComoLoMuestra ventana;
  if (factura || mostrado)
    ventana.cambio = [factura, mostrado, idRecibo, sustituto] {
      const DocumentoDeLaFactura& documento = sustituto ? kSustitutoDeLaFactura : kReciboDeLaFactura;
      if (factura) {
        // This receipt's own row counts among those under way: its amount is not another's payment.
        Recibos propio;
        const Moneda importe = propio.Cargar(idRecibo) ? propio.ImpPagado() : Moneda();
        const QString cambio =
            CambioDeFactura(*factura, documento, ConsultasRecibo::SaldoNeto(factura->id, true) + importe);
        if (!cambio.isEmpty()) return cambio;
      }
      // The receiver's name and RFC are read where the folio is taken: checked there too.
      return mostrado ? CambioDeReciboMostrado(*mostrado, documento) : QString();
    };
  const ResultadoRecibo r = DesdeJournal(TimbrarDocumento(Clase(sustituto), idRecibo, {}, ventana));
  // The job goes whatever the outcome; a resend writes it again from the stored job text.
  BorrarArchivoIni(Clase(sustituto).NombreDeJob());
  // A row the journal never took up (refused before its attempt) is not left behind; a reopened one
  // stays for its next folio.
  Recibos despues;
  if (despues.Cargar(idRecibo) && despues.UUID().isEmpty() && RastroEnElDiario(idRecibo) == Rastro::Ninguno)
    Borrar(idRecibo);
  return r;
}

ResultadoRecibo Desenlace(qint32 id) {
  Recibos r;
  if (!r.Cargar(id)) return ResultadoRecibo::NoTimbrado;  // given back: nothing was stamped
  if (!r.UUID().isEmpty()) return ResultadoRecibo::Timbrado;
  return RastroEnElDiario(id) == Rastro::Ninguno ? ResultadoRecibo::NoTimbrado : ResultadoRecibo::Pendiente;
}

} // namespace recibos_detalle

void RegistrarTimbradoDeRecibos() {
  RegistrarClaseDeTimbrado(std::make_unique<ReciboDePago>(false));
  RegistrarClaseDeTimbrado(std::make_unique<ReciboDePago>(true));
}

bool EmisionDeReciboEnCurso() { return g_enCurso || TimbradoEnCurso(); }

int RecuperarRecibosPendientes(bool avisar) {
  if (EmisionDeReciboEnCurso() || SinTimbre().empty()) return static_cast<int>(SinTimbre().size());
  // At start nobody waits for another clerk's issue: its rows are that clerk's business.
  int pendientes = 0;
  {
    recibos_detalle::EnCurso enCurso(recibos_detalle::EnCurso::Espera::SinEspera);
    if (enCurso.Tomado()) return Recuperar(avisar);
    pendientes = static_cast<int>(SinTimbre().size());
  }
  // Another clerk is issuing receipts: the journal's pass left these to this one, which can't run
  // now. Each pending receipt no running program works on is told once, the lock released.
  if (avisar)
    for (const qint32 id : SinTimbre())
      if (const ReciboPendiente p = ReciboPendienteDe(id); p.id != 0 && !p.enCurso)
        MsgExclamacion(QStringLiteral("El timbrado ") + (p.sustituto ? QStringLiteral("del recibo de pago de sustitución ")
                                                                     : QStringLiteral("del recibo de pago ")) +
                           p.serie + FormasNumericas::FolioOchoDigitos(p.folio) +
                           QStringLiteral(" sigue sin confirmar con el PAC; otro usuario está emitiendo recibos de pago "
                                          "ahora, así que se verificará al volver a timbrarlo o al iniciar el sistema, "
                                          "y su folio queda reservado."),
                       TituloSistema);
  return pendientes;
}

qint32 SiguienteFolioRecibo(const QString& serie) { return SiguienteFolio(Clase(false), serie, 0); }

ReciboPendiente ReciboPendienteDeFactura(qint32 idVenta) {
  ReciboPendiente p;
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT Id FROM Recibos WHERE Id_Factura = ? AND status = 'ACTIVO' AND "
                                               "COALESCE(UUID, '') = '' ORDER BY Id"),
                                {static_cast<qint64>(idVenta)});
  }
  for (int i = 0; i < r.Filas(); ++i)
    if (p = ReciboPendienteDe(static_cast<qint32>(r.Campo(i, 0).Entero())); p.id != 0) return p;
  return p;
}

ReciboPendiente ReciboPendienteDe(qint32 idRecibo) {
  ReciboPendiente p;
  // Reopened: pending under the folio its next stamping takes.
  if (Reabierto(idRecibo)) {
    Recibos recibo;
    if (!recibo.Cargar(idRecibo) || !recibo.UUID().isEmpty()) return p;
    p.id = idRecibo;
    p.serie = Clase(false).SerieNueva().trimmed();
    p.folio = SiguienteFolio(Clase(false), p.serie, idRecibo);
    p.importe = recibo.ImpPagado();
    return p;
  }
  for (const bool sustituto : {false, true}) {
    const EstadoPendiente e = PendienteDeDocumento(QString::fromLatin1(sustituto ? kTipoSustituto : kTipoPago), idRecibo);
    if (e.intento == 0) continue;
    Recibos recibo;
    if (!recibo.Cargar(idRecibo)) break;
    p.id = idRecibo;
    p.serie = e.serie.trimmed();
    p.folio = e.folio;
    p.importe = recibo.ImpPagado();
    p.sustituto = sustituto;
    p.enCurso = e.enCurso;
    return p;
  }
  return p;
}

ResultadoRecibo TimbrarReciboPendiente(qint32 idRecibo, const ReciboMostrado* mostrado) {
  if (EmisionDeReciboEnCurso()) return ResultadoRecibo::NoAplicable;
  ResultadoRecibo res = ResultadoRecibo::NoTimbrado;
  bool dicho = false;  // the journal told the discard itself, with the provider's refusal
  {
    recibos_detalle::EnCurso enCurso;
    if (!enCurso.Tomado()) {
      MsgExclamacion(recibos_detalle::TextoOtroUsuarioEmitiendo(), TituloSistema);
      return ResultadoRecibo::NoAplicable;
    }
    Recibos r;
    if (r.Cargar(idRecibo)) {
      // Settled elsewhere (another clerk's press, a start): its outcome is what this press shows.
      if (!r.UUID().isEmpty()) return ResultadoRecibo::Timbrado;
      // Only a receipt whose stamping began is finished here (a reopened one under its next folio);
      // this never starts a new one.
      if (!ConIntentoAbierto(idRecibo) && !Reabierto(idRecibo)) return Desenlace(idRecibo);
      // Its payment form is the one stored with it, not the one the window now shows.
      ReciboMostrado comoSeMuestra;
      if (mostrado) {
        comoSeMuestra = *mostrado;
        comoSeMuestra.idFormaDePago = 0;
      }
      dicho = recibos_detalle::Timbrar(idRecibo, EsSustituto(r), nullptr,
                                       mostrado && mostrado->idVenta == r.Id_Factura() ? &comoSeMuestra : nullptr) ==
              ResultadoRecibo::NoTimbrado;
      res = Desenlace(idRecibo);
    }
  }
  // A stamp was announced by the journal; a discard found on the way is told once the lock is free.
  if (res == ResultadoRecibo::NoTimbrado && !dicho) MsgInformacion(kDescartado, TituloSistema);
  return res;
}

ResultadoRecibo EmitirRecibo(const PagoDeRecibo& pago, qint32* idRecibo) {
  if (EmisionDeReciboEnCurso()) return ResultadoRecibo::NoAplicable;
  recibos_detalle::EnCurso enCurso;
  if (!enCurso.Tomado()) {
    MsgExclamacion(recibos_detalle::TextoOtroUsuarioEmitiendo(), TituloSistema);
    return ResultadoRecibo::NoAplicable;
  }
  BorrarNoEnviados();
  // This invoice's receipts another press left pending are settled on the way, as the start
  // does; the payment typed here is issued only once none of them is pending and the balance
  // still allows it, and the clerk is told plainly when it is not.
  const QString propio = QStringLiteral("No se generó el recibo de pago por ") +
                         Regional::FormatoMoneda(pago.importe, 2) + QStringLiteral(" porque ");
  bool saldados = false;
  for (const qint32 id : PendientesDeFactura(pago.idFactura)) {
    Recibos r;
    if (!r.Cargar(id)) continue;
    // A reopened receipt is stamped under its next folio; the others are settled as the start does.
    if (Reabierto(id))
      recibos_detalle::Timbrar(id, false);
    else
      RecuperarPendienteDe(Clase(EsSustituto(r)), id);
    if (Desenlace(id) == ResultadoRecibo::Pendiente) {
      const ReciboPendiente p = ReciboPendienteDe(id);
      MsgInformacion(propio + QStringLiteral("el recibo de pago ") + p.serie +
                         FormasNumericas::FolioOchoDigitos(p.folio) +
                         QStringLiteral(" de esta factura sigue sin confirmar con el PAC; use Timbrar para verificarlo."),
                     TituloSistema);
      return ResultadoRecibo::NoTimbrado;
    }
    saldados = true;
  }
  // Another user's payment, change or cancellation since the window read the invoice, the ones
  // settled just now included: said before anything is stored (the check that counts is the one
  // where the folio is taken).
  if (QString cambio = CambioDeFactura(pago.factura, kReciboDeLaFactura, ConsultasRecibo::SaldoNeto(pago.idFactura, true));
      !cambio.isEmpty() || !(cambio = CambioDeReciboMostrado(pago.mostrado, kReciboDeLaFactura)).isEmpty()) {
    MsgExclamacion(cambio, TituloSistema);
    return ResultadoRecibo::NoTimbrado;
  }
  if (saldados) {
    const Moneda saldo = ConsultasRecibo::SaldoNeto(pago.idFactura, true);
    if (pago.importe > saldo) {
      MsgInformacion(propio + QStringLiteral("el saldo de la factura es ahora de ") + Regional::FormatoMoneda(saldo, 2) +
                         u'.',
                     TituloSistema);
      return ResultadoRecibo::NoTimbrado;
    }
  }

  const qint32 id = recibos_detalle::CrearRecibo(pago);
  if (id <= 0) return ResultadoRecibo::NoTimbrado;
  if (idRecibo) *idRecibo = id;
  return recibos_detalle::Timbrar(id, false, pago.factura.id > 0 ? &pago.factura : nullptr,
                                 pago.mostrado.idVenta > 0 ? &pago.mostrado : nullptr);
}
