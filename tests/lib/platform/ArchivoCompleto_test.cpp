#include "platform/ArchivoCompleto.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "CarpetaDePrueba.h"
#include "LlamadaAcotada.h"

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

// A FIFO, a device or a socket at the path is refused at once, by both ways of writing, and left
// as it was: also where no side file can be made beside it (a name at the longest a folder takes),
// which is where a write in place would open it and wait for a reader. Each write runs in a child
// process, so that one that waits cannot hold the test.
TEST(EscribirArchivoCompleto, RefusesAtOnceWhatIsNotAFile) {
  CarpetaDePrueba dir;
  const std::string largo(NAME_MAX, 'f');
  ASSERT_EQ(::symlink("/dev/null", (dir / "dispositivo.xml").c_str()), 0);
  const int enchufe = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(enchufe, 0);
  sockaddr_un direccion{};
  direccion.sun_family = AF_UNIX;
  const std::string rutaEnchufe = dir / "enchufe.xml";
  ASSERT_LT(rutaEnchufe.size(), sizeof direccion.sun_path);
  std::strcpy(direccion.sun_path, rutaEnchufe.c_str());
  ASSERT_EQ(::bind(enchufe, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / largo).c_str(), 0600), 0);
  const struct {
    const char* nombre;
    std::string ruta;
    bool (*esLoQueEra)(mode_t);
  } casos[] = {
      {"FIFO", dir / "fifo.xml", [](mode_t m) { return S_ISFIFO(m); }},
      {"FIFO sin lugar para el archivo de al lado", dir / largo, [](mode_t m) { return S_ISFIFO(m); }},
      {"enlace a un dispositivo", dir / "dispositivo.xml", [](mode_t m) { return S_ISLNK(m); }},
      {"enchufe", rutaEnchufe, [](mode_t m) { return S_ISSOCK(m); }},
  };
  const struct {
    const char* nombre;
    std::function<void(const std::string&)> escribir;
  } formas[] = {
      {"EscribirArchivoCompleto", [](const std::string& r) { EscribirArchivoCompleto(r, "<nuevo/>"); }},
      {"SobrescribirArchivo", [](const std::string& r) { selvar::SobrescribirArchivo(r, "<nuevo/>"); }},
  };
  const std::set<std::string> antes = Nombres(dir.Ruta());
  for (const auto& caso : casos) {
    for (const auto& forma : formas) {
      SCOPED_TRACE(std::string(caso.nombre) + ", " + forma.nombre);
      // The child's status: 0 refused with a message that names the file and why, 1 not refused,
      // 2 another message.
      const std::optional<int> codigo = quenta::prueba::EnUnHijo(std::chrono::seconds(20), [&] {
        try {
          forma.escribir(caso.ruta);
        } catch (const std::runtime_error& e) {
          const std::string texto = e.what();
          return texto == "No se pudo escribir el archivo " + caso.ruta + ": no es un archivo regular" ? 0 : 2;
        }
        return 1;
      });
      ASSERT_TRUE(codigo.has_value()) << "the write did not end";
      EXPECT_EQ(*codigo, 0);
      struct stat st {};
      ASSERT_EQ(::lstat(caso.ruta.c_str(), &st), 0);
      EXPECT_TRUE(caso.esLoQueEra(st.st_mode)) << "left as it was";
    }
  }
  EXPECT_EQ(Nombres(dir.Ruta()), antes) << "no file left beside them";
  ::close(enchufe);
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
