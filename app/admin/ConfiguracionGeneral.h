#pragma once
#include "core/Valor.h"

#include <QString>
#include <array>
#include <optional>

// The general setup: the thirteen Config keys the setup window edits, read one by one and written
// together in one transaction with bound values, so a failure writes none of them.
namespace ConfiguracionGeneral {

// The keys in the order the save writes them.
inline constexpr std::array<const char*, 13> kClaves{
    "MAIL_COBRANZA", "CANT_DECIMALES", "IMPRESORA_FACTURAS", "IMPRESORA_NOTAS_DE_VENTA",
    "IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE", "PATH_COMPROBANTES_PDF", "IVA_DEFAULT",
    "PORCENTAJE_RETENCION_IVA", "TAMAÑO_CARTA", "COTIZACION_DOLAR", "NOMBRE_COMERCIAL", "LEYENDA_COMERCIAL",
    "FORMATO_FACTURA"};

// One stored key: whether its row exists, whether its value is Null, the text, and the value as
// read (a blob stays a blob), which a save expects still stored.
struct ValorGuardado {
  bool existe = false;
  bool nulo = true;
  QString texto;
  Valor valor;
};

// The stored value of a key (through GestorBD).
ValorGuardado Leer(const QString& clave);

// The key the save writes besides kClaves: the providers' test services.
inline constexpr const char* kClavePrueba = "TIMBRADO_DE_PRUEBA";
// The stored values of the keys a save writes, as a window read them: kClaves in their order,
// then kClavePrueba.
using Leidos = std::array<ValorGuardado, kClaves.size() + 1>;
Leidos LeerTodos();
// Whether the stored TIMBRADO_DE_PRUEBA means the test services (-1 or 1).
bool EsPrueba(const ValorGuardado& v);

// What a save writes, every value already in its stored form.
struct Valores {
  QString mailCobranza;
  QString decimales;          // "2".."6"
  QString impresoraFacturas;
  QString impresoraNotas;
  bool imprimirAutomaticamente = false;
  QString carpeta;
  QString ivaDefault;         // plain number with "." or empty
  QString retencion;          // plain number with "."
  bool tamanoCarta = false;
  QString cotizacion;         // plain number with "."
  QString nombreComercial;
  QString leyendaComercial;
  QString formato;            // one of the eight FORMATO_FACTURA values
  bool timbradoDePrueba = false;  // TIMBRADO_DE_PRUEBA: the providers' test services
};

enum class Resultado {
  Grabado,
  Fallo,    // a statement failed (told by the data layer); nothing written
  Cambiado, // another user changed or deleted a key since it was read (told in the data layer's
            // one box); nothing written
};
// Writes the thirteen keys in kClaves' order in one transaction; a key whose row was missing when
// read is not created, nor written. TIMBRADO_DE_PRUEBA goes in the same transaction and is
// created when it was missing (a database of an earlier version may lack it). Each key is written
// only while it still holds the value in `leidos`: another user's setting is never written over.
// That check compares the value as stored (CondicionComoSeGuardo), and a key whose value is what
// was read keeps its stored bytes.
Resultado Grabar(const Valores& v, const Leidos& leidos);

// A number typed in the regional form ("1,234.50", "$1,234.50", "16") as the plain text stored
// ("1234.5", "16"): "." as decimal separator whatever the machine's locale. Nothing when the text
// is not a number or lies outside [minimo, maximo].
std::optional<QString> NumeroPlano(const QString& texto, double minimo, double maximo);

// The decimals box as stored: empty gives "2", the integer part brought into 2..6. Nothing when
// the text is not a number.
std::optional<QString> Decimales(const QString& texto);

// The dollar rate as the window shows it: "$1,234.50" with `decimales` places; a Null or
// unreadable value shows as "$0.00".
QString CotizacionVisible(const ValorGuardado& v, int decimales);

} // namespace ConfiguracionGeneral
