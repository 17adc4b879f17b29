#pragma once
#include "admin/Certificados.h"
#include "admin/gui/VentanaDeConfiguracion.h"
#include "records/Folios.h"

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Certificates and folios: the series and last folio of the four kinds of document, the issuer's
// certificate and private key and the key's password, the key test, the stamp balance and the
// library's version. Needs the user's Admin_Setup right.
//
// A last folio is written only when the user changed it, and only if nobody moved it since the
// window read it; it never goes below the last folio issued (or reserved by a stamping attempt)
// in its series, and lowering it is asked first. A new certificate and key are checked (the key
// opens with the password in the library that seals with it, and is the certificate's) and copied
// into the private store, which is what the program then stamps with; the password is stored
// encrypted. The two paths may be typed as well as chosen.
class frmConfiguracionFolios : public VentanaDeConfiguracion {
  Q_OBJECT
public:
  explicit frmConfiguracionFolios(QWidget* padre = nullptr);

  // The click handlers, as the buttons run them.
  void Aceptar();
  void ElegirCertificado();
  void ElegirLlave();
  void ProbarLlave();
  void ConsultarSaldo();
  void VersionDeLaInterfaz();
  void MostrarFolios();

protected:
  void AlActivar() override;

private:
  struct Contador {
    Folios::Contador tipo;
    QLineEdit* serie;
    QLineEdit* folio;
    const char* nombre;  // how the messages name it
  };
  void MostrarCertificado();
  // The key test of the pair in the boxes: the files must be there, the library must open the key
  // with the password, and the key must be the certificate's. Each failure is told; the verdict
  // comes back only when all holds ("La clave privada es correcta" said when asked).
  std::optional<Certificados::Verificacion> ComprobarLlave(bool avisarSiEsCorrecta);
  bool LeerContadores(std::array<qint32, 4>& valores);

  std::array<Contador, 4> contadores_{};
  QLineEdit* txtArchivo_Cer;
  QLineEdit* txtArchivo_Key;
  QLineEdit* txtClave;
  QLabel* lblCertificado;
  QPushButton* cmdSelArchivoCER;
  QPushButton* cmdSelArchivoKEY;
  QPushButton* cmdProbarLlave;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* cmdAceptar;
  QPushButton* cmdSalir;
  // The row as read when the window filled its boxes: what the counters are compared against.
  Folios folios_;
  QString claveCargada_;
  bool mostrada_ = false;
};

// Opens "Certificados y Folios" as its menu entry does (the user's rights apply), at the next
// turn of the event loop: the caller ends first and lets go whatever it holds.
void AbrirCertificadosYFolios();
