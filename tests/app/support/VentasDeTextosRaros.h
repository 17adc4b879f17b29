#pragma once
// Sales whose date, folio and total show as odd texts (dates not written the program's way or
// unreadable, folios negative, missing or stored as text, totals that round, negative or missing),
// kinds with accents or missing, sales whose invoice stamping is under way (they show so), a sale
// of a customer that does not exist and one whose customer was removed; and the sales
// search's keys in those three boxes, the rows of each compared with those of the rule (every
// listed sale looked at in the shown text of that box), read through the search's own query.
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "sales/ConsultasVenta.h"

#include <QString>
#include <QStringList>

// Ids from 500 and customers from 700 on, clear of the rows a test file may already hold.
inline QString VentasDeTextosRaros() {
  return QStringLiteral(R"(
INSERT INTO Clientes (Id, Codigo, Cliente, RFC) VALUES (701, 'R1', 'Ámbar', 'AAR010101AAA'), (702, 'R2', 'beta', 'BBR020202BBB'),
  (703, 'R3', 'Se irá', 'CCR030303CCC');
INSERT INTO Ventas (Id, Id_Cliente, Fecha, Comprobante, Serie, Folio, Total, Status, Moneda, Cotizacion) VALUES
  (501, 701, '2023-03-15 10:00:00', 'FACTURA', 'A', 1234, 1234500, 'ACTIVO', 'MN', 10000),
  (502, 702, '2023-03-15 23:59:59', 'FACTURA', 'A', 12345, 1005000, 'ACTIVO', 'MN', 10000),
  (503, 701, '2024-11-05 00:00:00', 'NOTA DE VENTA', 'N', -7, -250000, 'ACTIVO', 'MN', 10000),
  (504, 701, '2023-05-13', 'FACTURA', 'A', 51234, 10050, 'ACTIVO', 'MN', 10000),
  (505, 799, '2023-03-15 11:00:00', 'FACTURA', 'A', 1234, 1234500, 'ACTIVO', 'MN', 10000),
  (506, 702, NULL, 'FACTURA', 'A', NULL, NULL, 'ACTIVO', 'MN', 10000),
  (507, 702, '2460385.5', 'FACTURA', 'A', 555, 5550000, 'ACTIVO', 'MN', 10000),
  (508, 701, '2023-03-15T08:00', 'FACTURA', 'A', 'A12-3', 99999, 'ACTIVO', 'MN', 10000),
  (509, 702, '15/03/2023', 'FACTURA', 'A', 120, 1200000, 'ACTIVO', 'MN', 10000),
  (510, 701, '2031-12-31 10:00:00', 'FACTURA', 'A', 2023, 20230000, 'ACTIVO', 'MN', 10000),
  (511, 703, '2023-03-15 12:00:00', 'FACTURA', 'A', 1234, 1234500, 'ACTIVO', 'MN', 10000),
  (512, 702, '2025-01-02 09:00:00', 'FACTURA', 'A', 77, 770000, 'ACTIVO', 'MN', 10000),
  (513, 701, '2025-01-03 09:00:00', 'FACTURA', 'A', 78, 780000, 'ACTIVO', 'MN', 10000);
UPDATE Ventas SET Folio = 4321, Total = 43210000, Fecha = '2023-03-16 10:00:00' WHERE Id = 502;
UPDATE Ventas SET Id_Cliente = 799 WHERE Id = 512;
UPDATE Ventas SET Comprobante = 'NOTA DE VENTA' WHERE Id = 504;
UPDATE Ventas SET Comprobante = NULL WHERE Id = 506;
UPDATE Ventas SET Comprobante = 'NOTA DE CRÉDITO' WHERE Id = 510;
INSERT INTO IntentosDeTimbrado (Tipo, Id_Documento, Serie, Folio, Estado) VALUES ('FACTURA', 501, 'A', 1234, 'PREPARADO'),
  ('FACTURA', 501, 'A', 1234, 'ENVIADO'), ('FACTURA', 509, 'A', 120, 'ENVIADO'), ('FACTURA', 503, 'A', 9, 'TIMBRADO'),
  ('PAGO', 507, 'P', 3, 'PREPARADO');
DELETE FROM Ventas WHERE Id = 513;
DELETE FROM Clientes WHERE Id = 703;
)");
}

// Each key in each box (0: the date, 3: the kind, 4: the folio, 5: the total, as the search's find box
// numbers them), the shown rows of the search's own road against those of the rule: one line per
// key whose Ids or count differ, and the rows of each road in `filas` (to see that they are not
// all empty). Needs GestorBD on the file.
inline QStringList DiferenciasConLaRegla(int decimales, QStringList* filas = nullptr) {
  struct Caso {
    int campo;
    const char* texto;
  };
  static const Caso casos[] = {
      {0, "15/03"}, {0, "2023"}, {0, "03/2024"}, {0, "15/03/2023"}, {0, "1"}, {0, "5/0"}, {0, "/"}, {0, "a"},
      {0, "31/12/2031"}, {0, "16"}, {0, "Ñ"}, {0, "05/11"},
      {3, "factura"}, {3, "NOTA"}, {3, "pendiente"}, {3, "timbrado p"}, {3, "crédito"}, {3, "CRÉD"}, {3, "credito"},
      {3, "a"}, {3, "de "}, {3, "zz"}, {3, "t"}, {3, "venta"},
      {4, "123"}, {4, "1234"}, {4, "4321"}, {4, "-7"}, {4, "a12"}, {4, "A12-3"}, {4, "12-"}, {4, "7"}, {4, "12"},
      {4, "999999"}, {4, "555"}, {4, "2-3"}, {4, "202"},
      {5, "123.45"}, {5, ".00"}, {5, "10.0"}, {5, "1.0"}, {5, "-25"}, {5, "2023"}, {5, "0.0"}, {5, "5"}, {5, "00"},
      {5, "abc"}, {5, "4321.000"}, {5, "555"}, {5, "-25.0000"}, {5, "10.00"}, {5, "0.01"}, {5, "9.9999"}, {5, "500"},
      {5, "0000"}, {5, "000000"}, {5, "1.005"}, {5, ".450"},
  };
  const Consulta nueva = ConsultasVenta::BusquedaDeVentas(decimales);
  Consulta regla = nueva;
  regla.filtro = nullptr;
  const auto leer = [](const Consulta& c, int campo, const QString& texto) {
    const Consulta f = FiltrarConsulta(c, 7, campo + 1, texto);
    const int n = ContarFilas(f);
    const Recordset r = TramoDeConsulta(f, 0, 1000);
    QStringList ids;
    for (int i = 0; i < r.Filas(); ++i) ids << r.Campo(i, 0).Texto();
    return QStringLiteral("%1 (%2)").arg(ids.join(u','), QString::number(n));
  };
  QStringList r;
  for (const Caso& c : casos) {
    const QString texto = QString::fromUtf8(c.texto);
    const QString propia = leer(nueva, c.campo, texto), segun = leer(regla, c.campo, texto);
    if (filas) *filas << QStringLiteral("%1 en %2: %3").arg(texto).arg(c.campo).arg(segun);
    if (propia != segun) r << QStringLiteral("\"%1\" en %2: %3, la regla: %4").arg(texto).arg(c.campo).arg(propia, segun);
  }
  return r;
}
