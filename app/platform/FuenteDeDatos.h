#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// A value read from an outside database, with the type the source gave it.
struct ValorFuente {
  enum class Tipo { Nulo, Texto, Entero, Real, Importe, Fecha, Booleano };
  Tipo tipo = Tipo::Nulo;
  QString texto;      // Texto
  qint64 entero = 0;  // Entero; Importe in ten-thousandths; Booleano 1 / 0
  double real = 0;    // Real
  QDateTime fecha;    // Fecha (local time, as the source stored it)

  bool EsNulo() const { return tipo == Tipo::Nulo; }
  static ValorFuente Nulo() { return {}; }
  static ValorFuente DeTexto(const QString& t) {
    ValorFuente v;
    v.tipo = Tipo::Texto;
    v.texto = t;
    return v;
  }
  static ValorFuente DeEntero(qint64 e) {
    ValorFuente v;
    v.tipo = Tipo::Entero;
    v.entero = e;
    return v;
  }
  static ValorFuente DeReal(double r) {
    ValorFuente v;
    v.tipo = Tipo::Real;
    v.real = r;
    return v;
  }
  static ValorFuente DeImporte(qint64 diezmilesimos) {
    ValorFuente v;
    v.tipo = Tipo::Importe;
    v.entero = diezmilesimos;
    return v;
  }
  static ValorFuente DeFecha(const QDateTime& f) {
    ValorFuente v;
    v.tipo = Tipo::Fecha;
    v.fecha = f;
    return v;
  }
  static ValorFuente DeBooleano(bool b) {
    ValorFuente v;
    v.tipo = Tipo::Booleano;
    v.entero = b ? 1 : 0;
    return v;
  }
};

// The rows of one table as read: the columns asked for, in that order.
struct TablaFuente {
  QStringList columnas;
  std::vector<std::vector<ValorFuente>> filas;
};

// A database the program only reads (the earlier edition's data). Table and column names match
// without regard to case; nothing is ever written to the source.
class FuenteDeDatos {
public:
  virtual ~FuenteDeDatos() = default;
  // The user tables.
  virtual QStringList Tablas() = 0;
  // Every row of `tabla` with the columns `columnas` (all of the table's when empty). False, with
  // the reason in `error`, when the table or a column is missing or the rows cannot be read.
  virtual bool Leer(const QString& tabla, const QStringList& columnas, TablaFuente& resultado, QString& error) = 0;
};
