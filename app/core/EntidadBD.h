#pragma once
#include "core/Moneda.h"
#include "core/Valor.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The record-class base of every table class: an object holds one row of its table.
//
// A table class declares its table once (name, code column, columns in INSERT order, the Id
// column excluded) and offers typed getters and setters over the column indexes; every
// statement and every bound value comes from that declaration. Columns left out of it (the
// blob columns, written through ManejadorBD::GrabarBlob) are neither loaded nor written here.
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
  };
  struct Columna {
    const char* nombre;
    Tipo tipo;
  };
  struct Tabla {
    const char* nombre;
    const char* columnaCodigo; // the business key searched by obtenerId and getExisteCodigo
    std::vector<Columna> columnas;
  };

  virtual ~EntidadBD() = default;

  // The row key; 0 while the object holds no stored row.
  qint32 Id() const { return id_; }

  // UPDATE of row Id, or INSERT of a new row that the object then holds.
  // False (nothing changed in the object) when the statement failed.
  bool Grabar();
  // Loads row `id`; false (the object unchanged) when there is no such row.
  bool Cargar(qint32 id);
  // Id of a row whose code column equals `codigo` (letter case as the column compares); -1 if none.
  qint32 obtenerId(const QString& codigo);
  // Deletes row `id` (-1: the object's own) in its own transaction, then moves to the previous
  // row, else the next, else empties the object. False (nothing deleted, the object unchanged)
  // when the delete guard refused or the deletion failed. Never call it inside a transaction.
  bool Borrar(qint32 id = -1);
  // Whether a row other than `id` has the code `codigo` (id 0 tests every row).
  bool getExisteCodigo(qint32 id, const QString& codigo);
  // Navigation in Id order; false (the object unchanged) when there is no such row.
  bool CargarPrimero();
  bool CargarUltimo();
  bool CargarSiguiente();
  bool CargarAnterior();

  const Tabla& Descripcion() const { return tabla_; }

protected:
  // `tabla` must outlive the object (a static of the table class).
  explicit EntidadBD(const Tabla& tabla);

  QString Texto(int columna) const { return valores_[Indice(columna)].Texto(); }
  qint32 Entero(int columna) const { return static_cast<qint32>(valores_[Indice(columna)].Entero()); }
  Moneda Importe(int columna) const { return valores_[Indice(columna)].Importe(); }
  double Real(int columna) const { return valores_[Indice(columna)].Real(); }
  QDateTime Fecha(int columna) const;
  const Valor& Campo(int columna) const { return valores_[Indice(columna)]; }

  void PonerTexto(int columna, const QString& v) { valores_[Indice(columna)] = LimpiarTexto(columna, v); }
  void PonerEntero(int columna, qint32 v) { valores_[Indice(columna)] = Valor(static_cast<qint64>(v)); }
  void PonerImporte(int columna, Moneda v) { valores_[Indice(columna)] = Valor(v); }
  void PonerReal(int columna, double v) { valores_[Indice(columna)] = Valor(v); }
  void PonerFecha(int columna, const QDateTime& v);
  // Stores a value exactly as given (no cleaning).
  void PonerCampo(int columna, const Valor& v) { valores_[Indice(columna)] = v; }

  // Cleaning of every text setter; by default "'" becomes "´".
  virtual QString LimpiarTexto(int columna, const QString& texto) const;
  // Values taken for Null columns on load; by default Null stays (read as "" or 0).
  virtual void DefectosAlCargar(std::vector<Valor>& fila) const;
  // Values of an empty object; by default "" for texts, 0 for numbers, Null for dates.
  virtual std::vector<Valor> ValoresVacios() const;
  // Runs inside Borrar's transaction before the DELETE; false refuses (showing its own message).
  virtual bool PuedeBorrarse(qint32 id);

private:
  size_t Indice(int columna) const { return static_cast<size_t>(columna); }
  bool CargarPorAgregado(const char* funcion, const char* comparacion);
  void Vaciar();

  const Tabla& tabla_;
  qint32 id_ = 0;
  std::vector<Valor> valores_;
};
