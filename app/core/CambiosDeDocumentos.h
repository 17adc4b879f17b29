#pragma once
// The program-wide notice that a stored document changed, so that a window showing it reads it
// again instead of showing what it held when it opened.
#include <QObject>
#include <QString>

class CambiosDeDocumentos : public QObject {
  Q_OBJECT
public:
  static CambiosDeDocumentos& Instancia();

  // The tables whose rows are documents: sales (invoices), payment receipts and credit notes.
  // Documento gives the table's number (-1 for any other table); Tabla its name.
  static int Documento(const char* tabla);
  static QString Tabla(int documento);

  // Sends Cambio at the next turn of the event loop: the writer has finished (its transaction
  // committed, its messages shown or queued) before any window reads the row again.
  void Avisar(const QString& tabla, qint64 id);

signals:
  // A row of `tabla` (by its Id) was written or deleted and the change is committed. Id 0: more
  // rows of the table than are told one by one (an import), any of them may have changed.
  void Cambio(const QString& tabla, qint64 id);
};
