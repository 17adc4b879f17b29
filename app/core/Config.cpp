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

// The value of a key on the open connection; Null for a missing row.
Valor Leer(const QString& clave) { return GestorBD->RetornarDatos(kConsulta, {clave}).Campo(0, 0); }

QString TextoO(const Valor& v, const QString& siNulo) { return v.EsNulo() ? siNulo : v.Texto(); }

qint32 EnteroO(const Valor& v, qint32 siNulo) {
  if (v.EsNulo()) return siNulo;
  const auto n = Regional::LeerNumero(v.Texto());
  return n ? static_cast<qint32>(*n) : 0;
}

} // namespace

void CargarConfiguracion() {
  GestorBD->AbrirConexion();
  const Recordset decimales = GestorBD->RetornarDatos(kConsulta, {QStringLiteral("CANT_DECIMALES")});
  if (decimales.Abierto() && decimales.Vacio()) {
    GestorBD->EjecutarSQL(QStringLiteral("INSERT INTO Config (Clave, Valor) VALUES ('CANT_DECIMALES', '2')"));
    CantidadDecimales = 2;
  } else {
    CantidadDecimales = EnteroO(decimales.Campo(0, 0), 2);
  }
  ServicioDeMail = TextoO(Leer(QStringLiteral("SERVICIO_DE_MAIL")), QStringLiteral("NINGUNO"));
  NombreComercial = TextoO(Leer(QStringLiteral("NOMBRE_COMERCIAL")), {});
  LeyendaComercial = TextoO(Leer(QStringLiteral("LEYENDA_COMERCIAL")), {});
  FormatoFactura = TextoO(Leer(QStringLiteral("FORMATO_FACTURA")), QStringLiteral("CALIBRI1"));
  const Valor cotizacion = Leer(QStringLiteral("COTIZACION_DOLAR"));
  CotizacionDolar = cotizacion.EsNulo() ? Moneda() : Regional::LeerMoneda(cotizacion.Texto()).value_or(Moneda());
  TamanoCarta = EnteroO(Leer(QStringLiteral("TAMAÑO_CARTA")), 0);
  const Valor imprimir = Leer(QStringLiteral("IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE"));
  const auto n = Regional::LeerNumero(imprimir.Texto());
  ImprimirAutomaticamente = (!n || *n == 0) ? 0 : -1;
  ImpresoraFacturas = TextoO(Leer(QStringLiteral("IMPRESORA_FACTURAS")), {});
  ImpresoraNotasDeVenta = TextoO(Leer(QStringLiteral("IMPRESORA_NOTAS_DE_VENTA")), {});
  CarpetaComprobantes = TextoO(Leer(QStringLiteral("PATH_COMPROBANTES_PDF")), {});
  GestorBD->CerrarConexion();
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
  const QString valor = LeerConfig(QStringLiteral("TIMBRADO_DE_PRUEBA")).trimmed();
  return valor == QStringLiteral("-1") || valor == QStringLiteral("1");
}

QString LeerWebDistribuidor() {
  const QString web = LeerConfig(QStringLiteral("WEB_DISTRIBUIDOR")).trimmed();
  return web.isEmpty() ? QStringLiteral("https://www.example.com/") : web;
}
