// A document whose first send may have been stamped (its answer lost, nothing stamped in fact)
// stays pending until a provider's word rules that stamp out. Once the tax authority's 72 hours
// for the sealed date, and the program's margin of 24 more, have passed on the program's clock,
// no stamp of it can still appear: Ecodex's confirmed "not found" from the download, or Comercio
// Digital's refusal of the same sealed document (it answers one it stamped with that stamp),
// is final for that provider, and the document goes back once every provider that may hold a
// stamp has said so. Before then, or with an answer that rules nothing out, it stays pending.
#include "DocumentoPendiente.h"
#include "PruebaRecibos.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "collections/CancelacionDeNotaDeCredito.h"
#include "collections/CancelacionDeRecibo.h"
#include "core/Reloj.h"
#include "sales/CancelacionDeVenta.h"
#include "issuing/FormasNumericas.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Tipo = TipoDoc;
// Whose answer to the first send was lost; Ambos: a call the program never saw end (it was killed
// during it), so either provider may hold a stamp.
enum class Incierto { Ecodex, ComercioDigital, Ambos };
enum class Camino { Presion, Inicio };

// The sealing moment of every document here: the library's fixed clock, and the program's when the
// document is issued.
const QDateTime kSellado = QDateTime::fromSecsSinceEpoch(trabajos::kAhoraPrueba);

const char* const kNoEncontrado = R"({"tipo": "fault", "texto": "(803) No se encontro el comprobante solicitado"})";
const char* const kNoEncontradoSinCodigo = R"({"tipo": "fault", "texto": "No se encontro el comprobante solicitado"})";
const char* const kSinRespuesta = R"({"tipo": "nada"})";
// Refusals of the download that are no "not found" of this document, whatever their words: a
// session token, the issuer's account, its folios, a user; and a text nobody knows.
const char* const kTokenVencido = R"({"tipo": "fault", "texto": "(602) El token de sesion no existe o ya expiro"})";
const char* const kEmisorNoEncontrado = R"({"tipo": "fault", "texto": "(203) Emisor no encontrado en la cuenta"})";
const char* const kSinFolios = R"({"tipo": "fault", "texto": "No existen Folios disponibles para el contribuyente"})";
const char* const kUsuarioNoExiste = R"({"tipo": "fault", "texto": "(601) El usuario no existe"})";
const char* const kDesconocida = R"({"tipo": "fault", "texto": "Q7 repositorio: estado 4410 sin descripcion"})";
// A refusal of the moment: the service, not the document.
const char* const kFueraDeLinea = R"({"tipo": "error", "codigo": "503", "errmsg": "Servicio fuera de linea, intente mas tarde"})";
const char* const kFueraDeRangoEcodex = R"({"tipo": "fault", "texto": "401 Fecha fuera de rango para timbrado"})";
const char* const kFueraDeRangoComercio = R"({"tipo": "error", "codigo": "401", "errmsg": "Fecha fuera de rango"})";
// A refusal that comes before the provider looks at the document: it rules no stamp out.
const char* const kCuentaComercio = R"({"tipo": "error", "codigo": "501", "errmsg": "Usuario o contrasena incorrectos"})";
const char* const kSelloMalFormado = R"({"tipo": "fault", "texto": "(302) Sello mal formado o invalido"})";

const QString kConsejoDelReloj = QStringLiteral("retrase el reloj de su PC");
const QString kConsejoSellado = QStringLiteral("(la fecha ya va sellada en el comprobante y cambiar el reloj de su PC no la cambia");

class PendienteFueraDePlazo : public PruebaRecibos {
protected:
  void SetUp() override {
    FijarReloj([] { return kSellado; });
    PruebaRecibos::SetUp();
    if (HasFatalFailure()) return;
    RegistrarTimbradoDeNotasDeCredito();
    RegistrarTimbradoDeVentas();
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET SerieNotaCredito = 'NC', UltimoFolioNotaCredito = %1, "
                                      "UltimoFolioFactura = %1 WHERE Id = 1;")
                           .arg(F));
    relacion_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Tipos_Relacion WHERE Codigo = '01'")).toInt();
    forma_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM FormasDePago WHERE Codigo = '03'")).toInt();
    ASSERT_GT(relacion_, 0);
    ASSERT_GT(forma_, 0);
  }
  void TearDown() override {
    FijarReloj({});
    PruebaRecibos::TearDown();
  }

  // A backup provider that answers, with a record of its own.
  void ConComercioDigital() {
    quenta::prueba::FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    o.timbradoUnico = true;
    cd_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::ComercioDigital, o);
    ASSERT_TRUE(cd_->Activo());
    ajustes_.comercioDigital = cd_->Url();
    ajustes_.caBundle = cd_->CaBundle();
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  }
  static void Reloj(int horas) {
    FijarReloj([horas] { return kSellado.addSecs(horas * 3600LL); });
  }

  QString Cuenta(const QString& sql) { return ConsultaDirecta(RutaBD, sql); }
  // A saved sales note of the test's customer: 100.00 + 16% VAT.
  qint32 NotaDeVenta() {
    SqlDirecto(RutaBD, pendiente::SqlDeNotaDeVenta());
    return Cuenta(QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
  }

  // Issues a document of 30.00 on invoice `f` (the sale `venta` for an invoice); its row's Id.
  // `timbrado`: the provider answers, and the document is stamped; else it is left pending.
  qint32 Emitir(Tipo t, qint32 f, qint32 venta, bool timbrado = false) {
    const ResultadoTimbrado esperado = timbrado ? ResultadoTimbrado::Timbrada : ResultadoTimbrado::Pendiente;
    switch (t) {
    case Tipo::Factura:
      dialogos->Responder(Mensajes::Respuesta::Si);
      EXPECT_EQ(TimbrarVenta(venta), esperado);
      return venta;
    case Tipo::Nota: {
      EntradaNotaDeCredito e;
      e.idVenta = f;
      e.idTipoRelacion = relacion_;
      e.idFormaDePago = forma_;
      e.alicuota = Moneda::DesdeEntero(16);
      e.total = Moneda::DesdeEntero(30);
      const EmisionNotaDeCredito r = TimbrarNotaDeCredito(e);
      EXPECT_EQ(r.resultado, esperado);
      return r.idNota;
    }
    case Tipo::Recibo: {
      PagoDeRecibo p;
      p.idFactura = f;
      p.fecha = QDate(2026, 12, 9);
      p.formaDePago = QStringLiteral("03 - Transferencia electrónica de fondos");
      p.importe = Moneda::DesdeEntero(30);
      p.concepto = QStringLiteral("Abono");
      qint32 id = 0;
      EXPECT_EQ(EmitirRecibo(p, &id), timbrado ? ResultadoRecibo::Timbrado : ResultadoRecibo::Pendiente);
      return id;
    }
    }
    return 0;
  }
  QString Presionar(Tipo t, qint32 id) { return pendiente::Presionar(*dialogos, t, id); }
  static QString Fila(Tipo t, qint32 id) { return ConsultaDirecta(RutaBD, pendiente::SqlDeFila(t, id)); }
  static QString Intento(Tipo t, qint32 id) { return ConsultaDirecta(RutaBD, pendiente::SqlDeIntento(t, id)); }
  static qint32 Siguiente(Tipo t) { return pendiente::Siguiente(t); }
  QStringList Cajas() const { return pendiente::Cajas(*dialogos); }

  // The document as a sentence names it, and what follows its discard.
  QString Documento(Tipo t) const {
    const QString folio = QString::number(F + 1).rightJustified(8, u'0');
    return t == Tipo::Factura ? QStringLiteral("la factura A") + folio
           : t == Tipo::Nota  ? QStringLiteral("la nota de crédito NC") + folio
                              : QStringLiteral("el recibo de pago P") + folio;
  }
  static QString Tras(Tipo t) {
    return t == Tipo::Factura ? QStringLiteral("; la venta vuelve a ser la nota de venta que era")
           : t == Tipo::Nota  ? QStringLiteral("; revise los datos y genere la nota de nuevo")
                              : QStringLiteral("; revise los datos del pago y genere el recibo de nuevo");
  }
  QString Vencido(Tipo t) const {
    return QStringLiteral("El PAC confirma que no timbró ") + Documento(t) +
           QStringLiteral(" y ya venció el plazo de 72 horas para su timbrado: se descartó y su folio quedó libre") +
           Tras(t) + u'.';
  }
  QString Descartado(Tipo t) const {
    return QStringLiteral("El PAC no timbró ") + Documento(t) + QStringLiteral(": se descartó y su folio quedó libre") +
           Tras(t) + u'.';
  }
  QString Pendiente(Tipo t) const {
    const QString d = Documento(t);
    const QString del = d.startsWith(QStringLiteral("el ")) ? QStringLiteral("del ") + d.mid(3) : QStringLiteral("de ") + d;
    return QStringLiteral("No se pudo confirmar con el PAC el timbrado ") + del +
           QStringLiteral(". El folio queda reservado para este documento; se verificará al volver a timbrarlo o al "
                          "iniciar el sistema.");
  }
  // What the pending boxes add of Ecodex's answer to the download.
  static QString Respuesta(const char* texto) {
    return QStringLiteral("Respuesta de Ecodex al buscar el comprobante: ") + QString::fromUtf8(texto);
  }

  qint32 relacion_ = 0, forma_ = 0;
};

// What is left and what the road meets afterwards.
enum class Fin {
  Vencido,            // given back, one box: the window sentence alone
  VencidoConTexto,    // given back, one box: the provider's text, then the window sentence
  Descartado,         // given back by a refusal of the document, one box: its text, then the discard
  PendienteSinCaja,   // still pending, no box (the start's receipt pass tells only what it finished)
  Pendiente,          // still pending, one box: the start's pending sentence and Ecodex's answer to the download
  PendienteConTexto,  // still pending, one box: the provider's text, a pending sentence, Ecodex's answer
};

struct Caso {
  const char* nombre;
  Tipo tipo;
  Incierto incierto;
  int horas;                 // after the sealing, when the road runs
  Camino camino;
  const char* descarga;      // Ecodex's answer to the download
  const char* reenvio;       // the answer to the re-send, by the provider that may hold a stamp
  Fin fin;
  // Ecodex's answer to the download as the pending box must give it (the fault's text, with the
  // library's hint where it adds one); nullptr: not checked (a transport's words).
  const char* respuesta = "(803) No se encontro el comprobante solicitado";
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class Plazo : public PendienteFueraDePlazo, public ::testing::WithParamInterface<Caso> {};

TEST_P(Plazo, SoloLaPalabraDelPACTrasElPlazoLoDevuelve) {
  const Caso& c = GetParam();
  ConComercioDigital();
  ASSERT_FALSE(HasFatalFailure());
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == Tipo::Factura ? NotaDeVenta() : 0;
  const int antes = ecodex_->Timbres();

  // The first send: the answer of one provider is lost, and it stamped nothing.
  if (c.incierto != Incierto::ComercioDigital) {
    ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  } else {
    ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "No existen Folios disponibles para el contribuyente"})", 1);
    cd_->Programar("timbrar", kSinRespuesta, 1);
  }
  ecodex_->Programar("ObtenerComprobante", c.descarga);
  const qint32 id = Emitir(c.tipo, f, venta);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  ASSERT_EQ(Siguiente(c.tipo), F + 2);
  ASSERT_EQ(cd_->Cuenta("timbrar"), c.incierto == Incierto::ComercioDigital ? 1 : 0);
  const QString fila = Fila(c.tipo, id);
  if (c.incierto == Incierto::Ambos)
    SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Detalle = 'Envio en curso: el programa termino sin "
                                      "conocer la respuesta del PAC' WHERE Estado = 'ENVIADO';"));

  // Later: the provider that may hold a stamp answers the re-send; the other refuses it, were it
  // asked as the backup.
  ecodex_->Esperar();
  ecodex_->Reiniciar();
  cd_->Esperar();
  cd_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", c.descarga);
  if (c.incierto == Incierto::Ambos) {
    ecodex_->Programar("TimbraXML", kFueraDeRangoEcodex);
    cd_->Programar("timbrar", c.reenvio);
  } else if (c.incierto == Incierto::Ecodex) {
    ecodex_->Programar("TimbraXML", c.reenvio);
    cd_->Programar("timbrar", kFueraDeRangoComercio);
  } else {
    cd_->Programar("timbrar", c.reenvio);
    ecodex_->Programar("TimbraXML", kFueraDeRangoEcodex);
  }
  Reloj(c.horas);
  dialogos->Limpiar();
  if (c.camino == Camino::Presion) {
    const bool libera = c.fin == Fin::Vencido || c.fin == Fin::VencidoConTexto || c.fin == Fin::Descartado;
    EXPECT_EQ(Presionar(c.tipo, id), libera ? QStringLiteral("otro") : QStringLiteral("pendiente"));
  } else {
    RecuperarTimbradosPendientes(true);
    RecuperarRecibosPendientes(true);
  }

  const QStringList cajas = Cajas();
  const QString todas = cajas.join(QStringLiteral("\n---\n"));
  switch (c.fin) {
  case Fin::Vencido:
  case Fin::VencidoConTexto:
  case Fin::Descartado: {
    ASSERT_EQ(cajas.size(), 1) << todas.toStdString();
    const QString frase = c.fin == Fin::Descartado ? Descartado(c.tipo) : Vencido(c.tipo);
    if (c.fin == Fin::Vencido)
      EXPECT_EQ(cajas[0], frase);
    else
      EXPECT_TRUE(cajas[0].endsWith(QStringLiteral("\r\n\r\n") + frase)) << todas.toStdString();
    EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("DESHECHO"));
    EXPECT_EQ(Siguiente(c.tipo), F + 1);
    // The row gives back what it took: the sale is a sales note again, the others go.
    if (c.tipo == Tipo::Factura)
      EXPECT_EQ(Fila(c.tipo, id), QStringLiteral("NOTA DE VENTA|NV|7|"));
    else
      EXPECT_EQ(Fila(c.tipo, id), QStringLiteral("<sin filas>"));
    break;
  }
  case Fin::PendienteSinCaja:
  case Fin::Pendiente:
  case Fin::PendienteConTexto:
    if (c.fin == Fin::PendienteSinCaja) {
      EXPECT_TRUE(cajas.isEmpty()) << todas.toStdString();
    } else if (c.fin == Fin::Pendiente) {
      EXPECT_EQ(cajas, QStringList{Pendiente(c.tipo) + QStringLiteral("\r\n\r\n") + Respuesta(c.respuesta)});
    } else {
      ASSERT_EQ(cajas.size(), 1) << todas.toStdString();
      EXPECT_TRUE(cajas[0].contains(QStringLiteral("folio queda reservado"))) << todas.toStdString();
      if (c.respuesta) {
        EXPECT_TRUE(cajas[0].endsWith(Respuesta(c.respuesta))) << todas.toStdString();
      }
    }
    EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
    EXPECT_EQ(Fila(c.tipo, id), fila);
    EXPECT_EQ(Siguiente(c.tipo), F + 2);
    break;
  }
  // A re-send refused for its date never advises the clock: the date is in the sealed document.
  for (const QString& t : cajas) {
    EXPECT_FALSE(t.contains(kConsejoDelReloj)) << t.toStdString();
    if (t.contains(QStringLiteral("401 Fecha fuera de rango para timbrado"))) EXPECT_TRUE(t.contains(kConsejoSellado)) << t.toStdString();
  }
  ecodex_->Esperar();
  cd_->Esperar();
  EXPECT_EQ(ecodex_->Timbres() - antes, 0);
  EXPECT_EQ(cd_->Timbres(), 0);
  // Either may hold it: neither is sent it while one could stamp it anew; past the window Comercio
  // Digital alone is asked (the download asks Ecodex).
  if (c.incierto == Incierto::Ambos) {
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
    EXPECT_EQ(cd_->Cuenta("timbrar"), c.horas >= 96 ? 1 : 0);
  }
}

// Hours: 97 is past the 72 hours and the margin; 95 past the 72 hours, within the margin; 1 well
// inside the window.
INSTANTIATE_TEST_SUITE_P(
    Casos, Plazo,
    ::testing::Values(
        // Ecodex may hold it: its confirmed "not found" is final after the window, before any re-send.
        Caso{"EcodexNoLoTieneFacturaAlIniciar", Tipo::Factura, Incierto::Ecodex, 97, Camino::Inicio, kNoEncontrado,
             kFueraDeRangoEcodex, Fin::Vencido},
        Caso{"EcodexNoLoTieneReciboAlIniciar", Tipo::Recibo, Incierto::Ecodex, 97, Camino::Inicio, kNoEncontrado,
             kFueraDeRangoEcodex, Fin::Vencido},
        Caso{"EcodexNoLoTieneNotaAlTimbrar", Tipo::Nota, Incierto::Ecodex, 97, Camino::Presion, kNoEncontrado,
             kFueraDeRangoEcodex, Fin::Vencido},
        Caso{"EcodexNoLoTieneReciboAlTimbrar", Tipo::Recibo, Incierto::Ecodex, 97, Camino::Presion, kNoEncontrado,
             kFueraDeRangoEcodex, Fin::Vencido},
        Caso{"EcodexNoLoTieneFacturaAlTimbrar", Tipo::Factura, Incierto::Ecodex, 97, Camino::Presion, kNoEncontrado,
             kFueraDeRangoEcodex, Fin::Vencido},
        // Within the margin the same answers leave it pending; the re-send's 401 says what can help.
        Caso{"EcodexDentroDelMargenFacturaAlTimbrar", Tipo::Factura, Incierto::Ecodex, 95, Camino::Presion,
             kNoEncontrado, kFueraDeRangoEcodex, Fin::PendienteConTexto},
        Caso{"EcodexDentroDelMargenNotaAlIniciar", Tipo::Nota, Incierto::Ecodex, 95, Camino::Inicio, kNoEncontrado,
             kFueraDeRangoEcodex, Fin::Pendiente},
        // Answers that rule nothing out, after the window.
        Caso{"EcodexSinCodigoFacturaAlIniciar", Tipo::Factura, Incierto::Ecodex, 97, Camino::Inicio,
             kNoEncontradoSinCodigo, kFueraDeRangoEcodex, Fin::Pendiente, "No se encontro el comprobante solicitado"},
        Caso{"EcodexSinRespuestaNotaAlTimbrar", Tipo::Nota, Incierto::Ecodex, 97, Camino::Presion, kSinRespuesta,
             kSinRespuesta, Fin::PendienteConTexto, nullptr},
        // Refusals of the download that rule nothing out, whatever their words or code: each stays
        // pending, its box giving Ecodex's answer.
        Caso{"TokenVencidoReciboAlIniciar", Tipo::Recibo, Incierto::Ecodex, 97, Camino::Inicio, kTokenVencido,
             kFueraDeRangoEcodex, Fin::PendienteConTexto, "(602) El token de sesion no existe o ya expiro"},
        Caso{"EmisorNoEncontradoFacturaAlTimbrar", Tipo::Factura, Incierto::Ecodex, 97, Camino::Presion,
             kEmisorNoEncontrado, kFueraDeRangoEcodex, Fin::PendienteConTexto, "(203) Emisor no encontrado en la cuenta ()"},
        Caso{"SinFoliosNotaAlTimbrar", Tipo::Nota, Incierto::Ecodex, 97, Camino::Presion, kSinFolios, kFueraDeRangoEcodex,
             Fin::PendienteConTexto,
             "No existen Folios disponibles para el contribuyente\r\n(ademas del saldo no olvide revisar su vigencia)"},
        Caso{"UsuarioNoExisteFacturaAlIniciar", Tipo::Factura, Incierto::Ecodex, 97, Camino::Inicio, kUsuarioNoExiste,
             kFueraDeRangoEcodex, Fin::Pendiente, "(601) El usuario no existe"},
        Caso{"SinCodigoNotaAlIniciar", Tipo::Nota, Incierto::Ecodex, 97, Camino::Inicio, kNoEncontradoSinCodigo,
             kFueraDeRangoEcodex, Fin::Pendiente, "No se encontro el comprobante solicitado"},
        Caso{"DesconocidaReciboAlTimbrar", Tipo::Recibo, Incierto::Ecodex, 97, Camino::Presion, kDesconocida,
             kFueraDeRangoEcodex, Fin::PendienteConTexto, "Q7 repositorio: estado 4410 sin descripcion"},
        // Comercio Digital may hold it: only its own refusal, after the window, rules it out.
        Caso{"ComercioRechazaFacturaAlTimbrar", Tipo::Factura, Incierto::ComercioDigital, 97, Camino::Presion,
             kNoEncontrado, kFueraDeRangoComercio, Fin::VencidoConTexto},
        Caso{"ComercioRechazaReciboAlIniciar", Tipo::Recibo, Incierto::ComercioDigital, 97, Camino::Inicio,
             kNoEncontrado, kFueraDeRangoComercio, Fin::VencidoConTexto},
        Caso{"ComercioRechazaNotaAlTimbrar", Tipo::Nota, Incierto::ComercioDigital, 97, Camino::Presion,
             kNoEncontrado, kFueraDeRangoComercio, Fin::VencidoConTexto},
        Caso{"ComercioDentroDelMargenReciboAlTimbrar", Tipo::Recibo, Incierto::ComercioDigital, 95, Camino::Presion,
             kNoEncontrado, kFueraDeRangoComercio, Fin::PendienteConTexto},
        Caso{"ComercioRechazaLaCuentaReciboAlTimbrar", Tipo::Recibo, Incierto::ComercioDigital, 97, Camino::Presion,
             kNoEncontrado, kCuentaComercio, Fin::PendienteConTexto},
        Caso{"ComercioSinRespuestaFacturaAlTimbrar", Tipo::Factura, Incierto::ComercioDigital, 97, Camino::Presion,
             kNoEncontrado, kSinRespuesta, Fin::PendienteConTexto},
        // Its refusal of the moment is no refusal of the document's date, though its words hold "fuera".
        Caso{"ComercioFueraDeLineaNotaAlTimbrar", Tipo::Nota, Incierto::ComercioDigital, 97, Camino::Presion,
             kNoEncontrado, kFueraDeLinea, Fin::PendienteConTexto},
        // Either may hold it: past the window Comercio Digital's refusal of the date and Ecodex's "not
        // found" give it back; within the window nothing is sent.
        Caso{"AmbosRechazanFacturaAlTimbrar", Tipo::Factura, Incierto::Ambos, 97, Camino::Presion, kNoEncontrado,
             kFueraDeRangoComercio, Fin::VencidoConTexto},
        Caso{"AmbosDentroDelMargenNotaAlTimbrar", Tipo::Nota, Incierto::Ambos, 95, Camino::Presion, kNoEncontrado,
             kFueraDeRangoComercio, Fin::PendienteConTexto},
        Caso{"AmbosComercioRechazaLaCuentaReciboAlTimbrar", Tipo::Recibo, Incierto::Ambos, 97, Camino::Presion,
             kNoEncontrado, kCuentaComercio, Fin::PendienteConTexto},
        // Comercio Digital's refusal of the date rules out Comercio Digital alone: with no answer to
        // Ecodex's download, Ecodex may still hold a stamp.
        Caso{"AmbosComercioRechazaLaFechaEcodexNoContestaFacturaAlTimbrar", Tipo::Factura, Incierto::Ambos, 97,
             Camino::Presion, kSinRespuesta, kFueraDeRangoComercio, Fin::PendienteConTexto, nullptr},
        // Ecodex's "not found" says nothing of Comercio Digital, and the start sends no note again.
        Caso{"ComercioNadieLoPreguntaNotaAlIniciar", Tipo::Nota, Incierto::ComercioDigital, 97, Camino::Inicio,
             kNoEncontrado, kFueraDeRangoComercio, Fin::Pendiente},
        // A refusal of the sealed document gives a pending document back at any time; the box says so.
        Caso{"RechazoDelDocumentoNota", Tipo::Nota, Incierto::Ecodex, 1, Camino::Presion, kNoEncontrado,
             kSelloMalFormado, Fin::Descartado},
        Caso{"RechazoDelDocumentoFactura", Tipo::Factura, Incierto::Ecodex, 1, Camino::Presion, kNoEncontrado,
             kSelloMalFormado, Fin::Descartado},
        Caso{"RechazoDelDocumentoReciboAlIniciar", Tipo::Recibo, Incierto::Ecodex, 1, Camino::Inicio, kNoEncontrado,
             kSelloMalFormado, Fin::Descartado}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// A stamp found after the window is stored, never given back: the download comes first.
TEST_F(PendienteFueraDePlazo, UnTimbreQueAparecePasadoElPlazoSeGuarda) {
  const qint32 f = Factura(F - 1, 1160000);
  const int antes = ecodex_->Timbres();
  // Stamped, the answer lost, no download finding it yet.
  ecodex_->Programar("TimbraXML", R"({"tipo": "hacer_y_cuerpo", "estado": 200, "cuerpo": "#$%& respuesta ilegible"})", 1);
  ecodex_->Programar("ObtenerComprobante", kSinRespuesta);
  const qint32 id = Emitir(Tipo::Recibo, f, 0);
  ASSERT_GT(id, 0);
  ecodex_->Esperar();
  ecodex_->Reiniciar();
  Reloj(200);
  dialogos->Limpiar();
  RecuperarTimbradosPendientes(true);
  RecuperarRecibosPendientes(true);
  EXPECT_EQ(Intento(Tipo::Recibo, id), QStringLiteral("TIMBRADO"));
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(Cajas(), QStringList{QStringLiteral("Quedó registrado el timbrado del recibo de pago P") +
                                 QString::number(F + 1).rightJustified(8, u'0') +
                                 QStringLiteral(", hecho en un intento anterior.")});
}

// The settings of the moment never choose where a pending document is looked for: the provider's
// service (test or production, each with its own integrator and records) and the issuer's RFC it
// was sent with do. Each document here was stamped by the service it was sent to and the answer
// lost; then the administrator switched the test mode, or edited the issuer's RFC, and the other
// service (or the other RFC's account) would answer "not found". Past the window it stays pending
// while its own service does not answer, the other gets no request, and once its own answers, its
// stamp is stored once.
enum class Cambio { ProduccionAPrueba, PruebaAProduccion, Rfc };

struct CasoCuenta {
  const char* nombre;
  Tipo tipo;
  Camino camino;
  Cambio cambio;
};
void PrintTo(const CasoCuenta& c, std::ostream* os) { *os << c.nombre; }

const QString kRfcEnviado = QStringLiteral("EKU9003173C9");
const QString kRfcNuevo = QStringLiteral("MAG041126GT8");

class OtraCuenta : public PendienteFueraDePlazo {
protected:
  void SetUp() override {
    PendienteFueraDePlazo::SetUp();
    if (HasFatalFailure()) return;
    // One fake per service, each knowing its own integrator alone, each repository per RFC.
    quenta::prueba::FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    o.timbradoUnico = true;
    o.noEncontradoConCodigo = true;
    o.descargaPorRfc = true;
    o.integradores = {quenta::prueba::kIntegradorPruebas};
    prueba_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::Ecodex, o);
    o.integradores = {quenta::prueba::kIntegradorProduccion};
    produccion_ = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::Ecodex, o);
    ASSERT_TRUE(prueba_->Activo() && produccion_->Activo());
    ajustes_.ecodex = prueba_->Url();
    ajustes_.ecodexProduccion = produccion_->Url();
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  }
  void TearDown() override {
    prueba_.reset();
    produccion_.reset();
    PendienteFueraDePlazo::TearDown();
  }
  static void ModoDePrueba(bool prueba) {
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Config (Clave, Valor) VALUES ('TIMBRADO_DE_PRUEBA', '%1') ON CONFLICT "
                                      "(Clave) DO UPDATE SET Valor = excluded.Valor;")
                           .arg(prueba ? QStringLiteral("-1") : QStringLiteral("0")));
  }
  // The road: the document's own "Timbrar" (its outcome `esperado`), or the start's passes.
  void Recorrer(Tipo t, Camino camino, qint32 id, const char* esperado) {
    dialogos->Limpiar();
    if (camino == Camino::Presion) {
      EXPECT_EQ(Presionar(t, id), QString::fromLatin1(esperado));
    } else {
      RecuperarTimbradosPendientes(true);
      RecuperarRecibosPendientes(true);
    }
  }
  std::unique_ptr<quenta::prueba::FakePac> prueba_, produccion_;
};

class CambioTrasElEnvio : public OtraCuenta, public ::testing::WithParamInterface<CasoCuenta> {};

TEST_P(CambioTrasElEnvio, SeVerificaConElServicioYElRfcDelEnvio) {
  const CasoCuenta& c = GetParam();
  const bool enProduccion = c.cambio != Cambio::PruebaAProduccion;
  ModoDePrueba(!enProduccion);
  quenta::prueba::FakePac& propio = enProduccion ? *produccion_ : *prueba_;
  quenta::prueba::FakePac& otro = enProduccion ? *prueba_ : *produccion_;
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == Tipo::Factura ? NotaDeVenta() : 0;

  // Sent: its own service stamps it and the answer is lost; no download finds it yet.
  propio.Programar("TimbraXML", R"({"tipo": "cortar"})", 1);
  propio.Programar("ObtenerComprobante", kSinRespuesta);
  const qint32 id = Emitir(c.tipo, f, venta);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  propio.Esperar();
  ASSERT_EQ(propio.Timbres(), 1);
  ASSERT_EQ(otro.Solicitudes(), "[]");
  const QString fila = Fila(c.tipo, id);

  switch (c.cambio) {
  case Cambio::ProduccionAPrueba: ModoDePrueba(true); break;
  case Cambio::PruebaAProduccion: ModoDePrueba(false); break;
  case Cambio::Rfc: SqlDirecto(RutaBD, QStringLiteral("UPDATE Empresa SET RFC = '%1';").arg(kRfcNuevo)); break;
  }
  Reloj(97);
  propio.Reiniciar();
  otro.Reiniciar();
  // Its own service does not answer the download; the other would say it holds nothing.
  propio.Programar("ObtenerComprobante", kSinRespuesta);
  Recorrer(c.tipo, c.camino, id, "pendiente");
  const QStringList cajas = Cajas();
  const QString todas = cajas.join(QStringLiteral("\n---\n"));
  ASSERT_EQ(cajas.size(), 1) << todas.toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("Se buscó en el ") +
                                (enProduccion ? QStringLiteral("servicio de producción") : QStringLiteral("servicio de prueba")) +
                                QStringLiteral(" del PAC con el RFC ") + kRfcEnviado + QStringLiteral(", con los que se envió ") +
                                Documento(c.tipo) + QStringLiteral(", aunque la configuración de ahora sea otra.")))
      << todas.toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("folio queda reservado"))) << todas.toStdString();
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_EQ(Siguiente(c.tipo), F + 2);
  propio.Esperar();
  otro.Esperar();
  EXPECT_EQ(otro.Solicitudes(), "[]");
  EXPECT_GE(propio.Cuenta("ObtenerComprobante"), 1);
  // Nothing asked of its own service names the RFC of now.
  EXPECT_EQ(propio.Solicitudes().find(kRfcNuevo.toStdString()), std::string::npos);

  // Its own service answers: the stamp it gave is stored, once.
  propio.Reiniciar();
  Recorrer(c.tipo, c.camino, id, "timbrado");
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("TIMBRADO")) << Cajas().join(u'\n').toStdString();
  const QString folio = QString::number(F + 1);
  const QString prefijo = c.tipo == Tipo::Factura ? QStringLiteral("FACTURA|A|") + folio + u'|'
                          : c.tipo == Tipo::Nota  ? QStringLiteral("ACTIVO|NC|") + folio + u'|'
                                                  : QStringLiteral("ACTIVO|P|") + folio + u'|';
  const QString ahora = Fila(c.tipo, id);
  EXPECT_TRUE(ahora.startsWith(prefijo) && ahora.size() == prefijo.size() + 36) << ahora.toStdString();
  // The invoice's balance moved once.
  if (c.tipo == Tipo::Recibo) {
    EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("300000"));
  }
  if (c.tipo == Tipo::Nota) {
    EXPECT_EQ(Venta(f, "Total_NC"), QStringLiteral("300000"));
  }
  propio.Esperar();
  otro.Esperar();
  EXPECT_EQ(propio.Timbres(), 1);
  EXPECT_EQ(otro.Timbres(), 0);
  EXPECT_EQ(otro.Solicitudes(), "[]");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CambioTrasElEnvio,
    ::testing::Values(
        CasoCuenta{"FacturaAPruebaAlIniciar", Tipo::Factura, Camino::Inicio, Cambio::ProduccionAPrueba},
        CasoCuenta{"FacturaAPruebaAlTimbrar", Tipo::Factura, Camino::Presion, Cambio::ProduccionAPrueba},
        CasoCuenta{"FacturaAProduccionAlIniciar", Tipo::Factura, Camino::Inicio, Cambio::PruebaAProduccion},
        CasoCuenta{"FacturaAProduccionAlTimbrar", Tipo::Factura, Camino::Presion, Cambio::PruebaAProduccion},
        CasoCuenta{"FacturaOtroRfcAlIniciar", Tipo::Factura, Camino::Inicio, Cambio::Rfc},
        CasoCuenta{"FacturaOtroRfcAlTimbrar", Tipo::Factura, Camino::Presion, Cambio::Rfc},
        CasoCuenta{"NotaAPruebaAlIniciar", Tipo::Nota, Camino::Inicio, Cambio::ProduccionAPrueba},
        CasoCuenta{"NotaAPruebaAlTimbrar", Tipo::Nota, Camino::Presion, Cambio::ProduccionAPrueba},
        CasoCuenta{"NotaAProduccionAlIniciar", Tipo::Nota, Camino::Inicio, Cambio::PruebaAProduccion},
        CasoCuenta{"NotaAProduccionAlTimbrar", Tipo::Nota, Camino::Presion, Cambio::PruebaAProduccion},
        CasoCuenta{"NotaOtroRfcAlIniciar", Tipo::Nota, Camino::Inicio, Cambio::Rfc},
        CasoCuenta{"NotaOtroRfcAlTimbrar", Tipo::Nota, Camino::Presion, Cambio::Rfc},
        CasoCuenta{"ReciboAPruebaAlIniciar", Tipo::Recibo, Camino::Inicio, Cambio::ProduccionAPrueba},
        CasoCuenta{"ReciboAPruebaAlTimbrar", Tipo::Recibo, Camino::Presion, Cambio::ProduccionAPrueba},
        CasoCuenta{"ReciboAProduccionAlIniciar", Tipo::Recibo, Camino::Inicio, Cambio::PruebaAProduccion},
        CasoCuenta{"ReciboAProduccionAlTimbrar", Tipo::Recibo, Camino::Presion, Cambio::PruebaAProduccion},
        CasoCuenta{"ReciboOtroRfcAlIniciar", Tipo::Recibo, Camino::Inicio, Cambio::Rfc},
        CasoCuenta{"ReciboOtroRfcAlTimbrar", Tipo::Recibo, Camino::Presion, Cambio::Rfc}),
    [](const ::testing::TestParamInfo<CasoCuenta>& i) { return std::string(i.param.nombre); });

// A row whose stored job text no longer tells the service or the issuer's RFC it was sent with (a
// row an earlier version or a hand left) is looked for with the settings of now, but a "not found"
// from there never gives it back, nor is it sent again: it stays pending and the box says why.
// What the text lacks: [ECODEX] Servicio, or [Emisor] RFC with the service still there.
enum class Falta { Servicio, Rfc };
struct CasoSinCuenta {
  const char* nombre;
  Tipo tipo;
  Camino camino;
  Falta falta = Falta::Servicio;
};
void PrintTo(const CasoSinCuenta& c, std::ostream* os) { *os << c.nombre; }

class SinCuenta : public OtraCuenta, public ::testing::WithParamInterface<CasoSinCuenta> {};

TEST_P(SinCuenta, UnNoEncontradoNoLoDescartaNiSeReenvia) {
  const CasoSinCuenta& c = GetParam();
  ModoDePrueba(false);
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == Tipo::Factura ? NotaDeVenta() : 0;
  // Sent, nothing stamped, the answer lost.
  produccion_->Programar("TimbraXML", kSinRespuesta, 1);
  produccion_->Programar("ObtenerComprobante", kSinRespuesta);
  const qint32 id = Emitir(c.tipo, f, venta);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  ASSERT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  const char* tabla = c.tipo == Tipo::Factura ? "Ventas" : c.tipo == Tipo::Nota ? "Notas_de_Creditos" : "Recibos";
  const QString quitado = c.falta == Falta::Servicio
                              ? QStringLiteral("'Servicio=Produccion', ''")
                              : QStringLiteral("'[Emisor]' || char(13, 10) || 'RFC=%1', '[Emisor]'").arg(kRfcEnviado);
  SqlDirecto(RutaBD, QStringLiteral("UPDATE %1 SET Archivo_txt = replace(Archivo_txt, %2) WHERE Id = %3;")
                         .arg(QLatin1String(tabla), quitado)
                         .arg(id));
  // The text lacks that line alone: the issuer's RFC is nowhere else in it, the service still is.
  const QString texto = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Archivo_txt FROM %1 WHERE Id = %2").arg(QLatin1String(tabla)).arg(id));
  if (c.falta == Falta::Servicio) {
    ASSERT_FALSE(texto.contains(QStringLiteral("Servicio=Produccion"))) << texto.toStdString();
  } else {
    ASSERT_FALSE(texto.contains(kRfcEnviado)) << texto.toStdString();
    ASSERT_TRUE(texto.contains(QStringLiteral("[ECODEX]\r\nServicio=Produccion\r\n"))) << texto.toStdString();
  }
  const QString fila = Fila(c.tipo, id);
  produccion_->Esperar();
  produccion_->Reiniciar();
  Reloj(97);
  Recorrer(c.tipo, c.camino, id, "pendiente");

  const QStringList cajas = Cajas();
  const QString todas = cajas.join(QStringLiteral("\n---\n"));
  ASSERT_EQ(cajas.size(), 1) << todas.toStdString();
  EXPECT_TRUE(cajas[0].contains(QStringLiteral("No se sabe a qué servicio del PAC (de producción o de prueba) ni con qué RFC "
                                               "se envió ") +
                                Documento(c.tipo) +
                                QStringLiteral(": se buscó con la configuración de ahora, y que no esté allí no basta "
                                               "para descartarlo.")))
      << todas.toStdString();
  EXPECT_TRUE(cajas[0].endsWith(Respuesta("(803) No se encontro el comprobante solicitado")) ||
              cajas[0].contains(QStringLiteral("No se vuelve a enviar al PAC")))
      << todas.toStdString();
  EXPECT_EQ(Intento(c.tipo, id), QStringLiteral("ENVIADO"));
  EXPECT_EQ(Fila(c.tipo, id), fila);
  EXPECT_EQ(Siguiente(c.tipo), F + 2);
  produccion_->Esperar();
  EXPECT_GE(produccion_->Cuenta("ObtenerComprobante"), 1);
  EXPECT_EQ(produccion_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(prueba_->Solicitudes(), "[]");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SinCuenta,
    ::testing::Values(CasoSinCuenta{"FacturaAlIniciar", Tipo::Factura, Camino::Inicio},
                      CasoSinCuenta{"FacturaAlTimbrar", Tipo::Factura, Camino::Presion},
                      CasoSinCuenta{"NotaAlIniciar", Tipo::Nota, Camino::Inicio},
                      CasoSinCuenta{"NotaAlTimbrar", Tipo::Nota, Camino::Presion},
                      CasoSinCuenta{"ReciboAlIniciar", Tipo::Recibo, Camino::Inicio},
                      CasoSinCuenta{"ReciboAlTimbrar", Tipo::Recibo, Camino::Presion},
                      CasoSinCuenta{"FacturaSinRfcAlIniciar", Tipo::Factura, Camino::Inicio, Falta::Rfc},
                      CasoSinCuenta{"FacturaSinRfcAlTimbrar", Tipo::Factura, Camino::Presion, Falta::Rfc},
                      CasoSinCuenta{"NotaSinRfcAlIniciar", Tipo::Nota, Camino::Inicio, Falta::Rfc},
                      CasoSinCuenta{"NotaSinRfcAlTimbrar", Tipo::Nota, Camino::Presion, Falta::Rfc},
                      CasoSinCuenta{"ReciboSinRfcAlIniciar", Tipo::Recibo, Camino::Inicio, Falta::Rfc},
                      CasoSinCuenta{"ReciboSinRfcAlTimbrar", Tipo::Recibo, Camino::Presion, Falta::Rfc}),
    [](const ::testing::TestParamInfo<CasoSinCuenta>& i) { return std::string(i.param.nombre); });

// At the start, while another clerk issues receipts (the receipts' lock is theirs), a pending
// receipt no running program works on is told once; one another computer is stamping is not.
TEST_F(PendienteFueraDePlazo, ElReciboPendienteSeAnunciaUnaVezConElCandadoAjeno) {
  const qint32 f = Factura(F - 1, 1160000);
  ecodex_->Programar("TimbraXML", kSinRespuesta, 1);
  ecodex_->Programar("ObtenerComprobante", kNoEncontradoSinCodigo);
  const qint32 id = Emitir(Tipo::Recibo, f, 0);
  ASSERT_GT(id, 0);
  ReciboDeOtraComputadora(f, 100000, F + 5);
  ecodex_->Esperar();

  const int candado = ::open(QFile::encodeName(RutaBD + QStringLiteral("-recibos.lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(candado, 0);
  ASSERT_EQ(::flock(candado, LOCK_EX | LOCK_NB), 0);
  dialogos->Limpiar();
  RecuperarTimbradosPendientes(true);
  RecuperarRecibosPendientes(true);
  ::close(candado);
  EXPECT_EQ(Cajas(), QStringList{QStringLiteral("El timbrado del recibo de pago P") +
                                 QString::number(F + 1).rightJustified(8, u'0') +
                                 QStringLiteral(" sigue sin confirmar con el PAC; otro usuario está emitiendo recibos "
                                                "de pago ahora, así que se verificará al volver a timbrarlo o al "
                                                "iniciar el sistema, y su folio queda reservado.")});
  EXPECT_EQ(Intento(Tipo::Recibo, id), QStringLiteral("ENVIADO"));
}

// Every later call about a stamped document (its cancellation, the acknowledgement of it, the
// download again) goes to the service and with the RFC it was stamped with, as the settlement of a
// pending one does: a production document, after the switch to test mode, is cancelled at
// production alone (the test service confirms the cancellation of a document it never saw, and
// the tax authority would still hold it valid), and the box says where it was asked.
struct CasoLlamada {
  const char* nombre;
  Tipo tipo;
};
void PrintTo(const CasoLlamada& c, std::ostream* os) { *os << c.nombre; }

const QString kConsultadoEnProduccion = QStringLiteral(
    "Se consultó el servicio de producción del PAC con el RFC EKU9003173C9, con los que se timbró el comprobante.");

class Llamadas : public OtraCuenta {
protected:
  // The document's status column as its window reads it.
  static QString Estatus(Tipo t, qint32 id) {
    const char* tabla = t == Tipo::Factura ? "Ventas" : t == Tipo::Nota ? "Notas_de_Creditos" : "Recibos";
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT Status FROM %1 WHERE Id = %2").arg(QLatin1String(tabla)).arg(id))
        .trimmed();
  }
  // Cancels the document as its window does (the credit note's question answered Yes).
  bool Cancelar(Tipo t, qint32 id) {
    switch (t) {
    case Tipo::Factura: return CancelarCFDIVenta(id);
    case Tipo::Recibo: return CancelarReciboEnPAC(id);
    case Tipo::Nota:
      dialogos->Responder(Mensajes::Respuesta::Si);
      return CancelarNotaDeCredito(id, {});
    }
    return false;
  }
};

class LlamadaTrasElCambio : public Llamadas, public ::testing::WithParamInterface<CasoLlamada> {};

TEST_P(LlamadaTrasElCambio, VaAlServicioYConElRfcDelTimbrado) {
  const CasoLlamada& c = GetParam();
  ModoDePrueba(false);
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == Tipo::Factura ? NotaDeVenta() : 0;
  const qint32 id = Emitir(c.tipo, f, venta, true);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  produccion_->Esperar();
  ASSERT_EQ(produccion_->Timbres(), 1);
  ASSERT_EQ(prueba_->Solicitudes(), "[]");

  // The administrator turns the test mode on.
  ModoDePrueba(true);
  produccion_->Reiniciar();
  if (c.tipo == Tipo::Factura) {
    // The download again, from production: its box says so.
    dialogos->Limpiar();
    EXPECT_TRUE(RecuperarXMLVenta(id)) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(produccion_->Cuenta("ObtenerComprobante"), 1);
    ASSERT_FALSE(Cajas().isEmpty());
    EXPECT_EQ(Cajas().front(), QStringLiteral("El CFDI ha sido recuperado del PAC y se grabo en disco\r\n\r\n") +
                                   kConsultadoEnProduccion);
  }
  dialogos->Limpiar();
  EXPECT_TRUE(Cancelar(c.tipo, id)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Estatus(c.tipo, id), QStringLiteral("CANCELADO"));
  EXPECT_EQ(produccion_->Cuenta("CancelaMultiple"), 1);
  // The request names the issuer's RFC the document was stamped with.
  const std::string cuerpo = produccion_->Cuerpo(-1);
  EXPECT_NE(cuerpo.find("EKU9003173C9"), std::string::npos) << cuerpo;
  const QStringList cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
  EXPECT_TRUE(cajas[0].endsWith(QStringLiteral("\r\n\r\n") + kConsultadoEnProduccion)) << cajas[0].toStdString();
  if (c.tipo == Tipo::Factura) {
    // The cancellation's acknowledgement, from production too.
    dialogos->Limpiar();
    EXPECT_TRUE(RecuperarXMLVenta(id)) << dialogos->Textos().join(u'\n').toStdString();
    EXPECT_EQ(produccion_->Cuenta("RecuperarAcuses"), 1);
    ASSERT_FALSE(Cajas().isEmpty());
    EXPECT_EQ(Cajas().front(), QStringLiteral("El Acuse de cancelación ha sido recuperado, y se grabo en disco\r\n\r\n") +
                                   kConsultadoEnProduccion);
  }
  produccion_->Esperar();
  prueba_->Esperar();
  EXPECT_EQ(prueba_->Solicitudes(), "[]");
}

INSTANTIATE_TEST_SUITE_P(Casos, LlamadaTrasElCambio,
                         ::testing::Values(CasoLlamada{"Factura", Tipo::Factura}, CasoLlamada{"Recibo", Tipo::Recibo},
                                           CasoLlamada{"NotaDeCredito", Tipo::Nota}),
                         [](const ::testing::TestParamInfo<CasoLlamada>& i) { return std::string(i.param.nombre); });

// A stamped document whose stored job text does not tell the service or the RFC it was stamped
// with (an earlier version's row): its cancellation never goes to the test service, where a
// production document could be "cancelled" while the tax authority holds it valid; in test mode
// nothing is sent and the box says why and what to do. In production mode it goes there, with
// the RFC of now, and the box says that nothing told where it was stamped.
struct CasoSinCuentaAlCancelar {
  const char* nombre;
  Tipo tipo;
  const char* quitar;  // what is taken out of the stored job text
  bool modoDePrueba;   // when it is cancelled
};
void PrintTo(const CasoSinCuentaAlCancelar& c, std::ostream* os) { *os << c.nombre; }

class CancelacionSinCuenta : public Llamadas, public ::testing::WithParamInterface<CasoSinCuentaAlCancelar> {};

TEST_P(CancelacionSinCuenta, NuncaVaAlServicioDePrueba) {
  const CasoSinCuentaAlCancelar& c = GetParam();
  ModoDePrueba(false);
  const qint32 f = Factura(F - 1, 1160000);
  const qint32 venta = c.tipo == Tipo::Factura ? NotaDeVenta() : 0;
  const qint32 id = Emitir(c.tipo, f, venta, true);
  ASSERT_GT(id, 0) << dialogos->Textos().join(u'\n').toStdString();
  const char* tabla = c.tipo == Tipo::Factura ? "Ventas" : c.tipo == Tipo::Nota ? "Notas_de_Creditos" : "Recibos";
  const QString quitar = QString::fromLatin1(c.quitar);
  SqlDirecto(RutaBD, quitar.isEmpty()
                         ? QStringLiteral("UPDATE %1 SET Archivo_txt = NULL WHERE Id = %2;").arg(QLatin1String(tabla)).arg(id)
                         : QStringLiteral("UPDATE %1 SET Archivo_txt = replace(Archivo_txt, '%3', '') WHERE Id = %2;")
                               .arg(QLatin1String(tabla))
                               .arg(id)
                               .arg(quitar));
  ModoDePrueba(c.modoDePrueba);
  produccion_->Esperar();
  produccion_->Reiniciar();
  dialogos->Limpiar();
  const bool cancelado = Cancelar(c.tipo, id);
  const QStringList cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1) << cajas.join(u'\n').toStdString();
  produccion_->Esperar();
  prueba_->Esperar();
  EXPECT_EQ(prueba_->Solicitudes(), "[]");
  if (c.modoDePrueba) {
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(Estatus(c.tipo, id), QStringLiteral("ACTIVO"));
    EXPECT_EQ(produccion_->Solicitudes(), "[]");
    EXPECT_EQ(cajas[0],
              QStringLiteral("No se sabe con qué servicio del PAC (de producción o de prueba) ni con qué RFC se timbró el "
                             "comprobante, y con la configuración de ahora su cancelación iría al servicio de prueba. No "
                             "se envía: si el comprobante es de producción, el servicio de prueba podría darlo por "
                             "cancelado mientras ante el SAT sigue vigente. Para cancelarlo, quite el \"Modo de prueba\" "
                             "en \"Set Up\" y vuelva a cancelarlo.\r\nNO Se CANCELÓ el CFDI"));
  } else {
    EXPECT_TRUE(cancelado) << cajas[0].toStdString();
    EXPECT_EQ(Estatus(c.tipo, id), QStringLiteral("CANCELADO"));
    EXPECT_EQ(produccion_->Cuenta("CancelaMultiple"), 1);
    EXPECT_TRUE(cajas[0].endsWith(
        QStringLiteral("\r\n\r\nNo se sabe con qué servicio del PAC (de producción o de prueba) ni con qué RFC se timbró "
                       "el comprobante: se consultó el servicio de producción del PAC con el RFC EKU9003173C9, los de la "
                       "configuración de ahora.")))
        << cajas[0].toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CancelacionSinCuenta,
    ::testing::Values(
        CasoSinCuentaAlCancelar{"FacturaSinTextoEnPrueba", Tipo::Factura, "", true},
        CasoSinCuentaAlCancelar{"FacturaSinRfcEnPrueba", Tipo::Factura, "RFC=EKU9003173C9", true},
        CasoSinCuentaAlCancelar{"FacturaSinServicioEnPrueba", Tipo::Factura, "Servicio=Produccion", true},
        CasoSinCuentaAlCancelar{"ReciboSinRfcEnPrueba", Tipo::Recibo, "RFC=EKU9003173C9", true},
        CasoSinCuentaAlCancelar{"NotaSinTextoEnPrueba", Tipo::Nota, "", true},
        CasoSinCuentaAlCancelar{"FacturaSinRfcEnProduccion", Tipo::Factura, "RFC=EKU9003173C9", false},
        CasoSinCuentaAlCancelar{"ReciboSinTextoEnProduccion", Tipo::Recibo, "", false}),
    [](const ::testing::TestParamInfo<CasoSinCuentaAlCancelar>& i) { return std::string(i.param.nombre); });

}  // namespace
