#include "issuing/DiarioDeTimbrado.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Reloj.h"
#include "core/Usuarios.h"
#include "issuing/CFDI.h"
#include "issuing/DatosDeCertificado.h"
#include "masterdata/DatosDelEmisor.h"
#include "platform/ArchivoCompleto.h"
#include "platform/Carpetas.h"
#include "platform/IniFile.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"
#include "records/FoliosTimbradosAjenos.h"
#include "records/IntentosDeTimbrado.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kEtiquetaEcodex = QStringLiteral("Ecodex: ");
const QString kEtiquetaRespaldo = QStringLiteral("PAC de Respaldo: ");
const QString kEtiquetaComercio = QStringLiteral("Comercio Digital: ");
const QString kCRLF = QStringLiteral("\r\n");

bool g_enCurso = false;
std::function<void(PasoTimbrado)> g_observador;
std::function<void()> g_abrirCertificados;

std::map<QString, std::unique_ptr<ClaseDeTimbrado>>& Clases() {
  static std::map<QString, std::unique_ptr<ClaseDeTimbrado>> clases;
  return clases;
}

void Paso(PasoTimbrado p) {
  if (g_observador) g_observador(p);
}

struct EnCurso {
  EnCurso() { g_enCurso = true; }
  ~EnCurso() { g_enCurso = false; }
};

QString Estado(const char* e) { return QString::fromLatin1(e); }

// ---------------------------------------------------------------- the owning process

QString EsteProceso() { return IntentosDeTimbrado::DuenoDeEsteProceso(); }
bool DuenoVivo(const QString& dueno) { return IntentosDeTimbrado::DuenoVivo(dueno); }

// ---------------------------------------------------------------- files and job texts

QString Folio8(qint32 folio) { return QString::number(folio).rightJustified(8, u'0'); }

// A comprobante's file is outside input (the clerk may put any file at its path): it is read only
// within the bound of a provider's answer, which no genuine CFDI comes near.
constexpr qint64 kBytesMaximosDelArchivo = qint64{32} << 20;

enum class Lectura { Leido, Falta, Rechazado };

// The file at `ruta`, read as outside input: a symbolic link is not followed, and anything but a
// regular file, or larger than kBytesMaximosDelArchivo, is not read. `motivo`: why not, in words
// the clerk reads.
Lectura LeerAcotado(const QString& ruta, QByteArray& bytes, QString* motivo = nullptr) {
  bytes.clear();
  auto rechazo = [&](const QString& m) {
    if (motivo) *motivo = m;
    return Lectura::Rechazado;
  };
  // Non-blocking, so a FIFO at the path cannot hold the open; it is refused below.
  const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return Lectura::Falta;
    if (e == ELOOP) return rechazo(QStringLiteral("es un enlace simbólico, no un archivo"));
    return rechazo(QStringLiteral("no se puede leer (%1)").arg(QString::fromLocal8Bit(std::strerror(e))));
  }
  struct Cerrar {
    int fd;
    ~Cerrar() { ::close(fd); }
  } cerrar{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return rechazo(QStringLiteral("no se puede leer (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
  if (!S_ISREG(st.st_mode)) return rechazo(QStringLiteral("no es un archivo común"));
  auto grande = [&](qint64 tam) {
    return rechazo(QStringLiteral("mide %1 bytes, y ningún comprobante pasa de %2 bytes")
                       .arg(tam)
                       .arg(kBytesMaximosDelArchivo));
  };
  if (st.st_size > kBytesMaximosDelArchivo) return grande(st.st_size);
  bytes.reserve(static_cast<qsizetype>(st.st_size));
  char bloque[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloque, sizeof bloque);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      bytes.clear();
      return rechazo(QStringLiteral("no se puede leer (%1)").arg(QString::fromLocal8Bit(std::strerror(e))));
    }
    if (n == 0) break;
    bytes.append(bloque, n);
    if (bytes.size() > kBytesMaximosDelArchivo) {  // it grew while it was read
      const qint64 tam = bytes.size();
      bytes.clear();
      return grande(tam);
    }
  }
  return Lectura::Leido;
}

QByteArray LeerBytes(const QString& ruta, bool* ok = nullptr) {
  QByteArray bytes;
  const bool leido = LeerAcotado(ruta, bytes) == Lectura::Leido;
  if (ok) *ok = leido;
  return bytes;
}

bool EscribirBytes(const QString& ruta, const QByteArray& bytes) {
  try {
    // A document file, readable by the other clerks' accounts as the library leaves those it writes.
    selvar::EscribirArchivoCompleto(QFile::encodeName(ruta).toStdString(),
                                    std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), 0666);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool EsSeccion(const QString& linea, const QString& seccion) {
  return linea.startsWith(u'[') &&
         linea.mid(1, linea.indexOf(u']') - 1).trimmed().compare(seccion, Qt::CaseInsensitive) == 0;
}

// One value of a job text: first match wins, sections and keys compare without letter case.
QString ValorDeJob(const QString& texto, const QString& seccion, const QString& clave) {
  bool dentro = false;
  for (QString linea : texto.split(u'\n')) {
    linea = linea.trimmed();
    if (linea.startsWith(u'[')) {
      dentro = EsSeccion(linea, seccion);
      continue;
    }
    const qsizetype igual = linea.indexOf(u'=');
    if (dentro && igual > 0 && linea.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0)
      return linea.mid(igual + 1).trimmed();
  }
  return {};
}

// The job text with `clave` of `seccion` set to `valor`: the first such line replaced, else a line
// added at the section's start, else the section added at the end.
QString ConValorDeJob(const QString& texto, const QString& seccion, const QString& clave, const QString& valor) {
  const QString fin = texto.contains(kCRLF) ? kCRLF : QStringLiteral("\n");
  QStringList lineas = texto.split(fin);
  int inicio = -1;
  for (int i = 0; i < lineas.size(); ++i) {
    const QString l = lineas[i].trimmed();
    if (l.startsWith(u'[')) {
      if (inicio >= 0) break;
      if (EsSeccion(l, seccion)) inicio = i;
      continue;
    }
    const qsizetype igual = l.indexOf(u'=');
    if (inicio >= 0 && igual > 0 && l.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) == 0) {
      lineas[i] = clave + u'=' + valor;
      return lineas.join(fin);
    }
  }
  if (inicio >= 0) {
    lineas.insert(inicio + 1, clave + u'=' + valor);
    return lineas.join(fin);
  }
  QString t = texto;
  if (!t.isEmpty() && !t.endsWith(fin)) t += fin;
  return t + u'[' + seccion + u']' + fin + clave + u'=' + valor + fin;
}

QString RutaJob(const ClaseDeTimbrado& c) { return RutaArchivoIni(c.NombreDeJob()); }

// Where the library also writes the stamped document it receives for an attempt ([Parametros]
// XMLRecibido): the private data folder, which no advice of the program sends the clerk to, named
// by the attempt's own transaction number. Empty for an attempt without one. `crear`: the folder
// is made when missing.
QString RutaDelTimbreRecibido(const IntentosDeTimbrado& intento, bool crear = false) {
  static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,40}$"));
  if (!digitos.match(intento.TransaccionID()).hasMatch()) return {};
  const QString carpeta = Carpetas::Datos() + QStringLiteral("/timbres_recibidos");
  if (crear && !Carpetas::CrearCarpetaPrivada(carpeta)) return {};
  return carpeta + u'/' + intento.TransaccionID() + QStringLiteral(".xml");
}

// ---------------------------------------------------------------- what a provider's text says

const QRegularExpression& ConCodigo() {
  // "(302) Sello mal formado", "302 - ...", "302.Sello ...": an answer coded by the provider.
  static const QRegularExpression r(QStringLiteral("^\\(?\\d{3,4}\\)?\\s*[-.:)]?\\s*\\S"));
  return r;
}

bool YaTimbrado(const QString& t) {
  return t.contains(QStringLiteral("previamente"), Qt::CaseInsensitive) ||
         t.contains(QStringLiteral("ya fue timbrado"), Qt::CaseInsensitive) ||
         t.contains(QStringLiteral("ya ha sido timbrado"), Qt::CaseInsensitive) ||
         t.contains(QStringLiteral("ya se encuentra timbrado"), Qt::CaseInsensitive) ||
         QRegularExpression(QStringLiteral("^\\(?307\\b")).match(t).hasMatch();
}

// Marks a provider's part of an attempt's detail that an earlier send left open, whatever a later
// send that proved nothing about it answered.
const QString kEnvioIncierto = QStringLiteral("Envio anterior sin respuesta segura: ");

// The library's own texts that say nothing sure about a stamp.
bool TextoIncierto(const QString& t) {
  return t.isEmpty() || t.startsWith(kEnvioIncierto) || t.startsWith(QStringLiteral("Error Local: Error Desconocido")) ||
         t.contains(QStringLiteral("no devolvio un timbre valido")) ||
         // An answer without a stamp or a message of the provider's (error page, empty, unreadable).
         t.contains(QStringLiteral("El PAC respondio ")) ||
         t.contains(QStringLiteral("El timbre recibido no tiene un UUID valido")) || YaTimbrado(t);
}

RespuestaDelPAC PorConexion(const QString& t) {
  // The transport's words for a request that could not be sent at all.
  static const char* const kSinEnvio[] = {"Couldn't connect", "Could not connect", "Failed to connect",
                                          "Connection refused", "Could not resolve", "Couldn't resolve"};
  for (const char* s : kSinEnvio)
    if (t.contains(QLatin1String(s), Qt::CaseInsensitive)) return RespuestaDelPAC::NoEnviado;
  return RespuestaDelPAC::Incierta;
}

// Ecodex's part: a SOAP fault's text, coded or one the library knows; anything else (an HTTP
// error page, a garbled body, an empty answer) may follow a stamp.
RespuestaDelPAC DeEcodex(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.startsWith(QStringLiteral("Error de Conexion"))) return PorConexion(t);
  if (t.startsWith(QStringLiteral("El CFDI tiene un caracter invalido"))) return RespuestaDelPAC::NoEnviado;
  if (TextoIncierto(t) || t.contains(u'<')) return RespuestaDelPAC::Incierta;
  static const char* const kRechazos[] = {"No existen Folios disponibles", "El contribuyente aun no tiene folios",
                                          "Fecha fuera de rango para timbrado", "Emisor no encontrado",
                                          "no cuenta con el regimen"};
  for (const char* s : kRechazos)
    if (t.contains(QLatin1String(s), Qt::CaseInsensitive)) return RespuestaDelPAC::Rechazo;
  return ConCodigo().match(t).hasMatch() ? RespuestaDelPAC::Rechazo : RespuestaDelPAC::Incierta;
}

// Comercio Digital's part: the library gives the refusal header's text, which only the
// protocol's refusals carry; an empty text is an answer without one.
RespuestaDelPAC DeComercioDigital(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.startsWith(QStringLiteral("Error de Conexion"))) return PorConexion(t);
  if (TextoIncierto(t) || t.contains(u'<')) return RespuestaDelPAC::Incierta;
  return RespuestaDelPAC::Rechazo;
}

struct Partes {
  bool etiquetado = false;
  QString ecodex, comercio;
  bool hayEcodex = false, hayComercio = false;
};

// The library's detail of a failed stamping split by provider: "Ecodex: E" CR LF "PAC de
// Respaldo: C", or "Comercio Digital: C" CR LF "Ecodex: E" when Comercio Digital went first.
Partes Separar(const QString& detalle) {
  Partes p;
  if (detalle.startsWith(kEtiquetaEcodex)) {
    const qsizetype i = detalle.indexOf(kCRLF + kEtiquetaRespaldo);
    if (i < 0) return p;
    p.etiquetado = p.hayEcodex = p.hayComercio = true;
    p.ecodex = detalle.mid(kEtiquetaEcodex.size(), i - kEtiquetaEcodex.size());
    p.comercio = detalle.mid(i + kCRLF.size() + kEtiquetaRespaldo.size());
  } else if (detalle.startsWith(kEtiquetaComercio)) {
    const qsizetype i = detalle.indexOf(kCRLF + kEtiquetaEcodex);
    if (i < 0) return p;
    p.etiquetado = p.hayEcodex = p.hayComercio = true;
    p.comercio = detalle.mid(kEtiquetaComercio.size(), i - kEtiquetaComercio.size());
    p.ecodex = detalle.mid(i + kCRLF.size() + kEtiquetaEcodex.size());
  }
  return p;
}

// As Separar, and a detail naming one provider alone: the call stopped there and never asked the
// other (a provider's answer that ruled nothing out, or a job that named no backup).
Partes PartirDetalle(const QString& d) {
  Partes p = Separar(d);
  if (p.etiquetado) return p;
  if (d.startsWith(kEtiquetaEcodex)) {
    p.etiquetado = p.hayEcodex = true;
    p.ecodex = d.mid(kEtiquetaEcodex.size());
  } else if (d.startsWith(kEtiquetaComercio)) {
    p.etiquetado = p.hayComercio = true;
    p.comercio = d.mid(kEtiquetaComercio.size());
  }
  return p;
}

// Ecodex's coded refusals that depend on the sealed document alone (its structure, its seal, its
// certificate's kind and issuer, dates written in it): the very same document sent before met the
// same refusal, so that send stamped nothing there. Refusals that depend on the moment or the
// account (stamps left, the time window, a revoked certificate, the issuer's registration) do not.
bool RechazoDelDocumento(const QString& texto) {
  static const QRegularExpression r(QStringLiteral("^\\(?(301|302|303|305|306|308|403)\\b"));
  return DeEcodex(texto) == RespuestaDelPAC::Rechazo && r.match(texto.trimmed()).hasMatch();
}

// The download's answer that Ecodex holds no document under the attempt's transaction: its coded
// "not found" (803). Any other answer (an account, a user, a session token, folios, a certificate,
// the service), whatever its words, and any text without that code rule nothing out.
bool NoLoTieneEcodex(const QString& texto) {
  static const QRegularExpression r(QStringLiteral("^\\(?803\\b"));
  return DeEcodex(texto) == RespuestaDelPAC::Rechazo && r.match(texto.trimmed()).hasMatch();
}

// Comercio Digital's refusal of the sealed document's date: its message "Fecha fuera de rango" (the
// code 401 that comes with it stays in a header the library does not pass on), possibly with that
// code written before it. Its other refusals (an account, a password, a service out of line) may
// come before it looks at the document.
bool RechazaLaFecha(const QString& texto) {
  static const QRegularExpression r(QStringLiteral("^(\\(?401\\)?\\s*[-.:=]?\\s*)?Fecha fuera de rango\\b"),
                                    QRegularExpression::CaseInsensitiveOption);
  return DeComercioDigital(texto) == RespuestaDelPAC::Rechazo && r.match(texto.trimmed()).hasMatch();
}

// What one failed stamping call leaves open.
struct Juicio {
  bool claro = false;            // nothing can have been stamped: the attempt may roll back
  bool respaldoIncierto = false; // Comercio Digital may hold a stamp
};

Juicio Juzgar(std::uint8_t codigo, const QString& detalle, bool cargada) {
  Juicio j;
  // Nothing left this machine: the library was not reached, or the job ended before any
  // exchange (missing file or key, wrong password, no seal).
  if (!cargada || codigo == 1 || codigo == 2 || codigo == 3 || codigo == 5) {
    j.claro = true;
    return j;
  }
  const Partes p = PartirDetalle(detalle);
  if (!p.etiquetado) return j;  // a local failure after the exchange, or an unknown text
  // A provider the call never asked holds nothing of it.
  const bool e = p.hayEcodex && DeEcodex(p.ecodex) == RespuestaDelPAC::Incierta;
  const bool c = p.hayComercio && DeComercioDigital(p.comercio) == RespuestaDelPAC::Incierta;
  j.respaldoIncierto = c;
  j.claro = !e && !c;
  return j;
}

// The detail of a failed send of an attempt sent before, judged with what the earlier sends left
// open (`previo`, the stored detail; empty or untagged: either provider may hold a stamp). A
// provider that may hold a stamp stays so until it answers the same sealed document with a refusal
// that rules its stamp out; a send that reached no provider, or a refusal of the moment, proves
// nothing about the earlier one. `claro`: no provider may hold a stamp.
QString Acumular(const QString& previo, std::uint8_t codigo, const QString& detalle, bool cargada, bool& claro) {
  const auto partir = PartirDetalle;
  const QString kNoConsultado = QStringLiteral("No se consulto");
  const Partes a = partir(previo);
  QString e = !a.etiquetado ? previo : a.hayEcodex ? a.ecodex : kNoConsultado;
  QString c = !a.etiquetado ? previo : a.hayComercio ? a.comercio : kNoConsultado;
  bool ie = !a.etiquetado || (a.hayEcodex && DeEcodex(e) == RespuestaDelPAC::Incierta);
  bool ic = !a.etiquetado || (a.hayComercio && DeComercioDigital(c) == RespuestaDelPAC::Incierta);
  const bool local = !cargada || codigo == 1 || codigo == 2 || codigo == 3 || codigo == 5;
  const Partes n = local ? Partes{} : partir(detalle);
  if (n.etiquetado) {
    if (n.hayEcodex) {
      const bool incierta = DeEcodex(n.ecodex) == RespuestaDelPAC::Incierta;
      if (incierta || !ie || RechazoDelDocumento(n.ecodex)) {
        ie = incierta;
        e = n.ecodex;
      }
    }
    // Comercio Digital answers a document it stamped with that stamp, and its refusals carry no
    // code to tell one of the document from one of the moment: none rules its stamp out.
    if (n.hayComercio) {
      const bool incierta = DeComercioDigital(n.comercio) == RespuestaDelPAC::Incierta;
      if (incierta || !ic) {
        ic = incierta;
        c = n.comercio;
      }
    }
  } else if (!local) {
    // A failure after the exchange, or a text nobody knows: either may hold a stamp.
    ie = ic = true;
    e = c = detalle;
  }
  claro = !ie && !ic;
  auto abierto = [](const QString& t) { return t.startsWith(kEnvioIncierto) ? t : kEnvioIncierto + t; };
  if (ie && DeEcodex(e) != RespuestaDelPAC::Incierta) e = abierto(e);
  if (ic && DeComercioDigital(c) != RespuestaDelPAC::Incierta) c = abierto(c);
  return kEtiquetaEcodex + e + kCRLF + kEtiquetaRespaldo + c;
}

// ---------------------------------------------------------------- once no stamp can appear

// The tax authority takes a stamp only within 72 hours of the date sealed in the document. The
// margin covers the time zones of Mexico (the sealed date is the issuer's local time, the
// provider judges by its own), a clock of this computer a few hours off the provider's, and a
// request that waited in a provider's queue: from then on a request sent earlier can no longer
// be stamped, so a provider's word that it holds no stamp is final.
constexpr qint64 kHorasDelPlazo = 72;
constexpr qint64 kHorasDeMargen = 24;

// The latest date the attempt's document may bear: the one sealed in its file and the one the
// attempt was taken on (the later counts); invalid when neither can be read.
QDateTime FechaDelSellado(const IntentosDeTimbrado& intento) {
  QDateTime fecha = intento.Fecha();
  bool ok = false;
  const QByteArray xml = LeerBytes(intento.ArchivoXML(), &ok);
  if (!ok) return fecha;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == QLatin1String("Comprobante")) {
      QDateTime sellada = QDateTime::fromString(r.attributes().value(QLatin1String("Fecha")).toString(),
                                                QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
      if (sellada.isValid() && (!fecha.isValid() || sellada > fecha)) fecha = sellada;
    }
    break;
  }
  return fecha;
}

// Whether no stamp of the attempt's document can appear any more (the program's clock).
bool PlazoVencido(const IntentosDeTimbrado& intento) {
  const QDateTime fecha = FechaDelSellado(intento);
  return fecha.isValid() && fecha.addSecs((kHorasDelPlazo + kHorasDeMargen) * 3600) <= Ahora();
}

// Which providers the stored detail leaves possibly holding a stamp, read as Acumular reads it.
struct QuienPuedeTenerlo {
  bool ecodex = true, comercio = true;
};
QuienPuedeTenerlo SegunElDetalle(const QString& detalle) {
  QuienPuedeTenerlo q;
  const Partes p = Separar(detalle);
  if (p.etiquetado) {
    q.ecodex = DeEcodex(p.ecodex) == RespuestaDelPAC::Incierta;
    q.comercio = DeComercioDigital(p.comercio) == RespuestaDelPAC::Incierta;
  } else if (detalle.startsWith(kEtiquetaEcodex)) {
    q.ecodex = DeEcodex(detalle.mid(kEtiquetaEcodex.size())) == RespuestaDelPAC::Incierta;
    q.comercio = false;
  } else if (detalle.startsWith(kEtiquetaComercio)) {
    q.ecodex = false;
    q.comercio = DeComercioDigital(detalle.mid(kEtiquetaComercio.size())) == RespuestaDelPAC::Incierta;
  }
  return q;
}

// Comercio Digital answers a sealed document it stamped with that stamp. Once no stamp can appear,
// its refusal of the same document's date therefore says it holds none: it looked at the document
// and had no stamp to hand back. Its other refusals (an account, a password, a service) may come
// before it looks at the document, and its texts carry no code that tells them apart, so only the
// date's refusal counts. Its part of the combined detail (`acumulado`, as Acumular wrote it) becomes
// that refusal. `claro` is then whether no provider may hold a stamp.
QString RespaldoTrasElPlazo(const IntentosDeTimbrado& intento, const QString& acumulado, std::uint8_t codigo,
                            const QString& detalle, bool cargada, bool& claro) {
  if (claro || !cargada || codigo == 1 || codigo == 2 || codigo == 3 || codigo == 5) return acumulado;
  QString comercio;
  if (const Partes n = Separar(detalle); n.etiquetado)
    comercio = n.comercio;
  else if (detalle.startsWith(kEtiquetaComercio))
    comercio = detalle.mid(kEtiquetaComercio.size());
  else
    return acumulado;
  if (!RechazaLaFecha(comercio) || !PlazoVencido(intento)) return acumulado;
  const Partes a = Separar(acumulado);
  if (!a.etiquetado) return acumulado;
  // It says nothing of Ecodex: only what ruled Ecodex out before does.
  claro = DeEcodex(a.ecodex) != RespuestaDelPAC::Incierta;
  return kEtiquetaEcodex + a.ecodex + kCRLF + kEtiquetaRespaldo + comercio;
}

// The library's advice on a 401 assumes a document sealed now; a re-send carries the date sealed
// the first time.
QString ConsejoDelReenvio(QString texto) {
  static const QString kReloj = QStringLiteral("(retrase el reloj de su PC unos minutos y vuelva a intentarlo)");
  static const QString kSellada = QStringLiteral(
      "(la fecha ya va sellada en el comprobante y cambiar el reloj de su PC no la cambia: si esa fecha todavía no "
      "llega, vuelva a intentarlo después de ella; si pasaron más de 72 horas desde ella, ya no se puede timbrar, y el "
      "sistema lo descarta y libera su folio en cuanto el PAC confirma que no lo timbró, desde 96 horas después de esa "
      "fecha)");
  return texto.replace(kReloj, kSellada);
}

// Where a send of an attempt goes.
enum class Destino {
  Ambos,            // Ecodex, and the backup after its clear failure: no provider may hold a stamp
  Ecodex,           // Ecodex alone
  ComercioDigital,  // Comercio Digital alone
  Ninguno,          // nowhere: only the download settles it
};

// Stored on the attempt while a call that may reach a provider no stored detail names as open
// runs: a program that ends during the call leaves a detail that holds both providers open.
const QString kEnvioEnCurso =
    QStringLiteral("Envio en curso: el programa termino sin conocer la respuesta del PAC");

// Where the same sealed document goes again, from what the earlier sends left open (`previo`, the
// stored detail). A provider that may hold a stamp is asked alone: asked the same document again, it
// hands back its stamp or, holding none, stamps it once; the other one, never having stamped it,
// would stamp it anew, so the job turns the backup off. When both may hold one (a call that never
// came back, a text nobody knows), neither is asked: whichever were asked could stamp it anew while
// the other holds the first stamp. An empty detail: the program ended before the call (the mark
// above precedes every call), so nothing was sent; a row left by an earlier version, or one whose
// mark could not be written, is taken the same way, as it was before the mark existed.
Destino DestinoDelReenvio(const QString& previo) {
  if (previo.isEmpty()) return Destino::Ambos;
  const Partes a = PartirDetalle(previo);
  if (!a.etiquetado) return Destino::Ninguno;
  const bool ie = a.hayEcodex && DeEcodex(a.ecodex) == RespuestaDelPAC::Incierta;
  const bool ic = a.hayComercio && DeComercioDigital(a.comercio) == RespuestaDelPAC::Incierta;
  if (ie && ic) return Destino::Ninguno;
  if (ie) return Destino::Ecodex;
  if (ic) return Destino::ComercioDigital;
  return Destino::Ambos;
}

// ---------------------------------------------------------------- the journal's rows

const ClaseDeTimbrado* ClaseDe(const IntentosDeTimbrado& i) { return ClaseDeTimbradoRegistrada(i.Tipo()); }

// Takes the attempt for this process when it is still pending and no other running process
// works on it; `intento` is reloaded either way.
bool Tomar(IntentosDeTimbrado& intento) {
  const QString yo = EsteProceso();
  Transaccion t(*GestorBD);
  if (!t.Activa() || !intento.Cargar(intento.Id())) return false;
  const QString estado = intento.Estado();
  if (estado != Estado(IntentosDeTimbrado::kPreparado) && estado != Estado(IntentosDeTimbrado::kEnviado)) return false;
  if (intento.Dueno() != yo && DuenoVivo(intento.Dueno())) return false;
  if (!t.Ejecutar(QStringLiteral("UPDATE IntentosDeTimbrado SET Dueno = ? WHERE Id = ? AND Estado = ? AND "
                                 "COALESCE(Dueno, '') = ?"),
                  {yo, static_cast<qint64>(intento.Id()), estado, intento.Dueno()}))
    return false;
  if (!t.Confirmar()) return false;
  intento.setDueno(yo);
  return true;
}

// In an open transaction: the stored attempt is still in state `de` and this process owns it.
bool SigueSiendo(Transaccion& t, const IntentosDeTimbrado& intento, const char* de) {
  if (!t.Activa()) return false;
  IntentosDeTimbrado guardado;
  return guardado.Cargar(intento.Id()) && guardado.Estado() == Estado(de) && guardado.Dueno() == EsteProceso();
}

// Compare-and-set of the state (and detail) of an attempt this process owns, inside the open
// transaction; `dueno` is the owner afterwards.
bool Cambiar(Transaccion& t, IntentosDeTimbrado& intento, const char* de, const char* a, const QString& dueno,
             const QString* detalle = nullptr) {
  if (!SigueSiendo(t, intento, de)) return false;
  const QString d = detalle ? *detalle : intento.Detalle();
  if (!t.Ejecutar(QStringLiteral("UPDATE IntentosDeTimbrado SET Estado = ?, Dueno = ?, Detalle = ? WHERE Id = ? AND "
                                 "Estado = ? AND Dueno = ?"),
                  {Estado(a), dueno, d, static_cast<qint64>(intento.Id()), Estado(de), EsteProceso()}))
    return false;
  // A write that reached no row changed nothing: the transaction is given up.
  if (GestorBD->FilasCambiadas() != 1) {
    GestorBD->MarcarFallo();
    return false;
  }
  intento.setEstado(Estado(a));
  intento.setDueno(dueno);
  intento.setDetalle(d);
  return true;
}

// Lets the attempt go (it stays pending) so that the next start or stamping may settle it.
void Soltar(IntentosDeTimbrado& intento) {
  Transaccion t(*GestorBD);
  if (!t.Activa()) return;
  if (t.Ejecutar(QStringLiteral("UPDATE IntentosDeTimbrado SET Dueno = '' WHERE Id = ? AND Dueno = ?"),
                 {static_cast<qint64>(intento.Id()), EsteProceso()}) &&
      t.Confirmar())
    intento.setDueno(QString());
}

// Keeps the detail of a failed stamping on the attempt (it stays sent and owned).
bool AnotarDetalle(IntentosDeTimbrado& intento, const QString& detalle) {
  Transaccion t(*GestorBD);
  return Cambiar(t, intento, IntentosDeTimbrado::kEnviado, IntentosDeTimbrado::kEnviado, EsteProceso(), &detalle) &&
         t.Confirmar();
}

// "de la factura …", "del recibo de pago …": Spanish joins "de" and "el".
QString DelDocumento(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  const QString nombre = c.Nombre(i);
  return nombre.startsWith(QLatin1String("el ")) ? QStringLiteral("del ") + nombre.mid(3) : QStringLiteral("de ") + nombre;
}

// The attempt's own sealed document, still unstamped: a Comprobante of its series and folio without a
// stamp, with the seal stored at generation when there is one.
bool EsElSellado(const DatosTimbre& d, const IntentosDeTimbrado& intento, const QString& selloEmisor) {
  return d.comprobante && d.cantidad == 0 && d.serie.trimmed() == intento.Serie().trimmed() &&
         d.folio.trimmed() == QString::number(intento.Folio()) &&
         (selloEmisor.isEmpty() || d.selloComprobante == selloEmisor);
}

// The sealed but unstamped XML of an attempt goes; any other file at its path (a stamp, the
// clerk's) never does.
void BorrarXMLSinTimbre(const IntentosDeTimbrado& intento, const QString& selloEmisor) {
  bool ok = false;
  const QByteArray bytes = LeerBytes(intento.ArchivoXML(), &ok);
  if (ok && EsElSellado(LeerTimbre(bytes), intento, selloEmisor)) QFile::remove(intento.ArchivoXML());
}

// Undoes an attempt whose document was surely not stamped: the kind gives back what it took
// and the attempt is closed, in one transaction. `reabrir`: the kind keeps its row, to be stamped
// under another folio (ClaseDeTimbrado::Reabrir).
bool Deshacer(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento, const QString& detalle, bool reabrir = false) {
  // Read before the kind gives its row back.
  const QString selloEmisor = clase.SelloEmisor(intento);
  {
    Transaccion t(*GestorBD);
    const char* de = intento.Estado() == Estado(IntentosDeTimbrado::kEnviado) ? IntentosDeTimbrado::kEnviado
                                                                               : IntentosDeTimbrado::kPreparado;
    const QString d = detalle.isEmpty() ? intento.Detalle() : detalle;
    if (!SigueSiendo(t, intento, de) || !(reabrir ? clase.Reabrir(intento) : clase.Devolver(intento)) ||
        !Cambiar(t, intento, de, IntentosDeTimbrado::kDeshecho, QString(), &d) ||
        !t.Ejecutar(QStringLiteral("UPDATE IntentosDeTimbrado SET XMLSellado = NULL WHERE Id = ?"),
                    {static_cast<qint64>(intento.Id())}) ||
        !t.Confirmar())
      return false;
  }
  BorrarXMLSinTimbre(intento, selloEmisor);
  return true;
}

// Whether an earlier attempt of the attempt's document was closed while its row stayed: it was
// reopened to take another folio (a clear failure gives the row back, and some kinds remove it).
bool ReabiertoAntes(const IntentosDeTimbrado& intento) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE Tipo = ? AND Id_Documento = ? AND Estado = ? AND Id < ?"),
      {intento.Tipo(), static_cast<qint64>(intento.Id_Documento()), Estado(IntentosDeTimbrado::kDeshecho),
       static_cast<qint64>(intento.Id())});
  return r.Filas() > 0 && r.Campo(0, 0).Entero() > 0;
}

// Stores every result of a stamped attempt through its kind, in one transaction.
bool Terminar(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento, const ResultadoPAC& r) {
  {
    Transaccion t(*GestorBD);
    if (!SigueSiendo(t, intento, IntentosDeTimbrado::kEnviado) || !clase.GuardarTimbre(intento, r) ||
        !Cambiar(t, intento, IntentosDeTimbrado::kEnviado, IntentosDeTimbrado::kTimbrado, QString()) ||
        !t.Ejecutar(QStringLiteral("UPDATE IntentosDeTimbrado SET XMLSellado = NULL WHERE Id = ?"),
                    {static_cast<qint64>(intento.Id())}) ||
        !t.Confirmar())
      return false;
  }
  // Stored: the library's copy of the stamp has served.
  if (const QString copia = RutaDelTimbreRecibido(intento); !copia.isEmpty()) QFile::remove(copia);
  return true;
}

// The UUID's form: 8-4-4-4-12 hexadecimal digits.
bool EsFolioFiscal(const QString& uuid) {
  static const QRegularExpression r(
      QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
  return r.match(uuid).hasMatch();
}

// The stamp of an attempt, read from a document: present, for this series and folio, and for the
// seal stored at generation when there is one.
bool TimbreDelIntento(const DatosTimbre& d, const IntentosDeTimbrado& intento, const QString& selloEmisor) {
  // Two stamps in one document are refused, downloaded or found in the file, as a stamping's are.
  if (!d.presente || !EsFolioFiscal(d.uuid) || d.cantidad != 1) return false;
  if (d.serie.trimmed() != intento.Serie().trimmed() || d.folio.trimmed() != QString::number(intento.Folio()))
    return false;
  if (!selloEmisor.isEmpty() && d.selloComprobante != selloEmisor) return false;
  return d.selloCFD == d.selloComprobante;
}

ResultadoPAC DesdeDocumento(const DatosTimbre& d, const QByteArray& xml) {
  return ResultadoPAC{d.CadenaOriginal(), d.selloSAT, xml};
}

// The stamped document the library wrote from a provider's answer to this attempt (its copy at
// RutaDelTimbreRecibido), when it is this attempt's stamp; empty otherwise. Taken as the stamping's
// own answer is: the library wrote it, as it writes the file it returns on success.
QByteArray TimbreRecibido(const IntentosDeTimbrado& intento, const QString& selloEmisor, DatosTimbre& datos) {
  const QString ruta = RutaDelTimbreRecibido(intento);
  if (ruta.isEmpty()) return {};
  bool ok = false;
  const QByteArray xml = LeerBytes(ruta, &ok);
  if (!ok) return {};
  datos = LeerTimbre(xml);
  // A copy cut short (the program killed while the library wrote it) may hold the whole stamp and
  // still be no document: it must read to its end.
  return datos.comprobante && TimbreDelIntento(datos, intento, selloEmisor) ? xml : QByteArray();
}

// The sealed document the attempt sent, kept in its journal row (older rows have none).
QByteArray SelladoGuardado(const IntentosDeTimbrado& intento) {
  Conexion c(*GestorBD);
  return GestorBD->LeerBlob(QStringLiteral("IntentosDeTimbrado"), QStringLiteral("XMLSellado"), intento.Id())
      .value_or(QByteArray());
}

// In the transaction that marks the attempt sent: its sealed file, as the library wrote it, goes
// into the journal row, where no advice about the documents folder reaches it.
bool GuardarSellado(Transaccion& t, const IntentosDeTimbrado& intento, const QString& sello) {
  bool ok = false;
  const QByteArray xml = LeerBytes(intento.ArchivoXML(), &ok);
  // Unreadable, the send fails on it too; the attempt is then as an older row.
  if (!ok || !EsElSellado(LeerTimbre(xml), intento, sello)) return true;
  return t.EjecutarEnFila(QStringLiteral("UPDATE IntentosDeTimbrado SET XMLSellado = ? WHERE Id = ?"),
                          {xml, static_cast<qint64>(intento.Id())});
}

// No file at the attempt's path (the clerk removed what lay there): the sealed document the
// attempt sent goes back to it from the journal, so that it can be sent and compared again.
void RestaurarSellado(const IntentosDeTimbrado& intento, const QString& selloEmisor) {
  if (intento.ArchivoXML().isEmpty() || ExisteArchivo(intento.ArchivoXML())) return;
  const QByteArray xml = SelladoGuardado(intento);
  if (!xml.isEmpty() && EsElSellado(LeerTimbre(xml), intento, selloEmisor)) EscribirBytes(intento.ArchivoXML(), xml);
}

// What a settlement learnt that the clerk is told when the document stays pending.
struct Informe {
  QString descarga;   // what Ecodex answered the download, as a sentence
  QString archivo;    // why the file at the attempt's path was not taken, as the whole box says it
  QString reabierto;  // Desenlace::Reabierto: the box that says the document takes another folio
};

// "El timbrado ... sigue sin confirmar ...", and what Ecodex answered when the download asked it.
QString ConLaDescarga(const QString& texto, const Informe& informe) {
  return informe.descarga.isEmpty() ? texto : texto + QStringLiteral("\r\n\r\n") + informe.descarga;
}

enum class Descarga { Encontrado, NoEncontrado, Incierto };

// Ecodex holds this document's stamp under another UUID than the file at its path.
QString OtroUUID(const DatosTimbre& descargado, const DatosTimbre& enArchivo) {
  return QStringLiteral("Ecodex devolvió el timbrado de este documento con el UUID ") + descargado.uuid.left(40) +
         QStringLiteral(", y el archivo trae el UUID ") + enArchivo.uuid.left(40) + u'.';
}

// Where an attempt was sent, as the job text stored with its row names it.
CuentaDelEnvio CuentaDe(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento) {
  return CuentaDelTexto(clase.TextoDeJob(intento));
}


// Said of an attempt whose service or RFC is not today's: where it is looked for, and why.
QString NotaDeLaCuenta(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento, const CuentaDelEnvio& c) {
  if (!c.conocida)
    return QStringLiteral("No se sabe a qué servicio del PAC (de producción o de prueba) ni con qué RFC se envió ") +
           clase.Nombre(intento) +
           QStringLiteral(": se buscó con la configuración de ahora, y que no esté allí no basta para descartarlo.");
  return QStringLiteral("Se buscó en el ") + NombreDelServicio(c.produccion) + QStringLiteral(" del PAC con el RFC ") +
         c.rfc + QStringLiteral(", con los que se envió ") + clase.Nombre(intento) +
         QStringLiteral(", aunque la configuración de ahora sea otra.");
}

// Asks the provider for the document stamped under the attempt's transaction number, at the
// service and with the RFC the attempt was sent with; on success the stamped file is in place at
// the attempt's XML path. `respuesta`: what the provider answered when no stamp of the attempt
// came back. A "not found" rules a stamp out only where the attempt was sent.
// `dejarArchivo`: the file at the attempt's path is not its own (another document's stamp) and is
// neither read nor written: a stamp found is only handed back.
Descarga DescargarPorTransaccion(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento,
                                 const QString& selloEmisor, DatosTimbre& datos, QByteArray& xml,
                                 QString* respuesta = nullptr, bool dejarArchivo = false) {
  if (intento.TransaccionID().isEmpty()) return Descarga::NoEncontrado;
  const QString destino = CarpetaTemporal + QStringLiteral("/Recuperacion_") + intento.Serie().trimmed() +
                          Folio8(intento.Folio()) + QStringLiteral(".xml");
  QFile::remove(destino);
  const CuentaDelEnvio cuenta = CuentaDe(clase, intento);
  const QString job = clase.JobDeDescarga(intento);
  if (job.isEmpty()) return Descarga::Incierto;
  {
    // The download by the stamping's transaction number, into the private folder.
    selvar::IniFile ini(QFile::encodeName(job).toStdString());
    if (cuenta.conocida) {
      ini.WriteString("Ecodex", "Servicio", cuenta.servicio.toStdString());
      ini.WriteString("Ecodex", "RFC", cuenta.rfc.toStdString());
    }
    ini.WriteString("Ecodex", "TransaccionID", intento.TransaccionID().toStdString());
    ini.WriteString("Ecodex", "UUID", "");
    ini.WriteString("Parametros", "XMLDestino", QFile::encodeName(destino).toStdString());
    // The sealed document sent, still unstamped in the attempt's file: the library then takes
    // only that document and its stamp.
    bool ok = false;
    const DatosTimbre enviado = dejarArchivo ? DatosTimbre{} : LeerTimbre(LeerBytes(intento.ArchivoXML(), &ok));
    if (ok && !enviado.presente && !selloEmisor.isEmpty() && enviado.selloComprobante == selloEmisor)
      ini.WriteString("Parametros", "XMLEnviado", QFile::encodeName(intento.ArchivoXML()).toStdString());
  }
  const std::uint8_t r = Selvar::RecuperarCFD(job);
  const QString errorExt = Selvar::GetErrorExt();
  const QString error = Selvar::GetError();
  const QString falla = Selvar::FallaDeCarga();
  QFile::remove(job);
  if (r != 0) {
    QFile::remove(destino);
    if (respuesta) {
      const QString t = !falla.isEmpty() ? falla : !errorExt.trimmed().isEmpty() ? errorExt.trimmed() : error;
      *respuesta = QStringLiteral("Respuesta de Ecodex al buscar el comprobante: ") + t;
      if (!ComoLaDeAhora(cuenta))
        *respuesta = NotaDeLaCuenta(clase, intento, cuenta) + QStringLiteral("\r\n\r\n") + *respuesta;
    }
    // Only the provider's own coded "not found" rules a stamp out there, and only from the service
    // and account the attempt was sent to; any other failure leaves it open.
    return cuenta.conocida && falla.isEmpty() && NoLoTieneEcodex(errorExt) ? Descarga::NoEncontrado
                                                                            : Descarga::Incierto;
  }
  xml = LeerBytes(destino);
  QFile::remove(destino);
  datos = LeerTimbre(xml);
  if (!TimbreDelIntento(datos, intento, selloEmisor)) {
    if (respuesta) *respuesta = QStringLiteral("Ecodex devolvió un comprobante que no es el timbrado de este documento.");
    return Descarga::Incierto;
  }
  if (dejarArchivo) return Descarga::Encontrado;
  // The file of the attempt takes the downloaded document, unless it already holds a stamp, which
  // is never written over: the download then settles the attempt only when it is that same stamp.
  if (ArchivoConTimbre(intento.ArchivoXML())) {
    const DatosTimbre enArchivo = LeerTimbre(LeerBytes(intento.ArchivoXML()));
    if (enArchivo.uuid.compare(datos.uuid, Qt::CaseInsensitive) != 0) {
      if (respuesta) *respuesta = OtroUUID(datos, enArchivo);
      return Descarga::Incierto;
    }
  } else if (!EscribirBytes(intento.ArchivoXML(), xml)) {
    return Descarga::Incierto;
  }
  return Descarga::Encontrado;
}

// What lies at an attempt's file.
struct ArchivoDelIntento {
  enum Clase {
    Falta,      // no file
    Sellado,    // the sealed document sent, unstamped
    Timbrado,   // its stamp, taken by every check: `xml` and `datos` are what is stored
    // Its stamp by every check but the tax authority's seal, whose certificate (the one its stamp
    // names) is not installed here: `datos` is the file's stamp, `certificadoSAT` where that
    // certificate was looked for, `motivo` says so. Only Ecodex's copy of that same stamp is stored.
    SinCertificadoSAT,
    // A genuine stamped CFDI of the same series and folio (both its seals verify) that is not the
    // sealed document the attempt sent: the folio is stamped by another document. `datos` its stamp.
    DeOtroComprobante,
    Rechazado,  // anything else: `motivo` says why
  } clase = Falta;
  QByteArray xml;
  DatosTimbre datos;
  QString motivo;
  QString certificadoSAT;
};

// The issuer's certificate the attempt's document was sealed with, as its job names it.
QString CertificadoDelIntento(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento) {
  const QString certificado =
      ValorDeJob(clase.TextoDeJob(intento), QStringLiteral("Parametros"), QStringLiteral("Certificado"));
  return certificado.isEmpty() ? certificado : Folios::RutaUsable(certificado);
}

// Whether a CFDI is sealed with another certificate than the attempt's document: then it is no
// document the attempt sent. False when either can't be read to tell.
bool DeOtroCertificado(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento, const DatosTimbre& d) {
  const QString ruta = CertificadoDelIntento(clase, intento);
  if (ruta.isEmpty()) return false;
  const Certificados::DatosCertificado delIntento = Certificados::LeerCertificado(ruta);
  const Certificados::DatosCertificado delArchivo =
      Certificados::LeerCertificadoDeBytes(QByteArray::fromBase64(d.certificado.toLatin1()));
  return delIntento.leido && delArchivo.leido && delIntento.numero != delArchivo.numero;
}

// The issuer's RFC the attempt was sent with (its job text), or today's when the text lacks it.
QString RfcDelEmisor(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento) {
  const QString rfc = CuentaDe(clase, intento).rfc.trimmed();
  return rfc.isEmpty() ? RfcEmpresa().trimmed() : rfc;
}

ArchivoDelIntento Rechazo(QString motivo) {
  ArchivoDelIntento a;
  a.clase = ArchivoDelIntento::Rechazado;
  a.motivo = std::move(motivo);
  return a;
}

// The library's checks of a stamped CFDI saved at the attempt's path, those of a download and
// the tax authority's seal of its stamp (its job takes the file as it reads any outside input);
// the issuer's certificate is the one the attempt's document was sealed with, or, without
// `conElDelIntento`, whichever the file carries (its seal verifies with it all the same).
ArchivoDelIntento RevisarConLaBiblioteca(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento,
                                         const DatosTimbre& enArchivo, bool conElDelIntento = true) {
  const QString destino = CarpetaTemporal + QStringLiteral("/Revision_") + intento.Serie().trimmed() +
                          Folio8(intento.Folio()) + QStringLiteral(".xml");
  QFile::remove(destino);
  const QString job = clase.JobDeDescarga(intento);
  if (job.isEmpty()) return Rechazo(QStringLiteral("no se pudo preparar su revisión"));
  QString certificado = CertificadoDelIntento(clase, intento);
  if (!conElDelIntento) certificado.clear();
  {
    selvar::IniFile ini(QFile::encodeName(job).toStdString());
    ini.WriteString("Parametros", "XMLGuardado", QFile::encodeName(intento.ArchivoXML()).toStdString());
    ini.WriteString("Parametros", "XMLDestino", QFile::encodeName(destino).toStdString());
    if (!certificado.isEmpty())
      ini.WriteString("Parametros", "Certificado", QFile::encodeName(certificado).toStdString());
  }
  const std::uint8_t r = Selvar::RecuperarCFD(job);
  const QString errorExt = Selvar::GetErrorExt().trimmed();
  const QString falla = Selvar::FallaDeCarga();
  QFile::remove(job);
  if (r != 0) {
    QFile::remove(destino);
    if (!falla.isEmpty()) return Rechazo(QStringLiteral("no se pudo revisar: ") + falla);
    if (r == 1 && errorExt != intento.ArchivoXML() && errorExt != certificado &&
        errorExt.endsWith(u'/' + enArchivo.noCertificadoSAT.simplified() + QStringLiteral(".cer"))) {
      // The tax authority's certificate that sealed the stamp is not where the library keeps them;
      // the library looks for it only once every other check of the file has passed.
      ArchivoDelIntento a;
      a.clase = ArchivoDelIntento::SinCertificadoSAT;
      a.motivo = QStringLiteral("falta el certificado del SAT número ") + enArchivo.noCertificadoSAT.simplified() +
                 QStringLiteral(", con el que se comprueba el sello del SAT de su timbre");
      a.certificadoSAT = errorExt;
      a.datos = enArchivo;
      return a;
    }
    if (r == 1 || r == 3)
      return Rechazo(QStringLiteral("no se pudo leer el archivo ") + errorExt + QStringLiteral(" para revisarlo"));
    return Rechazo(errorExt.isEmpty() ? Selvar::GetError() : errorExt);
  }
  ArchivoDelIntento a;
  a.xml = LeerBytes(destino);
  QFile::remove(destino);
  a.datos = LeerTimbre(a.xml);
  a.clase = ArchivoDelIntento::Timbrado;
  return a;
}

// What the file at the attempt's path is. Every file there is outside input: the clerk may have
// saved one (the stamped XML from the tax authority's portal, or anything else) over the sealed one.
ArchivoDelIntento RevisarArchivo(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento,
                                 const QString& selloEmisor) {
  // The stamp the library received for this attempt, when the program ended (or failed to store
  // it) before it could: the file it wrote holds those very bytes, or it is the sealed document
  // still, or gone (the library had not written it yet, or the clerk moved it).
  DatosTimbre recibido;
  const QByteArray copia = TimbreRecibido(intento, selloEmisor, recibido);
  auto delRecibido = [&] {
    ArchivoDelIntento a;
    a.clase = ArchivoDelIntento::Timbrado;
    a.xml = copia;
    a.datos = recibido;
    return a;
  };
  QByteArray bytes;
  QString motivo;
  switch (LeerAcotado(intento.ArchivoXML(), bytes, &motivo)) {
  case Lectura::Falta:
    if (!copia.isEmpty() && EscribirBytes(intento.ArchivoXML(), copia)) return delRecibido();
    return ArchivoDelIntento{};
  case Lectura::Rechazado: return Rechazo(motivo);
  case Lectura::Leido: break;
  }
  if (!copia.isEmpty()) {
    if (bytes == copia) return delRecibido();
    if (EsElSellado(LeerTimbre(bytes), intento, selloEmisor) && EscribirBytes(intento.ArchivoXML(), copia))
      return delRecibido();
  }
  if (bytes.isEmpty()) return Rechazo(QStringLiteral("está vacío"));
  // Only UTF-8 without a document type reaches the reader.
  QStringDecoder utf8(QStringDecoder::Utf8);
  if (QString(utf8.decode(bytes)); utf8.hasError())
    return Rechazo(QStringLiteral("no es un texto en UTF-8, como lo es todo CFDI"));
  if (bytes.contains("<!DOCTYPE"))
    return Rechazo(QStringLiteral("trae una declaración de tipo de documento (DOCTYPE), que ningún CFDI trae"));
  const DatosTimbre d = LeerTimbre(bytes);
  if (!d.comprobante) return Rechazo(QStringLiteral("no es un XML de un CFDI"));
  if (d.cantidad == 0) {
    if (EsElSellado(d, intento, selloEmisor)) {
      ArchivoDelIntento a;
      a.clase = ArchivoDelIntento::Sellado;
      return a;
    }
  } else if (d.cantidad > 1) {
    return Rechazo(QStringLiteral("trae %1 timbres, y un CFDI timbrado trae uno").arg(d.cantidad));
  }
  if (d.serie.trimmed() != intento.Serie().trimmed() || d.folio.trimmed() != QString::number(intento.Folio())) {
    if (d.serie.trimmed().isEmpty() && d.folio.trimmed().isEmpty())
      return Rechazo(QStringLiteral("es el CFDI de otro documento, sin serie ni folio"));
    return Rechazo(QStringLiteral("es el CFDI de otro documento (serie ") + d.serie.trimmed().left(25) +
                   QStringLiteral(", folio ") + d.folio.trimmed().left(40) + u')');
  }
  // Sealed with another seal, or with another of the issuer's certificates (one renewed), it is not
  // the document the attempt sent.
  if ((!selloEmisor.isEmpty() && d.selloComprobante != selloEmisor) || DeOtroCertificado(clase, intento, d)) {
    const QString otro = QStringLiteral("su sello no es el del comprobante que se selló y se envió al PAC: es otro "
                                        "comprobante de la misma serie y folio");
    if (d.cantidad != 1 || d.selloCFD != d.selloComprobante || !EsFolioFiscal(d.uuid)) return Rechazo(otro);
    // Stamped for this folio: whether the tax authority stamped it is what its seals tell, the
    // issuer's with the certificate it carries, which must be the issuer's as its Emisor must.
    ArchivoDelIntento a = RevisarConLaBiblioteca(clase, intento, d, false);
    switch (a.clase) {
    case ArchivoDelIntento::Timbrado: {
      if (a.datos.uuid.compare(d.uuid, Qt::CaseInsensitive) != 0 || a.datos.selloComprobante != d.selloComprobante)
        return Rechazo(otro + QStringLiteral(", y su revisión no dio el mismo comprobante"));
      const QString rfc = RfcDelEmisor(clase, intento);
      const Certificados::DatosCertificado certificado =
          Certificados::LeerCertificadoDeBytes(QByteArray::fromBase64(a.datos.certificado.toLatin1()));
      if (rfc.isEmpty() || a.datos.rfcEmisor.trimmed() != rfc || certificado.rfc != rfc)
        return Rechazo(otro + QStringLiteral(", y no es de este emisor (RFC ") + rfc +
                       QStringLiteral("): su emisor es ") + a.datos.rfcEmisor.trimmed().left(13) +
                       QStringLiteral(" y su certificado es de ") + certificado.rfc.left(13));
      a.clase = ArchivoDelIntento::DeOtroComprobante;
      a.datos = d;
      return a;
    }
    case ArchivoDelIntento::SinCertificadoSAT:
      // It may be a stamped document: the box asks for that certificate, never to remove it.
      a.clase = ArchivoDelIntento::Rechazado;
      a.motivo = otro + QStringLiteral(", y para saber si el SAT lo timbró ") + a.motivo;
      return a;
    default:
      return Rechazo(otro + QStringLiteral(", y ") + a.motivo);
    }
  }
  if (d.cantidad == 0) return Rechazo(QStringLiteral("no es un comprobante timbrado"));
  if (d.selloCFD != d.selloComprobante) return Rechazo(QStringLiteral("su timbre no es el del sello de este comprobante"));
  if (!EsFolioFiscal(d.uuid))
    return Rechazo(QStringLiteral("el UUID de su timbre (\"") + d.uuid.left(40) +
                   QStringLiteral("\") no tiene la forma de un folio fiscal"));
  ArchivoDelIntento a = RevisarConLaBiblioteca(clase, intento, d);
  // What the library took is the same document: the same stamp of this attempt.
  if (a.clase == ArchivoDelIntento::Timbrado &&
      (!TimbreDelIntento(a.datos, intento, selloEmisor) || a.datos.uuid.compare(d.uuid, Qt::CaseInsensitive) != 0))
    return Rechazo(QStringLiteral("su revisión no dio el mismo comprobante"));
  return a;
}

// The one box for a file at the attempt's path that was not taken: the file, why, and what to do.
QString AvisoArchivoRechazado(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i, const ArchivoDelIntento& a) {
  const QString inicio = QStringLiteral("No se registró el archivo ") + i.ArchivoXML() +
                         QStringLiteral(" como el comprobante timbrado ") + DelDocumento(c, i) + QStringLiteral(": ") +
                         a.motivo + QStringLiteral(".\r\n\r\n");
  const QString fin = QStringLiteral(" Mientras tanto su timbrado sigue sin confirmar con el PAC y su folio queda reservado.");
  if (!a.certificadoSAT.isEmpty())
    return inicio + QStringLiteral("Descargue ese certificado del portal del SAT, guárdelo como ") + a.certificadoSAT +
           QStringLiteral(" y vuelva a timbrar.") + fin;
  // The sealed document the attempt sent is kept in the journal: it goes back in place of the
  // file removed, and is sent again or compared with the provider's copy.
  return inicio + QStringLiteral("Quite ese archivo de la carpeta, o ponga en su lugar el XML timbrado de este documento tal "
                                 "como lo descarga del portal del SAT, y vuelva a timbrar.") +
         (SelladoGuardado(i).isEmpty()
              ? QString()
              : QStringLiteral(" El programa guarda aparte el comprobante sellado que se envió al PAC y lo vuelve a "
                               "poner en la carpeta si quita ese archivo.")) +
         fin;
}

// The one box for a genuine stamped CFDI of the attempt's series and folio that is another document:
// that folio is taken, the file is a legal document, and what becomes of this document.
// `guardado`: the folio is kept in the program's records as held by that stamp. `confirmado`: its own
// service has confirmed it never stamped what this attempt sent, and only the document's own Timbrar
// stamps it under another folio. `respaldo`: Comercio Digital may still hold a stamp of it, and
// `sinPregunta` says why it can't be asked (empty: it is asked as PreguntarAComercioDigital says).
QString AvisoFolioTimbrado(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i, const ArchivoDelIntento& a,
                           bool guardado, bool confirmado, bool respaldo, const QString& sinPregunta) {
  const QString inicio =
      QStringLiteral("El folio ") + DelDocumento(c, i) + QStringLiteral(" ya está timbrado por otro comprobante: el archivo ") +
      i.ArchivoXML() + QStringLiteral(" es un CFDI de la misma serie y folio timbrado por el SAT (UUID ") +
      a.datos.uuid.left(40) +
      QStringLiteral("), y no es el comprobante que se selló y se envió al PAC para este documento.") +
      (guardado ? QStringLiteral(" El programa guarda ese folio como timbrado (UUID ") + a.datos.uuid.left(40) +
                      QStringLiteral(") y no lo volverá a asignar.")
                : QString()) +
      QStringLiteral("\r\n\r\nNo quite ni cambie ese archivo: es un comprobante válido, y ese folio no se libera ni se "
                     "da a otro documento. Este documento no se vuelve a enviar al PAC con ese folio. ");
  const QString copia = QStringLiteral(" Si puso una copia anterior de la base de datos, vuelva a poner la más reciente, "
                                       "que tiene registrado ese comprobante.");
  if (respaldo && !confirmado) {
    // Ecodex is asked by the download, at every press and start; Comercio Digital only by a press (or
    // the start's pass of a kind it sends again), once it can no longer stamp the document anew.
    QString texto = inicio;
    if (SegunElDetalle(i.Detalle()).ecodex)
      texto += QStringLiteral("Al volver a timbrarlo o al iniciar el sistema, el programa pregunta a Ecodex por el "
                              "comprobante que se le envió para este documento: si lo timbró, queda registrado ese "
                              "timbrado. ");
    if (!sinPregunta.isEmpty())
      return texto + QStringLiteral("Comercio Digital (el PAC de respaldo) pudo timbrar el comprobante que se le envió, y no "
                                    "se le puede preguntar, porque ") +
             sinPregunta + QStringLiteral(": el timbrado de este documento sigue sin confirmar.") + copia;
    texto += QStringLiteral("Comercio Digital (el PAC de respaldo) pudo timbrar el comprobante que se le envió, y solo se le "
                            "puede preguntar enviándoselo de nuevo, lo que el programa hace cuando ya no lo puede timbrar "
                            "otra vez: ") +
             (c.SeReenviaAlIniciar() ? QStringLiteral("al volver a timbrarlo o al iniciar el sistema")
                                     : QStringLiteral("al volver a timbrarlo")) +
             QStringLiteral(" desde 96 horas después de la fecha sellada en el comprobante, el programa se lo envía a "
                            "Comercio Digital: si lo timbró, queda registrado ese timbrado");
    if (!c.TomaOtroFolio()) return texto + QStringLiteral("; este documento no puede tomar otro folio.") + copia;
    return texto + QStringLiteral("; si confirma que no lo timbró") +
           (SegunElDetalle(i.Detalle()).ecodex ? QStringLiteral(" y Ecodex confirma lo mismo") : QString()) +
           QStringLiteral(", se timbrará con el siguiente folio libre, en un archivo nuevo, sin tocar ese archivo.") + copia;
  }
  if (!c.TomaOtroFolio())
    return inicio + QStringLiteral("Al volver a timbrarlo o al iniciar el sistema, el programa pregunta al PAC por el "
                                   "comprobante que se le envió para este documento, y si lo timbró, queda registrado ese "
                                   "timbrado; este documento no puede tomar otro folio.") +
           copia;
  if (confirmado)
    return inicio + QStringLiteral("El PAC confirma que no timbró el comprobante que se le envió para este documento: al "
                                   "volver a timbrarlo, se timbrará con el siguiente folio libre, en un archivo nuevo, sin "
                                   "tocar ese archivo.") +
           copia;
  return inicio + QStringLiteral("Al volver a timbrarlo o al iniciar el sistema, el programa pregunta al PAC por el "
                                 "comprobante que se le envió para este documento: si lo timbró, queda registrado ese "
                                 "timbrado; si el PAC confirma que no lo timbró (lo puede confirmar desde 96 horas después "
                                 "de la fecha sellada en el comprobante), al volver a timbrarlo se timbrará con el "
                                 "siguiente folio libre, en un archivo nuevo, sin tocar ese archivo.") +
         copia;
}

// Told when a document's Timbrar goes on under another folio: its own service confirmed it never
// stamped what was sent, and another document's stamp holds the folio it had.
QString AvisoFolioNuevo(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i, const ArchivoDelIntento& a) {
  return QStringLiteral("El PAC confirma que no timbró ") + c.Nombre(i) +
         QStringLiteral(", y ese folio ya está timbrado por otro comprobante (UUID ") + a.datos.uuid.left(40) +
         QStringLiteral(", en el archivo ") + i.ArchivoXML() +
         QStringLiteral(", que no se toca): el documento se timbra ahora con el siguiente folio libre.");
}

// Vencido: given back once no stamp of it could appear any more (the clerk is told).
// ArchivoRechazado: a file at its path is no stamp of it that every check takes; the document stays
// pending (nothing is sent, given back or stored while it is there; only a file whose tax
// authority's certificate is missing here, or another document's stamp of its folio, is checked
// against Ecodex's download).
// Reabierto: not stamped, and its folio held by another document's stamp: the attempt is closed and
// the row kept, to be stamped under another folio (Informe::reabierto tells it).
enum class Desenlace { Terminado, Deshecho, Pendiente, Vencido, ArchivoRechazado, Reabierto };

// A file at the attempt's path that holds its stamp by every check but the tax authority's seal,
// whose certificate is not installed (a stamping whose answer the library wrote before the program
// ended, say): Ecodex's download of this very document is what is stored, when its stamp is the
// file's; the file, which already holds that stamp, stays as it is. Else the document stays pending
// and frozen as for any file that is not taken (a stamp exists: nothing is sent or given back),
// and the box asks for that certificate and gives the download's answer.
Desenlace ConfirmarConLaDescarga(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento,
                                 const QString& selloEmisor, const ArchivoDelIntento& enArchivo, Informe* informe) {
  DatosTimbre descargado;
  QByteArray xml;
  QString respuesta;
  if (DescargarPorTransaccion(clase, intento, selloEmisor, descargado, xml, &respuesta) == Descarga::Encontrado) {
    if (descargado.uuid.compare(enArchivo.datos.uuid, Qt::CaseInsensitive) == 0)
      return Terminar(clase, intento, DesdeDocumento(descargado, xml)) ? Desenlace::Terminado : Desenlace::Pendiente;
    respuesta = OtroUUID(descargado, enArchivo.datos);
  }
  if (informe) {
    informe->descarga = respuesta;
    informe->archivo = ConLaDescarga(AvisoArchivoRechazado(clase, intento, enArchivo), *informe);
  }
  return Desenlace::ArchivoRechazado;
}

QString JobDelIntento(const QString& texto, const IntentosDeTimbrado& intento, Destino destino);

// Why Comercio Digital can't be asked about the attempt's document, in words for the box; empty when
// it can. It is asked with the sealed document the journal kept, at the service and with the RFC of
// its first send.
QString SinPreguntaAComercio(const ClaseDeTimbrado& clase, const IntentosDeTimbrado& intento,
                             const QString& selloEmisor) {
  if (!CuentaDe(clase, intento).conocida)
    return QStringLiteral("no se sabe a qué servicio ni con qué RFC se le envió, y en otro podría timbrarse de nuevo");
  if (!EsElSellado(LeerTimbre(SelladoGuardado(intento)), intento, selloEmisor))
    return QStringLiteral("el programa no guardó el comprobante sellado que se le envió");
  return {};
}

enum class DeComercio { Timbrado, NoLoTiene, Incierto };

// Comercio Digital is asked only by sending it the same sealed document again: holding its stamp, it
// hands that back; holding none, within the window it would stamp it anew, a second stamp of a folio
// another stamp holds. So it is asked once no stamp can appear any more, when its refusal of the
// date says it holds none (RespaldoTrasElPlazo). The document sent is the journal's copy, written in
// the private folder: the file at the attempt's path, another document's stamp, is never read nor
// written. Its answer goes into the attempt's detail as a send's does. `resultado`: its stamp;
// `respuesta`: what it answered, for the box.
DeComercio PreguntarAComercioDigital(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento,
                                     const QString& selloEmisor, ResultadoPAC& resultado, QString& respuesta) {
  const QString destino = CarpetaTemporal + QStringLiteral("/Respaldo_") + intento.Serie().trimmed() +
                          Folio8(intento.Folio()) + QStringLiteral(".xml");
  QFile::remove(destino);
  QString error;
  if (!EscribirBytes(destino, SelladoGuardado(intento)) ||
      !GrabarArchivoIni(ConValorDeJob(JobDelIntento(clase.TextoDeJob(intento), intento, Destino::ComercioDigital),
                                      QStringLiteral("Parametros"), QStringLiteral("XMLDestino"), destino),
                        clase.NombreDeJob(), &error)) {
    QFile::remove(destino);
    respuesta = error;
    return DeComercio::Incierto;
  }
  Selvar::TextosExt tt;
  const std::uint8_t r = Selvar::TimbrarCFDExt(RutaJob(clase), tt);
  const bool cargada = Selvar::FallaDeCarga().isEmpty();
  QFile::remove(RutaJob(clase));
  const QByteArray xml = r == 0 ? LeerBytes(destino) : QByteArray();
  QFile::remove(destino);
  if (r == 0) {
    if (TimbreDelIntento(LeerTimbre(xml), intento, selloEmisor)) {
      resultado = ResultadoPAC{tt.cadenaOriginal, tt.sello, xml};
      return DeComercio::Timbrado;
    }
    respuesta = QStringLiteral("Comercio Digital devolvió un comprobante que no es el timbrado de este documento.");
    return DeComercio::Incierto;
  }
  bool claro = false;
  QString detalle = Acumular(intento.Detalle(), r, tt.errorExt, cargada, claro);
  detalle = RespaldoTrasElPlazo(intento, detalle, r, tt.errorExt, cargada, claro);
  const QString previo = intento.Detalle();
  if (!AnotarDetalle(intento, detalle)) intento.setDetalle(previo);
  QString texto = tt.errorExt.isEmpty() ? tt.error : tt.errorExt;
  if (texto.startsWith(kEtiquetaComercio)) texto = texto.mid(kEtiquetaComercio.size());
  respuesta = QStringLiteral("Respuesta de Comercio Digital al volver a enviarle el comprobante: ") +
              ConsejoDelReenvio(texto.trimmed());
  return SegunElDetalle(intento.Detalle()).comercio ? DeComercio::Incierto : DeComercio::NoLoTiene;
}

// Another document's genuine stamp holds the attempt's folio at its path. That file is never read
// again nor written; the providers that may hold the attempt's stamp are asked: Ecodex by its
// transaction, and, on the document's own Timbrar (`reabrir`), Comercio Digital as
// PreguntarAComercioDigital says. Its own stamp found is stored (in the row alone: the file at its
// path is the other document's). Once neither may hold one (Ecodex's coded "not found" or the stored
// detail, Comercio Digital's refusal of the date or the stored detail), it is settled as not stamped:
// with `reabrir` the attempt is closed and the row kept, to be stamped under another folio the
// next-folio count gives (this one's file holds a stamp); else it stays, the box saying so.
Desenlace FolioDeOtroComprobante(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento, const QString& selloEmisor,
                                 const ArchivoDelIntento& enArchivo, bool guardado, bool puedeDeshacer, bool reabrir,
                                 Informe* informe) {
  DatosTimbre descargado;
  QByteArray xml;
  QString respuesta;
  bool ecodexFuera = false;
  switch (DescargarPorTransaccion(clase, intento, selloEmisor, descargado, xml, &respuesta, true)) {
  case Descarga::Encontrado:
    return Terminar(clase, intento, DesdeDocumento(descargado, xml)) ? Desenlace::Terminado : Desenlace::Pendiente;
  case Descarga::Incierto:
    break;
  case Descarga::NoEncontrado:
    ecodexFuera = !intento.TransaccionID().isEmpty() && (puedeDeshacer || PlazoVencido(intento));
    break;
  }
  const QString sinPregunta = SinPreguntaAComercio(clase, intento, selloEmisor);
  if (reabrir && SegunElDetalle(intento.Detalle()).comercio && PlazoVencido(intento) && sinPregunta.isEmpty()) {
    ResultadoPAC suyo;
    QString dijo;
    switch (PreguntarAComercioDigital(clase, intento, selloEmisor, suyo, dijo)) {
    case DeComercio::Timbrado:
      return Terminar(clase, intento, suyo) ? Desenlace::Terminado : Desenlace::Pendiente;
    case DeComercio::NoLoTiene:
      // A send's refusal rules Ecodex out as well as its download does.
      ecodexFuera = ecodexFuera || !SegunElDetalle(intento.Detalle()).ecodex;
      break;
    case DeComercio::Incierto:
      break;
    }
    respuesta = respuesta.isEmpty() ? dijo : dijo.isEmpty() ? respuesta : respuesta + QStringLiteral("\r\n\r\n") + dijo;
  }
  const bool respaldo = SegunElDetalle(intento.Detalle()).comercio;
  const bool confirmado = ecodexFuera && !respaldo;
  if (confirmado && reabrir && clase.TomaOtroFolio()) {
    if (!Deshacer(clase, intento,
                  QStringLiteral("El PAC no tiene el comprobante y su folio lo tiene timbrado otro comprobante (UUID ") +
                      enArchivo.datos.uuid.left(40) + u')',
                  true))
      return Desenlace::Pendiente;
    if (informe) informe->reabierto = AvisoFolioNuevo(clase, intento, enArchivo);
    return Desenlace::Reabierto;
  }
  if (informe) {
    informe->descarga = respuesta;
    informe->archivo = ConLaDescarga(
        AvisoFolioTimbrado(clase, intento, enArchivo, guardado, confirmado, respaldo, sinPregunta), *informe);
  }
  return Desenlace::ArchivoRechazado;
}

// After the download's confirmed "not found": Ecodex holds no stamp of the attempt. Once no stamp
// can appear any more, that is final for Ecodex; the attempt goes back when Comercio Digital can't
// hold one either (never asked, or a refusal ruled it out), and no file of it holds a stamp.
Desenlace LiberarTrasElPlazo(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento) {
  if (SegunElDetalle(intento.Detalle()).comercio || !PlazoVencido(intento) || ArchivoConTimbre(intento.ArchivoXML()))
    return Desenlace::Pendiente;
  return Deshacer(clase, intento, QStringLiteral("El PAC no tiene el comprobante y vencio el plazo para timbrarlo"))
             ? Desenlace::Vencido
             : Desenlace::Pendiente;
}

// Settles one attempt this process owns, when it can: from the stamped file, or by a download.
// `puedeDeshacer`: nothing can have been stamped unless the download finds it. `informe`: what the
// clerk is told of an attempt that stays pending. `reabrir`: the document's own Timbrar, which goes
// on under another folio when another document's stamp holds this one (Desenlace::Reabierto).
Desenlace Resolver(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento, bool puedeDeshacer,
                   Informe* informe = nullptr, bool reabrir = false) {
  if (intento.Estado() == Estado(IntentosDeTimbrado::kPreparado)) {
    // Nothing was sent to a provider. A document reopened before, on its way to its next folio,
    // stays reopened: what the clerk entered is kept for that folio.
    return Deshacer(clase, intento, QStringLiteral("No se envió al PAC"), clase.TomaOtroFolio() && ReabiertoAntes(intento))
               ? Desenlace::Deshecho
               : Desenlace::Pendiente;
  }
  const QString selloEmisor = clase.SelloEmisor(intento);
  const ArchivoDelIntento enArchivo = RevisarArchivo(clase, intento, selloEmisor);
  switch (enArchivo.clase) {
  case ArchivoDelIntento::Timbrado:
    if (!Terminar(clase, intento, DesdeDocumento(enArchivo.datos, enArchivo.xml))) return Desenlace::Pendiente;
    QuitarFinDeArchivo(intento.ArchivoXML());
    return Desenlace::Terminado;
  case ArchivoDelIntento::Rechazado:
    if (informe) informe->archivo = AvisoArchivoRechazado(clase, intento, enArchivo);
    return Desenlace::ArchivoRechazado;
  case ArchivoDelIntento::DeOtroComprobante: {
    // Nothing is sent or given back while another document's stamp holds the folio; the folio is
    // kept as held, so that it is never given out again once that file goes.
    const bool guardado =
        FoliosTimbradosAjenos::Anotar(clase.Tipo(), intento.Serie(), intento.Folio(), enArchivo.datos.uuid);
    return FolioDeOtroComprobante(clase, intento, selloEmisor, enArchivo, guardado, puedeDeshacer, reabrir, informe);
  }
  case ArchivoDelIntento::SinCertificadoSAT:
    return ConfirmarConLaDescarga(clase, intento, selloEmisor, enArchivo, informe);
  case ArchivoDelIntento::Falta:
    RestaurarSellado(intento, selloEmisor);
    break;
  case ArchivoDelIntento::Sellado:
    break;
  }
  DatosTimbre descargado;
  QByteArray xml;
  switch (DescargarPorTransaccion(clase, intento, selloEmisor, descargado, xml, informe ? &informe->descarga : nullptr)) {
  case Descarga::Encontrado:
    if (!Terminar(clase, intento, DesdeDocumento(descargado, xml))) return Desenlace::Pendiente;
    QuitarFinDeArchivo(intento.ArchivoXML());
    return Desenlace::Terminado;
  case Descarga::Incierto:
    return Desenlace::Pendiente;
  case Descarga::NoEncontrado:
    break;
  }
  if (!puedeDeshacer) return LiberarTrasElPlazo(clase, intento);
  return Deshacer(clase, intento, QStringLiteral("El PAC no tiene el comprobante")) ? Desenlace::Deshecho
                                                                                  : Desenlace::Pendiente;
}

// Whether the stored detail of a sent attempt rules every stamp out but the one a download finds.
Juicio JuicioGuardado(const IntentosDeTimbrado& intento) {
  // A detail is stored only after the library answered; without one the call may have run.
  if (intento.Detalle().isEmpty()) return Juicio{false, true};
  return Juzgar(7, intento.Detalle(), true);
}

QString AvisoPendiente(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  return QStringLiteral("No se pudo confirmar con el PAC el timbrado ") + DelDocumento(c, i) +
         QStringLiteral(". El folio queda reservado para este documento; se verificará al volver a timbrarlo o al "
                        "iniciar el sistema.");
}

// After a send that reached no provider (or met a refusal that rules nothing out) while an
// earlier send may have stamped: one sentence, the document as it stands.
QString AvisoSinConfirmar(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  return QStringLiteral("El timbrado ") + DelDocumento(c, i) +
         QStringLiteral(" sigue sin confirmar con el PAC; se verificará al volver a timbrarlo o al iniciar el "
                        "sistema, y su folio queda reservado.");
}

// What becomes of a discarded attempt's folio: free again, unless another document's stamp was
// seen to hold it.
QString SuFolio(const IntentosDeTimbrado& i) {
  const std::vector<qint32> retenidos = FoliosTimbradosAjenos::DesdeFolio({i.Tipo()}, i.Serie(), i.Folio());
  if (!retenidos.empty() && retenidos.front() == i.Folio())
    return QStringLiteral("su folio no se vuelve a asignar, porque otro comprobante timbrado lo tiene");
  return QStringLiteral("su folio quedó libre");
}

// A pending document given back by a provider's refusal of the same sealed document.
QString AvisoDescartado(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  return QStringLiteral("El PAC no timbró ") + c.Nombre(i) + QStringLiteral(": se descartó y ") + SuFolio(i) +
         c.TrasDescartar() + u'.';
}

// A document a crash left before its send, given back by a settling.
QString AvisoNoEnviado(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  return QStringLiteral("No se envió al PAC ") + c.Nombre(i) +
         QStringLiteral(": el programa terminó antes de enviarlo. Se descartó y ") + SuFolio(i) + c.TrasDescartar() + u'.';
}

// What a settling tells of a document it gave back, when the kind's row goes with it (empty: nothing).
// `enviado`: the attempt had been sent.
QString AvisoDevuelto(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i, bool enviado) {
  if (!c.DevolverQuitaLaFila()) return {};
  return enviado ? AvisoDescartado(c, i) : AvisoNoEnviado(c, i);
}

// A pending document given back once no stamp of it can appear and no provider holds one.
QString AvisoVencido(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  return QStringLiteral("El PAC confirma que no timbró ") + c.Nombre(i) +
         QStringLiteral(" y ya venció el plazo de 72 horas para su timbrado: se descartó y ") + SuFolio(i) +
         c.TrasDescartar() + u'.';
}

// A send that could not be marked in the journal first, and so was not made.
QString AvisoSinMarca(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i, const QStringList& porque) {
  QString texto = QStringLiteral("No se envió ") + c.Nombre(i) +
                  QStringLiteral(" al PAC, porque antes de enviarlo no se pudo anotar el envío en la base de datos");
  texto += porque.isEmpty() ? QStringLiteral(": otro programa cambió ese intento de timbrado mientras tanto.")
                            : QStringLiteral(":\r\n\r\n") + porque.join(QStringLiteral("\r\n"));
  return texto + QStringLiteral("\r\n\r\nEl documento queda pendiente, con su folio reservado; vuelva a timbrarlo "
                                "cuando se pueda grabar en la base de datos.");
}

const QString kExito = QStringLiteral("El comprobante se ha timbrado correctamente");

void AvisarTerminado(const ClaseDeTimbrado& c, const IntentosDeTimbrado& i) {
  MsgInformacion(QStringLiteral("Quedó registrado el timbrado ") + DelDocumento(c, i) +
                     QStringLiteral(", hecho en un intento anterior."),
                 TituloSistema);
}

void Exito(const ClaseDeTimbrado& clase, const IntentosDeTimbrado* intento = nullptr,
           const ComoLoMuestra* ventana = nullptr) {
  QString texto = clase.MensajeDeExito();
  // Two clerks asked for the same next folio: the one who did not get it is told the one given.
  if (intento && ventana && ventana->folio != 0 &&
      (ventana->folio != intento->Folio() || ventana->serie.trimmed() != intento->Serie().trimmed())) {
    IntentosDeTimbrado nombrado = *intento;
    nombrado.setSerie(ventana->serie);
    nombrado.setFolio(ventana->folio);
    const QString folio = QStringLiteral("Se timbró como ") + clase.Nombre(*intento) + QStringLiteral(", no como ") +
                          clase.Nombre(nombrado) +
                          QStringLiteral(": otro documento tomó ese folio mientras usted confirmaba.");
    texto = texto.isEmpty() ? folio : texto + QStringLiteral("\r\n\r\n") + folio;
  }
  if (!texto.isEmpty()) MsgInformacion(texto, TituloSistema);
}

// The stamping call and what follows it, for an attempt this process owns in state "ENVIADO",
// its job file written. `reenvio`: the sealed document was sent before, and what that send left
// open (the stored detail) holds until a provider's answer rules it out.
ResultadoTimbrado Enviar(const ClaseDeTimbrado& clase, IntentosDeTimbrado& intento, bool reenvio,
                         Destino destino = Destino::Ambos, const ComoLoMuestra* ventana = nullptr) {
  const QString ruta = intento.ArchivoXML();
  Paso(PasoTimbrado::Enviado);
  // A stamp already in the file (another process, an earlier run), or a file that may be one, is
  // settled, never sent again.
  if (ArchivoConTimbre(ruta)) {
    Informe informe;
    const Desenlace d = Resolver(clase, intento, false, &informe);
    if (d == Desenlace::Terminado) {
      Exito(clase, &intento, ventana);
      return ResultadoTimbrado::Timbrada;
    }
    Soltar(intento);
    MsgExclamacion(d == Desenlace::ArchivoRechazado ? informe.archivo
                                                    : ConLaDescarga(AvisoPendiente(clase, intento), informe),
                   TituloSistema);
    return ResultadoTimbrado::Pendiente;
  }
  const QString previo = intento.Detalle();
  // A send to one provider alone keeps the stored detail, which already holds that one open. A
  // send that may reach both is marked first: a program that ends during the call then leaves a
  // detail that holds both open. Without the mark (another writer holds the database past the
  // wait, a full disk, a read-only file, a row another program changed) nothing is sent.
  if (destino == Destino::Ambos) {
    QStringList porque;
    bool marcado = false;
    {
      // The database's own box says why; it goes into the one box that says what it means here.
      ReunirMensajes reunidos;
      marcado = AnotarDetalle(intento, kEnvioEnCurso);
      if (!marcado) {
        intento.setDetalle(previo);
        Soltar(intento);
      }
      porque = reunidos.Textos();
      porque.removeDuplicates();  // the release met the same fault
    }
    if (!marcado) {
      MsgCritico(AvisoSinMarca(clase, intento, porque), TituloSistema);
      return ResultadoTimbrado::Pendiente;
    }
  }
  Paso(PasoTimbrado::Llamada);
  Selvar::TextosExt tt;
  const std::uint8_t r = Selvar::TimbrarCFDExt(RutaJob(clase), tt);
  const bool cargada = Selvar::FallaDeCarga().isEmpty();
  Paso(PasoTimbrado::Timbrado);
  if (r == 0) {
    intento.setDetalle(previo);  // the mark of the call goes with the stamp
    bool ok = false;
    const QByteArray xml = LeerBytes(ruta, &ok);
    if (!ok || !Terminar(clase, intento, ResultadoPAC{tt.cadenaOriginal, tt.sello, xml})) {
      Soltar(intento);
      MsgCritico(QStringLiteral("Se timbró ") + clase.Nombre(intento) +
                     QStringLiteral(", pero no se pudo guardar en la base de datos. Se completará al volver a "
                                    "timbrar o al iniciar el sistema."),
                 QStringLiteral("Error al timbrar"));
      return ResultadoTimbrado::Pendiente;
    }
    Paso(PasoTimbrado::Guardado);
    QFile::remove(RutaJob(clase));
    QuitarFinDeArchivo(ruta);
    Exito(clase, &intento, ventana);
    return ResultadoTimbrado::Timbrada;
  }
  const ClaseDeTimbrado::Aviso falla = clase.FallaDeTimbrado(tt.error, tt.errorExt);
  const QString mensaje = reenvio ? ConsejoDelReenvio(falla.texto) : falla.texto;
  const Juicio j = Juzgar(r, tt.errorExt, cargada);
  // Nothing is given back while a stamp of any send of this document may still appear.
  bool claro = j.claro;
  bool porElPlazo = false;
  QString detalle = tt.errorExt.isEmpty() ? tt.error : tt.errorExt;
  if (reenvio) {
    detalle = Acumular(previo, r, tt.errorExt, cargada, claro);
    const bool antes = claro;
    detalle = RespaldoTrasElPlazo(intento, detalle, r, tt.errorExt, cargada, claro);
    porElPlazo = claro && !antes;
  }
  if (claro) {
    // The attempt is let go before the box: another clerk never waits for a person.
    const bool deshecho = Deshacer(clase, intento, detalle);
    if (!deshecho) Soltar(intento);
    // A document left pending before is told gone, its folio free.
    const QString texto = !reenvio || !deshecho ? mensaje
                          : porElPlazo          ? mensaje + QStringLiteral("\r\n\r\n") + AvisoVencido(clase, intento)
                                                : mensaje + QStringLiteral("\r\n\r\n") + AvisoDescartado(clase, intento);
    Dialogos().Mostrar(falla.icono, falla.titulo, texto);
    return ResultadoTimbrado::NoTimbrada;
  }
  // A provider may hold a stamp: ask before anything is given back.
  AnotarDetalle(intento, detalle);
  Informe informe;
  switch (Resolver(clase, intento, false, &informe)) {
  case Desenlace::Terminado:
    Exito(clase, &intento, ventana);
    return ResultadoTimbrado::Timbrada;
  case Desenlace::Vencido:
    Dialogos().Mostrar(falla.icono, falla.titulo, mensaje + QStringLiteral("\r\n\r\n") + AvisoVencido(clase, intento));
    return ResultadoTimbrado::NoTimbrada;
  case Desenlace::ArchivoRechazado:
    Soltar(intento);
    Dialogos().Mostrar(Mensajes::Icono::Exclamacion, falla.titulo, mensaje + QStringLiteral("\r\n\r\n") + informe.archivo);
    return ResultadoTimbrado::Pendiente;
  case Desenlace::Deshecho:
  case Desenlace::Pendiente:
  case Desenlace::Reabierto:  // not asked for here
    break;
  }
  Soltar(intento);
  if (j.claro) {
    // This send stamped nothing, and says nothing about the earlier one: the document stands as it
    // was. A provider's refusal is worth telling; a send that reached no provider is not.
    const Partes p = PartirDetalle(tt.errorExt);
    const bool rechazo = p.etiquetado && (DeEcodex(p.ecodex) == RespuestaDelPAC::Rechazo ||
                                          DeComercioDigital(p.comercio) == RespuestaDelPAC::Rechazo);
    if (rechazo)
      Dialogos().Mostrar(Mensajes::Icono::Exclamacion, falla.titulo,
                         ConLaDescarga(mensaje + QStringLiteral("\r\n\r\n") + AvisoSinConfirmar(clase, intento), informe));
    else
      MsgExclamacion(ConLaDescarga(AvisoSinConfirmar(clase, intento), informe), TituloSistema);
    return ResultadoTimbrado::Pendiente;
  }
  Dialogos().Mostrar(Mensajes::Icono::Exclamacion, falla.titulo,
                     ConLaDescarga(mensaje + QStringLiteral("\r\n\r\n") + AvisoPendiente(clase, intento), informe));
  return ResultadoTimbrado::Pendiente;
}

// A transaction number no attempt ever had: 18 random decimal digits, checked against the journal.
QString NuevaTransaccion(Transaccion& t) {
  for (;;) {
    const quint64 n = 100000000000000000ULL + QRandomGenerator::system()->bounded(Q_UINT64_C(900000000000000000));
    const QString id = QString::number(n);
    Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado WHERE TransaccionID = ?"),
                                          {id});
    if (!t.Activa() || !r.Abierto()) return {};
    if (r.Campo(0, 0).Entero() == 0) return id;
  }
}

// The job text of an attempt: its own transaction number, and for a send to one provider alone
// (DestinoDelReenvio) that provider as the primary and the backup turned off.
QString JobDelIntento(const QString& texto, const IntentosDeTimbrado& intento, Destino destino) {
  QString t = ConValorDeJob(texto, QStringLiteral("ECODEX"), QStringLiteral("TransaccionID"), intento.TransaccionID());
  if (const QString copia = RutaDelTimbreRecibido(intento, true); !copia.isEmpty())
    t = ConValorDeJob(t, QStringLiteral("Parametros"), QStringLiteral("XMLRecibido"), copia);
  if (destino == Destino::ComercioDigital) {
    t = ConValorDeJob(t, QStringLiteral("Parametros"), QStringLiteral("PAC"), QStringLiteral("COMERCIODIGITAL"));
    t = ConValorDeJob(t, QStringLiteral("COMERCIODIGITAL"), QStringLiteral("Servicio"),
                      ValorDeJob(texto, QStringLiteral("ECODEX"), QStringLiteral("Servicio")));
  }
  if (destino == Destino::Ecodex || destino == Destino::ComercioDigital)
    t = ConValorDeJob(t, QStringLiteral("Parametros"), QStringLiteral("Respaldo"), QStringLiteral("NO"));
  return t;
}

// How much a settlement tells: everything (the start), or only what it finished (a stamping on
// its way: what stays pending is no outcome of that press and was told when it was left).
enum class Avisos { Nada, Terminados, Todo };

// The one attempt a stamping settles on its own road, which recovery leaves alone.
struct Propio {
  QString tipo;
  qint32 id = 0;
};

int Recuperar(Avisos avisos, const Propio& propio = {}) {
  int pendientes = 0;
  for (const qint32 id : IntentosDeTimbrado::Pendientes()) {
    IntentosDeTimbrado i;
    if (!i.Cargar(id)) continue;
    if (propio.id != 0 && i.Tipo() == propio.tipo && i.Id_Documento() == propio.id) {
      ++pendientes;
      continue;
    }
    const ClaseDeTimbrado* clase = ClaseDe(i);
    // Another running process works on it, or no registered kind knows it: it stays as it is.
    if (!clase || !Tomar(i)) {
      ++pendientes;
      continue;
    }
    const Juicio j = JuicioGuardado(i);
    const bool enviado = i.Estado() == Estado(IntentosDeTimbrado::kEnviado);
    Informe informe;
    switch (Resolver(*clase, i, j.claro, &informe)) {
    case Desenlace::Terminado:
      if (avisos != Avisos::Nada) AvisarTerminado(*clase, i);
      break;
    case Desenlace::Vencido:
      if (avisos != Avisos::Nada) MsgInformacion(AvisoVencido(*clase, i), TituloSistema);
      break;
    case Desenlace::Deshecho:
      // A row that went with it is never gone without a word.
      if (const QString texto = AvisoDevuelto(*clase, i, enviado); avisos != Avisos::Nada && !texto.isEmpty())
        MsgInformacion(texto, TituloSistema);
      break;
    case Desenlace::Reabierto:  // not asked for here
      break;
    case Desenlace::Pendiente:
    case Desenlace::ArchivoRechazado: {
      const bool archivo = !informe.archivo.isEmpty();
      Soltar(i);
      ++pendientes;
      // A kind the start sends again tells what became of it there, once.
      if (avisos == Avisos::Todo && !clase->SeReenviaAlIniciar())
        MsgExclamacion(archivo ? informe.archivo : ConLaDescarga(AvisoPendiente(*clase, i), informe), TituloSistema);
      break;
    }
    }
  }
  return pendientes;
}

}  // namespace

void RegistrarClaseDeTimbrado(std::unique_ptr<ClaseDeTimbrado> clase) {
  if (!clase) return;
  const QString tipo = clase->Tipo();
  Clases()[tipo] = std::move(clase);
}

const ClaseDeTimbrado* ClaseDeTimbradoRegistrada(const QString& tipo) {
  const auto i = Clases().find(tipo);
  return i == Clases().end() ? nullptr : i->second.get();
}

RespuestaDelPAC ClasificarRespuesta(const QString& texto) {
  const Partes p = Separar(texto);
  if (!p.etiquetado) return DeEcodex(texto);
  const RespuestaDelPAC e = DeEcodex(p.ecodex), c = DeComercioDigital(p.comercio);
  if (e == RespuestaDelPAC::Incierta || c == RespuestaDelPAC::Incierta) return RespuestaDelPAC::Incierta;
  return e == RespuestaDelPAC::NoEnviado && c == RespuestaDelPAC::NoEnviado ? RespuestaDelPAC::NoEnviado
                                                                            : RespuestaDelPAC::Rechazo;
}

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
    if (r.name() == QLatin1String("Comprobante") && !d.comprobante) {
      d.comprobante = true;
      d.serie = a.value(QLatin1String("Serie")).toString();
      d.folio = a.value(QLatin1String("Folio")).toString();
      d.selloComprobante = a.value(QLatin1String("Sello")).toString();
      d.certificado = a.value(QLatin1String("Certificado")).toString();
    } else if (r.name() == QLatin1String("Emisor") && d.comprobante && d.rfcEmisor.isEmpty() &&
               r.namespaceUri() == QLatin1String("http://www.sat.gob.mx/cfd/3")) {
      d.rfcEmisor = a.value(QLatin1String("Rfc")).toString();
    } else if (r.name() == QLatin1String("TimbreFiscalDigital")) {
      if (++d.cantidad > 1) continue;
      d.presente = true;
      d.version = a.value(QLatin1String("Version")).toString();
      d.uuid = a.value(QLatin1String("UUID")).toString();
      d.fecha = a.value(QLatin1String("FechaTimbrado")).toString();
      d.rfcProvCertif = a.value(QLatin1String("RfcProvCertif")).toString();
      d.leyenda = a.value(QLatin1String("Leyenda")).toString();
      d.selloCFD = a.value(QLatin1String("SelloCFD")).toString();
      d.noCertificadoSAT = a.value(QLatin1String("NoCertificadoSAT")).toString();
      d.selloSAT = a.value(QLatin1String("SelloSAT")).toString();
    }
  }
  if (r.hasError() && !d.presente) return DatosTimbre{};
  // A text that does not read to its end is no document, whatever it began with.
  if (r.hasError()) d.comprobante = false;
  return d;
}

bool ArchivoConTimbre(const QString& ruta) {
  QByteArray bytes;
  switch (LeerAcotado(ruta, bytes)) {
  case Lectura::Falta: return false;
  case Lectura::Rechazado: return true;  // can't be read to tell: never written over
  case Lectura::Leido: break;
  }
  return LeerTimbre(bytes).presente;
}

bool TimbradoEnCurso() { return g_enCurso; }


void EstablecerAperturaDeCertificados(std::function<void()> abrir) { g_abrirCertificados = std::move(abrir); }

namespace {

// Who enters them when this clerk can't open "Certificados y Folios".
const char* const kQuienPuede = "Su usuario no tiene el permiso de setup (\"Setup del Sistema, folios y certificados\"), "
                                "que pide \"Certificados y Folios\": un usuario que lo tenga debe entrar al programa "
                                "en esta cuenta de esta computadora y ";
// The same before anyone has logged in.
const char* const kAntesDeEntrar = "Un usuario con el permiso de setup (\"Setup del Sistema, folios y certificados\") "
                                   "debe entrar al programa en esta cuenta de esta computadora y ";

} // namespace

QString TextoClaveDeOtraCuenta(QuienLee quien) {
  const QString motivo = QStringLiteral("La contraseña de la llave privada se guardó en otra cuenta de usuario o en otra "
                                        "computadora y no se puede leer en esta. ");
  if (quien == QuienLee::AntesDeEntrar)
    return motivo + QString::fromUtf8(kAntesDeEntrar) +
           QStringLiteral("escribirla una vez en \"Certificados y Folios\": quedará guardada también para esta cuenta, "
                          "sin cambiar la de los demás usuarios.");
  if (quien == QuienLee::SinPermiso)
    return motivo + QString::fromUtf8(kQuienPuede) +
           QStringLiteral("escribirla una vez allí: quedará guardada también para esta cuenta, sin cambiar la de los "
                          "demás usuarios.");
  return motivo + QStringLiteral("Escríbala una vez en \"Certificados y Folios\": quedará guardada también para esta "
                                 "cuenta, sin cambiar la de los demás usuarios.");
}

QString TextoArchivosDeOtraCuenta(bool tambienClave, QuienLee quien) {
  const QString motivo =
      tambienClave ? QStringLiteral("El certificado, la llave privada y su contraseña se guardaron en otra cuenta de usuario o "
                                    "en otra computadora y no se pueden leer en esta. ")
                   : QStringLiteral("El certificado y la llave privada se guardaron en otra cuenta de usuario o en otra "
                                    "computadora y no se pueden leer en esta. ");
  const QString quedan = QStringLiteral("quedarán guardados también para esta cuenta, sin cambiar los de los demás usuarios.");
  if (quien == QuienLee::AntesDeEntrar)
    return motivo + QString::fromUtf8(kAntesDeEntrar) +
           (tambienClave ? QStringLiteral("elegir el certificado y la llave y escribir la contraseña una vez en ")
                         : QStringLiteral("elegirlos una vez en ")) +
           QStringLiteral("\"Certificados y Folios\": ") + quedan;
  if (quien == QuienLee::SinPermiso)
    return motivo + QString::fromUtf8(kQuienPuede) +
           (tambienClave ? QStringLiteral("elegir el certificado y la llave y escribir la contraseña una vez allí: ")
                         : QStringLiteral("elegirlos una vez allí: ")) +
           quedan;
  if (tambienClave)
    return motivo + QStringLiteral("Elija el certificado y la llave y escriba la contraseña una vez en \"Certificados y "
                                   "Folios\": ") +
           quedan;
  return motivo + QStringLiteral("Elíjalos una vez en \"Certificados y Folios\": ") + quedan;
}

void EstablecerObservadorDePasos(std::function<void(PasoTimbrado)> observador) { g_observador = std::move(observador); }

CuentaDelEnvio CuentaDelTexto(const QString& texto) {
  CuentaDelEnvio c;
  c.servicio = ValorDeJob(texto, QStringLiteral("ECODEX"), QStringLiteral("Servicio"));
  c.rfc = ValorDeJob(texto, QStringLiteral("Emisor"), QStringLiteral("RFC"));
  c.produccion = c.servicio.compare(QLatin1String("PRODUCCION"), Qt::CaseInsensitive) == 0;
  c.conocida = !c.servicio.isEmpty() && !c.rfc.isEmpty();
  return c;
}

bool ComoLaDeAhora(const CuentaDelEnvio& c) {
  return c.conocida && c.produccion == !TimbradoDePrueba() && c.rfc == RfcEmpresa().trimmed();
}

QString NombreDelServicio(bool produccion) {
  return produccion ? QStringLiteral("servicio de producción") : QStringLiteral("servicio de prueba");
}

QString AvisoDePendientesConOtraCuenta() {
  QStringList lineas;
  bool desconocidas = false;
  for (const qint32 id : IntentosDeTimbrado::Pendientes()) {
    IntentosDeTimbrado i;
    if (!i.Cargar(id)) continue;
    const ClaseDeTimbrado* clase = ClaseDe(i);
    if (!clase) continue;
    // One prepared and never sent goes back and is prepared anew, with the settings of then;
    // one a running program has prepared goes out with the text it was prepared with.
    if (i.Estado() == Estado(IntentosDeTimbrado::kPreparado) && !DuenoVivo(i.Dueno())) continue;
    const CuentaDelEnvio c = CuentaDe(*clase, i);
    if (ComoLaDeAhora(c)) continue;
    desconocidas = desconocidas || !c.conocida;
    lineas << QStringLiteral("- ") + clase->Nombre(i) + QStringLiteral(": ") +
                  (c.conocida ? NombreDelServicio(c.produccion) + QStringLiteral(", RFC ") + c.rfc
                              : QStringLiteral("no se sabe a qué servicio ni con qué RFC se envió"));
  }
  if (lineas.isEmpty()) return {};
  QString texto = QStringLiteral("Estos documentos se enviaron a timbrar con otro servicio del PAC o con otro RFC del "
                                 "emisor que los de ahora, y su timbrado sigue sin confirmar:\r\n\r\n") +
                  lineas.join(QStringLiteral("\r\n")) +
                  QStringLiteral("\r\n\r\nCada uno se confirmará o se descartará con el servicio y el RFC con los que "
                                 "se envió, no con los de ahora; mientras tanto su folio queda reservado.");
  if (desconocidas)
    texto += QStringLiteral(" Los que no dicen con qué servicio ni RFC se enviaron quedan pendientes hasta que el PAC "
                            "devuelva su timbre: ninguna respuesta de que no lo tiene los descarta.");
  return texto;
}

EstadoPendiente PendienteDeDocumento(const QString& tipo, qint32 id) {
  EstadoPendiente e;
  e.intento = IntentosDeTimbrado::PendienteDe(tipo, id);
  if (e.intento == 0) return e;
  IntentosDeTimbrado i;
  if (!i.Cargar(e.intento)) return EstadoPendiente{};
  e.serie = i.Serie();
  e.folio = i.Folio();
  e.enCurso = DuenoVivo(i.Dueno());
  return e;
}

qint32 SiguienteFolio(const ClaseDeTimbrado& clase, const QString& serie, qint32 id) {
  if (const qint32 p = IntentosDeTimbrado::PendienteDe(clase.Tipo(), id); p > 0) {
    IntentosDeTimbrado i;
    if (i.Cargar(p) && i.Estado() == Estado(IntentosDeTimbrado::kEnviado)) return i.Folio();
  }
  // The kinds that share this counter.
  QStringList tipos;
  for (const auto& [tipo, c] : Clases())
    if (c->Contador() == clase.Contador()) tipos << tipo;
  if (!tipos.contains(clase.Tipo())) tipos << clase.Tipo();
  qint64 ultimo = clase.UltimoFolio(serie);
  {
    Conexion c(*GestorBD);
    QString marcas;
    Parametros p{Estado(IntentosDeTimbrado::kDeshecho), serie.trimmed(), clase.Tipo(), static_cast<qint64>(id)};
    for (const QString& t : tipos) {
      marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
      p.push_back(t);
    }
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("SELECT COALESCE(MAX(Folio), 0) FROM IntentosDeTimbrado WHERE Estado <> ? AND TRIM(Serie) = ? "
                       "AND NOT (Tipo = ? AND Id_Documento = ?) AND Tipo IN (%1)")
            .arg(marcas),
        p);
    if (r.Filas() > 0) ultimo = std::max(ultimo, r.Campo(0, 0).Entero());
  }
  qint64 folio = ultimo + 1;
  // A folio a genuine stamp of another document was seen to hold is skipped for good, and one whose
  // file already holds a stamp was issued, whatever the database says.
  const std::vector<qint32> ajenos = FoliosTimbradosAjenos::DesdeFolio(tipos, serie, folio);
  auto ajeno = ajenos.begin();
  while (folio < std::numeric_limits<qint32>::max()) {
    while (ajeno != ajenos.end() && *ajeno < folio) ++ajeno;
    const bool retenido = ajeno != ajenos.end() && *ajeno == folio;
    if (!retenido && !ArchivoConTimbre(clase.RutaXML(serie, static_cast<qint32>(folio)))) break;
    ++folio;
  }
  return static_cast<qint32>(folio);
}

int RecuperarTimbradosPendientes(bool avisar) {
  // A stamping under way owns its attempt; it settles the others itself before it starts.
  if (g_enCurso) return static_cast<int>(IntentosDeTimbrado::Pendientes().size());
  return Recuperar(avisar ? Avisos::Todo : Avisos::Nada);
}

ResultadoTimbrado RecuperarPendienteDe(const ClaseDeTimbrado& clase, qint32 id) {
  if (g_enCurso) return ResultadoTimbrado::NoAplicable;
  const qint32 p = IntentosDeTimbrado::PendienteDe(clase.Tipo(), id);
  if (p == 0) return ResultadoTimbrado::NoAplicable;
  IntentosDeTimbrado i;
  if (!i.Cargar(p) || !Tomar(i)) return ResultadoTimbrado::NoAplicable;
  const bool enviado = i.Estado() == Estado(IntentosDeTimbrado::kEnviado);
  switch (Resolver(clase, i, JuicioGuardado(i).claro)) {
  case Desenlace::Terminado:
    AvisarTerminado(clase, i);
    return ResultadoTimbrado::Timbrada;
  case Desenlace::Vencido:
    MsgInformacion(AvisoVencido(clase, i), TituloSistema);
    return ResultadoTimbrado::NoTimbrada;
  case Desenlace::Deshecho:
    if (const QString texto = AvisoDevuelto(clase, i, enviado); !texto.isEmpty()) MsgInformacion(texto, TituloSistema);
    return ResultadoTimbrado::NoTimbrada;
  case Desenlace::Reabierto:  // not asked for here
    return ResultadoTimbrado::NoTimbrada;
  case Desenlace::Pendiente:
  case Desenlace::ArchivoRechazado:
    break;
  }
  Soltar(i);
  return ResultadoTimbrado::Pendiente;
}

ResultadoTimbrado TimbrarDocumento(const ClaseDeTimbrado& clase, qint32 id, const std::function<bool()>& confirmar,
                                   const ComoLoMuestra& ventana) {
  if (g_enCurso) return ResultadoTimbrado::NoAplicable;
  EnCurso enCurso;
  if (!clase.Timbrable(id)) return ResultadoTimbrado::NoAplicable;
  // Attempts left by a crash or a lost answer are settled first, so their folios are known; this
  // row's own is settled below, where its outcome is this press's.
  Recuperar(Avisos::Terminados, Propio{clase.Tipo(), id});
  if (!clase.Timbrable(id)) return ResultadoTimbrado::NoAplicable;
  // This row's attempt sent before: a stamp the file or the provider already holds ends the press
  // with no question asked; a document surely never stamped is given back (the kind decides
  // whether the row may go on).
  // What that settling learnt, told if the document stays pending.
  Informe informePrevio;
  if (const qint32 p = IntentosDeTimbrado::PendienteDe(clase.Tipo(), id); p > 0) {
    IntentosDeTimbrado previo;
    if (previo.Cargar(p) && previo.Estado() == Estado(IntentosDeTimbrado::kEnviado) && Tomar(previo)) {
      switch (Resolver(clase, previo, JuicioGuardado(previo).claro, &informePrevio, true)) {
      case Desenlace::Terminado:
        Exito(clase);
        return ResultadoTimbrado::Timbrada;
      case Desenlace::Vencido:
        // This press settled the document it was pressed for: nothing else is issued.
        MsgInformacion(AvisoVencido(clase, previo), TituloSistema);
        return ResultadoTimbrado::NoTimbrada;
      case Desenlace::Deshecho:
        if (!clase.Timbrable(id)) return ResultadoTimbrado::NoAplicable;  // the row went with it
        if (ventana.devuelto) ventana.devuelto();
        break;
      case Desenlace::Reabierto:
        // Not stamped, its folio another document's: this press stamps it under the next free one.
        Paso(PasoTimbrado::Reabierto);
        if (!clase.Timbrable(id)) return ResultadoTimbrado::NoAplicable;
        if (ventana.devuelto) ventana.devuelto();
        MsgInformacion(informePrevio.reabierto, TituloSistema);
        break;
      case Desenlace::ArchivoRechazado:
        // The file at its path is not its stamp: nothing is sent while it is there.
        Soltar(previo);
        MsgExclamacion(informePrevio.archivo, TituloSistema);
        return ResultadoTimbrado::Pendiente;
      case Desenlace::Pendiente:
        Soltar(previo);
        break;
      }
    }
  }
  {
    // A password no copy of which opens here, or certificate and key files saved in another
    // account's store, are entered once on this account, before anything takes a folio.
    Folios f;
    if (f.Cargar(1)) {
      const bool clave = f.ClaveDeOtraCuenta(), archivos = f.ArchivosDeOtraCuenta();
      if (clave || archivos) {
        // The window opens only for a clerk it would not refuse; the text says who else can, and
        // before anyone has logged in (the start's passes) speaks of no clerk's rights.
        const bool permiso = UsuarioActual && UsuarioActual->Admin_Setup() != 0;
        const QuienLee quien = !UsuarioActual ? QuienLee::AntesDeEntrar
                               : permiso      ? QuienLee::ConPermiso
                                              : QuienLee::SinPermiso;
        MsgExclamacion(archivos ? TextoArchivosDeOtraCuenta(clave, quien) : TextoClaveDeOtraCuenta(quien),
                       TituloSistema);
        if (permiso && g_abrirCertificados) g_abrirCertificados();
        return ResultadoTimbrado::NoTimbrada;
      }
    }
  }
  if (confirmar && !confirmar()) return ResultadoTimbrado::NoTimbrada;
  BorrarArchivosTemporales();

  // This row's own attempt, sent before and still unsettled: the same sealed document goes again.
  if (const qint32 p = IntentosDeTimbrado::PendienteDe(clase.Tipo(), id); p > 0) {
    IntentosDeTimbrado intento;
    if (!intento.Cargar(p)) return ResultadoTimbrado::Pendiente;
    if (!Tomar(intento)) {
      MsgExclamacion(QStringLiteral("Otro usuario está timbrando ") + clase.Nombre(intento) +
                         QStringLiteral("; intente de nuevo cuando termine."),
                     TituloSistema);
      return ResultadoTimbrado::NoAplicable;
    }
    if (intento.Estado() == Estado(IntentosDeTimbrado::kEnviado)) {
      RestaurarSellado(intento, clase.SelloEmisor(intento));
      if (!ExisteArchivo(intento.ArchivoXML())) {
        // Without the sealed document nothing can be sent again, and another one may be stamped.
        // Only a row of an earlier version keeps no copy of it.
        Soltar(intento);
        MsgCritico(QStringLiteral("No se encontró el archivo ") + intento.ArchivoXML() +
                       QStringLiteral(" del intento anterior de timbrado de este documento, y sin él no se puede "
                                      "volver a enviar al PAC; su timbrado sigue sin confirmar y su folio queda "
                                      "reservado. Si quitó ese archivo de la carpeta, vuelva a ponerlo con ese "
                                      "nombre; si el documento ya aparece timbrado en el portal del SAT, guarde "
                                      "con ese nombre el XML timbrado tal como lo descarga de ahí. Después vuelva "
                                      "a timbrar. Mientras tanto se buscará en el PAC al volver a timbrar y al "
                                      "iniciar el sistema."),
                   TituloSistema);
        return ResultadoTimbrado::Pendiente;
      }
      // Sent again without the service and RFC of its first send, it could be stamped anew at
      // another service: only its file or the stamp a download finds settles it.
      if (!CuentaDe(clase, intento).conocida) {
        Soltar(intento);
        MsgExclamacion(ConLaDescarga(AvisoSinConfirmar(clase, intento), informePrevio) +
                           QStringLiteral("\r\n\r\nNo se vuelve a enviar al PAC, porque no se sabe a qué servicio ni con "
                                          "qué RFC se envió: en otro podría timbrarse de nuevo."),
                       TituloSistema);
        return ResultadoTimbrado::Pendiente;
      }
      Destino destino = DestinoDelReenvio(intento.Detalle());
      // Past the window no provider can stamp it anew: Comercio Digital, which the download can't
      // ask, is asked alone (a stamp it holds comes back); Ecodex's download has already run.
      if (destino == Destino::Ninguno && PlazoVencido(intento)) destino = Destino::ComercioDigital;
      if (destino == Destino::Ninguno) {
        // Asked again, either provider could stamp it anew: the download (above) is all there is.
        Soltar(intento);
        MsgExclamacion(ConLaDescarga(AvisoSinConfirmar(clase, intento), informePrevio), TituloSistema);
        return ResultadoTimbrado::Pendiente;
      }
      QString error;
      if (!GrabarArchivoIni(JobDelIntento(clase.TextoDeJob(intento), intento, destino), clase.NombreDeJob(), &error)) {
        Soltar(intento);
        MsgCritico(error, TituloSistema);
        return ResultadoTimbrado::Pendiente;
      }
      return Enviar(clase, intento, true, destino, &ventana);
    }
    // Prepared and never sent: rolled back (a document reopened before keeps its row for its next
    // folio), then stamped anew below.
    if (!Deshacer(clase, intento, QStringLiteral("No se envió al PAC"), clase.TomaOtroFolio() && ReabiertoAntes(intento))) {
      Soltar(intento);
      return ResultadoTimbrado::Pendiente;
    }
    if (ventana.devuelto) ventana.devuelto();
  }

  IntentosDeTimbrado intento;
  QString texto;
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return ResultadoTimbrado::NoTimbrada;
    // Checked where the folio is taken: no other writer comes between the check and the attempt.
    // The box waits for the rollback.
    if (const QString cambio = ventana.cambio ? ventana.cambio() : QString(); !cambio.isEmpty()) {
      MsgExclamacion(cambio, TituloSistema);
      return ResultadoTimbrado::NoTimbrada;
    }
    const QString serie = clase.SerieNueva();
    intento.setTipo(clase.Tipo());
    intento.setId_Documento(id);
    intento.setSerie(serie);
    intento.setFolio(SiguienteFolio(clase, serie, id));
    intento.setTransaccionID(NuevaTransaccion(t));
    intento.setEstado(Estado(IntentosDeTimbrado::kPreparado));
    intento.setFecha(Ahora());
    intento.setDueno(EsteProceso());
    if (intento.TransaccionID().isEmpty()) return ResultadoTimbrado::NoTimbrada;
    texto = clase.Preparar(intento);
    if (texto.isEmpty()) return ResultadoTimbrado::NoTimbrada;
    intento.setArchivoXML(ValorDeJob(texto, QStringLiteral("Parametros"), QStringLiteral("XMLDestino")));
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
  if (!GrabarArchivoIni(JobDelIntento(texto, intento, Destino::Ambos), clase.NombreDeJob(), &errorIni)) {
    Deshacer(clase, intento, errorIni);
    MsgCritico(errorIni, TituloSistema);
    return ResultadoTimbrado::NoTimbrada;
  }
  // The generation writes the sealed file: never over a stamp.
  if (ArchivoConTimbre(intento.ArchivoXML())) {
    Deshacer(clase, intento, QString());
    MsgCritico(QStringLiteral("El archivo ") + intento.ArchivoXML() +
                   QStringLiteral(" ya contiene un comprobante timbrado; no se puede generar otro sobre él."),
               TituloSistema);
    return ResultadoTimbrado::NoTimbrada;
  }
  Selvar::TextosExt tg;
  const std::uint8_t rg = Selvar::GeneraCFDExt(RutaJob(clase), clase.ClaveLlave(), tg);
  Paso(PasoTimbrado::Generado);
  if (rg != 0) {
    const ClaseDeTimbrado::Aviso a = clase.FallaDeGeneracion(tg.error, tg.errorExt);
    Deshacer(clase, intento, tg.errorExt);
    Dialogos().Mostrar(a.icono, a.titulo, a.texto);
    return ResultadoTimbrado::NoTimbrada;
  }
  {
    // The seal is kept, and the attempt marked as sent, before a provider sees the document.
    Transaccion t(*GestorBD);
    const bool ok = SigueSiendo(t, intento, IntentosDeTimbrado::kPreparado) &&
                    clase.GuardarSello(intento, tg.sello, tg.cadenaOriginal) && GuardarSellado(t, intento, tg.sello) &&
                    Cambiar(t, intento, IntentosDeTimbrado::kPreparado, IntentosDeTimbrado::kEnviado, EsteProceso()) &&
                    t.Confirmar();
    if (!ok) {
      IntentosDeTimbrado guardado;
      if (guardado.Cargar(intento.Id())) Deshacer(clase, guardado, QString());
      return ResultadoTimbrado::NoTimbrada;
    }
  }
  return Enviar(clase, intento, false, Destino::Ambos, &ventana);
}

QString ClaseDeTimbrado::MensajeDeExito() const { return kExito; }

ClaseDeTimbrado::Aviso ClaseDeTimbrado::FallaDeGeneracion(const QString& error, const QString& errorExt) const {
  return {Mensajes::Icono::Critico, TituloSistema, QStringLiteral("Hubo un error al generar el XML. Error ") + error + kCRLF + errorExt};
}

ClaseDeTimbrado::Aviso ClaseDeTimbrado::FallaDeTimbrado(const QString& error, const QString& errorExt) const {
  return {Mensajes::Icono::Informacion, QStringLiteral("Error al timbrar"), TextoDeError() + error + kCRLF + errorExt};
}
