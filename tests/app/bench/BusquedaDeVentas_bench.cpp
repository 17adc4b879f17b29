// The sales search on a generated file (DatosDeEmisor.h): each key typed in its find box, from the
// key event to the count shown, and the move to the last row (Ctrl+End in the grid until the last
// row's texts are there), through the window as the sale window opens it. With --antes it times
// instead the statements the search ran before it read the customer index and the list's end:
// the filter counted over every sale, and the last page was read skipping every row before it.
// With --buscar it times Buscar in the date, customer and RFC boxes, by the list's road and by the
// walk over the rows found, in the same run. --decimales=N shows the totals with N decimals.
//   quenta_busqueda_bench --base=FILE [--antes | --buscar] [--veces=3] [--decimales=2]
#include "core/ConsultaPaginada.h"
#include "core/ManejadorBD.h"
#include "core/Principal.h"
#include "core/gui/FrmBusqueda.h"
#include "core/gui/Grilla.h"
#include "sales/ConsultasVenta.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QStringList kTitulos{QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("RFC"),
                           QStringLiteral("Comp."), QStringLiteral("Folio"), QStringLiteral("Total")};

// Field (0: Fecha) and the text typed there, a key at a time.
struct Tecleo {
  int campo;
  const char* texto;
};
const Tecleo kTecleos[] = {{1, "777"}, {2, "XAX00"}, {4, "4321"}, {0, "15/03/2023"}, {5, "128.5"}, {3, "NOTA"},
                           {4, "7"},   {4, "-"},     {5, "-"},    {5, ".5"},         {4, "a"},     {5, "x"}};

double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The decimals the totals show with (the issuer's setting).
int decimales = 2;

void Imprimir(const char* que, double ms, const QString& filas) {
  std::printf("%-44s %10.1f ms  %s\n", que, ms, filas.toUtf8().constData());
  std::fflush(stdout);
}

// The statements the search ran before, timed as they were run.
void Antes() {
  const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
  QStringList nombres;
  for (int k = 0; k < 7; ++k) nombres << QStringLiteral("c%1").arg(k);
  // The customer's keys alone: each took tens of seconds at millions of sales.
  for (const Tecleo& t : {kTecleos[0]}) {
    const QString texto = QString::fromUtf8(t.texto);
    for (int n = 1; n <= texto.size(); ++n) {
      Parametros p = c.parametros;
      p.emplace_back(texto.left(n));
      const QString filtrada = QStringLiteral("WITH filas_filtradas(%1) AS (%2) SELECT * FROM filas_filtradas WHERE "
                                              "contiene_texto(c%3, ?)")
                                   .arg(nombres.join(u','), c.sentencia)
                                   .arg(t.campo + 1);
      QElapsedTimer reloj;
      reloj.start();
      Recordset cuenta, pagina;
      {
        Conexion cx(*GestorBD);
        cuenta = GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM (") + filtrada + u')', p);
        Parametros q = p;
        q.emplace_back(qint64(256));
        q.emplace_back(qint64(0));
        pagina = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM (") + filtrada + QStringLiteral(") LIMIT ? OFFSET ?"), q);
      }
      Imprimir(QStringLiteral("antes: tecla \"%1\" en %2").arg(texto.left(n), kTitulos[t.campo]).toUtf8().constData(),
               Ms(reloj), cuenta.Campo(0, 0).Texto() + QStringLiteral(" filas"));
    }
  }
  // The date's, folio's and total's keys were counted in the account index, on every sale.
  for (const Tecleo& t : {kTecleos[3], kTecleos[2], kTecleos[4]}) {
    const QString mostrada = t.campo == 0   ? QStringLiteral("strftime('%d/%m/%Y', Ventas.Fecha)")
                             : t.campo == 4 ? QStringLiteral("Ventas.Folio")
                                            : QStringLiteral("printf('%.*f', ?1, Ventas.Total / 10000.0)");
    const QString texto = QString::fromUtf8(t.texto);
    for (int n = 1; n <= texto.size(); ++n) {
      QElapsedTimer reloj;
      reloj.start();
      Recordset cuenta;
      {
        Conexion cx(*GestorBD);
        cuenta = GestorBD->RetornarDatos(
            QStringLiteral("SELECT count(*), (SELECT max(Id) FROM Ventas) FROM Ventas INDEXED BY Ventas_Cuenta CROSS JOIN "
                           "Clientes ON Ventas.Id_Cliente = Clientes.Id WHERE contiene_texto(%1, ?2)")
                .arg(mostrada),
            {qint64(2), texto.left(n)});
      }
      Imprimir(QStringLiteral("antes: cuenta de \"%1\" en %2").arg(texto.left(n), kTitulos[t.campo]).toUtf8().constData(),
               Ms(reloj), cuenta.Campo(0, 0).Texto() + QStringLiteral(" filas"));
    }
  }
  const int total = ContarFilas(c);
  QElapsedTimer reloj;
  reloj.start();
  const Recordset r = TramoDeConsulta(c, total - 256, 256);
  Imprimir("antes: ultima pagina (OFFSET de todas)", Ms(reloj),
           QStringLiteral("%1 filas, ultima Id %2").arg(total).arg(r.Campo(r.Filas() - 1, 0).Texto()));
}

// Buscar (the first row that begins with the key) over the rows a key filtered, in the date, customer
// and RFC boxes: through the list's own road, then walking the rows found as it did before, in the
// same run.
void Buscar() {
  const Consulta c = ConsultasVenta::BusquedaDeVentas(2);
  const std::pair<int, const char*> claves[] = {{1, "31/12"}, {1, "9/"}, {2, "a"}, {2, "cliente número 1499 "},
                                                {3, "XAX0199"}, {3, "a"},
                                                {4, "VENTA"}, {5, "05"},   {6, "00"},
                                                {6, "0"},     {6, "5"},    {6, "12"},
                                                {6, "0.3"},   {6, "0.37"}};
  for (const auto& [columna, clave] : claves) {
    const QString texto = QString::fromUtf8(clave).trimmed();
    const Consulta f = FiltrarConsulta(c, 7, columna, texto);
    const int filas = ContarFilas(f);
    Consulta recorrida = f;
    recorrida.primera = nullptr;
    for (const Consulta* q : std::initializer_list<const Consulta*>{&f, &recorrida}) {
      QElapsedTimer reloj;
      reloj.start();
      const int posicion = PrimeraFilaQueEmpieza(*q, 7, columna, texto);
      Imprimir(QStringLiteral("%1: buscar \"%2\" en %3")
                   .arg(q == &f ? QLatin1String("ahora") : QLatin1String("antes"), texto, kTitulos[columna - 1])
                   .toUtf8()
                   .constData(),
               Ms(reloj), QStringLiteral("fila %1 de %2").arg(posicion).arg(filas));
    }
  }
}

// Runs `accion` on the search window once it is shown.
void AlAbrirse(std::function<void(QDialog&)> accion) {
  QTimer::singleShot(5, [accion] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return AlAbrirse(accion);
    accion(*d);
  });
}

void Ahora() {
  AlAbrirse([](QDialog& ventana) {
    QDialog* d = &ventana;
    auto* g = d->findChild<Grilla*>(QStringLiteral("VSBuscar"));
    auto* vista = g->findChild<QTableView*>();
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("cmbCampo"));
    auto* caja = d->findChild<QLineEdit*>(QStringLiteral("txtBuscar"));
    auto* cuenta = d->findChild<QLabel*>(QStringLiteral("lblCantRegistros"));
    for (const Tecleo& t : kTecleos) {
      combo->setCurrentIndex(t.campo);
      caja->clear();
      emit caja->textEdited(QString());
      caja->setFocus();
      const QString texto = QString::fromUtf8(t.texto);
      for (int n = 0; n < texto.size(); ++n) {
        QElapsedTimer reloj;
        reloj.start();
        QTest::keyClick(caja, texto[n].toLatin1());
        QApplication::processEvents();
        Imprimir(QStringLiteral("ahora: tecla \"%1\" en %2").arg(texto.left(n + 1), kTitulos[t.campo]).toUtf8().constData(),
                 Ms(reloj), cuenta->text().trimmed() + QStringLiteral(", primera Id ") + g->Texto(1, 1));
      }
      // The last of the rows found.
      vista->setFocus();
      QElapsedTimer reloj;
      reloj.start();
      QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
      QApplication::processEvents();
      Imprimir(QStringLiteral("ahora: Ctrl+Fin con \"%1\" en %2").arg(texto, kTitulos[t.campo]).toUtf8().constData(),
               Ms(reloj), QStringLiteral("fila %1, Id %2").arg(g->FilaActual()).arg(g->Texto(g->FilaActual(), 1)));
    }
    caja->clear();
    emit caja->textEdited(QString());
    vista->setFocus();
    QElapsedTimer reloj;
    reloj.start();
    QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    const QString ultima = g->Texto(g->FilaActual(), 1);
    Imprimir("ahora: Ctrl+Fin hasta la ultima fila", Ms(reloj),
             QStringLiteral("fila %1, Id %2").arg(g->FilaActual()).arg(ultima));
    d->reject();
  });
  QElapsedTimer reloj;
  reloj.start();
  MostrarBusqueda(QStringLiteral("Búsqueda de Ventas"), ConsultasVenta::BusquedaDeVentas(decimales), kTitulos,
                  {1000, 3000, 1300, 1200, 500, 700, 700, 1000});
  Imprimir("ahora: ventana entera (abrir, teclas, fin, cerrar)", Ms(reloj), {});
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString base;
  bool antes = false, buscar = false;
  int veces = 1;
  for (const QString& a : QApplication::arguments().mid(1)) {
    if (a.startsWith(QLatin1String("--base="))) base = a.mid(7);
    if (a == QLatin1String("--antes")) antes = true;
    if (a == QLatin1String("--buscar")) buscar = true;
    if (a.startsWith(QLatin1String("--veces="))) veces = std::max(1, a.mid(8).toInt());
    if (a.startsWith(QLatin1String("--decimales="))) decimales = a.mid(12).toInt();
  }
  if (base.isEmpty()) {
    std::printf("quenta_busqueda_bench --base=FILE [--antes | --buscar] [--veces=N] [--decimales=N]\n");
    return 2;
  }
  RutaBD = base;
  GestorBD = std::make_unique<ManejadorBD>(RutaBD);
  for (int v = 0; v < veces; ++v) buscar ? Buscar() : antes ? Antes() : Ahora();
  return 0;
}
