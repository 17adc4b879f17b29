#pragma once
#include <QString>

// The job files of the library's service operations on a stamped document: cancelling an
// invoice, a payment receipt or a credit note, downloading an invoice again and fetching an
// invoice's cancellation acknowledgement. Each builder reads the stored rows, writes its file
// into the private temporary folder (mode 0600, replacing an older file of that name, lines
// ended by CR LF) and hands back the file for the library call.

// A job file in the temporary folder. One that carries the private key's password is deleted as
// soon as the object goes (or by Borrar), so the password never outlives the library call,
// whatever path the caller takes; the others stay for the next job of their kind.
class ArchivoTrabajo {
public:
  ArchivoTrabajo() = default;
  ArchivoTrabajo(QString ruta, bool llevaClave) : ruta_(std::move(ruta)), llevaClave_(llevaClave) {}
  ~ArchivoTrabajo();
  ArchivoTrabajo(ArchivoTrabajo&& otro) noexcept;
  ArchivoTrabajo& operator=(ArchivoTrabajo&& otro) noexcept;
  ArchivoTrabajo(const ArchivoTrabajo&) = delete;
  ArchivoTrabajo& operator=(const ArchivoTrabajo&) = delete;

  // The file's full path; the empty text when it could not be written (the user was told).
  const QString& Ruta() const { return ruta_; }
  bool Escrito() const { return !ruta_.isEmpty(); }
  bool LlevaClave() const { return llevaClave_; }
  // Deletes a file that carries the password now; nothing for the others.
  void Borrar();

private:
  QString ruta_;
  bool llevaClave_ = false;
};

// Writes `texto` as the job file `nombre` of the temporary folder: an older file of that name is
// deleted first, the new one is written whole with mode 0600. On failure the user is told and
// the result is not Escrito().
[[nodiscard]] ArchivoTrabajo EscribirTrabajo(const QString& texto, const QString& nombre, bool llevaClave);

// Download and acknowledgement jobs of a sale (Ventas): "RecuperarAcuseCancelacion.ini" for
// RecuperaAcuseCancelacion, "Recupera.ini" for RecuperarCFD. XMLDestino names the file the sale
// window takes afterwards: RutaAcuseCancelacion / RutaRecuperacion.
[[nodiscard]] ArchivoTrabajo GrabarIniRecuperarAcuse(qint32 idVenta);
[[nodiscard]] ArchivoTrabajo GrabarIniRecuperarCFDI(qint32 idVenta);
QString RutaAcuseCancelacion(qint32 idVenta);
QString RutaRecuperacion(qint32 idVenta);

// Cancellation jobs for CancelarCFD: "cancela.ini" (a sale), "cancelaRecibo.ini" (a receipt),
// "cancela_NC.ini" (a credit note). They carry the key password: keep the object until the
// library call has returned.
[[nodiscard]] ArchivoTrabajo GrabarIniCancelaFactura(qint32 idVenta);
[[nodiscard]] ArchivoTrabajo GrabarIniCancelaRecibo(qint32 idRecibo);
[[nodiscard]] ArchivoTrabajo GrabarIniCancelaNotaDeCredito(qint32 idNotaCredito);
