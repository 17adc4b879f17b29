#pragma once
#include "core/Moneda.h"
#include "core/Valor.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class Clientes;
class Uso_CFDI;

// The counter invoice's rules: the paid sales notes it offers and the merge of some of them into
// one new paid sales note, ready to be stamped for the customer chosen.
namespace FacturaMostrador {

// A sales note the window offers.
struct NotaCandidata {
  qint32 id = 0;
  QDateTime fecha;
  QString comprobante;
  QString cliente; // the customer's name
  QString serie;
  qint32 folio = 0;
  Moneda total;
  QString formaDePago;
  QString pagoEn;
};

// Every sales note with nothing left to pay whose customer exists, by date and folio (and Id, for
// notes that share both), read a page at a time: after years of sales the window shows a few screens of it,
// and any page, the last one included, is read from an index without the rows before it (the
// page after one already read goes on from its last row; the others are counted from the nearer
// end of the list).
class ListaDeNotas {
public:
  // How many notes the list holds; -1 when the count failed (after the data layer's message).
  int Contar();
  // Notes `desde`.. (from 0), at most `cuantas`, in the list's order.
  std::vector<NotaCandidata> Tramo(int desde, int cuantas);

private:
  struct Clave {
    Valor fecha, folio, id;
  };
  int filas_ = 0;
  std::map<int, Clave> ultimas_;  // the last row of each page read, by its position
  std::map<int, Clave> primeras_; // the first row of each page read, by its position
};

// The refusals of the merge.
inline const QString kSinNotas = QStringLiteral("Debe seleccionar al menos una nota de venta.");
inline const QString kMonedasDistintas =
    QStringLiteral("Las notas seleccionadas deben ser de una misma moneda (y, en dólares, de una misma cotización).");
inline const QString kTasasDistintas = QStringLiteral("Las notas seleccionadas deben tener el mismo % de IVA.");
inline const QString kNotaCambiada = QStringLiteral(
    "Alguna de las notas seleccionadas ya no es una nota de venta pagada. Cierre la ventana y vuelva a abrirla.");
inline const QString kNotaEnTimbrado = QStringLiteral(
    "Alguna de las notas seleccionadas se está timbrando, o su timbrado quedó sin confirmar con el PAC: no puede "
    "unificarse.");
inline const QString kNotaModificada = QStringLiteral(
    "Otro usuario modificó alguna de las notas seleccionadas mientras usted tenía abierta esta ventana. No se "
    "unificó ninguna nota; la lista muestra ahora las notas como están guardadas.");
// What the box says was not done when the customer chosen is gone (Ventas::AvisoDeClienteEliminado).
inline const QString kNoSeUnifico = QStringLiteral("No se unificó ninguna nota.");
inline const QString kClienteModificado = QStringLiteral(
    "Otro usuario modificó el cliente elegido mientras usted tenía abierta esta ventana. No se unificó ninguna nota; "
    "revise el cliente que se muestra y vuelva a aceptar si es correcto.");
inline const QString kUsoModificado = QStringLiteral(
    "Otro usuario modificó el uso de CFDI elegido mientras usted tenía abierta esta ventana. No se unificó ninguna "
    "nota; revise el uso de CFDI que se muestra y vuelva a aceptar si es correcto.");
inline const QString kUsoEliminado = QStringLiteral(
    "Otro usuario eliminó el uso de CFDI elegido mientras usted tenía abierta esta ventana. No se unificó ninguna "
    "nota; elija el uso de CFDI y vuelva a aceptar.");
inline const QString kFalloAlUnificar =
    QStringLiteral("No se pudo generar la nota de venta unificada. No se modificó ninguna nota.");

struct Resultado {
  qint32 idNueva = 0; // the new note's Id; 0 when refused or failed
  QString rechazo;    // why not (empty on success)
  // Refused because the customer `idCliente` is not stored (another user deleted it): the window
  // names it in its box.
  bool clienteEliminado = false;
  // Refused because the customer or the CFDI use no longer reads as the window shows it: the
  // window shows it again as stored (or empties the use's box when its row is gone).
  bool clienteCambiado = false;
  bool usoCambiado = false;
};

// The customer and the CFDI use as the window shows them: the customer's box text (TextoDelCliente)
// and the Uso_CFDI row picked, whose box reads TextoDelUso.
struct Eleccion {
  QString cliente;
  qint32 idUso = 0;
};

// What the window's boxes show of a customer ("code - name - RFC rfc") and of a CFDI use
// ("code - description"): the values the new note, and so the invoice, takes.
QString TextoDelCliente(const Clientes& c);
QString TextoDelUso(const Uso_CFDI& u);

// Why the notes `ids` cannot be merged (a refusal text above), as the merge would refuse them;
// the empty text when they can.
QString RechazoDeSeleccion(const std::vector<qint32>& ids);

// Merges the notes `ids` (in that order) into one new paid sales note of customer `idCliente`
// with CFDI use `usoCFDI`, in one transaction: the new note takes the next sales-note folio, gets
// a copy of every line of the notes in order, amounts summed from those lines, the notes' currency,
// rate and VAT rate and the last note's payment form and method; the notes and their lines are
// deleted. Refused, nothing written, when `ids` is empty, a note is no longer a paid sales note,
// or the notes differ in currency or VAT rate; when a statement fails everything is rolled back.
// `mostradas`, when given, are the notes `ids` as the window listed them (in that order): a note
// that no longer reads so in the merge's transaction refuses it with kNotaModificada. A customer
// that is not stored in that transaction refuses it too (Resultado::clienteEliminado). `eleccion`,
// when given, is the customer and CFDI use as the window shows them: either no longer read so in
// that transaction refuses it (Resultado::clienteCambiado, usoCambiado).
Resultado GenerarNotaDeVentaUnificada(const std::vector<qint32>& ids, qint32 idCliente, const QString& usoCFDI,
                                      const std::vector<NotaCandidata>* mostradas = nullptr,
                                      const Eleccion* eleccion = nullptr);

} // namespace FacturaMostrador
