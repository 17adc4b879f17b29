// The invoice searches of the receipt and credit-note windows on a generated file (DatosDeEmisor.h),
// for the customer who owes the most invoices: each key in the date, Comprobante and Total boxes, its
// count and first page
// (what the window reads on a key), timed and with SQLite's steps, by the list's own road and, with
// --antes, by the filter over every row of the customer's list the window used before.
//   quenta_facturas_bench --base=FILE [--antes] [--veces=3]
#include "support/SentenciasSqlite.h"

#include "collections/ConsultasNotaDeCredito.h"
#include "collections/ConsultasRecibo.h"
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QString base;
  bool antes = false;
  int veces = 3;
  for (const QString& a : app.arguments().mid(1)) {
    if (a.startsWith(QLatin1String("--base="))) base = a.mid(7);
    else if (a == QLatin1String("--antes")) antes = true;
    else if (a.startsWith(QLatin1String("--veces="))) veces = std::max(1, a.mid(8).toInt());
  }
  if (base.isEmpty()) return 2;
  RutaBD = base;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral(
        "SELECT Id_Cliente, count(*) FROM Ventas INDEXED BY Ventas_ConSaldo WHERE Saldo > 0 AND Status = 'ACTIVO' AND "
        "COALESCE(UUID, '') <> '' GROUP BY Id_Cliente ORDER BY 2 DESC LIMIT 1"));
  }
  if (r.Filas() < 1) return 1;
  const qint32 cliente = static_cast<qint32>(r.Campo(0, 0).Entero());
  std::printf("customer %d, %lld stamped active sales with a balance; %s\n", cliente,
              static_cast<long long>(r.Campo(0, 1).Entero()), antes ? "filter over every row" : "the list's own road");
  struct Lista {
    const char* nombre;
    Consulta consulta;
  };
  const Lista listas[] = {{"receipts", ConsultasRecibo::BusquedaDeFacturas(cliente, 2)},
                          {"credit notes", ConsultasNotaDeCredito::Facturas(cliente)}};
  for (const Lista& l : listas) {
    Consulta c = l.consulta;
    if (antes) c.filtro = nullptr;
    struct Clave {
      int columna;  // 1 date, 2 Comprobante, 3 Total
      const char* tecla;
    };
    for (const Clave& k : {Clave{1, "1"}, Clave{1, "03"}, Clave{1, "02/03"}, Clave{1, "15/03/2023"}, Clave{1, "a"},
                           Clave{2, "12345"}, Clave{2, "0077"}, Clave{2, "999"}, Clave{2, "A 0001"}, Clave{3, "1349"},
                           Clave{3, "5.48"}, Clave{3, ".08"}, Clave{3, "8"}}) {
      const char* tecla = k.tecla;
      double mejor = 1e12;
      qint64 pasos = 0;
      int filas = 0;
      for (int v = 0; v < veces; ++v) {
        SentenciasSqlite sentencias;
        QElapsedTimer t;
        t.start();
        const Consulta f = FiltrarConsulta(c, 6, k.columna, QString::fromLatin1(tecla));
        filas = ContarFilas(f);
        (void)TramoDeConsulta(f, 0, 40, filas);
        mejor = std::min(mejor, t.nsecsElapsed() / 1e6);
        pasos = 0;
        // The connection's own upkeep as it closes (statistics) is no work of the key.
        static const QRegularExpression kUpkeep(QStringLiteral("^PRAGMA |sqlite_|^ANALYZE"));
        for (const auto& [sql, n] : sentencias.Pasos())
          if (!kUpkeep.match(sql).hasMatch()) pasos += n;
      }
      std::printf("%-13s column %d key %-11s %9.1f ms %10lld steps %7d rows\n", l.nombre, k.columna, tecla, mejor,
                  static_cast<long long>(pasos), filas);
      std::fflush(stdout);
    }
  }
  GestorBD.reset();
  return 0;
}
