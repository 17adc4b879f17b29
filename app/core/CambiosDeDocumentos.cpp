#include "core/CambiosDeDocumentos.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <cstring>

CambiosDeDocumentos& CambiosDeDocumentos::Instancia() {
  static CambiosDeDocumentos* avisos = [] {
    auto* a = new CambiosDeDocumentos;  // lives as long as the program
    // Windows hear it in their own thread, whichever thread wrote first.
    if (QCoreApplication::instance()) a->moveToThread(QCoreApplication::instance()->thread());
    return a;
  }();
  return *avisos;
}

bool CambiosDeDocumentos::EsDocumento(const char* tabla) {
  for (const char* t : {"Ventas", "Recibos", "Notas_de_Creditos"})
    if (std::strcmp(tabla, t) == 0) return true;
  return false;
}

void CambiosDeDocumentos::Avisar(const QString& tabla, qint64 id) {
  // Without an event loop there is no window to tell.
  if (!QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(this, [this, tabla, id] { emit Cambio(tabla, id); }, Qt::QueuedConnection);
}
