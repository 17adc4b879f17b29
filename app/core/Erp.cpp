/*
 * Answers small questions for invoicing: series and last numbers, credit note and yearly totals,
 * amount limits, and checks on texts and paths. The database readers each run one query for a
 * single value through PrimerCampo or UltimoFolio, which open and close the connection themselves.
 * The text functions work on their argument alone.
 */
#include "core/Erp.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"

#include <cmath>

namespace {

// The first field of the first row of a query; Null when there is no row.
Valor PrimerCampo(const QString& sentencia, const Parametros& parametros = {}) {
  // Declared outside the block so that its rows can still be read once the connection has closed.
  Recordset r;
  {
    Conexion c(*GestorBD);
    if (!c.Abierta()) return {};
    r = GestorBD->RetornarDatos(sentencia, parametros);
  }
  return r.Vacio() ? Valor() : r.Campo(0, 0);
}

} // namespace

QString LeerSerieNotaDeVenta() { return PrimerCampo(QStringLiteral("SELECT SerieNotaDeVenta FROM Folios")).Texto(); }
QString LeerSerieFactura() { return PrimerCampo(QStringLiteral("SELECT SerieFactura FROM Folios")).Texto(); }

namespace {
qint32 UltimoFolio(const QString& sentencia) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    if (!c.Abierta()) return -1;
    r = GestorBD->RetornarDatos(sentencia);
  }
  // -1 means no connection or no row, which keeps it apart from a stored 0.
  return r.Vacio() ? -1 : static_cast<qint32>(r.Campo(0, 0).Entero());
}
} // namespace

qint32 LeerUltimoFolioNotaDeVenta() { return UltimoFolio(QStringLiteral("SELECT UltimoFolioNotaDeVenta From Folios")); }
qint32 LeerUltimoFolioFactura() { return UltimoFolio(QStringLiteral("SELECT UltimoFolioFactura From Folios")); }

// Sum over no rows still returns one row, holding Null, so a sale without active credit notes
// gives zero.
Moneda TotalNotasDeCredito(qint32 idVenta) {
  return PrimerCampo(QStringLiteral("SELECT Sum(Total) FROM Notas_de_Creditos WHERE Id_Venta = ? AND Status = 'ACTIVO'"),
                     {static_cast<qint64>(idVenta)})
      .Importe();
}

Moneda LeerMaximoFacturacionAnual() {
  return PrimerCampo(QStringLiteral("SELECT MaximoFacturacionAnual FROM Empresa ORDER BY Id LIMIT 1")).Importe();
}

// With a year ending 2023-12-31 the upper bound is the text '2024-01-01', so a sale at '2023-12-31
// 18:00:00' counts.
Moneda FacturadoEnAnioFiscal() {
  // Dates are stored with their time: the last day counts up to its last second.
  return PrimerCampo(QStringLiteral(
                         "SELECT sum(v.Total) FROM Ventas v, (SELECT InicioAnioFiscal AS i, FinAnioFiscal AS f "
                         "FROM Empresa ORDER BY Id LIMIT 1) e "
                         "WHERE v.Fecha >= date(e.i) AND v.Fecha < date(e.f, '+1 day') "
                         "AND v.Comprobante = 'FACTURA' AND v.Status = 'ACTIVO'"))
      .Importe();
}

bool ExcedeMaximoPorFactura(Moneda importe) {
  const Valor v = PrimerCampo(QStringLiteral("SELECT MaximoPorFactura FROM Empresa ORDER BY Id LIMIT 1"));
  if (v.EsNulo()) return false;
  const Moneda limite = v.Importe();
  // A zero limit means no cap, and an amount equal to the limit passes: with 2000, only 2000.01
  // and above shows the box.
  if (limite == Moneda() || !(limite < importe)) return false;
  MsgInformacion(QStringLiteral("El monto maximo permitido para facturar es de ") + Regional::FormatoMoneda(limite, 2),
                 TituloSistema);
  return true;
}

QString CertificadoEnCadenaOriginal(const QString& cadena, bool conSerie) {
  // In "||a|b|c|d|e|f|" the sixth bar opens "e" and the seventh "f".
  const int barras = conSerie ? 7 : 6;
  int cuenta = 0;
  QString campo;
  for (QChar c : cadena) {
    if (c == u'|') ++cuenta;
    if (cuenta > barras) break;
    if (cuenta == barras) campo += c;
  }
  // The collected text begins with its own opening bar, which is dropped here.
  return campo.isEmpty() ? QString() : campo.mid(1);
}

bool ValidarFechaRFC(const QString& rfc) {
  QString copia = rfc.trimmed();
  // A legal person's RFC is one character shorter: its date then stands where a person's does.
  if (copia.size() == 12) copia.prepend(u' ');
  // Year, month and day are read at positions 4, 6 and 8: "ABC991231XY1", padded to 13, gives 99,
  // 12 and 31.
  double partes[3];
  for (int i = 0; i < 3; ++i) {
    const auto n = Regional::LeerNumero(copia.mid(4 + 2 * i, 2));
    if (!n) return false;
    partes[i] = std::floor(*n);
  }
  return partes[1] <= 12 && partes[2] <= 31;
}

bool ExisteRuta(const QString& ruta) { return ExisteArchivo(ruta); }

bool ExisteCarpetaPDF() { return ExisteRuta(CarpetaComprobantes); }
