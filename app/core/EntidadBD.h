#pragma once
#include "core/Moneda.h"
#include "core/Recordset.h"
#include "core/Valor.h"

#include <QDateTime>
#include <QString>
#include <type_traits>
#include <vector>

class Transaccion;

// The record-class base of every table class: an object holds one row of its table.
//
// A table class lists its columns once, in the table's order, the Id column excluded, and
// QUENTA_TABLA derives from that one list the column enum, the table description and the typed
// getters and setters (see the end of this file); every statement and every bound value comes
// from that description. Columns left out of it (the blob columns, written through
// ManejadorBD::GrabarBlob) are neither loaded nor written here. The contract test checks every
// record class's list against the template database's columns (names, order, types).
//
// Operations open and close GestorBD's connection themselves, so inside a caller's open
// transaction they take part in it. Text setters replace the apostrophe "'" by "´".
class EntidadBD {
public:
  enum class Tipo {
    Texto,   // TEXT
    Entero,  // INTEGER, 32-bit
    Bandera, // INTEGER, -1 yes / 0 no
    Importe, // INTEGER ten-thousandths (Moneda)
    Real,    // REAL
    Fecha,   // TEXT "YYYY-MM-DD HH:MM:SS"
    Hash,    // TEXT, the salted hash of a password: the setter stores the hash of the text given
  };
  // The C++ type of a column kind's getter and setter.
  template <Tipo T>
  using ValorDe = std::conditional_t<
      T == Tipo::Texto || T == Tipo::Hash, QString,
      std::conditional_t<T == Tipo::Fecha, QDateTime,
                         std::conditional_t<T == Tipo::Importe, Moneda,
                                            std::conditional_t<T == Tipo::Real, double, qint32>>>>;
  struct Columna {
    const char* nombre;
    Tipo tipo;
  };
  struct Tabla {
    const char* nombre;
    // The business key searched by obtenerId and getExisteCodigo; nullptr for a table without
    // one (obtenerId then gives -1 and getExisteCodigo false).
    const char* columnaCodigo;
    std::vector<Columna> columnas;
  };

  virtual ~EntidadBD() = default;

  // The row key; 0 while the object holds no stored row.
  qint32 Id() const { return id_; }

  // UPDATE of row Id, or INSERT of a new row that the object then holds.
  // The UPDATE reaches the row only while it still holds what this object read (or last wrote)
  // and the class's own condition holds (CondicionDeEscritura): another user's change since is
  // never written over. False (nothing changed in the object) when the statement failed, when the
  // UPDATE reached no row (another user deleted or changed it: FilaPerdida, told in one box), or
  // when another row took the object's code meanwhile (CodigoUnico; told in one box naming it).
  // Inside a caller's transaction the object takes what it wrote as read at once: a caller whose
  // transaction then rolls back puts the object back as it was.
  virtual bool Grabar();
  // INSERT of the object's values as a new row, which the object then holds (its Id set, its
  // values taken as read), without reading the row back: for copies of many rows. False when the
  // statement failed.
  bool Insertar();
  // Whether every column holds what was read from (or last written to) the row: a save would
  // write nothing. False while the object holds no stored row.
  bool SinCambios() const;
  // Loads row `id`; false (the object unchanged) when there is no such row.
  virtual bool Cargar(qint32 id);
  // Id of a row whose code column equals `codigo` (letter case as the column compares); -1 if none.
  // `codigo` is cleaned first by the class's text rule, as the code column's setter stores it.
  qint32 obtenerId(const QString& codigo);
  // Deletes row `id` (-1: the object's own) in its own transaction, then moves to the previous
  // row, else the next, else empties the object. The object's own row is deleted only while it
  // still holds what the object read and CondicionDeEscritura holds. False (nothing deleted, the
  // object unchanged) when the delete guard refused or the deletion failed, a DELETE that reached
  // no row included (FilaPerdida). Never call it inside a transaction.
  virtual bool Borrar(qint32 id = -1);
  // Whether the last Grabar or Borrar failed because its row was no longer stored as the object
  // read it: another user deleted or changed it meanwhile (the box has been shown). A window then
  // shows what is stored. A code another user took is not a lost row: the window keeps what was
  // typed.
  bool FilaPerdida() const { return filaPerdida_; }
  // Whether row Id still holds every column as this object read it (or last wrote it), compared
  // as a save's condition compares them (the class's own condition left out): what an act on
  // what a window shows checks inside the transaction that acts. False when the row is gone or
  // changed, or the read failed. The columns `salvo` are left out: the ones the act's own earlier
  // steps write.
  bool ComoSeLeyo(const std::vector<int>& salvo = {}) const;
  // Whether a row other than `id` has the code `codigo` (id 0 tests every row); `codigo` cleaned
  // as obtenerId cleans it.
  bool getExisteCodigo(qint32 id, const QString& codigo);
  // Navigation in Id order; false (the object unchanged) when there is no such row.
  bool CargarPrimero();
  bool CargarUltimo();
  bool CargarSiguiente();
  bool CargarAnterior();
  // Whether the last Cargar or move failed because its read did (another program holding the
  // file, a damaged page): the data layer has told the fault in its box, and the row may well
  // exist. A window then says nothing of missing rows.
  bool LecturaFallida() const { return lecturaFallida_; }

  const Tabla& Descripcion() const { return *tabla_; }

protected:
  // `tabla` must outlive the object (a static of the table class).
  explicit EntidadBD(const Tabla& tabla);
  EntidadBD(const EntidadBD&) = default;
  EntidadBD& operator=(const EntidadBD&) = default;

  QString Texto(int columna) const { return valores_[Indice(columna)].Texto(); }
  qint32 Entero(int columna) const { return static_cast<qint32>(valores_[Indice(columna)].Entero()); }
  Moneda Importe(int columna) const { return valores_[Indice(columna)].Importe(); }
  double Real(int columna) const { return valores_[Indice(columna)].Real(); }
  QDateTime Fecha(int columna) const;
  const Valor& Campo(int columna) const { return valores_[Indice(columna)]; }
  // The column as last read from or written to the row; nullptr while the object holds no
  // stored row.
  const Valor* Leido(int columna) const { return Indice(columna) < leidos_.size() ? &leidos_[Indice(columna)] : nullptr; }
  // Whether the column holds what was read from the row (Valor::SinCambio): a save leaves it as
  // stored. False while the object holds no stored row.
  bool SinCambio(int columna) const;
  // Loads the object from row `fila` of a "SELECT *" of its table (Null defaults applied).
  void CargarFila(const Recordset& r, int fila);
  // INSERTs the object's values as a new row without loading it back; the new Id, 0 when the
  // statement failed. The object is not changed.
  qint32 InsertarFila();
  // Gives the object back the key it held before a change that was rolled back.
  void RestaurarId(qint32 id) { id_ = id; }
  // For a class that puts back its values after a failed save: what that save found.
  void AnotarFilaPerdida(bool perdida) { filaPerdida_ = perdida; }

  void PonerTexto(int columna, const QString& v) { valores_[Indice(columna)] = LimpiarTexto(columna, v); }
  void PonerEntero(int columna, qint32 v) { valores_[Indice(columna)] = Valor(static_cast<qint64>(v)); }
  void PonerImporte(int columna, Moneda v) { valores_[Indice(columna)] = Valor(v); }
  void PonerReal(int columna, double v) { valores_[Indice(columna)] = Valor(v); }
  void PonerFecha(int columna, const QDateTime& v);
  // Stores a value exactly as given (no cleaning).
  void PonerCampo(int columna, const Valor& v) { valores_[Indice(columna)] = v; }
  // Stores the salted hash of `clave` (after the text cleaning of the column).
  void PonerHash(int columna, const QString& clave);

  // The typed access that QUENTA_TABLA's getters and setters use.
  template <Tipo T>
  ValorDe<T> Leer(int columna) const {
    if constexpr (T == Tipo::Texto || T == Tipo::Hash) return Texto(columna);
    else if constexpr (T == Tipo::Fecha) return Fecha(columna);
    else if constexpr (T == Tipo::Importe) return Importe(columna);
    else if constexpr (T == Tipo::Real) return Real(columna);
    else return Entero(columna);
  }
  template <Tipo T>
  void Poner(int columna, const ValorDe<T>& v) {
    if constexpr (T == Tipo::Texto) PonerTexto(columna, v);
    else if constexpr (T == Tipo::Hash) PonerHash(columna, v);
    else if constexpr (T == Tipo::Fecha) PonerFecha(columna, v);
    else if constexpr (T == Tipo::Importe) PonerImporte(columna, v);
    else if constexpr (T == Tipo::Real) PonerReal(columna, v);
    else PonerEntero(columna, v);
  }

  // Cleaning of every text setter; by default "'" becomes "´".
  virtual QString LimpiarTexto(int columna, const QString& texto) const;
  // Values taken for Null columns on load; by default Null stays (read as "" or 0).
  virtual void DefectosAlCargar(std::vector<Valor>& fila) const;
  // Values of an empty object; by default "" for texts, 0 for numbers, Null for dates.
  virtual std::vector<Valor> ValoresVacios() const;
  // Runs inside Borrar's transaction before the DELETE; false refuses (showing its own message).
  virtual bool PuedeBorrarse(qint32 id);
  // Whether a save refuses a code another row holds (a table whose windows keep codes unique).
  // The check runs in the saving transaction, so a code another user inserted after the window's
  // own check is still refused.
  virtual bool CodigoUnico() const { return false; }
  // A further condition of every UPDATE and DELETE of the object's row, written into the
  // statement as " AND ..." over the table's own name, with its values; empty: none.
  virtual QString CondicionDeEscritura(Parametros& parametros) const;
  // The box shown when an UPDATE or DELETE of the object's row reached none; empty: the data
  // layer's own ("Otro usuario eliminó o modificó este registro ...").
  virtual QString AvisoDeFilaCambiada() const { return {}; }

private:
  size_t Indice(int columna) const { return static_cast<size_t>(columna); }
  // The code as the code column's setter would store it.
  QString CodigoLimpio(const QString& codigo) const;
  bool CargarPorAgregado(const char* funcion, const char* comparacion);
  void Vaciar();
  // " WHERE Id = ? AND <each column> IS ? COLLATE BINARY ..." of the object's row as read, with its
  // values (CondicionComoSeGuardo), and
  // the class's own condition when `propia`.
  QString CondicionDeFila(Parametros& p, bool propia = true, const std::vector<int>& salvo = {}) const;
  // False (after the box naming it) when another row holds the code this save would store.
  bool CodigoLibre();
  // Runs an UPDATE or DELETE of the object's row in `t`; reaching no row fails with the box.
  bool EscribirFila(Transaccion& t, const QString& sentencia, const Parametros& p);

  const Tabla* tabla_; // a pointer, so records can be assigned
  qint32 id_ = 0;
  std::vector<Valor> valores_;
  // The row's columns as last read from or written to the database: what a save or delete
  // expects to find there. Empty while the object holds no stored row.
  std::vector<Valor> leidos_;
  bool filaPerdida_ = false;
  bool lecturaFallida_ = false;
};

// Declares a table class's columns from its one column list. Inside the class:
//
//   #define QUENTA_COLUMNAS_MEDIDAS(X)  X(Codigo, codigo, Texto)  X(Medida, Medida, Texto)
//   class Medidas : public EntidadBD {
//     QUENTA_TABLA("Medidas", "Codigo", QUENTA_COLUMNAS_MEDIDAS)
//     ...
//
// Each entry is X(column name, property, EntidadBD::Tipo), in the table's column order. It gives
// the enum Columna (cCodigo, cMedida, ...), TablaBD() (the description handed to EntidadBD's
// constructor) and, per column, `ValorDe<tipo> property() const` and `void setproperty(v)`.
// The macro leaves the class body in its public section.
#define QUENTA_COLUMNA_ENUM_(columna, propiedad, tipo) c##columna,
#define QUENTA_COLUMNA_DESCRIPCION_(columna, propiedad, tipo) EntidadBD::Columna{#columna, EntidadBD::Tipo::tipo},
#define QUENTA_COLUMNA_ACCESOS_(columna, propiedad, tipo)                                                         \
  EntidadBD::ValorDe<EntidadBD::Tipo::tipo> propiedad() const { return Leer<EntidadBD::Tipo::tipo>(c##columna); } \
  void set##propiedad(EntidadBD::ValorDe<EntidadBD::Tipo::tipo> v) { Poner<EntidadBD::Tipo::tipo>(c##columna, v); }
#define QUENTA_TABLA(nombre, columnaCodigo, LISTA)                                                                \
public:                                                                                                           \
  enum Columna { LISTA(QUENTA_COLUMNA_ENUM_) };                                                                   \
  static const EntidadBD::Tabla& TablaBD() {                                                                      \
    static const EntidadBD::Tabla tabla{nombre, columnaCodigo, {LISTA(QUENTA_COLUMNA_DESCRIPCION_)}};              \
    return tabla;                                                                                                 \
  }                                                                                                               \
  LISTA(QUENTA_COLUMNA_ACCESOS_)
