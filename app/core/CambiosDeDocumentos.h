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
  static bool EsDocumento(const char* tabla);

  // Sends Cambio at the next turn of the event loop: the writer has finished (its transaction
  // committed, its messages shown or queued) before any window reads the row again.
  void Avisar(const QString& tabla, qint64 id);

signals:
  // A row of `tabla` (by its Id) was written or deleted and the change is committed.
  void Cambio(const QString& tabla, qint64 id);
};
