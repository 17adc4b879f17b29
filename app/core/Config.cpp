/*
 * Reads settings from the Config table in two ways. The bulk load runs its queries on one
 * connection, gathers the results in locals and copies them to the globals only once the
 * connection is closed and every read is known to have worked. The single-key readers instead
 * query the table at each call, on a connection opened and closed around that one read, so they
 * see a changed row without a new load.
 */
#include "core/Config.h"

#include "core/ManejadorBD.h"
#include "core/Regional.h"

qint32 CantidadDecimales = 0;
QString ServicioDeMail;
QString NombreComercial;
QString LeyendaComercial;
QString FormatoFactura;
Moneda CotizacionDolar;
qint32 TamanoCarta = 0;
qint32 ImprimirAutomaticamente = 0;
QString ImpresoraFacturas;
QString ImpresoraNotasDeVenta;
QString CarpetaComprobantes;

namespace {

const QString kConsulta = QStringLiteral("select valor from config where clave = ?");

QString TextoO(const Valor& v, const QString& siNulo) { return v.EsNulo() ? siNulo : v.Texto(); }

// The default stands in for Null only: text that is not a number gives 0. With a default of 2, a
// Null CANT_DECIMALES gives 2 but "abc" gives 0.
qint32 EnteroO(const Valor& v, qint32 siNulo) {
  if (v.EsNulo()) return siNulo;
  const auto n = Regional::LeerNumero(v.Texto());
  return n ? static_cast<qint32>(*n) : 0;
}

} // namespace

bool CargarConfiguracion() {
  // Every value is read before any global is set: a read that fails leaves them as they were.
  bool leida = true;
  GestorBD->AbrirConexion();
  // The value of a key on the open connection; Null for a missing row.
  const auto leer = [&leida](const QString& clave) {
    // The flag only ever goes down, so a later read that works can't hide an earlier failure.
    const Recordset r = GestorBD->RetornarDatos(kConsulta, {clave});
    if (!r.Abierto()) leida = false;
    return r.Campo(0, 0);
  };
  // Read without `leer`, which gives Null both for a missing row and for a Null value: here only
  // the missing row is inserted, while a Null one is left in the table and counts as 2.
  const Recordset decimales = GestorBD->RetornarDatos(kConsulta, {QStringLiteral("CANT_DECIMALES")});
  qint32 cantidadDecimales = 2;
  if (!decimales.Abierto()) {
    leida = false;
  } else if (decimales.Vacio()) {
    // Its value is the default whether or not the row could be added.
    GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Config (Clave, Valor) VALUES ('CANT_DECIMALES', '2')"));
  } else {
    cantidadDecimales = EnteroO(decimales.Campo(0, 0), 2);
  }
  // NINGUNO replaces Null only; an empty text stored in the row stays empty.
  const QString servicioDeMail = TextoO(leer(QStringLiteral("SERVICIO_DE_MAIL")), QStringLiteral("NINGUNO"));
  const QString nombreComercial = TextoO(leer(QStringLiteral("NOMBRE_COMERCIAL")), {});
  const QString leyendaComercial = TextoO(leer(QStringLiteral("LEYENDA_COMERCIAL")), {});
  const QString formatoFactura = TextoO(leer(QStringLiteral("FORMATO_FACTURA")), QStringLiteral("CALIBRI1"));
  const Valor cotizacion = leer(QStringLiteral("COTIZACION_DOLAR"));
  const Moneda cotizacionDolar =
      cotizacion.EsNulo() ? Moneda() : Regional::LeerMoneda(cotizacion.Texto()).value_or(Moneda());
  const qint32 tamanoCarta = EnteroO(leer(QStringLiteral("TAMAÑO_CARTA")), 0);
  const Valor imprimir = leer(QStringLiteral("IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE"));
  const auto n = Regional::LeerNumero(imprimir.Texto());
  const QString impresoraFacturas = TextoO(leer(QStringLiteral("IMPRESORA_FACTURAS")), {});
  const QString impresoraNotasDeVenta = TextoO(leer(QStringLiteral("IMPRESORA_NOTAS_DE_VENTA")), {});
  const QString carpetaComprobantes = TextoO(leer(QStringLiteral("PATH_COMPROBANTES_PDF")), {});
  GestorBD->CerrarConexion();
  if (!leida) return false;
  CantidadDecimales = cantidadDecimales;
  ServicioDeMail = servicioDeMail;
  NombreComercial = nombreComercial;
  LeyendaComercial = leyendaComercial;
  FormatoFactura = formatoFactura;
  CotizacionDolar = cotizacionDolar;
  TamanoCarta = tamanoCarta;
  // Any number other than 0 becomes -1, so "1" and "-1" both turn it on; text that is not a number
  // turns it off.
  ImprimirAutomaticamente = (!n || *n == 0) ? 0 : -1;
  ImpresoraFacturas = impresoraFacturas;
  ImpresoraNotasDeVenta = impresoraNotasDeVenta;
  CarpetaComprobantes = carpetaComprobantes;
  return true;
}

QString LeerConfig(const QString& clave) {
  GestorBD->AbrirConexion();
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT valor FROM Config Where Clave = ?"), {clave});
  GestorBD->CerrarConexion();
  return r.Campo(0, 0).Texto();
}

double LeerIvaDefault() {
  const QString texto = LeerConfig(QStringLiteral("IVA_DEFAULT"));
  if (texto.isEmpty()) return 0;
  return Regional::LeerNumero(texto).value_or(0);
}

QString LeerMailCobranza() { return LeerConfig(QStringLiteral("MAIL_COBRANZA")); }

bool TimbradoDePrueba() {
  // Compared as text, not as a number: " 1 " counts once trimmed, "1.0" does not.
  const QString valor = LeerConfig(QStringLiteral("TIMBRADO_DE_PRUEBA")).trimmed();
  return valor == QStringLiteral("-1") || valor == QStringLiteral("1");
}

QString LeerWebDistribuidor() {
  const QString web = LeerConfig(QStringLiteral("WEB_DISTRIBUIDOR")).trimmed();
  return web.isEmpty() ? QStringLiteral("https://www.example.com/") : web;
}
