#pragma once
// The program-wide notice that a stored document changed, so that a window showing it reads it
// again instead of showing what it held when it opened.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <utility>

class QTimer;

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

  // Another program writing the same database file (a colleague's, on a shared folder) is told as
  // a change of every document table (Id 0): SQLite counts each committed write in the file's
  // header, which is looked at every few seconds from now on (an empty path: no longer).
  void VigilarArchivo(const QString& ruta);
  // Looks at the count now: a change that this program's own writes do not explain is told.
  void RevisarArchivo();
  // This program has just written the file: the count it left is its own.
  void AnotarPropio();

  // A connection of this program opened or ended a transaction. While one is open nothing is
  // handed to the windows: they would read what may still be undone, inside another's work.
  void Transaccion(const void* conexion, bool abierta);
  bool HayTransaccion() const { return !transacciones_.empty(); }

private:
  // The file's change counter (bytes 24 to 27 of its header); nothing when it cannot be read.
  std::optional<quint32> Contador() const;

  QString archivo_;
  std::optional<quint32> visto_;
  QTimer* vigilancia_ = nullptr;
  std::set<const void*> transacciones_;

signals:
  // A row of `tabla` (by its Id) was written or deleted and the change is committed. Id 0: more
  // rows of the table than are told one by one (an import), any of them may have changed.
  void Cambio(const QString& tabla, qint64 id);
};

// The notices that reach one window, gathered and handed to it together at the next turn of the
// event loop: stamping a receipt writes its sale and the receipt, and the window reads once.
// While a transaction of the program is open the handing waits for its end.
class CambiosParaVentana : public QObject {
public:
  using Cambios = std::set<std::pair<QString, qint64>>;
  // `releer` gets the (table, Id) pairs told since the last call; it lives as long as `ventana`.
  CambiosParaVentana(QObject* ventana, std::function<void(const Cambios&)> releer);

private:
  void Entregar();

  std::function<void(const Cambios&)> releer_;
  Cambios pendientes_;
  QTimer* temporizador_;
};
