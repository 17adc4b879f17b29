#include "platform/ArchivoCompleto.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "CarpetaDePrueba.h"

using selvar::EscribirArchivoCompleto;

namespace {

std::set<std::string> Nombres(const std::string& carpeta) {
  std::set<std::string> nombres;
  for (const auto& e : std::filesystem::directory_iterator(carpeta)) nombres.insert(e.path().filename().string());
  return nombres;
}

int DescriptoresAbiertos() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    static_cast<void>(e);
    ++n;
  }
  return n;
}

// The old files are closed by a helper thread shortly after each write: waits (bounded) until
// the count is back to `esperados`.
int DescriptoresAlVolverA(int esperados) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int n = DescriptoresAbiertos();
  while (n > esperados && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = DescriptoresAbiertos();
  }
  return n;
}

ino_t Inodo(const std::string& ruta) {
  struct stat st {};
  EXPECT_EQ(::lstat(ruta.c_str(), &st), 0);
  return st.st_ino;
}

}  // namespace

TEST(EscribirArchivoCompleto, ReplacesAWholeFileAndLeavesOnlyItInTheFolder) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "Factura.xml";
  EscribirArchivoCompleto(ruta, "primero", 0640);
  struct stat st {};
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }());

  // A reader of the old file keeps reading the old bytes: the new ones come as another file.
  ::chmod(ruta.c_str(), 0604);
  const int lector = ::open(ruta.c_str(), O_RDONLY);
  ASSERT_GE(lector, 0);
  const ino_t antes = Inodo(ruta);
  EscribirArchivoCompleto(ruta, "segundo, mas largo", 0600);
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "segundo, mas largo");
  EXPECT_NE(Inodo(ruta), antes);
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u) << "an existing file keeps its permissions";
  char viejo[32] = {};
  EXPECT_EQ(::pread(lector, viejo, sizeof viejo, 0), 7);
  EXPECT_STREQ(viejo, "primero");
  ::close(lector);

  // On return no other name is left in the folder, for the old bytes or the new.
  EXPECT_EQ(Nombres(dir.Ruta()), std::set<std::string>{"Factura.xml"});
  EscribirArchivoCompleto(ruta, "tercero", 0600);
  EXPECT_EQ(Nombres(dir.Ruta()), std::set<std::string>{"Factura.xml"});
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "tercero");
}

TEST(EscribirArchivoCompleto, TreatsLinksAndFoldersAtThePathAsARenameWould) {
  CarpetaDePrueba dir;
  // A second hard link keeps the old bytes; the path gets the new ones.
  const std::string ruta = dir / "a.xml";
  CarpetaDePrueba::Escribir(ruta, "viejo");
  ASSERT_EQ(::link(ruta.c_str(), (dir / "b.xml").c_str()), 0);
  EscribirArchivoCompleto(ruta, "nuevo");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "nuevo");
  EXPECT_EQ(CarpetaDePrueba::Leer(dir / "b.xml"), "viejo");

  // A symbolic link is itself replaced; the file it named is left alone.
  CarpetaDePrueba::Escribir(dir / "destino.xml", "intacto");
  ASSERT_EQ(::symlink((dir / "destino.xml").c_str(), (dir / "enlace.xml").c_str()), 0);
  EscribirArchivoCompleto(dir / "enlace.xml", "propio");
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "enlace.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(CarpetaDePrueba::Leer(dir / "enlace.xml"), "propio");
  EXPECT_EQ(CarpetaDePrueba::Leer(dir / "destino.xml"), "intacto");

  // A folder at the path is an error, and the folder stays with its content.
  std::filesystem::create_directory(dir / "carpeta.xml");
  CarpetaDePrueba::Escribir(dir / "carpeta.xml/dentro", "x");
  EXPECT_THROW(EscribirArchivoCompleto(dir / "carpeta.xml", "nada"), std::runtime_error);
  EXPECT_EQ(CarpetaDePrueba::Leer(dir / "carpeta.xml/dentro"), "x");
  EXPECT_EQ(Nombres(dir.Ruta()),
            (std::set<std::string>{"a.xml", "b.xml", "destino.xml", "enlace.xml", "carpeta.xml"}));
}

TEST(EscribirArchivoCompleto, ManyReplacementsLeaveNoDescriptorOpen) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "f.txt";
  EscribirArchivoCompleto(ruta, "0");
  // Earlier tests' old files may still be closing: the base is taken after a pause, and the
  // end may only be lower.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int base = DescriptoresAbiertos();
  for (int i = 1; i <= 500; ++i) EscribirArchivoCompleto(ruta, std::to_string(i));
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "500");
  EXPECT_LE(DescriptoresAlVolverA(base), base);
  EXPECT_EQ(Nombres(dir.Ruta()), std::set<std::string>{"f.txt"});
}

// Between runs of writes the helper goes back to sleep: a write after the pause still gets its
// old file closed.
TEST(EscribirArchivoCompleto, AReplacementAfterAPauseIsClosedToo) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "f.txt";
  EscribirArchivoCompleto(ruta, "0");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int base = DescriptoresAbiertos();
  for (int i = 1; i <= 3; ++i) {
    EscribirArchivoCompleto(ruta, std::to_string(i));
    EXPECT_LE(DescriptoresAlVolverA(base), base) << "write " << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "3");
}

TEST(EscribirArchivoCompleto, AForkedChildReplacesFilesAndExits) {
  CarpetaDePrueba dir;
  const std::string ruta = dir / "f.txt";
  EscribirArchivoCompleto(ruta, "padre");
  EscribirArchivoCompleto(ruta, "padre otra vez");  // the parent's helper exists now
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    for (int i = 0; i < 20; ++i) EscribirArchivoCompleto(ruta, "hijo " + std::to_string(i));
    std::exit(CarpetaDePrueba::Leer(ruta) == "hijo 19" ? 0 : 1);  // static destructors run
  }
  int estado = 0;
  pid_t fin = 0;
  // A child stuck on its parent's lock or thread never ends: bounded wait.
  for (int i = 0; i < 1000 && (fin = ::waitpid(hijo, &estado, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (fin == 0) {
    ::kill(hijo, SIGKILL);
    ::waitpid(hijo, &estado, 0);
    FAIL() << "the forked child did not finish";
  }
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EscribirArchivoCompleto(ruta, "padre al final");
  EXPECT_EQ(CarpetaDePrueba::Leer(ruta), "padre al final");
  EXPECT_EQ(Nombres(dir.Ruta()), std::set<std::string>{"f.txt"});
}
