// The four collection letters, byte for byte.
#include "issuing/Cartas.h"

#include <gtest/gtest.h>

namespace {

// Compares each letter function's result with a full copy of its expected text, so any change in
// wording, spacing or line ends fails the test. The letters look alike but differ in small ways
// that are compared too: CartaDefault has a space after "Estimado Cliente:", Carta48Horas and
// CartaBreve have two spaces before "Los mails" where CartaFormal has one, and only Carta48Horas
// ends with a blank line. A change to a letter has to be made here as well, in the same bytes.
TEST(Cartas, ExactTexts) {
  const struct {
    const char* nombre;
    // Plain function pointer, so a letter can be listed only if it takes no arguments and returns
    // a QString by value. It is called in the loop, not while the table is built.
    QString (*carta)();
    // Adjacent literals join with nothing between them, so a sentence split over two rows needs
    // its space inside the quotes, as in "electrónico para " before "hacerle".
    const char* texto;
  } casos[] = {
      {"CartaDefault", CartaDefault,
       "Estimado Cliente: \r\n\r\n"
       "Adjunto se envía su detalle de CUENTAS PENDIENTES POR PAGAR.\r\n\r\n"
       "Le solicitamos que tenga la amabilidad de contactarnos para regularizar su situación.\r\n\r\n"
       "Está recibiendo este email debido a que usted nos ha proporcionado esta dirección de correo electrónico para "
       "hacerle llegar su resumen de Saldos de Cuentas por Pagar.\r\n\r\n"
       "Sin otro particular y a la espera de su pronta respuesta, saludamos a Ud. con distinguida consideración."},
      {"CartaFormal", CartaFormal,
       "Estimado Cliente:\r\n\r\n"
       "Adjunto se envía el detalle de CUENTAS PENDIENTES POR PAGAR.\r\n\r\n"
       "Le solicitamos que tenga la amabilidad de contactarnos para regularizar su situación.\r\n\r\n"
       "Está recibiendo este email debido a que usted nos ha proporcionado esta dirección de correo electrónico para "
       "hacerle llegar su resumen de Saldos de Cuentas por Pagar.\r\n\r\n"
       "Este email se ha generado de manera automática a través de nuestro de sistema de gestión Velmora. Los mails "
       "recibidos a esta dirección de correo no serán leídos. \r\n\r\n"
       "Sin otro particular, y a la espera de su pronta y amable respuesta, Saludo a Ud. con distinguida "
       "consideración."},
      {"Carta48Horas", Carta48Horas,
       "Estimado Cliente:\r\n\r\n"
       "Adjunto se envía nuevamente su detalle de CUENTAS PENDIENTES POR PAGAR.\r\n\r\n"
       "Hemos enviados reiterados informes de su estado de saldos pendientes, con la intención de evitar recurrir a "
       "la cobranza de los mismos a través de los procedimientos formales que establece la ley.\r\n\r\n"
       "Le solicitamos que tenga la amabilidad de contactarnos en las próximas cuarenta y ocho horas (48 horas) para "
       "regularizar su situación.\r\n\r\n"
       "Está recibiendo este email debido a que usted nos ha proporcionado esta dirección de correo electrónico para "
       "hacerle llegar su resumen de Saldos de Cuentas por Pagar.\r\n\r\n"
       "Este email se ha generado de manera automática a través de nuestro de sistema de gestión Velmora.  Los mails "
       "entrantes a esta dirección de correo no serán leídos.\r\n\r\n"
       "Con la firme intención de regularizar sus saldos pendientes y continuar con nuestra cordial relación "
       "comercial, Saludo a Ud. esperando su pronta y amable respuesta.\r\n\r\n"},
      {"CartaBreve", CartaBreve,
       "Estimado Cliente:\r\n\r\n"
       "Agradeceremos que tenga la amabilidad de cancelar el saldo pendiente a nuestro favor, que notificamos en el "
       "resumen adjunto.\r\n\r\n"
       "Está recibiendo este email debido a que usted nos ha proporcionado esta dirección de correo electrónico para "
       "hacerle llegar su resumen de Saldos de Cuentas por Pagar.\r\n\r\n"
       "Este email se ha generado de manera automática a través de nuestro de sistema de gestión Velmora.  Los mails "
       "entrantes a esta dirección de correo no serán leídos.\r\n\r\n"
       "Atentamente"},
  };
  // Both sides are compared as UTF-8 bytes, so this source must be compiled with UTF-8 literals or
  // accented letters such as "envía" would not match. EXPECT_EQ doesn't stop the test, so one
  // differing letter still lets the rest be checked, and nombre tells which one failed.
  for (const auto& c : casos) EXPECT_EQ(c.carta().toUtf8(), QByteArray(c.texto)) << c.nombre;
}

} // namespace
