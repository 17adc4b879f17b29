// The generation job through the exports of libselvar.so, against the tax authority's schemas and
// transform and openssl.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../crypto/Oraculo.h"
#include "CarpetaDePrueba.h"
#include "SelvarPrueba.h"
#include "TrabajosDePrueba.h"

namespace {

using FnGenera = std::uint8_t (*)(const char*, const char*);
using FnGeneraExt = std::uint8_t (*)(const char*, const char*, char*, char*, char*, char*);
using FnTexto = const char* (*)();

// A caller-owned buffer as the program sizes it: 4 header bytes, then the characters.
class Buffer {
 public:
  // The capacity counts characters, so the 4 header bytes come on top. Filling with 0x7F makes an
  // untouched header read as 0x7F7F7F7F instead of 0, so an empty text seen later must have been
  // written by the export and cannot be left over from the allocation.
  explicit Buffer(std::uint32_t capacidad) : bloque_(std::make_unique<char[]>(4 + capacidad)) {
    std::memset(bloque_.get(), 0x7F, 4 + capacidad);
  }
  // The exports get the address just past the header, so the length they store lies in the 4 bytes
  // before the pointer they receive.
  char* Datos() { return bloque_.get() + 4; }
  // Takes the length from the header and not from a terminator, in the machine's byte order. The
  // length counts bytes, so a UTF-8 letter such as Ñ counts as two. Call it after an export has
  // filled the header.
  std::string Texto() {
    std::uint32_t largo;
    // memcpy reads the header without asking for a uint32_t object or its alignment inside the
    // char block.
    std::memcpy(&largo, bloque_.get(), 4);
    return std::string(Datos(), largo);
  }

 private:
  std::unique_ptr<char[]> bloque_;
};

// Opens the library anew for each test and resolves its exports by name. Jobs, XML files, oracle
// files and the log all live under `dir_`, so tests do not see each other's output.
class GeneraCFDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUENTA_TEMP", (dir_ / "tmp").c_str(), 1);
    lib_ = trabajos::AbrirSelvarConReloj();
    // A fatal failure here keeps the test body from running, so the null function pointers are not
    // called. TearDown still runs, which is why it checks `lib_` first.
    ASSERT_NE(lib_, nullptr) << ::dlerror();
    // dlsym gives an untyped address, so the compiler cannot check these casts: the aliases above
    // must be changed together with the exported signatures.
    GeneraCFD = reinterpret_cast<FnGenera>(::dlsym(lib_, "GeneraCFD"));
    GeneraCFDExt = reinterpret_cast<FnGeneraExt>(::dlsym(lib_, "GeneraCFDExt"));
    GetError = reinterpret_cast<FnTexto>(::dlsym(lib_, "GetError"));
    GetErrorExt = reinterpret_cast<FnTexto>(::dlsym(lib_, "GetErrorExt"));
    CadenaOriginal = reinterpret_cast<FnTexto>(::dlsym(lib_, "CadenaOriginal"));
    SelloDigital = reinterpret_cast<FnTexto>(::dlsym(lib_, "SelloDigital"));
  }
  void TearDown() override {
    if (lib_) ::dlclose(lib_);
    ::unsetenv("QUENTA_TEMP");
  }

  // Writes the job text under the test folder and returns its path. A second call with the same
  // name replaces the earlier job.
  std::string Job(const std::string& nombre, const std::string& texto) {
    const std::string ruta = dir_ / nombre;
    CarpetaDePrueba::Escribir(ruta, texto);
    return ruta;
  }
  // Reads the log from disk at each call, so it includes what the latest job wrote.
  std::string Bitacora() { return CarpetaDePrueba::Leer(dir_ / "tmp/bitacora de proceso.txt"); }

  // Original string of a saved CFDI by the tax authority's transform.
  std::string Xsltproc(const std::string& xml) {
    // Standard error is dropped so that the result holds the transform's output alone and can be
    // compared byte for byte.
    return oraculo::Ejecutar("xsltproc " + oraculo::Datos("sat/xslt/cadenaoriginal_3_3.xslt") + " '" + xml +
                             "' 2>/dev/null");
  }
  // Whether openssl verifies the CFDI's Sello over `cadena` with the CFDI's own certificate.
  bool SelloVerificado(const std::string& xml, const std::string& cadena) {
    // Everything openssl needs is written to the test folder in order: the string, the
    // certificate, its public key and the binary signature. Later commands read the files of the
    // earlier ones.
    const std::string d = dir_.Ruta() + "/";
    oraculo::Escribir(d + "cadena.txt", cadena);
    // xmllint's --xpath has no way to declare a namespace prefix, so the root is matched by
    // local-name() instead of cfdi:Comprobante. The attribute holds base64, which becomes the DER
    // file read by the next command.
    oraculo::Ejecutar("xmllint --xpath 'string(/*[local-name()=\"Comprobante\"]/@Certificado)' '" + xml +
                      "' | base64 -d > " + d + "cert.der");
    // `openssl dgst -verify` wants a public key and not a certificate, so the key is extracted
    // first.
    oraculo::Ejecutar("openssl x509 -inform DER -in " + d + "cert.der -noout -pubkey > " + d + "pub.pem");
    oraculo::Ejecutar("xmllint --xpath 'string(/*[local-name()=\"Comprobante\"]/@Sello)' '" + xml +
                      "' | base64 -d > " + d + "sello.bin");
    std::string salida;
    // Both the exit status and the exact message must agree for the seal to count as verified.
    return oraculo::Correr("openssl dgst -sha256 -verify " + d + "pub.pem -signature " + d + "sello.bin " + d +
                               "cadena.txt",
                           salida) == 0 &&
           salida == "Verified OK\n";
  }

  CarpetaDePrueba dir_;
  void* lib_ = nullptr;
  FnGenera GeneraCFD = nullptr;
  FnGeneraExt GeneraCFDExt = nullptr;
  FnTexto GetError = nullptr, GetErrorExt = nullptr, CadenaOriginal = nullptr, SelloDigital = nullptr;
};

// One kind of job: a label for the trace, the builder of its text and the name of the XML it
// produces.
struct Caso {
  const char* nombre;
  // Receives the destination path of the XML and returns the full job text.
  std::string (*texto)(const std::string&);
  const char* archivo;
};

const Caso kCasos[] = {{"factura", trabajos::Factura, "Factura_F00000123.xml"},
                       {"recibo", trabajos::Recibo, "RECIBO_R00000015.xml"},
                       {"nota de credito", trabajos::NotaDeCredito, "NOTA_DE_CREDITO.xml"}};

}  // namespace

// Each kind of job file the program writes gives a valid, sealed CFDI, and the same texts through
// the buffers, the getters, the file and the oracles.
TEST_F(GeneraCFDTest, FacturaReciboYNotaDeCredito) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nombre);
    // The same path goes into the job as destination and is read back below, so the two cannot
    // drift apart.
    const std::string xml = dir_ / c.archivo;
    const std::string job = Job("job.ini", c.texto(xml));
    // New buffers in every turn, filled with 0x7F again, so that no text of the previous kind can
    // satisfy a check.
    Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
    // Stops the test on a non-zero code, since the checks that follow need the saved XML. The
    // getters supply the reason.
    ASSERT_EQ(GeneraCFDExt(job.c_str(), trabajos::kClave, cadena.Datos(), sello.Datos(), error.Datos(),
                           errorExt.Datos()),
              0)
        << GetError() << GetErrorExt();
    EXPECT_EQ(error.Texto(), "");
    EXPECT_EQ(errorExt.Texto(), "");
    // Derived from the saved file and not from the library's own string, which makes it an
    // independent reference for the buffer and the getter.
    const std::string esperada = Xsltproc(xml);
    // Xsltproc hides its error output, so this check tells a failed transform, which would not
    // start this way, from a real original string.
    EXPECT_TRUE(esperada.starts_with("||3.3|"));
    EXPECT_EQ(cadena.Texto(), esperada);
    EXPECT_EQ(CadenaOriginal(), esperada);
    const std::string guardado = CarpetaDePrueba::Leer(xml);
    // Ties the buffer to the document: the seal handed to the caller must be the one in the file's
    // Sello attribute.
    EXPECT_NE(guardado.find("Sello=\"" + sello.Texto() + "\""), std::string::npos);
    EXPECT_EQ(SelloDigital(), sello.Texto());
    EXPECT_TRUE(SelloVerificado(xml, esperada));
    EXPECT_TRUE(guardado.ends_with("</cfdi:Comprobante>\r\n"));
    EXPECT_TRUE(guardado.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfdi:Comprobante "));
    std::string salida;
    // 2>&1 brings the validator's messages into `salida`, which is printed if the schema rejects
    // the document.
    EXPECT_EQ(oraculo::Correr("xmllint --noout --schema " + oraculo::Datos("sat/xsd/cfdi33_all.xsd") + " '" + xml +
                                  "' 2>&1",
                              salida),
              0)
        << salida;
    // Names reach the document escaped once, and the original string as they were written.
    EXPECT_NE(guardado.find("Nombre=\"Ñandú &amp; Cía &quot;La &lt;Estrella&gt;&quot; S.A. de C.V.\""),
              std::string::npos);
    // The original string carries the name unescaped, so the constant is searched as it is, with
    // the delimiters around it to demand the whole field.
    EXPECT_NE(esperada.find(std::string("|") + trabajos::kNombreEmisor + "|601|"), std::string::npos);
    EXPECT_NE(esperada.find(std::string("|") + trabajos::kNombreReceptor + "|"), std::string::npos);
    // Converted to std::string because comparing two char pointers would compare addresses and not
    // text.
    if (std::string(c.nombre) == "recibo") {
      // One payments complement per section, each with its one payment.
      EXPECT_EQ(oraculo::Ejecutar("grep -o '<pago10:Pagos ' '" + xml + "' | wc -l"), "2\n");
      // The space at the end of the pattern keeps '<pago10:Pago ' from also matching
      // '<pago10:Pagos '. grep -o prints one line per match, so wc counts elements even when they
      // share a line.
      EXPECT_EQ(oraculo::Ejecutar("grep -o '<pago10:Pago ' '" + xml + "' | wc -l"), "2\n");
    }
    // The job file is read again after the run: following a success both error keys must be there
    // with nothing after the equals sign.
    const std::string textoJob = CarpetaDePrueba::Leer(job);
    EXPECT_NE(textoJob.find("ErrorCad=\r\nErrorExt=\r\n"), std::string::npos) << textoJob;

    // The plain export gives the same through the getters.
    ASSERT_EQ(GeneraCFD(job.c_str(), trabajos::kClave), 0);
    // The second run wrote the destination again, so the reference string is computed afresh from
    // the new file.
    EXPECT_EQ(CadenaOriginal(), Xsltproc(xml));
    EXPECT_TRUE(SelloVerificado(xml, CadenaOriginal()));
  }
}

TEST_F(GeneraCFDTest, ContenidoDeLaFactura) {
  const std::string xml = dir_ / "f.xml";
  // The temporary path returned by Job lives until the end of the full expression, so c_str()
  // stays valid during the call.
  ASSERT_EQ(GeneraCFD(Job("fact_temp.ini", trabajos::Factura(xml)).c_str(), trabajos::kClave), 0);
  const std::string g = CarpetaDePrueba::Leer(xml);
  // Several fragments run across closing and opening tags. They therefore check order and
  // adjacency as well as values: CuentaPredial, for example, must end the last Concepto, with the
  // document's Impuestos right after Conceptos.
  for (const char* esperado :
       {"Serie=\"F\" Folio=\"123\"", "TipoCambio=\"19.5\"", "Moneda=\"USD\"", "NoCertificado=\"30001000000500003416\"",
        "<cfdi:CfdiRelacionados TipoRelacion=\"04\"><cfdi:CfdiRelacionado UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\"/>"
        "<cfdi:CfdiRelacionado UUID=\"6A8B7C3E-1D2F-4A5B-9C8D-7E6F5A4B3C2D\"/></cfdi:CfdiRelacionados><cfdi:Emisor",
        "Descripcion=\"Computadora portátil &quot;Ñu&quot; 14&quot; &amp; &lt;accesorios&gt;\"",
        "<cfdi:Retencion Base=\"1000\" Impuesto=\"001\" TipoFactor=\"Tasa\" TasaOCuota=\"0.100000\" Importe=\"100\"/>",
        "<cfdi:InformacionAduanera NumeroPedimento=\"15  48  3009  0001234\"/>"
        "<cfdi:InformacionAduanera NumeroPedimento=\"16  47  3108  0005678\"/></cfdi:Concepto>",
        "<cfdi:CuentaPredial Numero=\"15083001001\"/></cfdi:Concepto></cfdi:Conceptos><cfdi:Impuestos "
        "TotalImpuestosRetenidos=\"206.67\" TotalImpuestosTrasladados=\"232.00\"><cfdi:Retenciones>"})
    EXPECT_NE(g.find(esperado), std::string::npos) << esperado << "\n" << g;
  // No Fecha in the job file: the clock's 12:00:00 (Mexico City) less 172.8 seconds.
  EXPECT_NE(g.find(" Fecha=\"2026-12-10T11:57:07\" "), std::string::npos) << g;
  const std::string log = Bitacora();
  // Each search starts where the previous line was found, so the steps must appear in this order.
  // Once one is missing, `pos` is npos and the remaining searches fail too.
  size_t pos = 0;
  for (const char* linea :
       {"---Iniciando creacion de CFDI---Selvar V3.3.180116", "Abriendo archivo ini : ", "Abriendo Certificado : ",
        "Abriendo Llave Privada : ", "Iniciando creacion de XML", "Insertando Datos Generales",
        "Insertando Datos del Emisor", "Insertando Datos del Receptor", "Insertando Conceptos", "Insertando Impuestos",
        "Creando sello digital", "Exportando el XML a disco", "Exportando variables CadenaOriginal y Sello",
        "---FIN CFDI---\r\n"}) {
    pos = log.find(std::string("  ") + linea, pos);
    EXPECT_NE(pos, std::string::npos) << linea << "\n" << log;
  }
  // An invoice job has no payments, so that step must leave no trace in the log.
  EXPECT_EQ(log.find("Recepcion de Pagos"), std::string::npos);
}

TEST_F(GeneraCFDTest, CadaFallaConSuCodigoYSuDetalle) {
  const std::string xml = dir_ / "f.xml";
  const std::string bueno = trabajos::Factura(xml);
  // Removes the first occurrence of a line. The text must be present: otherwise find gives npos
  // and erase throws std::out_of_range.
  auto sin = [&](const std::string& linea) {
    std::string t = bueno;
    t.erase(t.find(linea), linea.size());
    return t;
  };
  // Replaces the first occurrence only, with the same need for `de` to be present in the good job.
  auto cambia = [&](const std::string& de, const std::string& a) {
    std::string t = bueno;
    t.replace(t.find(de), de.size(), a);
    return t;
  };
  // Certificate and key are both switched to the other number. Changing just one would give the
  // mismatch error of the last row instead of the expired one.
  std::string vencido = bueno;
  for (const std::string& ruta : {trabajos::kCer, trabajos::kKey}) {
    std::string otra = ruta;
    // 20 is the length of the certificate number inside the file name.
    otra.replace(otra.find("30001000000500003416"), 20, "30001000000400002434");
    vencido.replace(vencido.find(ruta), ruta.size(), otra);
  }
  struct Falla {
    const char* nombre;
    std::string texto;
    const char* clave;
    int codigo;
    std::string detalle;
  };
  // Each row departs from the good job in one respect. Code 2 details section and key, 1 the path
  // that could not be found, 5 the key's path, 6 nothing, and 3 a sentence. Version 3.30 is
  // refused although it equals 3.3 as a number.
  const Falla fallas[] = {
      {"sin Certificado", sin("Certificado=" + trabajos::kCer + "\r\n"), trabajos::kClave, 2,
       "\r\n[Parametros]\r\nCertificado= ?"},
      {"sin LlavePrivada", sin("LlavePrivada=" + trabajos::kKey + "\r\n"), trabajos::kClave, 2,
       "\r\n[Parametros]\r\nLlavePrivada= ?"},
      {"Version vacia", cambia("Version=3.3", "Version="), trabajos::kClave, 2, "\r\n[Comprobante]\r\nVersion= ?"},
      {"sin XMLDestino", sin("XMLDestino=" + xml + "\r\n"), trabajos::kClave, 2, "\r\n[Parametros]\r\nXMLDestino= ?"},
      {"certificado que no existe", cambia(trabajos::kCer, dir_ / "no.cer"), trabajos::kClave, 1, dir_ / "no.cer"},
      {"llave que no existe", cambia(trabajos::kKey, dir_ / "no.key"), trabajos::kClave, 1, dir_ / "no.key"},
      {"contrasena equivocada", bueno, "12345678b", 5, trabajos::kKey},
      {"Version 3.30", cambia("Version=3.3", "Version=3.30"), trabajos::kClave, 6, ""},
      {"Version 3.2", cambia("Version=3.3", "Version=3.2"), trabajos::kClave, 6, ""},
      {"certificado vencido", vencido, trabajos::kClave, 3, "Certificado fuera de vigencia"},
      {"llave de otro certificado", cambia(trabajos::kKey, trabajos::kCSD + "30001000000400002434.key"),
       trabajos::kClave, 3, "El Certificado y la Llave no se corresponden"},
  };
  for (const Falla& f : fallas) {
    SCOPED_TRACE(f.nombre);
    // Clears the destination first, so the check that no XML exists speaks of this run. Removing a
    // file that is not there is not an error.
    std::filesystem::remove(xml);
    Buffer cadena(16000), sello(1024), error(200), errorExt(5000);
    const std::string job = Job("job.ini", f.texto);
    EXPECT_EQ(GeneraCFDExt(job.c_str(), f.clave, cadena.Datos(), sello.Datos(), error.Datos(), errorExt.Datos()),
              f.codigo);
    EXPECT_EQ(errorExt.Texto(), f.detalle);
    EXPECT_EQ(GetErrorExt(), f.detalle);
    // After a failure both result buffers must hold a written length of 0, and the getter must not
    // return an earlier string.
    EXPECT_EQ(cadena.Texto(), "");
    EXPECT_EQ(sello.Texto(), "");
    EXPECT_EQ(CadenaOriginal(), std::string());
    EXPECT_FALSE(std::filesystem::exists(xml));
    EXPECT_NE(Bitacora().rfind("ERROR FATAL : " + error.Texto()), std::string::npos);
  }
  // The key's password never reaches the log or the job file.
  EXPECT_EQ(Bitacora().find(trabajos::kClave), std::string::npos);
  // The wrong password of the table was passed to the export as well, so it is searched for too.
  EXPECT_EQ(Bitacora().find("12345678b"), std::string::npos);
}
