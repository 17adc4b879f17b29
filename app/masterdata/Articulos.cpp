#include "masterdata/Articulos.h"

#include "masterdata/Clientes.h"

#include <QLocale>

Moneda ImporteDeDouble(double v) {
  return Moneda::DesdeTexto(QString::number(v, 'f', QLocale::FloatingPointShortest)).value_or(Moneda());
}

namespace {

// Runs `una` for each Id inside one transaction; commits only when every call succeeded.
template <class F>
bool EnUnaTransaccion(const std::vector<qint32>& ids, F una) {
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  for (const qint32 id : ids)
    if (!una(t, id)) return false;
  return t.Confirmar();
}

} // namespace

Articulos::Articulos() : EntidadBD(TablaBD()) {}

QString Articulos::LimpiarTexto(int, const QString& texto) const { return LimpiarCadena(texto, true); }

void Articulos::DefectosAlCargar(std::vector<Valor>& fila) const {
  for (const int c : {cUnidad, cClaveProdServ, cClaveUnidad})
    if (fila[c].EsNulo()) fila[c] = QString();
  for (const int c : {cIVA, cSubTotal1, cTotal})
    if (fila[c].EsNulo()) fila[c] = qint64{0};
}

qint32 Articulos::GetSiguienteIdArticulo() {
  Conexion c(*GestorBD);
  return static_cast<qint32>(GestorBD->RetornarDatos(QStringLiteral("SELECT max(Id) FROM Articulos")).Campo(0, 0).Entero() + 1);
}

Consulta Articulos::ConsultaDeBusqueda(int decimales) {
  // Amounts are ten-thousandths: shown here as plain decimal text.
  return {QStringLiteral("SELECT Id, Codigo, Articulo, printf('%.*f', ?1, Precio / 10000.0) AS Precio, "
                         "printf('%.*f', ?1, IVA / 10000.0) AS IVA, printf('%.*f', ?1, (Precio + IVA) / 10000.0) AS Total "
                         "FROM Articulos ORDER BY Articulos.Codigo, Articulos.Articulo"),
          {static_cast<qint64>(decimales)}};
}

Recordset Articulos::ListaParaCatalogar() {
  Conexion c(*GestorBD);
  return GestorBD->RetornarDatos(QStringLiteral("select id, codigo, claveprodserv, claveunidad, unidad, articulo, precio, "
                                                "iva, total from articulos order by codigo"));
}

bool Articulos::AsignarClaveProdServ(const std::vector<qint32>& ids, const QString& clave) {
  return EnUnaTransaccion(ids, [&clave](Transaccion& t, qint32 id) {
    return t.Ejecutar(QStringLiteral("UPDATE Articulos SET ClaveProdServ = ? WHERE Id = ?"), {clave, static_cast<qint64>(id)});
  });
}

bool Articulos::AsignarClaveUnidad(const std::vector<qint32>& ids, const QString& clave) {
  return EnUnaTransaccion(ids, [&clave](Transaccion& t, qint32 id) {
    return t.Ejecutar(QStringLiteral("UPDATE Articulos SET ClaveUnidad = ? WHERE Id = ?"), {clave, static_cast<qint64>(id)});
  });
}

bool Articulos::BorrarVarios(const std::vector<qint32>& ids) {
  return EnUnaTransaccion(ids, [](Transaccion& t, qint32 id) {
    return t.Ejecutar(QStringLiteral("DELETE FROM Articulos WHERE Id = ?"), {static_cast<qint64>(id)});
  });
}

bool Articulos::ModificarPrecios(const std::vector<qint32>& ids, double factor, bool subir, double factorIva,
                                 int* cambiados) {
  int n = 0;
  const bool hecho = EnUnaTransaccion(ids, [&](Transaccion&, qint32 id) {
    Articulos a;
    if (!a.Cargar(id)) return true; // deleted since the list was read
    const double precio = a.precio().ADouble();
    a.setprecio(ImporteDeDouble(subir ? precio * factor : precio / factor));
    if (a.IVA() > Moneda()) a.setIVA(ImporteDeDouble(a.precio().ADouble() * factorIva) - a.precio());
    if (!a.Grabar()) return false;
    ++n;
    return true;
  });
  if (cambiados) *cambiados = hecho ? n : 0;
  return hecho;
}

namespace {

qint64 ContarClave(const char* tabla, const QString& clave) {
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT count(*) FROM %1 WHERE Clave = ?").arg(QLatin1String(tabla)),
                                              {clave});
  return r.Abierto() ? r.Campo(0, 0).Entero() : 0;
}

} // namespace

bool Articulos::ExisteClaveProdServ(const QString& clave) { return ContarClave("Claves_Productos_Servicios", clave) == 1; }

bool Articulos::ExisteClaveUnidad(const QString& clave) { return ContarClave("Claves_Unidades_Medidas", clave) >= 1; }
