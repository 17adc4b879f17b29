#pragma once
// The rule of the short pieces of the totals shown with three to six decimals, worked out here from
// the texts the sales search shows: each listed sale's distinct pieces of one and two characters of
// its four texts, with the decimals whose text holds each (bit 1 << d), and how many sales hold each
// piece with each number of decimals.
#include <QMap>
#include <QString>
#include <QStringList>

// The listed sales whose total is a whole number or missing, each as "Id|text with 3|4|5|6".
inline const char* kTextosDeTotales =
    "SELECT Ventas.Id, printf('%.3f', Total / 10000.0), printf('%.4f', Total / 10000.0), printf('%.5f', Total / "
    "10000.0), printf('%.6f', Total / 10000.0) FROM Ventas INNER JOIN Clientes ON Ventas.Id_Cliente = Clientes.Id "
    "WHERE typeof(Total) IN ('integer', 'null')";

struct PiezasDeTotales {
  QStringList piezas;   // piece|sale|mask, sorted
  QStringList conteos;  // decimals|piece|sales, sorted
};

inline PiezasDeTotales PiezasDeLaRegla(const QStringList& textos) {
  QMap<QString, int> mascaras;
  for (const QString& fila : textos) {
    const QStringList c = fila.split(u'|');
    for (int d = 3; d <= 6; ++d) {
      const QString& t = c.at(d - 2);
      for (int k = 0; k < t.size(); ++k)
        for (int n = 1; n <= 2 && k + n <= t.size(); ++n) mascaras[t.mid(k, n) + u'|' + c.at(0)] |= 1 << d;
    }
  }
  PiezasDeTotales r;
  QMap<QString, int> cuentas;
  for (auto it = mascaras.cbegin(); it != mascaras.cend(); ++it) {
    r.piezas << it.key() + u'|' + QString::number(it.value());
    for (int d = 3; d <= 6; ++d)
      if (it.value() & (1 << d)) ++cuentas[QString::number(d) + u'|' + it.key().section(u'|', 0, 0)];
  }
  for (auto it = cuentas.cbegin(); it != cuentas.cend(); ++it) r.conteos << it.key() + u'|' + QString::number(it.value());
  r.piezas.sort();
  r.conteos.sort();
  return r;
}
