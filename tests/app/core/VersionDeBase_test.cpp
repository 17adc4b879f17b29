// Issuer databases upgrade themselves: real SQLite files of the first schema version built from
// that version's schema, upgraded by the steps built into the program and compared with the
// template the build made from today's schema.
#include "core/VersionDeBase.h"

#include "core/ArchivosINI.h"
#include "core/Principal.h"
#include "masterdata/Clientes.h"
#include "support/BaseVersion1.h"
#include "support/EntornoPrueba.h"
#include "support/PiezasDeTotales.h"
#include "support/VentasDeTextosRaros.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>

// Lists read as lines in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(u'\n').toStdString(); }
QT_END_NAMESPACE

namespace {

QByteArray Bytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every statement's rows as text lines (fields joined by "|").
QStringList Filas(const QString& ruta, const QString& sql) {
  QStringList filas;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {QStringLiteral("<no abre>")};
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
    filas << QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(db));
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList campos;
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        campos << (sqlite3_column_type(st, c) == SQLITE_NULL
                       ? QStringLiteral("<null>")
                       : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
      filas << campos.join(u'|');
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return filas;
}

// Tables with their columns in order (name, type, not null, default, key) and indexes with their
// columns and uniqueness, and triggers: what a record class and the program's statements rely on.
QStringList Esquema(const QString& ruta) {
  QStringList e = Filas(ruta, QStringLiteral(
                         "SELECT 'T ' || m.name || ' ' || p.cid || ' ' || p.name || ' ' || p.type || ' ' || p.\"notnull\" "
                         "|| ' ' || COALESCE(p.dflt_value, '-') || ' ' || p.pk FROM sqlite_master m, "
                         "pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' "
                         "UNION ALL SELECT 'I ' || m.name || ' ' || l.name || ' ' || l.\"unique\" || ' ' || l.partial || ' ' || "
                         "(SELECT group_concat(i.name, ',') FROM pragma_index_info(l.name) i) FROM sqlite_master m, "
                         "pragma_index_list(m.name) l WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' "
                         "ORDER BY 1"));
  // Triggers with what they do, spaced alike: the sums they keep depend on every word.
  for (const QString& g : Filas(ruta, QStringLiteral("SELECT 'G ' || name || ' ' || tbl_name || ' ' || sql FROM sqlite_master "
                                                     "WHERE type = 'trigger' ORDER BY name")))
    e << g.simplified();
  return e;
}

QString Plantilla() { return QStringLiteral(QUENTA_BIN_DIR "/Template_BD.db"); }

class VersionDeBase : public EntornoPrueba {
protected:
  QString Ruta(const QString& nombre) const { return Datos() + u'/' + nombre; }
  // A database of the first version brought to `version` by the steps up to it, as the program of
  // that version left it; empty when it could not be made.
  QString BaseDeVersion(const QString& nombre, int version) const {
    const QString ruta = Ruta(nombre);
    if (!CrearBaseVersion1(ruta).isEmpty()) return {};
    QString pasos;
    for (const auto& p : PasosDeActualizacion())
      if (p.numero <= version) pasos += QString::fromUtf8(p.sql) + u'\n';
    SqlDirecto(ruta, QStringLiteral("BEGIN;\n%1\nPRAGMA user_version = %2;\nCOMMIT;").arg(pasos).arg(version));
    return ruta;
  }
  // Files of the data folder whose name starts with `prefijo` (the backups beside a database).
  QStringList Respaldos(const QString& nombre) const {
    return QDir(Datos()).entryList({nombre + QStringLiteral(".v*.respaldo*")}, QDir::Files);
  }
};

TEST_F(VersionDeBase, TheProgramsVersionIsItsHighestStepAndTheTemplatesToo) {
  // The highest NNNN.sql of the source folder, read from the file names.
  int mayor = 1;
  for (const QString& n : QDir(QStringLiteral(QUENTA_SOURCE_DIR "/db/actualizaciones")).entryList({"*.sql"}))
    mayor = std::max(mayor, n.left(4).toInt());
  EXPECT_EQ(VersionDelPrograma(), mayor);
  EXPECT_EQ(Filas(Plantilla(), QStringLiteral("PRAGMA user_version")), QStringList{QString::number(mayor)});
  EXPECT_EQ(static_cast<int>(PasosDeActualizacion().size()),
            QDir(QStringLiteral(QUENTA_SOURCE_DIR "/db/actualizaciones")).entryList({"*.sql"}).size());
}

// A database of the first version, with or without the stamping journal (it came later within
// that version), upgrades to the template's schema keeping every row; the backup is the old file.
TEST_F(VersionDeBase, AFirstVersionDatabaseUpgradesToTheTemplatesSchema) {
  struct Caso {
    const char* nombre;
    const char* antes;  // run on the fixture before the upgrade
  };
  const Caso casos[] = {
      {"v1.db", ""},
      {"sin_diario.db", "DROP TABLE IntentosDeTimbrado;"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString ruta = Ruta(QString::fromLatin1(c.nombre));
    ASSERT_EQ(CrearBaseVersion1(ruta), QString());
    if (*c.antes) SqlDirecto(ruta, QString::fromLatin1(c.antes));
    const QByteArray antes = Bytes(ruta);
    ASSERT_NE(Esquema(ruta), Esquema(Plantilla()));

    QString mensaje, respaldo;
    ASSERT_EQ(ActualizarBase(ruta, &mensaje, &respaldo), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
    EXPECT_EQ(respaldo, ruta + QStringLiteral(".v1.respaldo"));
    EXPECT_EQ(Bytes(respaldo), antes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(respaldo).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(mensaje.contains(respaldo)) << mensaje.toStdString();

    EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
    EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(VersionDelPrograma())});
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id, Comprobante, Serie, Folio, UUID, hex(Archivo_XML) FROM Ventas "
                                         "ORDER BY Id")),
              (QStringList{QStringLiteral("1|FACTURA|A|5|AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE|3C63666469"),
                           QStringLiteral("2|NOTA DE VENTA|NV|7|<null>|")}));
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT COUNT(*) FROM Ventas_Detalles")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT UltimoFolioFactura FROM Folios")), QStringList{QStringLiteral("5")});
    const QStringList diario = *c.antes ? QStringList{}
                                        : QStringList{QStringLiteral("1|FACTURA|1|A|5|00000005|TIMBRADO|NV|6|<null>"),
                                                      QStringLiteral("2|FACTURA|2|A|6|00000006|DESHECHO|NV|7|(302) Sello "
                                                                     "mal formado")};
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id, Tipo, Id_Documento, Serie, Folio, TransaccionID, Estado, "
                                         "SerieAnterior, FolioAnterior, Detalle FROM IntentosDeTimbrado ORDER BY Id")),
              diario);

    // Once at the program's version, opening it again changes nothing and copies nothing.
    const QByteArray despues = Bytes(ruta);
    EXPECT_EQ(ActualizarBase(ruta), ResultadoActualizacion::AlDia);
    EXPECT_EQ(Bytes(ruta), despues);
    EXPECT_EQ(Respaldos(QString::fromLatin1(c.nombre)).size(), 1);
  }
}

// An older database whose payment forms or units are empty gets the lists a new database starts
// with; a list the user started is kept exactly, row for row. Test mode stays off.
TEST_F(VersionDeBase, AnOlderDatabaseGetsThePaymentFormsAndUnitsOnlyWhereItHasNone) {
  const QString formas = QStringLiteral("SELECT Codigo, FormaDePago, DefaultVentas, Bancarizado FROM FormasDePago ORDER BY Id");
  const QString medidas = QStringLiteral("SELECT Codigo, Medida FROM Medidas ORDER BY Id");
  const QStringList formasNuevas = Filas(Plantilla(), formas);
  const QStringList medidasNuevas = Filas(Plantilla(), medidas);
  // The new database's lists as the tax catalogue and the common units give them.
  ASSERT_EQ(formasNuevas.size(), 22);
  EXPECT_EQ(formasNuevas.first(), QStringLiteral("01|Efectivo|-1|NO"));
  EXPECT_EQ(formasNuevas.at(2), QStringLiteral("03|Transferencia electrónica de fondos|0|SI"));
  EXPECT_EQ(formasNuevas.last(), QStringLiteral("99|Por definir|0|NO"));
  EXPECT_EQ(medidasNuevas, (QStringList{QStringLiteral("PZA|Pieza"), QStringLiteral("SERV|Unidad de servicio"),
                                        QStringLiteral("KG|Kilogramo"), QStringLiteral("LT|Litro"),
                                        QStringLiteral("M|Metro"), QStringLiteral("CAJA|Caja")}));

  const QStringList formasPropias{QStringLiteral("01|Contado|0|NO"), QStringLiteral("04|Tarjeta|-1|SI")};
  const QStringList medidasPropias{QStringLiteral("UN|Unidad")};
  const QString sqlFormas = QStringLiteral("INSERT INTO FormasDePago (Codigo, FormaDePago, DefaultVentas, Bancarizado) "
                                           "VALUES ('01', 'Contado', 0, 'NO'), ('04', 'Tarjeta', -1, 'SI');");
  const QString sqlMedidas = QStringLiteral("INSERT INTO Medidas (Codigo, Medida) VALUES ('UN', 'Unidad');");
  struct Caso {
    const char* nombre;
    QString antes;
    QStringList formas, medidas;
  };
  const Caso casos[] = {
      {"vacias.db", {}, formasNuevas, medidasNuevas},
      {"propias.db", sqlFormas + sqlMedidas, formasPropias, medidasPropias},
      {"solo_formas.db", sqlFormas, formasPropias, medidasNuevas},
      {"solo_medidas.db", sqlMedidas, formasNuevas, medidasPropias},
      // Rows once typed and all deleted since: an empty list is filled all the same.
      {"borradas.db", sqlFormas + sqlMedidas + QStringLiteral("DELETE FROM FormasDePago; DELETE FROM Medidas;"),
       formasNuevas, medidasNuevas},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString ruta = Ruta(QString::fromLatin1(c.nombre));
    ASSERT_EQ(CrearBaseVersion1(ruta), QString());
    ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT (SELECT COUNT(*) FROM FormasDePago) + (SELECT COUNT(*) FROM Medidas)")),
              QStringList{QStringLiteral("0")});
    if (!c.antes.isEmpty()) SqlDirecto(ruta, c.antes);
    const QStringList idsAntes = Filas(ruta, QStringLiteral("SELECT Id FROM FormasDePago UNION ALL SELECT Id FROM Medidas"));
    QString mensaje;
    ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
    EXPECT_EQ(Filas(ruta, formas), c.formas);
    EXPECT_EQ(Filas(ruta, medidas), c.medidas);
    if (c.formas == formasPropias && c.medidas == medidasPropias) {
      EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id FROM FormasDePago UNION ALL SELECT Id FROM Medidas")), idsAntes);
    }
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Valor FROM Config WHERE Clave = 'TIMBRADO_DE_PRUEBA'")),
              QStringList{QStringLiteral("0")});
  }
}

// Sales entered before the monthly sums were kept are summed by the upgrade exactly as the
// triggers sum them: worked by hand, then the same table again after every sale is deleted (none
// left) and entered anew through the triggers.
TEST_F(VersionDeBase, SalesAlreadyThereAreSummedByMonthAsTheTriggersSumThem) {
  const QString ruta = Ruta(QStringLiteral("meses.db"));
  ASSERT_EQ(CrearBaseVersion1(ruta), QString());
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Ventas (Id, Fecha, Comprobante, Status, Moneda, SubTotal1, Descuento, SubTotalFinal, Iva, "
                       "Total, IVA_Retenido) VALUES "
                       "(3, '2020-03-09 10:00:00', 'FACTURA', 'ACTIVO', 'USD', 20000, NULL, 20000, 3200, 23200, NULL), "
                       "(4, '2020-03-31 23:59:59', 'FACTURA', 'ACTIVO', '', 5, 0, 5, 1, 6, 0), "
                       "(5, '2020-04-01 00:00:00', 'FACTURA', 'CANCELADO', NULL, 100, 0, 100, 16, 116, 0), "
                       "(6, 'no es fecha', NULL, NULL, ' ', NULL, NULL, NULL, NULL, NULL, NULL)"));
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  const QString tabla = QStringLiteral(
      "SELECT Anio, NumMes, Comprobante, Status, Moneda, Cantidad_Ventas, SubTotal1, Descuento, SubTotalFinal, Iva, Total, "
      "IVA_Retenido, ConSubTotal1 || ',' || ConDescuento || ',' || ConSubTotalFinal || ',' || ConIva || ',' || ConTotal || "
      "',' || ConIVA_Retenido FROM VentasPorMes ORDER BY Anio, NumMes, Comprobante, Status, Moneda");
  const QStringList llena = Filas(ruta, tabla);
  // The first version's invoice and sales note (March 2020, $100.00 + VAT each) and the sales above.
  EXPECT_EQ(llena, (QStringList{QStringLiteral("<null>|<null>|<null>|<null>|MN|1|0|0|0|0|0|0|0,0,0,0,0,0"),
                                QStringLiteral("2020|3|FACTURA|ACTIVO|MN|2|1000005|0|1000005|160001|1160006|0|2,2,2,2,2,2"),
                                QStringLiteral("2020|3|FACTURA|ACTIVO|USD|1|20000|0|20000|3200|23200|0|1,0,1,1,1,0"),
                                QStringLiteral("2020|3|NOTA DE VENTA|ACTIVO|MN|1|1000000|0|1000000|160000|1160000|0|1,1,1,1,1,1"),
                                QStringLiteral("2020|4|FACTURA|CANCELADO|MN|1|100|0|100|16|116|0|1,1,1,1,1,1")}));
  SqlDirecto(ruta, QStringLiteral("CREATE TABLE Copia AS SELECT * FROM Ventas; DELETE FROM Ventas;"));
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM VentasPorMes")), QStringList{QStringLiteral("0")});
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas SELECT * FROM Copia ORDER BY Id DESC; DROP TABLE Copia;"));
  EXPECT_EQ(Filas(ruta, tabla), llena);
}

// Runs at every new SQLite connection of this process while set (see Conectada below).
std::function<void()>& AlConectar();
int Conectada(sqlite3*, const char**, const sqlite3_api_routines*);

// A failed step leaves the file as it was; the backup, a copy of it, goes with the room it took,
// and the message asks for no restore. A file that is not as it was after the failure (here cut
// short to a prefix of its backup, as a disk or a program may leave it, just before it is looked
// at again) keeps its backup, and the message names it.
TEST_F(VersionDeBase, AFailedStepRemovesTheBackupOnlyWhenTheFileIsAsItWas) {
  struct Caso {
    const char* nombre;
    bool cortada;
  };
  for (const Caso& c : {Caso{"falla.db", false}, Caso{"cortada.db", true}}) {
    SCOPED_TRACE(c.nombre);
    const QString ruta = Ruta(QString::fromLatin1(c.nombre));
    const QString copia = ruta + QStringLiteral(".v1.respaldo");
    ASSERT_EQ(CrearBaseVersion1(ruta), QString());
    // A table in the way of the journal's rebuild makes the step fail half-way.
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE IntentosDeTimbrado_nueva (x);"));
    const QByteArray antes = Bytes(ruta);
    ASSERT_GT(antes.size(), 8192);
    // The first connection after the backup is whole is the one that looks at the file again.
    bool cortado = false;
    if (c.cortada)
      AlConectar() = [&] {
        if (cortado || !QFileInfo::exists(copia)) return;
        cortado = true;
        ASSERT_TRUE(QFile::resize(ruta, antes.size() / 2));
      };
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
    QString mensaje, respaldo;
    EXPECT_EQ(ActualizarBase(ruta, &mensaje, &respaldo), ResultadoActualizacion::Fallida);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
    AlConectar() = {};
    const QString inicio = QStringLiteral("No se pudo actualizar la base de datos %1 de la versión 1 a la %2: el paso 0002 "
                                          "falló: table IntentosDeTimbrado_nueva already exists")
                               .arg(ruta)
                               .arg(VersionDelPrograma());
    if (!c.cortada) {
      EXPECT_EQ(Bytes(ruta), antes);
      EXPECT_TRUE(respaldo.isEmpty());
      EXPECT_TRUE(Respaldos(QString::fromLatin1(c.nombre)).isEmpty());
      EXPECT_EQ(mensaje, inicio + QStringLiteral("; la base de datos no se modificó."));
    } else {
      ASSERT_TRUE(cortado);
      EXPECT_EQ(Bytes(ruta), antes.left(antes.size() / 2));
      EXPECT_EQ(respaldo, copia);
      EXPECT_EQ(Bytes(copia), antes) << "the only whole copy is kept";
      EXPECT_EQ(mensaje, inicio + QStringLiteral(".\nLa base de datos pudo quedar cambiada: antes de volver a abrirla, "
                                                 "restaure el respaldo %1 (cópielo sobre %2).")
                                      .arg(copia, ruta));
      continue;
    }

    // Opening it the program's way says so and refuses it.
    dialogos->Limpiar();
    EXPECT_FALSE(EsBaseValida(ruta));
    ASSERT_EQ(dialogos->Mostrados().size(), 1u);
    EXPECT_EQ(dialogos->Mostrados()[0].icono, Mensajes::Icono::Critico);
    EXPECT_EQ(dialogos->Mostrados()[0].texto, mensaje);
    EXPECT_EQ(Bytes(ruta), antes);
  }
}

// A database at any earlier version (built from the first by the steps up to it, as the program
// of that version left it) runs only the steps above it and ends at the template's schema.
TEST_F(VersionDeBase, EveryEarlierVersionUpgradesToTheTemplatesSchema) {
  std::vector<int> versiones{1};
  for (const auto& p : PasosDeActualizacion())
    if (p.numero < VersionDelPrograma()) versiones.push_back(p.numero);
  ASSERT_GE(versiones.size(), 10u);
  for (int version : versiones) {
    SCOPED_TRACE(version);
    const QString ruta = BaseDeVersion(QStringLiteral("v%1.db").arg(version), version);
    ASSERT_FALSE(ruta.isEmpty());
    ASSERT_EQ(Filas(ruta, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(version)});
    const QByteArray antes = Bytes(ruta);
    QString mensaje, respaldo;
    ASSERT_EQ(ActualizarBase(ruta, &mensaje, &respaldo), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
    EXPECT_EQ(respaldo, ruta + QStringLiteral(".v%1.respaldo").arg(version));
    EXPECT_EQ(Bytes(respaldo), antes);
    EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
    EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(VersionDelPrograma())});
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id, Folio, UUID FROM Ventas ORDER BY Id")),
              (QStringList{QStringLiteral("1|5|AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"), QStringLiteral("2|7|<null>")}));
    // The statistics are gathered for the indexes as they stand now: the sales' two rows.
    EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE idx = 'Ventas_Cliente'")),
              QStringList{QStringLiteral("2 2")});
  }
}

// A database of the version before the program kept the folios that another document's genuine
// stamp holds gets that record, empty, with the index the next-folio count reads it by; its rows stay.
TEST_F(VersionDeBase, TheVersionBeforeTheHeldFoliosGetsTheirRecord) {
  const QString ruta = BaseDeVersion(QStringLiteral("v18.db"), 18);
  ASSERT_FALSE(ruta.isEmpty());
  const QString tabla = QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'FoliosTimbradosAjenos%' ORDER BY name");
  ASSERT_EQ(Filas(ruta, tabla), QStringList{});

  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(Filas(ruta, tabla),
            (QStringList{QStringLiteral("FoliosTimbradosAjenos"), QStringLiteral("FoliosTimbradosAjenos_Folio")}));
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk FROM "
                                       "pragma_table_info('FoliosTimbradosAjenos') ORDER BY cid")),
            (QStringList{QStringLiteral("Id INTEGER 0 1"), QStringLiteral("Tipo TEXT 1 0"), QStringLiteral("Serie TEXT 1 0"),
                         QStringLiteral("Folio INTEGER 1 0"), QStringLiteral("UUID TEXT 1 0"), QStringLiteral("Fecha TEXT 0 0")}));
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                       "pragma_index_info('FoliosTimbradosAjenos_Folio') ORDER BY seqno)")),
            QStringList{QStringLiteral("Tipo,Serie,Folio,UUID")});
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT COUNT(*) FROM FoliosTimbradosAjenos")), QStringList{QStringLiteral("0")});
  // The folios held of a series from one folio up are read from the index, never by a scan.
  const QString plan = Filas(ruta, QStringLiteral("EXPLAIN QUERY PLAN SELECT DISTINCT Folio FROM FoliosTimbradosAjenos "
                                                  "WHERE Tipo IN ('FACTURA', 'PAGO') AND Serie = 'A' AND Folio >= 5 "
                                                  "ORDER BY Folio"))
                           .join(u'\n');
  EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH FoliosTimbradosAjenos USING COVERING INDEX FoliosTimbradosAjenos_Folio "
                                           "(Tipo=? AND Serie=? AND Folio>?)")))
      << plan.toStdString();
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA user_version")), QStringList{QString::number(VersionDelPrograma())});
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id, Folio, UUID FROM Ventas ORDER BY Id")),
            (QStringList{QStringLiteral("1|5|AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"), QStringLiteral("2|7|<null>")}));
  EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
}

// Every table of the file, by name.
QStringList Tablas(const QString& ruta) {
  return Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                    "ORDER BY name"));
}

// Every row of every table (of those of the file `tablasDe`, when given), table by table in rowid
// order, as text with types (a blob in hex).
QStringList Contenido(const QString& ruta, const QString& tablasDe = {}) {
  QStringList todo;
  for (const QString& tabla : Filas(tablasDe.isEmpty() ? ruta : tablasDe,
                                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                                   "NOT LIKE 'sqlite_%' ORDER BY name"))) {
    QStringList columnas;
    for (const QString& c : Filas(ruta, QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(tabla)))
      columnas << QStringLiteral("typeof(\"%1\") || ':' || quote(\"%1\")").arg(c);
    for (const QString& fila : Filas(ruta, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columnas.join(u','), tabla)))
      todo << tabla + u'|' + fila;
  }
  return todo;
}

// Contenido of the tables named `tablas` alone: the rows a file had, after an upgrade that adds
// tables of its own.
QStringList ContenidoDe(const QString& ruta, const QStringList& tablas) {
  QStringList r;
  for (const QString& f : Contenido(ruta))
    if (tablas.contains(f.section(u'|', 0, 0))) r << f;
  return r;
}

// Upgrades the database at `ruta` by the program's steps: every row of its tables kept, its schema
// the template's.
void ActualizarConservandoCadaFila(const QString& ruta) {
  const QStringList tablas =
      Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
}

// Upgrades the file at `ruta`, of version `version`, every row kept, and watches the bar of the
// first step after it: it moves while the step works, never back.
void ActualizarMirandoLaBarra(const QString& ruta, int version) {
  qint64 pasos = 0, primero = 0;
  for (const auto& p : PasosDeActualizacion())
    if (p.numero > version) {
      ++pasos;
      if (!primero) primero = p.numero;
    }
  const QString texto = QStringLiteral("Actualizando la estructura de la base de datos: paso 1 de %1 (versión %2)")
                            .arg(pasos)
                            .arg(primero);
  std::vector<qint64> hechos;
  const QStringList tablas = Tablas(ruta);
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje, nullptr,
                           [&](const QString& t, qint64 h, qint64) {
                             if (t == texto) hechos.push_back(h);
                           }),
            ResultadoActualizacion::Actualizada)
      << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  ASSERT_GE(hechos.size(), 11u);
  EXPECT_EQ(hechos[0], 0);
  for (size_t i = 1; i < hechos.size(); ++i) {
    EXPECT_GT(hechos[i], hechos[i - 1]);
    EXPECT_LT(hechos[i], 1000);
  }
}

// A database of the version before the next folios were read from indexes gets the four indexes,
// on the very expressions the counts compare; every row stays as it was, the odd ones too (a
// missing or blank series, a receipt's folio stored as text, discarded attempts), and the backup
// is the file as it was.
TEST_F(VersionDeBase, TheVersionBeforeTheNextFolioIndexesGetsThemKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v19.db"), 19);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Ventas (Id, Comprobante, Serie, Folio, Status, UUID) VALUES (10, 'FACTURA', ' A ', 9, 'ACTIVO', 'U10'),
  (11, 'FACTURA', NULL, 30, 'ACTIVO', 'U11'), (12, 'NOTA DE VENTA', '', NULL, 'ACTIVO', NULL);
INSERT INTO Recibos (Id_Factura, Serie, Folio, status, UUID) VALUES (1, 'P', ' 12', 'ACTIVO', 'U1'),
  (1, NULL, 'abc', 'ACTIVO', 'U2'), (1, 'P', '13', 'ACTIVO', NULL), (1, 'P', '14', 'CANCELADO', '');
INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status) VALUES (1, 'NC', 4, 'ACTIVO'), (1, NULL, 5, 'BORRADOR');
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('PAGO_SUSTITUTO', 3, ' P', 11,
  'TIMBRADO'), ('NOTA_CREDITO', 2, NULL, 7, 'DESHECHO');
)"));
  const QString indices = QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%SiguienteFolio' ORDER BY name");
  ASSERT_EQ(Filas(ruta, indices), QStringList{});
  const QByteArray antes = Bytes(ruta);
  const QStringList tablas =
      Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
  const QStringList filas = Contenido(ruta);
  ASSERT_GT(filas.size(), 20);

  QString mensaje, respaldo;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje, &respaldo), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(Bytes(respaldo), antes);
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
  EXPECT_EQ(Filas(ruta, indices),
            (QStringList{QStringLiteral("IntentosDeTimbrado_SiguienteFolio"), QStringLiteral("Notas_de_Creditos_SiguienteFolio"),
                         QStringLiteral("Recibos_SiguienteFolio"), QStringLiteral("Ventas_SiguienteFolio")}));
  // Each index answers its count with the statement's own expressions, from its last entries.
  const struct {
    const char* sql;
    const char* indice;
    const char* valor;
  } cuentas[] = {
      {"SELECT MAX(Folio) FROM Ventas WHERE Comprobante = 'FACTURA' AND TRIM(Serie) = 'A'", "Ventas_SiguienteFolio", "9"},
      {"SELECT MAX(CAST(Folio AS INTEGER)) FROM Recibos WHERE COALESCE(UUID, '') <> '' AND TRIM(COALESCE(Serie, '')) = 'P'",
       "Recibos_SiguienteFolio", "12"},
      {"SELECT MAX(Folio) FROM Notas_de_Creditos WHERE Status IN ('ACTIVO', 'CANCELADO') AND TRIM(COALESCE(Serie, '')) = 'NC'",
       "Notas_de_Creditos_SiguienteFolio", "4"},
      {"SELECT MAX(Folio) FROM IntentosDeTimbrado WHERE Estado <> 'DESHECHO' AND TRIM(Serie) = 'P' AND Tipo IN ('PAGO', "
       "'PAGO_SUSTITUTO')",
       "IntentosDeTimbrado_SiguienteFolio", "11"},
  };
  for (const auto& c : cuentas) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Filas(ruta, QString::fromLatin1(c.sql)), QStringList{QString::fromLatin1(c.valor)});
    const QString plan = Filas(ruta, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(c.sql)).join(u'\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("INDEX ") + QString::fromLatin1(c.indice) + QStringLiteral(" ("))) << plan.toStdString();
  }
}

// A database of the version before the sales search read its date, kind, folio and total from
// indexes keeps every row and gets them filled from the sales already there: each key in those
// boxes finds the rows the rule finds, odd texts, missing customers and sales changed before the
// upgrade included; and a sale written after it is found as well.
TEST_F(VersionDeBase, TheVersionBeforeTheSearchTextIndexesGetsThemFilledKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v27.db"), 27);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, VentasDeTextosRaros());
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('VentasPorDia', 'VentasTextos')")),
            QStringList{});
  const QStringList tablas =
      Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
  const QStringList filas = Contenido(ruta);
  ASSERT_GT(filas.size(), 20);

  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
  EXPECT_EQ(Filas(ruta, QStringLiteral("INSERT INTO VentasTextos (VentasTextos) VALUES ('integrity-check')")),
            QStringList{});
  // By hand: the listed sales of each shown day (the first version's two sales of March 2020; 501
  // and 508 on 15/03/2023; 505 and 512 have no customer, 511 lost his; 509's date and 506's are
  // unreadable).
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Dia || ' ' || Comprobante || ' ' || Ventas FROM VentasPorDia ORDER BY Dia")),
            (QStringList{"02/03/2020 FACTURA 1", "03/03/2020 NOTA DE VENTA 1", "05/11/2024 NOTA DE VENTA 1",
                         "13/05/2023 NOTA DE VENTA 1", "15/03/2023 FACTURA 2", "16/03/2023 FACTURA 1", "16/03/2024 FACTURA 1",
                         "31/12/2031 NOTA DE CRÉDITO 1"}));

  RutaBD = ruta;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  QStringList vistas;
  EXPECT_EQ(DiferenciasConLaRegla(2, &vistas), QStringList()) << vistas.join(u'\n').toStdString();
  // A sale written now goes into both indexes as it is written.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) "
                                  "VALUES (520, 701, '2023-03-15 18:00:00', 'FACTURA', 'A', 1234, 1234500, 'ACTIVO')"));
  EXPECT_EQ(DiferenciasConLaRegla(2), QStringList());
  const Consulta f = FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(2), 7, 5, QStringLiteral("1234"));
  EXPECT_EQ(ContarFilas(f), 3);  // 501, 504 (51234) and 520
  GestorBD.reset();
}

// The counts the database keeps (ConteosDeVentas), as the lists count their rows: the sales with
// their customer, the paid sales notes with their customer, the customers with a stamped, active
// sale owed net of its active credit notes.
const QString kConteos = QStringLiteral("SELECT Ventas || '|' || NotasPagadas || '|' || ClientesPorCobrar FROM "
                                        "ConteosDeVentas WHERE Id = 1");

// Besides the first version's customer 1 and his two sales (an invoice owed, a sales note not
// paid): customer 2 with a paid note, an invoice whose balance an active credit note takes whole
// and one owed in part; customer 3 with an invoice owed but cancelled; a paid note of customer 9,
// who does not exist, and an invoice owed of no customer. Sales with a customer: 1, 2, 10, 11, 12
// and 13; paid notes: 10; customers owed: 1 and 2.
const char* kVentasConteos = R"(
INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (2, 'C2', 'DOS'), (3, 'C3', 'TRES');
INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES (10, 2, 'NOTA DE VENTA', 0, 'ACTIVO', NULL),
  (11, 2, 'FACTURA', 500000, 'ACTIVO', 'U11'), (12, 2, 'FACTURA', 300000, 'ACTIVO', 'U12'),
  (13, 3, 'FACTURA', 100000, 'CANCELADO', 'U13'), (14, 9, 'NOTA DE VENTA', 0, 'ACTIVO', NULL),
  (15, NULL, 'FACTURA', 100000, 'ACTIVO', 'U15');
INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) VALUES (11, 500000, 'ACTIVO'), (12, 100000, 'ACTIVO'),
  (12, 300000, 'CANCELADO');
)";

// A file of the version before the kept counts gets them from its sales, every row kept; so does
// one made from today's template and given that version, whatever its counts held. After that the
// triggers keep them: the sales deleted and entered again give the same counts.
TEST_F(VersionDeBase, TheVersionBeforeTheKeptCountsGetsThemFromItsRows) {
  struct Caso {
    const char* nombre;
    bool plantilla;  // made from today's template, not by the steps up to version 27
  };
  for (const Caso& c : {Caso{"v27.db", false}, Caso{"plantilla27.db", true}}) {
    SCOPED_TRACE(c.nombre);
    QString ruta;
    if (c.plantilla) {
      ruta = Ruta(QString::fromLatin1(c.nombre));
      ASSERT_TRUE(QFile::copy(Plantilla(), ruta));
      QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
      SqlDirecto(ruta, QStringLiteral(
                           "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (1, 'C1', 'PUBLICO EN GENERAL'); "
                           "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES (1, 1, 'FACTURA', "
                           "1160000, 'ACTIVO', 'AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE'), (2, 1, 'NOTA DE VENTA', 1160000, "
                           "'ACTIVO', NULL);"));
      SqlDirecto(ruta, QString::fromLatin1(kVentasConteos));
      SqlDirecto(ruta, QStringLiteral("UPDATE ConteosDeVentas SET Ventas = 99, NotasPagadas = 99, ClientesPorCobrar = 99; "
                                      "UPDATE VentasPorCliente SET Ventas = 7; PRAGMA user_version = 27;"));
    } else {
      ruta = BaseDeVersion(QString::fromLatin1(c.nombre), 27);
      ASSERT_FALSE(ruta.isEmpty());
      SqlDirecto(ruta, QString::fromLatin1(kVentasConteos));
      ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('ConteosDeVentas', "
                                           "'VentasPorCliente')")),
                QStringList{QStringLiteral("0")});
    }
    // Every row but the counts' own and those the later steps work out again from the sales (the
    // search's per-day counts, text index and short pieces, the customers' counts and balances, the
    // invoices with an active credit note: their own upgrade tests check them).
    const auto sinConteos = [](QStringList filas) {
      filas.removeIf([](const QString& f) {
        return f.startsWith(QStringLiteral("ConteosDeVentas|")) || f.startsWith(QStringLiteral("VentasPorCliente|")) ||
               f.startsWith(QStringLiteral("VentasPorDia|")) || f.startsWith(QStringLiteral("VentasTextos")) ||
               f.startsWith(QStringLiteral("ClientesTextos")) ||
               f.startsWith(QStringLiteral("ConteosDelCliente|")) || f.startsWith(QStringLiteral("SaldosPorCobrar|")) ||
               f.startsWith(QStringLiteral("TotalesPorCobrar|")) || f.startsWith(QStringLiteral("ClientesPorAcreditar|")) ||
               f.startsWith(QStringLiteral("ConteosPorAcreditar|")) || f.startsWith(QStringLiteral("VentasCortas|")) ||
               f.startsWith(QStringLiteral("ConteosDeCortas|")) || f.startsWith(QStringLiteral("PiezasDeClientes|")) ||
               f.startsWith(QStringLiteral("ConteosDePiezas|")) || f.startsWith(QStringLiteral("LetrasPlegadas|")) ||
               f.startsWith(QStringLiteral("ConteoDeConceptos|")) || f.startsWith(QStringLiteral("VentasTotales")) ||
               f.startsWith(QStringLiteral("VentasConNotas|")) ||
               f.startsWith(QStringLiteral("VentasCortasDecimales|")) || f.startsWith(QStringLiteral("ConteosDeCortasDecimales|"));
      });
      return filas;
    };
    const QStringList filas = sinConteos(Contenido(ruta));
    ASSERT_GT(filas.size(), 20);
    QString mensaje;
    ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
    EXPECT_EQ(sinConteos(Contenido(ruta)), filas);
    EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
    EXPECT_EQ(Filas(ruta, kConteos), QStringList{QStringLiteral("6|1|2")});
    SqlDirecto(ruta, QStringLiteral("CREATE TABLE Copia AS SELECT * FROM Ventas; DELETE FROM Ventas;"));
    EXPECT_EQ(Filas(ruta, kConteos), QStringList{QStringLiteral("0|0|0")});
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas SELECT * FROM Copia ORDER BY Id DESC; DROP TABLE Copia;"));
    EXPECT_EQ(Filas(ruta, kConteos), QStringList{QStringLiteral("6|1|2")});
  }
}

// A database of the version before the customer counts and balances gets them from its sales as
// they stand, every row of its tables kept; from then on the database keeps them.
TEST_F(VersionDeBase, TheVersionBeforeTheCustomerCountsGetsThemFromItsSales) {
  const QString ruta = BaseDeVersion(QStringLiteral("v27.db"), 27);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Ventas (Id, Id_Cliente, Status, Moneda, Saldo, Total_NC) VALUES (20, 71, 'ACTIVO', 'MN', 1000, 0),
  (21, 71, 'CANCELADO', 'MN', 500, 0), (22, 72, 'ACTIVO', NULL, 0, 0), (23, 'x', 'ACTIVO', 'MN', 10, 0),
  (24, NULL, 'ACTIVO', 'MN', 10, 0), (25, 73, NULL, 'USD', 30, 0);
INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (20, 'A'), (20, 'B'), (21, 'C'), (23, 'D'), (25, 'E'), (25, 'F'),
  (25, 'G');
)"));
  const QStringList tablas = Tablas(ruta);
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  const QString conteos = QStringLiteral("SELECT Id_Cliente, Comprobantes, Conceptos FROM ConteosDelCliente "
                                         "WHERE Id_Cliente > 70 ORDER BY Id_Cliente");
  // 71: one sale in force of two, three lines; 72: one sale, no line; 73: no state, three lines.
  EXPECT_EQ(Filas(ruta, conteos), (QStringList{QStringLiteral("71|1|3"), QStringLiteral("72|1|0"), QStringLiteral("73|0|3")}));
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM ConteosDelCliente WHERE typeof(Id_Cliente) <> 'integer'")),
            QStringList{QStringLiteral("0")});
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Status) VALUES (26, 72, 'ACTIVO');"
                                  "INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (26, 'H')"));
  EXPECT_EQ(Filas(ruta, conteos), (QStringList{QStringLiteral("71|1|3"), QStringLiteral("72|2|1"), QStringLiteral("73|0|3")}));

  // The balances owed: only 71's active sale owes; 71 is not on file, so the totals leave it out
  // until he is.
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id_Cliente, Moneda, PorCobrar FROM SaldosPorCobrar WHERE Id_Cliente > 70")),
            QStringList{QStringLiteral("71|MN|1000")});
  const QString totales = QStringLiteral("SELECT Moneda, Total, Filas FROM TotalesPorCobrar WHERE Filas > 0 ORDER BY Moneda");
  const QString desdeLasVentas = QStringLiteral(
      "SELECT m, sum(s), count(*) FROM (SELECT c, m, sum(s) AS s FROM (SELECT Id_Cliente AS c, "
      "ifnull(nullif(trim(Moneda), ''), 'MN') AS m, ifnull(Saldo, 0) - ifnull(Total_NC, 0) AS s FROM Ventas "
      "WHERE Status = 'ACTIVO') JOIN Clientes ON Clientes.Id = c GROUP BY c, m HAVING sum(s) > 0) GROUP BY m ORDER BY m");
  const QStringList sin71 = Filas(ruta, totales);
  EXPECT_EQ(sin71, Filas(ruta, desdeLasVentas));
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Cliente) VALUES (71, 'SETENTA Y UNO')"));
  EXPECT_EQ(Filas(ruta, totales), Filas(ruta, desdeLasVentas));
  EXPECT_NE(Filas(ruta, totales), sin71);
}

// A file of the version before the credit-note window's kept customers gets them from its sales
// and notes, every row of its tables kept; so does one made from today's template and given that
// version, whatever its kept rows held. From then on the database keeps them.
TEST_F(VersionDeBase, TheVersionBeforeTheCustomersToCreditGetsThemFromItsSales) {
  // Customer 2: invoice 10 to credit (a pending note takes part of it), invoice 11 credited whole;
  // customer 3: invoice 12 with a blank UUID; invoice 13 of customer 9, who does not exist; invoice
  // 14 of a customer Id that is no number.
  const char* ventas = R"(
INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (2, 'C2', 'DOS'), (3, 'C3', 'TRES');
INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES (10, 2, 'FACTURA', 500000, 'ACTIVO', 'U10'),
  (11, 2, 'FACTURA', 300000, 'ACTIVO', 'U11'), (12, 3, 'FACTURA', 100000, 'ACTIVO', ' '),
  (13, 9, 'FACTURA', 100000, 'ACTIVO', 'U13'), (14, 'x', 'FACTURA', 100000, 'ACTIVO', 'U14');
INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) VALUES (10, 200000, 'PENDIENTE'), (11, 300000, 'ACTIVO');
)";
  const QString regla = QStringLiteral(
      "SELECT count(*) FROM Clientes WHERE EXISTS (SELECT 1 FROM Ventas WHERE Ventas.Id_Cliente = Clientes.Id AND "
      "Saldo > 0 AND COALESCE(UUID, '') <> '' AND Comprobante = 'FACTURA' AND TRIM(COALESCE(UUID, '')) <> '' AND "
      "Status = 'ACTIVO' AND COALESCE(Saldo, 0) - COALESCE((SELECT SUM(n.Total) FROM Notas_de_Creditos n WHERE "
      "n.Id_Venta = Ventas.Id AND n.Status IN ('ACTIVO', 'PENDIENTE')), 0) > 0)");
  const QString conteo = QStringLiteral("SELECT Clientes FROM ConteosPorAcreditar WHERE Id = 1");
  const QString guardados = QStringLiteral("SELECT Id_Cliente, Existe, Cliente, Facturas FROM ClientesPorAcreditar "
                                           "WHERE Id_Cliente > 1 AND Facturas <> 0 ORDER BY Id_Cliente");
  for (const bool plantilla : {false, true}) {
    SCOPED_TRACE(plantilla ? "plantilla" : "v31");
    QString ruta;
    if (plantilla) {
      ruta = Ruta(QStringLiteral("plantilla31.db"));
      ASSERT_TRUE(QFile::copy(Plantilla(), ruta));
      QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
      SqlDirecto(ruta, QString::fromLatin1(ventas));
      SqlDirecto(ruta, QStringLiteral("UPDATE ConteosPorAcreditar SET Clientes = 99; UPDATE ClientesPorAcreditar SET "
                                      "Facturas = 7, Cliente = 'OTRO'; PRAGMA user_version = 31;"));
    } else {
      ruta = BaseDeVersion(QStringLiteral("v31.db"), 31);
      ASSERT_FALSE(ruta.isEmpty());
      SqlDirecto(ruta, QString::fromLatin1(ventas));
      ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('ClientesPorAcreditar', "
                                           "'ConteosPorAcreditar')")),
                QStringList{QStringLiteral("0")});
    }
    const auto sinGuardados = [](QStringList filas) {
      filas.removeIf([](const QString& f) {
        // (and what the later steps work out again: their own tests check it)
        return f.startsWith(QStringLiteral("ClientesPorAcreditar|")) || f.startsWith(QStringLiteral("ConteosPorAcreditar|")) ||
               f.startsWith(QStringLiteral("VentasCortas|")) || f.startsWith(QStringLiteral("ConteosDeCortas|")) ||
               f.startsWith(QStringLiteral("ClientesTextos")) || f.startsWith(QStringLiteral("ClientesReemplazados|")) ||
               f.startsWith(QStringLiteral("PiezasDeClientes|")) || f.startsWith(QStringLiteral("ConteosDePiezas|")) ||
               f.startsWith(QStringLiteral("LetrasPlegadas|")) || f.startsWith(QStringLiteral("ConteoDeConceptos|")) ||
               f.startsWith(QStringLiteral("VentasTotales")) || f.startsWith(QStringLiteral("VentasConNotas|")) ||
               f.startsWith(QStringLiteral("VentasCortasDecimales|")) || f.startsWith(QStringLiteral("ConteosDeCortasDecimales|"));
      });
      return filas;
    };
    const QStringList filas = sinGuardados(Contenido(ruta));
    ASSERT_GT(filas.size(), 20);
    QString mensaje;
    ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
    EXPECT_EQ(sinGuardados(Contenido(ruta)), filas);
    EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
    EXPECT_EQ(Filas(ruta, guardados), (QStringList{QStringLiteral("2|1|DOS|1"), QStringLiteral("9|0|<null>|1")}));
    const QStringList antes = Filas(ruta, regla);
    EXPECT_EQ(Filas(ruta, conteo), antes);
    // Customer 9 entered: his invoice counts; the pending note raised to the whole balance: 2 leaves.
    SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (9, 'C9', 'NUEVE');"
                                    "UPDATE Notas_de_Creditos SET Total = 500000 WHERE Id_Venta = 10"));
    EXPECT_EQ(Filas(ruta, guardados), (QStringList{QStringLiteral("9|1|NUEVE|1")}));
    EXPECT_EQ(Filas(ruta, conteo), Filas(ruta, regla));
    EXPECT_EQ(Filas(ruta, regla), antes);
  }
}

// A file of the version before the writes that would put a row in place of another were guarded
// keeps every row, and its kept sums, worked out before, stay right: a customer put in place of
// himself adds nothing, a sale written over another is refused.
TEST_F(VersionDeBase, TheVersionBeforeTheReplaceGuardsGetsThemKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v31.db"), 31);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (71, 'C71', 'SETENTA Y UNO');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Status, Moneda, Saldo, Total_NC) VALUES
  (20, 71, '2026-03-01 10:00:00', 'FACTURA', 'ACTIVO', 'MN', 1000, 0), (21, 71, '2026-03-02 10:00:00', 'FACTURA', 'ACTIVO', 'MN', 500, 0);
INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (20, 'A'), (21, 'B');
INSERT INTO Notas_de_Creditos (Id_Venta, Total, Status) VALUES (20, 100, 'ACTIVO');
)"));
  const QStringList tablas = Tablas(ruta);
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM ClientesReemplazados")), QStringList{QStringLiteral("0")});
  const QString dias = QStringLiteral("SELECT Dia, Ventas FROM VentasPorDia WHERE Dia LIKE '%/03/2026' ORDER BY Dia");
  const QString totales = QStringLiteral("SELECT Moneda, Total, Filas FROM TotalesPorCobrar ORDER BY Moneda");
  // 71's two days, one sale each.
  ASSERT_EQ(Filas(ruta, dias), (QStringList{QStringLiteral("01/03/2026|1"), QStringLiteral("02/03/2026|1")}));
  const QStringList antes = Filas(ruta, totales);
  ASSERT_FALSE(antes.filter(QStringLiteral("MN|")).isEmpty());
  SqlDirecto(ruta, QStringLiteral("INSERT OR REPLACE INTO Clientes (Id, Codigo, Cliente) VALUES (71, 'C71', 'SETENTA Y UNO SA')"));
  EXPECT_EQ(Filas(ruta, dias), (QStringList{QStringLiteral("01/03/2026|1"), QStringLiteral("02/03/2026|1")}));
  EXPECT_EQ(Filas(ruta, totales), antes);
  EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT Cliente FROM Clientes WHERE Id = 71")), QStringLiteral("SETENTA Y UNO SA"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "REPLACE INTO Ventas (Id, Id_Cliente, Status, Saldo) VALUES (20, 71, 'ACTIVO', 9000)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(ContenidoDe(ruta, tablas).filter(QStringLiteral("Ventas|")), filas.filter(QStringLiteral("Ventas|")));
}

// A database of the version before the invoice searches read a customer's sales owed by shown day
// keeps every row, and gets that index: for each customer and day it gives the stamped, active
// sales with a balance, odd dates and states included, and follows the sales written after.
TEST_F(VersionDeBase, TheVersionBeforeTheOwedSalesByDayGetsTheirIndexKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v31.db"), 31);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (71, 'C71', 'UNO'), (72, 'C72', 'DOS');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Saldo, Status, UUID) VALUES
  (10, 71, '2025-01-05 10:00:00', 'FACTURA', 100, 'ACTIVO', 'U10'), (11, 71, '2025-01-05', 'FACTURA', 100, 'ACTIVO', 'U11'),
  (12, 71, '2025-01-05 08:00:00', 'FACTURA', 0, 'ACTIVO', 'U12'), (13, 71, '2025-01-05 08:00:00', 'FACTURA', 100, 'CANCELADO', 'U13'),
  (14, 71, '2025-01-05 08:00:00', 'FACTURA', 100, 'ACTIVO', NULL), (15, 71, '2025-01-06 08:00:00', 'FACTURA', 100, 'ACTIVO', 'U15'),
  (16, 72, 'no es fecha', 'FACTURA', 100, 'ACTIVO', 'U16'), (17, 72, '2024-12-31 23:59:59', 'NOTA DE VENTA', 50, 'ACTIVO', 'U17'),
  (18, 72, '2025-01-05 08:00:00', 'FACTURA', NULL, 'ACTIVO', 'U18'), (19, 73, '2025-01-05 08:00:00', 'FACTURA', 7, 'ACTIVO', '');
)"));
  const QString indice = QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Ventas_DiaPorSaldar'");
  ASSERT_EQ(Filas(ruta, indice), QStringList{});
  const QStringList tablas = Tablas(ruta);
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
  EXPECT_EQ(Filas(ruta, indice), QStringList{QStringLiteral("Ventas_DiaPorSaldar")});
  const auto delDia = [&](int cliente, const char* dia) {
    return Filas(ruta, QStringLiteral("SELECT Id FROM Ventas INDEXED BY Ventas_DiaPorSaldar WHERE Id_Cliente = %1 AND "
                                      "Saldo > 0 AND Status = 'ACTIVO' AND COALESCE(UUID, '') <> '' AND "
                                      "strftime('%d/%m/%Y', Fecha) IN ('%2') ORDER BY Id")
                                .arg(cliente)
                                .arg(QLatin1String(dia)))
        .join(u',');
  };
  // 12 is paid, 13 cancelled, 14 not stamped; 16 shows no day; 18 holds no balance; 19 a blank UUID.
  EXPECT_EQ(delDia(71, "05/01/2025"), QStringLiteral("10,11"));
  EXPECT_EQ(delDia(71, "06/01/2025"), QStringLiteral("15"));
  EXPECT_EQ(delDia(72, "31/12/2024"), QStringLiteral("17"));
  EXPECT_EQ(delDia(72, "05/01/2025"), QString());
  EXPECT_EQ(delDia(73, "05/01/2025"), QString());
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Saldo, Status, UUID) VALUES "
                                  "(20, 71, '2025-01-05 12:00:00', 'FACTURA', 5, 'ACTIVO', 'U20');"
                                  "UPDATE Ventas SET Saldo = 0 WHERE Id = 10; UPDATE Ventas SET Fecha = '2025-01-05' WHERE Id = 15"));
  EXPECT_EQ(delDia(71, "05/01/2025"), QStringLiteral("11,15,20"));
  EXPECT_EQ(delDia(71, "06/01/2025"), QString());
}

// A file of the version before the kept count of sale lines gets it from its lines, every row of
// its tables kept; so does one made from today's template and given that version, whatever its
// count held. From then on the database keeps it, whichever connection writes: lines in, out, a
// sale deleted with its lines, a line moved to another sale.
TEST_F(VersionDeBase, TheVersionBeforeTheKeptLinesCountGetsItFromItsLines) {
  const char* ventas = R"(
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Status) VALUES (10, 1, '2026-01-02', 'ACTIVO'), (11, 'x', NULL, 'CANCELADO'),
  (12, NULL, '2026-01-03', 'ACTIVO');
INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (10, 'A'), (10, 'B'), (11, 'C'), (12, 'D'), (12, NULL);
)";
  const QString conteo = QStringLiteral("SELECT Conceptos FROM ConteoDeConceptos WHERE Id = 1");
  const QString lineas = QStringLiteral("SELECT count(*) FROM Ventas_Detalles");
  for (const bool plantilla : {false, true}) {
    SCOPED_TRACE(plantilla ? "plantilla" : "v42");
    QString ruta;
    if (plantilla) {
      ruta = Ruta(QStringLiteral("plantilla42.db"));
      ASSERT_TRUE(QFile::copy(Plantilla(), ruta));
      QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
      SqlDirecto(ruta, QString::fromLatin1(ventas));
      SqlDirecto(ruta, QStringLiteral("UPDATE ConteoDeConceptos SET Conceptos = 99; PRAGMA user_version = 42;"));
    } else {
      ruta = BaseDeVersion(QStringLiteral("v42.db"), 42);
      ASSERT_FALSE(ruta.isEmpty());
      SqlDirecto(ruta, QString::fromLatin1(ventas));
      ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ConteoDeConceptos'")),
                QStringList{QStringLiteral("0")});
    }
    // Step 43's pieces of the customers and step 46's totals index come with the upgrade from 42 too:
    // their own tests check them.
    const auto sinConteo = [](QStringList filas) {
      filas.removeIf([](const QString& f) {
        return f.startsWith(QStringLiteral("ConteoDeConceptos|")) || f.startsWith(QStringLiteral("PiezasDeClientes|")) ||
               f.startsWith(QStringLiteral("ConteosDePiezas|")) || f.startsWith(QStringLiteral("LetrasPlegadas|")) ||
               f.startsWith(QStringLiteral("VentasTotales")) || f.startsWith(QStringLiteral("VentasConNotas|")) ||
               f.startsWith(QStringLiteral("VentasCortasDecimales|")) || f.startsWith(QStringLiteral("ConteosDeCortasDecimales|"));
      });
      return filas;
    };
    const QStringList filas = sinConteo(Contenido(ruta));
    ASSERT_GT(filas.size(), 20);
    // The file's own lines besides these five, whatever their sale holds.
    const int otras = Filas(ruta, lineas).value(0).toInt() - 5;
    QString mensaje;
    ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
    EXPECT_EQ(sinConteo(Contenido(ruta)), filas);
    EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
    EXPECT_EQ(Filas(ruta, conteo), QStringList{QString::number(otras + 5)});
    struct Escritura {
      const char* sql;
      int lineas;  // of these, by hand
    };
    for (const Escritura& e : {Escritura{"INSERT INTO Ventas_Detalles (Id_Venta, Codigo) VALUES (12, 'E'), (12, 'F')", 7},
                               Escritura{"PRAGMA foreign_keys = ON; DELETE FROM Ventas WHERE Id = 10", 5},
                               Escritura{"DELETE FROM Ventas_Detalles WHERE Codigo IS NULL", 4},
                               Escritura{"UPDATE Ventas_Detalles SET Id_Venta = 11 WHERE Id_Venta = 12", 4}}) {
      SCOPED_TRACE(e.sql);
      SqlDirecto(ruta, QString::fromLatin1(e.sql));
      EXPECT_EQ(Filas(ruta, conteo), QStringList{QString::number(otras + e.lineas)});
      EXPECT_EQ(Filas(ruta, lineas), Filas(ruta, conteo));
    }
  }
}

// A file of the version before the totals' index of three to six decimals gets it filled from its
// sales, every row of its tables kept: each key in the total box, with each of those decimals, finds
// the rows the rule finds, odd totals and sales changed and removed before the upgrade included; and
// the index follows the sales written after it by another connection: a sale in, its total changed,
// its Id changed, a sale out.
TEST_F(VersionDeBase, TheVersionBeforeTheTotalsIndexGetsItFilledKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v45.db"), 45);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, VentasDeTextosRaros());
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'VentasTotales%'")),
            QStringList{QStringLiteral("0")});
  const QStringList tablas =
      Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
  const QStringList filas = Contenido(ruta);
  ASSERT_GT(filas.size(), 20);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));
  EXPECT_EQ(Filas(ruta, QStringLiteral("INSERT INTO VentasTotales (VentasTotales) VALUES ('integrity-check')")), QStringList{});

  RutaBD = ruta;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  for (const int decimales : {3, 4, 5, 6}) {
    QStringList vistas;
    EXPECT_EQ(DiferenciasConLaRegla(decimales, &vistas), QStringList()) << decimales << '\n' << vistas.join(u'\n').toStdString();
  }
  const auto contar = [](int decimales, const char* texto) {
    return ContarFilas(FiltrarConsulta(ConsultasVenta::BusquedaDeVentas(decimales), 7, 6, QString::fromLatin1(texto)));
  };
  // By hand: of the listed sales only 501 (123.450) shows .450, and only 508 (9.9999) shows 10.000.
  EXPECT_EQ(contar(3, ".450"), 1);
  EXPECT_EQ(contar(3, "10.000"), 1);
  // Written after the upgrade, by another connection than the window's.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status) "
                                  "VALUES (520, 701, '2023-03-15 18:00:00', 'FACTURA', 'A', 1234, 7654321, 'ACTIVO')"));
  EXPECT_EQ(contar(3, "765.432"), 1);  // 765.4321 rounded
  EXPECT_EQ(contar(6, "765.432100"), 1);
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Total = 4500 WHERE Id = 501"));
  EXPECT_EQ(contar(3, ".450"), 1);  // now 0.450
  EXPECT_EQ(contar(3, "123.45"), 0);
  EXPECT_EQ(contar(5, "0.45000"), 1);
  SqlDirecto(ruta, QStringLiteral("UPDATE Ventas SET Id = 530 WHERE Id = 520"));
  EXPECT_EQ(contar(4, "765.4321"), 1);
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas WHERE Id = 530"));
  EXPECT_EQ(contar(4, "765.4321"), 0);
  for (const int decimales : {3, 4, 5, 6}) EXPECT_EQ(DiferenciasConLaRegla(decimales), QStringList()) << decimales;
  EXPECT_EQ(Filas(ruta, QStringLiteral("INSERT INTO VentasTotales (VentasTotales) VALUES ('integrity-check')")), QStringList{});
  GestorBD.reset();
}

// A file of the version before the RFCs' index gets it (step 47), every row kept, and Buscar in the
// RFC column of the customers' list by Id reads it: the first customer by Id whose RFC begins with the
// key, after the file's own customers (none of whose RFCs begins with QQ): 901 QQB…, 902 qqz…, 903 no
// RFC, 904 QQZ…; then another connection adds 900, whose RFC begins with QQZ too, ahead of them.
TEST_F(VersionDeBase, TheVersionBeforeTheRfcsIndexGetsItKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v46.db"), 46);
  ASSERT_FALSE(ruta.isEmpty());
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM Clientes WHERE RFC LIKE 'QQ%' OR Id >= 900")),
            QStringList{QStringLiteral("0")});
  // The file's own customers come first by Id.
  const int antes = Filas(ruta, QStringLiteral("SELECT count(*) FROM Clientes")).value(0).toInt();
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (901, 'Q1', 'Uno', "
                                  "'QQB010101AA1'), (902, 'Q2', 'Dos', 'qqz020202AA2'), (903, 'Q3', 'Tres', NULL), "
                                  "(904, 'Q4', 'Cuatro', 'QQZ040404AA4');"));
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Clientes_RFC'")),
            QStringList{QStringLiteral("0")});
  ActualizarConservandoCadaFila(ruta);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Clientes_RFC'")),
            QStringList{QStringLiteral("1")});

  RutaBD = ruta;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  const auto buscar = [](const char* clave) {
    const Consulta q = Clientes::ConsultaDeBusqueda();
    int posicion = -2;
    EXPECT_TRUE(q.primera && q.primera(3, QString::fromLatin1(clave), posicion)) << clave;
    return posicion;
  };
  EXPECT_EQ(buscar("qqz"), antes + 1);  // 902
  EXPECT_EQ(buscar("QQB"), antes);      // 901
  EXPECT_EQ(buscar("QQC"), -1);
  // Written after the upgrade, by another connection than the window's.
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (900, 'Q0', 'Cero', "
                                  "'Qqz000000AA0')"));
  EXPECT_EQ(buscar("qqz"), antes);          // 900
  EXPECT_EQ(buscar("QQZ04"), antes + 4);    // 904
  GestorBD.reset();
}

// A database of the version before the invoices with an active credit note were kept gets them
// from its notes as they stand, every row kept; from then on the database follows every write of
// another connection to the notes and to the sales' customers.
TEST_F(VersionDeBase, TheVersionBeforeTheInvoicesWithCreditNotesGetsThemFromItsNotes) {
  const QString ruta = BaseDeVersion(QStringLiteral("v47.db"), 47);
  ASSERT_FALSE(ruta.isEmpty());
  // Sale 10 of customer 2: two active notes and a cancelled one; 11 of 2: a pending one; 12 of 3:
  // one active; a note for sale 99, which is not there (written with the foreign keys off).
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (2, 'C2', 'DOS'), (3, 'C3', 'TRES');"
                       "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) VALUES "
                       "(10, 2, 'FACTURA', 500000, 'ACTIVO', 'U10'), (11, 2, 'FACTURA', 300000, 'ACTIVO', 'U11'), "
                       "(12, 3, 'FACTURA', 100000, 'ACTIVO', 'U12');"
                       "INSERT INTO Notas_de_Creditos (Id, Id_Venta, Total, Status) VALUES (1, 10, 1000, 'ACTIVO'), "
                       "(2, 10, 2000, 'ACTIVO'), (3, 10, 3000, 'CANCELADO'), (4, 11, 4000, 'PENDIENTE'), "
                       "(5, 12, 5000, 'ACTIVO'), (6, 99, 6000, 'ACTIVO');"));
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'VentasConNotas'")),
            QStringList{QStringLiteral("0")});
  ActualizarConservandoCadaFila(ruta);
  if (HasFatalFailure()) return;

  // The rule: each sale's active notes, counted, with the sale's customer as it is.
  const QString regla = QStringLiteral(
      "SELECT n.Id_Venta, (SELECT v.Id_Cliente FROM Ventas v WHERE v.Id = n.Id_Venta), count(*) FROM Notas_de_Creditos n "
      "WHERE n.Status = 'ACTIVO' GROUP BY n.Id_Venta ORDER BY n.Id_Venta");
  const QString guardadas = QStringLiteral("SELECT Id_Venta, Id_Cliente, Notas FROM VentasConNotas ORDER BY Id_Venta");
  EXPECT_EQ(Filas(ruta, guardadas),
            (QStringList{QStringLiteral("10|2|2"), QStringLiteral("12|3|1"), QStringLiteral("99|<null>|1")}));
  const char* escrituras[] = {
      "UPDATE Notas_de_Creditos SET Status = 'CANCELADO' WHERE Id = 1",
      "UPDATE Notas_de_Creditos SET Status = 'ACTIVO' WHERE Id = 4",
      "UPDATE Notas_de_Creditos SET Id_Venta = 11 WHERE Id = 2",
      "DELETE FROM Notas_de_Creditos WHERE Id = 5",
      "UPDATE Ventas SET Id_Cliente = 3 WHERE Id = 11",
      "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Status) VALUES (99, 2, 'FACTURA', 'ACTIVO')",
      "UPDATE Ventas SET Id = 100 WHERE Id = 99",
      "UPDATE Notas_de_Creditos SET Id_Venta = 100 WHERE Id = 6",
      "DELETE FROM Ventas WHERE Id = 100",
      "UPDATE Notas_de_Creditos SET Status = 'ACTIVO', Id_Venta = 10 WHERE Id = 3",
  };
  for (const char* sql : escrituras) {
    SqlDirecto(ruta, QString::fromLatin1(sql));
    EXPECT_EQ(Filas(ruta, guardadas), Filas(ruta, regla)) << sql;
  }
  EXPECT_EQ(Filas(ruta, guardadas),
            (QStringList{QStringLiteral("10|2|1"), QStringLiteral("11|3|2"), QStringLiteral("100|<null>|1")}));
}

// A database of the version before the short pieces of the totals with three to six decimals were
// kept gets them from its sales as they stand, every row kept: totals of at most three decimals
// (read off their text with six), of four (another text with three), a total that rounds up to a
// whole number with three, one past ten thousand million, a negative one, a missing one; a total
// stored as other than a whole number, a sale whose customer is not there and one of no customer have
// none; and ten thousand more, of one to four decimals. The step's bar moves while they are
// worked out, never back. From then on the database follows every write of another connection.
TEST_F(VersionDeBase, TheVersionBeforeTheShortPiecesWithDecimalsGetsThemFromItsSalesWhileTheBarMoves) {
  const QString ruta = BaseDeVersion(QStringLiteral("v48.db"), 48);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (2, 'C2', 'DOS'), (3, 'C3', 'TRES');"
                       "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status) VALUES (10, 2, 10, 1234500, 'ACTIVO'), "
                       "(11, 2, 11, 12345, 'ACTIVO'), (12, 3, 12, 99995, 'ACTIVO'), (13, 3, 13, 123456789012345678, "
                       "'ACTIVO'), (14, 2, 14, -50000, 'ACTIVO'), (15, 2, 15, NULL, 'ACTIVO'), (16, 2, 16, 1.5, "
                       "'ACTIVO'), (17, 9, 17, 70000, 'ACTIVO'), (18, NULL, 18, 70000, 'ACTIVO'), (19, 3, 19, 5, 'ACTIVO');"
                       "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 10999) "
                       "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status) SELECT i, 2 + i % 2, i, "
                       "i * 1370 - 500000 + i % 7, 'ACTIVO' FROM n;"));
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'VentasCortasDecimales'")),
            QStringList{QStringLiteral("0")});
  ActualizarMirandoLaBarra(ruta, 48);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Esquema(ruta), Esquema(Plantilla()));

  const auto comprobar = [&](const QString& paso) {
    const PiezasDeTotales regla = PiezasDeLaRegla(Filas(ruta, QString::fromLatin1(kTextosDeTotales)));
    QStringList piezas = Filas(ruta, QStringLiteral("SELECT Grama, Id, Mascara FROM VentasCortasDecimales"));
    piezas.sort();
    EXPECT_EQ(piezas, regla.piezas) << paso.toStdString();
    QStringList conteos =
        Filas(ruta, QStringLiteral("SELECT Decimales, Grama, Ventas FROM ConteosDeCortasDecimales WHERE Ventas <> 0"));
    conteos.sort();
    EXPECT_EQ(conteos, regla.conteos) << paso.toStdString();
  };
  comprobar(QStringLiteral("actualizada"));
  // By hand: sales 10 to 15 and 19 have pieces; 123.450 to 123.450000 hold "50" with every number
  // of decimals (8 + 16 + 32 + 64), and only -5.000 holds a minus sign.
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT DISTINCT Id FROM VentasCortasDecimales WHERE Id BETWEEN 10 AND 19 ORDER BY "
                                       "Id")).join(u','),
            QStringLiteral("10,11,12,13,14,15,19"));
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Mascara FROM VentasCortasDecimales WHERE Grama = '50' AND Id = 10")),
            QStringList{QStringLiteral("120")});
  EXPECT_EQ(Filas(ruta, QStringLiteral("SELECT Id FROM VentasCortasDecimales WHERE Grama = '-' AND Id < 1000")),
            QStringList{QStringLiteral("14")});
  // The writes below on the few sales alone (their pieces go with them).
  SqlDirecto(ruta, QStringLiteral("DELETE FROM Ventas WHERE Id >= 1000"));
  comprobar(QStringLiteral("sin las diez mil"));
  const char* escrituras[] = {
      "UPDATE Ventas SET Total = 12340 WHERE Id = 10",
      "UPDATE Ventas SET Total = 2 WHERE Id = 16",
      "UPDATE Ventas SET Id_Cliente = 2 WHERE Id = 17",
      "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (9, 'C9', 'NUEVE')",
      "UPDATE Clientes SET Id = 4 WHERE Id = 3",
      "DELETE FROM Clientes WHERE Id = 2",
      "UPDATE Ventas SET Id = 30 WHERE Id = 19",
      "DELETE FROM Ventas WHERE Id = 30",
  };
  for (const char* sql : escrituras) {
    SqlDirecto(ruta, QString::fromLatin1(sql));
    comprobar(QString::fromLatin1(sql));
  }
}

// A database of the version before the customer searches read their find box from the customers'
// texts index keeps every row and gets that index filled from the customers already there, odd
// texts included (accents, a long s and a Kelvin sign that the search takes for s and k, no code,
// a quote); and it follows the customers written after by another connection.
TEST_F(VersionDeBase, TheVersionBeforeTheCustomersTextsIndexGetsItFilledKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v32.db"), 32);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral("INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (71, 'C71', 'Papelería Núñez', "
                                  "'PANU800101AB1'), (72, NULL, 'Aſsa %1elvin', 'BRA\"VO'), (73, 'c-73', 'FERRETERÍA', NULL)")
                       .arg(QChar(0x212A)));
  const QString indice = QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'ClientesTextos'");
  ASSERT_EQ(Filas(ruta, indice), QStringList{});
  const QStringList tablas = Tablas(ruta);
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
  EXPECT_EQ(Filas(ruta, indice), QStringList{QStringLiteral("ClientesTextos")});
  EXPECT_EQ(Filas(ruta, QStringLiteral("INSERT INTO ClientesTextos (ClientesTextos) VALUES ('integrity-check')")),
            QStringList{});
  const auto halla = [&](const char* expresion) {
    return Filas(ruta, QStringLiteral("SELECT rowid FROM ClientesTextos WHERE ClientesTextos MATCH '%1' AND rowid > 70 "
                                      "ORDER BY rowid")
                           .arg(QString::fromUtf8(expresion)))
        .join(u',');
  };
  EXPECT_EQ(halla(R"({Cliente} : "PAPELER")"), QStringLiteral("71"));
  EXPECT_EQ(halla(R"({Cliente} : "NÚÑ")"), QStringLiteral("71"));
  EXPECT_EQ(halla(R"({Cliente} : "ass")"), QStringLiteral("72"));
  EXPECT_EQ(halla(R"({Cliente} : "KELVIN")"), QStringLiteral("72"));
  EXPECT_EQ(halla(R"({Cliente} : "tería")"), QStringLiteral("73"));
  EXPECT_EQ(halla(R"({Codigo} : "c-7")"), QStringLiteral("73"));
  EXPECT_EQ(halla(R"({Codigo} : "c71")"), QStringLiteral("71"));
  EXPECT_EQ(halla(R"({RFC} : "a""v")"), QStringLiteral("72"));
  EXPECT_EQ(halla(R"({RFC} : "c71")"), QString());
  SqlDirecto(ruta, QStringLiteral("UPDATE Clientes SET Cliente = 'OTRO' WHERE Id = 71; DELETE FROM Clientes WHERE Id = 73; "
                                  "INSERT INTO Clientes (Id, Codigo, Cliente) VALUES (74, 'C74', 'Ferretería Nueva')"));
  EXPECT_EQ(halla(R"({Cliente} : "tería")"), QStringLiteral("74"));
  EXPECT_EQ(halla(R"({Cliente} : "otr")"), QStringLiteral("71"));
  EXPECT_EQ(halla(R"({Cliente} : "PAPELER")"), QString());
  EXPECT_EQ(Filas(ruta, QStringLiteral("INSERT INTO ClientesTextos (ClientesTextos) VALUES ('integrity-check')")),
            QStringList{});
}

// Each customer's pieces of one and two characters of code (box 0), name (1) and RFC (2), folded
// a character at a time as the search folds letter case, as "box|piece|Id", sorted.
QStringList PiezasDeLaRegla(const QString& ruta) {
  QStringList piezas;
  const char* const columnas[] = {"Codigo", "Cliente", "RFC"};
  for (int caja = 0; caja < 3; ++caja)
    for (const QString& fila : Filas(ruta, QStringLiteral("SELECT Id, CAST(%1 AS TEXT) FROM Clientes WHERE %1 IS NOT NULL")
                                               .arg(QLatin1String(columnas[caja])))) {
      const QString id = fila.section(u'|', 0, 0);
      QString plegado;
      for (const QChar ch : fila.mid(id.size() + 1)) plegado += QChar(static_cast<char16_t>(QChar::toCaseFolded(ch.unicode())));
      for (int i = 0; i < plegado.size(); ++i)
        for (int n = 1; n <= 2 && i + n <= plegado.size(); ++n) {
          const QString pieza = QStringLiteral("%1|%2|%3").arg(caja).arg(plegado.mid(i, n), id);
          if (!piezas.contains(pieza)) piezas << pieza;
        }
    }
  piezas.sort();
  return piezas;
}

// The counts of those pieces: every customer, those of `porCobrar`, those of `porAcreditar`, as
// "box|piece|all|to collect|to credit", sorted.
QStringList ConteosDeLaRegla(const QStringList& piezas, const QStringList& porCobrar, const QStringList& porAcreditar) {
  std::map<QString, std::array<int, 3>> conteos;
  for (const QString& p : piezas) {
    auto& c = conteos[p.section(u'|', 0, 1)];
    const QString id = p.section(u'|', 2, 2);
    c[0] += 1;
    c[1] += porCobrar.contains(id) ? 1 : 0;
    c[2] += porAcreditar.contains(id) ? 1 : 0;
  }
  QStringList r;
  for (const auto& [pieza, c] : conteos) r << QStringLiteral("%1|%2|%3|%4").arg(pieza).arg(c[0]).arg(c[1]).arg(c[2]);
  r.sort();
  return r;
}

// A database of the version before the customer searches kept their texts' short pieces keeps every
// row and gets the pieces of the customers already there, folded as the search folds (accents,
// the long s and the Kelvin sign, Greek sigmas, the micro sign, a code stored as a number, a name
// longer than the first fill takes at once), with their counts in each list; and they follow what
// another connection writes after.
TEST_F(VersionDeBase, TheVersionBeforeTheCustomersPiecesGetsThemKeepingEveryRow) {
  const QString ruta = BaseDeVersion(QStringLiteral("v42.db"), 42);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(
                       "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (71, 'C71', 'Papelería Núñez', 'PANU800101AB1'), "
                       "(72, NULL, 'Aſsa %1elvin', 'BRA\"VO'), (73, 1234, 'FERRETERÍA', NULL), "
                       "(74, 'c-74', '%2ÉÑ', 'µ'), (75, 'C75', 'ΣΊΣΥΦΟΣ ς', 'x');"
                       "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, Status, "
                       "UUID, Moneda) VALUES (80, 71, '2026-03-02 10:00:00', 'FACTURA', 'A', 80, 1000, 0, 1000, 'ACTIVO', "
                       "'u80', 'MN'), (81, 72, '2026-03-02 10:00:00', 'FACTURA', 'A', 81, 1000, 0, 1000, 'ACTIVO', 'u81', "
                       "'MN'), (82, 74, '2026-03-02 10:00:00', 'NOTA DE VENTA', '', 82, 1000, 0, 1000, 'ACTIVO', 'u82', "
                       "'MN');")
                       .arg(QChar(0x212A))
                       .arg(QString(70, u'x')));
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'PiezasDeClientes'")),
            QStringList{QStringLiteral("0")});
  const QStringList tablas = Tablas(ruta);
  const QStringList filas = Contenido(ruta);
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Actualizada) << mensaje.toStdString();
  EXPECT_EQ(ContenidoDe(ruta, tablas), filas);
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
  const auto piezas = [&] {
    QStringList r = Filas(ruta, QStringLiteral("SELECT Caja, Grama, Id FROM PiezasDeClientes"));
    r.sort();
    return r.join(u'\n').toStdString();
  };
  const auto conteos = [&] {
    QStringList r = Filas(ruta, QStringLiteral("SELECT Caja, Grama, Clientes, PorCobrar, PorAcreditar FROM ConteosDePiezas "
                                               "WHERE Clientes <> 0 OR PorCobrar <> 0 OR PorAcreditar <> 0"));
    r.sort();
    return r.join(u'\n').toStdString();
  };
  const QStringList esperadas = PiezasDeLaRegla(ruta);
  // By hand, a few that the folding decides: the Kelvin sign and the long s are k and s, the
  // capital sigma and the final one both σ, the micro sign μ, the accented capitals small.
  for (const char* pieza : {"1|k|72", "1|ss|72", "1|σ|75", "1|σ |75", "1|ς|75", "2|μ|74", "1|éñ|74", "1|ñ|71", "0|12|73",
                            "1|ía|73", "1|xé|74"})
    EXPECT_EQ(esperadas.contains(QString::fromUtf8(pieza)), std::strcmp(pieza, "1|ς|75") != 0) << pieza;
  EXPECT_EQ(piezas(), esperadas.join(u'\n').toStdString());
  // Owing: the first version's customer 1 (his stamped invoice), 71, 72 (invoices) and 74 (a note);
  // invoices to credit: 1, 71 and 72.
  EXPECT_EQ(conteos(), ConteosDeLaRegla(esperadas,
                                        {QStringLiteral("1"), QStringLiteral("71"), QStringLiteral("72"), QStringLiteral("74")},
                                        {QStringLiteral("1"), QStringLiteral("71"), QStringLiteral("72")})
                           .join(u'\n')
                           .toStdString());
  // Another program renames one, adds one who owes an invoice, deletes one (his invoice stays) and
  // has another's paid.
  SqlDirecto(ruta, QStringLiteral("UPDATE Clientes SET Cliente = 'Ñandú', Codigo = 'N73' WHERE Id = 73; "
                                  "INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (76, 'C76', 'Öl Ñu', 'OLNU'); "
                                  "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Pagado, Saldo, "
                                  "Status, UUID, Moneda) VALUES (83, 76, '2026-03-03 10:00:00', 'FACTURA', 'A', 83, 500, 0, "
                                  "500, 'ACTIVO', 'u83', 'MN'); DELETE FROM Clientes WHERE Id = 72; "
                                  "UPDATE Ventas SET Pagado = 1000, Saldo = 0 WHERE Id = 80;"));
  const QStringList despues = PiezasDeLaRegla(ruta);
  EXPECT_TRUE(despues.contains(QStringLiteral("1|ña|73")));
  EXPECT_FALSE(despues.contains(QStringLiteral("1|k|72")));
  EXPECT_EQ(piezas(), despues.join(u'\n').toStdString());
  EXPECT_EQ(conteos(), ConteosDeLaRegla(despues, {QStringLiteral("1"), QStringLiteral("74"), QStringLiteral("76")},
                                        {QStringLiteral("1"), QStringLiteral("76")}).join(u'\n').toStdString());
  EXPECT_EQ(Filas(ruta, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

// The backup is made before anything changes and says how far it is; then each step, the check
// and the commit, in this order.
TEST_F(VersionDeBase, TheUpgradeSaysEachStageAndHowFarItIs) {
  const QString ruta = Ruta(QStringLiteral("avance.db"));
  ASSERT_EQ(CrearBaseVersion1(ruta), QString());
  // Some megabytes of stored files, so that the copy goes in several pieces and the check's walk of
  // the pages outweighs the statistics' samples of the schema's hundred-odd indexes and tables.
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
                                  "INSERT INTO Ventas (Id, Comprobante, Status, Archivo_XML) SELECT i, 'FACTURA', 'ACTIVO', "
                                  "randomblob(100000) FROM n;"));
  const qint64 tamano = QFileInfo(ruta).size();
  ASSERT_GT(tamano, 4 << 20);
  struct Etapa { QString texto; qint64 hecho, total; };
  std::vector<Etapa> etapas;
  QString mensaje, respaldo;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje, &respaldo,
                           [&](const QString& t, qint64 h, qint64 n) { etapas.push_back({t, h, n}); }),
            ResultadoActualizacion::Actualizada)
      << mensaje.toStdString();
  ASSERT_FALSE(etapas.empty());
  // The copy: rising to the file's size, in more than one piece.
  size_t i = 0;
  qint64 previo = 0;
  for (; i < etapas.size() && etapas[i].texto.startsWith(QStringLiteral("Haciendo el respaldo")); ++i) {
    EXPECT_EQ(etapas[i].texto, QStringLiteral("Haciendo el respaldo de la base de datos en ") + respaldo);
    EXPECT_EQ(etapas[i].total, tamano);
    EXPECT_GT(etapas[i].hecho, previo);
    previo = etapas[i].hecho;
  }
  EXPECT_GE(i, 4u);
  EXPECT_EQ(previo, tamano);
  // Every step, numbered, with the version it leads to, in thousandths of a step: it starts at its
  // own and may move within it, never back.
  const auto& pasos = PasosDeActualizacion();
  const qint64 total = static_cast<qint64>(pasos.size()) * 1000;
  for (size_t k = 0; k < pasos.size(); ++k) {
    const QString texto = QStringLiteral("Actualizando la estructura de la base de datos: paso %1 de %2 (versión %3)")
                              .arg(k + 1)
                              .arg(pasos.size())
                              .arg(pasos[k].numero);
    ASSERT_LT(i, etapas.size());
    EXPECT_EQ(etapas[i].texto, texto);
    EXPECT_EQ(etapas[i].hecho, static_cast<qint64>(k) * 1000);
    EXPECT_EQ(etapas[i].total, total);
    for (++i; i < etapas.size() && etapas[i].texto == texto; ++i) {
      EXPECT_GT(etapas[i].hecho, etapas[i - 1].hecho);
      EXPECT_LT(etapas[i].hecho, static_cast<qint64>(k + 1) * 1000);
      EXPECT_EQ(etapas[i].total, total);
    }
  }
  // The final check (statistics, then a walk over every page of the file): in thousandths of its
  // own, from 0 to the whole, moving while it runs and never back. The walk alone reads about half
  // of the pages it is estimated at, so the bar gets well past the statistics' share during it.
  const QString revision = QStringLiteral("Revisando la base de datos actualizada");
  ASSERT_LT(i, etapas.size());
  EXPECT_EQ(etapas[i].texto, revision);
  EXPECT_EQ(etapas[i].hecho, 0);
  int entre = 0;
  qint64 mayor = 0;
  for (++i; i < etapas.size() && etapas[i].texto == revision; ++i) {
    EXPECT_EQ(etapas[i].total, 1000);
    EXPECT_GT(etapas[i].hecho, etapas[i - 1].hecho);
    if (etapas[i].hecho < 1000) {
      ++entre;
      mayor = etapas[i].hecho;
    }
  }
  EXPECT_GE(entre, 10);
  EXPECT_GE(mayor, 400);
  EXPECT_EQ(etapas[i - 1].hecho, 1000);
  ASSERT_EQ(etapas.size(), i + 1);
  EXPECT_EQ(etapas.back().texto, QStringLiteral("Guardando los cambios"));
}

// Years of stamping journal make one statement of a step long (an index built over every attempt):
// the bar moves while it runs, rising within that step's share, and gets most of the way before
// the statement ends.
TEST_F(VersionDeBase, ALongStatementMovesTheBarWhileItRuns) {
  const QString ruta = BaseDeVersion(QStringLiteral("diario.db"), 19);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                  "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) SELECT "
                                  "'FACTURA', i, 'A', i, 'TIMBRADO' FROM n;"));
  // Step 20 is the first of the steps after 19, each a thousand on the bar.
  qint64 pasos = 0;
  for (const auto& p : PasosDeActualizacion()) pasos += p.numero > 19 ? 1 : 0;
  const QString texto =
      QStringLiteral("Actualizando la estructura de la base de datos: paso 1 de %1 (versión 20)").arg(pasos);
  std::vector<std::pair<QString, qint64>> etapas;
  qint64 total = 0;
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje, nullptr,
                           [&](const QString& t, qint64 h, qint64 n) {
                             if (t == texto) {
                               etapas.emplace_back(t, h);
                               total = n;
                             }
                           }),
            ResultadoActualizacion::Actualizada)
      << mensaje.toStdString();
  ASSERT_GE(etapas.size(), 11u);
  EXPECT_EQ(total, 1000 * pasos);
  EXPECT_EQ(etapas[0], std::make_pair(texto, qint64{0}));
  for (size_t i = 1; i < etapas.size(); ++i) {
    EXPECT_EQ(etapas[i].first, texto);
    EXPECT_GT(etapas[i].second, etapas[i - 1].second);
    EXPECT_LT(etapas[i].second, 1000);
  }
  EXPECT_GE(etapas.back().second, 600);
}

// Each statement of the steps after the stamping journal that walks a table, run on a file with
// thousands of sales, lines, credit notes and receipts, runs no more than twice the instructions
// it was weighed at: its share of the bar is not spent long before it ends (the bar would stand
// still the rest of it). What SQLite counts is the statement's own program, its triggers included.
TEST_F(VersionDeBase, EveryLongStatementOfTheStepsIsWeighedAtLeastHalfOfWhatItRuns) {
  const QString ruta = BaseDeVersion(QStringLiteral("pesos.db"), 19);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                       "INSERT INTO Clientes (Id, Codigo, Cliente) SELECT i, 'C' || i, 'CLIENTE ' || i FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Saldo, Status, UUID, "
                       "Moneda) SELECT i, 1 + i % 300, '2025-' || printf('%02d', 1 + i % 12) || '-10 10:00:00', CASE WHEN "
                       "i % 3 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, 'A', i, i * 100, CASE WHEN i % 2 = 0 THEN 0 "
                       "ELSE i * 100 END, 'ACTIVO', 'u' || i, 'MN' FROM n;"
                       "INSERT INTO Ventas_Detalles (Id_Venta, Codigo) SELECT Id, 'A' FROM Ventas;"
                       "INSERT INTO Ventas_Detalles (Id_Venta, Codigo) SELECT Id, 'B' FROM Ventas;"
                       "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Total, Status) SELECT Id, 'NC', Id, 100, "
                       "'ACTIVO' FROM Ventas WHERE Id % 5 = 0;"
                       "INSERT INTO Recibos (Id_Factura, Serie, Folio, status) SELECT Id, 'P', Id, 'ACTIVO' FROM Ventas "
                       "WHERE Id % 4 = 1;"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
  int medidas = 0;
  for (const auto& paso : PasosDeActualizacion()) {
    if (paso.numero <= 19) continue;
    for (const char* resto = paso.sql; resto && *resto;) {
      sqlite3_stmt* st = nullptr;
      const char* siguiente = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, resto, -1, &st, &siguiente), SQLITE_OK) << sqlite3_errmsg(db);
      if (!st) break;
      const qint64 estimadas = InstruccionesEstimadas(db, resto, static_cast<int>(siguiente - resto));
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      const qint64 corridas = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
      const QByteArray texto = QByteArray(resto, static_cast<int>(siguiente - resto)).simplified().left(160);
      EXPECT_EQ(sqlite3_finalize(st), SQLITE_OK) << texto.constData();
      // Quick ones (a few instructions a row of the smallest table, or none) need no weight.
      if (corridas > 200000) {
        ++medidas;
        EXPECT_LE(corridas, 2 * estimadas) << paso.numero << ": " << texto.constData();
      }
      resto = siguiente;
    }
  }
  sqlite3_close(db);
  EXPECT_GE(medidas, 8);
}

// Years of sales make the step of the kept counts long: its bar moves while they are counted (the
// tables and triggers it creates first notwithstanding), never back, every row kept, and the counts are
// the sales'.
TEST_F(VersionDeBase, TheKeptCountsStepMovesTheBarWhileItCounts) {
  const QString ruta = BaseDeVersion(QStringLiteral("conteos.db"), 27);
  ASSERT_FALSE(ruta.isEmpty());
  // Customers 2..500 beside the first version's 1; sale i is customer 1 + i % 500's, a sales note
  // when i is a multiple of 3 (else a stamped invoice), paid when i is even.
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                  "INSERT INTO Clientes (Id, Codigo, Cliente) SELECT i, 'C' || i, 'CLIENTE ' || i FROM n; "
                                  "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 60099) "
                                  "INSERT INTO Ventas (Id, Id_Cliente, Comprobante, Saldo, Status, UUID) SELECT i, 1 + i % 500, "
                                  "CASE WHEN i % 3 = 0 THEN 'NOTA DE VENTA' ELSE 'FACTURA' END, CASE WHEN i % 2 = 0 THEN 0 "
                                  "ELSE i END, 'ACTIVO', CASE WHEN i % 3 <> 0 THEN 'U' || i END FROM n;"));
  ActualizarMirandoLaBarra(ruta, 27);
  if (HasFatalFailure()) return;
  // 60,000 sales and the first version's two, all of customers that exist; the paid notes are the
  // multiples of 6 from 102 to 60,096; owed: the odd sales not multiples of 3, of the even
  // customers 2..500, and the first version's invoice, of customer 1.
  EXPECT_EQ(Filas(ruta, kConteos), QStringList{QStringLiteral("60002|10000|251")});
}

// A file of the version before the kept short pieces of the sales search gets them from its sales
// as they stand (odd folios and totals, sales whose customer is missing or was removed), every row
// of its tables kept, and the step's bar moves while they are worked out, never back.
TEST_F(VersionDeBase, TheVersionBeforeTheShortPiecesGetsThemFromItsSalesWhileTheBarMoves) {
  const QString ruta = BaseDeVersion(QStringLiteral("v31.db"), 31);
  ASSERT_FALSE(ruta.isEmpty());
  SqlDirecto(ruta, VentasDeTextosRaros());
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 30999) "
                                  "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status) SELECT i, 701 + i % 3, "
                                  "i * 7, i * 1370 - 500000, 'ACTIVO' FROM n;"));
  ASSERT_EQ(Filas(ruta, QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('VentasCortas', 'ConteosDeCortas')")),
            QStringList{});
  ActualizarMirandoLaBarra(ruta, 31);
  if (HasFatalFailure()) return;
  // The rule: each listed sale's distinct pieces of one and two characters of its folio when a
  // whole number, and of its total with two decimals when a whole number or missing (0.00).
  QStringList regla;
  QMap<QString, int> cuentas;
  // (The total's text is the one the search shows, SQLite's printf, which rounds a half cent up.)
  for (const QString& f : Filas(ruta, QStringLiteral("SELECT Ventas.Id, typeof(Folio), Folio, typeof(Total), "
                                                     "printf('%.2f', Total / 10000.0) FROM Ventas INNER JOIN Clientes ON "
                                                     "Ventas.Id_Cliente = Clientes.Id"))) {
    const QStringList c = f.split(u'|');
    QStringList textos{QString(), QString()};
    bool hay[2] = {c[1] == QLatin1String("integer"), c[3] == QLatin1String("integer") || c[3] == QLatin1String("null")};
    if (hay[0]) textos[0] = QString::number(c[2].toLongLong());
    if (hay[1]) textos[1] = c[4];
    for (int caja = 0; caja < 2; ++caja) {
      if (!hay[caja]) continue;
      QSet<QString> piezas;
      for (int k = 0; k < textos[caja].size(); ++k) {
        piezas.insert(textos[caja].mid(k, 1));
        if (k + 1 < textos[caja].size()) piezas.insert(textos[caja].mid(k, 2));
      }
      for (const QString& p : piezas) {
        regla << QStringLiteral("%1|%2|%3").arg(caja).arg(p, c[0]);
        ++cuentas[QStringLiteral("%1|%2").arg(caja).arg(p)];
      }
    }
  }
  regla.sort();
  QStringList guardadas = Filas(ruta, QStringLiteral("SELECT Caja, Grama, Id FROM VentasCortas"));
  guardadas.sort();
  ASSERT_GT(regla.size(), 30000 * 10);
  QStringList sobran, faltan;
  for (const QString& g : guardadas)
    if (!std::binary_search(regla.cbegin(), regla.cend(), g)) sobran << g;
  for (const QString& g : regla)
    if (!std::binary_search(guardadas.cbegin(), guardadas.cend(), g)) faltan << g;
  EXPECT_EQ(sobran, QStringList{});
  EXPECT_EQ(faltan, QStringList{});
  QStringList esperadas;
  for (auto it = cuentas.cbegin(); it != cuentas.cend(); ++it) esperadas << it.key() + u'|' + QString::number(it.value());
  esperadas.sort();
  QStringList contadas = Filas(ruta, QStringLiteral("SELECT Caja, Grama, Ventas FROM ConteosDeCortas"));
  contadas.sort();
  EXPECT_EQ(contadas, esperadas);
}

// The bytes this process has read from files so far (the kernel's count of every read call).
qint64 BytesLeidosPorElProceso() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& linea : io.readAll().split('\n'))
    if (linea.startsWith("rchar:")) return linea.mid(6).trimmed().toLongLong();
  return -1;
}

// Sales whose rows fill a page each make walking them read the file more than run instructions
// (building an index over them): the bar follows the reads too. From the first step to the end of
// the check, no more than a thousand pages are read between two moves of the bar.
TEST_F(VersionDeBase, TheBarMovesAtLeastEveryThousandPagesTheUpgradeReads) {
  const QString ruta = BaseDeVersion(QStringLiteral("paginas.db"), 31);
  ASSERT_FALSE(ruta.isEmpty());
  // 10,000 sales of the first version's customer, each with 3,000 characters of text kept with it
  // (a row takes most of a page, with no overflow pages): about 40 MB.
  SqlDirecto(ruta, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 10999) "
                                  "INSERT INTO Ventas (Id, Id_Cliente, Folio, Total, Status, Archivo_txt) SELECT i, 1, i, "
                                  "i * 100, 'ACTIVO', hex(randomblob(1500)) FROM n;"));
  const qint64 pagina = Filas(ruta, QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
  ASSERT_GT(pagina, 0);
  ASSERT_GT(QFileInfo(ruta).size(), 10000 * pagina);
  ASSERT_GE(BytesLeidosPorElProceso(), 0);
  struct Aviso {
    QString etapa;
    qint64 leidos;
  };
  std::vector<Aviso> avisos;
  QString mensaje;
  ASSERT_EQ(ActualizarBase(ruta, &mensaje, nullptr,
                           [&](const QString& t, qint64, qint64) { avisos.push_back({t, BytesLeidosPorElProceso()}); }),
            ResultadoActualizacion::Actualizada)
      << mensaje.toStdString();
  size_t i = 0;
  while (i < avisos.size() && !avisos[i].etapa.startsWith(QStringLiteral("Actualizando la estructura"))) ++i;
  ASSERT_LT(i, avisos.size());
  ASSERT_EQ(avisos.back().etapa, QStringLiteral("Guardando los cambios"));
  qint64 mayor = 0;
  QString donde;
  for (++i; i < avisos.size(); ++i) {
    const qint64 entre = avisos[i].leidos - avisos[i - 1].leidos;
    if (entre > mayor) {
      mayor = entre;
      donde = avisos[i].etapa;
    }
  }
  EXPECT_LE(mayor, 1000 * pagina) << donde.toStdString();
}

// A disk without room for the backup (and a tenth more for the upgrade's own work) is refused
// before anything is written; so is a file that another program is upgrading.
TEST_F(VersionDeBase, NoRoomForTheBackupOrAnUpgradeUnderWayChangesNothing) {
  const QString ruta = Ruta(QStringLiteral("sin_espacio.db"));
  ASSERT_EQ(CrearBaseVersion1(ruta), QString());
  const QByteArray antes = Bytes(ruta);
  const qint64 tamano = antes.size();
  const qint64 necesario = tamano + tamano / 10;
  QStringList carpetas;
  const auto libres = [&](qint64 bytes) {
    return [&carpetas, bytes](const QString& carpeta) {
      carpetas << carpeta;
      return bytes;
    };
  };
  const auto SinCambios = [&] {
    EXPECT_EQ(Bytes(ruta), antes);
    EXPECT_TRUE(Respaldos(QStringLiteral("sin_espacio.db")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
  };
  for (qint64 libre : {qint64{0}, tamano, necesario - 1}) {
    SCOPED_TRACE(libre);
    QString mensaje, respaldo;
    EXPECT_EQ(ActualizarBase(ruta, &mensaje, &respaldo, {}, libres(libre)), ResultadoActualizacion::Fallida);
    EXPECT_EQ(mensaje, QStringLiteral("No hay espacio suficiente en el disco para actualizar la base de datos %1: antes se "
                                      "hace un respaldo de ella, y hacen falta %2 MB libres en %3, donde hay %4 MB. "
                                      "Libere espacio en el disco y vuelva a abrirla; la base de datos no se modificó.")
                           .arg(ruta)
                           .arg((necesario + (1 << 20) - 1) >> 20)
                           .arg(Datos())
                           .arg((libre + (1 << 20) - 1) >> 20));
    EXPECT_TRUE(respaldo.isEmpty());
    SinCambios();
  }
  EXPECT_EQ(carpetas, QStringList(3, Datos()));

  {
    // Another program upgrading the same file holds its lock.
    QLockFile otro(ruta + QStringLiteral(".actualizando"));
    ASSERT_TRUE(otro.tryLock(0));
    QString mensaje;
    EXPECT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Fallida);
    EXPECT_EQ(mensaje, QStringLiteral("La base de datos %1 ya se está actualizando en otro programa. Espere a que termine "
                                      "y vuelva a abrirla; la base de datos no se modificó.")
                           .arg(ruta));
    SinCambios();
  }

  // Exactly the room needed is enough; the program's own reading of the disk is used by default.
  QString mensaje;
  EXPECT_EQ(ActualizarBase(ruta, &mensaje, nullptr, {}, libres(necesario)), ResultadoActualizacion::Actualizada)
      << mensaje.toStdString();
  EXPECT_GT(EspacioLibreEnDisco(Datos()), 0);
  EXPECT_EQ(EspacioLibreEnDisco(Datos() + QStringLiteral("/no-existe/")), -1);
  EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral(".actualizando")));
}

// Another program may start its upgrade just after this one looked at the lock file, and hold the
// whole file in its steps: the wait to read ends as soon as its lock file shows, long before the
// wait for an ordinary writer would.
std::function<void()>& AlConectar() {
  static std::function<void()> f;
  return f;
}
int Conectada(sqlite3*, const char**, const sqlite3_api_routines*) {
  if (AlConectar()) AlConectar()();
  return SQLITE_OK;
}

TEST_F(VersionDeBase, AnUpgradeStartedWhileThisOneWaitsToReadIsToldAtOnce) {
  const QString ruta = Ruta(QStringLiteral("carrera.db"));
  ASSERT_EQ(CrearBaseVersion1(ruta), QString());
  sqlite3* otra = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &otra), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(otra, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const QByteArray antes = Bytes(ruta);
  // As this program connects to read, after its look at the lock file, the other takes its lock.
  std::unique_ptr<QLockFile> bloqueo;
  AlConectar() = [&] {
    if (bloqueo) return;
    bloqueo = std::make_unique<QLockFile>(ruta + QStringLiteral(".actualizando"));
    EXPECT_TRUE(bloqueo->tryLock(0));
  };
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  QElapsedTimer reloj;
  reloj.start();
  QString mensaje;
  EXPECT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::Fallida);
  const qint64 ms = reloj.elapsed();
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conectada));
  AlConectar() = {};
  ASSERT_TRUE(bloqueo);
  EXPECT_EQ(mensaje, QStringLiteral("La base de datos %1 ya se está actualizando en otro programa. Espere a que termine "
                                    "y vuelva a abrirla; la base de datos no se modificó.")
                         .arg(ruta));
  EXPECT_LT(ms, 3000) << "told after " << ms << " ms";
  sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(otra);
  EXPECT_EQ(Bytes(ruta), antes);
  EXPECT_TRUE(Respaldos(QStringLiteral("carrera.db")).isEmpty());
}

TEST_F(VersionDeBase, ANewerDatabaseIsRefusedUntouched) {
  const QString ruta = CopiarPlantilla(QStringLiteral("nueva.db"));
  SqlDirecto(ruta, QStringLiteral("PRAGMA user_version = %1").arg(VersionDelPrograma() + 1));
  const QByteArray antes = Bytes(ruta);
  const QDateTime modificada = QFileInfo(ruta).lastModified();

  QString mensaje;
  EXPECT_EQ(ActualizarBase(ruta, &mensaje), ResultadoActualizacion::MasNueva);
  EXPECT_EQ(mensaje, QStringLiteral("La base de datos %1 es de una versión más reciente del programa (versión %2; este "
                                    "programa llega a la versión %3). Actualice el programa para trabajar con ella; la "
                                    "base de datos no se modificó.")
                         .arg(ruta)
                         .arg(VersionDelPrograma() + 1)
                         .arg(VersionDelPrograma()));
  dialogos->Limpiar();
  EXPECT_FALSE(EsBaseValida(ruta));
  ASSERT_EQ(dialogos->Mostrados().size(), 1u);
  EXPECT_EQ(dialogos->Mostrados()[0].texto, mensaje);
  EXPECT_EQ(Bytes(ruta), antes);
  EXPECT_EQ(QFileInfo(ruta).lastModified(), modificada);
  EXPECT_TRUE(Respaldos(QStringLiteral("nueva.db")).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
}

}  // namespace
