#include "issuing/Timbre.h"

#include "core/ManejadorBD.h"
#include "records/Recibos.h"

namespace {

// The first column of the first row as a count; 0 when the query gave no row, nothing when it
// failed.
std::optional<qint32> Contar(const QString& sentencia, qint32 id) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    if (!c.Abierta()) return std::nullopt;
    r = GestorBD->RetornarDatos(sentencia, {static_cast<qint64>(id)});
  }
  if (!r.Abierto()) return std::nullopt;
  return r.Vacio() ? 0 : static_cast<qint32>(r.Campo(0, 0).Entero());
}

} // namespace

QString CampoCadenaOriginal(const QString& cadena, int n) {
  int barras = 0;
  QString campo;
  for (QChar c : cadena) {
    if (c == u'|') ++barras;
    if (barras == n) campo += c;
    else if (barras > n) break;
  }
  // The collected text starts with the n-th bar itself.
  return campo.mid(1);
}

QString ExtraerUUID(const QString& cadenaTimbre) { return CampoCadenaOriginal(cadenaTimbre, 3); }
QString ExtraerFechaTimbrado(const QString& cadenaTimbre) { return CampoCadenaOriginal(cadenaTimbre, 4); }
QString ExtraerNumCertificadoSAT(const QString& cadenaTimbre) { return CampoCadenaOriginal(cadenaTimbre, 7); }

QString LugarExpedicionRecibo(qint32 idRecibo) {
  Recibos r;
  if (!r.Cargar(idRecibo)) return {};
  const QString cadena = r.CadenaEmisor();
  if (cadena.trimmed().isEmpty()) return {};
  // The header's fields: version, series (when there is one), folio, date, certificate,
  // subtotal, currency, total, type, postcode.
  return CampoCadenaOriginal(cadena, r.Serie().trimmed().isEmpty() ? 10 : 11);
}

std::optional<qint32> CantidadNotasDeCreditoActivas(qint32 idVenta) {
  return Contar(QStringLiteral("SELECT Count(Notas_de_Creditos.Id) AS CuentaDeId From Notas_de_Creditos "
                               "GROUP BY Notas_de_Creditos.Id_Venta, Notas_de_Creditos.Status "
                               "HAVING ((Notas_de_Creditos.Id_Venta = ?) AND (Notas_de_Creditos.Status = 'ACTIVO'))"),
                idVenta);
}

std::optional<qint32> CantidadRecibosDeFactura(qint32 idVenta) {
  return Contar(QStringLiteral("SELECT Count(Recibos.Id) AS Cantidad_Recibos From Recibos GROUP BY Recibos.Id_Factura "
                               "HAVING (Recibos.Id_Factura = ?)"),
                idVenta);
}

std::optional<qint32> CantidadRecibos(qint32 idVenta) {
  return Contar(QStringLiteral("SELECT Count(Recibos.Id) AS Cantidad From Recibos GROUP BY Recibos.Id_Factura "
                               "HAVING (Recibos.Id_Factura = ?)"),
                idVenta);
}
