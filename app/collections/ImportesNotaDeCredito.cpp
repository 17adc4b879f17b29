#include "collections/ImportesNotaDeCredito.h"

#include "core/ManejadorBD.h"
#include "records/Ventas.h"

namespace NotasDeCredito {

namespace {

using i128 = __int128;

// a / b rounded to the nearest integer, halves to even (b > 0, a >= 0).
i128 DivisionAlPar(i128 a, i128 b) {
  i128 q = a / b;
  const i128 r2 = (a % b) * 2;
  if (r2 > b || (r2 == b && (q % 2) != 0)) ++q;
  return q;
}

i128 Piso(i128 a, i128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
i128 Techo(i128 a, i128 b) { return -Piso(-a, b); }

constexpr i128 kMillon = 1000000;  // a rate of R ten-thousandths of a percent is R / 10^6

// Whether `ivaCentavos` lies within the limits of `baseCentavos` at the rate.
bool IvaEnLimites(i128 baseCentavos, i128 ivaCentavos, i128 tasa) {
  // (base ∓ 0.005) × rate in cents, floored and ceiled: ((2·base ∓ 1) × R) / (2·10^6).
  const i128 inferior = Piso((2 * baseCentavos - 1) * tasa, 2 * kMillon);
  const i128 superior = Techo((2 * baseCentavos + 1) * tasa, 2 * kMillon);
  return ivaCentavos >= inferior && ivaCentavos <= superior;
}

Moneda Centavos(i128 c) { return Moneda::DesdeDiezmilesimos(static_cast<qint64>(c * 100)); }

} // namespace

std::optional<Importes> DividirTotal(Moneda total, Moneda alicuota) {
  if (total < Moneda() || alicuota < Moneda()) return std::nullopt;
  if (total.Diezmilesimos() % 100 != 0) return std::nullopt;
  const i128 t = total.Diezmilesimos() / 100;  // cents
  const i128 tasa = alicuota.Diezmilesimos();  // ten-thousandths of a percent
  const i128 base = DivisionAlPar(t * kMillon, kMillon + tasa);
  for (const i128 b : {base, base - 1, base + 1}) {
    if (b < 0 || b > t) continue;
    if (IvaEnLimites(b, t - b, tasa)) return Importes{Centavos(b), Centavos(t - b)};
  }
  return std::nullopt;
}

namespace {

Moneda Suma(const QString& sql, qint32 idVenta, const QString& a, const QString& b) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(sql, {static_cast<qint64>(idVenta), a, b});
  return r.Filas() > 0 ? r.Campo(0, 0).Importe() : Moneda();
}

const QString kSumaPorEstado = QStringLiteral(
    "SELECT COALESCE(SUM(Total), 0) FROM Notas_de_Creditos WHERE Id_Venta = ? AND Status IN (?, ?)");

} // namespace

Moneda TotalNotasActivas(qint32 idVenta) {
  return Suma(kSumaPorEstado, idVenta, QString::fromLatin1(kActivo), QString::fromLatin1(kActivo));
}

Moneda SaldoParaNotas(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return Moneda();
  // Receipts still being stamped hold their amounts too: a payment and a note at once never
  // take more than the balance.
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT COALESCE(SUM(ImpPagado), 0) FROM Recibos WHERE Id_Factura = ? AND status = 'ACTIVO' AND "
                     "COALESCE(UUID, '') = ''"),
      {static_cast<qint64>(idVenta)});
  const Moneda recibosEnCurso = r.Filas() > 0 ? r.Campo(0, 0).Importe() : Moneda();
  return v.Saldo() - recibosEnCurso -
         Suma(kSumaPorEstado, idVenta, QString::fromLatin1(kActivo), QString::fromLatin1(kPendiente));
}

MonedaCFDI MonedaDeFactura(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return {QString(), Moneda(), QStringLiteral("No existe la factura.")};
  return MonedaDeVenta(v.moneda(), v.cotizacion());
}

} // namespace NotasDeCredito
