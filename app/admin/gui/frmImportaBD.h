#pragma once
#include "platform/FuenteDeDatos.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The import of an earlier edition's database into the working issuer database: the source file
// chosen and checked, the kinds of data it offers ticked, then copied with a summary.
class frmImportaBD : public QDialog {
  Q_OBJECT
public:
  // Opens a chosen source file; nothing when it is not the earlier edition's database.
  using Abridor = std::function<std::unique_ptr<FuenteDeDatos>(const QString& ruta)>;
  // `abrir` reads the earlier edition's Access files (AbrirBaseDeOrigen) unless another reader
  // of sources is given.
  explicit frmImportaBD(QWidget* parent = nullptr, Abridor abrir = {});

  // The summary of the last import (kept after the window closes).
  const QString& ResumenImportacion() const { return ResumenImportacion_; }

private:
  void cmdSelArchivoFacturas_Click();
  void VerificarBaseDeOrigen();
  void HabilitarImportar();
  void cmdImportar_Click();

  QLineEdit* txtArchivoFacturaCFDI;
  QPushButton* cmdSelArchivoFacturas;
  QCheckBox* chkClientes;
  QCheckBox* chkDatosFiscales;
  QCheckBox* chkCertificados_y_Folios;
  QCheckBox* chkConceptos;
  QCheckBox* chkUnidadesDeMedidas;
  QPushButton* cmdImportar;
  QProgressBar* Barra;
  QLabel* lblBaseDeTrabajo;
  QString ResumenImportacion_;
  bool importando_ = false;
  Abridor abrir_;
};
