#include "core/Erp.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/Regional.h"

#include <cmath>

QString SqlIncrementarFolio(const QString& tipoComprobante) {
  const QString tipo = tipoComprobante.trimmed().toUpper();
  // COALESCE: a Null counter plus one would stay Null, and every document would get folio 1.
  if (tipo == QLatin1String("FACTURA"))
    return QStringLiteral("UPDATE Folios Set UltimoFolioFactura = COALESCE(UltimoFolioFactura, 0) + 1");
  if (tipo == QLatin1String("NOTA DE VENTA"))
    return QStringLiteral("UPDATE Folios Set UltimoFolioNotaDeVenta = COALESCE(UltimoFolioNotaDeVenta, 0) + 1");
  return {};
}

QString CertificadoEnCadenaOriginal(const QString& cadena, bool conSerie) {
  const int barras = conSerie ? 7 : 6;
  int cuenta = 0;
  QString campo;
  for (QChar c : cadena) {
    if (c == u'|') ++cuenta;
    if (cuenta > barras) break;
    if (cuenta == barras) campo += c;
  }
  return campo.isEmpty() ? QString() : campo.mid(1);
}

bool ValidarFechaRFC(const QString& rfc) {
  QString copia = rfc.trimmed();
  // A legal person's RFC is one character shorter: its date then stands where a person's does.
  if (copia.size() == 12) copia.prepend(u' ');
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
