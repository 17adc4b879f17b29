// The credit-note window issues a note only as it shows it: every record whose value goes into the
// note's CFDI (the customer, the invoice and its balance, the relation type and the payment form
// picked), changed by another computer's connection while the window shows it, before the press
// or while the press waits for the file, gives one box, no request to the provider, no folio, and
// the window shows the record as it is now; the next press stamps it. The window also follows
// another computer's changes by itself.
#include "FakePac.h"
#include "NotaDePrueba.h"
#include "SelvarPrueba.h"
#include "collections/gui/frmNotasDeCreditos.h"
#include "core/CambiosDeDocumentos.h"
#include "core/gui/Grilla.h"
#include "platform/SelvarLib.h"
#include "support/EscrituraEnEspera.h"
#include "support/IntercaladoSqlite.h"
#include "../../support/NombreDeFila.h"
#include "support/Ventanas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <dlfcn.h>
#include <sqlite3.h>

using quenta::prueba::FakePac;

namespace {

// The invoice A00000041 of $116.00 (16 % VAT) of COMERCIAL DEL NORTE, as the window shows it.
const char* const kCliente = "COMERCIAL DEL NORTE - RFC XAXX010101000";
const char* const kForma = "03 - Transferencia electrónica";

QString SeModifico(const QString& que) {
  return QStringLiteral("Se modificó ") + que +
         QStringLiteral(" mientras usted capturaba la nota de crédito. No se timbró la nota de crédito; revise los "
                        "datos que se muestran y genere la nota de nuevo si son correctos.");
}
QString OtroUsuario(const char* hizo) {
  return QStringLiteral("Otro usuario %1 la factura A00000041 mientras usted la tenía abierta. No se timbró la nota de "
                        "crédito; revise el saldo que se muestra y genere la nota de nuevo si es correcto.")
      .arg(QString::fromUtf8(hizo));
}

class NotasAOtroEquipo : public MundoDeNotas {
protected:
  void SetUp() override {
    MundoDeNotas::SetUp();
    AsegurarAplicacion();
    RegistrarTimbradoDeNotasDeCredito();
    FakePac::Opciones o;
    o.credenciales = {"EKU9003173C9:Tabla1234"};
    o.verificarSello = false;
    ecodex_ = std::make_unique<FakePac>(FakePac::Proveedor::Ecodex, o);
    ASSERT_TRUE(ecodex_->Activo());
    ajustes_.ecodex = ecodex_->Url();
    ajustes_.credenciales = {"EKU9003173C9|Tabla1234"};
    quenta::prueba::EscribirAjustesPrueba((Datos() + QStringLiteral("/Selvar.ini")).toStdString(), ajustes_);
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
    biblioteca_ = trabajos::AbrirSelvarConReloj();
    ASSERT_NE(biblioteca_, nullptr) << ::dlerror();
    SqlDirecto(RutaBD, QStringLiteral("INSERT INTO Clientes (Codigo, Cliente, RFC) VALUES ('C2', 'OTRO CLIENTE', "
                                      "'CACX7605101P8');"));
    otroCliente_ = ConsultaDirecta(RutaBD, QStringLiteral("SELECT MAX(Id) FROM Clientes")).toInt();
    relacionMostrada_ = QStringLiteral("01 - ") +
                        ConsultaDirecta(RutaBD, QStringLiteral("SELECT Descripcion FROM Tipos_Relacion WHERE Id = %1")
                                                    .arg(relacion_));
  }
  void TearDown() override {
    CambiosDeDocumentos::Instancia().VigilarArchivo({});
    delete ventana_.data();
    Selvar::EstablecerBiblioteca({});
    if (biblioteca_) ::dlclose(biblioteca_);
    ecodex_.reset();
    qunsetenv("SELVAR_AJUSTES");
    MundoDeNotas::TearDown();
  }

  // The window on the invoice: customer, invoice, relation type and payment form picked as the user
  // picks them, 16 % and $20.00 typed.
  void Abrir() {
    ventana_ = new frmNotasDeCreditos;
    ventana_->show();
    for (const char* b : {"cmdSelCliente", "cmdSelComprobante", "btSelTipoRelacion", "btSelFormaDePago"}) {
      AlMostrarModal([](QDialog& d) {
        Control<Grilla>(d, QStringLiteral("VSBuscar"))->setFilaActual(1);
        Pulsar(d, 0);
      });
      Control<QPushButton>(*ventana_, QString::fromLatin1(b))->click();
    }
    Control<QLineEdit>(*ventana_, QStringLiteral("txtNC_Alicuota"))->setText(QStringLiteral("16"));
    Control<QLineEdit>(*ventana_, QStringLiteral("txtNC_Total"))->setText(QStringLiteral("20"));
  }
  QString Caja(const char* nombre) const { return Control<QLineEdit>(*ventana_, QString::fromLatin1(nombre))->text(); }
  // "Generar Nota de Crédito"; the folio the note's view shows when one opens ("" when none does).
  QString Generar() {
    QString folio;
    QPushButton* b = Control<QPushButton>(*ventana_, QStringLiteral("btNotaCredito"));
    ConModal([b] { b->click(); },
             [&](QDialog& d) { folio = Control<QLineEdit>(d, QStringLiteral("txtNC_Folio"))->text(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return folio;
  }
  int Pedidos() {
    return static_cast<int>(QJsonDocument::fromJson(QByteArray::fromStdString(ecodex_->Solicitudes())).array().size());
  }
  // The counter, every attempt and every note but the other computer's (UUID 'X'): what a press
  // that issued nothing leaves as it found.
  QString Huella() {
    return ConsultaDirecta(RutaBD, QStringLiteral("SELECT (SELECT UltimoFolioNotaCredito FROM Folios) || '|' || (SELECT "
                                                  "COUNT(*) FROM IntentosDeTimbrado) || '|' || (SELECT COUNT(*) FROM "
                                                  "Notas_de_Creditos WHERE COALESCE(UUID, '') <> 'X')"));
  }
  QString ConIds(const char* sql, qint32 factura) const {
    QString s = QString::fromUtf8(sql);
    const qint32 ids[] = {factura, cliente_, forma_, relacion_, otroCliente_};
    for (int i = 0; i < 5; ++i) s.replace(QStringLiteral("%") + QString::number(i + 1), QString::number(ids[i]));
    return s;
  }

  std::unique_ptr<FakePac> ecodex_;
  quenta::prueba::AjustesPrueba ajustes_;
  void* biblioteca_ = nullptr;
  QPointer<frmNotasDeCreditos> ventana_;
  qint32 otroCliente_ = 0;
  QString relacionMostrada_;
};

// Each record the note's CFDI takes a value from, and the other computer's change to it.
enum class Aviso { Cliente, Factura, Forma, Relacion, Pago, Modifico, Ninguno };
struct Cambio {
  const char* nombre;
  // %1 the invoice, %2 its customer, %3 the payment form, %4 the relation type, %5 another customer.
  const char* sql;
  Aviso aviso;
  const char* caja;     // a box of the window that shows the change after the refusal (nullptr: none)
  const char* enCaja;   // its text (nullptr: the relation type's new code 07 with its description)
  const char* enXml;    // what the next note's CFDI carries
  const char* moneda = "MN";
  const char* cotizacion = "1";
};
struct Fila {
  std::string nombre;
  Cambio c;
  bool mientrasEspera;  // committed while the press waits for the file to take the folio
};
void PrintTo(const Fila& f, std::ostream* os) { *os << f.nombre; }

const Cambio kCambios[] = {
    {"nombre del cliente", "UPDATE Clientes SET Cliente = 'COMERCIAL DEL SUR' WHERE Id = %2", Aviso::Cliente,
     "txtId_Cliente", "COMERCIAL DEL SUR - RFC XAXX010101000", "Nombre=\"COMERCIAL DEL SUR\""},
    {"RFC del cliente", "UPDATE Clientes SET RFC = 'XIQB891116QE4' WHERE Id = %2", Aviso::Cliente, "txtId_Cliente",
     "COMERCIAL DEL NORTE - RFC XIQB891116QE4", "Rfc=\"XIQB891116QE4\""},
    {"cliente de la factura", "UPDATE Ventas SET Id_Cliente = %5 WHERE Id = %1", Aviso::Factura, "txtId_Cliente",
     "OTRO CLIENTE - RFC CACX7605101P8", "Rfc=\"CACX7605101P8\""},
    {"moneda de la factura", "UPDATE Ventas SET Moneda = 'DOLAR', Cotizacion = 195000 WHERE Id = %1", Aviso::Factura,
     nullptr, nullptr, "Moneda=\"USD\""},
    {"tipo de cambio de la factura", "UPDATE Ventas SET Cotizacion = 201000 WHERE Id = %1", Aviso::Factura, nullptr,
     nullptr, "TipoCambio=\"20.1\"", "DOLAR", "19.5"},
    {"UUID de la factura", "UPDATE Ventas SET UUID = 'AAAAAAAA-BBBB-4CCC-8DDD-999999999999' WHERE Id = %1",
     Aviso::Modifico, "txtUUID", "AAAAAAAA-BBBB-4CCC-8DDD-999999999999",
     "UUID=\"AAAAAAAA-BBBB-4CCC-8DDD-999999999999\""},
    {"pago de la factura", "UPDATE Ventas SET Pagado = 500000, Saldo = 660000 WHERE Id = %1", Aviso::Pago, "txtSaldo",
     "$66.00", "UUID=\"AAAAAAAA-BBBB-4CCC-8DDD-000000000041\""},
    {"nota de credito de otro", "INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Total, Status, Serie, Folio, UUID) "
                                "VALUES (%1, '2026-12-09 00:00:00', 200000, 'ACTIVO', 'NC', 30, 'X'); UPDATE Ventas "
                                "SET Total_NC = 200000 WHERE Id = %1",
     Aviso::Modifico, "txtSaldo", "$96.00", "UUID=\"AAAAAAAA-BBBB-4CCC-8DDD-000000000041\""},
    {"codigo de la forma de pago", "UPDATE FormasDePago SET Codigo = '04' WHERE Id = %3", Aviso::Forma,
     "txtId_FormaDePago", "04 - Transferencia electrónica", "FormaPago=\"04\""},
    {"codigo del tipo de relacion", "UPDATE Tipos_Relacion SET Codigo = '07' WHERE Id = %4", Aviso::Relacion,
     "txtId_TipoRelacion", nullptr, "TipoRelacion=\"07\""},
    // No false alarm: what the CFDI does not carry, and other records.
    {"sin cambio en lo que lleva el CFDI",
     "UPDATE Clientes SET Email = 'otro@cliente.mx', Calle = 'Juarez 5' WHERE Id = %2; UPDATE Clientes SET "
     "Cliente = 'OTRO CLIENTE SA' WHERE Id = %5; UPDATE Ventas SET Notas = 'revisada' WHERE Id = %1",
     Aviso::Ninguno, "txtId_Cliente", kCliente, "Nombre=\"COMERCIAL DEL NORTE\""},
};

std::vector<Fila> Filas() {
  std::vector<Fila> filas;
  for (const Cambio& c : kCambios)
    for (const bool espera : {false, true})
      filas.push_back({std::string(c.nombre) + (espera ? " mientras espera el archivo" : " antes de generar"), c, espera});
  return filas;
}

class CambioDeOtro : public NotasAOtroEquipo, public ::testing::WithParamInterface<Fila> {
protected:
  QString Esperado(const Cambio& c) const {
    switch (c.aviso) {
    case Aviso::Cliente: return SeModifico(QStringLiteral("el cliente \"%1\"").arg(QLatin1String(kCliente)));
    case Aviso::Factura: return SeModifico(QStringLiteral("la factura A00000041"));
    case Aviso::Forma: return SeModifico(QStringLiteral("la forma de pago \"%1\"").arg(QString::fromUtf8(kForma)));
    case Aviso::Relacion: return SeModifico(QStringLiteral("el tipo de relación \"%1\"").arg(relacionMostrada_));
    case Aviso::Pago: return OtroUsuario("registró un pago de");
    case Aviso::Modifico: return OtroUsuario("modificó");
    case Aviso::Ninguno: break;
    }
    return {};
  }
};

TEST_P(CambioDeOtro, NadaSeTimbraHastaQueLaVentanaLoMuestra) {
  const Fila& f = GetParam();
  const qint32 factura = Factura(41, "116", f.c.moneda, f.c.cotizacion);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(Caja("txtId_Cliente") + u'|' + Caja("txtId_FormaDePago") + u'|' + Caja("txtSaldo"),
            QString::fromUtf8(kCliente) + u'|' + QString::fromUtf8(kForma) + QStringLiteral("|$116.00"));
  ASSERT_EQ(Caja("txtId_TipoRelacion"), relacionMostrada_);
  const QString sql = ConIds(f.c.sql, factura);
  const int pedidos = Pedidos();
  const QString huella = Huella();
  dialogos->Limpiar();
  QString folio;
  if (!f.mientrasEspera) {
    SqlDirecto(RutaBD, sql);
    folio = Generar();
  } else {
    // Begun once the press has stored its draft, committed while the press waits for the file to
    // take the folio.
    sqlite3* lector = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(RutaBD).constData(), &lector), SQLITE_OK);
    const QByteArray borrador = QStringLiteral("SELECT COUNT(*) FROM Notas_de_Creditos WHERE Status = 'BORRADOR'").toUtf8();
    auto hayBorrador = [&] {
      sqlite3_stmt* s = nullptr;
      const bool hay = sqlite3_prepare_v2(lector, borrador.constData(), -1, &s, nullptr) == SQLITE_OK &&
                       sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
      sqlite3_finalize(s);
      return hay;
    };
    bool empezada = false;
    {
      EscrituraEnEspera otro(RutaBD);
      ASSERT_TRUE(otro.Abierta());
      {
        IntercaladoSqlite entre([&](const char* s) {
          if (empezada || std::strncmp(s, "BEGIN", 5) != 0 || !hayBorrador()) return;
          empezada = true;
          EXPECT_TRUE(otro.Empezar(sql)) << otro.Error();
        });
        folio = Generar();
      }
      EXPECT_TRUE(empezada) << "no transaction began after the draft was stored";
      EXPECT_TRUE(otro.Confirmada()) << "the press never waited for the other computer's write";
    }
    sqlite3_close(lector);
  }

  if (f.c.aviso != Aviso::Ninguno) {
    EXPECT_EQ(folio, QString());
    EXPECT_EQ(dialogos->Textos(), QStringList{Esperado(f.c)});
    EXPECT_EQ(Pedidos(), pedidos) << "the provider was asked";
    EXPECT_EQ(Huella(), huella) << "a folio, an attempt or a note was left";
    ASSERT_FALSE(ventana_.isNull());
    if (f.c.caja) {
      EXPECT_EQ(Caja(f.c.caja), f.c.enCaja ? QString::fromUtf8(f.c.enCaja) : QStringLiteral("07 - ") + relacionMostrada_.mid(5));
    }
    // The next press stamps the note as the window now shows it.
    dialogos->Limpiar();
    folio = Generar();
  }
  EXPECT_EQ(folio, QStringLiteral("00000042")) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();
  const QByteArray xml = Leer(XmlNota(42));
  EXPECT_TRUE(xml.contains(f.c.enXml)) << xml.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Filas, CambioDeOtro, ::testing::ValuesIn(Filas()), quenta::prueba::PorNombreDeFila{});

// Another computer's credit note on the invoice and its rename of the customer, seen by the window
// without a press (the file's change counter is looked at): the balance a note may still take and
// the customer as stored now; the press then stamps with no box.
TEST_F(NotasAOtroEquipo, SigueLaFacturaYElClienteQueMuestra) {
  const qint32 factura = Factura(41, "116");
  CambiosDeDocumentos::Instancia().VigilarArchivo(RutaBD);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(Caja("txtSaldo"), QStringLiteral("$116.00"));
  SqlDirecto(RutaBD, ConIds("INSERT INTO Notas_de_Creditos (Id_Venta, Fecha, Total, Status, Serie, Folio, UUID) VALUES "
                            "(%1, '2026-12-09 00:00:00', 200000, 'ACTIVO', 'NC', 30, 'X'); UPDATE Ventas SET Total_NC "
                            "= 200000 WHERE Id = %1; UPDATE Clientes SET Cliente = 'COMERCIAL DEL SUR' WHERE Id = %2",
                            factura));
  CambiosDeDocumentos::Instancia().RevisarArchivo();
  const auto seguida = [&] {
    return Caja("txtSaldo") == QStringLiteral("$96.00") &&
           Caja("txtId_Cliente") == QStringLiteral("COMERCIAL DEL SUR - RFC XAXX010101000");
  };
  EXPECT_TRUE(QTest::qWaitFor(seguida, 10000));
  EXPECT_EQ(Caja("txtSaldo") + u'|' + Caja("txtId_Cliente"),
            QStringLiteral("$96.00|COMERCIAL DEL SUR - RFC XAXX010101000"));
  EXPECT_EQ(Caja("txtNC_Total"), QStringLiteral("20")) << "what the user typed stays";
  dialogos->Limpiar();
  EXPECT_EQ(Generar(), QStringLiteral("00000042")) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(dialogos->Textos().isEmpty()) << dialogos->Textos().join(u'\n').toStdString();
  EXPECT_TRUE(Leer(XmlNota(42)).contains("Nombre=\"COMERCIAL DEL SUR\""));
}

// The customer removed while the window shows it: said as it happened, and a customer the
// catalogue lacks (as in a file of an earlier version) is named by its Id, never as "deleted by
// another user"; nothing is sent either time.
TEST_F(NotasAOtroEquipo, ElClienteQueFaltaSeDiceComoEs) {
  Factura(41, "116");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const int pedidos = Pedidos();
  const QString huella = Huella();
  SqlDirecto(RutaBD, QStringLiteral("DELETE FROM Clientes WHERE Id = %1").arg(cliente_));
  dialogos->Limpiar();
  EXPECT_EQ(Generar(), QString());
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("Se eliminó el cliente \"%1\" mientras usted capturaba la nota de crédito. No se "
                                       "timbró la nota de crédito.")
                            .arg(QLatin1String(kCliente))});
  EXPECT_EQ(Caja("txtId_Cliente"),
            QStringLiteral("(cliente Id %1: no está en el catálogo de clientes)").arg(cliente_));
  dialogos->Limpiar();
  EXPECT_EQ(Generar(), QString());
  EXPECT_EQ(dialogos->Textos(),
            QStringList{QStringLiteral("El cliente de esta nota (Id %1) no está en el catálogo de clientes, y sin su "
                                       "nombre y RFC no se puede timbrar la nota de crédito.")
                            .arg(cliente_)});
  EXPECT_EQ(Pedidos(), pedidos);
  EXPECT_EQ(Huella(), huella);
}

} // namespace
