#pragma once
#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// A stored XML document read into a plain tree for the XML viewer: elements, texts, comments and
// processing instructions, with the XML declaration as a processing instruction named "xml" whose
// attributes are its pseudo-attributes (version, encoding, standalone). Text nodes of blanks only
// are left out. Nothing outside the bytes is ever read (no network, no external entities).
class DocumentoXML {
public:
  struct Nodo {
    enum class Tipo { Documento, Elemento, Texto, Comentario, Instruccion, Otro };
    Tipo tipo = Tipo::Otro;
    // "#text", "#comment", "#cdata-section", the element's qualified name, the instruction's target.
    QString nombre;
    // Text, comment and instruction contents.
    QString texto;
    // Namespace declarations and attributes in document order, or the declaration's pseudo-attributes.
    std::vector<std::pair<QString, QString>> atributos;
    std::vector<std::unique_ptr<Nodo>> hijos;
    const Nodo* padre = nullptr;
  };
  // What the parser says about a document that does not parse.
  struct Error {
    int codigo = 0;
    int linea = 0;
    int posicion = 0;
    QString razon;
  };

  // Parses `bytes`; false (the tree emptied, Falla() filled) when they are no well-formed document.
  bool Cargar(const QByteArray& bytes);
  void Vaciar() {
    raiz_.hijos.clear();
    error_ = {};
  }
  // The document node: its children are the top-level nodes, in document order.
  const Nodo& Raiz() const { return raiz_; }
  const Error& Falla() const { return error_; }

private:
  Nodo raiz_{Nodo::Tipo::Documento, QStringLiteral("#document"), {}, {}, {}, nullptr};
  Error error_;
};
