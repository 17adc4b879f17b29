#pragma once
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// Window helpers shared by every window.

// A piece of a window's work that lets events run before it ends: a read or a write through the
// data layer (closing the connection runs the pending events once), a box, a modal window. While
// one lives, a close asked of the window (its own "Salir", the close button of its child window in
// the main window, another window closing it) waits: the window stays as it is and closes once the
// last piece of its work is over. So the work, and Qt's handling of the show or the activation it
// runs in, never go on in a window that is gone. Nested pieces share the wait.
class TrabajoDeVentana {
public:
  explicit TrabajoDeVentana(QWidget* ventana);
  ~TrabajoDeVentana();
  TrabajoDeVentana(const TrabajoDeVentana&) = delete;
  TrabajoDeVentana& operator=(const TrabajoDeVentana&) = delete;

  // Whether a piece of the window's work is under way.
  static bool Ocupada(const QWidget* ventana);
  // A dialog's own end (its Aceptar, Cancelar or Salir: QDialog::done) asked during its work waits
  // the same way: true when it was put off. A dialog whose work lets events run calls it from its
  // done(); otherwise a modal dialog ended while it fills itself as it shows would hide before its
  // modal loop starts, and that loop would never end.
  static bool AplazarFin(QDialog* dialogo, int resultado);

private:
  QPointer<QObject> guardia_;
};

// Window geometry is given in twips: 15 to a pixel.
constexpr int Twips(int twips) { return twips / 15; }

// The style sheet of Skin.skn in the program folder, when there is one; else nothing happens.
void AplicarSkin(QWidget* ventana);
// The program's icon (main window, its child windows, dialogs).
QIcon IconoDelPrograma();
// Qt's own texts (file and folder dialogs, standard buttons, context menus) in Spanish, from the
// translations installed with Qt. False when they are not there: those texts then stay in English.
bool CargarTraduccionesDeQt();
// Centred across the screen and 300 twips above its vertical centre.
void CentrarFormulario(QWidget* ventana);
// Selects the whole text (what every text box does when it gets the focus).
void SeleccionarTexto(QLineEdit* control);
// Makes every text box of the window select its whole text when it gets the focus.
void SeleccionarTextoAlEntrar(QWidget* ventana);

// A button of `padre` named `nombre` (UTF-8, its object name), never the window's default button;
// `ayuda`, when given, is its tooltip.
QPushButton* NuevoBoton(QWidget* padre, const char* nombre, const QString& texto, const QString& ayuda = {});

// Resets one control by its kind (text emptied, box unchecked, list cleared, ...). A label whose
// "tag" property is "NoBorrar" keeps its text; a picture label loads `imagen` (empty: none).
// A kind outside the table is reported in a message box and left as it is.
void LimpiarControl(QWidget* control, const QString& imagen = {});
// LimpiarControl on every named control of the window, in creation order.
void LimpiarControles(QWidget* ventana);

// Runs a key filter (General.h: SoloNumeros, SoloDecimales, SinComillas, TeclaMayuscula) on
// every character typed into `control`: 0 swallows the key, another code replaces it.
void AplicarFiltroTeclas(QWidget* control, int (*filtro)(int));
// The same filter on every text control of the window (the window-level key handler).
void AplicarFiltroVentana(QWidget* ventana, int (*filtro)(int));

// Opens a folder, document or web address with the desktop's default program; false when the
// desktop has none to start. Tests replace the opener.
bool AbrirConShell(const QUrl& url);
void EstablecerAbridor(std::function<bool(const QUrl&)> abridor);
// Opens a local folder or file with AbrirConShell; when the desktop has no program for it, one
// box (exclamation, TituloSistema) says so: `aviso` with %1 replaced by the full path.
bool AbrirOAvisar(const QString& ruta, const QString& aviso);
// The same for a folder, with the words every folder button uses.
bool AbrirCarpetaOAvisar(const QString& carpeta);
// Opens a web address taken from the configuration ("www.example.com" counts as http) with
// AbrirConShell, only when it is an http or https address: a configured file path or another
// scheme would open a local program or file. False when it was not opened.
bool AbrirDireccionWeb(const QString& direccion);
