// The issuer and customer texts, the numbering readers and the billing sums on a real issuer
// database.
#include "../support/EntornoPrueba.h"

#include "masterdata/DatosDelEmisor.h"
#include "core/Erp.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"

#include <QFile>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace {

// Fixture for functions that read the open database by themselves: the tests write rows straight
// to the file at ruta, then call the function and compare its result.
class ErpDatos : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    ruta = AbrirBaseDePrueba();
  }
  void Sql(const QString& sql) { SqlDirecto(ruta, sql); }
  // Sets the issuer's address and contact columns; the others become Null.
  void Emisor(const char* calle, const char* ext, const char* intr, const char* colonia, const char* pais,
              const char* cp, const char* email, const char* tel, const char* fax, const char* ref) {
    // Null and the empty text are kept apart because the address line treats them differently: an
    // empty outer number still prints its label, a Null inner number prints nothing.
    const auto q = [](const char* v) {
      return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("NULL");
    };
    // There is no WHERE, so every row of Empresa is written. The first arg call takes nine texts
    // and leaves %10 for the second, which fills the lowest marker still present; a value
    // containing a percent sign and a digit would take its place.
    Sql(QStringLiteral("UPDATE Empresa SET Calle=%1, NumExterior=%2, NumInterior=%3, Colonia=%4, Localidad=NULL, "
                       "Municipio=NULL, Estado=NULL, Pais=%5, CP=%6, email=%7, telefono=%8, fax=%9, Referencia=%10")
            .arg(q(calle), q(ext), q(intr), q(colonia), q(pais), q(cp), q(email), q(tel), q(fax))
            .arg(q(ref)));
  }
  QString ruta;
};

TEST_F(ErpDatos, IssuerAddressAndContactLines) {
  const struct {
    const char *calle, *ext, *intr, *colonia, *pais, *cp, *email, *tel, *fax, *ref;
    // In these cases the address gets a line break when there is an email, telephone or fax, even
    // with no reference after it; a reference without contact data follows directly. The two
    // contact texts differ as well: a telephone alone gives "Tel. 555" in one and " - Teléfono
    // 555", with its leading separator, in the other.
    const char *domicilio, *contacto, *datos;
  } casos[] = {
      {"Reforma", "12", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Reforma Nº Ext. 12", "",
       ""},
      {"Reforma", "", nullptr, nullptr, nullptr, nullptr, nullptr, "555", nullptr, nullptr, "Reforma Nº Ext. \r\n",
       "Tel. 555", " - Teléfono 555"},
      {"Reforma", " 12 ", " B ", " Centro ", "México", "06000", "a@b.mx", nullptr, "777", "esquina",
       "Reforma Nº Ext. 12 Nº Int. B, Centro. México. 06000.\r\n(esquina)", "Email a@b.mx - Fax. 777",
       "Email a@b.mx - Fax 777"},
      {"Reforma", "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "junto al parque",
       "Reforma Nº Ext. 1(junto al parque)", "", ""},
      {"Reforma", "1", nullptr, nullptr, nullptr, nullptr, "a@b.mx", "555", "777", nullptr, "Reforma Nº Ext. 1\r\n",
       "Email a@b.mx - Tel. 555 - Fax. 777", "Email a@b.mx - Teléfono 555 - Fax 777"},
  };
  // Emisor sets every column the three texts are tested on, so nothing is carried over from the
  // case before.
  for (const auto& c : casos) {
    Emisor(c.calle, c.ext, c.intr, c.colonia, c.pais, c.cp, c.email, c.tel, c.fax, c.ref);
    EXPECT_EQ(DomicilioEmpresa(), QString::fromUtf8(c.domicilio)) << c.domicilio;
    EXPECT_EQ(ContactoEmpresa(), QString::fromUtf8(c.contacto)) << c.domicilio;
    EXPECT_EQ(DatosDeContactoEmpresa(), QString::fromUtf8(c.datos)) << c.domicilio;
  }
}

// The row changes between the groups of checks with no reload in between, so a value cached by any
// of these readers would show up as the old one.
TEST_F(ErpDatos, IssuerIdentityIsReadAfreshAtEachCall) {
  Sql(QStringLiteral("INSERT INTO RegimenFiscal (Id, Codigo, Regimen) VALUES (901, '612', 'Personas Físicas')"));
  Sql(QStringLiteral("UPDATE Empresa SET Nombre='Uno', RFC='GODE900101AB1', curp='GODE900101HDFRRR09', "
                     "Id_RegimenFiscal=901, CP='06000', SucCP=NULL, logo='%1'")
          .arg(Datos() + QStringLiteral("/no-hay-logo.png")));
  EXPECT_EQ(NombreEmpresa(), QStringLiteral("Uno"));
  EXPECT_EQ(RfcEmpresa(), QStringLiteral("GODE900101AB1"));
  EXPECT_EQ(CurpEmpresa(), QStringLiteral("GODE900101HDFRRR09"));
  EXPECT_EQ(RutaLogo(), QString()) << "a missing logo file gives the empty text";
  EXPECT_EQ(LugarDeExpedicion(), QStringLiteral("06000"));
  EXPECT_EQ(RegimenFiscalEmpresa(), QStringLiteral("612"));
  EXPECT_EQ(DescripcionRegimenFiscalEmpresa(), QStringLiteral("612 - Personas Físicas"));

  const QString logo = Datos() + QStringLiteral("/logo.png");
  QFile f(logo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file stays empty: RutaLogo asks for a file that exists, not for a readable image.
  f.close();
  // No RegimenFiscal row has this Id, so code and description come out empty and only the
  // separator " - " remains.
  Sql(QStringLiteral("UPDATE Empresa SET Nombre='Dos', SucCP='44100', Id_RegimenFiscal=999999, logo='%1'").arg(logo));
  EXPECT_EQ(NombreEmpresa(), QStringLiteral("Dos"));
  EXPECT_EQ(RutaLogo(), logo);
  EXPECT_EQ(LugarDeExpedicion(), QStringLiteral("44100")) << "the branch postcode wins";
  EXPECT_EQ(RegimenFiscalEmpresa(), QString());
  EXPECT_EQ(DescripcionRegimenFiscalEmpresa(), QStringLiteral(" - "));

  // With no issuer row at all these readers give the empty text and show no box.
  Sql(QStringLiteral("DELETE FROM Empresa"));
  for (const QString& t : {NombreEmpresa(), RfcEmpresa(), CurpEmpresa(), RutaLogo(), DomicilioEmpresa(),
                           ContactoEmpresa(), LugarDeExpedicion()})
    EXPECT_EQ(t, QString());
  EXPECT_TRUE(dialogos->Mostrados().empty()) << qPrintable(dialogos->Textos().join(u'\n'));
}

TEST_F(ErpDatos, CustomerAddressLine) {
  // An empty street still lets the rest of the address through, with a leading blank, but a street
  // of one blank empties the whole line, even with town and postcode present.
  const struct {
    const char *calle, *ext, *intr, *colonia, *municipio, *cp, *ref, *esperado;
  } casos[] = {
      {"Juárez", "5", "2", "Centro", "Puebla", "72000", "azul",
       "Juárez Nº 5 - Nº Int. 2, Centro, Puebla 72000  (azul)"},
      {"", "", "", "Centro", "Puebla", "", "", " Centro, Puebla"},
      {" ", "", "", "", "Puebla", "72000", "", ""},
  };
  int id = 900;
  for (const auto& c : casos) {
    Sql(QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, Calle, NumExterior, NumInterior, Colonia, "
                       "Municipio, CP, Referencia) VALUES (%1, 'C%1', 'X', '%2', '%3', '%4', '%5', '%6', '%7', '%8')")
            .arg(++id)
            .arg(QString::fromUtf8(c.calle), QString::fromUtf8(c.ext), QString::fromUtf8(c.intr),
                 QString::fromUtf8(c.colonia), QString::fromUtf8(c.municipio), QString::fromUtf8(c.cp),
                 QString::fromUtf8(c.ref)));
    EXPECT_EQ(DomicilioCliente(id), QString::fromUtf8(c.esperado)) << c.esperado;
  }
  EXPECT_EQ(DomicilioCliente(123456), QString());
}

TEST_F(ErpDatos, SeriesAndLastFolios) {
  Sql(QStringLiteral("UPDATE Folios SET SerieFactura='A', SerieNotaDeVenta='NV', UltimoFolioFactura=41, "
                     "UltimoFolioNotaDeVenta=NULL"));
  EXPECT_EQ(LeerSerieFactura(), QStringLiteral("A"));
  EXPECT_EQ(LeerSerieNotaDeVenta(), QStringLiteral("NV"));
  EXPECT_EQ(LeerUltimoFolioFactura(), 41);
  // A Null counter and a missing row are told apart: 0 here, -1 once the Folios row is deleted
  // below.
  EXPECT_EQ(LeerUltimoFolioNotaDeVenta(), 0) << "Null reads as 0";
  IncrementarFolioFactura();
  EXPECT_EQ(LeerUltimoFolioFactura(), 42);
  Sql(QStringLiteral("DELETE FROM Folios"));
  EXPECT_EQ(LeerUltimoFolioFactura(), -1);
  EXPECT_EQ(LeerUltimoFolioNotaDeVenta(), -1);
  EXPECT_EQ(LeerSerieFactura(), QString());
}

// The sale window's way: the counter statement and the read of the new folio in its transaction,
// while a second connection on the same file raises the same counter.
TEST_F(ErpDatos, TwoConnectionsNeverGetTheSameInvoiceFolio) {
  // Starting from 0 makes the last folio equal the number of increments: 200 from each side, 400
  // in all.
  Sql(QStringLiteral("UPDATE Folios SET UltimoFolioFactura=0"));
  constexpr int kVeces = 200;
  std::vector<qint32> otros;
  // The thread opens its own SQLite connection and leaves GestorBD alone. It captures by
  // reference, so otros may be read only after the join. If the open fails the list stays empty
  // and the size check reports it.
  std::thread hilo([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(ruta).constData(), &db) != SQLITE_OK) return;
    // Makes a statement wait for the other side's write lock, up to 30 seconds, instead of failing
    // at once as busy.
    sqlite3_busy_timeout(db, 30000);
    // Lower case here and upper case in the main loop: the final count holds only if both raise
    // the same counter.
    const QByteArray sql = SqlIncrementarFolio(QStringLiteral("factura")).toUtf8();
    for (int i = 0; i < kVeces; ++i) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        otros.push_back(sqlite3_column_int(st, 0));
      // Ends the statement and with it its implicit transaction; left open during the pause, it
      // would keep the other connection waiting.
      sqlite3_finalize(st);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_close(db);
  });
  std::vector<qint32> propios;
  for (int i = 0; i < kVeces; ++i) {
    Transaccion t(*GestorBD);
    if (!t.Ejecutar(SqlIncrementarFolio(QStringLiteral("FACTURA")))) continue;
    // Read before the commit: the increment holds the write lock, so nobody can raise the counter
    // between the two steps. After Confirmar the other connection could, and this would return its
    // folio.
    const qint32 folio = LeerUltimoFolioFactura();
    // A folio counts only once committed; a transaction that ends without it is rolled back and
    // gives its number back.
    if (t.Confirmar()) propios.push_back(folio);
  }
  hilo.join();
  // The sizes come first, so that a lost increment is not mistaken for a repeated folio in the set
  // below.
  EXPECT_EQ(propios.size(), size_t{kVeces});
  EXPECT_EQ(otros.size(), size_t{kVeces});
  std::set<qint32> todos(propios.begin(), propios.end());
  todos.insert(otros.begin(), otros.end());
  EXPECT_EQ(todos.size(), size_t{2 * kVeces}) << "no folio given twice";
  EXPECT_EQ(LeerUltimoFolioFactura(), 2 * kVeces);
  EXPECT_TRUE(dialogos->Mostrados().empty()) << qPrintable(dialogos->Textos().join(u'\n'));
}

TEST_F(ErpDatos, CreditNotesAndCertificateNumbers) {
  // The certificate number is found by its place between the bars, and that place moves: sale 901
  // has its series in the chain, while 902, whose series is a single blank, has one field fewer.
  // Both must give their own number.
  Sql(QStringLiteral("INSERT INTO Ventas (Id, Comprobante, Serie, Total, Status, CadenaEmisor) VALUES "
                     "(901, 'FACTURA', 'A', 0, 'ACTIVO', '||3.3|A|100|2026-01-02T10:00:00|01|30001000000300023708|1.00||'), "
                     "(902, 'FACTURA', ' ', 0, 'ACTIVO', '||3.3|100|2026-01-02T10:00:00|01|30001000000300023709|1.00||'), "
                     "(903, 'NOTA DE VENTA', NULL, 0, 'ACTIVO', NULL)"));
  Sql(QStringLiteral("INSERT INTO Notas_de_Creditos (Id, Id_Venta, Serie, Total, Status, Cadena_Emisor) VALUES "
                     "(901, 901, 'NC', 1000000, 'ACTIVO', '||3.3|NC|7|2026-01-03T10:00:00|01|30001000000300023710|1||'), "
                     "(902, 901, NULL, 500000, 'ACTIVO', NULL), (903, 901, NULL, 990000, 'CANCELADO', NULL), "
                     "(904, 902, NULL, 10000, 'CANCELADO', NULL)"));
  // In ten-thousandths the two active notes are 1000000 and 500000, that is 100 + 50 = 150; the
  // cancelled 990000 is left out.
  EXPECT_EQ(TotalNotasDeCredito(901), Moneda::DesdeEntero(150));
  EXPECT_EQ(TotalNotasDeCredito(902), Moneda()) << "cancelled notes never count";
  EXPECT_EQ(TotalNotasDeCredito(903), Moneda());
  EXPECT_EQ(CampoCadenaOriginalVenta(901), QStringLiteral("30001000000300023708"));
  EXPECT_EQ(CampoCadenaOriginalVenta(902), QStringLiteral("30001000000300023709"));
  EXPECT_EQ(CampoCadenaOriginalVenta(903), QString());
  EXPECT_EQ(CampoCadenaOriginalVenta(999999), QString());
  EXPECT_EQ(CampoCadenaOriginalNotaCredito(901), QStringLiteral("30001000000300023710"));
  EXPECT_EQ(CampoCadenaOriginalNotaCredito(902), QString());
}

TEST_F(ErpDatos, BillingLimitsAndTheFiscalYearSum) {
  Sql(QStringLiteral("UPDATE Empresa SET InicioAnioFiscal='2026-01-01 00:00:00', FinAnioFiscal='2026-12-31 00:00:00', "
                     "MaximoFacturacionAnual=50000000, MaximoPorFactura=10000000"));
  // Amounts in ten-thousandths: each sale's total tells which one was counted.
  Sql(QStringLiteral("INSERT INTO Ventas (Fecha, Comprobante, Total, Status) VALUES "
                     "('2025-12-31 23:59:59', 'FACTURA', 10000, 'ACTIVO'), "
                     "('2026-01-01 00:00:00', 'FACTURA', 20000, 'ACTIVO'), "
                     "('2026-12-31 23:59:59', 'FACTURA', 40000, 'ACTIVO'), "
                     "('2027-01-01 00:00:00', 'FACTURA', 80000, 'ACTIVO'), "
                     "('2026-06-01 12:00:00', 'NOTA DE VENTA', 160000, 'ACTIVO'), "
                     "('2026-06-01 12:00:00', 'FACTURA', 320000, 'CANCELADO')"));
  // 20000 + 40000: the first second of the year counts, and so does the last day up to 23:59:59
  // although its limit is stored as midnight. Sales outside the year, the sales note and the
  // cancelled invoice stay out.
  EXPECT_EQ(FacturadoEnAnioFiscal(), Moneda::DesdeDiezmilesimos(60000));
  EXPECT_EQ(LeerMaximoFacturacionAnual(), Moneda::DesdeEntero(5000));

  // The limit of 10000000 ten-thousandths is 1000.00, and an amount equal to it passes; 1000.01 is
  // the first refused, with one box.
  EXPECT_FALSE(ExcedeMaximoPorFactura(Moneda::DesdeEntero(1000)));
  EXPECT_TRUE(dialogos->Mostrados().empty());
  EXPECT_TRUE(ExcedeMaximoPorFactura(Moneda::DesdeDiezmilesimos(10000100)));
  ASSERT_EQ(dialogos->Textos().size(), 1);
  EXPECT_EQ(dialogos->Textos().front(), QStringLiteral("El monto maximo permitido para facturar es de $1,000.00"));
  EXPECT_EQ(dialogos->Mostrados().front().titulo, TituloSistema);
  // A maximum of 0 means no limit, so a million passes and the count of boxes stays at one.
  Sql(QStringLiteral("UPDATE Empresa SET MaximoPorFactura=0"));
  EXPECT_FALSE(ExcedeMaximoPorFactura(Moneda::DesdeEntero(1000000)));
  EXPECT_EQ(dialogos->Textos().size(), 1);

  // Without an end date there is no fiscal year to add up, and the sum is zero.
  Sql(QStringLiteral("UPDATE Empresa SET FinAnioFiscal=NULL"));
  EXPECT_EQ(FacturadoEnAnioFiscal(), Moneda());
}

} // namespace
