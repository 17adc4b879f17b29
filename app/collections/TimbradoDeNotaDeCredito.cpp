#include "collections/TimbradoDeNotaDeCredito.h"

#include "collections/ImportesNotaDeCredito.h"
#include "collections/ImpresionNotaDeCredito.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "issuing/CFDI.h"
#include "issuing/QR_Code.h"
#include "issuing/Timbre.h"
#include "issuing/TrabajosCFDI.h"
#include "platform/SelvarLib.h"
#include "records/ArchivosGuardados.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"
#include "sales/TimbradoDeVenta.h"

#include <QFile>
#include <limits>

namespace {

using namespace NotasDeCredito;

const QString kJob = QStringLiteral("nota_credito_temp.ini");
const QString kCRLF = QStringLiteral("\r\n");
const QString kSeparadorRespaldo = QStringLiteral("\r\nPAC de Respaldo: ");

bool g_enCurso = false;
std::function<void(PasoNotaDeCredito)> g_observador;

void Paso(PasoNotaDeCredito p) {
  if (g_observador) g_observador(p);
}

struct EnCurso {
  EnCurso() { g_enCurso = true; }
  ~EnCurso() { g_enCurso = false; }
};

QString RutaJob() { return RutaArchivoIni(kJob); }

QByteArray LeerBytes(const QString& ruta, bool* ok = nullptr) {
  QFile f(ruta);
  const bool abierto = f.open(QIODevice::ReadOnly);
  if (ok) *ok = abierto;
  return abierto ? f.readAll() : QByteArray();
}

QString Nombre(const Notas_de_Creditos& n) { return n.Serie().trimmed() + ImpresionNotaDeCredito::Folio8(n.Folio()); }

// A provider's answer that says nothing sure about whether it stamped: the connection failed, the
// answer could not be read, or it carried a stamp the library could not take.
bool RespuestaIncierta(const QString& texto) {
  return texto.trimmed().isEmpty() || texto.contains(QStringLiteral("Error de Conexion")) ||
         texto.contains(QStringLiteral("Error Local: Error Desconocido")) ||
         texto.contains(QStringLiteral("El PAC no devolvio un timbre valido")) ||
         texto.contains(QStringLiteral("El timbre recibido no tiene un UUID valido"));
}

// The note's stamp as a document carries it: present, for its series and folio, and for the seal
// stored when it was sent.
bool TimbreDeLaNota(const DatosTimbre& d, const Notas_de_Creditos& n) {
  if (!d.presente || d.uuid.isEmpty()) return false;
  if (d.serie.trimmed() != n.Serie().trimmed() || d.folio.trimmed() != QString::number(n.Folio())) return false;
  if (!n.Sello_Emisor().isEmpty() && d.selloComprobante != n.Sello_Emisor()) return false;
  return d.selloCFD == d.selloComprobante;
}

// A sealed but unstamped XML goes; a file holding a stamp never does.
void BorrarXMLSinTimbre(const QString& ruta) {
  if (ExisteArchivo(ruta) && !ArchivoConTimbre(ruta)) QFile::remove(ruta);
}

// Undoes a note that was surely not stamped: its row goes (so its folio is free again).
bool Deshacer(qint32 idNota) {
  QString ruta;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return false;
    Notas_de_Creditos n;
    if (!n.Cargar(idNota) || n.Status() != QLatin1String(kPendiente)) return false;
    ruta = n.RutaXML();
    if (!t.Ejecutar(QStringLiteral("DELETE FROM Notas_de_Creditos WHERE Id = ? AND Status = ?"),
                    {static_cast<qint64>(idNota), QString::fromLatin1(kPendiente)}) ||
        !t.Confirmar())
      return false;
  }
  BorrarXMLSinTimbre(ruta);
  return true;
}

// Stores every result of a stamped note, makes it active, brings its invoice's Total_NC in line
// with its active notes and raises the counter, in one transaction.
bool Terminar(qint32 idNota, const QString& cadenaPac, const QString& selloPac, const QByteArray& xml) {
  QString qr;
  bool ok = false;
  {
    Transaccion t(*GestorBD);
    Notas_de_Creditos n;
    ok = t.Activa() && n.Cargar(idNota) && n.Status() == QLatin1String(kPendiente);
    if (ok) {
      n.setCadena_Pac(cadenaPac);
      n.setSello_Pac(selloPac);
      n.setUUID(ExtraerUUID(cadenaPac));
      n.setFecha_Timbrado(ExtraerFechaTimbrado(cadenaPac));
      n.setNumCertificadoSAT(ExtraerNumCertificadoSAT(cadenaPac));
      n.setStatus(QString::fromLatin1(kActivo));
      ok = n.Grabar() &&
           GestorBD->GrabarBlob(QStringLiteral("Notas_de_Creditos"), QStringLiteral("Archivo_XML"), idNota,
                                ArchivosGuardados::ConFinDeArchivo(xml)) &&
           t.Ejecutar(QStringLiteral("UPDATE Ventas SET Total_NC = (SELECT COALESCE(SUM(Total), 0) FROM "
                                     "Notas_de_Creditos WHERE Id_Venta = ?1 AND Status = ?2) WHERE Id = ?1"),
                      {static_cast<qint64>(n.Id_Venta()), QString::fromLatin1(kActivo)}) &&
           t.Ejecutar(QStringLiteral("UPDATE Folios SET UltimoFolioNotaCredito = MAX(COALESCE(UltimoFolioNotaCredito, "
                                     "0), ?) WHERE Id = 1"),
                      {static_cast<qint64>(n.Folio())});
      if (ok) {
        // The QR picture can be made again from the stored note: its failure is shown, not fatal.
        qr = GenerarQRNotaCredito(idNota);
        if (!qr.isEmpty()) n.GrabarArchivoQrCode(qr);
        ok = t.Confirmar();
      }
    }
  }
  if (!qr.isEmpty()) QFile::remove(qr);
  return ok;
}

enum class Desenlace { Terminado, Deshecho, Pendiente };
enum class Descarga { Encontrado, NoEncontrado, Incierto };

// Asks the provider for the document stamped under the note's transaction number; on success
// the stamped file is in place at the note's XML path (unless one with a stamp is already there).
Descarga DescargarPorTransaccion(const Notas_de_Creditos& n, DatosTimbre& datos, QByteArray& xml) {
  const QString destino = ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("Recuperacion_NC.xml"));
  QFile::remove(destino);
  const QString job = GrabarIniRecuperarNotaDeCredito(n.Id(), destino);
  if (job.isEmpty()) return Descarga::Incierto;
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
  if (!TimbreDeLaNota(datos, n)) return Descarga::Incierto;
  if (!ArchivoConTimbre(n.RutaXML())) {
    QFile f(n.RutaXML());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml) != xml.size()) return Descarga::Incierto;
  }
  return Descarga::Encontrado;
}

// Sends the note's sealed document again under the same transaction number (a provider that
// stamped it already gives that stamp back or says so): finished on a stamp, undone on a clear
// refusal, else left pending.
Desenlace Reenviar(const Notas_de_Creditos& n) {
  if (!ExisteArchivo(n.RutaXML()) || n.Archivo_txt().isEmpty() || !GrabarArchivoIni(n.Archivo_txt(), kJob))
    return Desenlace::Pendiente;
  Selvar::TextosExt tt;
  const std::uint8_t r = Selvar::TimbrarCFDExt(RutaJob(), tt);
  BorrarArchivoIni(kJob);
  if (r == 0) {
    const QByteArray xml = LeerBytes(n.RutaXML());
    const DatosTimbre d = LeerTimbre(xml);
    if (!TimbreDeLaNota(d, n) || !Terminar(n.Id(), tt.cadenaOriginal, tt.sello, xml)) return Desenlace::Pendiente;
    QuitarFinDeArchivo(n.RutaXML());
    return Desenlace::Terminado;
  }
  const qsizetype i = tt.errorExt.indexOf(kSeparadorRespaldo);
  const bool incierto = !Selvar::FallaDeCarga().isEmpty() || RespuestaIncierta(i >= 0 ? tt.errorExt.left(i) : tt.errorExt) ||
                        (i >= 0 && RespuestaIncierta(tt.errorExt.mid(i + kSeparadorRespaldo.size())));
  if (incierto) return Desenlace::Pendiente;
  return Deshacer(n.Id()) ? Desenlace::Deshecho : Desenlace::Pendiente;
}

// Settles a pending note: finished from its stamped file or the provider's copy, undone when it
// surely was not stamped, else left pending. `reenviar`: when the provider has no copy and the
// backup's answer is unknown, the sealed document is sent again (a later start does; the road
// that has just sent it does not).
Desenlace Resolver(qint32 idNota, bool respaldoIncierto, bool reenviar = false) {
  Notas_de_Creditos n;
  if (!n.Cargar(idNota) || n.Status() != QLatin1String(kPendiente)) return Desenlace::Pendiente;
  // Without the issuer's seal stored the document never went to a provider.
  if (n.Sello_Emisor().isEmpty()) return Deshacer(idNota) ? Desenlace::Deshecho : Desenlace::Pendiente;
  bool ok = false;
  const QByteArray enArchivo = LeerBytes(n.RutaXML(), &ok);
  const DatosTimbre d = ok ? LeerTimbre(enArchivo) : DatosTimbre{};
  if (TimbreDeLaNota(d, n)) {
    if (!Terminar(idNota, d.CadenaOriginal(), d.selloSAT, enArchivo)) return Desenlace::Pendiente;
    QuitarFinDeArchivo(n.RutaXML());
    return Desenlace::Terminado;
  }
  DatosTimbre descargado;
  QByteArray xml;
  switch (DescargarPorTransaccion(n, descargado, xml)) {
  case Descarga::Encontrado:
    if (!Terminar(idNota, descargado.CadenaOriginal(), descargado.selloSAT, xml)) return Desenlace::Pendiente;
    QuitarFinDeArchivo(n.RutaXML());
    return Desenlace::Terminado;
  case Descarga::Incierto:
    return Desenlace::Pendiente;
  case Descarga::NoEncontrado:
    break;
  }
  if (!respaldoIncierto) return Deshacer(idNota) ? Desenlace::Deshecho : Desenlace::Pendiente;
  return reenviar ? Reenviar(n) : Desenlace::Pendiente;
}

std::vector<qint32> NotasPendientes() {
  std::vector<qint32> ids;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Id FROM Notas_de_Creditos WHERE Status = ? ORDER BY Id"), {QString::fromLatin1(kPendiente)});
  for (int i = 0; i < r.Filas(); ++i) ids.push_back(static_cast<qint32>(r.Campo(i, 0).Entero()));
  return ids;
}

QString AvisoPendiente(const QString& nombre) {
  return QStringLiteral("No se pudo confirmar con el PAC si la nota de crédito ") + nombre +
         QStringLiteral(" quedó timbrada. El folio queda reservado; se verificará al emitir otra nota de crédito o al "
                        "iniciar el sistema.");
}

int Recuperar(bool avisar) {
  int pendientes = 0;
  for (const qint32 id : NotasPendientes()) {
    Notas_de_Creditos n;
    if (!n.Cargar(id)) continue;
    // A note found pending at a new start lost its answer: the backup provider may hold it.
    switch (Resolver(id, true, true)) {
    case Desenlace::Terminado:
      if (avisar)
        MsgInformacion(QStringLiteral("La nota de crédito ") + Nombre(n) +
                           QStringLiteral(", timbrada en un intento anterior, quedó registrada."),
                       TituloSistema);
      break;
    case Desenlace::Deshecho:
      break;
    case Desenlace::Pendiente:
      ++pendientes;
      if (avisar) MsgExclamacion(AvisoPendiente(Nombre(n)), TituloSistema);
      break;
    }
  }
  return pendientes;
}

// The folio a new note takes under `serie`: above the counter and every stored note of the
// series (pending ones hold theirs), skipping folios whose XML file already holds a stamp.
qint32 SiguienteFolio(const QString& serie) {
  qint64 ultimo = 0;
  {
    Conexion c(*GestorBD);
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT MAX(m) FROM (SELECT COALESCE(UltimoFolioNotaCredito, 0) AS m FROM Folios WHERE Id = 1 "
                       "UNION ALL SELECT COALESCE(MAX(Folio), 0) FROM Notas_de_Creditos WHERE TRIM(COALESCE(Serie, '')) "
                       "= ?)"),
        {serie.trimmed()});
    if (r.Filas() > 0) ultimo = r.Campo(0, 0).Entero();
  }
  qint64 folio = ultimo + 1;
  while (folio < std::numeric_limits<qint32>::max() &&
         ArchivoConTimbre(ImpresionNotaDeCredito::NombreArchivo(CarpetaComprobantes, serie,
                                                                static_cast<qint32>(folio), QStringLiteral(".xml"))))
    ++folio;
  return static_cast<qint32>(folio);
}

void Aviso(const QString& texto) { MsgInformacion(texto, TituloSistema); }

// Stores the note in state "PENDIENTE" with its folio and job text, after checking the invoice,
// the currency, the amounts and the ceiling in the same transaction. 0 when refused (told).
qint32 Preparar(const EntradaNotaDeCredito& e, QString& texto) {
  Transaccion t(*GestorBD);
  if (!t.Activa()) return 0;
  Ventas v;
  if (!v.Cargar(e.idVenta) || v.Comprobante().trimmed() != QStringLiteral("FACTURA") ||
      v.Status().trimmed() != QLatin1String(kActivo) || v.UUID().trimmed().isEmpty()) {
    Aviso(QStringLiteral("La factura elegida no es una factura timbrada y activa."));
    return 0;
  }
  const MonedaCFDI moneda = MonedaDeVenta(v.moneda(), v.cotizacion());
  if (!moneda.Valida()) {
    Aviso(moneda.error);
    return 0;
  }
  const std::optional<Importes> importes = DividirTotal(e.total, e.alicuota);
  if (!importes) {
    Aviso(QStringLiteral("El total ingresado para la nota de crédito no es válido."));
    return 0;
  }
  if (e.total <= Moneda()) {
    Aviso(QStringLiteral("El total de la nota de crédito debe ser mayor que cero."));
    return 0;
  }
  // Read inside the transaction: another note of the same invoice is counted or waits.
  const Moneda saldo = SaldoParaNotas(e.idVenta);
  if (e.total > saldo) {
    Aviso(QStringLiteral("El importe de la nota de crédito no puede superar los ") + ImpresionNotaDeCredito::ComoMoneda(saldo));
    return 0;
  }
  Folios folios;
  folios.Cargar(1);
  Notas_de_Creditos n;
  n.setId_Venta(e.idVenta);
  n.setSerie(folios.SerieNotaCredito());
  n.setFolio(SiguienteFolio(folios.SerieNotaCredito()));
  n.setFecha(Hoy());
  n.setAlicuota(e.alicuota);
  n.setSubTotal(importes->subTotal);
  n.setIVA(importes->iva);
  n.setTotal(e.total);
  n.setUso_Del_CFDI(QStringLiteral("G02"));
  n.setId_Tipo_Relacion(e.idTipoRelacion);
  n.setId_FormaDePago(e.idFormaDePago);
  n.setNotas(QStringLiteral("DESCUENTO"));
  n.setStatus(QString::fromLatin1(kPendiente));
  if (!n.Grabar()) return 0;
  if (ArchivoConTimbre(n.RutaXML())) {
    MsgCritico(QStringLiteral("El archivo ") + n.RutaXML() +
                   QStringLiteral(" ya contiene un comprobante timbrado; no se puede generar otro sobre él."),
               TituloSistema);
    return 0;
  }
  texto = ArmarIniNotaDeCredito(n.Id());
  n.setArchivo_txt(texto);
  if (texto.isEmpty() || !n.Grabar() || !t.Confirmar()) return 0;
  return n.Id();
}

QString MensajeDeFalla(const QString& encabezado, const Selvar::TextosExt& tt) {
  return encabezado + kCRLF + kCRLF + tt.error + kCRLF + kCRLF + tt.errorExt;
}

} // namespace

bool TimbradoDeNotaEnCurso() { return g_enCurso; }

void EstablecerObservadorDePasosNota(std::function<void(PasoNotaDeCredito)> observador) {
  g_observador = std::move(observador);
}

int RecuperarNotasDeCreditoPendientes(bool avisar) {
  if (g_enCurso) return static_cast<int>(NotasPendientes().size());
  return Recuperar(avisar);
}

EmisionNotaDeCredito TimbrarNotaDeCredito(const EntradaNotaDeCredito& e) {
  EmisionNotaDeCredito res;
  if (g_enCurso) {
    res.resultado = ResultadoNotaDeCredito::NoAplicable;
    return res;
  }
  EnCurso enCurso;
  // Notes left by a crash or a lost answer are settled first, so their folios and amounts are known.
  Recuperar(true);
  if (!ExisteArchivo(CarpetaComprobantes)) {
    MsgInformacion(QStringLiteral("No se encontró la carpeta para almacenar los archivos XMLs timbrados") +
                       CarpetaComprobantes +
                       QStringLiteral(".\nConfigure esta información desde la opcion 'Archivo/Set Up - CARPETAS PARA "
                                      "XMLs Y PDFs'"),
                   QStringLiteral("Error de configuración"));
    return res;
  }
  QString texto;
  const qint32 id = Preparar(e, texto);
  if (id == 0) return res;
  res.idNota = id;
  Paso(PasoNotaDeCredito::Preparada);

  QString errorIni;
  if (!GrabarArchivoIni(texto, kJob, &errorIni)) {
    MsgCritico(errorIni, TituloSistema);
    Deshacer(id);
    res.idNota = 0;
    return res;
  }
  Folios folios;
  folios.Cargar(1);
  Selvar::TextosExt tg;
  const std::uint8_t rg = Selvar::GeneraCFDExt(RutaJob(), folios.Clave(), tg);
  Paso(PasoNotaDeCredito::Generada);
  if (rg != 0) {
    Dialogos().Mostrar(Mensajes::Icono::Critico, TituloSistema, MensajeDeFalla(QStringLiteral("Hubo un error AL SELLAR "), tg));
    Deshacer(id);
    BorrarArchivoIni(kJob);
    res.idNota = 0;
    return res;
  }
  {
    // The seal is kept before the provider sees the document: from now on it may be stamped.
    Transaccion t(*GestorBD);
    Notas_de_Creditos n;
    bool ok = t.Activa() && n.Cargar(id) && n.Status() == QLatin1String(kPendiente);
    if (ok) {
      n.setSello_Emisor(tg.sello);
      n.setCadena_Emisor(tg.cadenaOriginal);
      ok = n.Grabar() && t.Confirmar();
    }
    if (!ok) {
      Deshacer(id);
      res.idNota = 0;
      return res;
    }
  }
  Paso(PasoNotaDeCredito::Enviada);
  Selvar::TextosExt tt;
  const std::uint8_t rt = Selvar::TimbrarCFDExt(RutaJob(), tt);
  Paso(PasoNotaDeCredito::Timbrada);
  // The job text stays in the row; its file is not needed any more.
  BorrarArchivoIni(kJob);
  Notas_de_Creditos n;
  n.Cargar(id);
  if (rt == 0) {
    bool ok = false;
    const QByteArray xml = LeerBytes(n.RutaXML(), &ok);
    if (!ok || !Terminar(id, tt.cadenaOriginal, tt.sello, xml)) {
      MsgCritico(QStringLiteral("La nota de crédito ") + Nombre(n) +
                     QStringLiteral(" se timbró, pero no se pudo guardar en la base de datos. Se completará al emitir "
                                    "otra nota de crédito o al iniciar el sistema."),
                 TituloSistema);
      res.resultado = ResultadoNotaDeCredito::Pendiente;
      return res;
    }
    Paso(PasoNotaDeCredito::Guardada);
    QuitarFinDeArchivo(n.RutaXML());
    res.resultado = ResultadoNotaDeCredito::Timbrada;
    return res;
  }
  const QString mensaje = MensajeDeFalla(QStringLiteral("Hubo un error al TIMBRAR"), tt);
  const qsizetype i = tt.errorExt.indexOf(kSeparadorRespaldo);
  const QString principal = i >= 0 ? tt.errorExt.left(i) : tt.errorExt;
  // A call that never reached the library sent nothing.
  const bool inciertoPrincipal = Selvar::FallaDeCarga().isEmpty() && RespuestaIncierta(principal);
  const bool inciertoRespaldo = i >= 0 && RespuestaIncierta(tt.errorExt.mid(i + kSeparadorRespaldo.size()));
  if (!inciertoPrincipal && !inciertoRespaldo) {
    Dialogos().Mostrar(Mensajes::Icono::Critico, TituloSistema, mensaje);
    Deshacer(id);
    res.idNota = 0;
    return res;
  }
  // The provider may hold a stamp: ask it before anything is given back.
  switch (Resolver(id, inciertoRespaldo)) {
  case Desenlace::Terminado:
    res.resultado = ResultadoNotaDeCredito::Timbrada;
    return res;
  case Desenlace::Deshecho:
    Dialogos().Mostrar(Mensajes::Icono::Critico, TituloSistema, mensaje);
    res.idNota = 0;
    return res;
  case Desenlace::Pendiente:
    break;
  }
  Dialogos().Mostrar(Mensajes::Icono::Exclamacion, TituloSistema, mensaje + kCRLF + kCRLF + AvisoPendiente(Nombre(n)));
  res.resultado = ResultadoNotaDeCredito::Pendiente;
  return res;
}
