/*
 * Reads and saves the general settings kept as rows of the Config table, and converts typed
 * numbers to and from their stored text. A window calls LeerTodos, keeps the result while the user
 * edits, and hands it back to Grabar, which uses it to detect changes made by others in the
 * meantime. Array positions tie the keys, the values read and the values to write together, with
 * the test-service key in the last slot. NumeroPlano and Decimales prepare text for Valores;
 * Grabar itself does not validate it.
 */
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
  // A missing row keeps the defaults: `existe` false and `nulo` true, so code that looks only at
  // `nulo` treats it like a stored Null.
  if (r.Vacio()) return v;
  v.existe = true;
  v.valor = r.Campo(0, 0);
  v.nulo = v.valor.EsNulo();
  v.texto = v.valor.Texto();
  return v;
}

Leidos LeerTodos() {
  Leidos l;
  // The keys are decoded as UTF-8 because "TAMAÑO_CARTA" is not ASCII; a Latin-1 reading would
  // look for another key.
  for (size_t i = 0; i < kClaves.size(); ++i) l[i] = Leer(QString::fromUtf8(kClaves[i]));
  l[kClaves.size()] = Leer(QString::fromLatin1(kClavePrueba));
  return l;
}

// Any other text gives false, and so does a missing or Null value when its text is empty.
bool EsPrueba(const ValorGuardado& v) {
  const QString valor = v.texto.trimmed();
  return valor == QStringLiteral("-1") || valor == QStringLiteral("1");
}

Resultado Grabar(const Valores& v, const Leidos& leidos) {
  // Matched to kClaves by position alone: a key added, removed or moved there needs the same
  // change here and in the size 13. Booleans are stored as "-1" and "0".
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
  bool cambiado = false;
  // The key's write, only while it holds what was read (as the record windows compare). A value
  // unchanged is not written: its row is only checked, and keeps its stored bytes.
  const auto escribir = [&cambiado](Transaccion& t, const QString& clave, const Valor& nuevo, const ValorGuardado& g) {
    // Parameters are pushed in the order of the placeholders: the new value if there is one, then
    // the key, then the value expected in the row.
    Parametros p;
    QString sql = QStringLiteral("UPDATE Config SET Valor = ");
    if (g.valor.SinCambio(nuevo)) {
      // Setting the column to itself still makes the statement look for the row, so a change by
      // another user is noticed even for a setting this user left alone.
      sql += QStringLiteral("Valor");
    } else {
      sql += QStringLiteral("?");
      p.push_back(nuevo);
    }
    sql += QStringLiteral(" WHERE Clave = ?");
    p.push_back(clave);
    sql += QStringLiteral(" AND ") + CondicionComoSeGuardo(QLatin1String("Valor"));
    p.push_back(g.valor);
    return t.EjecutarEnFila(sql, p, &cambiado);
  };
  {
    Transaccion t(*GestorBD);
    if (!t.Activa()) return Resultado::Fallo;
    // Each key only as it was read; one that reaches no row ends the save with the data layer's
    // box, and the transaction writes nothing.
    for (size_t i = 0; i < kClaves.size(); ++i) {
      if (!leidos[i].existe) continue;
      // Returning here leaves the block before Confirmar, so keys already updated in this loop are
      // not kept. `cambiado` tells a row changed by someone else from a failed statement.
      if (!escribir(t, QString::fromUtf8(kClaves[i]), valores[i], leidos[i]))
        return cambiado ? Resultado::Cambiado : Resultado::Fallo;
    }
    const ValorGuardado& prueba = leidos[kClaves.size()];
    const Valor modo = v.timbradoDePrueba ? QStringLiteral("-1") : QStringLiteral("0");
    const bool escrito =
        prueba.existe
            ? escribir(t, QString::fromLatin1(kClavePrueba), modo, prueba)
            // Missing when read: created now, unless another user created it meanwhile.
            : t.EjecutarEnFila(QStringLiteral("INSERT INTO Config (Clave, Valor) VALUES (?, ?) ON CONFLICT (Clave) "
                                              "DO NOTHING"),
                               {QString::fromLatin1(kClavePrueba), modo}, &cambiado);
    if (!escrito) return cambiado ? Resultado::Cambiado : Resultado::Fallo;
    if (!t.Confirmar()) return Resultado::Fallo;
  }
  return Resultado::Grabado;
}

std::optional<QString> NumeroPlano(const QString& texto, double minimo, double maximo) {
  const std::optional<Moneda> m = Regional::LeerMoneda(texto.trimmed());
  if (!m) return std::nullopt;
  const double d = m->ADouble();
  // NaN would pass both range comparisons, hence the isfinite test. The double serves only for the
  // range; the text returned comes from the Moneda itself.
  if (!std::isfinite(d) || d < minimo || d > maximo) return std::nullopt;
  return m->TextoPlano();
}

std::optional<QString> Decimales(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return QStringLiteral("2");
  const std::optional<double> n = Regional::LeerNumero(t);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  // Rounds down before limiting: "3.9" gives "3", "1.5" gives "2" and "9" gives "6". Limiting
  // first also keeps the cast to int within range.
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
