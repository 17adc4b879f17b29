#include "masterdata/Clientes.h"

#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"

Clientes::Clientes() : EntidadBD(TablaBD()) {}

QString LimpiarCadena(const QString& texto, bool tabuladorABlanco) {
  QString t = texto;
  auto recortarBlancos = [&t] {
    while (t.startsWith(u' ')) t.remove(0, 1);
    while (t.endsWith(u' ')) t.chop(1);
  };
  recortarBlancos();
  t.replace(u'\t', tabuladorABlanco ? QStringLiteral(" ") : QString());
  t.remove(u'\r');
  t.remove(u'\n');
  t.remove(QChar(0));
  t.replace(u'\'', QChar(0x00B4));
  t.replace(u';', u',');
  // Five single passes, as the stored data has always been cleaned: runs of 3-4 blanks end as 2.
  for (int n = 2; n <= 6; ++n) t.replace(QString(n, u' '), QStringLiteral(" "));
  recortarBlancos();
  return t;
}

QString Clientes::LimpiarTexto(int, const QString& texto) const { return LimpiarCadena(texto); }

void Clientes::DefectosAlCargar(std::vector<Valor>& fila) const {
  for (size_t i = 0; i < fila.size(); ++i) {
    if (!fila[i].EsNulo()) continue;
    if (i == cFechaAlta) fila[i] = Regional::FechaBD(QDateTime(QDate::currentDate(), QTime()));
    else if (i == cId_Uso_CFDI) fila[i] = qint64{0};
    else fila[i] = QString();
  }
}

std::vector<Valor> Clientes::ValoresVacios() const {
  std::vector<Valor> v = EntidadBD::ValoresVacios();
  v[cFechaAlta] = Regional::FechaBD(QDateTime(QDate::currentDate(), QTime()));
  return v;
}

bool Clientes::PuedeBorrarse(qint32 id) {
  // Until the sales records exist in this database there can be no invoice to protect.
  if (GestorBD->RetornarDatos(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Ventas'"))
          .Vacio())
    return true;
  const Recordset r = GestorBD->RetornarDatos(
      QStringLiteral("SELECT Ventas.Id_Cliente FROM Ventas WHERE (Ventas.Id_Cliente = ?) AND (Ventas.Status = 'ACTIVO') "
                     "AND (Ventas.Comprobante = 'FACTURA')"),
      {static_cast<qint64>(id)});
  if (!r.Abierto()) return false;
  if (r.Vacio()) return true;
  MsgInformacion(QStringLiteral("Para el cliente seleccionado existen %1 facturas timbradas y no puede borrarse de la "
                                "base de datos.")
                     .arg(QStringLiteral(" %1").arg(r.Filas())),
                 QStringLiteral("Operación Cancelada"));
  return false;
}

qint32 Clientes::GetSiguienteIdCliente() {
  Conexion c(*GestorBD);
  return static_cast<qint32>(GestorBD->RetornarDatos(QStringLiteral("SELECT max(Id) FROM Clientes")).Campo(0, 0).Entero() + 1);
}
