#include "engine/OpenSSLUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "Oraculo.h"
#include "engine/cfdCryptoUtils.h"

using namespace selvar;
using oraculo::Csd;
using oraculo::Ejecutar;

namespace {

// The file's status as the kernel keeps it, read and set by plain system calls: the suite also
// runs under a library that shifts the clock, and with it the times that stat and utimensat see.
struct statx Crudo(const std::string& ruta) {
  struct statx sx {};
  EXPECT_EQ(::syscall(SYS_statx, AT_FDCWD, ruta.c_str(), 0, STATX_BASIC_STATS, &sx), 0);
  return sx;
}

// Writes `contenido` over the file's own bytes (same inode) and sets its modification time back to
// what it was, as a copy that keeps times would: only the change time tells it was written.
void EscribirConservandoFecha(const std::string& ruta, const std::string& contenido) {
  const struct statx antes = Crudo(ruta);
  oraculo::Escribir(ruta, contenido);
  const timespec tiempos[2] = {{antes.stx_atime.tv_sec, antes.stx_atime.tv_nsec},
                               {antes.stx_mtime.tv_sec, antes.stx_mtime.tv_nsec}};
  ASSERT_EQ(::syscall(SYS_utimensat, AT_FDCWD, ruta.c_str(), tiempos, 0), 0);
  const struct statx despues = Crudo(ruta);
  ASSERT_EQ(despues.stx_ino, antes.stx_ino);
  ASSERT_EQ(despues.stx_size, antes.stx_size);
  ASSERT_EQ(despues.stx_mtime.tv_sec, antes.stx_mtime.tv_sec);
  ASSERT_EQ(despues.stx_mtime.tv_nsec, antes.stx_mtime.tv_nsec);
}

std::chrono::sys_seconds Utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  using namespace std::chrono;
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace

TEST(Base64YDigestos, CasosConocidos) {
  const unsigned char bytes[] = {'M', 'a', 'n'};
  EXPECT_EQ(BytesToBase64(bytes, 1), "TQ==");
  EXPECT_EQ(BytesToBase64(bytes, 2), "TWE=");
  EXPECT_EQ(BytesToBase64(bytes, 3), "TWFu");
  EXPECT_EQ(BytesToBase64(bytes, 0), "");

  EXPECT_EQ(HexDigest("abc", kMD5), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(HexDigest("abc", kSHA1), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(HexDigest("abc", kSHA256), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // A byte below 16 keeps its leading zero: SHA-1 of "" starts with DA 39 A3 EE 5E 6B 4B 0D.
  EXPECT_EQ(HexDigest("", kSHA1).substr(0, 16), "DA39A3EE5E6B4B0D");
  // The text counts up to its first zero byte.
  EXPECT_EQ(HexDigest(std::string("abc\0def", 7), kSHA1), HexDigest("abc", kSHA1));
  EXPECT_EQ(Base64Digest("abc", kSHA1), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  EXPECT_EQ(Base64Digest("abc", kMD5), "kAFQmDzST7DWlj99KOF/cg==");

  std::vector<unsigned char> de;
  ASSERT_TRUE(Base64ToBytes("TW\r\nFu TQ==", de));
  EXPECT_EQ(std::string(de.begin(), de.end()), "ManM");
  EXPECT_FALSE(Base64ToBytes("TQ=x", de));
  EXPECT_FALSE(Base64ToBytes("T*==", de));
  EXPECT_FALSE(Base64ToBytes("TWF", de));
}

TEST(Base64YDigestos, WrapBase64Lines) {
  const std::string texto(130, 'A');
  const std::string esperado = std::string(64, 'A') + "\r\n" + std::string(64, 'A') + "\r\nAA\r\n";
  EXPECT_EQ(WrapBase64Lines(texto), esperado);
  EXPECT_EQ(WrapBase64Lines(std::string(60, 'A') + "\r\n" + std::string(70, 'A') + "\n"), esperado);
  EXPECT_EQ(WrapBase64Lines(""), "");
  EXPECT_EQ(WrapBase64Lines(std::string(64, 'B')), std::string(64, 'B') + "\r\n");
}

// Every test certificate against what the openssl tool reads from it.
TEST(TX509Certificate, CamposDeCadaCertificadoDePrueba) {
  for (const char* numero : {"20001000000300022815", "30001000000300023708", "30001000000400002336",
                             "30001000000400002434", "30001000000400002439", "30001000000400002463",
                             "30001000000500003416"}) {
    SCOPED_TRACE(numero);
    const std::string cer = Csd(numero, "cer");
    TX509Certificate c;
    c.LoadFromCertificateFile(cer);
    EXPECT_EQ(c.SerialNumber(), numero);
    const std::string der = oraculo::Leer(cer);
    EXPECT_EQ(c.CertificateText(), BytesToBase64(reinterpret_cast<const unsigned char*>(der.data()), der.size()));
    EXPECT_EQ(c.PublicKeyText(),
              oraculo::CuerpoPEM(Ejecutar("openssl x509 -inform DER -noout -pubkey -in " + cer)));
    EXPECT_EQ("issuer=" + c.IssuerName() + "\n",
              Ejecutar("openssl x509 -inform DER -noout -issuer -nameopt compat -in " + cer));
    const auto epoca = [&](const char* campo) {
      return std::stoll(Ejecutar("date -u +%s -d \"$(openssl x509 -inform DER -noout -" + std::string(campo) +
                                 " -in " + cer + " | cut -d= -f2)\""));
    };
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    EXPECT_EQ(duration_cast<seconds>(c.NotBefore().time_since_epoch()).count(), epoca("startdate"));
    EXPECT_EQ(duration_cast<seconds>(c.NotAfter().time_since_epoch()).count(), epoca("enddate"));

    // The one-line text loads back into the same certificate.
    TX509Certificate copia;
    copia.LoadFromText(WrapBase64Lines(c.CertificateText()));
    EXPECT_EQ(copia.CertificateText(), c.CertificateText());
    EXPECT_EQ(oraculo::CuerpoPEM(c.CertificatePEM()), c.CertificateText());
  }
}

TEST(TX509Certificate, ValidezEnUTC) {
  TX509Certificate c;
  c.LoadFromCertificateFile(Csd(oraculo::kVigente, "cer"));
  // Written as UTC times ending in Z: no local offset and no extra hour.
  EXPECT_EQ(c.NotBefore(), Utc(2023, 5, 18, 11, 43, 51));
  EXPECT_EQ(c.NotAfter(), Utc(2027, 5, 18, 11, 43, 51));
}

TEST(TX509Certificate, TextoQueNoEsCertificado) {
  TX509Certificate c;
  for (const char* texto : {"", "no es base64 ***", "QUJD"}) {
    try {
      c.LoadFromText(texto);
      ADD_FAILURE() << "loaded: " << texto;
    } catch (const EOpenSSL& e) {
      EXPECT_STREQ(e.what(), "Bad Base64 certificate encoding.");
    }
  }
  EXPECT_FALSE(c.Loaded());
  EXPECT_EQ(c.CertificateText(), "");
}

TEST(TPKCS8, LlaveDePruebaConSuContrasena) {
  const std::string key = Csd(oraculo::kVigente, "key");
  TPKCS8 k;
  ASSERT_TRUE(k.LoadFromKeyFile(key, oraculo::kPassword));
  const std::string pkcs1 = oraculo::CuerpoPEM(Ejecutar(
      "openssl pkcs8 -inform DER -in " + key + " -passin pass:12345678a | openssl rsa -traditional 2>/dev/null"));
  EXPECT_EQ(k.PrivateKeyText(), pkcs1);

  TX509Certificate c;
  c.LoadFromCertificateFile(Csd(oraculo::kVigente, "cer"));
  EXPECT_EQ(k.PublicKeyText(), c.PublicKeyText());
  EXPECT_TRUE(k.Corresponde(c));
  TX509Certificate otro;
  otro.LoadFromCertificateFile(Csd(oraculo::kVencido, "cer"));
  EXPECT_FALSE(k.Corresponde(otro));
  EXPECT_FALSE(k.Corresponde(TX509Certificate()));

  // The in-memory text loads back into the same key.
  TPKCS8 copia;
  copia.LoadFromText(k.PrivateKeyText());
  EXPECT_EQ(copia.PrivateKeyText(), k.PrivateKeyText());
  EXPECT_THROW(copia.LoadFromText("bm8gZXMgdW5hIGxsYXZl"), EOpenSSL);
  EXPECT_EQ(copia.PrivateKeyText(), k.PrivateKeyText());  // a failed load keeps the key
}

// Keys under an old encryption scheme need OpenSSL's legacy provider.
TEST(TPKCS8, EsquemaAntiguoDeCifrado) {
  oraculo::Carpeta tmp;
  const std::string rc2 = tmp / "rc2.key";
  Ejecutar("openssl pkcs8 -inform DER -in " + Csd(oraculo::kVigente, "key") +
           " -passin pass:12345678a | openssl pkcs8 -topk8 -v1 PBE-SHA1-RC2-40 -provider legacy -provider default"
           " -passout pass:12345678a -outform DER -out " + rc2);
  TPKCS8 k;
  EXPECT_FALSE(k.LoadFromKeyFile(rc2, "otra"));
  ASSERT_TRUE(k.LoadFromKeyFile(rc2, oraculo::kPassword));
  TX509Certificate c;
  c.LoadFromCertificateFile(Csd(oraculo::kVigente, "cer"));
  EXPECT_EQ(k.PublicKeyText(), c.PublicKeyText());
}

TEST(TPKCS8, FirmaIgualAOpenSSL) {
  oraculo::Carpeta tmp;
  const std::string datos = tmp / "datos.txt";
  const std::string texto = "||3.3|A|1|2026-12-14T10:00:00|Ñandú|";
  oraculo::Escribir(datos, texto);
  TPKCS8 k;
  ASSERT_TRUE(k.LoadFromKeyFile(Csd(oraculo::kVigente, "key"), oraculo::kPassword));
  TX509Certificate c;
  c.LoadFromCertificateFile(Csd(oraculo::kVigente, "cer"));
  for (auto [tipo, nombre] : {std::pair{kSHA256, "-sha256"}, std::pair{kSHA1, "-sha1"}}) {
    const auto firma = k.Firmar(texto, tipo);
    EXPECT_EQ(BytesToBase64(firma),
              Ejecutar("openssl pkcs8 -inform DER -in " + Csd(oraculo::kVigente, "key") + " -passin pass:12345678a -out " +
                       (tmp / "k.pem") + " && openssl dgst " + nombre + " -sign " + (tmp / "k.pem") + " " + datos +
                       " | base64 -w0"));
    EXPECT_TRUE(c.VerificarFirma(texto, firma, tipo));
    EXPECT_FALSE(c.VerificarFirma(texto + " ", firma, tipo));
  }
  TPKCS8 vacia;
  EXPECT_THROW(vacia.Firmar(texto, kSHA256), EOpenSSL);
}

// What each kind of certificate or key file gives when it is loaded.
TEST(CertificadoYLlave, FormasDeArchivo) {
  oraculo::Carpeta tmp;
  const std::string cer = Csd(oraculo::kVigente, "cer");
  const std::string key = Csd(oraculo::kVigente, "key");
  Ejecutar("openssl x509 -inform DER -in " + cer + " -out " + (tmp / "cert.pem"));
  Ejecutar("openssl pkcs8 -inform DER -in " + key + " -passin pass:12345678a -out " + (tmp / "key.pem"));
  Ejecutar("openssl pkcs12 -export -in " + (tmp / "cert.pem") + " -inkey " + (tmp / "key.pem") +
           " -passout pass: -out " + (tmp / "sin.p12"));
  Ejecutar("openssl pkcs12 -export -in " + (tmp / "cert.pem") + " -inkey " + (tmp / "key.pem") +
           " -passout pass:secreta -out " + (tmp / "con.p12"));
  Ejecutar("openssl pkcs12 -export -legacy -in " + (tmp / "cert.pem") + " -inkey " + (tmp / "key.pem") +
           " -passout pass: -out " + (tmp / "antiguo.p12"));
  oraculo::Escribir(tmp / "texto.cer", "esto no es un certificado\n");
  std::string corrupta = oraculo::Leer(key);
  corrupta.resize(corrupta.size() / 2);
  oraculo::Escribir(tmp / "corrupta.key", corrupta);
  // A flipped byte that still decrypts, into a prime factor: the key no longer holds together.
  std::string alterada = oraculo::Leer(key);
  alterada[alterada.size() / 2] ^= 0x5A;
  oraculo::Escribir(tmp / "alterada.key", alterada);

  struct Caso {
    const char* nombre;
    std::string archivo;
    std::string mensaje;  // empty: the certificate loads
  };
  const Caso certificados[] = {
      {"DER", cer, ""},
      {"PEM", tmp / "cert.pem", ""},
      {"PKCS#12 sin contraseña", tmp / "sin.p12", ""},
      {"PKCS#12 de cifrado antiguo", tmp / "antiguo.p12", ""},
      {"PKCS#12 con contraseña", tmp / "con.p12", "Unable to read certificate from file " + (tmp / "con.p12") + "."},
      {"texto", tmp / "texto.cer", "Unable to read certificate from file " + (tmp / "texto.cer") + "."},
      {"inexistente", tmp / "no.cer", "Certificate file not found (" + (tmp / "no.cer") + ")"},
  };
  TX509Certificate referencia;
  referencia.LoadFromCertificateFile(cer);
  for (const auto& c : certificados) {
    SCOPED_TRACE(c.nombre);
    TX509Certificate x;
    try {
      x.LoadFromCertificateFile(c.archivo);
      EXPECT_EQ(c.mensaje, "");
      EXPECT_EQ(x.CertificateText(), referencia.CertificateText());
    } catch (const EOpenSSL& e) {
      EXPECT_EQ(e.what(), c.mensaje);
      EXPECT_FALSE(x.Loaded());
    }
  }

  struct CasoLlave {
    const char* nombre;
    std::string archivo;
    std::string password;
    bool abre;
  };
  const CasoLlave llaves[] = {
      {"contraseña correcta", key, oraculo::kPassword, true},
      {"contraseña equivocada", key, "12345678b", false},
      {"contraseña vacía", key, "", false},
      {"llave corrupta", tmp / "corrupta.key", oraculo::kPassword, false},
      {"llave alterada", tmp / "alterada.key", oraculo::kPassword, false},
      {"llave sin cifrar en PEM", tmp / "key.pem", oraculo::kPassword, false},
      {"archivo inexistente", tmp / "no.key", oraculo::kPassword, false},
  };
  for (const auto& c : llaves) {
    SCOPED_TRACE(c.nombre);
    TPKCS8 k;
    EXPECT_EQ(k.LoadFromKeyFile(c.archivo, c.password), c.abre);
    EXPECT_EQ(k.Loaded(), c.abre);
  }
}

// The last key and certificate read are kept for the next job: never for another password, and
// never once the file at that path changed.
TEST(CertificadoYLlave, LoRecordadoSoloSirveAlMismoArchivoYContrasena) {
  oraculo::Carpeta dir;
  const std::string key = dir / "emisor.key", cer = dir / "emisor.cer";
  oraculo::Escribir(key, oraculo::Leer(Csd(oraculo::kVigente, "key")));
  oraculo::Escribir(cer, oraculo::Leer(Csd(oraculo::kVigente, "cer")));
  TX509Certificate vigente, otro;
  vigente.LoadFromCertificateFile(Csd(oraculo::kVigente, "cer"));
  otro.LoadFromCertificateFile(Csd(oraculo::kVencido, "cer"));

  TPKCS8 k;
  ASSERT_TRUE(k.LoadFromKeyFile(key, oraculo::kPassword));
  EXPECT_FALSE(TPKCS8().LoadFromKeyFile(key, "otra")) << "a wrong password opens nothing";
  EXPECT_FALSE(TPKCS8().LoadFromKeyFile(key, std::string(oraculo::kPassword) + "x"));
  TPKCS8 otra;
  ASSERT_TRUE(otra.LoadFromKeyFile(key, oraculo::kPassword));
  EXPECT_TRUE(otra.Corresponde(vigente));

  // The issuer's files replaced at the same paths: the new key and certificate are read.
  oraculo::Escribir(key, oraculo::Leer(Csd(oraculo::kVencido, "key")));
  oraculo::Escribir(cer, oraculo::Leer(Csd(oraculo::kVencido, "cer")));
  TPKCS8 nueva;
  ASSERT_TRUE(nueva.LoadFromKeyFile(key, oraculo::kPassword));
  EXPECT_TRUE(nueva.Corresponde(otro));
  EXPECT_FALSE(nueva.Corresponde(vigente));
  TX509Certificate c;
  c.LoadFromCertificateFile(cer);
  EXPECT_EQ(c.CertificateText(), otro.CertificateText());
  EXPECT_TRUE(k.Corresponde(vigente)) << "an object loaded earlier keeps its key";
}

// A file rewritten in place with other bytes of the same size, its modification time set back,
// is still read again: what is kept in memory never outlives a change of the file.
TEST(CertificadoYLlave, LoRecordadoNotaUnArchivoReescritoConLaMismaFechaYTamano) {
  oraculo::Carpeta dir;
  const std::string key = dir / "emisor.key", cer = dir / "emisor.cer";
  const std::string derVigente = oraculo::Leer(Csd(oraculo::kVigente, "cer"));
  const std::string derVencido = oraculo::Leer(Csd(oraculo::kVencido, "cer"));
  ASSERT_LT(derVigente.size(), derVencido.size());
  // A DER certificate followed by bytes of no meaning reads as that certificate: both files of
  // one size.
  oraculo::Escribir(cer, derVigente + std::string(derVencido.size() - derVigente.size(), '\0'));
  oraculo::Escribir(key, oraculo::Leer(Csd(oraculo::kVigente, "key")));
  TX509Certificate vigente, vencido;
  vigente.LoadFromCertificateFile(Csd(oraculo::kVigente, "cer"));
  vencido.LoadFromCertificateFile(Csd(oraculo::kVencido, "cer"));

  TX509Certificate c1;
  c1.LoadFromCertificateFile(cer);
  EXPECT_EQ(c1.CertificateText(), vigente.CertificateText());
  TPKCS8 k1;
  ASSERT_TRUE(k1.LoadFromKeyFile(key, oraculo::kPassword));
  EXPECT_TRUE(k1.Corresponde(vigente));

  EscribirConservandoFecha(cer, derVencido);
  EscribirConservandoFecha(key, oraculo::Leer(Csd(oraculo::kVencido, "key")));
  TX509Certificate c2;
  c2.LoadFromCertificateFile(cer);
  EXPECT_EQ(c2.CertificateText(), vencido.CertificateText());
  TPKCS8 k2;
  ASSERT_TRUE(k2.LoadFromKeyFile(key, oraculo::kPassword));
  EXPECT_TRUE(k2.Corresponde(vencido));
  EXPECT_FALSE(k2.Corresponde(vigente));

  // A key file damaged the same way no longer opens.
  std::string danada = oraculo::Leer(Csd(oraculo::kVencido, "key"));
  danada[danada.size() / 2] = static_cast<char>(danada[danada.size() / 2] ^ 0x55);
  EscribirConservandoFecha(key, danada);
  EXPECT_FALSE(TPKCS8().LoadFromKeyFile(key, oraculo::kPassword));
}
