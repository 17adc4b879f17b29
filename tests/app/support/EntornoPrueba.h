#pragma once
#include "support/MensajesGuion.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Creates the QApplication (offscreen) once for tests that show windows.
void AsegurarAplicacion();

// Thrown by the test's program ending (TerminarPrograma) so a test can see the program end.
struct ProgramaTerminado {
  int codigo;
};

// What the program's clock gives in every test of the fixture below: no test leans on today.
inline const QDateTime kAhoraDePrueba{QDate(2026, 12, 10), QTime(12, 0)};

// A test fixture with a private world: the program's clock fixed at kAhoraDePrueba, a temporary
// per-user data folder (QUENTA_HOME), a private runtime folder, the built template as the
// program folder's, the scripted dialog layer, and the program ending turned into
// ProgramaTerminado.
class EntornoPrueba : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh copy of Template_BD.db in the data folder under `nombre`.
  QString CopiarPlantilla(const QString& nombre = QStringLiteral("emisor.db"));
  // Copies the template and makes GestorBD work on it (RutaBD, TituloSistema set).
  QString AbrirBaseDePrueba(const QString& nombre = QStringLiteral("emisor.db"));
  // Runs one statement directly with sqlite3 (no GestorBD, no dialogs): fixture setup.
  static void SqlDirecto(const QString& ruta, const QString& sql);
  // The first field of a query run directly with sqlite3, as text ("<null>" for Null).
  static QString ConsultaDirecta(const QString& ruta, const QString& sql);

  QString Datos() const { return datos_->path(); }

  std::unique_ptr<QTemporaryDir> datos_;
  std::unique_ptr<QTemporaryDir> runtime_;
  std::unique_ptr<MensajesGuion> dialogos;
};
