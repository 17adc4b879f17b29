/*
 * Parses XML bytes with libxml2 and copies the result into the viewer's own nodes, so the tree
 * holds no libxml memory once Cargar returns. Cargar drops the former tree and error, parses, and
 * on success puts the declaration first and has Copiar walk the rest recursively. Parser errors
 * arrive during the parse through PrimerError, which reaches error_ by the context's _private
 * pointer. The caller sees either a full tree with no error or an empty tree with one.
 */
#include "issuing/DocumentoXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace {

QString Texto(const xmlChar* t) { return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString(); }

QString NombreCalificado(const xmlChar* prefijo, const xmlChar* nombre) {
  return prefijo ? Texto(prefijo) + u':' + Texto(nombre) : Texto(nombre);
}

// xmlNodeGetContent returns a fresh copy that the caller must release with xmlFree, so it is
// converted to QString first.
QString Contenido(const xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  QString t = Texto(c);
  xmlFree(c);
  return t;
}

void Copiar(const xmlNode* primero, DocumentoXML::Nodo& destino) {
  using Tipo = DocumentoXML::Nodo::Tipo;
  for (const xmlNode* n = primero; n; n = n->next) {
    auto nodo = std::make_unique<DocumentoXML::Nodo>();
    // A plain back pointer: nodes sit behind unique_ptr, so a growing hijos vector moves the
    // pointers and not the nodes.
    nodo->padre = &destino;
    switch (n->type) {
    case XML_ELEMENT_NODE:
      nodo->tipo = Tipo::Elemento;
      nodo->nombre = NombreCalificado(n->ns ? n->ns->prefix : nullptr, n->name);
      // libxml2 keeps namespace declarations in a list apart from the attributes, so they come out
      // ahead of them.
      for (const xmlNs* ns = n->nsDef; ns; ns = ns->next)
        nodo->atributos.emplace_back(ns->prefix ? QStringLiteral("xmlns:") + Texto(ns->prefix) : QStringLiteral("xmlns"),
                                     Texto(ns->href));
      for (const xmlAttr* a = n->properties; a; a = a->next)
        nodo->atributos.emplace_back(NombreCalificado(a->ns ? a->ns->prefix : nullptr, a->name),
                                     Contenido(reinterpret_cast<const xmlNode*>(a)));
      Copiar(n->children, *nodo);
      break;
    case XML_TEXT_NODE:
      // Blanks between elements are layout, not content.
      if (xmlIsBlankNode(n)) continue;
      nodo->tipo = Tipo::Texto;
      nodo->nombre = QStringLiteral("#text");
      nodo->texto = Contenido(n);
      break;
    case XML_CDATA_SECTION_NODE:
      nodo->tipo = Tipo::Texto;
      nodo->nombre = QStringLiteral("#cdata-section");
      nodo->texto = Contenido(n);
      break;
    case XML_COMMENT_NODE:
      nodo->tipo = Tipo::Comentario;
      nodo->nombre = QStringLiteral("#comment");
      nodo->texto = Contenido(n);
      break;
    case XML_PI_NODE:
      nodo->tipo = Tipo::Instruccion;
      nodo->nombre = Texto(n->name);
      nodo->texto = Contenido(n);
      break;
    // Skips the push below too, so a DOCTYPE leaves no node in the tree.
    case XML_DTD_NODE:
      continue;
    // Entity references land here, since the parse does not substitute them: tipo stays Otro and
    // only the name is kept.
    default:
      nodo->nombre = Texto(n->name);
      break;
    }
    destino.hijos.push_back(std::move(nodo));
  }
}

// The declaration, which the DOM keeps only as document properties.
std::unique_ptr<DocumentoXML::Nodo> Declaracion(const xmlDoc* doc, DocumentoXML::Nodo& raiz) {
  auto d = std::make_unique<DocumentoXML::Nodo>();
  d->tipo = DocumentoXML::Nodo::Tipo::Instruccion;
  d->nombre = QStringLiteral("xml");
  d->padre = &raiz;
  d->atributos.emplace_back(QStringLiteral("version"), Texto(doc->version));
  if (doc->encoding) d->atributos.emplace_back(QStringLiteral("encoding"), Texto(doc->encoding));
  // libxml2 stores a negative value when standalone was not written; only a written yes or no is
  // shown.
  if (doc->standalone == 0 || doc->standalone == 1)
    d->atributos.emplace_back(QStringLiteral("standalone"), doc->standalone ? QStringLiteral("yes") : QStringLiteral("no"));
  return d;
}

// The parser goes on after an error and reports more; the first one is the one that names the
// damage, so it is the one kept (the context's private pointer holds where).
void PrimerError(void* datos, xmlErrorPtr e) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(datos);
  auto* error = ctxt ? static_cast<DocumentoXML::Error*>(ctxt->_private) : nullptr;
  // A codigo of 0 means nothing is kept yet. Warnings are below XML_ERR_ERROR and never take the
  // place. int2 carries the column.
  if (!error || !e || error->codigo != 0 || e->level < XML_ERR_ERROR) return;
  *error = {e->code, e->line, e->int2, Texto(reinterpret_cast<const xmlChar*>(e->message)).trimmed()};
}

// The bytes are checked because libxml2 fills in a version even when no declaration was written; a
// UTF-8 byte order mark may stand before it.
bool TieneDeclaracion(const QByteArray& bytes) {
  const QByteArray bom("\xEF\xBB\xBF");
  return bytes.startsWith("<?xml") || (bytes.startsWith(bom) && bytes.mid(bom.size()).startsWith("<?xml"));
}

} // namespace

bool DocumentoXML::Cargar(const QByteArray& bytes) {
  raiz_.hijos.clear();
  error_ = {};
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!ctxt) {
    error_ = {XML_ERR_NO_MEMORY, 0, 0, QStringLiteral("Memoria insuficiente")};
    return false;
  }
  // The pointer and the handler must both be set before the read, which is when errors are raised.
  ctxt->_private = &error_;
  ctxt->sax->serror = PrimerError;
  // Neither XML_PARSE_NOENT nor XML_PARSE_DTDLOAD is set: adding them could make a document pull
  // in other files.
  const int opciones = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlCtxtReadMemory(ctxt.get(), bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, opciones),
      &xmlFreeDoc);
  if (!doc || !ctxt->wellFormed) {
    // The handler may have kept nothing; the context's last error, then a fixed one, make sure a
    // false return leaves a nonzero codigo.
    if (error_.codigo == 0) {
      const xmlError* e = xmlCtxtGetLastError(ctxt.get());
      if (e && e->code != 0)
        error_ = {e->code, e->line, e->int2, Texto(reinterpret_cast<const xmlChar*>(e->message)).trimmed()};
      else
        error_ = {XML_ERR_DOCUMENT_EMPTY, 1, 1, QStringLiteral("Document is empty")};
    }
    return false;
  }
  // A document can be well-formed and still have reported an error, such as an undeclared
  // namespace prefix; it must not show as a failure.
  error_ = {};
  if (TieneDeclaracion(bytes)) raiz_.hijos.push_back(Declaracion(doc.get(), raiz_));
  Copiar(doc->children, raiz_);
  return true;
}
