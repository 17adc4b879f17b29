// The next folio of every kind after years of documents: the folios it gives in the cases that
// matter (trimmed, empty and missing series, discarded attempts, the document's own attempt, the
// counter the two receipt kinds share, folios held by another stamp), each count read from an index
// (never a walk over the stamped documents), before and after the statistics the program itself
// gathers. Real SQLite files, the program's own statements as it runs them, their work counted in
// SQLite's virtual machine steps.
#include "collections/EmisionDeRecibo.h"
#include "collections/TimbradoDeNotaDeCredito.h"
#include "core/Config.h"
#include "core/ManejadorBD.h"
#include "core/VersionDeBase.h"
#include "issuing/DiarioDeTimbrado.h"
#include "sales/TimbradoDeVenta.h"
#include "support/EntornoPrueba.h"
#include "support/SentenciasSqlite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The SELECTs of the program's connections that took `limite` steps or more, with their steps.
// The opening's look at the schema and SQLite's own reading of its statistics are no count.
QStringList MasDe(const SentenciasSqlite& t, qint64 limite) {
  QStringList r;
  for (const auto& [sql, n] : t.Pasos())
    if (n >= limite && sql.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) && !sql.contains(QStringLiteral("sqlite_")))
      r << QStringLiteral("%1 pasos: %2").arg(n).arg(sql);
  return r;
}

// The plan steps of `sql` on `ruta` that walk a whole table or index.
QStringList Recorridos(const QString& ruta, const QString& sql) {
  static const QRegularExpression recorre(QStringLiteral(R"(^SCAN (?!\(subquery|CONSTANT ROW))"));
  QStringList r;
  for (const QString& paso : SentenciasSqlite::Plan(ruta, sql))
    if (recorre.match(paso).hasMatch() || paso.startsWith(QStringLiteral("<error"))) r << paso;
  return r;
}

class SiguienteFolioTest : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    RegistrarTimbradoDeVentas();
    RegistrarTimbradoDeRecibos();
    RegistrarTimbradoDeNotasDeCredito();
    // No stamped file lies at any folio: the database alone decides.
    CarpetaComprobantes = Datos() + QStringLiteral("/xml");
    ASSERT_TRUE(QDir().mkpath(CarpetaComprobantes));
  }

  static qint32 Siguiente(const char* tipo, const QString& serie, qint32 id) {
    const ClaseDeTimbrado* c = ClaseDeTimbradoRegistrada(QString::fromLatin1(tipo));
    return c ? SiguienteFolio(*c, serie, id) : -1;
  }

  // Every SELECT of `t` on `ruta` is read through indexes: each statement with the steps that walk.
  static QStringList SinIndice(const QString& ruta, const SentenciasSqlite& t) {
    QStringList r;
    for (const QString& sql : t.Todas())
      if (sql.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) && !sql.contains(QStringLiteral("sqlite_")))
        for (const QString& paso : Recorridos(ruta, sql)) r << paso + QStringLiteral("  <- ") + sql;
    return r;
  }
};

// A sale to point receipts and credit notes at.
const char* const kVenta = "INSERT INTO Ventas (Id, Comprobante, Serie, Folio, Status) VALUES (1000000, 'NOTA DE VENTA', "
                           "'NV', 1, 'ACTIVO');";

// Years of stamped documents of every kind in one series each, with what the program's own use
// leaves: a journal row per stamped document, discarded attempts and the asking document's own
// attempt at the top, a folio another stamp holds. `desde`..`hasta`: the folios filled;
// `prefijo` goes before each series.
QString Documentos(int desde, int hasta, const QString& prefijo = {}) {
  return QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO Ventas (Comprobante, Serie, Folio, Status, UUID) SELECT 'FACTURA', '%3A', i, 'ACTIVO', 'UF' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO Recibos (Id_Factura, Serie, Folio, status, UUID) SELECT 1000000, '%3P', i, 'ACTIVO', 'UP' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status, UUID) SELECT 1000000, '%3NC', i, 'ACTIVO', 'UN' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado)
  SELECT 'FACTURA', i, '%3A', i, 'TIMBRADO' FROM n UNION ALL SELECT 'PAGO', i, '%3P', i, 'TIMBRADO' FROM n
  UNION ALL SELECT 'NOTA_CREDITO', i, '%3NC', i, 'TIMBRADO' FROM n;
)")
      .arg(desde)
      .arg(hasta)
      .arg(prefijo);
}

// Steps of SQLite's virtual machine that no statement of a next folio reaches: reading a few rows
// at an index's end takes tens of them, a walk over thousands of documents takes thousands.
constexpr qint64 kPasosDeUnaCuenta = 300;

// Worked by hand from the rule: the greatest folio issued in the series (trimmed on both sides),
// stamped receipts only, active or cancelled credit notes only, the counter if greater, the
// journal's attempts of the kinds sharing the counter save the discarded ones and the document's
// own; then past every folio another stamp holds.
TEST_F(SiguienteFolioTest, LosFoliosDeSiempreEnLosCasosDificiles) {
  struct Caso {
    const char* nombre;
    const char* sql;
    const char* tipo;
    const char* serie;
    qint32 id;
    qint32 esperado;
  };
  const Caso casos[] = {
      {"facturas con la serie con blancos, y notas y otra serie que no cuentan",
       "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', 'A', 5), ('FACTURA', ' A ', 9), "
       "('NOTA DE VENTA', 'A', 50), ('FACTURA', 'B', 70);",
       "FACTURA", "A", 0, 10},
      {"la serie pedida con blancos", "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', 'A', 5);",
       "FACTURA", " A", 0, 6},
      {"facturas sin serie: la vacía cuenta, la nula no",
       "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', NULL, 30), ('FACTURA', '', 3), "
       "('FACTURA', '  ', 4);",
       "FACTURA", "", 0, 5},
      {"un intento deshecho no reserva su folio",
       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 1, 'A', 12, "
       "'TIMBRADO'), ('FACTURA', 2, 'A', 20, 'DESHECHO');",
       "FACTURA", "A", 0, 13},
      {"el intento del propio documento no cuenta para él",
       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 1, 'A', 12, "
       "'TIMBRADO'), ('FACTURA', 7, 'A', 15, 'PREPARADO');",
       "FACTURA", "A", 7, 13},
      {"pero sí para otro documento",
       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 1, 'A', 12, "
       "'TIMBRADO'), ('FACTURA', 7, 'A', 15, 'PREPARADO');",
       "FACTURA", "A", 8, 16},
      {"el intento de otra serie o de otro contador no cuenta",
       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 1, 'B', 40, "
       "'TIMBRADO'), ('PAGO', 2, 'A', 41, 'TIMBRADO'), ('NOTA_CREDITO', 3, 'A', 42, 'TIMBRADO'), ('FACTURA', 4, 'A', 3, "
       "'TIMBRADO');",
       "FACTURA", "A", 0, 4},
      {"el contador mayor que lo emitido",
       "UPDATE Folios SET UltimoFolioFactura = 100; INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', "
       "'A', 5);",
       "FACTURA", "A", 0, 101},
      {"los folios que retiene otro timbre se saltan",
       "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', 'A', 5); INSERT INTO FoliosTimbradosAjenos "
       "(Tipo, Serie, Folio, UUID) VALUES ('FACTURA', 'A', 6, 'U1'), ('FACTURA', 'A', 7, 'U2'), ('PAGO', 'A', 8, 'U3'), "
       "('FACTURA', 'B', 8, 'U4');",
       "FACTURA", "A", 0, 8},
      {"solo los recibos timbrados", "INSERT INTO Recibos (Id_Factura, Serie, Folio, UUID) VALUES (1000000, 'P', '7', "
                                     "'U1'), (1000000, 'P', '9', NULL), (1000000, ' P', '8', '');",
       "PAGO", "P", 0, 8},
      {"el folio del recibo es texto", "INSERT INTO Recibos (Id_Factura, Serie, Folio, UUID) VALUES (1000000, 'P', ' 12', "
                                       "'U1'), (1000000, 'P ', '9', 'U2'), (1000000, 'P', 'abc', 'U3');",
       "PAGO", "P", 0, 13},
      {"recibos sin serie: la nula cuenta como vacía",
       "INSERT INTO Recibos (Id_Factura, Serie, Folio, UUID) VALUES (1000000, NULL, '4', 'U1'), (1000000, 'P', '9', 'U2');",
       "PAGO", "", 0, 5},
      {"los recibos de sustitución comparten el contador",
       "INSERT INTO Recibos (Id_Factura, Serie, Folio, UUID) VALUES (1000000, 'P', '7', 'U1'); INSERT INTO "
       "IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('PAGO_SUSTITUTO', 3, 'P', 11, "
       "'TIMBRADO'), ('PAGO', 4, 'P', 14, 'DESHECHO');",
       "PAGO", "P", 0, 12},
      {"y el recibo de sustitución cuenta los recibos",
       "INSERT INTO Recibos (Id_Factura, Serie, Folio, UUID) VALUES (1000000, 'P', '7', 'U1'); INSERT INTO "
       "IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('PAGO', 3, 'P', 10, 'TIMBRADO');",
       "PAGO_SUSTITUTO", "P", 0, 11},
      {"notas de crédito activas y canceladas, no los borradores",
       "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status) VALUES (1000000, 'NC', 4, 'ACTIVO'), "
       "(1000000, ' NC', 6, 'CANCELADO'), (1000000, 'NC', 9, 'BORRADOR'), (1000000, 'NC', 11, 'PENDIENTE');",
       "NOTA_CREDITO", "NC", 0, 7},
      {"notas de crédito sin serie", "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status) VALUES "
                                     "(1000000, NULL, 3, 'ACTIVO'), (1000000, 'NC', 8, 'ACTIVO');",
       "NOTA_CREDITO", "", 0, 4},
      {"la nota pendiente reserva su folio en el diario",
       "INSERT INTO Notas_de_Creditos (Id, Id_Venta, Serie, Folio, Status) VALUES (900005, 1000000, 'NC', 4, 'ACTIVO'), "
       "(900006, 1000000, 'NC', 5, 'PENDIENTE'); INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, "
       "Estado) VALUES ('NOTA_CREDITO', 900006, 'NC', 5, 'PREPARADO');",
       "NOTA_CREDITO", "NC", 0, 6},
  };
  // Years of documents of other series beneath every case: they change no folio, and no count reads
  // them. Written once and copied for each case: each row fires the tables' triggers, thousands of
  // times a case.
  const QString documentos = CopiarPlantilla(QStringLiteral("documentos.db"));
  SqlDirecto(documentos, QString::fromLatin1(kVenta) + Documentos(1, 3000, QStringLiteral("Z")));
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The program is given its file as for any test; nothing has opened it yet, so it can be
    // replaced by the copy with the documents.
    const QString ruta = AbrirBaseDePrueba(QStringLiteral("caso%1.db").arg(++n));
    ASSERT_TRUE(QFile::remove(ruta) && QFile::copy(documentos, ruta));
    SqlDirecto(ruta, QString::fromUtf8(c.sql));
    SentenciasSqlite t;
    EXPECT_EQ(Siguiente(c.tipo, QString::fromUtf8(c.serie), c.id), c.esperado);
    EXPECT_GE(t.Todas().size(), 3u);
    EXPECT_EQ(MasDe(t, kPasosDeUnaCuenta).join(u'\n').toStdString(), "");
    const QStringList sinIndice = SinIndice(ruta, t);
    EXPECT_TRUE(sinIndice.isEmpty()) << sinIndice.join(u'\n').toStdString();
  }
}

const char* const kCimaDelDiario = R"(
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES
  ('FACTURA', 900001, 'A', 5001, 'DESHECHO'), ('FACTURA', 900002, 'A', 5002, 'DESHECHO'),
  ('FACTURA', 900003, 'A', 5003, 'DESHECHO'), ('FACTURA', 900777, 'A', 5004, 'PREPARADO'),
  ('PAGO', 900004, 'P', 5010, 'DESHECHO'), ('PAGO_SUSTITUTO', 900005, 'P', 5005, 'TIMBRADO'),
  ('NOTA_CREDITO', 900006, 'NC', 5003, 'DESHECHO');
INSERT INTO Recibos (Id_Factura, Serie, Folio, status, UUID) VALUES (1000000, 'P', '6000', 'ACTIVO', NULL);
INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status) VALUES (1000000, 'NC', 5001, 'CANCELADO'),
  (1000000, 'NC', 5020, 'BORRADOR');
INSERT INTO FoliosTimbradosAjenos (Tipo, Serie, Folio, UUID) VALUES ('FACTURA', 'A', 5001, 'UA1');
)";

// Each next folio, with the work of its counts (virtual machine steps), the statements it ran and
// their plans' walks on `ruta`.
struct Medida {
  qint32 folio = 0;
  QStringList largas;  // the statements that walked
  QStringList sinIndice;
};

// A next folio reads a few rows at an index's end with a thousand stamped documents of each kind
// and with five thousand: every count it makes is read through an index, before any statistics, after the ones the program gathers as a connection
// closes, and after the upgrade's (which runs its own ANALYZE over every table).
TEST_F(SiguienteFolioTest, LeeElFinalDeUnIndiceConMilYConCincoMilDocumentosAntesYDespuesDeLasEstadisticas) {
  const QString ruta = AbrirBaseDePrueba();
  SqlDirecto(ruta, QString::fromLatin1(kVenta) + Documentos(4001, 5000) + QString::fromLatin1(kCimaDelDiario));
  struct Pedido {
    const char* tipo;
    const char* serie;
    qint32 id;
    qint32 esperado;
  };
  // Invoice: 5000 issued, 5001-5003 discarded, 5004 the asking sale's own, 5001 held by another
  // stamp. Receipt: 5005 stamped as a substitute, 5010 discarded, 6000 never stamped. Credit note:
  // 5001 cancelled, 5003 discarded, 5020 a draft.
  const Pedido pedidos[] = {{"FACTURA", "A", 900777, 5002},
                            {"PAGO", "P", 0, 5006},
                            {"PAGO_SUSTITUTO", "P", 0, 5006},
                            {"NOTA_CREDITO", "NC", 0, 5002}};
  const auto medir = [&] {
    std::vector<Medida> m;
    for (const Pedido& p : pedidos) {
      SentenciasSqlite t;
      Medida x;
      x.folio = Siguiente(p.tipo, QString::fromLatin1(p.serie), p.id);
      x.largas = MasDe(t, kPasosDeUnaCuenta);
      x.sinIndice = SinIndice(ruta, t);
      m.push_back(x);
    }
    return m;
  };
  const auto comprobar = [&](const std::vector<Medida>& m, const char* cuando) {
    SCOPED_TRACE(cuando);
    for (size_t i = 0; i < m.size(); ++i) {
      SCOPED_TRACE(pedidos[i].tipo);
      EXPECT_EQ(m[i].folio, pedidos[i].esperado);
      EXPECT_TRUE(m[i].sinIndice.isEmpty()) << m[i].sinIndice.join(u'\n').toStdString();
      EXPECT_TRUE(m[i].largas.isEmpty()) << m[i].largas.join(u'\n').toStdString();
    }
  };
  comprobar(medir(), "mil documentos de cada clase, sin estadísticas");
  // The connections the program closed gathered the statistics of the tables its counts read.
  EXPECT_NE(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl IN ('Ventas', "
                                                 "'IntentosDeTimbrado')")),
            QStringLiteral("0"));

  SqlDirecto(ruta, Documentos(1, 4000));
  comprobar(medir(), "cinco mil documentos, con las estadísticas que el programa reunió al cerrar");

  // The same file as the version before the indexes left it, upgraded by the program.
  SqlDirecto(ruta, QStringLiteral("DROP INDEX Ventas_SiguienteFolio; DROP INDEX Recibos_SiguienteFolio; DROP INDEX "
                                  "Notas_de_Creditos_SiguienteFolio; DROP INDEX IntentosDeTimbrado_SiguienteFolio; "
                                  "DELETE FROM sqlite_stat1; PRAGMA user_version = 19;"));
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_NE(ConsultaDirecta(ruta, QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'Recibos'")),
            QStringLiteral("0"));
  comprobar(medir(), "actualizada, con las estadísticas de la actualización");
}

}  // namespace
