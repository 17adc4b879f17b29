// The last folio issued in a series, which a counter of the certificates-and-folios window may not
// go below: the folios it finds in the cases that matter, and Aceptar with each counter changed
// running no statement that works through more rows on a file with five times the documents.
#include "support/EntornoPrueba.h"
#include "support/PasosQueCrecen.h"
#include "support/Ventanas.h"

#include "admin/gui/frmConfiguracionFolios.h"
#include "core/Usuarios.h"
#include "platform/SelvarLib.h"
#include "records/Folios.h"

#include <QLineEdit>
#include <QPointer>

namespace {

using Rsp = Mensajes::Respuesta;
using C = Folios::Contador;

class FoliosConAnos : public EntornoPrueba {
protected:
  void SetUp() override {
    EntornoPrueba::SetUp();
    AsegurarAplicacion();
    UsuarioActual = std::make_unique<Usuarios>();
    Selvar::EstablecerBiblioteca(QStringLiteral(QUENTA_SELVAR_PRUEBA));
  }
  void TearDown() override {
    delete v;
    Selvar::EstablecerBiblioteca({});
    EntornoPrueba::TearDown();
  }
  QPointer<frmConfiguracionFolios> v;
};

// Worked by hand: the greatest folio of the kind in the series (trimmed on both sides; a series
// that is NULL is no series, not the empty one), whatever the document's state, stamped or not;
// the journal's attempts not discarded (both receipt kinds); for sales notes, the folio an open
// invoice attempt keeps to give back.
TEST_F(FoliosConAnos, TheLastFolioIssuedInTheCasesThatMatter) {
  struct Caso {
    const char* nombre;
    const char* sql;
    C contador;
    const char* serie;
    qint64 esperado;
  };
  const Caso casos[] = {
      {"receipts stamped or not, their folio a text",
       "INSERT INTO Recibos (Id_Factura, Serie, Folio, UUID, status) VALUES (1, 'P', '7', 'U1', 'ACTIVO'), "
       "(1, ' P ', ' 12', NULL, 'ACTIVO'), (1, 'P', '9', '', 'CANCELADO'), (1, 'Q', '40', 'U2', 'ACTIVO');",
       C::ComplementoPago, "P", 12},
      {"receipts: a NULL series is not the empty one",
       "INSERT INTO Recibos (Id_Factura, Serie, Folio) VALUES (1, NULL, '30'), (1, '', '4'), (1, '  ', '6');",
       C::ComplementoPago, "", 6},
      {"receipts: the journal's, both kinds, not the discarded",
       "INSERT INTO Recibos (Id_Factura, Serie, Folio) VALUES (1, 'P', '3'); INSERT INTO IntentosDeTimbrado (Tipo, "
       "Id_Documento, Serie, Folio, Estado) VALUES ('PAGO', 1, 'P', 8, 'TIMBRADO'), ('PAGO_SUSTITUTO', 2, 'P', 11, "
       "'ENVIADO'), ('PAGO', 3, 'P', 20, 'DESHECHO'), ('FACTURA', 4, 'P', 25, 'TIMBRADO');",
       C::ComplementoPago, "P", 11},
      {"credit notes of any state",
       "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status) VALUES (1, 'NC', 4, 'ACTIVO'), (1, 'NC ', 9, "
       "'BORRADOR'), (1, 'NC', 6, 'CANCELADO'), (1, 'ND', 50, 'ACTIVO'), (1, NULL, 70, 'ACTIVO');",
       C::NotaCredito, "NC", 9},
      {"credit notes without series",
       "INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status) VALUES (1, NULL, 70, 'ACTIVO'), (1, '', 5, "
       "'PENDIENTE');",
       C::NotaCredito, " ", 5},
      {"sales notes: the folio an open invoice attempt keeps to give back",
       "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('NOTA DE VENTA', 'NV', 5), ('FACTURA', 'NV', 80); "
       "INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado, SerieAnterior, FolioAnterior) VALUES "
       "('FACTURA', 1, 'A', 1, 'PREPARADO', ' NV', 9), ('FACTURA', 2, 'A', 2, 'TIMBRADO', 'NV', 30), ('FACTURA', 3, 'A', "
       "3, 'DESHECHO', 'NV', 31), ('FACTURA', 4, 'A', 4, 'ENVIADO', 'NX', 32);",
       C::NotaDeVenta, "NV", 9},
      {"sales notes: nothing open",
       "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('NOTA DE VENTA', 'NV', 5); INSERT INTO IntentosDeTimbrado "
       "(Tipo, Id_Documento, Serie, Folio, Estado, SerieAnterior, FolioAnterior) VALUES ('FACTURA', 2, 'A', 2, "
       "'TIMBRADO', 'NV', 30);",
       C::NotaDeVenta, "NV", 5},
      {"invoices and their attempts",
       "INSERT INTO Ventas (Comprobante, Serie, Folio) VALUES ('FACTURA', 'A', 5), ('NOTA DE VENTA', 'A', 50); INSERT "
       "INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 1, 'A ', 7, 'ENVIADO'), "
       "('FACTURA', 2, 'A', 9, 'DESHECHO');",
       C::Factura, "A", 7},
      {"nothing issued", "", C::NotaCredito, "NC", 0},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString ruta = AbrirBaseDePrueba(QStringLiteral("caso%1.db").arg(++n));
    SqlDirecto(ruta, QString::fromUtf8(c.sql));
    EXPECT_EQ(Folios::UltimoEmitido(c.contador, QString::fromLatin1(c.serie)), c.esperado);
  }
}

// Years of documents of every kind, numbered 1..n in their series, as stamping leaves them: a
// journal row per stamped document (an invoice keeps the sales note's folio it came from), one
// attempt in fifty discarded, one receipt in five never stamped, credit notes of every state.
QString Documentos(int n) {
  return QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (1, 'C1', 'CLIENTE', 'XAXX010101000');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Ventas (Id_Cliente, Comprobante, Serie, Folio, Status, UUID)
SELECT 1, 'FACTURA', 'A', i, 'ACTIVO', 'UF' || i FROM n UNION ALL SELECT 1, 'NOTA DE VENTA', 'NV', i, 'ACTIVO', NULL FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Recibos (Id_Factura, Serie, Folio, status, UUID)
SELECT 1, 'P', i, 'ACTIVO', CASE WHEN i % 5 <> 0 THEN 'UP' || i END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO Notas_de_Creditos (Id_Venta, Serie, Folio, Status, UUID)
SELECT 1, 'NC', i, CASE i % 3 WHEN 0 THEN 'ACTIVO' WHEN 1 THEN 'CANCELADO' ELSE 'BORRADOR' END, 'UN' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado, SerieAnterior, FolioAnterior)
SELECT 'FACTURA', i, 'A', i, CASE WHEN i % 50 = 7 THEN 'DESHECHO' ELSE 'TIMBRADO' END, 'NV', i FROM n
UNION ALL SELECT 'PAGO', i, 'P', i, CASE WHEN i % 50 = 7 THEN 'DESHECHO' ELSE 'TIMBRADO' END, NULL, NULL FROM n
UNION ALL SELECT 'NOTA_CREDITO', i, 'NC', i, 'TIMBRADO', NULL, NULL FROM n;
UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = %1, SerieNotaDeVenta = 'NV', UltimoFolioNotaDeVenta = %1,
  SerieComplementoPago = 'P', UltimoFolioComplementoPago = %1, SerieNotaCredito = 'NC', UltimoFolioNotaCredito = %1
WHERE Id = 1;
)")
      .arg(n);
}

// Aceptar with each counter raised in turn, then each lowered below the last folio issued (refused):
// the same statements on a file of 1,000 documents of each kind and one of 5,000.
TEST_F(FoliosConAnos, AceptarWorksThroughNoDocuments) {
  const char* const cajas[] = {"txtUltimoFolioFactura", "txtUltimoFolioNotaDeVenta", "txtUltimoFolioComplementoPago",
                               "txtUltimoFolioNotaCredito"};
  const char* const columnas[] = {"UltimoFolioFactura", "UltimoFolioNotaDeVenta", "UltimoFolioComplementoPago",
                                  "UltimoFolioNotaCredito"};
  const auto medir = [&](const QString& nombre, int n) {
    const QString ruta = AbrirBaseDePrueba(nombre);
    SqlDirecto(ruta, Documentos(n) + QStringLiteral("UPDATE Empresa SET RFC = 'EKU9003173C9' WHERE Id = 1;"));
    EXPECT_TRUE(UsuarioActual->Cargar(1));
    SentenciasSqlite t;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(cajas[i]);
      for (const int valor : {n + 10, n - 1}) {
        delete v;
        v = new frmConfiguracionFolios;
        v->show();
        QApplication::processEvents();
        Control<QLineEdit>(*v, QString::fromLatin1(cajas[i]))->setText(QString::number(valor));
        dialogos->Limpiar();
        dialogos->Responder(Rsp::Si);
        Control<QPushButton>(*v, QStringLiteral("cmdAceptar"))->click();
        // Raised, it is saved; lowered below the folio n issued, it is refused with one box.
        EXPECT_EQ(ConsultaDirecta(ruta, QStringLiteral("SELECT %1 FROM Folios WHERE Id = 1").arg(QLatin1String(columnas[i]))),
                  QString::number(n + 10));
        EXPECT_EQ(dialogos->Textos().size(), valor > n ? 1 : 2) << dialogos->Textos().join(u'|').toStdString();
        if (valor < n) EXPECT_TRUE(dialogos->Textos().value(1).contains(QStringLiteral(" el folio ")));
      }
    }
    delete v;
    return t.Pasos();
  };
  const PasosDeSentencias mil = medir(QStringLiteral("mil.db"), 1000);
  const PasosDeSentencias cincoMil = medir(QStringLiteral("cincomil.db"), 5000);
  EXPECT_GE(cincoMil.size(), 4u);
  const QStringList crecen = QueCrecen(mil, cincoMil);
  EXPECT_TRUE(crecen.isEmpty()) << crecen.join(u'\n').toStdString();
}

} // namespace
