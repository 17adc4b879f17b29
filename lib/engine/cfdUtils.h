// Text, file, folder and XML-escape helpers shared by the engine. Texts are byte strings
// (UTF-8 on this platform); every comparison is exact and case-sensitive. Stateless.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace selvar {

// Where `patron` first occurs in `texto` at or after `desde`; npos when it does not. A long text is
// searched a megabyte at a time, and between the pieces the call's deadline (model/Plazo.h) is read:
// PlazoAgotado once it has passed.
std::size_t Buscar(const std::string& texto, std::string_view patron, std::size_t desde = 0);

// The part of `texto` after the first `delimitador`; empty when it does not occur.
std::string TextAfter(const std::string& delimitador, const std::string& texto);
// The part of `texto` before the first `delimitador`; empty when it does not occur.
std::string TextBefore(const std::string& delimitador, const std::string& texto);
// What lies between the first `apertura` and the first `cierre` after it; empty when either
// is missing.
std::string TextBetween(const std::string& apertura, const std::string& cierre,
                        const std::string& texto);
// Content of the first element written exactly "<nombre>...</nombre>" (no attributes).
std::string ElementText(const std::string& nombre, const std::string& texto);
// `texto` without any CR or LF.
std::string StripCRLF(const std::string& texto);
// Replaces `patron` by `reemplazo` until `patron` no longer occurs, always at its first
// occurrence, so occurrences formed by a replacement are replaced too ("  " -> " " leaves
// single blanks). Throws std::invalid_argument when `reemplazo` contains `patron` (that
// would never end); an empty pattern returns the text unchanged.
std::string ReplaceAll(const std::string& reemplazo, const std::string& patron,
                       const std::string& texto);

// The file's bytes up to the first zero byte, split at CR LF, CR or LF, each line followed
// by CR LF. Empty when the file does not exist; other failures throw std::runtime_error.
std::string LoadTextFile(const std::string& ruta);
// Writes `texto` split into lines as LoadTextFile splits them, each followed by CR LF,
// creating or replacing the file. Throws std::runtime_error naming the file on failure. Inside a
// call with a deadline (model/Plazo.h) the split and the write read it, and once it has passed
// they stop with PlazoAgotado, the file as it was.
void SaveTextFile(const std::string& ruta, const std::string& texto);

// Folder paths ending with '/'. Only 19 (the temporary folder) is known here: the private
// per-user temporary folder. Any other number, or a folder that cannot be made safe, gives
// the empty text.
std::string SpecialFolder(int numero);

// Decodes numeric character references (decimal "&#233;" and hexadecimal "&#xE9;") to the
// full code point in UTF-8, then "&quot;", "&apos;", "&amp;", "&lt;", "&gt;" in that order.
// Throws std::invalid_argument for a reference that is not a valid character.
std::string XMLUnescape(const std::string& texto);
// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;"; quotes stay.
std::string XMLEscape(const std::string& texto);

// Appends the code point's UTF-8 bytes.
void AgregarUTF8(std::string& salida, char32_t cp);

// The bytes read as Windows-1252 (the code page of texts written outside this platform), in UTF-8.
std::string DeWindows1252(const std::string& texto);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or stray bytes).
bool EsUtf8(const std::string& texto);
// True when the document's prolog holds a document type declaration. A CFDI never has one, and
// refusing it before parsing keeps its entities from ever being expanded.
bool TieneDTD(const std::string& xml);

}  // namespace selvar
