#pragma once
#include "core/Mensajes.h"
#include "core/Moneda.h"
#include "core/Valor.h"

#include <QString>
#include <QVariant>

// Shared helpers of the whole program that need no window. The window helpers (skin, centring,
// control reset, key filters on controls) are in core/gui/GeneralVentanas.h.

// The program's private temporary folder (mode 0700); set once at start-up.
extern QString CarpetaTemporal;

// The private temporary folder, the library's: $QUENTA_TEMP (tests), else $XDG_RUNTIME_DIR/quenta,
// else /tmp/quenta-<uid>; created mode 0700 (a $QUENTA_TEMP that others can read or write is
// left as it is and its subfolder quenta-<uid> is used). The empty text when it cannot be made
// private; `motivo` then gets the library's text, which names the folder and the reason.
QString ObtenerCarpetaTemporal(QString* motivo = nullptr);
// Deletes the program's own temporary files (fixed names) and resets the mouse pointer.
void BorrarArchivosTemporales();
// Whether a file or folder exists; false for the empty path.
bool ExisteArchivo(const QString& ruta);

// An amount as plain text for the job files: "0" + the amount ("01234.5", "00", "0.5").
// With redondeo, first rounded to two places, halves to even. Negative amounts give "-" and
// the form of their magnitude.
QString NumeroATexto(Moneda importe, bool redondeo);
// Any value as an amount rounded to CantidadDecimales places (halves away from zero, at most
// four kept); null, empty or non-numeric give 0.
Moneda AMoneda(const QVariant& valor);
Moneda AMoneda(const Valor& valor);
Moneda AMoneda(Moneda valor);

// Key filters: take the code of a typed character, give the code to pass on (0 swallows it).
int TeclaMayuscula(int codigo);
int SoloNumeros(int codigo);
int SoloDecimales(int codigo);
int SinComillas(int codigo);

// The coded message box of the maintenance and search windows:
// 0/1 no records, 2 first record, 3 last record, 4 nothing to search, 5 display error,
// 6 required data, 7 `texto`; other codes show an empty message. Titled with the program name.
void MostrarMensaje(int codigo, Mensajes::Icono icono, const QString& texto = {},
                    Mensajes::Botones botones = Mensajes::Botones::Aceptar);
// The title of MostrarMensaje's boxes.
QString TituloAplicacion();

// "G03 - Gastos en general" gives "G03": the trimmed text before the first "-".
QString CodigoDeCombo(const QString& item);
// The file name of a path: the text after its last "/".
QString NombreDeArchivo(const QString& ruta);
// The folder dialog; the empty text when cancelled.
QString SeleccionarCarpeta(const QString& titulo);
// Asks nothing of anybody: the empty text.
QString ConsultarStatusSat(const QString& rfcEmisor, const QString& rfcReceptor, const QString& total,
                           const QString& uuid);
