// INI files read and written as the Windows private-profile functions do, for the job files
// shared by the program and the library. Self-contained (no library state): the program
// compiles it too.
//
// Reading:
// - Section and key names match without regard to ASCII case; the first matching section,
//   and in it the first matching key, wins.
// - Blanks (space, tab, CR, vertical tab, form feed, Ctrl-Z) around section names, key names
//   and values are dropped; blank lines, lines starting with ';' and lines without '=' are
//   ignored. A UTF-8 byte-order mark at the start is skipped.
// - A value reaches the caller with at most 2047 bytes, cut before a UTF-8 character that
//   would not fit whole.
// - A section exists when it lists at least one key.
// - Values are returned as written otherwise: quotes around a value are kept.
// Writing:
// - A key of an existing section is updated in place (the file's spelling of the key is
//   kept); a new key goes after the last line of its section; a new section is appended.
// - A missing file is created with mode 0600; an existing file keeps its mode and its line
//   breaks (CR LF unless the file uses LF). New files use CR LF.
// - The value is written as given; a value holding line breaks spreads over several lines.
// Every failure to read or write throws std::runtime_error naming the file.
// The parsed file is kept between calls, with its sections and keys indexed, and read again only
// when the file changed (its inode, size or modification time). A snapshot reader (a job's own)
// reads the file once and then keeps what it read, and what it wrote itself.
// Only regular files are read, up to kTamMaximoArchivo bytes (far above any real job).
// Files are replaced whole by write-and-rename; a job file (`sobrescribir`), which its caller
// waits on while the library writes it, is written over in place (SobrescribirArchivo), and not
// at all when what would be written is what the file, unchanged since it was read, holds.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ArchivoCompleto.h"

namespace selvar {

class IniFile {
 public:
  static constexpr std::size_t kMaxValor = 2047;

  explicit IniFile(std::string ruta, bool instantanea = false, bool sobrescribir = false);

  const std::string& Ruta() const { return ruta_; }

  // The key's value, or `porDefecto` when the key is absent.
  std::string ReadString(const std::string& seccion, const std::string& clave,
                         const std::string& porDefecto = {}) const;
  bool SectionExists(const std::string& seccion) const;
  bool ValueExists(const std::string& seccion, const std::string& clave) const;
  // Key names of the first matching section, as the file spells them, in file order.
  std::vector<std::string> ReadSection(const std::string& seccion) const;
  // Names of all section headers, in file order.
  std::vector<std::string> ReadSections() const;

  // Throws std::invalid_argument for a section name holding ']' or a line break, or a key
  // name holding '=' or a line break, or either empty.
  void WriteString(const std::string& seccion, const std::string& clave, const std::string& valor);
  // Several keys of one section, in order, saved to the file once.
  void WriteStrings(const std::string& seccion, const std::vector<std::pair<std::string, std::string>>& valores);
  // Removes every section of that name with its keys.
  void EraseSection(const std::string& seccion);
  // Removes the first matching key of the first matching section.
  void DeleteKey(const std::string& seccion, const std::string& clave);

  // This file as a reader that checks the file again before it trusts what it knows (for a
  // snapshot reader that is done, so that a later writer needs no new reading of the file).
  IniFile ComoLectorQueRevisa() const;

 private:
  struct Contenido;
  struct Firma {
    bool existe = false;
    unsigned long long dispositivo = 0, inodo = 0, tamano = 0;
    long long segundos = 0, nanosegundos = 0;
    long long cambioSegundos = 0, cambioNanosegundos = 0;  // change time: no program sets it back
    bool operator==(const Firma&) const = default;
  };
  Firma FirmaActual() const;
  static Firma FirmaDe(const struct stat& st);
  // The parsed file; never changed in place (copies of this object may share it).
  const Contenido& Leer() const;
  void Guardar(const Contenido& contenido);
  void Recordar(std::string bytes);
  // `yaEscritos`: the file held exactly these bytes when it had that identity (a job file
  // written back unchanged is then left as it is).
  void EscribirArchivo(std::string bytes, const std::optional<Firma>& yaEscritos = std::nullopt);
  // The file's bytes as this object knows them, or as they are now; `firma` receives the
  // identity the file had with those bytes.
  std::string BytesActuales(Firma& firma) const;

  std::string ruta_;
  bool instantanea_ = false;
  bool sobrescribir_ = false;
  mutable std::shared_ptr<const Contenido> cache_;
  mutable std::optional<std::string> pendiente_;  // bytes this object wrote, not parsed yet
  mutable Firma firma_;
};

}  // namespace selvar
