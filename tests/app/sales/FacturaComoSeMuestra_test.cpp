// Every road that issues an invoice, and another computer (a second connection) that changes a record
// whose value reaches the CFDI while a window shows it: before the press, or while the press waits
// for the file that other computer holds. The press sends nothing, takes no folio, says so in one
// box, the window shows the record as stored, and the next press stamps what it shows. The roads:
// the sale window's Timbrar (the note's row and lines, its customer) and the counter invoice, whose
// Aceptar merges paid notes into the note the sale window then stamps (the notes listed, the
// customer and the CFDI use chosen); and the note's save, whose customer the invoice takes.
#include "sales/TimbradoDeVenta.h"

#include "EmisorDePrueba.h"
#include "FakePac.h"
#include "NombreDeFila.h"
#include "SelvarPrueba.h"
#include "core/CambiosDeDocumentos.h"
#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/Usuarios.h"
#include "core/gui/Grilla.h"
#include "issuing/DiarioDeTimbrado.h"
#include "platform/SelvarLib.h"
#include "records/Ventas.h"
#include "records/Ventas_Detalles.h"
#include "sales/AccionesVenta.h"
#include "sales/FacturaMostrador.h"
#include "sales/gui/frmABM_Ventas.h"
#include "sales/gui/frmFacturaMostrador.h"
#include "support/EntornoPrueba.h"
#include "support/EscrituraEnEspera.h"
#include "support/Ventanas.h"

#include <QTest>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <csignal>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

using quenta::prueba::FakePac;

namespace {

using Rsp = Mensajes::Respuesta;

// The road pressed.
enum class Camino {
  Venta,       // the sale window's Timbrar on the note it shows
  Mostrador,   // the counter invoice's Aceptar, then Timbrar on the note it made
  GrabarNota,  // the note's save (Ventas::GrabarConLineas), which names the customer the invoice takes
};
// When the other computer writes.
enum class Cuando {
  AntesDePulsar,   // committed before the press
  MientrasEspera,  // begun while the press's question is open, committed while the press waits for the file
};

const QString kExito = QStringLiteral("El comprobante se ha timbrado correctamente");
const QString kGenerada = QStringLiteral("Nota de Venta generada.");
const QString kUnificar = QStringLiteral("¿Confirma unificar las notas de ventas seleccionadas para enviarlas a timbrar?");
const char* const kNotaModificada =
    "Otro usuario modificó esta nota de venta mientras usted la tenía abierta. No se timbró; revise la nota que se "
    "muestra y vuelva a timbrar si es correcta.";
const char* const kClienteModificado =
    "Otro usuario modificó el cliente de esta nota de venta mientras usted la tenía abierta. No se timbró; revise los "
    "datos del cliente que se muestran y vuelva a timbrar si son correctos.";
const char* const kClienteEliminado =
    "Otro usuario eliminó el cliente C1 - PUBLICO EN GENERAL de esta nota de venta mientras usted la tenía abierta. No "
    "se timbró; elija el cliente de la nota y vuelva a timbrar.";
const char* const kListaModificada =
    "Otro usuario modificó alguna de las notas seleccionadas mientras usted tenía abierta esta ventana. No se unificó "
    "ninguna nota; la lista muestra ahora las notas como están guardadas.";
const char* const kElegidoModificado =
    "Otro usuario modificó el cliente elegido mientras usted tenía abierta esta ventana. No se unificó ninguna nota; "
    "revise el cliente que se muestra y vuelva a aceptar si es correcto.";
const char* const kElegidoEliminado =
    "El cliente \"C2 - ZZ OTRO CLIENTE SA - RFC XEXX010101000\" ya no existe: otro usuario lo eliminó mientras usted "
    "capturaba. No se unificó ninguna nota. Elija otro cliente.";
const char* const kUsoEliminado =
    "Otro usuario eliminó el uso de CFDI elegido mientras usted tenía abierta esta ventana. No se unificó ninguna "
    "nota; elija el uso de CFDI y vuelva a aceptar.";
const char* const kUsoModificado =
    "Otro usuario modificó el uso de CFDI elegido mientras usted tenía abierta esta ventana. No se unificó ninguna "
    "nota; revise el uso de CFDI que se muestra y vuelva a aceptar si es correcto.";

// One road, one record's value, one moment.
struct Fila {
  const char* nombre;
  Camino camino;
  Cuando cuando;
  // What the second connection writes: %1 the note (the first merged note), %2 the second merged note.
  // nullptr: nothing.
  const char* otro;
  // The one box of the refusal; nullptr: no refusal (no false alarm).
  const char* aviso;
  // Where the window shows the value afterwards: a control's object name, "grilla:<column>" for the
  // first line or note of its grid; and what it shows (nullptr: the record is gone, `ausente` is
  // not shown there any more).
  const char* control;
  const char* mostrado;
  // In the invoice the next press stamps (nullptr: none; the record the invoice needs is gone).
  const char* enLaFactura;
  // The counter invoice: what is chosen again before the next press (the choice was deleted):
  // "<pick button>:<code>".
  const char* reelegir = nullptr;
  const char* ausente = nullptr;
};

void PrintTo(const Fila& f, std::ostream* os) { *os << f.nombre; }

// A note of one line, 1.5 × 100.00 + 16% VAT = 174.00, of customer C1.
QString SqlNota(int folio, bool pagada) {
  return QStringLiteral(
             "INSERT INTO Ventas (Id_Cliente, Fecha, Comprobante, Serie, Folio, SubTotal1, Iva, Total, Alicuota, Notas, "
             "Status, Descuento, SubTotalFinal, IVA_Retenido, PorcentajeRetensionIVA, FormaDePago, PagoEn, Moneda, "
             "Cotizacion, Uso_Del_CFDI, Pagado, Saldo, Total_NC, CondicionesDePago) VALUES ((SELECT Id FROM Clientes "
             "WHERE Codigo = 'C1'), '2026-12-10 11:00:00', 'NOTA DE VENTA', 'NV', %1, 1500000, 240000, 1740000, 160000, "
             "'', 'ACTIVO', 0, 1500000, 0, 0, '01 - Efectivo', 'PUE - Pago en una sola exhibición', 'MN', 10000, "
             "'G03 - Gastos en general', %2, %3, 0, 'CONTADO');"
             "INSERT INTO Ventas_Detalles (Id_Venta, Codigo, ClaveProdServ, ClaveUnidad, UnidadMedida, Articulo, "
             "PrecioUnitario, Cantidad, SubTotal1, Descuento, SubTotalFinal, IVA, Total) VALUES ((SELECT MAX(Id) FROM "
             "Ventas), 'A1', '01010101', 'H87', 'Pieza', 'Articulo de prueba', 1000000, 1.5, 1500000, 0, 1500000, "
             "240000, 1740000);")
      .arg(folio)
      .arg(pagada ? 1740000 : 0)
      .arg(pagada ? 0 : 1740000);
}

class FacturaComoSeMuestra : public EntornoPrueba, public ::testing::WithParamInterface<Fila> {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    RegistrarTimbradoDeVentas();
    AbrirBaseDePrueba();
    CarpetaTemporal = ObtenerCarpetaTemporal();
    ASSERT_FALSE(CarpetaTemporal.isEmpty());
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
    CantidadDecimales = 2;
    ImprimirAutomaticamente = 0;
    AccionesVenta::Registradas() = {};  // the window's own actions

    FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    o.timbradoUnico = true;
    o.noEncontradoConCodigo = true;
    ecodex_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    ASSERT_TRUE(ecodex_->Activo());
    FakePac::Opciones r;
    r.credenciales = {"EKU9003173C9:Tabla1234"};
    r.timbradoUnico = true;
    cd_ = std::make_unique<FakePac>(FakePac::Proveedor::ComercioDigital, r);
    ASSERT_TRUE(cd_->Activo());
    quenta::prueba::AjustesPrueba a;
    a.ecodex = ecodex_->Url();
    a.comercioDigital = cd_->Url();
    a.caBundle = cd_->CaBundle();
    a.credenciales = {"EKU9003173C9|Tabla1234"};
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), a);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();

    SqlDirecto(RutaBD, SqlEmisorDePrueba(F) +
                           // A stored date of entry: a customer read without one takes today's, a reading
                           // of the clock that would let the other computer's write land early.
                           QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC, FechaAlta) VALUES ('C1', 'PUBLICO "
                                          "EN GENERAL', 'XAXX010101000', '2026-12-01 00:00:00'), ('C2', 'ZZ OTRO "
                                          "CLIENTE SA', 'XEXX010101000', '2026-12-01 00:00:00');"));
    ASSERT_TRUE(GuardarClaveDePrueba());
    UsuarioActual = std::make_unique<Usuarios>();
    ASSERT_TRUE(UsuarioActual->Cargar(1));
  }
  void TearDown() override {
    delete v.data();
    delete w.data();
    EstablecerObservadorDePasos({});
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    AccionesVenta::Registradas() = {};
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    ecodex_.reset();
    cd_.reset();
    EntornoPrueba::TearDown();
  }

  qint32 Nota(int folio, bool pagada = false) {
    SqlDirecto(RutaBD, SqlNota(folio, pagada));
    return Directo(QStringLiteral("SELECT MAX(Id) FROM Ventas")).toInt();
  }
  QString Directo(const QString& sql) { return ConsultaDirecta(RutaBD, sql); }
  QString Contador() { return Directo(QStringLiteral("SELECT UltimoFolioFactura FROM Folios")); }
  QString FolioDeNotas() { return Directo(QStringLiteral("SELECT UltimoFolioNotaDeVenta FROM Folios")); }
  // Every request either provider has received.
  int Solicitudes() {
    auto n = [](FakePac& f) {
      return static_cast<int>(QJsonDocument::fromJson(QByteArray::fromStdString(f.Solicitudes())).array().size());
    };
    return n(*ecodex_) + n(*cd_);
  }
  static QString Pregunta(int folio) {
    return QStringLiteral("¿Confirma timbrar la NOTA DE VENTA y generar la factura A%1 ?").arg(folio, 8, 10, QChar(u'0'));
  }
  QByteArray Xml(qint32 id) {
    Conexion c(*GestorBD);
    return GestorBD->LeerBlob(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), id).value_or(QByteArray());
  }

  void AbrirVenta(qint32 id) {
    delete v.data();
    v = new frmABM_Ventas;
    v->setId_Factura(id);
    v->show();
    QApplication::setActiveWindow(v);
    QApplication::processEvents();
  }
  // Picks the row of code `codigo` in the search window `boton` opens.
  static void Elegir(QWidget& ventana, const char* boton, const char* codigo) {
    AlMostrarModal([codigo](QDialog& d) {
      auto* b = Control<Grilla>(d, QStringLiteral("VSBuscar"));
      const int fila = b->BuscarFila(QString::fromLatin1(codigo), 1, 2);
      ASSERT_GT(fila, 0) << codigo;
      b->setFilaActual(fila);
      ::Pulsar(d, 0);
    });
    Control<QPushButton>(ventana, QString::fromLatin1(boton))->click();
  }
  void AbrirMostrador() {
    delete w.data();
    abierta_ = 0;
    w = new frmFacturaMostrador;
    w->setAbrirVenta([this](qint32 n) { abierta_ = n; });
    w->show();
    QApplication::processEvents();
  }
  void MarcarTodas() {
    QAbstractItemModel* m = Control<Grilla>(*w, QStringLiteral("vsGrilla"))->findChild<QTableView*>()->model();
    for (int fila = 0; fila < m->rowCount(); ++fila) m->setData(m->index(fila, 9), Qt::Checked, Qt::CheckStateRole);
  }

  // What `ventana` shows at `control` (see Fila).
  static QString Mostrado(QWidget& ventana, const char* control) {
    const QString c = QString::fromLatin1(control);
    if (c.startsWith(QStringLiteral("grilla:")))
      return Control<Grilla>(ventana, QStringLiteral("vsGrilla"))->Texto(1, c.mid(7).toInt());
    QWidget* x = Control<QWidget>(ventana, c);
    if (auto* l = qobject_cast<QLineEdit*>(x)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(x)) return b->isChecked() ? QStringLiteral("marcado") : QString();
    return {};
  }

  // The press: the other computer writes before it or while it waits for the file, the question
  // (the first Yes/No box) answered Yes. True once the other computer's write is committed.
  bool Pulsar(const Fila& f, const std::function<void()>& pulsar) {
    dialogos->Limpiar();
    if (!f.otro || f.cuando == Cuando::AntesDePulsar) {
      if (f.otro) SqlDirecto(RutaBD, sql_);
      dialogos->Responder(Rsp::Si);
      pulsar();
      return true;
    }
    EscrituraEnEspera otro(RutaBD);
    if (!otro.Abierta()) return false;
    bool empezada = false;
    dialogos->alMostrar = [&](const MensajesGuion::Dialogo& d) {
      if (d.botones != Mensajes::Botones::SiNo || empezada) return;
      empezada = true;
      EXPECT_TRUE(otro.Empezar(sql_)) << otro.Error();
      dialogos->Responder(Rsp::Si);
    };
    pulsar();
    dialogos->alMostrar = {};
    return otro.Confirmada();
  }

  void CaminoVenta(const Fila& f);
  void CaminoMostrador(const Fila& f);
  void CaminoGrabarNota(const Fila& f);

  static constexpr int F = 41;  // the invoice counter at the start
  std::unique_ptr<FakePac> ecodex_, cd_;
  void* biblioteca_ = nullptr;
  QPointer<frmABM_Ventas> v;
  QPointer<frmFacturaMostrador> w;
  qint32 abierta_ = 0;
  QString sql_;
};

void FacturaComoSeMuestra::CaminoVenta(const Fila& f) {
  const qint32 id = Nota(21);
  sql_ = f.otro ? QString::fromUtf8(f.otro).arg(id) : QString();
  AbrirVenta(id);
  ASSERT_EQ(v->IdVentaActual(), id);
  ASSERT_EQ(Mostrado(*v, "txtId_Cliente"), QStringLiteral("C1 - PUBLICO EN GENERAL - RFC XAXX010101000"));
  ASSERT_EQ(Mostrado(*v, "grilla:7"), QStringLiteral("1.5"));
  const int antes = Solicitudes();
  ASSERT_TRUE(Pulsar(f, [&] { ::Pulsar(*v, 15); })) << "the other computer's write never landed: "
                                                    << dialogos->Textos().join(u'|').toStdString();
  if (!f.aviso) {
    // No false alarm: one question, one success, the folio it named.
    EXPECT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
    EXPECT_EQ(Directo(QStringLiteral("SELECT Comprobante || ' ' || Serie || Folio FROM Ventas WHERE Id = %1").arg(id)),
              QStringLiteral("FACTURA A%1").arg(F + 1));
    EXPECT_GT(Solicitudes(), antes);
    return;
  }
  // Checked before the question when the write came first; when it lands while the press waits,
  // in the transaction that takes the folio, after the question.
  const QString aviso = QString::fromUtf8(f.aviso);
  EXPECT_EQ(dialogos->Textos(),
            f.cuando == Cuando::AntesDePulsar ? QStringList{aviso} : QStringList({Pregunta(F + 1), aviso}));
  EXPECT_EQ(Solicitudes(), antes) << "a provider was asked";
  EXPECT_EQ(Contador(), QString::number(F));
  EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM IntentosDeTimbrado")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT Comprobante || ' ' || Serie || Folio FROM Ventas WHERE Id = %1").arg(id)),
            QStringLiteral("NOTA DE VENTA NV21"));
  EXPECT_FALSE(QFile::exists(CarpetaComprobantes + QStringLiteral("/Factura_A%1.xml").arg(F + 1, 8, 10, QChar(u'0'))));
  ASSERT_EQ(v->IdVentaActual(), id);
  if (f.mostrado) {
    EXPECT_EQ(Mostrado(*v, f.control), QString::fromUtf8(f.mostrado));
  }
  if (f.ausente) {
    EXPECT_FALSE(Mostrado(*v, f.control).contains(QString::fromUtf8(f.ausente)));
  }
  if (!f.enLaFactura) return;

  // The clerk looks at the note as it is now, and stamps it.
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  ::Pulsar(*v, 15);
  EXPECT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
  const QByteArray xml = Xml(id);
  EXPECT_TRUE(xml.contains(f.enLaFactura)) << xml.toStdString();
}

void FacturaComoSeMuestra::CaminoMostrador(const Fila& f) {
  const qint32 primera = Nota(21, true), segunda = Nota(22, true);
  sql_ = f.otro ? QString::fromUtf8(f.otro).arg(primera).arg(segunda) : QString();
  AbrirMostrador();
  Elegir(*w, "cmdSelCliente", "C2");
  Elegir(*w, "cmdSelUsoCFDI", "G03");
  ASSERT_EQ(Mostrado(*w, "txtId_Cliente"), QStringLiteral("C2 - ZZ OTRO CLIENTE SA - RFC XEXX010101000"));
  MarcarTodas();
  const QString folioDeNotas = FolioDeNotas();
  const int antes = Solicitudes();
  auto aceptar = [&] { Control<QPushButton>(*w, QStringLiteral("cmdAceptar"))->click(); };
  ASSERT_TRUE(Pulsar(f, aceptar)) << "the other computer's write never landed: "
                                  << dialogos->Textos().join(u'|').toStdString();
  QApplication::processEvents();
  if (f.aviso) {
    EXPECT_EQ(dialogos->Textos(), QStringList({kUnificar, QString::fromUtf8(f.aviso)}));
    // Nothing merged: both notes stand, no new note took a folio, nothing was opened or sent.
    EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM Ventas")), QStringLiteral("2"));
    EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE Id IN (%1, %2)").arg(primera).arg(segunda)),
              QStringLiteral("2"));
    EXPECT_EQ(FolioDeNotas(), folioDeNotas);
    EXPECT_EQ(abierta_, 0);
    EXPECT_EQ(Solicitudes(), antes);
    ASSERT_FALSE(w.isNull()) << "the window closed";
    if (f.mostrado) {
      EXPECT_EQ(Mostrado(*w, f.control), QString::fromUtf8(f.mostrado)) << f.control;
    }
    if (f.ausente) {
      EXPECT_FALSE(Mostrado(*w, f.control).contains(QString::fromUtf8(f.ausente)));
    }
    if (!f.enLaFactura) return;
    // The clerk looks at the window as it is now, and accepts again.
    if (f.reelegir) {
      const QStringList eleccion = QString::fromLatin1(f.reelegir).split(u':');
      Elegir(*w, eleccion.value(0).toLatin1().constData(), eleccion.value(1).toLatin1().constData());
    }
    MarcarTodas();
    dialogos->Limpiar();
    dialogos->Responder(Rsp::Si);
    aceptar();
    QApplication::processEvents();
  }
  ASSERT_EQ(dialogos->Textos(), QStringList({kUnificar, kGenerada}));
  ASSERT_GT(abierta_, segunda);
  EXPECT_EQ(Solicitudes(), antes);
  // The sale window shows the new note; its Timbrar stamps it.
  AbrirVenta(abierta_);
  ASSERT_EQ(v->IdVentaActual(), abierta_);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  ::Pulsar(*v, 15);
  EXPECT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
  const QByteArray xml = Xml(abierta_);
  if (f.enLaFactura) {
    EXPECT_TRUE(xml.contains(f.enLaFactura)) << xml.toStdString();
  }
}

void FacturaComoSeMuestra::CaminoGrabarNota(const Fila& f) {
  // A new note for customer C2, as the sale window hands it to the save.
  const qint32 c2 = Directo(QStringLiteral("SELECT Id FROM Clientes WHERE Codigo = 'C2'")).toInt();
  sql_ = QString::fromUtf8(f.otro);
  Ventas nota;
  nota.setComprobante(QString::fromLatin1(Ventas::kNotaDeVenta));
  nota.setSerie(QStringLiteral("NV"));
  nota.setId_Cliente(c2);
  nota.setFecha(QDateTime(QDate(2026, 12, 10), QTime(11, 0)));
  nota.setStatus(QStringLiteral("ACTIVO"));
  nota.setsubtotal1(Moneda::DesdeEntero(150));
  nota.setSubTotalFinal(Moneda::DesdeEntero(150));
  nota.setIVA(Moneda::DesdeEntero(24));
  nota.setTotal(Moneda::DesdeEntero(174));
  nota.setSaldo(Moneda::DesdeEntero(174));
  Ventas_Detalles linea;
  linea.setcodigo(QStringLiteral("A1"));
  linea.setarticulo(QStringLiteral("Articulo de prueba"));
  linea.setCantidad(1.5);
  linea.setprecio(Moneda::DesdeEntero(100));
  linea.setsubtotal1(Moneda::DesdeEntero(150));
  linea.setSubTotalFinal(Moneda::DesdeEntero(150));
  linea.setIVA(Moneda::DesdeEntero(24));
  linea.setTotal(Moneda::DesdeEntero(174));
  std::vector<Ventas_Detalles> lineas{linea};
  const QString folioDeNotas = FolioDeNotas();
  bool grabada = false;
  if (f.cuando == Cuando::AntesDePulsar) {
    SqlDirecto(RutaBD, sql_);
    grabada = nota.GrabarConLineas(lineas);
  } else {
    EscrituraEnEspera otro(RutaBD);
    ASSERT_TRUE(otro.Abierta());
    ASSERT_TRUE(otro.Empezar(sql_)) << otro.Error();
    grabada = nota.GrabarConLineas(lineas);
    ASSERT_TRUE(otro.Confirmada()) << "the save never waited for the other computer's write";
  }
  if (!f.aviso) {
    EXPECT_TRUE(grabada);
    EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE Id_Cliente = %1").arg(c2)), QStringLiteral("1"));
    return;
  }
  EXPECT_FALSE(grabada);
  EXPECT_TRUE(nota.ClienteEliminado());
  EXPECT_EQ(nota.Id(), 0);
  EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM Ventas")), QStringLiteral("0"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM Ventas_Detalles")), QStringLiteral("0"));
  EXPECT_EQ(FolioDeNotas(), folioDeNotas);
}

TEST_P(FacturaComoSeMuestra, LoQueOtroCambioNoSeTimbraComoLaVentanaLoMostraba) {
  const Fila& f = GetParam();
  switch (f.camino) {
  case Camino::Venta: CaminoVenta(f); break;
  case Camino::Mostrador: CaminoMostrador(f); break;
  case Camino::GrabarNota: CaminoGrabarNota(f); break;
  }
}

constexpr Cuando kAntes = Cuando::AntesDePulsar, kEsperando = Cuando::MientrasEspera;

// The sale window's Timbrar. The invoice job (ArmarIniFactura) takes from the note's row its payment
// form and method, CFDI use, payment terms, currency and rate, VAT rate and amounts and its customer;
// from each line its code, keys, unit, description, price, quantity and amounts; from the customer
// its name and RFC. (The issuer, its tax regime and the numbering row are no record this window
// shows.)
#define FILAS_VENTA(C, c)                                                                                              \
  Fila{"venta, nota: forma de pago, " c, Camino::Venta, C,                                                             \
       "UPDATE Ventas SET FormaDePago = '03 - Transferencia electrónica de fondos' WHERE Id = %1", kNotaModificada,    \
       "txtFormaDePago", "03 - Transferencia electrónica de fondos", "FormaPago=\"03\""},                             \
      Fila{"venta, nota: método de pago, " c, Camino::Venta, C,                                                        \
           "UPDATE Ventas SET PagoEn = 'PPD - Pago en parcialidades o diferido' WHERE Id = %1", kNotaModificada,       \
           "txtMetodoDePago", "PPD - Pago en parcialidades o diferido", "MetodoPago=\"PPD\""},                         \
      Fila{"venta, nota: uso del CFDI, " c, Camino::Venta, C,                                                          \
           "UPDATE Ventas SET Uso_Del_CFDI = 'P01 - Por definir' WHERE Id = %1", kNotaModificada,                      \
           "txtId_UsoDefaultCFDI", "P01 - Por definir", "UsoCFDI=\"P01\""},                                            \
      Fila{"venta, nota: condiciones de pago, " c, Camino::Venta, C,                                                   \
           "UPDATE Ventas SET CondicionesDePago = 'CREDITO 30 DIAS' WHERE Id = %1", kNotaModificada,                   \
           "txtCondicionesDePago", "CREDITO 30 DIAS", "CondicionesDePago=\"CREDITO 30 DIAS\""},                        \
      Fila{"venta, nota: moneda y cotización, " c, Camino::Venta, C,                                                   \
           "UPDATE Ventas SET Moneda = 'DOLAR', Cotizacion = 200000 WHERE Id = %1", kNotaModificada, "optDolar",         \
           "marcado", "Moneda=\"USD\""},                                                                               \
      Fila{"venta, nota: tasa de IVA, " c, Camino::Venta, C,                                                           \
           "UPDATE Ventas SET Alicuota = 80000, Iva = 120000, Total = 1620000, Saldo = 1620000 WHERE Id = %1; "        \
           "UPDATE Ventas_Detalles SET IVA = 120000, Total = 1620000 WHERE Id_Venta = %1",                             \
           kNotaModificada, "txtIva", "$12.00", "TasaOCuota=\"0.080000\""},                                            \
      Fila{"venta, nota: importes, " c, Camino::Venta, C,                                                              \
           "UPDATE Ventas SET SubTotal1 = 2000000, SubTotalFinal = 2000000, Iva = 320000, Total = 2320000, Saldo = "   \
           "2320000 WHERE Id = %1; UPDATE Ventas_Detalles SET Cantidad = 2, SubTotal1 = 2000000, SubTotalFinal = "     \
           "2000000, IVA = 320000, Total = 2320000 WHERE Id_Venta = %1",                                               \
           kNotaModificada, "txtTotal", "$232.00", "Total=\"232\""},                                                   \
      Fila{"venta, nota: otro cliente, " c, Camino::Venta, C,                                                          \
           "UPDATE Ventas SET Id_Cliente = (SELECT Id FROM Clientes WHERE Codigo = 'C2') WHERE Id = %1",               \
           kNotaModificada, "txtId_Cliente", "C2 - ZZ OTRO CLIENTE SA - RFC XEXX010101000",                            \
           "Nombre=\"ZZ OTRO CLIENTE SA\""},                                                                           \
      Fila{"venta, línea: código, " c, Camino::Venta, C,                                                               \
           "UPDATE Ventas_Detalles SET Codigo = 'A2' WHERE Id_Venta = %1", kNotaModificada, "grilla:1", "A2",          \
           "NoIdentificacion=\"A2\""},                                                                                 \
      Fila{"venta, línea: clave de producto, " c, Camino::Venta, C,                                                    \
           "UPDATE Ventas_Detalles SET ClaveProdServ = '43211500' WHERE Id_Venta = %1", kNotaModificada, "grilla:2",   \
           "43211500", "ClaveProdServ=\"43211500\""},                                                                  \
      Fila{"venta, línea: clave de unidad, " c, Camino::Venta, C,                                                      \
           "UPDATE Ventas_Detalles SET ClaveUnidad = 'E48' WHERE Id_Venta = %1", kNotaModificada, "grilla:3", "E48",   \
           "ClaveUnidad=\"E48\""},                                                                                     \
      Fila{"venta, línea: unidad, " c, Camino::Venta, C,                                                               \
           "UPDATE Ventas_Detalles SET UnidadMedida = 'Servicio' WHERE Id_Venta = %1", kNotaModificada, "grilla:4",    \
           "Servicio", "Unidad=\"Servicio\""},                                                                         \
      Fila{"venta, línea: descripción, " c, Camino::Venta, C,                                                          \
           "UPDATE Ventas_Detalles SET Articulo = 'Articulo de B' WHERE Id_Venta = %1", kNotaModificada, "grilla:5",   \
           "Articulo de B", "Descripcion=\"Articulo de B\""},                                                          \
      Fila{"venta, línea: cantidad de 1.5 a 1.7, " c, Camino::Venta, C,                                                \
           "UPDATE Ventas_Detalles SET Cantidad = 1.7 WHERE Id_Venta = %1", kNotaModificada, "grilla:7", "1.7",        \
           "Cantidad=\"1.7\""},                                                                                        \
      Fila{"venta, cliente: nombre, " c, Camino::Venta, C,                                                             \
           "UPDATE Clientes SET Cliente = 'PUBLICO RENOMBRADO POR B' WHERE Codigo = 'C1'", kClienteModificado,         \
           "txtId_Cliente", "C1 - PUBLICO RENOMBRADO POR B - RFC XAXX010101000",                                       \
           "Nombre=\"PUBLICO RENOMBRADO POR B\""},                                                                     \
      Fila{"venta, cliente: RFC, " c, Camino::Venta, C,                                                                \
           "UPDATE Clientes SET RFC = 'XEXX010101000' WHERE Codigo = 'C1'", kClienteModificado, "txtId_Cliente",       \
           "C1 - PUBLICO EN GENERAL - RFC XEXX010101000", "Rfc=\"XEXX010101000\""},                                    \
      Fila{"venta, cliente: eliminado, " c,                                                                            \
           Camino::Venta,                                                                                              \
           C,                                                                                                          \
           "DELETE FROM Clientes WHERE Codigo = 'C1'",                                                                 \
           kClienteEliminado,                                                                                          \
           "txtId_Cliente",                                                                                            \
           nullptr,                                                                                                    \
           nullptr,                                                                                                    \
           nullptr,                                                                                                    \
           "PUBLICO EN GENERAL"}

// The counter invoice's Aceptar. The note it makes takes from the notes listed their lines and
// amounts, currency, rate and VAT rate and the last one's payment form and method; the customer
// and the CFDI use as its boxes show them. The sale window then shows that note before its
// Timbrar stamps it.
#define FILAS_MOSTRADOR(C, c)                                                                                          \
  Fila{"mostrador, notas: forma de pago, " c, Camino::Mostrador, C,                                                    \
       "UPDATE Ventas SET FormaDePago = '03 - Transferencia electrónica de fondos' WHERE Id IN (%1, %2)",              \
       kListaModificada, "grilla:8", "03 - Transferencia electrónica de fondos", "FormaPago=\"03\""},                 \
      Fila{"mostrador, notas: método de pago, " c, Camino::Mostrador, C,                                               \
           "UPDATE Ventas SET PagoEn = 'PPD - Pago en parcialidades o diferido' WHERE Id IN (%1, %2)",                 \
           kListaModificada, "grilla:9", "PPD - Pago en parcialidades o diferido", "MetodoPago=\"PPD\""},              \
      Fila{"mostrador, nota: importes, " c, Camino::Mostrador, C,                                                      \
           "UPDATE Ventas SET SubTotal1 = 2000000, SubTotalFinal = 2000000, Iva = 320000, Total = 2320000, Pagado = "  \
           "2320000 WHERE Id = %1; UPDATE Ventas_Detalles SET Cantidad = 2, SubTotal1 = 2000000, SubTotalFinal = "     \
           "2000000, IVA = 320000, Total = 2320000 WHERE Id_Venta = %1",                                               \
           kListaModificada, "grilla:7", "$232.00", "Total=\"406\""},                                                  \
      Fila{"mostrador, cliente elegido: nombre, " c, Camino::Mostrador, C,                                             \
           "UPDATE Clientes SET Cliente = 'ZZ RENOMBRADO POR B' WHERE Codigo = 'C2'", kElegidoModificado,              \
           "txtId_Cliente", "C2 - ZZ RENOMBRADO POR B - RFC XEXX010101000", "Nombre=\"ZZ RENOMBRADO POR B\""},         \
      Fila{"mostrador, cliente elegido: RFC, " c, Camino::Mostrador, C,                                                \
           "UPDATE Clientes SET RFC = 'XAXX010101000' WHERE Codigo = 'C2'", kElegidoModificado, "txtId_Cliente",       \
           "C2 - ZZ OTRO CLIENTE SA - RFC XAXX010101000", "Rfc=\"XAXX010101000\""},                                    \
      Fila{"mostrador, cliente elegido: eliminado, " c,                                                                \
           Camino::Mostrador,                                                                                          \
           C,                                                                                                          \
           "DELETE FROM Clientes WHERE Codigo = 'C2'",                                                                 \
           kElegidoEliminado,                                                                                          \
           "txtId_Cliente",                                                                                            \
           "",                                                                                                         \
           "Nombre=\"PUBLICO EN GENERAL\"",                                                                            \
           "cmdSelCliente:C1"},                                                                                        \
      Fila{"mostrador, uso de CFDI elegido: su código, " c, Camino::Mostrador, C,                                      \
           "UPDATE Uso_CFDI SET Codigo = 'G01', Uso = 'Adquisición de mercancias' WHERE Codigo = 'G03'",               \
           kUsoModificado, "txtId_UsoDefaultCFDI", "G01 - Adquisición de mercancias", "UsoCFDI=\"G01\""},            \
      Fila{"mostrador, uso de CFDI elegido: eliminado, " c,                                                            \
           Camino::Mostrador,                                                                                          \
           C,                                                                                                          \
           "DELETE FROM Uso_CFDI WHERE Codigo = 'G03'",                                                                \
           kUsoEliminado,                                                                                              \
           "txtId_UsoDefaultCFDI",                                                                                     \
           "",                                                                                                         \
           "UsoCFDI=\"P01\"",                                                                                          \
           "cmdSelUsoCFDI:P01"}

INSTANTIATE_TEST_SUITE_P(
    Caminos, FacturaComoSeMuestra,
    ::testing::Values(
        FILAS_VENTA(kAntes, "antes de pulsar"), FILAS_VENTA(kEsperando, "mientras espera el archivo"),
        // No false alarm: nothing changed; or another customer, a field of the customer the invoice does
        // not take, and a catalogue's text the note does not hold, changed while the press waits.
        Fila{"venta, sin cambios", Camino::Venta, kAntes, nullptr, nullptr, nullptr, nullptr, nullptr},
        Fila{"venta, otros datos cambian mientras espera el archivo", Camino::Venta, kEsperando,
             "UPDATE Clientes SET Cliente = 'ZZ RENOMBRADO', RFC = 'XAXX010101000' WHERE Codigo = 'C2'; UPDATE "
             "Clientes SET Telefono = '5555555555' WHERE Codigo = 'C1'; UPDATE Uso_CFDI SET Uso = Uso || ' (B)' WHERE "
             "Codigo = 'G03'",
             nullptr, nullptr, nullptr, nullptr},
        FILAS_MOSTRADOR(kAntes, "antes de aceptar"), FILAS_MOSTRADOR(kEsperando, "mientras espera el archivo"),
        Fila{"mostrador, sin cambios", Camino::Mostrador, kAntes, nullptr, nullptr, nullptr, nullptr,
             "Nombre=\"ZZ OTRO CLIENTE SA\""},
        Fila{"mostrador, otros datos cambian mientras espera el archivo", Camino::Mostrador, kEsperando,
             "UPDATE Clientes SET Telefono = '5555555555' WHERE Codigo = 'C2'; UPDATE Uso_CFDI SET Uso = Uso WHERE "
             "Codigo = 'G03'; UPDATE Ventas SET Notas = 'NOTAS DE B' WHERE Id = %1",
             nullptr, nullptr, nullptr, "Nombre=\"ZZ OTRO CLIENTE SA\""},
        // The note's save: its customer, asked in the save's own transaction.
        Fila{"grabar nota, cliente eliminado antes de grabar", Camino::GrabarNota, kAntes,
             "DELETE FROM Clientes WHERE Codigo = 'C2'", "eliminado", nullptr, nullptr, nullptr},
        Fila{"grabar nota, cliente eliminado mientras espera el archivo", Camino::GrabarNota, kEsperando,
             "DELETE FROM Clientes WHERE Codigo = 'C2'", "eliminado", nullptr, nullptr, nullptr},
        Fila{"grabar nota, otro cliente eliminado mientras espera el archivo", Camino::GrabarNota, kEsperando,
             "DELETE FROM Clientes WHERE Codigo = 'C1'", nullptr, nullptr, nullptr, nullptr}),
    quenta::prueba::PorNombreDeFila());

// A press that settles its note's own sent attempt as never stamped gives the note back its
// sales-note series and folio: that is the press's own step, no other user's change. The earlier
// press ended (its program was killed) once the document was sent, both providers having refused it;
// the download confirms Ecodex holds nothing. One question, one success, the folio it named.
TEST_F(FacturaComoSeMuestra, LaPulsacionQueDeshaceSuIntentoEnviadoNoLoTomaPorUnCambioDeOtro) {
  const qint32 id = Nota(21);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    dialogos->Responder(Rsp::Si);
    EstablecerObservadorDePasos([](PasoTimbrado p) {
      if (p == PasoTimbrado::Enviado) ::raise(SIGKILL);
    });
    TimbrarVenta(id);
    ::_exit(3);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
  SqlDirecto(RutaBD, QStringLiteral("UPDATE IntentosDeTimbrado SET Detalle = 'Ecodex: (301) Estructura invalida' || "
                                    "char(13, 10) || 'PAC de Respaldo: Estructura invalida'"));
  ASSERT_EQ(Directo(QStringLiteral("SELECT Estado FROM IntentosDeTimbrado")), QStringLiteral("ENVIADO"));
  ASSERT_EQ(Directo(QStringLiteral("SELECT Serie || Folio FROM Ventas WHERE Id = %1").arg(id)),
            QStringLiteral("A%1").arg(F + 1));

  // The window shows the note as that press left it; its Timbrar settles the attempt and stamps.
  AbrirVenta(id);
  ASSERT_EQ(v->IdVentaActual(), id);
  dialogos->Limpiar();
  dialogos->Responder(Rsp::Si);
  ::Pulsar(*v, 15);
  EXPECT_EQ(dialogos->Textos(), QStringList({Pregunta(F + 1), kExito}));
  EXPECT_EQ(ecodex_->Cuenta("ObtenerComprobante"), 1);
  EXPECT_EQ(Directo(QStringLiteral("SELECT group_concat(Estado, ' ') FROM (SELECT Estado FROM IntentosDeTimbrado "
                                   "ORDER BY Id)")),
            QStringLiteral("DESHECHO TIMBRADO"));
  EXPECT_EQ(Directo(QStringLiteral("SELECT Comprobante || ' ' || Serie || Folio FROM Ventas WHERE Id = %1").arg(id)),
            QStringLiteral("FACTURA A%1").arg(F + 1));
}

// The counter invoice window follows its chosen customer and CFDI use as the sale window follows
// its note's: another computer's edit is shown at the watcher's next look, with no box and the
// ticks kept, and Aceptar then merges what is shown with no refusal.
TEST_F(FacturaComoSeMuestra, LaFacturaDeMostradorSigueAlClienteYAlUsoElegidos) {
  struct Caso {
    const char* nombre;
    const char* otro;
    const char* cliente;  // the customer's box after the other computer's write
    const char* uso;      // the CFDI use's box
  };
  const Caso casos[] = {
      {"nombre y RFC del cliente", "UPDATE Clientes SET Cliente = 'ZZ RENOMBRADO POR B', RFC = 'XAXX010101000' "
                                   "WHERE Codigo = 'C2'",
       "C2 - ZZ RENOMBRADO POR B - RFC XAXX010101000", "G03 - Gastos en general"},
      {"codigo del uso", "UPDATE Uso_CFDI SET Codigo = 'G01', Uso = 'Adquisición de mercancias' WHERE Codigo = 'G03'",
       "C2 - ZZ OTRO CLIENTE SA - RFC XEXX010101000", "G01 - Adquisición de mercancias"},
      {"ambos", "UPDATE Clientes SET RFC = 'XAXX010101000' WHERE Codigo = 'C2'; UPDATE Uso_CFDI SET Codigo = 'G02' "
                "WHERE Codigo = 'G03'",
       "C2 - ZZ OTRO CLIENTE SA - RFC XAXX010101000", "G02 - Gastos en general"},
  };
  const QString g03 = Directo(QStringLiteral("SELECT Id FROM Uso_CFDI WHERE Codigo = 'G03'"));
  ASSERT_FALSE(g03.isEmpty());
  int folio = 30;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case from the customer and the use as the fixture stored them, with only two notes of its own.
    SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Ventas_Detalles; DELETE FROM Ventas; UPDATE Clientes SET Cliente = 'ZZ OTRO CLIENTE SA', RFC = 'XEXX010101000' "
                                      "WHERE Codigo = 'C2'; UPDATE Uso_CFDI SET Codigo = 'G03', Uso = 'Gastos en "
                                      "general' WHERE Id = %1")
                           .arg(g03));
    const qint32 primera = Nota(++folio, true), segunda = Nota(++folio, true);
    AbrirMostrador();
    Elegir(*w, "cmdSelCliente", "C2");
    Elegir(*w, "cmdSelUsoCFDI", "G03");
    ASSERT_EQ(Mostrado(*w, "txtId_Cliente"), QStringLiteral("C2 - ZZ OTRO CLIENTE SA - RFC XEXX010101000"));
    ASSERT_EQ(Mostrado(*w, "txtId_UsoDefaultCFDI"), QStringLiteral("G03 - Gastos en general"));
    MarcarTodas();
    const QString total = Mostrado(*w, "txtTotal");
    ASSERT_FALSE(total.isEmpty());

    dialogos->Limpiar();
    CambiosDeDocumentos::Instancia().VigilarArchivo(RutaBD);
    SqlDirecto(RutaBD, QString::fromUtf8(c.otro));
    CambiosDeDocumentos::Instancia().RevisarArchivo();
    // The notice reaches the window at a later turn of the event loop.
    QTest::qWaitFor([&] {
      return Mostrado(*w, "txtId_Cliente") == QString::fromUtf8(c.cliente) &&
             Mostrado(*w, "txtId_UsoDefaultCFDI") == QString::fromUtf8(c.uso);
    }, 5000);
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    EXPECT_EQ(Mostrado(*w, "txtId_Cliente"), QString::fromUtf8(c.cliente));
    EXPECT_EQ(Mostrado(*w, "txtId_UsoDefaultCFDI"), QString::fromUtf8(c.uso));
    EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'|').toStdString();
    // The list and its ticks as they were.
    EXPECT_EQ(Control<Grilla>(*w, QStringLiteral("vsGrilla"))->FilasMarcadas(10).size(), 2u);
    EXPECT_EQ(Mostrado(*w, "txtTotal"), total);

    dialogos->Responder(Rsp::Si);
    Control<QPushButton>(*w, QStringLiteral("cmdAceptar"))->click();
    QApplication::processEvents();
    ASSERT_EQ(dialogos->Textos(), QStringList({kUnificar, kGenerada}));
    ASSERT_GT(abierta_, segunda);
    EXPECT_EQ(Directo(QStringLiteral("SELECT COUNT(*) FROM Ventas WHERE Id IN (%1, %2)").arg(primera).arg(segunda)),
              QStringLiteral("0"));
    EXPECT_EQ(Directo(QStringLiteral("SELECT Uso_Del_CFDI FROM Ventas WHERE Id = %1").arg(abierta_)),
              QString::fromUtf8(c.uso));
  }
}

}  // namespace
