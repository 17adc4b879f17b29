#pragma once
#include "platform/FuenteDeDatos.h"

#include <map>

// A source database in memory, shaped as a test needs it: tables of named columns and rows.
// Names match without regard to case, as the Access reader matches them.
class FuenteFalsa : public FuenteDeDatos {
public:
  // Adds (or replaces) a table: its columns, then its rows in that order.
  void Tabla(const QString& nombre, const QStringList& columnas, std::vector<std::vector<ValorFuente>> filas = {}) {
    tablas_[nombre.toLower()] = {nombre, {columnas, std::move(filas)}};
  }
  void QuitarTabla(const QString& nombre) { tablas_.erase(nombre.toLower()); }

  QStringList Tablas() override {
    QStringList t;
    for (const auto& [clave, tabla] : tablas_) t << tabla.first;
    return t;
  }

  bool Leer(const QString& tabla, const QStringList& columnas, TablaFuente& resultado, QString& error) override {
    const auto it = tablas_.find(tabla.toLower());
    if (it == tablas_.end()) {
      error = QStringLiteral("La base de datos no tiene la tabla ") + tabla + QStringLiteral(".");
      return false;
    }
    const TablaFuente& t = it->second.second;
    if (columnas.isEmpty()) {
      resultado = t;
      return true;
    }
    std::vector<qsizetype> indices;
    for (const QString& c : columnas) {
      qsizetype i = -1;
      for (qsizetype k = 0; k < t.columnas.size() && i < 0; ++k)
        if (t.columnas[k].compare(c, Qt::CaseInsensitive) == 0) i = k;
      if (i < 0) {
        error = QStringLiteral("La tabla ") + tabla + QStringLiteral(" no tiene la columna ") + c + QStringLiteral(".");
        return false;
      }
      indices.push_back(i);
    }
    resultado = {columnas, {}};
    for (const auto& fila : t.filas) {
      std::vector<ValorFuente> f;
      for (qsizetype i : indices) f.push_back(fila[static_cast<size_t>(i)]);
      resultado.filas.push_back(std::move(f));
    }
    return true;
  }

private:
  std::map<QString, std::pair<QString, TablaFuente>> tablas_;
};

inline ValorFuente T(const char* texto) { return ValorFuente::DeTexto(QString::fromUtf8(texto)); }
inline ValorFuente N() { return ValorFuente::Nulo(); }
inline ValorFuente E(qint64 v) { return ValorFuente::DeEntero(v); }
