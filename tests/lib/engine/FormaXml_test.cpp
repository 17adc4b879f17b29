// The bound on outside XML's shape, at its edges: what it counts and what it does not.
#include <gtest/gtest.h>

#include <string>

#include "model/FormaXml.h"

namespace {

std::string ConAtributos(int n, const std::string& valor = "1") {
  std::string s = "<r";
  for (int i = 0; i < n; ++i) s += " a" + std::to_string(i) + "=\"" + valor + "\"";
  return s + "/>";
}

std::string Anidado(int niveles, const std::string& hoja = "") {
  std::string s;
  for (int i = 0; i < niveles; ++i) s += "<e>";
  s += hoja;
  for (int i = 0; i < niveles; ++i) s += "</e>";
  return s;
}

TEST(FormaXml, CuentaAtributosYNivelesComoLosVeElParser) {
  const std::string atributos = "un elemento trae mas de 64 atributos";
  const std::string niveles = "los elementos se anidan en mas de 32 niveles";
  struct Caso {
    const char* nombre;
    std::string texto, motivo;
  };
  const Caso casos[] = {
      {"64 atributos", ConAtributos(64), ""},
      {"65 atributos", ConAtributos(65), atributos},
      {"declaraciones de espacio de nombres cuentan",
       "<r xmlns=\"u\" xmlns:a=\"u\"" + ConAtributos(63).substr(2), atributos},
      {"signos = dentro de los valores no cuentan", ConAtributos(64, "a=b='c'=d"), ""},
      {"apostrofos como comillas", "<r a='x=\"y\"' b=\"1\"/>" + ConAtributos(62), ""},
      {"64 atributos en cada uno de muchos elementos", "<d>" + std::string(100, ' ') + ConAtributos(64) +
                                                           ConAtributos(64) + ConAtributos(64) + "</d>", ""},
      {"32 niveles", Anidado(32), ""},
      {"33 niveles", Anidado(33), niveles},
      {"elementos vacios no anidan", Anidado(31, "<x/><x/><x a=\"/\"/>"), ""},
      {"un elemento vacio en el nivel 33 anida", Anidado(32, "<x/>"), niveles},
      {"cerrar baja de nivel", Anidado(32) + Anidado(32), ""},
      {"comentarios, CDATA e instrucciones no son elementos",
       "<?xml version=\"1.0\"?><r><!--" + ConAtributos(100) + Anidado(40) + "--><![CDATA[" + ConAtributos(100) +
           "<a><a><a>]]><?pi " + ConAtributos(100) + "?></r>",
       ""},
      {"un atributo de mas tras un comentario", "<!-- x -->" + ConAtributos(65), atributos},
      {"texto sin marcas", "solo texto = sin elementos", ""},
      {"texto vacio", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(selvar::xml::MotivoFormaExcesiva(c.texto), c.motivo);
  }
}

}  // namespace
