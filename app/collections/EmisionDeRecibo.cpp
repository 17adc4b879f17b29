#include "collections/EmisionDeRecibo.h"

#include "collections/ConsultasRecibo.h"
#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Principal.h"
#include "core/Reloj.h"
#include "issuing/CFDI.h"
#include "issuing/Timbre.h"
#include "platform/ArchivoCompleto.h"
#include "platform/SelvarLib.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/Recibos.h"
#include "records/Ventas.h"
#include "sales/TimbradoDeVenta.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <limits>

namespace {

const QString kJob = QStringLiteral("recibo.ini");
const QString kJobDescarga = QStringLiteral("RecuperaRecibo.ini");
const QString kCRLF = QStringLiteral("\r\n");
const QString kSeparadorRespaldo = QStringLiteral("\r\nPAC de Respaldo: ");
const QString kSustitucion = QStringLiteral("04");

bool g_enCurso = false;
std::function<void(PasoRecibo)> g_observador;

QString RutaJob() { return RutaArchivoIni(kJob); }

QByteArray LeerBytes(const QString& ruta, bool* ok = nullptr) {
  QFile f(ruta);
  const bool abierto = f.open(QIODevice::ReadOnly);
  if (ok) *ok = abierto;
  return abierto ? f.readAll() : QByteArray();
}

bool EscribirBytes(const QString& ruta, const QByteArray& bytes) {
  try {
    selvar::EscribirArchivoCompleto(QFile::encodeName(ruta).toStdString(),
                                    std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// One value of a job text: first match wins, sections and keys compare without letter case.
QString ValorDeJob(const QString& texto, const QString& seccion, const QString& clave) {
  bool dentro = false;
  for (QString linea : texto.split(u'\n')) {
    linea = linea.trimmed();
    if (linea.startsWith(u'[')) {
      dentro = linea.mid(1, linea.indexOf(u']') - 1).trimmed().compare(seccion, Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype igual = linea.indexOf(u'=');
    if (dentro && igual > 0 && linea.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0)
      return linea.mid(igual + 1).trimmed();
  }
  return {};
}

QString RutaXML(const Recibos& r) { return ValorDeJob(r.Archivo_txt(), QStringLiteral("Parametros"), QStringLiteral("XMLDestino")); }
QString TransaccionID(const Recibos& r) { return ValorDeJob(r.Archivo_txt(), QStringLiteral("ECODEX"), QStringLiteral("TransaccionID")); }
bool EsSustituto(const Recibos& r) { return r.TipoRelacion() == kSustitucion; }

// A provider's answer that says nothing sure about whether it stamped.
bool RespuestaIncierta(const QString& texto) {
  return texto.contains(QStringLiteral("Error de Conexion")) ||
         texto.contains(QStringLiteral("Error Local: Error Desconocido")) ||
         texto.contains(QStringLiteral("El PAC no devolvio un timbre valido")) ||
         texto.contains(QStringLiteral("El timbre recibido no tiene un UUID valido"));
}

void BorrarXMLSinTimbre(const QString& ruta) {
  if (!ruta.isEmpty() && ExisteArchivo(ruta) && !ArchivoConTimbre(ruta)) QFile::remove(ruta);
}

QString Nombre(const Recibos& r) { return r.Serie().trimmed() + r.Folio().trimmed().rightJustified(8, u'0'); }

// Undoes an attempt that was surely not stamped: the row goes and, for a first receipt, its folio
// comes back when the counter still stands at it; then the unstamped file goes.
bool Deshacer(const Recibos& r) {
  const QString ruta = RutaXML(r);
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    if (!t.Ejecutar(QStringLiteral("DELETE FROM Recibos WHERE Id = ? AND COALESCE(UUID, '') = ''"),
                    {static_cast<qint64>(r.Id())}))
      return false;
    if (!EsSustituto(r) &&
        !t.Ejecutar(QStringLiteral("UPDATE Folios SET UltimoFolioComplementoPago = UltimoFolioComplementoPago - 1 "
                                   "WHERE Id = 1 AND UltimoFolioComplementoPago = ?"),
                    {static_cast<qint64>(r.Folio().trimmed().toInt())}))
      return false;
    if (!t.Confirmar()) return false;
  }
  BorrarXMLSinTimbre(ruta);
  return true;
}

// The invoice's paid amount and balance from its stamped active receipts (after a cancellation
// or a substitute), inside the caller's transaction.
bool Recalcular(Transaccion& t, qint32 idVenta) {
  return t.Ejecutar(QStringLiteral("UPDATE Ventas SET Pagado = (SELECT COALESCE(SUM(ImpPagado), 0) FROM Recibos WHERE "
                                   "Id_Factura = ?1 AND status = 'ACTIVO' AND COALESCE(UUID, '') <> '') WHERE Id = ?1"),
                    {static_cast<qint64>(idVenta)}) &&
         t.Ejecutar(QStringLiteral("UPDATE Ventas SET Saldo = MAX(Total - Pagado, 0) WHERE Id = ?1"),
                    {static_cast<qint64>(idVenta)});
}

struct ResultadoPAC {
  QString cadenaPac, selloPac;
  QByteArray xml;
};

// Stores the stamp and moves the invoice's balance, in one transaction: the receipt's amount once
// (Saldo never below 0), or, for a substitute, the recomputation from the active receipts.
bool Terminar(Recibos& r, const ResultadoPAC& p) {
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  Recibos actual;
  if (!actual.Cargar(r.Id()) || !actual.UUID().isEmpty()) return false;
  actual.setUso_Del_CFDI(QStringLiteral("P01"));
  actual.setCadenaPAC(p.cadenaPac);
  actual.setSelloPAC(p.selloPac);
  actual.setUUID(ExtraerUUID(p.cadenaPac));
  actual.setFechaTimbrado(ExtraerFechaTimbrado(p.cadenaPac));
  actual.setNumCertificadoSAT(ExtraerNumCertificadoSAT(p.cadenaPac));
  actual.setStatus(QStringLiteral("ACTIVO"));
  if (actual.UUID().isEmpty() || !actual.Grabar()) return false;
  if (!GestorBD->GrabarBlob(QStringLiteral("Recibos"), QStringLiteral("Archivo_XML"), actual.Id(),
                            ArchivosGuardados::ConFinDeArchivo(p.xml)))
    return false;
  const qint64 idVenta = actual.Id_Factura();
  if (EsSustituto(actual)) {
    if (!Recalcular(t, actual.Id_Factura())) return false;
  } else {
    const qint64 importe = actual.ImpPagado().Diezmilesimos();
    if (!t.Ejecutar(QStringLiteral("UPDATE Ventas SET Pagado = COALESCE(Pagado, 0) + ?1, Saldo = MAX(COALESCE(Saldo, 0) - "
                                   "?1, 0) WHERE Id = ?2"),
                    {importe, idVenta}))
      return false;
    if (!t.Ejecutar(QStringLiteral("UPDATE Folios SET UltimoFolioComplementoPago = MAX(COALESCE(UltimoFolioComplementoPago, "
                                   "0), ?) WHERE Id = 1"),
                    {static_cast<qint64>(actual.Folio().trimmed().toInt())}))
      return false;
  }
  if (!t.Confirmar()) return false;
  r = actual;
  return true;
}

// The stamp of an attempt read from a document: present, for its series and folio, and for the
// seal stored before it was sent.
bool TimbreDelIntento(const DatosTimbre& d, const Recibos& r) {
  if (!d.presente || d.uuid.isEmpty() || r.SellorEmisor().isEmpty()) return false;
  if (d.serie.trimmed() != r.Serie().trimmed() || d.folio.trimmed() != QString::number(r.Folio().trimmed().toInt()))
    return false;
  return d.selloComprobante == r.SellorEmisor() && d.selloCFD == d.selloComprobante;
}

enum class Descarga { Encontrado, NoEncontrado, Incierto };

// Asks the provider for the document stamped under the attempt's transaction number; when found,
// the stamped document is in place at the attempt's file.
Descarga DescargarPorTransaccion(const Recibos& r, DatosTimbre& datos, QByteArray& xml) {
  const QString transaccion = TransaccionID(r);
  if (transaccion.isEmpty()) return Descarga::NoEncontrado;
  const QString destino = CarpetaTemporal + QStringLiteral("/Recuperacion_RECIBO_") + Nombre(r) + QStringLiteral(".xml");
  QFile::remove(destino);
  const QString texto = QStringLiteral("[Parametros]\r\nXMLDestino=") + destino +
                        QStringLiteral("\r\nPAC=ECODEX\r\n\r\n[ECODEX]\r\nServicio=Produccion\r\nRFC=") +
                        RfcEmpresa().trimmed() + QStringLiteral("\r\nTransaccionID=") + transaccion +
                        QStringLiteral("\r\nUUID=\r\n");
  if (!GrabarArchivoIni(texto, kJobDescarga)) return Descarga::Incierto;
  const std::uint8_t res = Selvar::RecuperarCFD(RutaArchivoIni(kJobDescarga));
  const QString errorExt = Selvar::GetErrorExt();
  BorrarArchivoIni(kJobDescarga);
  if (res != 0) {
    QFile::remove(destino);
    const bool noEncontrado = Selvar::FallaDeCarga().isEmpty() && !RespuestaIncierta(errorExt) &&
                              (errorExt.contains(QStringLiteral("encontr"), Qt::CaseInsensitive) ||
                               errorExt.contains(QStringLiteral("no existe"), Qt::CaseInsensitive));
    return noEncontrado ? Descarga::NoEncontrado : Descarga::Incierto;
  }
  xml = LeerBytes(destino);
  QFile::remove(destino);
  datos = LeerTimbre(xml);
  if (!TimbreDelIntento(datos, r)) return Descarga::Incierto;
  const QString ruta = RutaXML(r);
  if (ArchivoConTimbre(ruta)) {
    if (LeerTimbre(LeerBytes(ruta)).uuid.compare(datos.uuid, Qt::CaseInsensitive) != 0) return Descarga::Incierto;
  } else if (!EscribirBytes(ruta, xml)) {
    return Descarga::Incierto;
  }
  return Descarga::Encontrado;
}

enum class Desenlace { Terminado, Deshecho, Pendiente, NoEnviado };

// Settles an attempt already sent: from its stamped file, else from the provider. NoEnviado:
// the provider has no such document and nothing else can hold one (`respaldoIncierto` false).
Desenlace Resolver(Recibos& r, bool respaldoIncierto) {
  bool ok = false;
  const QByteArray enArchivo = LeerBytes(RutaXML(r), &ok);
  const DatosTimbre d = ok ? LeerTimbre(enArchivo) : DatosTimbre{};
  if (TimbreDelIntento(d, r))
    return Terminar(r, ResultadoPAC{d.CadenaOriginal(), d.selloSAT, enArchivo}) ? Desenlace::Terminado
                                                                                : Desenlace::Pendiente;
  DatosTimbre descargado;
  QByteArray xml;
  switch (DescargarPorTransaccion(r, descargado, xml)) {
  case Descarga::Encontrado:
    return Terminar(r, ResultadoPAC{descargado.CadenaOriginal(), descargado.selloSAT, xml}) ? Desenlace::Terminado
                                                                                           : Desenlace::Pendiente;
  case Descarga::Incierto:
    return Desenlace::Pendiente;
  case Descarga::NoEncontrado:
    break;
  }
  return respaldoIncierto ? Desenlace::Pendiente : Desenlace::NoEnviado;
}

QString AvisoPendiente(const Recibos& r) {
  return QStringLiteral("No se pudo confirmar con el PAC si el recibo de pago ") + Nombre(r) +
         QStringLiteral(" quedó timbrado. El folio y el importe quedan reservados; se verificará al emitir otro recibo o "
                        "al iniciar el sistema.");
}

QString Exito(bool sustituto) {
  return sustituto ? QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")
                   : QStringLiteral("Recibo de pago timbrado con éxito.");
}

// The stamping call and what follows it, for an attempt whose seal is stored.
ResultadoRecibo Enviar(Recibos& r, bool avisar, bool sustituto) {
  const QString ruta = RutaXML(r);
  QString errorIni;
  if (!GrabarArchivoIni(r.Archivo_txt(), kJob, &errorIni)) {
    if (avisar) MsgExclamacion(errorIni + kCRLF + kCRLF + AvisoPendiente(r), TituloSistema);
    return ResultadoRecibo::Pendiente;
  }
  recibos_detalle::Paso(PasoRecibo::Enviado);
  const std::uint8_t res = Selvar::TimbrarCFD(RutaJob());
  // Each text is copied before the next call into the library.
  const QString cadenaPac = Selvar::CadenaOriginal();
  const QString selloPac = Selvar::SelloDigital();
  const QString error = res != 0 ? Selvar::GetError() : QString();
  const QString errorExt = res != 0 ? Selvar::GetErrorExt() : QString();
  recibos_detalle::Paso(PasoRecibo::Timbrado);
  if (res == 0) {
    bool ok = false;
    const QByteArray xml = LeerBytes(ruta, &ok);
    if (!ok || !Terminar(r, ResultadoPAC{cadenaPac, selloPac, xml})) {
      BorrarArchivoIni(kJob);
      if (avisar)
        MsgCritico(QStringLiteral("El recibo de pago ") + Nombre(r) +
                       QStringLiteral(" se timbró, pero no se pudo guardar en la base de datos. Se completará al emitir "
                                      "otro recibo o al iniciar el sistema."),
                   TituloSistema);
      return ResultadoRecibo::Pendiente;
    }
    recibos_detalle::Paso(PasoRecibo::Guardado);
    BorrarArchivoIni(kJob);
    if (avisar) MsgInformacion(Exito(sustituto), TituloSistema);
    return ResultadoRecibo::Timbrado;
  }
  BorrarArchivoIni(kJob);
  const QString mensaje = QStringLiteral("Error al timbrar") + kCRLF + kCRLF + error + kCRLF + kCRLF + errorExt;
  const qsizetype i = errorExt.indexOf(kSeparadorRespaldo);
  const QString principal = i >= 0 ? errorExt.left(i) : errorExt;
  const bool inciertoPrincipal = Selvar::FallaDeCarga().isEmpty() && RespuestaIncierta(principal);
  const bool inciertoRespaldo = i >= 0 && RespuestaIncierta(errorExt.mid(i + kSeparadorRespaldo.size()));
  Desenlace desenlace = Desenlace::NoEnviado;
  if (inciertoPrincipal || inciertoRespaldo) desenlace = Resolver(r, inciertoRespaldo);
  switch (desenlace) {
  case Desenlace::Terminado:
    if (avisar) MsgInformacion(Exito(sustituto), TituloSistema);
    return ResultadoRecibo::Timbrado;
  case Desenlace::NoEnviado:
  case Desenlace::Deshecho:
    if (avisar) MsgCritico(mensaje, TituloSistema);
    Deshacer(r);
    return ResultadoRecibo::NoTimbrado;
  case Desenlace::Pendiente:
    break;
  }
  if (avisar) MsgExclamacion(mensaje + kCRLF + kCRLF + AvisoPendiente(r), TituloSistema);
  return ResultadoRecibo::Pendiente;
}

// Ids of the receipts whose stamping is unsettled (active, without UUID), oldest first.
std::vector<qint32> Pendientes() {
  std::vector<qint32> ids;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM Recibos WHERE status = 'ACTIVO' AND COALESCE(UUID, '') = '' ORDER BY Id"));
  for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  return ids;
}

int Recuperar(bool avisar) {
  int pendientes = 0;
  for (const qint32 id : Pendientes()) {
    Recibos r;
    if (!r.Cargar(id)) continue;
    if (r.SellorEmisor().isEmpty()) {
      // Nothing was sent to the provider.
      if (!Deshacer(r)) ++pendientes;
      continue;
    }
    // Sent: the stamped file, the provider's copy, or the same sealed document sent again.
    Desenlace d = Resolver(r, true);
    ResultadoRecibo res = ResultadoRecibo::Pendiente;
    if (d == Desenlace::Terminado) res = ResultadoRecibo::Timbrado;
    else if (d == Desenlace::Pendiente && ExisteArchivo(RutaXML(r)) && !ArchivoConTimbre(RutaXML(r)))
      res = Enviar(r, false, EsSustituto(r));
    if (res == ResultadoRecibo::Timbrado) {
      if (avisar)
        MsgInformacion(QStringLiteral("El recibo de pago ") + Nombre(r) +
                           QStringLiteral(", timbrado en un intento anterior, quedó registrado."),
                       TituloSistema);
    } else if (res == ResultadoRecibo::Pendiente) {
      ++pendientes;
      if (avisar) MsgExclamacion(AvisoPendiente(r), TituloSistema);
    }
  }
  return pendientes;
}

} // namespace

namespace recibos_detalle {

void Paso(PasoRecibo p) {
  if (g_observador) g_observador(p);
}

EnCurso::EnCurso() {
  g_enCurso = true;
  if (RutaBD.isEmpty()) return;
  fd_ = ::open(QFile::encodeName(RutaBD + QStringLiteral("-recibos.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

EnCurso::~EnCurso() {
  if (fd_ >= 0) ::close(fd_);  // closing frees the lock
  g_enCurso = false;
}

ResultadoRecibo Timbrar(qint32 idRecibo, bool /*devolverFolio*/, bool sustituto) {
  Recibos r;
  if (!r.Cargar(idRecibo)) return ResultadoRecibo::NoTimbrado;
  Paso(PasoRecibo::Preparado);
  QString errorIni;
  if (!GrabarArchivoIni(r.Archivo_txt(), kJob, &errorIni)) {
    MsgCritico(errorIni, TituloSistema);
    Deshacer(r);
    return ResultadoRecibo::NoTimbrado;
  }
  Folios folios;
  folios.Cargar(1);
  const std::uint8_t rg = Selvar::GeneraCFD(RutaJob(), folios.Clave());
  const QString cadena = Selvar::CadenaOriginal();
  const QString sello = Selvar::SelloDigital();
  const QString error = rg != 0 ? Selvar::GetError() : QString();
  const QString errorExt = rg != 0 ? Selvar::GetErrorExt() : QString();
  Paso(PasoRecibo::Generado);
  if (rg != 0) {
    BorrarArchivoIni(kJob);
    MsgCritico(QStringLiteral("Error al crear archivo XML ") + kCRLF + kCRLF + error + kCRLF + kCRLF + errorExt,
               TituloSistema);
    Deshacer(r);
    return ResultadoRecibo::NoTimbrado;
  }
  // The seal is kept before the provider sees the document: from now on it may be stamped.
  r.setCadenaEmisor(cadena);
  r.setSellorEmisor(sello);
  if (sello.isEmpty() || !r.Grabar()) {
    BorrarArchivoIni(kJob);
    MsgCritico(QStringLiteral("No se pudo guardar el sello del recibo de pago."), TituloSistema);
    Deshacer(r);
    return ResultadoRecibo::NoTimbrado;
  }
  return Enviar(r, true, sustituto);
}

} // namespace recibos_detalle

bool EmisionDeReciboEnCurso() { return g_enCurso; }

void EstablecerObservadorDePasosRecibo(std::function<void(PasoRecibo)> observador) {
  g_observador = std::move(observador);
}

int RecuperarRecibosPendientes(bool avisar) {
  if (g_enCurso || Pendientes().empty()) return static_cast<int>(Pendientes().size());
  recibos_detalle::EnCurso enCurso;
  return Recuperar(avisar);
}

qint32 SiguienteFolioRecibo(const QString& serie) {
  qint64 ultimo = 0;
  {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT MAX(m) FROM (SELECT COALESCE(UltimoFolioComplementoPago, 0) AS m FROM Folios WHERE Id = 1 "
                       "UNION ALL SELECT COALESCE(MAX(CAST(Folio AS INTEGER)), 0) FROM Recibos WHERE TRIM(COALESCE(Serie, "
                       "'')) = ?)"),
        {serie.trimmed()});
    if (r.Filas() > 0) ultimo = r.Campo(0, 0).Entero();
  }
  qint64 folio = ultimo + 1;
  // A folio whose file already holds a stamp was issued, whatever the database says.
  while (folio < std::numeric_limits<qint32>::max() &&
         ArchivoConTimbre(RutaXMLRecibo(serie, QString::number(folio))))
    ++folio;
  return static_cast<qint32>(folio);
}

ResultadoRecibo EmitirRecibo(const PagoDeRecibo& pago, qint32* idRecibo) {
  if (g_enCurso) return ResultadoRecibo::NoAplicable;
  recibos_detalle::EnCurso enCurso;
  // Attempts left by a crash or a lost answer are settled first: their folios and amounts count.
  Recuperar(true);

  Recibos recibo;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return ResultadoRecibo::NoTimbrado;
    Ventas v;
    if (!v.Cargar(pago.idFactura) || v.Status() != QStringLiteral("ACTIVO") || v.UUID().trimmed().isEmpty()) {
      MsgInformacion(QStringLiteral("Debe seleccionar el comprobante original."), TituloSistema);
      return ResultadoRecibo::NoTimbrado;
    }
    // The CFDI writes cents: an amount in fractions of a cent would not add up there.
    if (pago.importe.Redondear(2, Moneda::Redondeo::MitadLejosDeCero) != pago.importe) {
      MsgInformacion(QStringLiteral("El importe del recibo no es un número válido."), TituloSistema);
      return ResultadoRecibo::NoTimbrado;
    }
    // The amount against the balance as it stands now, other receipts under way included.
    const Moneda saldo = ConsultasRecibo::SaldoNeto(pago.idFactura, true);
    if (pago.importe <= Moneda() || pago.importe > saldo) {
      MsgInformacion(QStringLiteral("El importe del recibo no puede ser mayor al saldo del comprobante original."),
                     TituloSistema);
      return ResultadoRecibo::NoTimbrado;
    }
    Folios f;
    f.Cargar(1);
    const qint32 folio = SiguienteFolioRecibo(f.SerieComplementoPago());
    if (!t.Ejecutar(QStringLiteral("UPDATE Folios SET UltimoFolioComplementoPago = ? WHERE Id = 1"),
                    {static_cast<qint64>(folio)}))
      return ResultadoRecibo::NoTimbrado;
    const bool dolar = v.moneda() == QStringLiteral("DOLAR");
    recibo.setId_Factura(pago.idFactura);
    recibo.setComprobante(QStringLiteral("RECIBO DE PAGO"));
    recibo.setConcepto(pago.concepto);
    recibo.setFecha(QDateTime(pago.fecha, QTime(0, 0)));
    recibo.setFolio(QString::number(folio));
    recibo.setSerie(f.SerieComplementoPago());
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
    if (!recibo.Grabar()) return ResultadoRecibo::NoTimbrado;
    recibo.setArchivo_txt(ArmarIniRecibo(recibo.Id()));
    if (recibo.Archivo_txt().isEmpty() || !recibo.Grabar()) return ResultadoRecibo::NoTimbrado;
    if (!t.Confirmar()) return ResultadoRecibo::NoTimbrado;
  }
  if (idRecibo) *idRecibo = recibo.Id();
  return recibos_detalle::Timbrar(recibo.Id(), true, false);
}
