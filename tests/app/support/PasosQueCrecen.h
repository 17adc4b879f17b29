#pragma once
// Whether an action's statements cost more on a larger file: the same action run on two files, one
// with five times the documents of the other, each statement's SQLite steps (SentenciasSqlite)
// compared. A statement that returns the same rows from an index costs about the same on both; one
// that walks the documents costs about five times as much.
#include "support/SentenciasSqlite.h"

#include <QStringList>
#include <algorithm>
#include <map>

using PasosDeSentencias = std::map<QString, qint64>;

// The statements of `grande` (the larger file) whose steps exceed twice theirs on the smaller file
// and `margen` more (a statement run on the larger file only counts from 0), each with both
// counts; the statements that begin with one of `exentas` (each with its reason in the caller) are
// left out. SQLite's own reading of its schema and statistics is no statement of the action.
inline QStringList QueCrecen(const PasosDeSentencias& chico, const PasosDeSentencias& grande, const QStringList& exentas = {},
                             qint64 margen = 500) {
  QStringList r;
  for (const auto& [sql, n] : grande) {
    if (sql.contains(QStringLiteral("sqlite_")) ||
        std::any_of(exentas.begin(), exentas.end(), [&](const QString& e) { return sql.startsWith(e); }))
      continue;
    const auto c = chico.find(sql);
    const qint64 antes = c == chico.end() ? 0 : c->second;
    if (n > 2 * antes + margen) r << QStringLiteral("%1 -> %2 pasos: %3").arg(antes).arg(n).arg(sql);
  }
  return r;
}

// The statements of `grande` (five times the documents of `chico`) whose steps exceed theirs on
// `chico` by more than a tenth and 300: a statement that reads an index for the rows it returns
// stays within that. Each with both counts and its first 300 characters.
inline QStringList CrecenMasDeUnDecimo(const PasosDeSentencias& chico, const PasosDeSentencias& grande) {
  QStringList r;
  for (const auto& [sql, pasos] : grande) {
    const auto antes = chico.find(sql);
    const qint64 base = antes == chico.end() ? 0 : antes->second;
    if (pasos > base + std::max<qint64>(300, base / 10))
      r << QStringLiteral("%1 pasos con mil, %2 con cinco mil: %3").arg(base).arg(pasos).arg(sql.left(300));
  }
  return r;
}
