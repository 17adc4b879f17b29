#include "engine/cfdUtils.h"

#include "platform/ArchivoCompleto.h"
#include "platform/HttpCliente.h"
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "model/Plazo.h"
#include "platform/CarpetaPrivada.h"

namespace selvar {
namespace {

// Left to right, the replacements never read again; built in one pass, so that many
// occurrences in a long text cost no more than one.
std::string ReemplazarTodas(const std::string& texto, const std::string& patron,
                            const std::string& reemplazo) {
  std::size_t p = patron.empty() ? std::string::npos : texto.find(patron);
  if (p == std::string::npos) return texto;
  std::string salida;
  salida.reserve(texto.size());
  std::size_t desde = 0;
  for (; p != std::string::npos; p = texto.find(patron, desde)) {
    salida.append(texto, desde, p - desde);
    salida += reemplazo;
    desde = p + patron.size();
  }
  salida.append(texto, desde, std::string::npos);
  return salida;
}

// The character a reference body ("233" or "xE9") stands for, as UTF-8.
std::string CaracterDeReferencia(const std::string& cuerpo) {
  const bool hex = !cuerpo.empty() && (cuerpo[0] == 'x' || cuerpo[0] == 'X');
  const char* inicio = cuerpo.data() + (hex ? 1 : 0);
  const char* fin = cuerpo.data() + cuerpo.size();
  unsigned long valor = 0;
  const auto [resto, error] = std::from_chars(inicio, fin, valor, hex ? 16 : 10);
  const bool valido = inicio != fin && error == std::errc() && resto == fin && valor != 0 &&
                      valor <= 0x10FFFF && (valor < 0xD800 || valor > 0xDFFF);
  if (!valido) throw std::invalid_argument("Referencia de caracter invalida: &#" + cuerpo + ";");
  std::string caracter;
  AgregarUTF8(caracter, static_cast<char32_t>(valor));
  return caracter;
}

}  // namespace

void AgregarUTF8(std::string& salida, char32_t cp) {
  if (cp < 0x80) {
    salida += static_cast<char>(cp);
  } else if (cp < 0x800) {
    salida += static_cast<char>(0xC0 | (cp >> 6));
    salida += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    salida += static_cast<char>(0xE0 | (cp >> 12));
    salida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    salida += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    salida += static_cast<char>(0xF0 | (cp >> 18));
    salida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    salida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    salida += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Buscar(const std::string& texto, std::string_view patron, std::size_t desde) {
  constexpr std::size_t kTramo = std::size_t{1} << 20;
  const std::string_view t(texto);
  if (patron.empty()) return desde <= t.size() ? desde : std::string::npos;
  for (std::size_t i = desde; i < t.size(); i += kTramo) {
    if (i > desde) RevisarPlazo();
    // The piece, and as much after it as a match that starts in it reaches.
    const std::size_t p = t.substr(0, std::min(t.size(), i + kTramo + patron.size() - 1)).find(patron, i);
    if (p != std::string::npos) return p;
  }
  return std::string::npos;
}

namespace {

// texto[desde, desde + largo), copied a megabyte at a time with the deadline read between pieces.
std::string Parte(const std::string& texto, std::size_t desde, std::size_t largo) {
  constexpr std::size_t kTramo = std::size_t{1} << 20;
  std::string salida;
  salida.reserve(largo);
  for (std::size_t hecho = 0; hecho < largo; hecho += kTramo) {
    if (hecho > 0) RevisarPlazo();
    salida.append(texto, desde + hecho, std::min(kTramo, largo - hecho));
  }
  return salida;
}

}  // namespace

std::string TextAfter(const std::string& delimitador, const std::string& texto) {
  if (delimitador.empty()) return {};
  const auto p = Buscar(texto, delimitador);
  return p == std::string::npos ? std::string() : Parte(texto, p + delimitador.size(), texto.size() - p - delimitador.size());
}

std::string TextBefore(const std::string& delimitador, const std::string& texto) {
  if (delimitador.empty()) return {};
  const auto p = Buscar(texto, delimitador);
  return p == std::string::npos ? std::string() : Parte(texto, 0, p);
}

std::string TextBetween(const std::string& apertura, const std::string& cierre,
                        const std::string& texto) {
  // What TextBefore(cierre, TextAfter(apertura, texto)) gives, without copying the rest of a long
  // text twice on the way.
  if (apertura.empty() || cierre.empty()) return {};
  const auto p = Buscar(texto, apertura);
  if (p == std::string::npos) return {};
  const auto desde = p + apertura.size();
  const auto q = Buscar(texto, cierre, desde);
  return q == std::string::npos ? std::string() : Parte(texto, desde, q - desde);
}

std::string ElementText(const std::string& nombre, const std::string& texto) {
  return TextBetween("<" + nombre + ">", "</" + nombre + ">", texto);
}

std::string StripCRLF(const std::string& texto) {
  std::string salida;
  salida.reserve(texto.size());
  for (char c : texto) {
    if (c != '\r' && c != '\n') salida += c;
  }
  return salida;
}

std::string ReplaceAll(const std::string& reemplazo, const std::string& patron,
                       const std::string& texto) {
  if (patron.empty()) return texto;
  if (reemplazo.find(patron) != std::string::npos) {
    throw std::invalid_argument("ReplaceAll: el reemplazo contiene el patron");
  }
  std::string salida = texto;
  // Everything before the first occurrence holds none, so each search may resume just
  // before the last change instead of at the start; the result is the same.
  const std::size_t atras = patron.size() - 1;
  std::size_t desde = 0;
  for (;;) {
    const auto p = salida.find(patron, desde);
    if (p == std::string::npos) break;
    salida.insert(p, reemplazo);
    const auto q = salida.find(patron, p > atras ? p - atras : 0);
    salida.erase(q, patron.size());
    desde = q > atras ? q - atras : 0;
  }
  return salida;
}

// A text file's lines are split and ended as a provider's answer's are: in one pass that holds no
// line of its own and reads the call's deadline.
std::string LoadTextFile(const std::string& ruta) {
  std::string bytes = LeerArchivoCompleto(ruta);
  const auto cero = bytes.find('\0');
  if (cero != std::string::npos) bytes.resize(cero);
  return LineasCRLF(bytes);
}

void SaveTextFile(const std::string& ruta, const std::string& texto) {
  // Within a provider call the write reads its deadline too: cut, it leaves the file as it was.
  EscribirArchivoCompleto(ruta, LineasCRLF(texto), 0644, RevisarPlazo);
}

std::string SpecialFolder(int numero) {
  if (numero != 19) return {};
  try {
    return CarpetaTemporalPrivada() + "/";
  } catch (const std::exception&) {
    return {};
  }
}

namespace {

// The named references replaced as five passes in a row would replace them (&quot;, &apos;,
// &amp;, &lt;, &gt;, each pass left to right over the last one's text), in one pass: of what a
// pass writes only the "&" of &amp; can start a later pass's reference, &lt; or &gt;.
std::string EntidadesConNombre(const std::string& texto) {
  if (texto.find('&') == std::string::npos) return texto;
  std::string salida;
  salida.reserve(texto.size());
  const auto es = [&](std::size_t i, std::string_view r) { return texto.compare(i, r.size(), r) == 0; };
  VigiaDePlazo vigia;
  std::size_t i = 0;
  while (i < texto.size()) {
    vigia.Paso();
    const std::size_t amp = texto.find('&', i);
    if (amp == std::string::npos) break;
    salida.append(texto, i, amp - i);
    i = amp;
    if (es(i, "&quot;")) {
      salida += '"';
      i += 6;
    } else if (es(i, "&apos;")) {
      salida += '\'';
      i += 6;
    } else if (es(i, "&amp;")) {
      i += 5;
      if (es(i, "lt;")) {
        salida += '<';
        i += 3;
      } else if (es(i, "gt;")) {
        salida += '>';
        i += 3;
      } else {
        salida += '&';
      }
    } else if (es(i, "&lt;")) {
      salida += '<';
      i += 4;
    } else if (es(i, "&gt;")) {
      salida += '>';
      i += 4;
    } else {
      salida += '&';
      ++i;
    }
  }
  salida.append(texto, i, std::string::npos);
  return salida;
}

}  // namespace

std::string XMLUnescape(const std::string& texto) {
  // Numeric references, in one pass that gives what replacing the first one everywhere and
  // starting over gives: a decoded character is read again with what follows it, so
  // "&#38;#38;" still ends as "&", but a long nest of them no longer costs a pass each.
  // Without "&#" in the text no reference forms, and the pass would copy it unchanged: a long
  // text is not copied twice.
  if (texto.find("&#") == std::string::npos) return EntidadesConNombre(texto);
  std::string salida;
  salida.reserve(texto.size());
  std::string leido;  // the last decoded character, read before the rest of the text
  std::size_t i = 0;
  VigiaDePlazo vigia;
  while (i < texto.size() || !leido.empty()) {
    vigia.Paso();
    if (!leido.empty()) {
      salida += leido.front();
      leido.erase(0, 1);
    } else {
      salida += texto[i++];
    }
    if (salida.size() < 2 || salida.compare(salida.size() - 2, 2, "&#") != 0) continue;
    // "&#" only forms after the decoded character was read whole: its number is in the text.
    const std::size_t fin = texto.find(';', i);
    leido = CaracterDeReferencia(fin == std::string::npos ? std::string() : texto.substr(i, fin - i));
    salida.resize(salida.size() - 2);
    i = fin + 1;
  }
  return EntidadesConNombre(salida);
}

std::string XMLEscape(const std::string& texto) {
  std::string salida = ReemplazarTodas(texto, "&", "&amp;");
  salida = ReemplazarTodas(salida, "<", "&lt;");
  return ReemplazarTodas(salida, ">", "&gt;");
}

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; the five unassigned ones stand for
// themselves, as the system's conversion leaves them.
constexpr char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string DeWindows1252(const std::string& texto) {
  std::string salida;
  salida.reserve(texto.size() + texto.size() / 8);
  for (unsigned char b : texto) {
    const char32_t c = (b >= 0x80 && b < 0xA0) ? kCp1252[b - 0x80] : b;
    if (c < 0x80) {
      salida += static_cast<char>(c);
    } else if (c < 0x800) {
      salida += static_cast<char>(0xC0 | (c >> 6));
      salida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      salida += static_cast<char>(0xE0 | (c >> 12));
      salida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      salida += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return salida;
}

bool EsUtf8(const std::string& texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t largo;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      largo = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      largo = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      largo = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + largo > n) return false;
    for (std::size_t k = 1; k < largo; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((largo == 3 && cp < 0x800) || (largo == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += largo;
  }
  return true;
}

bool TieneDTD(const std::string& xml) {
  std::size_t i = xml.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < xml.size()) {
    const char c = xml[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (xml.compare(i, 2, "<?") == 0) {
      i = xml.find("?>", i + 2);
      if (i == std::string::npos) return false;
      i += 2;
    } else if (xml.compare(i, 4, "<!--") == 0) {
      i = xml.find("-->", i + 4);
      if (i == std::string::npos) return false;
      i += 3;
    } else {
      return xml.compare(i, 9, "<!DOCTYPE") == 0;
    }
  }
  return false;
}

}  // namespace selvar
