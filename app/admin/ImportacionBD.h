#pragma once
#include "platform/FuenteDeDatos.h"

#include <QString>
#include <functional>

// The copies of the earlier edition's tables into the working issuer database (GestorBD):
// units, articles, customers, the numbering row and the issuer row.
//
// Each copy runs in one transaction: it is written whole or not at all, and the summary says
// which. A source row that cannot be taken as it is (a text longer than the program keeps, a
// value of the wrong type, no code) is left out and named in the summary; nothing is cut or
// turned into 0 silently. Counters never go down and never below a folio already issued.
class ImportacionBD {
public:
  explicit ImportacionBD(FuenteDeDatos& fuente) : fuente_(fuente) {}

  // Called as the copies move: the bar's maximum (the rows of the copy) and its value.
  std::function<void(int maximo)> alEmpezar;
  std::function<void(int valor)> alAvanzar;

  void ImportarUnidadesDeMedidas();
  void ImportarConceptos();
  void ImportarClientes();
  void ImportarCertificadosYFolios();
  void ImportarDatosFiscales();

  // One line per copy that ran (CR LF after each), in the order they ran, each followed by the
  // lines of what it left out.
  const QString& Resumen() const { return resumen_; }

  // The checked tables: a source that has customers, articles and the sales table.
  struct Contenido {
    bool valida = false;   // the three tables are there
    bool clientes = false; // at least one customer
    bool articulos = false;
  };
  static Contenido Examinar(FuenteDeDatos& fuente);

private:
  struct Filas;
  bool LeerTabla(const QString& tabla, const QStringList& columnas, TablaFuente& t, const QString& queSeCopia);
  void Linea(const QString& texto) { resumen_ += texto + QStringLiteral("\r\n"); }
  void Avanzar(int valor) {
    if (alAvanzar) alAvanzar(valor);
  }

  FuenteDeDatos& fuente_;
  QString resumen_;
};
