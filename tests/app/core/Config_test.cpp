/*
 * Checks how the settings kept in the Config table reach the program, through the globals that
 * CarregarConfiguracion fills and through the readers that fetch one key at a time. Each test
 * starts from a fresh test database, changes rows directly in the file, and only then loads,
 * because the globals hold what the last load found. The cases cover the template's defaults, Null
 * values, missing rows and values outside the usual.
 */
#include "../support/EntornoPrueba.h"

#include "core/Config.h"
#include "core/ManejadorBD.h"

namespace {

class ConfigTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  // Changes an existing row only: a key without a row stays missing. A null valor stores SQL Null,
  // which is not the same as the empty text. The value is pasted between quotes, so it must not
  // hold an apostrophe.
  void Poner(const char* clave, const char* valor) {
    SqlDirecto(ruta, valor ? QStringLiteral("UPDATE Config SET Valor = '%1' WHERE Clave = '%2'")
                                 .arg(QString::fromUtf8(valor), QString::fromUtf8(clave))
                           : QStringLiteral("UPDATE Config SET Valor = NULL WHERE Clave = '%1'").arg(QString::fromUtf8(clave)));
  }
  QString ruta;
};

TEST_F(ConfigTest, TheTemplateHoldsEveryKeyWithItsDefault) {
  CargarConfiguracion();
  EXPECT_EQ(CantidadDecimales, 2);
  EXPECT_EQ(ServicioDeMail, QStringLiteral("NINGUNO"));
  EXPECT_EQ(FormatoFactura, QStringLiteral("CALIBRI1"));
  EXPECT_EQ(CotizacionDolar, Moneda());
  EXPECT_EQ(TamanoCarta, 0);
  EXPECT_EQ(ImprimirAutomaticamente, 0);
  EXPECT_EQ(NombreComercial, QString());
  EXPECT_EQ(CarpetaComprobantes, QString());
  EXPECT_EQ(LeerIvaDefault(), 16.0);
  EXPECT_EQ(LeerMailCobranza(), QString());
  EXPECT_EQ(LeerConfig(QStringLiteral("PORCENTAJE_RETENCION_IVA")), QStringLiteral("0"));
  EXPECT_EQ(LeerConfig(QStringLiteral("WEB_DISTRIBUIDOR")), QString());
  EXPECT_EQ(LeerConfig(QStringLiteral("TIMBRADO_DE_PRUEBA")), QStringLiteral("0"));
  EXPECT_FALSE(TimbradoDePrueba()) << "a new issuer stamps in production";
  // Adding a key to the template means raising this count, and is the moment to check its default
  // above.
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM Config")), QStringLiteral("16"));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

TEST_F(ConfigTest, NullsFallBackAndTextsKeepTheirBlanks) {
  Poner("SERVICIO_DE_MAIL", nullptr);
  Poner("FORMATO_FACTURA", nullptr);
  Poner("COTIZACION_DOLAR", nullptr);
  Poner("CANT_DECIMALES", nullptr);
  Poner("NOMBRE_COMERCIAL", "  La Tienda  ");
  Poner("PATH_COMPROBANTES_PDF", " /srv/pdf ");
  Poner("TAMAÑO_CARTA", "1");
  CargarConfiguracion();
  EXPECT_EQ(ServicioDeMail, QStringLiteral("NINGUNO"));
  EXPECT_EQ(FormatoFactura, QStringLiteral("CALIBRI1"));
  EXPECT_EQ(CotizacionDolar, Moneda());
  EXPECT_EQ(CantidadDecimales, 2);
  EXPECT_EQ(NombreComercial, QStringLiteral("  La Tienda  "));
  EXPECT_EQ(CarpetaComprobantes, QStringLiteral(" /srv/pdf "));
  EXPECT_EQ(TamanoCarta, 1) << "only -1 counts as set for the layouts; the value is loaded as stored";
}

TEST_F(ConfigTest, PrintAutomaticallyIsAFlag) {
  for (const auto& [valor, esperado] : {std::pair{"0", 0}, {"-1", -1}, {"1", -1}}) {
    // Both -1 and 1 load as -1, so the flag has one value for yes, unlike TAMAÑO_CARTA, which
    // keeps its stored 1.
    Poner("IMPRIMIR_FACTURAS_NOTAS_DE_VENTA_AUTOMATICAMENTE", valor);
    CargarConfiguracion();
    EXPECT_EQ(ImprimirAutomaticamente, esperado) << valor;
  }
}

TEST_F(ConfigTest, AMissingDecimalsRowIsRestored) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Config WHERE Clave = 'CANT_DECIMALES'"));
  // Spoils the global first; otherwise a 2 left by an earlier load would pass without the row
  // being restored.
  CantidadDecimales = 0;
  CargarConfiguracion();
  EXPECT_EQ(CantidadDecimales, 2);
  // Read from the file itself: the load writes the row back and does not merely assume 2 in
  // memory.
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Valor FROM Config WHERE Clave = 'CANT_DECIMALES'")),
            QStringLiteral("2"));
}

TEST_F(ConfigTest, MissingRowsAndOddValues) {
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Config WHERE Clave IN ('FORMATO_FACTURA', 'IVA_DEFAULT')"));
  Poner("COTIZACION_DOLAR", "19.8765");
  Poner("MAIL_COBRANZA", "Estimado cliente: ...");
  CargarConfiguracion();
  EXPECT_EQ(FormatoFactura, QStringLiteral("CALIBRI1")) << "a missing row counts as Null";
  // All four decimals survive the load.
  EXPECT_EQ(CotizacionDolar, *Moneda::DesdeTexto(QStringLiteral("19.8765")));
  EXPECT_EQ(LeerConfig(QStringLiteral("NO_EXISTE")), QString());
  // Pasted into the statement, this key would match every row and return some setting's value.
  EXPECT_EQ(LeerConfig(QStringLiteral("x' OR '1'='1")), QString()) << "a key is data, not SQL";
  // A missing rate reads as 0, not as the template's 16, whereas the missing invoice format above
  // falls back to its default.
  EXPECT_EQ(LeerIvaDefault(), 0.0);
  EXPECT_EQ(LeerMailCobranza(), QStringLiteral("Estimado cliente: ..."));
  EXPECT_TRUE(dialogos->Mostrados().empty());
}

} // namespace
