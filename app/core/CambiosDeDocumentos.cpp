/*
 * Carries the news that a stored document changed from its writers to the windows that show it.
 * Avisar queues the signal Cambio on this object's thread; each CambiosParaVentana gathers what
 * arrives and hands it to its window in one call. Writes by other programs are found by comparing
 * the database file's change counter with the last one seen, on a timer that VigilarArchivo
 * starts. Both the timer's look and the handing to windows hold back while the set of open
 * transactions is not empty.
 */
#include "core/CambiosDeDocumentos.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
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

// The count is taken before the timer starts, so what the file already holds is not told as a
// change. A later call moves the watch to another file with the same timer, connected just once.
void CambiosDeDocumentos::VigilarArchivo(const QString& ruta) {
  archivo_ = ruta;
  visto_ = Contador();
  if (!vigilancia_) {
    vigilancia_ = new QTimer(this);
    connect(vigilancia_, &QTimer::timeout, this, &CambiosDeDocumentos::RevisarArchivo);
  }
  if (ruta.isEmpty()) vigilancia_->stop();
  else vigilancia_->start(3000);
}

// The four bytes are big-endian whatever the machine: 00 00 01 02 reads as 258.
std::optional<quint32> CambiosDeDocumentos::Contador() const {
  if (archivo_.isEmpty()) return std::nullopt;
  QFile f(archivo_);
  if (!f.open(QIODevice::ReadOnly) || !f.seek(24)) return std::nullopt;
  const QByteArray b = f.read(4);
  if (b.size() != 4) return std::nullopt;
  return qFromBigEndian<quint32>(b.constData());
}

// Connections are kept as a set, not counted: one that reports its opening twice is still removed
// by a single end.
void CambiosDeDocumentos::Transaccion(const void* conexion, bool abierta) {
  if (abierta) transacciones_.insert(conexion);
  else transacciones_.erase(conexion);
}

void CambiosDeDocumentos::AnotarPropio() {
  if (!archivo_.isEmpty()) visto_ = Contador();
}

void CambiosDeDocumentos::RevisarArchivo() {
  // Within this program's own transaction: the next look, after it ends, tells it.
  if (HayTransaccion()) return;
  const std::optional<quint32> ahora = Contador();
  // An unreadable file leaves visto_ alone, so the next readable count is still compared with the
  // last one seen. If visto_ itself is empty, any count differs from it and is told.
  if (!ahora || ahora == visto_) return;
  visto_ = ahora;
  // Which rows the other program wrote is not known: every document table, as a whole.
  for (const char* tabla : kDocumentos) Avisar(QString::fromLatin1(tabla), 0);
}

CambiosParaVentana::CambiosParaVentana(QObject* ventana, std::function<void(const Cambios&)> releer)
    : QObject(ventana), releer_(std::move(releer)), temporizador_(new QTimer(this)) {
  temporizador_->setSingleShot(true);
  connect(temporizador_, &QTimer::timeout, this, &CambiosParaVentana::Entregar);
  connect(&CambiosDeDocumentos::Instancia(), &CambiosDeDocumentos::Cambio, this, [this](const QString& tabla, qint64 id) {
    pendientes_.emplace(tabla, id);
    // A timer already running is left alone, so a wait of 50 ms for a transaction is not cut short
    // by new notices.
    if (!temporizador_->isActive()) temporizador_->start(0);
  });
}

void CambiosParaVentana::Entregar() {
  if (pendientes_.empty()) return;
  if (CambiosDeDocumentos::Instancia().HayTransaccion()) {
    temporizador_->start(50);
    return;
  }
  // Taken out before the call, so notices that arrive while releer_ runs start a new set and are
  // not lost.
  const Cambios cambios = std::move(pendientes_);
  pendientes_.clear();
  releer_(cambios);
}
