#include "admin/ConfiguracionGeneral.h"

#include "core/ManejadorBD.h"
#include "core/Moneda.h"
#include "core/Regional.h"

#include <cmath>

namespace ConfiguracionGeneral {

ValorGuardado Leer(const QString& clave) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Valor FROM Config WHERE Clave = ?"), {clave});
  ValorGuardado v;
  if (r.Vacio()) return v;
  v.existe = true;
  v.nulo = r.Campo(0, 0).EsNulo();
  v.texto = r.Campo(0, 0).Texto();
  return v;
}

bool Grabar(const Valores& v) {
  const std::array<QString, 13> valores{v.mailCobranza,
                                        v.decimales,
                                        v.impresoraFacturas,
                                        v.impresoraNotas,
                                        v.imprimirAutomaticamente ? QStringLiteral("-1") : QStringLiteral("0"),
                                        v.carpeta,
                                        v.ivaDefault,
                                        v.retencion,
                                        v.tamanoCarta ? QStringLiteral("-1") : QStringLiteral("0"),
                                        v.cotizacion,
                                        v.nombreComercial,
                                        v.leyendaComercial,
                                        v.formato};
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  for (size_t i = 0; i < kClaves.size(); ++i)
    if (!t.Ejecutar(QStringLiteral("UPDATE Config SET Valor = ? WHERE Clave = ?"),
                    {valores[i], QString::fromUtf8(kClaves[i])}))
      return false;
  if (!t.Ejecutar(QStringLiteral("INSERT INTO Config (Clave, Valor) VALUES ('TIMBRADO_DE_PRUEBA', ?) "
                                 "ON CONFLICT (Clave) DO UPDATE SET Valor = excluded.Valor"),
                  {v.timbradoDePrueba ? QStringLiteral("-1") : QStringLiteral("0")}))
    return false;
  return t.Confirmar();
}

std::optional<QString> NumeroPlano(const QString& texto, double minimo, double maximo) {
  const std::optional<Moneda> m = Regional::LeerMoneda(texto.trimmed());
  if (!m) return std::nullopt;
  const double d = m->ADouble();
  if (!std::isfinite(d) || d < minimo || d > maximo) return std::nullopt;
  return m->TextoPlano();
}

std::optional<QString> Decimales(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return QStringLiteral("2");
  const std::optional<double> n = Regional::LeerNumero(t);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  const double entero = std::floor(*n);
  if (entero > 6) return QStringLiteral("6");
  if (entero < 2) return QStringLiteral("2");
  return QString::number(static_cast<int>(entero));
}

QString CotizacionVisible(const ValorGuardado& v, int decimales) {
  const std::optional<Moneda> m = v.nulo ? std::nullopt : Regional::LeerMoneda(v.texto);
  return Regional::FormatoMoneda(m.value_or(Moneda()), decimales);
}

} // namespace ConfiguracionGeneral
