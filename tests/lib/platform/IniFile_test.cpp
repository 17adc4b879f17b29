/*
 * Exercises IniFile on real files, comparing the exact bytes left on disk as well as the values
 * read back, since line endings, blank lines and the case of names must survive a save. Two
 * optional constructor flags select the behaviour: the first makes an object hold on to what it
 * read, the second makes it write over the file's own bytes. Without them an object follows
 * changes that others make to the file. The tests on sharing therefore depend on their order of
 * steps: an object reads, another writer changes the file, and the next read or write shows which
 * bytes the object worked from.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CarpetaDePrueba.h"

using selvar::IniFile;

namespace {

// The mask drops the file type bits of st_mode and keeps the permissions with the setuid, setgid
// and sticky bits, so the result compares directly with values such as 0640. A failed stat marks
// the test as failed and gives 0, as `st` starts zeroed.
mode_t Modo(const std::string& ruta) {
  struct stat st {};
  EXPECT_EQ(::stat(ruta.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// True when `texto` is a whole sequence of UTF-8 characters.
bool EsUTF8Completo(const std::string& texto) {
  for (std::size_t i = 0; i < texto.size();) {
    const auto c = static_cast<unsigned char>(texto[i]);
    // The lead byte gives the length of the character. A byte from 0x80 to 0xBF can only continue
    // a character, so finding one here gives 0 and the text is rejected.
    const std::size_t largo = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    // This catches a character cut by the end of the text: for "a\xE2\x82" at i = 1, largo is 3
    // and 1 + 3 exceeds the size of 3.
    if (largo == 0 || i + largo > texto.size()) return false;
    for (std::size_t j = 1; j < largo; ++j) {
      if ((static_cast<unsigned char>(texto[i + j]) & 0xC0) != 0x80) return false;
    }
    i += largo;
  }
  return true;
}

std::string Repetir(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST(IniFile, ReadsAsThePrivateProfileReaderDoes) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "job.ini";
  // The text puts each reading rule on a line of its own: a byte order mark first, blanks and tabs
  // around names and values, a line without '=', an empty value, a repeated key, and a section
  // repeated in another case.
  CarpetaDePrueba::Escribir(ruta,
                            "\xEF\xBB\xBF; comentario=no\r\n"
                            "[PARAMETROS]\r\n"
                            "certificado = /ruta/al cert.cer  \r\n"
                            "\t LlavePrivada\t=\tllave.key\t\r\n"
                            "sin igual\r\n"
                            "Formula=a=b=c\r\n"
                            "Comillas=\"entre comillas\"\r\n"
                            "Vacio=\r\n"
                            "CERTIFICADO=segundo\r\n"
                            "[ Comprobante ]\r\n"
                            "Version=3.3\r\n"
                            "[parametros]\r\n"
                            "XMLDestino=de la segunda seccion\r\n");
  const IniFile ini(ruta);
  struct Caso { const char* seccion; const char* clave; const char* esperado; };
  const Caso casos[] = {
      {"Parametros", "Certificado", "/ruta/al cert.cer"},  // case, blanks, first key wins
      {"parametros", "LLAVEPRIVADA", "llave.key"},          // tabs around names and value
      {"Parametros", "Formula", "a=b=c"},                   // only the first '=' splits
      {"Parametros", "Comillas", "\"entre comillas\""},     // quotes are kept
      {"Parametros", "Vacio", ""},
      {"Parametros", "sin igual", ""},                      // a line without '=' is no key
      {"Parametros", "; comentario", ""},
      {"comprobante", "version", "3.3"},                    // blanks inside the brackets
      {"Parametros", "XMLDestino", ""},                     // the first section wins
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ini.ReadString(c.seccion, c.clave), c.esperado) << c.seccion << "/" << c.clave;
  }
  // The default stands in for a missing key, not for an empty value: `Vacio` is in the file with
  // nothing after the '=', so it reads as "" and also counts as existing.
  EXPECT_EQ(ini.ReadString("Parametros", "Ausente", "omision"), "omision");
  EXPECT_EQ(ini.ReadString("Parametros", "Vacio", "omision"), "");
  EXPECT_TRUE(ini.ValueExists("PARAMETROS", "vacio"));
  EXPECT_FALSE(ini.ValueExists("Parametros", "XMLDestino"));
  // Names come in file order, spelled as written, with the repeated key listed twice although
  // reads use the first one. The line without '=' and the key of the second [parametros] are left
  // out.
  EXPECT_EQ(ini.ReadSection("Parametros"),
            (std::vector<std::string>{"certificado", "LlavePrivada", "Formula", "Comillas",
                                      "Vacio", "CERTIFICADO"}));
}

TEST(IniFile, SectionExistsOnlyWithAKey) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "s.ini";
  CarpetaDePrueba::Escribir(ruta, "[Vacia]\n\n; nada\n[Llena]\nk=\n");
  const IniFile ini(ruta);
  // The blank line and the comment under [Vacia] are not keys, so the section counts as absent,
  // while `k=` is enough for [Llena].
  EXPECT_FALSE(ini.SectionExists("Vacia"));
  EXPECT_TRUE(ini.SectionExists("LLENA"));
  EXPECT_FALSE(ini.SectionExists("Ausente"));
  // A file that does not exist reads as an empty one: no section, empty values and no exception.
  EXPECT_FALSE(IniFile(dir / "no-existe.ini").SectionExists("Llena"));
  EXPECT_EQ(IniFile(dir / "no-existe.ini").ReadString("Llena", "k"), "");
}

TEST(IniFile, LongValuesStopAt2047BytesWithoutSplittingACharacter) {
  struct Caso { const char* nombre; std::string valor; std::size_t esperado; };
  // The limit counts bytes, and a character that would cross it is dropped whole. With "aa" before
  // three-byte characters, 2 + 3*681 = 2045 and one more would reach 2048, so 2045 bytes remain;
  // with a single "a", 1 + 3*682 = 2047 fits exactly. Two-byte characters stop at 2*1023 = 2046.
  const Caso casos[] = {
      {"3000 ascii", std::string(3000, 'x'), 2047},
      {"exactly 2047", std::string(2047, 'x'), 2047},
      {"two-byte characters", Repetir("\xC3\xB1", 1500), 2046},          // ñ
      {"three-byte at the edge", "aa" + Repetir("\xE2\x82\xAC", 1000), 2045},  // €
      {"three-byte fitting", "a" + Repetir("\xE2\x82\xAC", 1000), 2047},
      {"four-byte", "abc" + Repetir("\xF0\x9F\x98\x80", 700), 2047},    // emoji: 3+4*511
      {"four-byte cut", "ab" + Repetir("\xF0\x9F\x98\x80", 700), 2046},
  };
  for (const Caso& c : casos) {
    CarpetaDePrueba dir;
    const std::string ruta = dir / "v.ini";
    CarpetaDePrueba::Escribir(ruta, "[S]\r\nK=" + c.valor + "\r\n");
    const std::string leido = IniFile(ruta).ReadString("s", "k");
    EXPECT_EQ(leido.size(), c.esperado) << c.nombre;
    // The size alone would not show altered text: the value must also be an exact prefix of what
    // was written, ending between two characters.
    EXPECT_EQ(leido, c.valor.substr(0, leido.size())) << c.nombre;
    EXPECT_TRUE(EsUTF8Completo(leido)) << c.nombre;
  }
}

TEST(IniFile, WritingAMissingFileCreatesItPrivate) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "nuevo.ini";
  IniFile ini(ruta);
  ini.WriteString("Parametros", "Bitacora", "/tmp/x/bitacora de proceso.txt");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "[Parametros]\r\nBitacora=/tmp/x/bitacora de proceso.txt\r\n");
  EXPECT_EQ(Modo(ruta), 0600u);
  // The section is found whatever its case, so the key joins [Parametros] instead of opening a
  // second section. A new section added after existing text gets a blank line before it, while the
  // first one in an empty file does not.
  ini.WriteString("parametros", "ErrorCad", "");
  ini.WriteString("Timbre", "UUID", "ABC");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta),
            "[Parametros]\r\nBitacora=/tmp/x/bitacora de proceso.txt\r\nErrorCad=\r\n"
            "\r\n[Timbre]\r\nUUID=ABC\r\n");
}

TEST(IniFile, WritingUpdatesInPlaceOrAppendsToTheSection) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "job.ini";
  const std::string original =
      "; escrito por el programa\r\n"
      "[Parametros]\r\n"
      "  certificado = viejo.cer \r\n"
      "Certificado=duplicado\r\n"
      "\r\n"
      "[Comprobante]\r\n"
      "Version=3.3\r\n";
  CarpetaDePrueba::Escribir(ruta, original);
  ::chmod(ruta.c_str(), 0640);
  IniFile ini(ruta);
  // The first matching line is rewritten whole: it keeps the file's spelling of the key, not the
  // caller's, and loses the blanks around it. The duplicate below stays, and reads go on ignoring
  // it.
  ini.WriteString("PARAMETROS", "CERTIFICADO", "nuevo.cer");
  // A new key goes right after the last key of its section, before the blank line, so that line
  // still separates it from [Comprobante].
  ini.WriteString("Parametros", "Bitacora", "log");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta),
            "; escrito por el programa\r\n"
            "[Parametros]\r\n"
            "certificado=nuevo.cer\r\n"
            "Certificado=duplicado\r\n"
            "Bitacora=log\r\n"
            "\r\n"
            "[Comprobante]\r\n"
            "Version=3.3\r\n");
  EXPECT_EQ(Modo(ruta), 0640u);
  EXPECT_EQ(ini.ReadString("Parametros", "Certificado"), "nuevo.cer");
}

TEST(IniFile, KeepsLineFeedFilesAndUnterminatedLastLines) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "lf.ini";
  CarpetaDePrueba::Escribir(ruta, "[A]\nx=1");
  IniFile ini(ruta);
  // The new line takes the file's own ending, a bare LF, and the unterminated `x=1` is ended first
  // so that the two do not run together. The blanks of the value are stored as given; it is
  // reading that trims them.
  ini.WriteString("A", "y", " con blancos ");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "[A]\nx=1\ny= con blancos \n");
  EXPECT_EQ(ini.ReadString("a", "Y"), "con blancos");
}

TEST(IniFile, ErasesSectionsAndKeys) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "saldo.ini";
  CarpetaDePrueba::Escribir(ruta,
                            "[Parametros]\r\nPAC=ECODEX\r\n\r\n[Saldo]\r\nDatos=OK\r\nVigencia=x\r\n"
                            "[Ecodex]\r\nRFC=AAA010101AAA\r\n[SALDO]\r\nDatos=otro\r\n");
  IniFile ini(ruta);
  // Erasing takes out both sections of that name, [Saldo] and [SALDO]. If the second stayed, it
  // would become the first match and its `Datos=otro` would show up in later reads. The blank line
  // before [Saldo] belongs to the section above and stays.
  ini.EraseSection("saldo");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta),
            "[Parametros]\r\nPAC=ECODEX\r\n\r\n[Ecodex]\r\nRFC=AAA010101AAA\r\n");
  // This was the section's one key, and a section without keys does not count as existing.
  ini.DeleteKey("ECODEX", "rfc");
  EXPECT_FALSE(ini.SectionExists("Ecodex"));
  EXPECT_EQ(ini.ReadString("Parametros", "PAC"), "ECODEX");
}

TEST(IniFile, RefusesNamesThatWouldBreakTheFile) {
  CarpetaDePrueba dir;
  IniFile ini(dir / "x.ini");
  // Each name would read back as something else: ']' ends the header early, '=' moves the split
  // between key and value, and a line break starts another line. An empty section name is refused
  // too.
  EXPECT_THROW(ini.WriteString("A]B", "k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A", "k=1", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A", "k\r\nl", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("", "k", "v"), std::invalid_argument);
}

TEST(IniFile, FailuresNameTheFile) {
  CarpetaDePrueba dir;
  // The folder `falta` is never created, so the write has nowhere to put the file.
  IniFile ini(dir / "falta/x.ini");
  try {
    ini.WriteString("A", "k", "v");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "falta/x.ini"), std::string::npos) << e.what();
  }
}

TEST(IniFile, SeesChangesMadeByOthersAndKeepsMultiLineValuesAsTheFileReadsThem) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "saldo.ini";
  IniFile ini(ruta);
  EXPECT_EQ(ini.ReadString("Saldo", "Datos"), "");
  // Line breaks are refused in names but not in values: the text goes to the file as it is, so its
  // second and third lines become keys of their own and `Datos` reads back as just "OK".
  ini.WriteString("Saldo", "Datos", "OK\r\nVigencia=2018\r\nTimbres_Usados=5");
  EXPECT_EQ(ini.ReadString("Saldo", "Datos"), "OK");
  EXPECT_EQ(ini.ReadString("Saldo", "Vigencia"), "2018");
  EXPECT_EQ(ini.ReadSection("Saldo"), (std::vector<std::string>{"Datos", "Vigencia", "Timbres_Usados"}));

  // Another writer (a different object, as the program and the library are) replaces it.
  IniFile otro(ruta);
  otro.WriteString("Saldo", "Datos", "otro");
  EXPECT_EQ(ini.ReadString("saldo", "datos"), "otro");
  CarpetaDePrueba::Escribir(ruta, "[Saldo]\r\nDatos=escrito a mano, mas largo\r\n");
  EXPECT_EQ(ini.ReadString("Saldo", "Datos"), "escrito a mano, mas largo");
  ::unlink(ruta.c_str());
  // With the file gone, the object must not answer from what it read before.
  EXPECT_FALSE(ini.SectionExists("Saldo"));
}

TEST(IniFile, ASnapshotReaderReadsOnceAndKeepsItsOwnWrites) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "job.ini";
  // The two Concepto sections differ only in case, so they count as the same name and the first
  // one answers.
  CarpetaDePrueba::Escribir(ruta, "[Parametros]\r\nPAC=ECODEX\r\n[Concepto1]\r\nCantidad=1\r\n[concepto1]\r\nCantidad=2\r\n");
  IniFile job(ruta, true);
  EXPECT_EQ(job.ReadString("CONCEPTO1", "cantidad"), "1");
  CarpetaDePrueba::Escribir(ruta, "[Parametros]\r\nPAC=OTRO\r\n");
  EXPECT_EQ(job.ReadString("Parametros", "PAC"), "ECODEX") << "what the job read first";
  // The write saves the whole snapshot plus the new key, so the PAC=OTRO that the other writer
  // left on disk is overwritten.
  job.WriteString("Timbre", "UUID", "X");
  EXPECT_EQ(job.ReadString("Timbre", "UUID"), "X");
  EXPECT_EQ(IniFile(ruta).ReadString("Parametros", "PAC"), "ECODEX") << "its write saves what it holds";
}

TEST(IniFile, OnlyRegularFilesOfASaneSizeAreRead) {
  CarpetaDePrueba dir;
  const std::string fifo = dir / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end: both must be
  // refused, or the read would never finish.
  EXPECT_THROW(IniFile(fifo).ReadString("Parametros", "PAC"), std::runtime_error);
  EXPECT_THROW(IniFile("/dev/zero").ReadString("Parametros", "PAC"), std::runtime_error);
  const std::string grande = dir / "grande.ini";
  CarpetaDePrueba::Escribir(grande, "[Parametros]\r\nPAC=ECODEX\r\n");
  // The limit is inclusive. The file is 14 bytes of header line and 12 of key line, 26 in all, so
  // 26 is accepted and 25 throws.
  EXPECT_EQ(selvar::LeerArchivoCompleto(grande, nullptr, 26), "[Parametros]\r\nPAC=ECODEX\r\n");
  EXPECT_THROW(selvar::LeerArchivoCompleto(grande, nullptr, 25), std::runtime_error);
}

TEST(IniFile, SeveralKeysInOneSaveGiveWhatOneByOneWouldGive) {
  CarpetaDePrueba dir;
  // `NUEVA` repeats `Nueva` in another case: within a single save, the later pair must update the
  // line that the earlier one has just added, leaving "cuatro".
  const std::vector<std::pair<std::string, std::string>> valores = {
      {"ErrorCad", "uno"}, {"errorext", "dos"}, {"Nueva", "tres"}, {"NUEVA", "cuatro"}, {"Otra", ""}};
  // The starting files cover a section followed by another, a repeated section whose second copy
  // holds ErrorExt in an LF file with no final line ending, a byte order mark with the section
  // missing, and an empty file.
  for (const std::string& inicial : {std::string("[Parametros]\r\nErrorExt=viejo\r\n\r\n[Timbre]\r\nUUID=x\r\n"),
                                     std::string("[parametros]\nErrorCad=a\n[Parametros]\nErrorExt=b"),
                                     std::string("\xEF\xBB\xBF[Otra]\r\nk=v"), std::string()}) {
    const std::string a = dir / "a.ini", b = dir / "b.ini";
    CarpetaDePrueba::Escribir(a, inicial);
    CarpetaDePrueba::Escribir(b, inicial);
    IniFile(a).WriteStrings("Parametros", valores);
    IniFile uno(b);
    for (const auto& [k, v] : valores) uno.WriteString("Parametros", k, v);
    EXPECT_EQ(CarpetaDePrueba::Leer(a), CarpetaDePrueba::Leer(b)) << inicial;
    EXPECT_EQ(IniFile(a).ReadString("PARAMETROS", "nueva"), "cuatro");
  }
}

// A job file is written over its own bytes (same inode, mode kept), growing and shrinking; what
// is not a plain file of one name is replaced whole as before.
TEST(IniFile, AJobFileIsWrittenOverInPlace) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "fact_temp.ini";
  CarpetaDePrueba::Escribir(ruta, "[Parametros]\r\nPAC=ECODEX\r\n[Timbre]\r\nUUID=viejo\r\n");
  ::chmod(ruta.c_str(), 0640);
  struct stat antes {};
  ASSERT_EQ(::stat(ruta.c_str(), &antes), 0);
  // The third argument asks for writing in place; the second leaves the object following the file
  // instead of a snapshot.
  IniFile ini(ruta, false, true);
  ini.WriteStrings("Parametros", {{"ErrorCad", "un texto de error bastante mas largo"}, {"ErrorExt", ""}});
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta),
            "[Parametros]\r\nPAC=ECODEX\r\nErrorCad=un texto de error bastante mas largo\r\nErrorExt=\r\n"
            "[Timbre]\r\nUUID=viejo\r\n");
  // These two saves make the file shorter. Since the old bytes are written over, the file must
  // also be cut to its new length, or the end of the old text would remain after the last line.
  ini.EraseSection("Timbre");
  ini.WriteString("Parametros", "ErrorCad", "");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "[Parametros]\r\nPAC=ECODEX\r\nErrorCad=\r\nErrorExt=\r\n");
  struct stat despues {};
  ASSERT_EQ(::stat(ruta.c_str(), &despues), 0);
  EXPECT_EQ(despues.st_ino, antes.st_ino);
  EXPECT_EQ(Modo(ruta), 0640u);

  // A second name of the same file keeps the old bytes; a link is replaced, its target untouched.
  const std::string otroNombre = dir / "otro.ini";
  ASSERT_EQ(::link(ruta.c_str(), otroNombre.c_str()), 0);
  // With two names on one inode, writing in place would change both, so the path gets a new file
  // instead. That leaves `otro.ini` with a single link, and the next step tests the symbolic link
  // alone.
  IniFile(ruta, false, true).WriteString("Parametros", "Bitacora", "b");
  EXPECT_EQ(CarpetaDePrueba::Leer(otroNombre), "[Parametros]\r\nPAC=ECODEX\r\nErrorCad=\r\nErrorExt=\r\n");
  const std::string enlace = dir / "enlace.ini";
  ASSERT_EQ(::symlink(otroNombre.c_str(), enlace.c_str()), 0);
  IniFile(enlace, false, true).WriteString("Parametros", "Bitacora", "c");
  EXPECT_EQ(CarpetaDePrueba::Leer(otroNombre), "[Parametros]\r\nPAC=ECODEX\r\nErrorCad=\r\nErrorExt=\r\n");
  struct stat st {};
  // lstat looks at the path itself; stat would follow a link that was still there and report a
  // regular file either way.
  ASSERT_EQ(::lstat(enlace.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The old content was read through the link, so the new file holds the target's keys plus the
  // added one.
  EXPECT_EQ(CarpetaDePrueba::Leer(enlace), "[Parametros]\r\nPAC=ECODEX\r\nErrorCad=\r\nErrorExt=\r\nBitacora=c\r\n");

  // A missing job file is created private.
  const std::string nuevo = dir / "nuevo.ini";
  IniFile(nuevo, false, true).WriteString("Parametros", "Bitacora", "d");
  EXPECT_EQ(CarpetaDePrueba::Leer(nuevo), "[Parametros]\r\nBitacora=d\r\n");
  EXPECT_EQ(Modo(nuevo), 0600u);
}

// A job file whose write-back would give the bytes it holds is left as it is; whatever changed
// the file since it was read is written over or built on exactly as a fresh reader would.
TEST(IniFile, AJobFileThatWouldGetItsOwnBytesIsLeftAsItIs) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "fact_temp.ini";
  const std::string inicial = "[Parametros]\r\nPAC=ECODEX\r\nBitacora=b\r\nErrorCad=\r\nErrorExt=\r\n";
  CarpetaDePrueba::Escribir(ruta, inicial);
  // An old modification time, which any write would move (compared as stat reports it, also
  // under a library that shifts the clock).
  const timespec antiguo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta.c_str(), antiguo, 0), 0);
  auto modificado = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(ruta.c_str(), &st), 0);
    return st.st_mtim.tv_sec;
  };
  const auto inicio = modificado();

  IniFile job(ruta, true, true);
  job.WriteString("Parametros", "Bitacora", "b");
  IniFile(ruta, false, true).WriteStrings("Parametros", {{"ErrorCad", ""}, {"ErrorExt", ""}});
  // The names differ in case from the file's, yet the result is the same bytes, because an updated
  // line keeps the file's spelling.
  job.ComoLectorQueRevisa().WriteStrings("parametros", {{"errorcad", ""}});
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), inicial);
  // Comparing content could not tell an untouched file from one rewritten with equal bytes; the
  // modification time can.
  EXPECT_EQ(modificado(), inicio) << "nothing was written";

  // Another writer changes it: the snapshot's next write saves what the snapshot holds, the
  // checking reader starts from the other writer's bytes.
  CarpetaDePrueba::Escribir(ruta, "[Parametros]\r\nPAC=OTRO\r\n");
  const IniFile revisa = job.ComoLectorQueRevisa();
  // The value is the one the snapshot already holds, yet the file must be written: what decides is
  // the file's present content, not whether the snapshot changed.
  job.WriteString("Parametros", "Bitacora", "b");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), inicial);
  CarpetaDePrueba::Escribir(ruta, "[Parametros]\r\nPAC=OTRO\r\n");
  // `revisa` comes from the snapshot but works from the file on disk: the result has PAC=OTRO and
  // no Bitacora line, which the snapshot would have brought back.
  IniFile(revisa).WriteStrings("Parametros", {{"ErrorCad", ""}});
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "[Parametros]\r\nPAC=OTRO\r\nErrorCad=\r\n");
  EXPECT_EQ(IniFile(ruta).ReadString("Parametros", "PAC"), "OTRO");

  // A file replaced meanwhile by one of the same size is read again: the write-back builds on
  // the replacement.
  IniFile tercero(ruta, false, true);
  // This read makes the object hold the old bytes before the file is replaced; without it the next
  // write would have nothing stale to reuse.
  EXPECT_EQ(tercero.ReadString("Parametros", "PAC"), "OTRO");
  CarpetaDePrueba::Escribir(dir / "otro.ini", "[Parametros]\r\nPAC=OTRA\r\nErrorCad=\r\n");
  ASSERT_EQ(::rename((dir / "otro.ini").c_str(), ruta.c_str()), 0);
  // OTRO and OTRA have the same length, so the size alone does not reveal the replacement.
  // ErrorCad is already empty in it, so the file must keep its bytes; building on the earlier read
  // would restore PAC=OTRO.
  tercero.WriteStrings("Parametros", {{"ErrorCad", ""}});
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "[Parametros]\r\nPAC=OTRA\r\nErrorCad=\r\n");
}
