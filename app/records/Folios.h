#pragma once
#include "core/EntidadBD.h"
#include "core/ManejadorBD.h"

#include <array>
#include <optional>

#define QUENTA_COLUMNAS_FOLIOS(X)                                                                    \
  X(UltimoFolioFactura, UltimoFolioFactura, Entero)                                                  \
  X(UltimoFolioNotaDeVenta, UltimoFolioNotaDeVenta, Entero)                                          \
  X(SerieFactura, SerieFactura, Texto)                                                               \
  X(SerieNotaDeVenta, SerieNotaDeVenta, Texto)                                                       \
  X(Archivo_Cer, Archivo_Cer, Texto)                                                                 \
  X(Archivo_Key, Archivo_Key, Texto)                                                                 \
  X(clave, ClaveGuardada, Texto)                                                                     \
  X(UltimoFolioComplementoPago, UltimoFolioComplementoPago, Entero)                                  \
  X(UltimoFolioNotaCredito, UltimoFolioNotaCredito, Entero)                                          \
  X(SerieComplementoPago, SerieComplementoPago, Texto)                                               \
  X(SerieNotaCredito, SerieNotaCredito, Texto)

// The numbering row (table Folios, Id 1): series and last folio of invoices, sales notes,
// payment receipts and credit notes, the certificate and key files and the key's password.
//
// Counters move only by one statement on one column (Incrementar, Devolver), never by a whole
// row written back: Grabar writes the texts only while the row still holds the texts loaded
// (another user's series, files or password are never written over: the data layer's box, and
// FilaPerdida), and a counter only when this object changed it, and then only if the stored
// value is still the one loaded and the new value is not below the last folio issued in its
// series (else nothing is written).
//
// The key password (Clave) is kept as typed, encrypted at rest with the per-user key file
// (column clave holds "AES256GCM:..."); it is never shown or logged. The table has no code
// column: obtenerId gives -1 and getExisteCodigo false.
class Folios : public EntidadBD {
  QUENTA_TABLA("Folios", nullptr, QUENTA_COLUMNAS_FOLIOS)

  Folios();

  // The key password in clear; the empty text when none is stored or it cannot be decrypted
  // (key file missing or changed). The row's copy is tried first, then the other copies
  // (CopiasClaveLlave): each account or computer that entered the password keeps one under its
  // own key file.
  QString Clave() const;
  // A password is stored, encrypted, but no copy opens with this account's key file: it was
  // saved on another account or computer and must be entered here once.
  bool ClaveDeOtraCuenta() const;
  // Encrypts and keeps the password (apostrophes included); Grabar stores it. Entered where no
  // copy could be read, it is added as this account's copy and the others stay; a changed
  // password replaces the row's copy and drops the others (they hold the old one); the same
  // password changes nothing; the empty text removes every copy. False, nothing changed, when it
  // cannot be encrypted.
  bool setClave(const QString& clave);
  // A password that row 1 keeps in clear (written by a tool, or before encryption) encrypted and
  // saved now. True when nothing is left in clear.
  static bool ProtegerClaveGuardada();

  // The certificate and key files stamping uses: the row's file when it can be read here, else
  // this account's own copy of the same name in its private store (CarpetaCertificados) when that
  // can be read; else the row's path as it stands (for the message that names it). The row keeps
  // the saving account's paths: another account or computer uses its own copies.
  QString RutaCer() const { return RutaUsable(Archivo_Cer()); }
  QString RutaKey() const { return RutaUsable(Archivo_Key()); }
  static QString RutaUsable(const QString& rutaDeLaFila);
  // The certificate or the key is a copy in the private store of another account or computer
  // (or of a data folder restored elsewhere) that cannot be read here, and this account has no
  // copy of it: the files must be chosen once on this account.
  bool ArchivosDeOtraCuenta() const;
  // The private store of this account's copies: "certificados" in the per-user data folder.
  static QString CarpetaCertificados();

  enum class Contador { Factura, NotaDeVenta, ComplementoPago, NotaCredito };
  // Raises the counter of row 1 by one in one statement and gives the new last folio, the folio
  // to use. Nothing (after the error box) when it failed or there is no row 1.
  static std::optional<qint32> Incrementar(Contador contador, ManejadorBD& bd = *GestorBD);
  // Gives back the folio taken by Incrementar after a failed issue: lowers the counter by one
  // only while `folio` is still the last one given, so no counter goes below an issued folio.
  // True when it was lowered.
  static bool Devolver(Contador contador, qint32 folio, ManejadorBD& bd = *GestorBD);
  // The statement of Incrementar (one UPDATE ... RETURNING on row 1).
  static QString SentenciaIncrementar(Contador contador);
  // The highest folio of `serie` (blanks trimmed) already issued for the counter's kind of
  // document, or reserved by a stamping attempt not given back; 0 when there is none. A counter
  // never goes below it: the next folio would collide with a document that exists.
  static qint64 UltimoEmitido(Contador contador, const QString& serie, ManejadorBD& bd = *GestorBD);
  // The series that goes with a counter in this object.
  QString SerieDe(Contador contador) const;
  // The counter's value in this object and as loaded.
  qint32 ValorContador(Contador contador) const;
  qint32 ContadorCargado(Contador contador) const;

  bool Grabar() override;
  bool Cargar(qint32 id) override;

protected:
  QString LimpiarTexto(int columna, const QString& texto) const override;

private:
  static const char* Columna(Contador contador);
  static constexpr std::array<int, 4> kContadores{cUltimoFolioFactura, cUltimoFolioNotaDeVenta,
                                                   cUltimoFolioComplementoPago, cUltimoFolioNotaCredito};
  // The counters as loaded, to tell what this object changed.
  std::array<qint32, 4> cargados_{};
  // What setClave left for Grabar to do with the other copies.
  enum class Copias { SinCambio, Agregar, Reemplazar };
  Copias copias_ = Copias::SinCambio;
  QString copiaNueva_;
};

// The per-user key file that encrypts stored secrets (shared with the library's settings).
QString RutaLlaveDeSecretos();
