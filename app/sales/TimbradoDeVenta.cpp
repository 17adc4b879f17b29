#include "sales/TimbradoDeVenta.h"

#include "core/Config.h"
#include "core/Erp.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "issuing/CFDI.h"
#include "issuing/QR_Code.h"
#include "issuing/Timbre.h"
#include "issuing/TrabajosCFDI.h"
#include "platform/ArchivoCompleto.h"
#include "platform/IniFile.h"
#include "platform/SelvarLib.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "sales/IntentosDeTimbrado.h"
#include "sales/LineaVenta.h"
#include "sales/ReglasVenta.h"

#include <QFile>
#include <QXmlStreamReader>
#include <limits>

namespace {

const QString kFactura = QStringLiteral("FACTURA");
const QString kJob = QStringLiteral("fact_temp.ini");
const QString kSeparadorRespaldo = QStringLiteral("\r\nPAC de Respaldo: ");

bool g_enCurso = false;
std::function<void(PasoTimbrado)> g_observador;

void Paso(PasoTimbrado p) {
  if (g_observador) g_observador(p);
}

struct EnCurso {
  EnCurso() { g_enCurso = true; }
  ~EnCurso() { g_enCurso = false; }
};

QString Folio8(qint32 folio) { return QString::number(folio).rightJustified(8, u'0'); }

QString RutaJob() { return CarpetaTemporal + u'/' + kJob; }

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

// A provider's answer that says nothing sure about whether it stamped: the connection failed, the
// answer could not be read, or it carried a stamp that the library could not take.
bool RespuestaIncierta(const QString& texto) {
  return texto.contains(QStringLiteral("Error de Conexion")) ||
         texto.contains(QStringLiteral("Error Local: Error Desconocido")) ||
         texto.contains(QStringLiteral("El PAC no devolvio un timbre valido")) ||
         texto.contains(QStringLiteral("El timbre recibido no tiene un UUID valido"));
}

// The sealed but unstamped XML of an attempt goes; a file holding a stamp never does.
void BorrarXMLSinTimbre(const QString& ruta) {
  if (ExisteArchivo(ruta) && !ArchivoConTimbre(ruta)) QFile::remove(ruta);
}

// Undoes an attempt whose document was surely not stamped: the sale gets back its sales-note
// series and folio and the attempt is closed, in one transaction.
bool Deshacer(IntentosDeTimbrado& intento, const QString& detalle) {
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    Ventas v;
    if (v.Cargar(intento.Id_Venta()) && v.Comprobante() != kFactura && v.Serie() == intento.Serie() &&
        v.Folio() == intento.Folio()) {
      v.setSerie(intento.SerieNota());
      v.setFolio(intento.FolioNota());
      if (!v.Grabar()) return false;
    }
    intento.setEstado(QString::fromLatin1(IntentosDeTimbrado::kDeshecho));
    if (!detalle.isEmpty()) intento.setDetalle(detalle);
    if (!intento.Grabar() || !t.Confirmar()) return false;
  }
  BorrarXMLSinTimbre(intento.ArchivoXML());
  return true;
}

struct ResultadoPAC {
  QString cadenaPac, selloPac;
  QByteArray xml;  // the stamped file's bytes
};

// Stores every result of a stamped attempt and raises the invoice counter, in one transaction (the
// issuer's original string and seal were stored when the attempt was sent).
bool Terminar(IntentosDeTimbrado& intento, const ResultadoPAC& r) {
  const qint32 id = intento.Id_Venta();
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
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
  if (!t.Ejecutar(QStringLiteral("UPDATE Folios SET UltimoFolioFactura = MAX(COALESCE(UltimoFolioFactura, 0), ?) "
                                 "WHERE Id = 1"),
                  {static_cast<qint64>(intento.Folio())}))
    return false;
  // The QR picture can be made again from the stored invoice: its failure is shown, not fatal.
  const QString qr = GenerarQRVenta(id);
  if (!qr.isEmpty()) v.GrabarArchivoQrCode(qr);
  intento.setEstado(QString::fromLatin1(IntentosDeTimbrado::kTimbrado));
  if (!intento.Grabar()) return false;
  return t.Confirmar();
}

// The stamp of an attempt, read from a document: present, for this series and folio, and for the
// seal stored at generation when there is one.
bool TimbreDelIntento(const DatosTimbre& d, const IntentosDeTimbrado& intento, const QString& selloEmisor) {
  if (!d.presente || d.uuid.isEmpty()) return false;
  if (d.serie.trimmed() != intento.Serie().trimmed() || d.folio.trimmed() != QString::number(intento.Folio()))
    return false;
  if (!selloEmisor.isEmpty() && d.selloComprobante != selloEmisor) return false;
  return d.selloCFD == d.selloComprobante;
}

ResultadoPAC DesdeDocumento(const DatosTimbre& d, const QByteArray& xml) {
  return ResultadoPAC{d.CadenaOriginal(), d.selloSAT, xml};
}

enum class Descarga { Encontrado, NoEncontrado, Incierto };

// Asks the provider for the document stamped under the attempt's transaction number; on success
// the stamped file is in place at the attempt's XML path.
Descarga DescargarPorTransaccion(IntentosDeTimbrado& intento, const QString& selloEmisor, DatosTimbre& datos,
                                 QByteArray& xml) {
  if (intento.TransaccionID().isEmpty()) return Descarga::NoEncontrado;
  const QString destino = CarpetaTemporal + QStringLiteral("/Recuperacion_") + intento.Serie().trimmed() +
                          Folio8(intento.Folio()) + QStringLiteral(".xml");
  QFile::remove(destino);
  const QString job = GrabarIniRecuperarCFDI(intento.Id_Venta());
  if (job.isEmpty()) return Descarga::Incierto;
  {
    // The download by the stamping's transaction number, into the private folder.
    selvar::IniFile ini(QFile::encodeName(job).toStdString());
    ini.WriteString("Ecodex", "TransaccionID", intento.TransaccionID().toStdString());
    ini.WriteString("Ecodex", "UUID", "");
    ini.WriteString("Parametros", "XMLDestino", QFile::encodeName(destino).toStdString());
  }
  const std::uint8_t r = Selvar::RecuperarCFD(job);
  const QString errorExt = Selvar::GetErrorExt();
  QFile::remove(job);
  if (r != 0) {
    QFile::remove(destino);
    // Only the provider's own "not found" rules a stamp out; any other failure leaves it open.
    const bool noEncontrado = Selvar::FallaDeCarga().isEmpty() && !RespuestaIncierta(errorExt) &&
                              (errorExt.contains(QStringLiteral("encontr"), Qt::CaseInsensitive) ||
                               errorExt.contains(QStringLiteral("no existe"), Qt::CaseInsensitive));
    return noEncontrado ? Descarga::NoEncontrado : Descarga::Incierto;
  }
  xml = LeerBytes(destino);
  QFile::remove(destino);
  datos = LeerTimbre(xml);
  if (!TimbreDelIntento(datos, intento, selloEmisor)) return Descarga::Incierto;
  // The file of the attempt takes the downloaded document, unless it already holds a stamp.
  if (ArchivoConTimbre(intento.ArchivoXML())) {
    const DatosTimbre enArchivo = LeerTimbre(LeerBytes(intento.ArchivoXML()));
    if (enArchivo.uuid.compare(datos.uuid, Qt::CaseInsensitive) != 0) return Descarga::Incierto;
  } else if (!EscribirBytes(intento.ArchivoXML(), xml)) {
    return Descarga::Incierto;
  }
  return Descarga::Encontrado;
}

enum class Desenlace { Terminado, Deshecho, Pendiente };

// Settles one unfinished attempt when it can. `respaldoIncierto`: the backup provider's answer
// to the last stamping of this attempt was lost (or is unknown), so a stamp there cannot be ruled out.
Desenlace Resolver(IntentosDeTimbrado& intento, bool respaldoIncierto) {
  Ventas v;
  if (!v.Cargar(intento.Id_Venta())) return Desenlace::Pendiente;
  const QString selloEmisor = v.SelloEmisor();
  if (intento.Estado() == QLatin1String(IntentosDeTimbrado::kPreparado)) {
    // Nothing was sent to the provider.
    return Deshacer(intento, QStringLiteral("No se envió al PAC")) ? Desenlace::Deshecho : Desenlace::Pendiente;
  }
  bool ok = false;
  const QByteArray enArchivo = LeerBytes(intento.ArchivoXML(), &ok);
  const DatosTimbre d = ok ? LeerTimbre(enArchivo) : DatosTimbre{};
  if (TimbreDelIntento(d, intento, selloEmisor)) {
    if (!Terminar(intento, DesdeDocumento(d, enArchivo))) return Desenlace::Pendiente;
    QuitarFinDeArchivo(intento.ArchivoXML());
    return Desenlace::Terminado;
  }
  DatosTimbre descargado;
  QByteArray xml;
  switch (DescargarPorTransaccion(intento, selloEmisor, descargado, xml)) {
  case Descarga::Encontrado:
    if (!Terminar(intento, DesdeDocumento(descargado, xml))) return Desenlace::Pendiente;
    QuitarFinDeArchivo(intento.ArchivoXML());
    return Desenlace::Terminado;
  case Descarga::Incierto:
    return Desenlace::Pendiente;
  case Descarga::NoEncontrado:
    break;
  }
  if (respaldoIncierto) return Desenlace::Pendiente;
  return Deshacer(intento, QStringLiteral("El PAC no tiene el comprobante")) ? Desenlace::Deshecho
                                                                           : Desenlace::Pendiente;
}

// Whether the backup provider's part of a stamping failure leaves a stamp possible. An attempt
// that ended without an answer of the library (no detail stored) counts as uncertain.
bool RespaldoIncierto(const QString& detalle) {
  if (detalle.isEmpty()) return true;
  const qsizetype i = detalle.indexOf(kSeparadorRespaldo);
  return i >= 0 && RespuestaIncierta(detalle.mid(i + kSeparadorRespaldo.size()));
}

QString NombreFactura(const IntentosDeTimbrado& i) { return i.Serie() + Folio8(i.Folio()); }

QString AvisoPendiente(const IntentosDeTimbrado& i) {
  return QStringLiteral("No se pudo confirmar con el PAC si la factura ") + NombreFactura(i) +
         QStringLiteral(" quedó timbrada. El folio queda reservado para esta venta; se verificará al volver a "
                        "timbrarla o al iniciar el sistema.");
}

// The stamping call and what follows it, for an attempt already sent or about to be.
ResultadoTimbrado Timbrar(IntentosDeTimbrado& intento) {
  const QString ruta = intento.ArchivoXML();
  Paso(PasoTimbrado::Enviado);
  Selvar::TextosExt tt;
  const std::uint8_t r = Selvar::TimbrarCFDExt(RutaJob(), tt);
  Paso(PasoTimbrado::Timbrado);
  if (r == 0) {
    bool ok = false;
    const QByteArray xml = LeerBytes(ruta, &ok);
    if (!ok || !Terminar(intento, ResultadoPAC{tt.cadenaOriginal, tt.sello, xml})) {
      MsgCritico(QStringLiteral("La factura ") + NombreFactura(intento) +
                     QStringLiteral(" se timbró, pero no se pudo guardar en la base de datos. Se completará al "
                                    "volver a timbrar o al iniciar el sistema."),
                 QStringLiteral("Error al timbrar"));
      return ResultadoTimbrado::Pendiente;
    }
    Paso(PasoTimbrado::Guardado);
    QFile::remove(RutaJob());
    QuitarFinDeArchivo(ruta);
    MsgInformacion(QStringLiteral("El comprobante se ha timbrado correctamente"), TituloSistema);
    return ResultadoTimbrado::Timbrada;
  }
  const QString mensaje = QStringLiteral("Error al timbrar la factura.") + tt.error + QStringLiteral("\r\n") + tt.errorExt;
  const qsizetype i = tt.errorExt.indexOf(kSeparadorRespaldo);
  const QString principal = i >= 0 ? tt.errorExt.left(i) : tt.errorExt;
  // A call that never reached the library sent nothing.
  const bool inciertoPrincipal = Selvar::FallaDeCarga().isEmpty() && RespuestaIncierta(principal);
  const bool inciertoRespaldo = i >= 0 && RespuestaIncierta(tt.errorExt.mid(i + kSeparadorRespaldo.size()));
  if (!inciertoPrincipal && !inciertoRespaldo) {
    Dialogos().Mostrar(Mensajes::Icono::Informacion, QStringLiteral("Error al timbrar"), mensaje);
    Deshacer(intento, tt.errorExt);
    return ResultadoTimbrado::NoTimbrada;
  }
  // The provider may hold a stamp: ask it before anything is given back.
  intento.setDetalle(tt.errorExt);
  intento.Grabar();
  switch (Resolver(intento, inciertoRespaldo)) {
  case Desenlace::Terminado:
    MsgInformacion(QStringLiteral("El comprobante se ha timbrado correctamente"), TituloSistema);
    return ResultadoTimbrado::Timbrada;
  case Desenlace::Deshecho:
    Dialogos().Mostrar(Mensajes::Icono::Informacion, QStringLiteral("Error al timbrar"), mensaje);
    return ResultadoTimbrado::NoTimbrada;
  case Desenlace::Pendiente:
    break;
  }
  Dialogos().Mostrar(Mensajes::Icono::Exclamacion, QStringLiteral("Error al timbrar"),
                     mensaje + QStringLiteral("\r\n\r\n") + AvisoPendiente(intento));
  return ResultadoTimbrado::Pendiente;
}

}  // namespace

QString DatosTimbre::CadenaOriginal() const {
  auto campo = [](const QString& v) { return QStringLiteral("|") + v.simplified(); };
  QString c = QStringLiteral("|") + campo(version) + campo(uuid) + campo(fecha) + campo(rfcProvCertif);
  if (!leyenda.isEmpty()) c += campo(leyenda);
  return c + campo(selloCFD) + campo(noCertificadoSAT) + QStringLiteral("||");
}

DatosTimbre LeerTimbre(const QByteArray& xml) {
  DatosTimbre d;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = r.attributes();
    if (r.name() == QLatin1String("Comprobante") && d.selloComprobante.isEmpty()) {
      d.serie = a.value(QLatin1String("Serie")).toString();
      d.folio = a.value(QLatin1String("Folio")).toString();
      d.selloComprobante = a.value(QLatin1String("Sello")).toString();
    } else if (r.name() == QLatin1String("TimbreFiscalDigital")) {
      d.presente = true;
      d.version = a.value(QLatin1String("Version")).toString();
      d.uuid = a.value(QLatin1String("UUID")).toString();
      d.fecha = a.value(QLatin1String("FechaTimbrado")).toString();
      d.rfcProvCertif = a.value(QLatin1String("RfcProvCertif")).toString();
      d.leyenda = a.value(QLatin1String("Leyenda")).toString();
      d.selloCFD = a.value(QLatin1String("SelloCFD")).toString();
      d.noCertificadoSAT = a.value(QLatin1String("NoCertificadoSAT")).toString();
      d.selloSAT = a.value(QLatin1String("SelloSAT")).toString();
      break;
    }
  }
  if (r.hasError() && !d.presente) return DatosTimbre{};
  return d;
}

bool ArchivoConTimbre(const QString& ruta) {
  bool ok = false;
  const QByteArray bytes = LeerBytes(ruta, &ok);
  return ok && LeerTimbre(bytes).presente;
}

bool TimbradoEnCurso() { return g_enCurso; }

void EstablecerObservadorDePasos(std::function<void(PasoTimbrado)> observador) { g_observador = std::move(observador); }

qint32 SiguienteFolioFactura(const QString& serie, qint32 idVenta) {
  if (const qint32 p = IntentosDeTimbrado::PendienteDeVenta(idVenta); p > 0) {
    IntentosDeTimbrado i;
    if (i.Cargar(p) && i.Estado() == QLatin1String(IntentosDeTimbrado::kEnviado)) return i.Folio();
  }
  qint64 ultimo = 0;
  {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT MAX(m) FROM ("
                       "SELECT COALESCE(UltimoFolioFactura, 0) AS m FROM Folios WHERE Id = 1 "
                       "UNION ALL SELECT COALESCE(MAX(Folio), 0) FROM Ventas WHERE Comprobante = ? AND TRIM(Serie) = ? "
                       "UNION ALL SELECT COALESCE(MAX(Folio), 0) FROM IntentosDeTimbrado "
                       "WHERE Estado <> ? AND TRIM(Serie) = ? AND Id_Venta <> ?)"),
        {kFactura, serie.trimmed(), QString::fromLatin1(IntentosDeTimbrado::kDeshecho), serie.trimmed(),
         static_cast<qint64>(idVenta)});
    if (r.Filas() > 0) ultimo = r.Campo(0, 0).Entero();
  }
  qint64 folio = ultimo + 1;
  // A folio whose file already holds a stamp was issued, whatever the database says.
  while (folio < std::numeric_limits<qint32>::max() && ArchivoConTimbre(RutaXMLFactura(serie, static_cast<qint32>(folio))))
    ++folio;
  return static_cast<qint32>(folio);
}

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
  if (!ExisteArchivo(f.Archivo_Cer())) {
    MsgInformacion(QStringLiteral("No se el archivo CER ") + f.Archivo_Cer() + segunda,
                   QStringLiteral("Error de configuración"));
    return false;
  }
  if (!ExisteArchivo(f.Archivo_Key())) {
    MsgInformacion(QStringLiteral("No se el archivo KEY ") + f.Archivo_Key() + segunda,
                   QStringLiteral("Error de configuración"));
    return false;
  }
  return true;
}

namespace {

int Recuperar(bool avisar) {
  int pendientes = 0;
  for (const qint32 id : IntentosDeTimbrado::Pendientes()) {
    IntentosDeTimbrado i;
    if (!i.Cargar(id)) continue;
    const bool incierto = RespaldoIncierto(i.Detalle());
    switch (Resolver(i, incierto)) {
    case Desenlace::Terminado:
      if (avisar)
        MsgInformacion(QStringLiteral("La factura ") + NombreFactura(i) +
                           QStringLiteral(", timbrada en un intento anterior, quedó registrada."),
                       TituloSistema);
      break;
    case Desenlace::Deshecho:
      break;
    case Desenlace::Pendiente:
      ++pendientes;
      if (avisar) MsgExclamacion(AvisoPendiente(i), TituloSistema);
      break;
    }
  }
  return pendientes;
}

}  // namespace

int RecuperarTimbradosPendientes(bool avisar) {
  // A stamping under way owns its attempt; it settles the others itself before it starts.
  if (g_enCurso) return static_cast<int>(IntentosDeTimbrado::Pendientes().size());
  return Recuperar(avisar);
}

ResultadoTimbrado TimbrarVenta(qint32 idVenta) {
  if (g_enCurso) return ResultadoTimbrado::NoAplicable;
  EnCurso enCurso;
  {
    Ventas v;
    if (!v.Cargar(idVenta) || v.Comprobante() == kFactura) return ResultadoTimbrado::NoAplicable;
  }
  // Attempts left by a crash or a lost answer are settled first, so their folios are known.
  Recuperar(true);
  {
    Ventas v;
    if (!v.Cargar(idVenta) || v.Comprobante() == kFactura) return ResultadoTimbrado::NoAplicable;
  }
  if (!ValidarTimbrado(idVenta)) return ResultadoTimbrado::NoTimbrada;
  BorrarArchivosTemporales();
  Folios folios;
  folios.Cargar(1);

  // This sale's own attempt, sent before and still unsettled: the same document goes again.
  if (const qint32 p = IntentosDeTimbrado::PendienteDeVenta(idVenta); p > 0) {
    IntentosDeTimbrado intento;
    if (intento.Cargar(p) && intento.Estado() == QLatin1String(IntentosDeTimbrado::kEnviado) &&
        ExisteArchivo(intento.ArchivoXML())) {
      Ventas v;
      v.Cargar(idVenta);
      if (!GrabarArchivoIni(v.ArchivoTXT(), kJob)) return ResultadoTimbrado::Pendiente;
      return Timbrar(intento);
    }
    if (intento.Estado() == QLatin1String(IntentosDeTimbrado::kEnviado)) {
      // Without the sealed document nothing can be sent again, and another one may be stamped.
      MsgCritico(QStringLiteral("No se encontró el archivo ") + intento.ArchivoXML() +
                     QStringLiteral(" del intento anterior de timbrado de esta venta."),
                 TituloSistema);
      return ResultadoTimbrado::Pendiente;
    }
  }

  IntentosDeTimbrado intento;
  QString texto;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return ResultadoTimbrado::NoTimbrada;
    Ventas v;
    if (!v.Cargar(idVenta)) return ResultadoTimbrado::NoTimbrada;
    const QString serie = LeerSerieFactura();
    const qint32 folio = SiguienteFolioFactura(serie, idVenta);
    intento.setId_Venta(idVenta);
    intento.setSerieNota(v.Serie());
    intento.setFolioNota(v.Folio());
    intento.setSerie(serie);
    intento.setFolio(folio);
    v.setSerie(serie);
    v.setFolio(folio);
    if (!v.Grabar()) return ResultadoTimbrado::NoTimbrada;
    texto = ArmarIniFactura(idVenta);
    v.setArchivoTXT(texto);
    if (texto.isEmpty() || !v.Grabar()) return ResultadoTimbrado::NoTimbrada;
    intento.setArchivoXML(ValorDeJob(texto, QStringLiteral("Parametros"), QStringLiteral("XMLDestino")));
    intento.setTransaccionID(ValorDeJob(texto, QStringLiteral("Ecodex"), QStringLiteral("TransaccionID")));
    intento.setEstado(QString::fromLatin1(IntentosDeTimbrado::kPreparado));
    intento.setFecha(Ahora());
    if (intento.ArchivoXML().isEmpty() || ArchivoConTimbre(intento.ArchivoXML())) {
      MsgCritico(QStringLiteral("El archivo ") + intento.ArchivoXML() +
                     QStringLiteral(" ya contiene un comprobante timbrado; no se puede generar otro sobre él."),
                 TituloSistema);
      return ResultadoTimbrado::NoTimbrada;
    }
    if (!intento.Grabar() || !t.Confirmar()) return ResultadoTimbrado::NoTimbrada;
  }
  Paso(PasoTimbrado::Preparado);

  QString errorIni;
  if (!GrabarArchivoIni(texto, kJob, &errorIni)) {
    MsgCritico(errorIni, TituloSistema);
    Deshacer(intento, errorIni);
    return ResultadoTimbrado::NoTimbrada;
  }
  Selvar::TextosExt tg;
  const std::uint8_t rg = Selvar::GeneraCFDExt(RutaJob(), folios.Clave(), tg);
  Paso(PasoTimbrado::Generado);
  if (rg != 0) {
    MsgCritico(QStringLiteral("Hubo un error al generar el XML. Error ") + tg.error + QStringLiteral("\r\n") +
                   tg.errorExt,
               TituloSistema);
    Deshacer(intento, tg.errorExt);
    return ResultadoTimbrado::NoTimbrada;
  }
  {
    // The seal is kept, and the attempt marked as sent, before the provider sees the document.
    Transaccion t(*GestorBD);
    Ventas v;
    bool ok = t.Activa() && v.Cargar(idVenta);
    if (ok) {
      v.setSelloEmisor(tg.sello);
      v.setCadenaEmisor(tg.cadenaOriginal);
      intento.setEstado(QString::fromLatin1(IntentosDeTimbrado::kEnviado));
      ok = v.Grabar() && intento.Grabar() && t.Confirmar();
    }
    if (!ok) {
      IntentosDeTimbrado guardado;
      if (guardado.Cargar(intento.Id())) Deshacer(guardado, QString());
      return ResultadoTimbrado::NoTimbrada;
    }
  }
  return Timbrar(intento);
}
