/* The "Ext" exports of the library called as a plain C program written from the library's
 * interface would call them: loaded with dlopen, buffers of exactly the program's sizes (16000,
 * 1024, 200, 5000 bytes after a 4-byte header), an inaccessible page right after each buffer's
 * last byte (first layout) or right before its header (second layout), and the header set to 0,
 * to a stale length and to 0xFFFFFFFF before each call. Each text must arrive whole, or cut to
 * the limit - 1 bytes before a character that would not fit, followed by a zero, with its length
 * in the header; no other byte may change.
 *
 * The long texts come from real jobs: a 300-concept original string, the seal of an RSA-8192
 * key, a provider answer of 20,000 bytes from a loopback server of this test, and the
 * cancellation error text of an unreachable provider. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <ftw.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

typedef uint8_t (*FnGeneraExt)(const char*, const char*, char*, char*, char*, char*);
typedef uint8_t (*FnTimbrarExt)(const char*, char*, char*, char*, char*);
typedef uint8_t (*FnCancelarExt)(const char*, char*, char*);
typedef const char* (*FnTexto)(void);

static FnGeneraExt GeneraCFDExt;
static FnTimbrarExt TimbrarCFDExt;
static FnCancelarExt CancelarCFDExt;
static FnTexto GetError, GetErrorExt, CadenaOriginal, SelloDigital;

static const char* const kClave = "12345678a";
static char g_carpeta[4096];
static int g_fallas = 0;
static long g_pagina;

#define FALLA(...)                    \
  do {                                \
    fprintf(stderr, "FALLA: ");       \
    fprintf(stderr, __VA_ARGS__);     \
    fprintf(stderr, "\n");            \
    ++g_fallas;                       \
  } while (0)

/* ---- Buffers behind guard pages */

enum { kRelleno = 0xA5 };

typedef struct {
  unsigned char* base;   /* first byte of the mapping (a guard page) */
  size_t total;          /* bytes mapped */
  unsigned char* desde;  /* first accessible byte */
  unsigned char* hasta;  /* one past the last accessible byte */
  char* buffer;          /* what the export receives */
  size_t limite;
} Area;

/* pegadoAlFinal: the buffer's last byte touches the guard page after it; else the header's
 * first byte touches the guard page before it. */
static void CrearArea(Area* a, size_t limite, int pegadoAlFinal, uint32_t cabecera) {
  const size_t util = ((4 + limite + (size_t)g_pagina - 1) / (size_t)g_pagina) * (size_t)g_pagina;
  a->total = util + 2 * (size_t)g_pagina;
  a->base = mmap(NULL, a->total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (a->base == MAP_FAILED) {
    perror("mmap");
    exit(2);
  }
  a->desde = a->base + g_pagina;
  a->hasta = a->desde + util;
  mprotect(a->base, (size_t)g_pagina, PROT_NONE);
  mprotect(a->hasta, (size_t)g_pagina, PROT_NONE);
  memset(a->desde, kRelleno, util);
  a->buffer = pegadoAlFinal ? (char*)(a->hasta - limite) : (char*)(a->desde + 4);
  a->limite = limite;
  unsigned char* h = (unsigned char*)a->buffer - 4;
  for (int i = 0; i < 4; ++i) h[i] = (unsigned char)(cabecera >> (8 * i));
}

static void LiberarArea(Area* a) { munmap(a->base, a->total); }

/* What the library must leave: the whole text when it fits, else limite - 1 bytes moved back
 * to the start of a UTF-8 character. */
static size_t LargoEsperado(const char* entero, size_t limite) {
  const size_t n = strlen(entero);
  if (n < limite) return n;
  size_t corte = limite - 1;
  for (int pasos = 0; pasos < 3 && corte > 0 && ((unsigned char)entero[corte] & 0xC0) == 0x80; ++pasos) --corte;
  return corte;
}

static void Verificar(const char* caso, const char* nombre, const Area* a, const char* entero) {
  const unsigned char* h = (const unsigned char*)a->buffer - 4;
  const uint32_t largo = (uint32_t)h[0] | (uint32_t)h[1] << 8 | (uint32_t)h[2] << 16 | (uint32_t)h[3] << 24;
  const size_t esperado = LargoEsperado(entero, a->limite);
  if (largo != esperado) FALLA("%s/%s: header %u, expected %zu (whole text %zu bytes)", caso, nombre, largo,
                               esperado, strlen(entero));
  if (memcmp(a->buffer, entero, esperado) != 0) FALLA("%s/%s: text differs from the library's own", caso, nombre);
  if (a->buffer[esperado] != '\0') FALLA("%s/%s: no zero after the text", caso, nombre);
  for (const unsigned char* p = a->desde; p < h; ++p) {
    if (*p != kRelleno) {
      FALLA("%s/%s: byte changed %td before the header", caso, nombre, h - p);
      break;
    }
  }
  for (const unsigned char* p = (const unsigned char*)a->buffer + esperado + 1; p < a->hasta; ++p) {
    if (*p != kRelleno) {
      FALLA("%s/%s: byte changed at offset %td", caso, nombre, (const char*)p - a->buffer);
      break;
    }
  }
}

static const uint32_t kCabeceras[] = {0u, 7u, 0xFFFFFFFFu};
static const size_t kLimites[4] = {16000, 1024, 200, 5000};
static const char* const kNombres[4] = {"cadena", "sello", "error", "errorExt"};

typedef enum { kGenera, kTimbrar, kCancelar } Export;

/* Calls the export with every header value in both layouts; returns the last result. `largos`
 * gets the whole texts' lengths as the getters report them. */
static int Probar(const char* caso, Export exp, const char* job, size_t largos[4]) {
  int resultado = -1;
  for (size_t c = 0; c < sizeof kCabeceras / sizeof kCabeceras[0]; ++c) {
    for (int pegado = 0; pegado < 2; ++pegado) {
      Area areas[4];
      for (int i = 0; i < 4; ++i) CrearArea(&areas[i], kLimites[i], pegado, kCabeceras[c]);
      if (exp == kGenera) {
        resultado = GeneraCFDExt(job, kClave, areas[0].buffer, areas[1].buffer, areas[2].buffer, areas[3].buffer);
      } else if (exp == kTimbrar) {
        resultado = TimbrarCFDExt(job, areas[0].buffer, areas[1].buffer, areas[2].buffer, areas[3].buffer);
      } else {
        resultado = CancelarCFDExt(job, areas[2].buffer, areas[3].buffer);
      }
      const char* enteros[4] = {CadenaOriginal(), SelloDigital(), GetError(), GetErrorExt()};
      for (int i = (exp == kCancelar ? 2 : 0); i < 4; ++i) {
        Verificar(caso, kNombres[i], &areas[i], enteros[i]);
        largos[i] = strlen(enteros[i]);
      }
      for (int i = 0; i < 4; ++i) LiberarArea(&areas[i]);
    }
  }
  return resultado;
}

/* ---- Files */

static void Ruta(char* destino, const char* nombre) {
  const int n = snprintf(destino, 4096, "%s/%s", g_carpeta, nombre);
  if (n < 0 || n >= 4096) {
    fprintf(stderr, "ruta demasiado larga: %s/%s\n", g_carpeta, nombre);
    exit(1);
  }
}

static void Escribir(const char* ruta, const char* texto) {
  FILE* f = fopen(ruta, "wb");
  if (!f || fwrite(texto, 1, strlen(texto), f) != strlen(texto)) {
    perror(ruta);
    exit(2);
  }
  fclose(f);
}

static int Borrar(const char* ruta, const struct stat* st, int tipo, struct FTW* ftw) {
  (void)st, (void)tipo, (void)ftw;
  return remove(ruta);
}

/* An invoice of n concepts whose descriptions hold two-byte characters, so a cut can fall
 * inside one. */
static char* Factura(const char* cer, const char* key, const char* destino, int n) {
  const size_t tam = 4096 + (size_t)n * 600;
  char* t = malloc(tam);
  size_t u = (size_t)snprintf(t, tam,
                              "[Parametros]\r\nCertificado=%s\r\nLlavePrivada=%s\r\nXMLDestino=%s\r\n"
                              "PAC=ECODEX\r\n[Ecodex]\r\nServicio=Pruebas\r\nTransaccionID=1\r\n"
                              "[Comprobante]\r\nVersion=3.3\r\nSerie=F\r\nFolio=1\r\nFecha=2026-12-10T10:00:00\r\n"
                              "FormaPago=01\r\nSubTotal=%d\r\nMoneda=MXN\r\nTotal=%d\r\nTipoDeComprobante=I\r\n"
                              "MetodoPago=PUE\r\nLugarExpedicion=06000\r\n[Emisor]\r\nRFC=EKU9003173C9\r\n"
                              "Nombre=ESCUELA KEMPER URGATE\r\nRegimenFiscal=601\r\n[Receptor]\r\nRFC=XAXX010101000\r\n"
                              "Nombre=Público en general\r\nUsoCFDI=G03\r\n",
                              cer, key, destino, 100 * n, 116 * n);
  for (int i = 1; i <= n; ++i) {
    u += (size_t)snprintf(t + u, tam - u,
                          "[Concepto%d]\r\nClaveProdServ=01010101\r\nNoIdentificacion=ART-%d\r\nCantidad=1\r\n"
                          "ClaveUnidad=H87\r\nUnidad=Pieza\r\nDescripcion=Artículo número %d, acción ñ\r\n"
                          "ValorUnitario=100\r\nImporte=100\r\nTrasladoBase1=100\r\nTrasladoImpuesto1=002\r\n"
                          "TrasladoTipoFactor1=Tasa\r\nTrasladoTasaOCuota1=0.160000\r\nTrasladoImporte1=16\r\n",
                          i, i, i);
  }
  snprintf(t + u, tam - u,
           "[Impuestos]\r\nTotalImpuestosTrasladados=%d\r\nTrasladoImpuesto1=002\r\nTrasladoTipoFactor1=Tasa\r\n"
           "TrasladoTasaOCuota1=0.160000\r\nTrasladoImporte1=%d\r\n",
           16 * n, 16 * n);
  return t;
}

/* ---- A provider that answers every request with 20,000 bytes the library cannot classify */

static pid_t g_servidor = -1;

/* A port of 127.0.0.1: listening on `escucha` when given, else bound and never listened on, and
 * kept so until the test ends, so that no other program can take it and every connection to it is
 * refused. */
static int PuertoLibre(int* escucha) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in dir = {0};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, (struct sockaddr*)&dir, sizeof dir) != 0) return -1;
  socklen_t largo = sizeof dir;
  getsockname(s, (struct sockaddr*)&dir, &largo);
  if (escucha) {
    listen(s, 16);
    *escucha = s;
  }
  return ntohs(dir.sin_port);
}

static void Atender(int escucha) {
  static char cuerpo[20001];
  const char* trozo = "Falla del proveedor ñandú ";  /* two-byte characters throughout */
  size_t u = 0;
  while (u + strlen(trozo) < 20000) {
    memcpy(cuerpo + u, trozo, strlen(trozo));
    u += strlen(trozo);
  }
  while (u < 20000) cuerpo[u++] = '.';
  cuerpo[u] = '\0';
  for (;;) {
    const int c = accept(escucha, NULL, NULL);
    if (c < 0) continue;
    /* Read the request: headers, then Content-Length bytes. */
    char pedido[1 << 16];
    size_t n = 0;
    long falta = -1;
    for (;;) {
      const ssize_t r = read(c, pedido + n, sizeof pedido - 1 - n);
      if (r <= 0) break;
      n += (size_t)r;
      pedido[n] = '\0';
      char* fin = strstr(pedido, "\r\n\r\n");
      if (fin && falta < 0) {
        const char* cl = strcasestr(pedido, "Content-Length:");
        falta = cl ? atol(cl + 15) : 0;
        falta -= (long)(n - (size_t)(fin + 4 - pedido));
      } else if (falta >= 0) {
        falta -= r;
      }
      if (falta <= 0 && fin) break;
      if (n >= sizeof pedido - 1) n = 0; /* keep reading, the body is not needed */
    }
    char cabecera[256];
    const int k = snprintf(cabecera, sizeof cabecera,
                           "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: %zu\r\n"
                           "Connection: close\r\n\r\n",
                           u);
    if (write(c, cabecera, (size_t)k) < 0 || write(c, cuerpo, u) < 0) {
      /* the client went away */
    }
    close(c);
  }
}

static int IniciarServidor(void) {
  int escucha = -1;
  const int puerto = PuertoLibre(&escucha);
  g_servidor = fork();
  if (g_servidor == 0) {
    Atender(escucha);
    _exit(0);
  }
  close(escucha);
  return puerto;
}

/* Every call is answered by the server below: its time-out is far above what that needs on a busy
 * machine, as the other tests' calls that must be answered have. */
static void EscribirAjustes(const char* ruta, int puertoEcodex) {
  char t[4096];
  const int cerrado = PuertoLibre(NULL);
  snprintf(t, sizeof t,
           "[Ecodex]\nUrlPruebas=http://127.0.0.1:%d\nUrlProduccion=http://127.0.0.1:%d\n"
           "UrlPruebas2=http://127.0.0.1:%d\nUrlProduccion2=http://127.0.0.1:%d\n"
           "IntegradorPruebas=11111111-2222-4333-8444-555555555555\n"
           "IntegradorProduccion=99999999-8888-4777-8666-555555555555\n"
           "[ComercioDigital]\nUrlPruebas=https://127.0.0.1:%d\nUrlTimbrado=https://127.0.0.1:%d\n"
           "UrlCancelacion=https://127.0.0.1:%d\nUrlSaldo=https://127.0.0.1:%d\nClavePruebas=QXZ\n"
           "SufijoClave=Cd33\nCredencial1=EKU9003173C9|QXZ\n"
           "[Transporte]\nSegundosConexion=2\nSegundosTotal=60\n",
           puertoEcodex, puertoEcodex, puertoEcodex, puertoEcodex, cerrado, cerrado, cerrado, cerrado);
  Escribir(ruta, t);
}

static void Exigir(int condicion, const char* que) {
  if (!condicion) FALLA("%s", que);
}

int main(void) {
  g_pagina = sysconf(_SC_PAGESIZE);
  const char* tmp = getenv("TMPDIR");
  snprintf(g_carpeta, sizeof g_carpeta, "%s/quenta-buffers-XXXXXX", tmp && *tmp ? tmp : "/tmp");
  if (!mkdtemp(g_carpeta)) {
    perror("mkdtemp");
    return 2;
  }
  char ruta[4096], temporal[4096], ajustes[4096], ajustesCerrados[4096];
  Ruta(temporal, "tmp");
  setenv("QUENTA_TEMP", temporal, 1);
  Ruta(ajustes, "Selvar.ini");
  Ruta(ajustesCerrados, "SelvarSinServidor.ini");
  const int puerto = IniciarServidor();
  EscribirAjustes(ajustes, puerto);
  EscribirAjustes(ajustesCerrados, PuertoLibre(NULL));
  setenv("SELVAR_AJUSTES", ajustes, 1);

  /* The tests' build of the library (same sources and exports), its clock fixed inside the test
   * certificate's validity: 2026-12-10 12:00:00 in Mexico City. */
  void* lib = dlopen(QUENTA_SELVAR_PRUEBA, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  void (*fijarReloj)(int64_t) = (void (*)(int64_t))dlsym(lib, "SelvarPruebaFijarReloj");
  if (!fijarReloj) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  fijarReloj(1796925600);
  GeneraCFDExt = (FnGeneraExt)dlsym(lib, "GeneraCFDExt");
  TimbrarCFDExt = (FnTimbrarExt)dlsym(lib, "TimbrarCFDExt");
  CancelarCFDExt = (FnCancelarExt)dlsym(lib, "CancelarCFDExt");
  GetError = (FnTexto)dlsym(lib, "GetError");
  GetErrorExt = (FnTexto)dlsym(lib, "GetErrorExt");
  CadenaOriginal = (FnTexto)dlsym(lib, "CadenaOriginal");
  SelloDigital = (FnTexto)dlsym(lib, "SelloDigital");

  const char* cer = QUENTA_TEST_DATA "/sat/csd/30001000000500003416.cer";
  const char* key = QUENTA_TEST_DATA "/sat/csd/30001000000500003416.key";
  size_t largos[4];
  char destino[4096];
  Ruta(destino, "Factura.xml");

  /* A 10-concept invoice: every text whole. */
  char* texto = Factura(cer, key, destino, 10);
  Ruta(ruta, "fact_temp.ini");
  Escribir(ruta, texto);
  free(texto);
  Exigir(Probar("10 conceptos", kGenera, ruta, largos) == 0, "10 conceptos: result 0");
  Exigir(largos[0] > 1000 && largos[0] < 16000 && largos[1] == 344, "10 conceptos: texts fit");

  /* Stamping it fails: the provider answered 20,000 bytes, of which its text keeps 8 KiB and the
   * whole length, more than the extended text's buffer. */
  Exigir(Probar("timbrado", kTimbrar, ruta, largos) == 7, "timbrado: result 7");
  Exigir(largos[3] > 8192 && largos[3] < 20000, "timbrado: the extended text exceeds its buffer, cut to 8 KiB");

  /* 300 concepts: the original string exceeds 16000 bytes. */
  texto = Factura(cer, key, destino, 300);
  Escribir(ruta, texto);
  free(texto);
  Exigir(Probar("300 conceptos", kGenera, ruta, largos) == 0, "300 conceptos: result 0");
  Exigir(largos[0] > 16000, "300 conceptos: the original string exceeds its buffer");

  /* An RSA-8192 key: the seal exceeds 1024 bytes. */
  texto = Factura(QUENTA_TEST_DATA "/csd8192/prueba8192.cer", QUENTA_TEST_DATA "/csd8192/prueba8192.key",
                  destino, 2);
  Escribir(ruta, texto);
  free(texto);
  Exigir(Probar("RSA-8192", kGenera, ruta, largos) == 0, "RSA-8192: result 0");
  Exigir(largos[1] > 1024, "RSA-8192: the seal exceeds its buffer");

  /* A job file that does not exist: code 2 and short texts. */
  Ruta(ruta, "no-existe.ini");
  Exigir(Probar("sin archivo", kGenera, ruta, largos) == 2, "sin archivo: result 2");

  /* Cancelling: both texts hold both providers' answers. */
  char cancela[8192];
  snprintf(cancela, sizeof cancela,
           "[Parametros]\r\nPAC=ECODEX\r\n[Ecodex]\r\nServicio=Pruebas\r\nRFC=EKU9003173C9\r\n"
           "UUID=5FB2822E-396D-4725-8521-CDC4BDD20CCF\r\nCertificado=%s\r\nLlavePrivada=%s\r\nClaveLlave=%s\r\n",
           cer, key, kClave);
  Ruta(ruta, "cancela.ini");
  Escribir(ruta, cancela);
  Probar("cancelacion", kCancelar, ruta, largos);
  Exigir(largos[2] > 8192 && largos[3] > 8192 && largos[3] < 20000, "cancelacion: both texts exceed their buffers");

  setenv("SELVAR_AJUSTES", ajustesCerrados, 1);
  Escribir(ruta, cancela);
  Probar("cancelacion sin servidor", kCancelar, ruta, largos);
  Exigir(largos[2] > 200, "cancelacion sin servidor: the error text exceeds its buffer");

  dlclose(lib);
  kill(g_servidor, SIGTERM);
  waitpid(g_servidor, NULL, 0);
  nftw(g_carpeta, Borrar, 16, FTW_DEPTH | FTW_PHYS);
  if (g_fallas) {
    fprintf(stderr, "%d failures\n", g_fallas);
    return 1;
  }
  printf("every Ext text arrived whole or cut at its limit, nothing written outside\n");
  return 0;
}
