#pragma once
#include "core/Mensajes.h"

// The dialog layer of the running program: Qt message boxes and dialogs, owned by the active window.
class MensajesQt final : public Mensajes {
public:
  Respuesta Mostrar(Icono icono, const QString& titulo, const QString& texto, Botones botones) override;
  std::optional<QString> Entrada(const QString& titulo, const QString& texto, const QString& inicial) override;
  QString AbrirArchivo(const QString& titulo, const QString& carpeta, const QString& filtro) override;
  QString GuardarArchivo(const QString& titulo, const QString& archivo, const QString& filtro) override;
  QString SeleccionarCarpeta(const QString& titulo, const QString& inicial) override;
  std::unique_ptr<Progreso> MostrarProgreso(const QString& titulo, const QString& texto) override;
};
