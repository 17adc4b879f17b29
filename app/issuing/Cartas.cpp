/*
 * Puts together the fixed Spanish texts of the collection letters. Each function lists its
 * paragraphs in reading order and Parrafos joins them with an empty CR LF line between them.
 * Sentences common to several letters are constants, so editing one changes each letter that uses
 * it. The functions take no arguments and keep no state.
 */
#include "issuing/Cartas.h"

#include <QStringList>

namespace {

// Paragraphs are separated by an empty line.
QString Parrafos(const QStringList& parrafos) { return parrafos.join(QStringLiteral("\r\n\r\n")); }

// Used by all four letters. Like the two constants below, it is built during static
// initialisation, so no other file's static initialiser should call these functions.
const QString kMotivo = QStringLiteral(
    "Está recibiendo este email debido a que usted nos ha proporcionado esta dirección de correo electrónico "
    "para hacerle llegar su resumen de Saldos de Cuentas por Pagar.");
// Shared by Carta48Horas and CartaBreve only. CartaFormal words this notice its own way and
// CartaDefault leaves it out.
const QString kAutomatico = QStringLiteral(
    "Este email se ha generado de manera automática a través de nuestro de sistema de gestión Velmora.  "
    "Los mails entrantes a esta dirección de correo no serán leídos.");
// Closes the request in CartaDefault and CartaFormal; Carta48Horas has its own sentence because it
// sets a deadline.
const QString kRegularizar =
    QStringLiteral("Le solicitamos que tenga la amabilidad de contactarnos para regularizar su situación.");

} // namespace

// Five paragraphs give four separators, so the text ends right after the closing sentence.
QString CartaDefault() {
  return Parrafos({
      QStringLiteral("Estimado Cliente: "),
      QStringLiteral("Adjunto se envía su detalle de CUENTAS PENDIENTES POR PAGAR."),
      kRegularizar,
      kMotivo,
      QStringLiteral("Sin otro particular y a la espera de su pronta respuesta, saludamos a Ud. con distinguida "
                     "consideración."),
  });
}

// Its notice about automatic mail is written out here, so a change to kAutomatico does not reach
// this letter.
QString CartaFormal() {
  return Parrafos({
      QStringLiteral("Estimado Cliente:"),
      QStringLiteral("Adjunto se envía el detalle de CUENTAS PENDIENTES POR PAGAR."),
      kRegularizar,
      kMotivo,
      QStringLiteral("Este email se ha generado de manera automática a través de nuestro de sistema de gestión "
                     "Velmora. Los mails recibidos a esta dirección de correo no serán leídos. "),
      QStringLiteral("Sin otro particular, y a la espera de su pronta y amable respuesta, Saludo a Ud. con "
                     "distinguida consideración."),
  });
}

// The firmest letter: it recalls earlier notices and mentions formal collection. The separator at
// the end is added after the join, because Parrafos puts one only between paragraphs.
QString Carta48Horas() {
  return Parrafos({
             QStringLiteral("Estimado Cliente:"),
             QStringLiteral("Adjunto se envía nuevamente su detalle de CUENTAS PENDIENTES POR PAGAR."),
             QStringLiteral("Hemos enviados reiterados informes de su estado de saldos pendientes, con la intención "
                            "de evitar recurrir a la cobranza de los mismos a través de los procedimientos formales "
                            "que establece la ley."),
             QStringLiteral("Le solicitamos que tenga la amabilidad de contactarnos en las próximas cuarenta y ocho "
                            "horas (48 horas) para regularizar su situación."),
             kMotivo,
             kAutomatico,
             QStringLiteral("Con la firme intención de regularizar sus saldos pendientes y continuar con nuestra "
                            "cordial relación comercial, Saludo a Ud. esperando su pronta y amable respuesta."),
         }) +
         QStringLiteral("\r\n\r\n");  // the only letter that ends with an empty line
}

// Asks directly for payment, so it omits kRegularizar.
QString CartaBreve() {
  return Parrafos({
      QStringLiteral("Estimado Cliente:"),
      QStringLiteral("Agradeceremos que tenga la amabilidad de cancelar el saldo pendiente a nuestro favor, que "
                     "notificamos en el resumen adjunto."),
      kMotivo,
      kAutomatico,
      QStringLiteral("Atentamente"),
  });
}
