#include "core/CambiosDeDocumentos.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstring>
#include <iterator>

CambiosDeDocumentos& CambiosDeDocumentos::Instancia() {
  static CambiosDeDocumentos* avisos = [] {
    auto* a = new CambiosDeDocumentos;  // lives as long as the program
    // Windows hear it in their own thread, whichever thread wrote first.
    if (QCoreApplication::instance()) a->moveToThread(QCoreApplication::instance()->thread());
    return a;
  }();
  return *avisos;
}

namespace {
constexpr const char* kDocumentos[] = {"Ventas", "Recibos", "Notas_de_Creditos"};
}

int CambiosDeDocumentos::Documento(const char* tabla) {
  for (int i = 0; i < int(std::size(kDocumentos)); ++i)
    if (std::strcmp(tabla, kDocumentos[i]) == 0) return i;
  return -1;
}

QString CambiosDeDocumentos::Tabla(int documento) {
  return documento >= 0 && documento < int(std::size(kDocumentos)) ? QString::fromLatin1(kDocumentos[documento])
                                                                  : QString();
}

void CambiosDeDocumentos::Avisar(const QString& tabla, qint64 id) {
  // Without an event loop there is no window to tell.
  if (!QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(this, [this, tabla, id] { emit Cambio(tabla, id); }, Qt::QueuedConnection);
}
