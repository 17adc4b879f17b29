#pragma once
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QString>

// What the job builders share: the text appended line by line, and the busy pointer.
namespace issuing_detalle {

// A job text: every line ended by CR LF, the last one too.
class TextoIni {
public:
  TextoIni& Linea(const QString& linea) {
    texto_ += linea;
    texto_ += QStringLiteral("\r\n");
    return *this;
  }
  TextoIni& Seccion(const QString& nombre) { return Linea(u'[' + nombre + u']'); }
  // "clave=valor"; a line break inside a stored value becomes a blank, so it cannot add lines.
  TextoIni& Valor(const QString& clave, QString valor) {
    valor.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    valor.replace(u'\r', u' ').replace(u'\n', u' ');
    return Linea(clave + u'=' + valor);
  }
  TextoIni& Blanco() { return Linea({}); }
  const QString& Texto() const { return texto_; }

private:
  QString texto_;
};

// The busy pointer while a builder works (only where there is a GUI).
class PunteroOcupado {
public:
  PunteroOcupado() : activo_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (activo_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~PunteroOcupado() {
    if (activo_) QGuiApplication::restoreOverrideCursor();
  }
  PunteroOcupado(const PunteroOcupado&) = delete;
  PunteroOcupado& operator=(const PunteroOcupado&) = delete;

private:
  bool activo_;
};

} // namespace issuing_detalle
