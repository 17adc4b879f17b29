// Issuing, cancelling and substituting payment receipts end to end: the real library (fixed
// clock) against the fake provider on loopback, a real database, the tax authority's schemas,
// transform and openssl as oracles; crashes are real kills of a forked child.
#include "collections/EmisionDeRecibo.h"

#include "PruebaRecibos.h"
#include "collections/CancelacionDeRecibo.h"
#include "collections/ConsultasRecibo.h"
#include "core/Usuarios.h"
#include "records/Folios.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quenta::prueba::Ejecutar;

std::string Local(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }
std::string Dato(const char* relativo) { return std::string(QUENTA_TEST_DATA) + "/" + relativo; }

class EmisionDeRecibos : public PruebaRecibos {
protected:
  PagoDeRecibo Pago(qint32 factura, const char* importe) {
    PagoDeRecibo p = PagoSencillo(factura, importe);
    p.rfcEmisorCtaOrd = QStringLiteral("BSM970519DU8");
    p.ctaOrdenante = QStringLiteral("1234567890");
    return p;
  }

  // The stamped receipt's file checked by the tax authority's tools: valid against the CFDI and
  // payments-complement schemas, its stored issuer string is the transform's output, openssl
  // verifies its seal with the certificate it carries, and its stamp verifies.
  void Oraculos(qint32 id, const QString& ruta) {
    const QByteArray doc = BytesDe(ruta);
    ASSERT_FALSE(doc.isEmpty()) << ruta.toStdString();
    std::string salida;
    EXPECT_EQ(Ejecutar("xmllint --noout --schema " + Dato("sat/xsd/cfdi33_all.xsd") + " '" + Local(ruta) + "' 2>&1",
                       &salida),
              0)
        << salida;
    std::string cadena;
    Ejecutar("xsltproc " + Dato("sat/xslt/cadenaoriginal_3_3.xslt") + " '" + Local(ruta) + "' 2>/dev/null", &cadena);
    EXPECT_TRUE(cadena.starts_with("||3.3|"));
    EXPECT_EQ(Recibo(id, "CadenaEmisor").toStdString(), cadena);
    auto atributo = [&](const char* nombre) {
      const QRegularExpression re(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(nombre)));
      return QByteArray::fromBase64(re.match(QString::fromUtf8(doc)).captured(1).toLatin1());
    };
    const std::string d = Local(Datos()) + "/";
    quenta::prueba::EscribirArchivo(d + "cert.der", atributo("Certificado").toStdString());
    quenta::prueba::EscribirArchivo(d + "sello.bin", atributo("Sello").toStdString());
    quenta::prueba::EscribirArchivo(d + "cadena.txt", cadena);
    salida.clear();
    EXPECT_EQ(Ejecutar("(openssl x509 -inform DER -in " + d + "cert.der -noout -pubkey > " + d + "pub.pem && openssl dgst "
                       "-sha256 -verify " + d + "pub.pem -signature " + d + "sello.bin " + d + "cadena.txt) 2>&1",
                       &salida),
              0);
    EXPECT_EQ(salida, "Verified OK\n");
    std::string detalle, cadenaTimbre;
    EXPECT_TRUE(quenta::prueba::TimbreVerifica(doc.toStdString(), Datos().toStdString(), detalle, &cadenaTimbre)) << detalle;
    EXPECT_EQ(Recibo(id, "CadenaPac").toStdString(), cadenaTimbre);
    // The row keeps the document as stamped, with the stored end; the file loses its closing CR LF.
    EXPECT_EQ(Blob(id), doc + (doc.endsWith("\r\n") ? QByteArray() : QByteArray("\r\n")) + QByteArray("\0\0", 2));
  }

  QString Pendientes() {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE status = 'ACTIVO' AND COALESCE(UUID, '') = ''"));
  }
};

TEST_F(EmisionDeRecibos, PagoEnParcialidadesHastaSaldarLaFactura) {
  // 1,160.00 with an active credit note of 100.00 (a cancelled one does not count): 1,060.00 to pay.
  const qint32 f = Factura(501, 11600000);
  NotaDeCredito(f, 1000000);
  NotaDeCredito(f, 500000, "CANCELADO");
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(f), Moneda::DesdeEntero(1060));

  // First instalment: 400.00 of 1,060.00.
  qint32 id1 = 0;
  dialogos->Limpiar();
  ASSERT_EQ(EmitirRecibo(Pago(f, "400"), &id1), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  // One stamped receipt, one message.
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Recibo de pago timbrado con éxito.")});
  EXPECT_EQ(Recibo(id1, "Folio"), QString::number(F + 1));
  EXPECT_EQ(Recibo(id1, "Serie"), QStringLiteral("P"));
  EXPECT_EQ(Recibo(id1, "NumParcialidad"), QStringLiteral("1"));
  EXPECT_EQ(Recibo(id1, "ImpSaldoAnt"), QStringLiteral("10600000"));
  EXPECT_EQ(Recibo(id1, "ImpPagado"), QStringLiteral("4000000"));
  EXPECT_EQ(Recibo(id1, "ImpSaldoInsoluto"), QStringLiteral("6600000"));
  EXPECT_EQ(Recibo(id1, "Moneda") + u'|' + Recibo(id1, "Cotizacion"), QStringLiteral("MXN|1"));
  EXPECT_EQ(Recibo(id1, "Uso_Del_CFDI") + u'|' + Recibo(id1, "status"), QStringLiteral("P01|ACTIVO"));
  EXPECT_EQ(Recibo(id1, "Fecha"), QStringLiteral("2026-12-09 00:00:00"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("4000000|7600000"));
  EXPECT_EQ(Contador(), QString::number(F + 1));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/recibo.ini")));
  Oraculos(id1, Xml(F + 1));
  const QByteArray xml = BytesDe(Xml(F + 1));
  for (const char* t : {"TipoDeComprobante=\"P\"", "ImpSaldoAnt=\"1060.00\"", "ImpPagado=\"400.00\"",
                        "ImpSaldoInsoluto=\"660.00\"", "NumParcialidad=\"1\"", "IdDocumento=\"7C1F0E2A-9B3D-4E5F-8A6B-000000000501\"",
                        "FechaPago=\"2026-12-09T00:00:00\"", "RfcEmisorCtaOrd=\"BSM970519DU8\""})
    EXPECT_TRUE(xml.contains(t)) << t;

  // Second instalment; an amount in fractions of a cent cannot be written in the CFDI.
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "600.505")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("El importe del recibo no es un número válido."));
  qint32 id2 = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "600.50"), &id2), ResultadoRecibo::Timbrado)
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(id2, "NumParcialidad"), QStringLiteral("2"));
  EXPECT_EQ(Recibo(id2, "ImpSaldoAnt") + u'|' + Recibo(id2, "ImpSaldoInsoluto"), QStringLiteral("6600000|595000"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("10005000|1595000"));

  // More than what is left is refused before any folio is taken.
  dialogos->Limpiar();
  EXPECT_EQ(EmitirRecibo(Pago(f, "59.51")), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(dialogos->Mostrados().back().texto,
            QStringLiteral("El importe del recibo no puede ser mayor al saldo del comprobante original."));
  EXPECT_EQ(Contador(), QString::number(F + 2));

  // The rest leaves the invoice with nothing to pay.
  qint32 id3 = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "59.50"), &id3), ResultadoRecibo::Timbrado);
  EXPECT_EQ(Recibo(id3, "NumParcialidad"), QStringLiteral("3"));
  EXPECT_EQ(Recibo(id3, "ImpSaldoInsoluto"), QStringLiteral("0"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("10600000|1000000"));
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(f), Moneda());
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 3);
}

TEST_F(EmisionDeRecibos, ReciboEnDolares) {
  const qint32 f = Factura(502, 11600000, "PPD - Pago en parcialidades o diferido", "DOLAR", 185000);
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "100"), &id), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(id, "Moneda") + u'|' + Recibo(id, "Cotizacion"), QStringLiteral("USD|18.5"));
  const QByteArray xml = BytesDe(Xml(F + 1));
  EXPECT_TRUE(xml.contains("MonedaP=\"USD\"") && xml.contains("TipoCambioP=\"18.5\"") && xml.contains("MonedaDR=\"USD\""));
  Oraculos(id, Xml(F + 1));
}

class FallasSinPAC : public EmisionDeRecibos {
protected:
  bool NecesitaPAC() const override { return false; }
};

TEST_F(FallasSinPAC, FallaDeGeneracionNoDejaNada) {
  const qint32 f = Factura(503, 11600000);
  Folios fo;
  ASSERT_TRUE(fo.Cargar(1));
  ASSERT_TRUE(fo.setClave(QStringLiteral("otra")));
  ASSERT_TRUE(fo.Grabar());
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
  const auto& m = dialogos->Mostrados().back();
  // "Error al crear archivo XML ", a blank line, the library's error, a blank line, its detail.
  const QStringList partes = m.texto.split(QStringLiteral("\r\n\r\n"));
  ASSERT_EQ(partes.size(), 3) << m.texto.toStdString();
  EXPECT_EQ(partes[0], QStringLiteral("Error al crear archivo XML "));
  EXPECT_FALSE(partes[1].isEmpty());
  EXPECT_EQ(m.icono, Mensajes::Icono::Critico);
  EXPECT_EQ(m.titulo, TituloSistema);
  EXPECT_EQ(Recibos_(), QStringLiteral("0"));
  EXPECT_EQ(Contador(), QString::number(F));
  EXPECT_FALSE(QFile::exists(Xml(F + 1)));
  EXPECT_FALSE(QFile::exists(CarpetaTemporal + QStringLiteral("/recibo.ini")));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("0|11600000"));
}

// One of the two files the row names lies in another account's private store (saved on another
// account or computer) and this account has no copy of it: the clerk is told to choose the files
// once, before any folio is taken; nothing reaches the provider.
TEST_F(EmisionDeRecibos, UnSoloArchivoDeOtraCuentaSeEligeAntesDeTomarFolio) {
  const QString csd = QStringLiteral(QUENTA_TEST_DATA "/sat/csd/30001000000500003416");
  const QString lejos = QStringLiteral("/home/otra-cuenta/.local/share/quenta/certificados/30001000000500003416");
  const struct {
    const char* nombre;
    QString cer, key;
  } casos[] = {{"solo la llave", csd + QStringLiteral(".cer"), lejos + QStringLiteral(".key")},
               {"solo el certificado", lejos + QStringLiteral(".cer"), csd + QStringLiteral(".key")}};
  const qint32 f = Factura(510, 11600000);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    SqlDirecto(RutaBD, QStringLiteral("UPDATE Folios SET Archivo_Cer = '%1', Archivo_Key = '%2' WHERE Id = 1")
                           .arg(c.cer, c.key));
    dialogos->Limpiar();
    EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado);
    // No one has logged in: the text says who can choose them, and nothing of anyone's rights.
    EXPECT_EQ(dialogos->Textos(), QStringList{TextoArchivosDeOtraCuenta(false, QuienLee::AntesDeEntrar)});
    EXPECT_EQ(Recibos_() + u'|' + Contador(), QStringLiteral("0|") + QString::number(F));
    EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado")), QStringLiteral("0"));
    EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  }
}

// The start settles pending receipts before anyone logs in. When the key's password was saved on
// another account or computer, the box says who can enter it, and nothing of the rights of a clerk
// nobody has identified yet; no window opens, nothing is sent, the receipt stays pending.
TEST_F(EmisionDeRecibos, AntesDeEntrarLaClaveDeOtraCuentaNoHablaDePermisos) {
  const qint32 f = Factura(512, 11600000);
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})", 1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "fault", "texto": "No se encontro el comprobante solicitado"})");
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "100"), &id), ResultadoRecibo::Pendiente) << dialogos->Textos().join(u'\n').toStdString();
  ecodex_->Esperar();
  ecodex_->Reiniciar();
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "fault", "texto": "No se encontro el comprobante solicitado"})");

  // Another account's data folder: its key file opens no copy of the password.
  const QByteArray primera = qgetenv("QUENTA_HOME");
  QTemporaryDir otra;
  ASSERT_TRUE(otra.isValid());
  qputenv("QUENTA_HOME", otra.path().toUtf8());
  UsuarioActual.reset();
  bool abierta = false;
  EstablecerAperturaDeCertificados([&abierta] { abierta = true; });
  dialogos->Limpiar();
  RecuperarTimbradosPendientes(true);
  EXPECT_EQ(RecuperarRecibosPendientes(true), 1);
  qputenv("QUENTA_HOME", primera);
  EstablecerAperturaDeCertificados({});
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral(
                "La contraseña de la llave privada se guardó en otra cuenta de usuario o en otra computadora y no se "
                "puede leer en esta. Un usuario con el permiso de setup (\"Setup del Sistema, folios y certificados\") "
                "debe entrar al programa en esta cuenta de esta computadora y escribirla una vez en \"Certificados y "
                "Folios\": quedará guardada también para esta cuenta, sin cambiar la de los demás usuarios.")});
  EXPECT_FALSE(abierta);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(Recibo(id, "COALESCE(UUID, '')"), QString());
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = 'PAGO'")),
            QStringLiteral("ENVIADO"));
}

TEST_F(EmisionDeRecibos, RechazoClaroDelPACNoDejaNada) {
  const qint32 f = Factura(504, 11600000);
  // Both providers refuse: nothing can hold a stamp.
  ConRespaldoQueRechaza();
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", 1);
  EXPECT_EQ(EmitirRecibo(Pago(f, "100")), ResultadoRecibo::NoTimbrado) << dialogos->Textos().join(u'\n').toStdString();
  const auto& m = dialogos->Mostrados().back();
  EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Error al timbrar\r\n\r\n"))) << m.texto.toStdString();
  EXPECT_GE(m.texto.count(QStringLiteral("\r\n\r\n")), 2) << m.texto.toStdString();
  EXPECT_TRUE(m.texto.contains(QStringLiteral("Sello mal formado"))) << m.texto.toStdString();
  EXPECT_EQ(m.icono, Mensajes::Icono::Critico);
  EXPECT_EQ(m.titulo, TituloSistema);
  EXPECT_EQ(Recibos_(), QStringLiteral("0"));
  EXPECT_EQ(Contador(), QString::number(F));
  EXPECT_FALSE(QFile::exists(Xml(F + 1)));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("0|11600000"));
  // The retry takes the same folio.
  ecodex_->Reiniciar();
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "100"), &id), ResultadoRecibo::Timbrado);
  EXPECT_EQ(Recibo(id, "Folio"), QString::number(F + 1));
}

TEST_F(EmisionDeRecibos, ConexionCortadaTrasTimbrarSeDescarga) {
  const qint32 f = Factura(505, 11600000);
  ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})");
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "250"), &id), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 1);
  Oraculos(id, Xml(F + 1));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("2500000|9100000"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
}

TEST_F(EmisionDeRecibos, RespuestaPerdidaReservaFolioEImporte) {
  const qint32 f = Factura(506, 11600000);
  ecodex_->Programar("TimbraXML", R"({"tipo": "nada"})");
  qint32 id = 0;
  EXPECT_EQ(EmitirRecibo(Pago(f, "1000"), &id), ResultadoRecibo::Pendiente);
  EXPECT_EQ(dialogos->Mostrados().back().icono, Mensajes::Icono::Exclamacion);
  EXPECT_EQ(Pendientes(), QStringLiteral("1"));
  EXPECT_TRUE(QFile::exists(Xml(F + 1)));
  EXPECT_EQ(Venta(f, "Saldo"), QStringLiteral("11600000"));
  // The pending amount is reserved: 160.00 is what may still be paid, never more.
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(f, true), Moneda::DesdeEntero(160));
  ecodex_->Reiniciar();
  // A press for another payment of this invoice finds no stamp of it at the provider: it issues
  // nothing while that receipt is pending, and says so.
  dialogos->Limpiar();
  qint32 otroPago = 0;
  EXPECT_EQ(EmitirRecibo(Pago(f, "200"), &otroPago), ResultadoRecibo::NoTimbrado);
  EXPECT_EQ(otroPago, 0);
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("No se generó el recibo de pago por $200.00 porque el recibo de pago P%1 de esta "
                                       "factura sigue sin confirmar con el PAC; use Timbrar para verificarlo.")
                            .arg(F + 1, 8, 10, QChar(u'0'))});
  EXPECT_EQ(Recibos_(), QStringLiteral("1"));
  // Its Timbrar sends the same sealed document again and finishes it.
  ASSERT_EQ(TimbrarReciboPendiente(id), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(id, "UUID").isEmpty(), false);
  EXPECT_EQ(Recibos_(), QStringLiteral("1"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("10000000|1600000"));
  // A new press issues the next receipt under the next folio: each folio once, the balance
  // moved once for each.
  qint32 otro = 0;
  dialogos->Limpiar();
  ASSERT_EQ(EmitirRecibo(Pago(f, "160"), &otro), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(id, "Folio") + u'|' + Recibo(otro, "Folio"), QString::number(F + 1) + u'|' + QString::number(F + 2));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("11600000|0"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  Oraculos(id, Xml(F + 1));
}

// A crash at each step of the road, then the next start: no receipt lost, no folio or instalment
// given twice, the balance moved once.
std::string NombreDePaso(const ::testing::TestParamInfo<PasoTimbrado>& info) {
  static const char* const kNombres[] = {"Preparado", "Generado", "Enviado", "Llamada", "Timbrado", "Guardado"};
  return kNombres[static_cast<int>(info.param)];
}

class MuerteDurante : public EmisionDeRecibos, public ::testing::WithParamInterface<PasoTimbrado> {};

TEST_P(MuerteDurante, ElSiguienteInicioRecupera) {
  const PasoTimbrado paso = GetParam();
  const qint32 f = Factura(600 + static_cast<int>(paso), 11600000);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    EstablecerObservadorDePasos([paso](PasoTimbrado p) {
      if (p == paso) ::raise(SIGKILL);
    });
    EmitirRecibo(Pago(f, "300"));
    ::_exit(3);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;

  EXPECT_EQ(RecuperarRecibosPendientes(false), 0);
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  const bool enviado = paso >= PasoTimbrado::Enviado;
  if (enviado) {
    // Sent (or about to be): the receipt is stamped and stored once.
    ASSERT_EQ(Recibos_(), QStringLiteral("1"));
    const qint32 id = ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Recibos")).toInt();
    EXPECT_EQ(Recibo(id, "Folio") + u'|' + Recibo(id, "NumParcialidad"), QString::number(F + 1) + QStringLiteral("|1"));
    EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("3000000|8600000"));
    EXPECT_EQ(Contador(), QString::number(F + 1));
    Oraculos(id, Xml(F + 1));
  } else {
    // Nothing reached the provider: nothing is left and the folio is free again.
    EXPECT_EQ(Recibos_(), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(Xml(F + 1)));
    EXPECT_EQ(Contador(), QString::number(F));
    EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("0|11600000"));
  }
  // The next receipt: the next folio and instalment, never one given already.
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "100"), &id), ResultadoRecibo::Timbrado) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(id, "Folio"), QString::number(enviado ? F + 2 : F + 1));
  EXPECT_EQ(Recibo(id, "NumParcialidad"), QString::number(enviado ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(Pasos, MuerteDurante,
                         ::testing::Values(PasoTimbrado::Preparado, PasoTimbrado::Generado, PasoTimbrado::Enviado,
                                           PasoTimbrado::Timbrado, PasoTimbrado::Guardado),
                         NombreDePaso);

TEST_F(EmisionDeRecibos, DosRecibosALaVezNuncaSobrepaganLaFactura) {
  // Two processes, each with its own connection, pay 700.00 of 1,160.00 at the same moment.
  const qint32 f = Factura(507, 11600000);
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  pid_t hijos[2];
  for (pid_t& h : hijos) {
    h = ::fork();
    ASSERT_GE(h, 0);
    if (h == 0) {
      ::close(tubo[1]);
      char c;
      (void)::read(tubo[0], &c, 1);  // both start together
      ::_exit(static_cast<int>(EmitirRecibo(Pago(f, "700"))));
    }
  }
  ::close(tubo[0]);
  ::close(tubo[1]);
  int timbrados = 0, rechazados = 0;
  for (pid_t h : hijos) {
    int estado = 0;
    ASSERT_EQ(::waitpid(h, &estado, 0), h);
    ASSERT_TRUE(WIFEXITED(estado));
    if (WEXITSTATUS(estado) == static_cast<int>(ResultadoRecibo::Timbrado)) ++timbrados;
    if (WEXITSTATUS(estado) == static_cast<int>(ResultadoRecibo::NoTimbrado)) ++rechazados;
  }
  EXPECT_EQ(timbrados, 1);
  EXPECT_EQ(rechazados, 1);
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("7000000|4600000"));
  EXPECT_EQ(Recibos_(), QStringLiteral("1"));
}

TEST_F(EmisionDeRecibos, LosRechazosSeDicenSinTransaccionAbierta) {
  const qint32 f = Factura(509, 11600000);
  // Whether a write transaction (a lock on the database) is open while each message is up.
  std::vector<bool> conTransaccion;
  dialogos->alMostrar = [&conTransaccion](const MensajesGuion::Dialogo&) {
    conTransaccion.push_back(GestorBD->EnTransaccion());
  };
  struct Caso { const char* importe; const char* mensaje; };
  const Caso recibos[] = {{"1160.01", "El importe del recibo no puede ser mayor al saldo del comprobante original."},
                          {"10.005", "El importe del recibo no es un número válido."}};
  for (const Caso& c : recibos) {
    SCOPED_TRACE(c.importe);
    dialogos->Limpiar();
    conTransaccion.clear();
    EXPECT_EQ(EmitirRecibo(Pago(f, c.importe)), ResultadoRecibo::NoTimbrado);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(c.mensaje)});
    EXPECT_EQ(conTransaccion, std::vector<bool>{false});
  }
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "100"), &id), ResultadoRecibo::Timbrado);
  const auto sustituto = [&](const char* importe, const char* mensaje) {
    SCOPED_TRACE(importe);
    dialogos->Limpiar();
    conTransaccion.clear();
    EXPECT_EQ(EmitirReciboSustituto(id, {*Moneda::DesdeTexto(QString::fromLatin1(importe)), QStringLiteral("03 - Transferencia")}),
              ResultadoRecibo::NoTimbrado);
    EXPECT_EQ(dialogos->Textos(), QStringList{QString::fromUtf8(mensaje)});
    EXPECT_EQ(conTransaccion, std::vector<bool>{false});
  };
  sustituto("50", "El recibo no está cancelado o ya tiene un recibo sustituto.");
  ASSERT_TRUE(CancelarReciboEnPAC(id));
  sustituto("0", "Debe ingresar el importe del recibo.");
  sustituto("1160.01", "El importe ingresado no puede ser mayor al saldo insoluto.");
  dialogos->alMostrar = nullptr;
  EXPECT_EQ(Recibos_(), QStringLiteral("1"));
}

TEST_F(EmisionDeRecibos, CancelarYSustituir) {
  const qint32 f = Factura(508, 11600000);
  qint32 id1 = 0, id2 = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "300"), &id1), ResultadoRecibo::Timbrado);
  ASSERT_EQ(EmitirRecibo(Pago(f, "200"), &id2), ResultadoRecibo::Timbrado);
  const QByteArray original = BytesDe(Xml(F + 1));
  const QString cancela = CarpetaTemporal + QStringLiteral("/cancelaRecibo.ini");

  // A refused cancellation changes nothing, whatever words its text carries.
  ecodex_->Programar("CancelaMultiple", R"({"tipo": "estatus", "texto": "No Cancelado"})", 1);
  EXPECT_FALSE(CancelarReciboEnPAC(id1));
  const auto& m = dialogos->Mostrados().back();
  EXPECT_TRUE(m.texto.startsWith(QStringLiteral("Hubo un error ")) && m.texto.endsWith(QStringLiteral("NO PUDO CANCELARSE EL CFDI")))
      << m.texto.toStdString();
  EXPECT_EQ(m.titulo, QStringLiteral("Error al tratar de Cancelar CFDI"));
  EXPECT_EQ(Recibo(id1, "status"), QStringLiteral("ACTIVO"));
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("5000000"));
  EXPECT_FALSE(QFile::exists(cancela));

  // Sent and left without an answer, the cancellation or the other one that follows a refusal:
  // the box says it may have been made and how to confirm it, and nothing changes.
  const std::pair<const char*, const char*> sinRespuesta[] = {
      {R"({"tipo": "nada"})", nullptr}, {R"({"tipo": "estatus", "texto": "No Cancelado"})", R"({"tipo": "nada"})"}};
  for (const auto& [multiple, otros] : sinRespuesta) {
    SCOPED_TRACE(otros ? "CancelaOtros sin respuesta" : "CancelaMultiple sin respuesta");
    ecodex_->Programar("CancelaMultiple", multiple, 1);
    if (otros) ecodex_->Programar("CancelaOtros", otros, 1);
    EXPECT_FALSE(CancelarReciboEnPAC(id1));
    const QString texto = dialogos->Mostrados().back().texto;
    EXPECT_TRUE(texto.contains(QStringLiteral("; no se sabe si cancelo el CFDI"))) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral(
        "\r\nNO SE CONFIRMÓ la cancelación del CFDI: el PAC pudo haberla hecho. Vuelva a cancelarlo para "
        "confirmarla; si ya estaba cancelado, el PAC lo confirma y se registra.")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("NO PUDO CANCELARSE")));
    EXPECT_EQ(Recibo(id1, "status"), QStringLiteral("ACTIVO"));
    EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("5000000"));
    EXPECT_FALSE(QFile::exists(cancela));
  }

  // Confirmed: cancelled, and the invoice counts only the other receipt.
  ASSERT_TRUE(CancelarReciboEnPAC(id1)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(dialogos->Mostrados().back().texto, QStringLiteral("Comprobante Cancelado"));
  EXPECT_EQ(Recibo(id1, "status"), QStringLiteral("CANCELADO"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("2000000|9600000"));
  EXPECT_FALSE(QFile::exists(cancela));
  EXPECT_FALSE(TieneSustituto(id1));

  // The substitute's stamp fails: the cancellation stays, the receipt can get its substitute later.
  ConRespaldoQueRechaza();
  ecodex_->Programar("TimbraXML", R"({"tipo": "fault", "texto": "(302) Sello mal formado"})", 1);
  EXPECT_EQ(EmitirReciboSustituto(id1, {Moneda::DesdeEntero(350), QStringLiteral("03 - Transferencia")}),
            ResultadoRecibo::NoTimbrado);
  {
    const auto& falla = dialogos->Mostrados().back();
    EXPECT_TRUE(falla.texto.startsWith(QStringLiteral("Error al timbrar\r\n\r\n"))) << falla.texto.toStdString();
    EXPECT_TRUE(falla.texto.contains(QStringLiteral("Sello mal formado"))) << falla.texto.toStdString();
    EXPECT_EQ(falla.icono, Mensajes::Icono::Critico);
    EXPECT_EQ(falla.titulo, TituloSistema);
  }
  EXPECT_EQ(Recibos_(), QStringLiteral("2"));
  EXPECT_FALSE(TieneSustituto(id1));
  // Nor can it be sealed with a wrong key password: the generation's own message, nothing kept.
  {
    Folios fo;
    ASSERT_TRUE(fo.Cargar(1));
    const QString clave = fo.Clave();
    ASSERT_TRUE(fo.setClave(QStringLiteral("otra")) && fo.Grabar());
    EXPECT_EQ(EmitirReciboSustituto(id1, {Moneda::DesdeEntero(350), QStringLiteral("03 - Transferencia")}),
              ResultadoRecibo::NoTimbrado);
    const auto& falla = dialogos->Mostrados().back();
    const QStringList partes = falla.texto.split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(partes.size(), 3) << falla.texto.toStdString();
    EXPECT_EQ(partes[0], QStringLiteral("Error al crear archivo XML "));
    EXPECT_EQ(falla.icono, Mensajes::Icono::Critico);
    EXPECT_EQ(falla.titulo, TituloSistema);
    EXPECT_EQ(Recibos_(), QStringLiteral("2"));
    ASSERT_TRUE(fo.Cargar(1) && fo.setClave(clave) && fo.Grabar());
  }
  // Above the balance without the cancelled receipt (960.00) it is refused.
  EXPECT_EQ(EmitirReciboSustituto(id1, {Moneda::DesdeEntero(961), QStringLiteral("03 - Transferencia")}),
            ResultadoRecibo::NoTimbrado);

  qint32 sus = 0;
  ecodex_->Reiniciar();
  dialogos->Limpiar();
  ASSERT_EQ(EmitirReciboSustituto(id1, {Moneda::DesdeEntero(350), QStringLiteral("03 - Transferencia")}, &sus),
            ResultadoRecibo::Timbrado)
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("Recibo de pago de sustitución, timbrado con éxito.")});
  EXPECT_TRUE(TieneSustituto(id1));
  EXPECT_EQ(Recibo(sus, "Serie") + u'|' + Recibo(sus, "Folio") + u'|' + Recibo(sus, "NumParcialidad") + u'|' +
                Recibo(sus, "TipoRelacion") + u'|' + Recibo(sus, "Fecha"),
            QStringLiteral("P|%1|1|04|2026-12-09 00:00:00").arg(F + 1));
  // Instalment 1's own previous balance, the invoice's total: 1,160.00 - 350.00 = 810.00.
  EXPECT_EQ(Recibo(sus, "ImpSaldoAnt") + u'|' + Recibo(sus, "ImpSaldoInsoluto"), QStringLiteral("11600000|8100000"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("5500000|6100000"));
  EXPECT_EQ(Recibo(sus, "RfcEmisorCtaOrd"), QStringLiteral("BSM970519DU8"));
  // Its own file: the cancelled receipt's stays as it was.
  const QString rutaSus = CarpetaComprobantes + QStringLiteral("/RECIBO_P%1_S%2.xml").arg(F + 1, 8, 10, QChar(u'0')).arg(sus);
  EXPECT_EQ(BytesDe(Xml(F + 1)), original);
  const QByteArray xml = BytesDe(rutaSus);
  EXPECT_TRUE(xml.contains("TipoRelacion=\"04\"") && xml.contains(Recibo(id1, "UUID").toLatin1()));
  Oraculos(sus, rutaSus);
  // Only once.
  EXPECT_EQ(EmitirReciboSustituto(id1, {Moneda::DesdeEntero(1), QStringLiteral("03 - Transferencia")}),
            ResultadoRecibo::NoTimbrado);
  // The next receipt counts the active ones: instalments 1 (substitute) and 2, so 3.
  EXPECT_EQ(ConsultasRecibo::SiguienteParcialidad(f), 3);
}

// Another clerk's receipt of the same invoice is still being stamped (on another computer: nobody
// here settles it) while a receipt of that invoice is cancelled, then substituted: the invoice's
// paid amount counts the stamped receipts only, and the pending amount stays reserved.
TEST_F(EmisionDeRecibos, CancelarYSustituirConOtroReciboPendiente) {
  const qint32 f = Factura(509, 11600000);
  qint32 id1 = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "300"), &id1), ResultadoRecibo::Timbrado);
  const qint32 lejano = ReciboDeOtraComputadora(f, 2000000, F + 2);

  ASSERT_TRUE(CancelarReciboEnPAC(id1)) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("0|11600000"));
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(f, true), Moneda::DesdeEntero(960));

  qint32 sus = 0;
  dialogos->Limpiar();
  ASSERT_EQ(EmitirReciboSustituto(id1, {Moneda::DesdeEntero(100), QStringLiteral("03 - Transferencia")}, &sus),
            ResultadoRecibo::Timbrado)
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("1000000|10600000"));
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(f, true), Moneda::DesdeEntero(860));
  // The other computer's receipt is still its own.
  EXPECT_EQ(Recibo(lejano, "status") + u'|' + Recibo(lejano, "COALESCE(UUID, '')"), QStringLiteral("ACTIVO|"));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado || '|' || Dueno FROM IntentosDeTimbrado WHERE "
                                                   "Id_Documento = %1").arg(lejano)),
            QStringLiteral("ENVIADO|") + kDuenoLejano);
}

// A substitute pays the instalment of the receipt it replaces: it starts from the balance that
// instalment started from (not the invoice's balance without it, which is that only for the last
// receipt), and may pay no more than the invoice owes without the cancelled receipt. Invoice of
// 168.81 paid in three: 50.05 (168.81 -> 118.76), 33.33 (118.76 -> 85.43), 85.43 (85.43 -> 0).
// Each row cancels one and substitutes it; the figures are worked by hand.
struct CasoSustituto {
  const char* nombre;
  int cancelado;          // 1, 2 or 3: which receipt
  const char* excedente;  // the least amount refused, and its message
  const char* mensaje;
  const char* importe;    // the substitute's
  const char* anterior;   // its ImpSaldoAnt, ImpPagado, ImpSaldoInsoluto as the CFDI writes them
  const char* pagado;
  const char* insoluto;
  const char* factura;    // the invoice's Pagado|Saldo afterwards (ten-thousandths)
  bool cadena;            // the same amount: the active receipts make one unbroken chain
};

void PrintTo(const CasoSustituto& c, std::ostream* os) { *os << c.nombre; }

class SustitutoDeUnaParcialidad : public EmisionDeRecibos, public ::testing::WithParamInterface<CasoSustituto> {
protected:
  // The attributes of the one related document of a stored receipt's CFDI.
  static QString Atributo(const QByteArray& doc, const char* nombre) {
    const QRegularExpression re(QStringLiteral("<pago10:DoctoRelacionado [^>]*\\b%1=\"([^\"]*)\"").arg(QLatin1String(nombre)));
    return re.match(QString::fromUtf8(doc)).captured(1);
  }
  // The stored document as it was stamped (the row keeps it with a CR LF and two zero bytes).
  QByteArray Documento(qint32 id) {
    QByteArray b = Blob(id);
    while (b.endsWith('\0')) b.chop(1);
    return b;
  }
};

TEST_P(SustitutoDeUnaParcialidad, LlevaElSaldoAnteriorDeSuParcialidad) {
  const CasoSustituto& c = GetParam();
  const qint32 f = Factura(530, 1688100);
  qint32 ids[3] = {};
  const char* importes[3] = {"50.05", "33.33", "85.43"};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(EmitirRecibo(Pago(f, importes[i]), &ids[i]), ResultadoRecibo::Timbrado)
        << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(Recibo(ids[1], "ImpSaldoAnt") + u'|' + Recibo(ids[1], "ImpSaldoInsoluto"), QStringLiteral("1187600|854300"));
  const qint32 id = ids[c.cancelado - 1];
  ASSERT_TRUE(CancelarReciboEnPAC(id)) << dialogos->Textos().join(u'\n').toStdString();

  // Refused, nothing stored: a cent more than allowed, and an amount in fractions of a cent.
  const std::pair<const char*, const char*> rechazos[] = {{c.excedente, c.mensaje},
                                                          {"10.005", "El monto ingresado no es un número válido."}};
  for (const auto& [importe, mensaje] : rechazos) {
    SCOPED_TRACE(importe);
    dialogos->Limpiar();
    EXPECT_EQ(EmitirReciboSustituto(id, {*Moneda::DesdeTexto(QString::fromLatin1(importe)), QStringLiteral("03 - Transferencia")}),
              ResultadoRecibo::NoTimbrado);
    EXPECT_EQ(dialogos->Textos().join(u'\n').toStdString(), mensaje);
    EXPECT_EQ(Recibos_(), QStringLiteral("3"));
  }

  qint32 sus = 0;
  dialogos->Limpiar();
  ASSERT_EQ(EmitirReciboSustituto(id, {*Moneda::DesdeTexto(QString::fromLatin1(c.importe)), QStringLiteral("03 - Transferencia")},
                                  &sus),
            ResultadoRecibo::Timbrado)
      << dialogos->Textos().join(u'\n').toStdString();
  const QByteArray doc = Documento(sus);
  ASSERT_FALSE(doc.isEmpty());
  EXPECT_EQ(QStringList({Atributo(doc, "NumParcialidad"), Atributo(doc, "ImpSaldoAnt"), Atributo(doc, "ImpPagado"),
                         Atributo(doc, "ImpSaldoInsoluto")})
                .join(u'|')
                .toStdString(),
            QStringLiteral("%1|%2|%3|%4")
                .arg(c.cancelado)
                .arg(QString::fromLatin1(c.anterior), QString::fromLatin1(c.pagado), QString::fromLatin1(c.insoluto))
                .toStdString());
  // The invoice counts its active receipts: total less what they paid.
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QString::fromLatin1(c.factura));
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Total - (SELECT SUM(ImpPagado) FROM Recibos WHERE Id_Factura = %1 "
                                                   "AND status = 'ACTIVO') FROM Ventas WHERE Id = %1")
                                        .arg(f)),
            Venta(f, "Saldo"));

  // Every stored CFDI of the invoice, the cancelled one too, against the CFDI and payments schemas.
  const QStringList todos = ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(Id) FROM Recibos WHERE Id_Factura = %1")
                                                        .arg(f))
                                .split(u',');
  ASSERT_EQ(todos.size(), 4);
  std::string archivos;
  for (const QString& r : todos) {
    const QString ruta = Datos() + QStringLiteral("/guardado-%1.xml").arg(r);
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly) && archivo.write(Documento(r.toInt())) > 0);
    archivo.close();
    archivos += " '" + Local(ruta) + "'";
  }
  // One run reads the schemas once and checks every file; it fails when any one does not validate.
  std::string salida;
  EXPECT_EQ(Ejecutar("xmllint --noout --schema " + Dato("sat/xsd/cfdi33_all.xsd") + archivos + " 2>&1", &salida), 0) << salida;
  EXPECT_EQ(QString::fromStdString(salida).count(QStringLiteral(" validates")), 4) << salida;

  // The active receipts by instalment: the first starts from the invoice's total, each other from
  // the unpaid balance of the one before, and the last leaves what the invoice still owes.
  const QStringList activos =
      ConsultaDirecta(RutaBD, QStringLiteral("SELECT group_concat(Id) FROM (SELECT Id FROM Recibos WHERE Id_Factura = %1 AND "
                                             "status = 'ACTIVO' ORDER BY NumParcialidad)")
                                  .arg(f))
          .split(u',');
  ASSERT_EQ(activos.size(), 3);
  QStringList cadena;
  for (const QString& r : activos) {
    const QByteArray d = Documento(r.toInt());
    cadena << Atributo(d, "NumParcialidad") + u':' + Atributo(d, "ImpSaldoAnt") + QStringLiteral("->") +
                  Atributo(d, "ImpSaldoInsoluto");
  }
  if (c.cadena)
    EXPECT_EQ(cadena.join(u' ').toStdString(), "1:168.81->118.76 2:118.76->85.43 3:85.43->0.00");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SustitutoDeUnaParcialidad,
    ::testing::Values(
        // Without the first, the invoice owes 168.81 - 33.33 - 85.43 = 50.05: the most it may pay.
        CasoSustituto{"PrimeroIgual", 1, "50.06", "El importe ingresado no puede ser mayor a $50.05, el saldo de la factura sin el recibo a cancelar.",
                      "50.05", "168.81", "50.05", "118.76", "1688100|0", true},
        // 168.81 - 20.01 = 148.80; paid 20.01 + 33.33 + 85.43 = 138.77, owed 30.04.
        CasoSustituto{"PrimeroMenor", 1, "50.06", "El importe ingresado no puede ser mayor a $50.05, el saldo de la factura sin el recibo a cancelar.",
                      "20.01", "168.81", "20.01", "148.80", "1387700|300400", false},
        // Without the second it owes 168.81 - 50.05 - 85.43 = 33.33.
        CasoSustituto{"SegundoIgual", 2, "33.34", "El importe ingresado no puede ser mayor a $33.33, el saldo de la factura sin el recibo a cancelar.",
                      "33.33", "118.76", "33.33", "85.43", "1688100|0", true},
        // 118.76 - 10.10 = 108.66; paid 50.05 + 10.10 + 85.43 = 145.58, owed 23.23.
        CasoSustituto{"SegundoMenor", 2, "33.34", "El importe ingresado no puede ser mayor a $33.33, el saldo de la factura sin el recibo a cancelar.",
                      "10.10", "118.76", "10.10", "108.66", "1455800|232300", false},
        // The last: its previous balance is the invoice's balance without it, 85.43, as before.
        CasoSustituto{"UltimoIgual", 3, "85.44", "El importe ingresado no puede ser mayor al saldo insoluto.", "85.43", "85.43",
                      "85.43", "0.00", "1688100|0", true},
        // 85.43 - 0.99 = 84.44; paid 50.05 + 33.33 + 0.99 = 84.37, owed 84.44.
        CasoSustituto{"UltimoMenor", 3, "85.44", "El importe ingresado no puede ser mayor al saldo insoluto.", "0.99", "85.43",
                      "0.99", "84.44", "843700|844400", false}),
    [](const ::testing::TestParamInfo<CasoSustituto>& i) { return std::string(i.param.nombre); });

// The instalment number is the next after the highest of the invoice's active receipts: a
// receipt cancelled without a substitute gives its number back only when it was the last one,
// and a substitute takes the number of the receipt it replaces.
struct Parcialidades {
  const char* nombre;
  std::vector<std::pair<int, const char*>> recibos;  // (NumParcialidad, status), in order
  int siguiente;
};

class NumeroDeParcialidad : public FallasSinPAC, public ::testing::WithParamInterface<Parcialidades> {};

TEST_P(NumeroDeParcialidad, SiguienteDeLosActivos) {
  const qint32 f = Factura(520, 11600000);
  int folio = 1;
  for (const auto& [numero, status] : GetParam().recibos)
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Serie, Folio, status, NumParcialidad, ImpPagado, "
                                      "UUID) VALUES (%1, 'P', '%2', '%3', %4, 1000000, 'UUID-%2')")
                           .arg(f)
                           .arg(folio++)
                           .arg(QString::fromLatin1(status))
                           .arg(numero));
  EXPECT_EQ(ConsultasRecibo::SiguienteParcialidad(f), GetParam().siguiente);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NumeroDeParcialidad,
    ::testing::Values(Parcialidades{"Ninguno", {}, 1},
                      Parcialidades{"ElUltimoCanceladoSinSustituto", {{1, "ACTIVO"}, {2, "CANCELADO"}}, 2},
                      Parcialidades{"ElPrimeroCanceladoSinSustituto", {{1, "CANCELADO"}, {2, "ACTIVO"}}, 3},
                      Parcialidades{"CanceladoYSustituido", {{1, "ACTIVO"}, {2, "CANCELADO"}, {2, "ACTIVO"}}, 3}),
    [](const ::testing::TestParamInfo<Parcialidades>& i) { return std::string(i.param.nombre); });

// Only a cancelled receipt without a substitute gets one: an active receipt, or one substituted
// already, is refused before anything is stored or sent.
TEST_F(EmisionDeRecibos, ElSustitutoSoloDeUnCanceladoSinSustituto) {
  const qint32 f = Factura(521, 11600000);
  qint32 activo = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "300"), &activo), ResultadoRecibo::Timbrado);
  SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Recibos (Id_Factura, Serie, Folio, status, NumParcialidad, ImpPagado, UUID) "
                                    "VALUES (%1, 'P', '900', 'CANCELADO', 2, 1000000, 'UUID-900'), (%1, 'P', '900', "
                                    "'ACTIVO', 2, 1000000, 'UUID-901')")
                         .arg(f));
  const qint32 sustituido =
      ConsultaDirecta(RutaBD, QStringLiteral("SELECT Id FROM Recibos WHERE status = 'CANCELADO'")).toInt();
  const int timbres = ecodex_->Cuenta("TimbraXML");
  for (const qint32 id : {activo, sustituido}) {
    dialogos->Limpiar();
    EXPECT_EQ(EmitirReciboSustituto(id, {Moneda::DesdeEntero(100), QStringLiteral("03 - Transferencia")}),
              ResultadoRecibo::NoTimbrado);
    EXPECT_EQ(dialogos->Textos(), QStringList{QStringLiteral("El recibo no está cancelado o ya tiene un recibo sustituto.")});
  }
  EXPECT_EQ(Recibos_(), QStringLiteral("3"));
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), timbres);
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("3000000"));
}

// The provider hands back the document with its stamp written twice: the download is refused as
// the stamping would be, and the receipt stays pending until a download gives it as stamped once.
TEST_F(EmisionDeRecibos, UnaDescargaConDosTimbresNoSeAcepta) {
  const qint32 f = Factura(522, 11600000);
  const int antes = ecodex_->Timbres();
  ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})", 1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "doble_timbre"})", 1);
  qint32 id = 0;
  EXPECT_EQ(EmitirRecibo(Pago(f, "250"), &id), ResultadoRecibo::Pendiente);
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 1);
  EXPECT_EQ(Recibo(id, "UUID"), QString());
  EXPECT_FALSE(ArchivoConTimbre(Xml(F + 1)));
  EXPECT_EQ(Venta(f, "Pagado"), QStringLiteral("0"));

  EXPECT_EQ(RecuperarTimbradosPendientes(false), 0);
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  ASSERT_FALSE(Recibo(id, "UUID").isEmpty());
  EXPECT_EQ(LeerTimbre(BytesDe(Xml(F + 1))).cantidad, 1);
  Oraculos(id, Xml(F + 1));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("2500000|9100000"));
}

// A start after a crash, with the provider's stored word on the stamping: only when both providers
// clearly refused it and the main one then confirms with its coded "not found" is the receipt
// undone and its folio given back; a backup that may hold a stamp, or an uncoded "not found",
// keeps the folio reserved.
struct NoEncontrado {
  const char* nombre;
  const char* detalle;  // what the stamping left in the attempt
  bool conCodigo;       // the provider's coded "not found"
  bool deshecho;
};

class AlIniciarSinComprobante : public EmisionDeRecibos, public ::testing::WithParamInterface<NoEncontrado> {};

TEST_P(AlIniciarSinComprobante, SoloElNoEncontradoSeguroDevuelveElFolio) {
  const NoEncontrado c = GetParam();
  std::unique_ptr<quenta::prueba::FakePac> propio;
  if (c.conCodigo) {
    quenta::prueba::FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    o.noEncontradoConCodigo = true;
    propio = std::make_unique<quenta::prueba::FakePac>(quenta::prueba::FakePac::Proveedor::Ecodex, o);
    ASSERT_TRUE(propio->Activo());
    ajustes_.ecodex = propio->Url();
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
  }
  quenta::prueba::FakePac& pac = propio ? *propio : *ecodex_;
  const qint32 f = Factura(523, 11600000);
  // The program dies right before the stamping request: nothing was stamped anywhere.
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    EstablecerObservadorDePasos([](PasoTimbrado p) {
      if (p == PasoTimbrado::Enviado) ::raise(SIGKILL);
    });
    EmitirRecibo(Pago(f, "300"));
    ::_exit(3);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado)) << estado;
  SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Detalle = '%1' WHERE Tipo = 'PAGO'")
                         .arg(QString::fromLatin1(c.detalle).replace(QStringLiteral("|"), QStringLiteral("' || char(13, 10) || '"))));

  EXPECT_EQ(RecuperarTimbradosPendientes(false), c.deshecho ? 0 : 1);
  EXPECT_EQ(pac.Cuenta("ObtenerComprobante"), 1);
  EXPECT_EQ(pac.Cuenta("TimbraXML"), 0);
  EXPECT_EQ(ConsultaDirecta(RutaBD, QStringLiteral("SELECT Estado FROM IntentosDeTimbrado WHERE Tipo = 'PAGO'")),
            QString::fromLatin1(c.deshecho ? "DESHECHO" : "ENVIADO"));
  EXPECT_EQ(Recibos_(), QString::fromLatin1(c.deshecho ? "0" : "1"));
  EXPECT_EQ(SiguienteFolioRecibo(QStringLiteral("P")), c.deshecho ? F + 1 : F + 2);
  EXPECT_EQ(ConsultasRecibo::SaldoNeto(f, true), Moneda::DesdeEntero(c.deshecho ? 1160 : 860));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AlIniciarSinComprobante,
    ::testing::Values(
        NoEncontrado{"AmbosRechazaronYNoLoTiene", "Ecodex: (301) Estructura invalida|PAC de Respaldo: Estructura invalida",
                     true, true},
        NoEncontrado{"ElRespaldoPudoTimbrar",
                     "Ecodex: (301) Estructura invalida|PAC de Respaldo: Error de Conexion: Operation timed out", true,
                     false},
        NoEncontrado{"NoEncontradoSinCodigo", "Ecodex: (301) Estructura invalida|PAC de Respaldo: Estructura invalida",
                     false, false}),
    [](const ::testing::TestParamInfo<NoEncontrado>& i) { return std::string(i.param.nombre); });

TEST_F(EmisionDeRecibos, SustitutoPendienteLoTerminaLaSiguientePresionSinOtro) {
  const qint32 f = Factura(509, 11600000);
  qint32 id = 0;
  ASSERT_EQ(EmitirRecibo(Pago(f, "300"), &id), ResultadoRecibo::Timbrado);
  ASSERT_TRUE(CancelarReciboEnPAC(id)) << dialogos->Textos().join(u'\n').toStdString();
  // The provider stamps the substitute and drops the connection; its copy cannot be fetched.
  ecodex_->Programar("TimbraXML", R"({"tipo": "cortar"})", 1);
  ecodex_->Programar("ObtenerComprobante", R"({"tipo": "nada"})");
  const int antes = ecodex_->Timbres();
  qint32 sus = 0;
  ASSERT_EQ(EmitirReciboSustituto(id, {Moneda::DesdeEntero(350), QStringLiteral("03 - Transferencia")}, &sus),
            ResultadoRecibo::Pendiente)
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  // Pressed again, whatever the amount now typed: the same substitute is finished with the stamp
  // the provider gave, and no other is made.
  ecodex_->Reiniciar();
  qint32 otra = 0;
  ASSERT_EQ(EmitirReciboSustituto(id, {Moneda::DesdeEntero(1), QStringLiteral("03 - Transferencia")}, &otra),
            ResultadoRecibo::Timbrado)
      << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_EQ(otra, sus);
  EXPECT_EQ(ecodex_->Timbres() - antes, 1);
  EXPECT_EQ(ecodex_->Cuenta("TimbraXML"), 0);
  EXPECT_EQ(Recibos_(), QStringLiteral("2"));
  EXPECT_EQ(Recibo(sus, "ImpPagado"), QStringLiteral("3500000"));
  EXPECT_EQ(Venta(f, "Pagado") + u'|' + Venta(f, "Saldo"), QStringLiteral("3500000|8100000"));
  EXPECT_EQ(Pendientes(), QStringLiteral("0"));
  Oraculos(sus, CarpetaComprobantes + QStringLiteral("/RECIBO_P%1_S%2.xml").arg(F + 1, 8, 10, QChar(u'0')).arg(sus));
}

} // namespace
