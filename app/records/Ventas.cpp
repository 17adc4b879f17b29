#include "records/Ventas.h"

#include "core/ManejadorBD.h"
#include "core/Reloj.h"
#include "records/IntentosDeTimbrado.h"
#include "records/ArchivosGuardados.h"
#include "records/TextosDelTimbre.h"
#include "records/Folios.h"
#include "records/Ventas_Detalles.h"

#include <algorithm>

Ventas::Ventas() : EntidadBD(TablaBD()) {}

QString Ventas::LimpiarTexto(int columna, const QString& texto) const {
  if (columna == cStatus || EsTextoDelTimbre(TablaBD().columnas[static_cast<size_t>(columna)].nombre)) return texto;
  return EntidadBD::LimpiarTexto(columna, texto);
}

void Ventas::DefectosAlCargar(std::vector<Valor>& fila) const {
  auto defecto = [&fila](int c, const Valor& v) {
    if (fila[static_cast<size_t>(c)].EsNulo()) fila[static_cast<size_t>(c)] = v;
  };
  defecto(cPagoEn, QStringLiteral("Pago en una sola exhibición"));
  defecto(cMoneda, QStringLiteral("MN"));
  defecto(cCotizacion, Moneda::DesdeEntero(1));
}

bool Ventas::GrabarConLineas(std::vector<Ventas_Detalles>& lineas) {
  const Ventas antes = *this;
  const std::vector<Ventas_Detalles> lineasAntes = lineas;
  auto deshacer = [&] {
    const bool perdida = FilaPerdida();
    *this = antes;
    AnotarFilaPerdida(perdida);
    lineas = lineasAntes;
    return false;
  };
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  const bool nueva = Id() == 0;
  if (nueva && Comprobante() == QLatin1String(kNotaDeVenta)) {
    const std::optional<qint32> folio = Folios::Incrementar(Folios::Contador::NotaDeVenta);
    if (!folio) return deshacer();
    setFolio(*folio);
  }
  if (!Grabar()) return deshacer();
  if (!t.Ejecutar(QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = ?"), {static_cast<qint64>(Id())}))
    return deshacer();
  for (Ventas_Detalles& l : lineas)
    if (!l.InsertarEn(Id())) return deshacer();
  if (!t.Confirmar()) return deshacer();
  // Inside a caller's transaction these stand as read at once, as the row does (EntidadBD::Grabar).
  AnotarLineasLeidas(lineas);
  return true;
}

std::vector<Ventas_Detalles> Ventas::Lineas() const { return Ventas_Detalles::DeLaVenta(Id()); }

void Ventas::AnotarLineasLeidas(std::vector<Ventas_Detalles> leidas) {
  lineasLeidas_ = std::move(leidas);
  idLineasLeidas_ = Id();
  hayLineasLeidas_ = Id() != 0;
}

const std::vector<Ventas_Detalles>* Ventas::LineasLeidas() const {
  return hayLineasLeidas_ && idLineasLeidas_ == Id() ? &lineasLeidas_ : nullptr;
}

bool Ventas::Cargar(qint32 id) {
  if (!EntidadBD::Cargar(id)) return false;
  // The lines noted belong to the row as it was; whoever shows this read notes its lines again.
  lineasLeidas_.clear();
  hayLineasLeidas_ = false;
  idLineasLeidas_ = 0;
  return true;
}

namespace {
// Whether a stored value is the value read, as "IS" compares them: Null only to Null, numbers by
// value whatever their storage class, texts and blobs byte for byte.
bool MismoValor(const Valor& guardado, const Valor& leido) {
  if (guardado.EsNulo() || leido.EsNulo()) return guardado.EsNulo() && leido.EsNulo();
  const bool numeroGuardado = guardado.EsEntero() || guardado.EsReal();
  const bool numeroLeido = leido.EsEntero() || leido.EsReal();
  if (numeroGuardado || numeroLeido) {
    if (!numeroGuardado || !numeroLeido) return false;
    if (guardado.EsEntero() && leido.EsEntero()) return guardado.Entero() == leido.Entero();
    return guardado.Real() == leido.Real();
  }
  if (guardado.EsTexto() && leido.EsTexto()) return guardado.Texto() == leido.Texto();
  return guardado.EsBlob() && leido.EsBlob() && guardado.Bytes() == leido.Bytes();
}
} // namespace

std::optional<bool> Ventas::CompararLineas(const std::vector<Ventas_Detalles>& leidas) const {
  Recordset r;
  {
    Conexion c(*GestorBD);
    r = GestorBD->RetornarDatos(QStringLiteral("SELECT * FROM Ventas_Detalles WHERE Id_Venta = ? ORDER BY Id"),
                                {static_cast<qint64>(Id())});
  }
  if (!r.Abierto()) return std::nullopt;
  if (static_cast<size_t>(r.Filas()) != leidas.size()) return false;
  // The stored lines in Id order against the lines read, in the same order.
  std::vector<const Ventas_Detalles*> orden;
  orden.reserve(leidas.size());
  for (const Ventas_Detalles& l : leidas) orden.push_back(&l);
  std::sort(orden.begin(), orden.end(), [](const Ventas_Detalles* a, const Ventas_Detalles* b) { return a->Id() < b->Id(); });
  const std::vector<EntidadBD::Columna>& columnas = Ventas_Detalles::TablaBD().columnas;
  for (int f = 0; f < r.Filas(); ++f) {
    const Ventas_Detalles& l = *orden[static_cast<size_t>(f)];
    if (l.Id() == 0 || r.Campo(f, QStringLiteral("Id")).Entero() != l.Id()) return false;
    for (size_t c = 0; c < columnas.size(); ++c) {
      // A line read from the disk compares what was read; one this object wrote, what it wrote.
      const Valor* leido = l.Leido(static_cast<int>(c));
      const Valor& esperado = leido ? *leido : l.Campo(static_cast<int>(c));
      if (!Comparable(esperado)) continue;
      if (!MismoValor(r.Campo(f, QString::fromLatin1(columnas[c].nombre)), esperado)) return false;
    }
  }
  return true;
}

bool Ventas::LineasComoSeLeyeron(const std::vector<Ventas_Detalles>& leidas) const {
  return CompararLineas(leidas).value_or(false);
}

bool Ventas::FilaComoSeLeyo(const Ventas& guardada) const {
  if (guardada.Id() != Id()) return false;
  const size_t n = Descripcion().columnas.size();
  for (size_t c = 0; c < n; ++c) {
    const Valor* propio = Leido(static_cast<int>(c));
    const Valor* suyo = guardada.Leido(static_cast<int>(c));
    if (!propio || !suyo) return false;
    if (!Comparable(*propio) && !Comparable(*suyo)) continue;
    if (!MismoValor(*suyo, *propio)) return false;
  }
  return true;
}

bool Ventas::GrabarArchivoXML(const QString& ruta) {
  return ArchivosGuardados::Guardar(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), Id(), ruta,
                                    QStringLiteral("No se encontró el archivo XML"));
}

bool Ventas::GrabarArchivoQrCode(const QString& ruta) {
  return ArchivosGuardados::Guardar(QStringLiteral("Ventas"), QStringLiteral("ArchivoQrCode"), Id(), ruta,
                                    QStringLiteral("No se encontró el archivo QR CODE"));
}

QString Ventas::RecuperarXML() const {
  return ArchivosGuardados::Recuperar(QStringLiteral("Ventas"), QStringLiteral("Archivo_XML"), Id(),
                                      ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("temp_fact.xml")));
}

QString Ventas::RecuperarArchivoQrCode() const {
  return ArchivosGuardados::Recuperar(QStringLiteral("Ventas"), QStringLiteral("ArchivoQrCode"), Id(),
                                      ArchivosGuardados::EnCarpetaTemporal(QStringLiteral("qr_temp.bmp")));
}

bool Ventas::Borrar(qint32 id) {
  if (!EntidadBD::Borrar(id)) return false;
  if (Id() == 0) setFecha(Hoy());
  return true;
}

QString Ventas::CondicionDeEscritura(Parametros& parametros) const {
  QString condicion = IntentosDeTimbrado::SinPendienteAjeno({QString::fromLatin1(kTipoDeTimbrado)}, Id(), parametros);
  // Asked inside the write's transaction: lines another user changed since they were read make
  // the row's write reach nothing, as a change of the row itself would. A read that failed has
  // doomed the transaction already and is told as itself.
  if (const std::vector<Ventas_Detalles>* leidas = LineasLeidas()) {
    if (CompararLineas(*leidas) == std::optional<bool>(false))
      condicion = condicion.isEmpty() ? QStringLiteral("0") : condicion + QStringLiteral(" AND 0");
  }
  return condicion;
}

QString Ventas::AvisoDeFilaCambiada() const {
  // Asked inside the write's own transaction, which holds the database: what is read here is what
  // the write meets.
  const Valor* uuid = Leido(cUUID);
  const Valor* comprobante = Leido(cComprobante);
  if (Id() == 0 || !uuid || !comprobante) return {};
  auto factura = [](const QString& serie, qint32 folio) {
    return QStringLiteral("la factura ") + serie.trimmed() + QString::number(folio).rightJustified(8, u'0');
  };
  Ventas guardada;
  if (!guardada.Cargar(Id())) return {};
  const bool leidaSinTimbre =
      uuid->Texto().trimmed().isEmpty() && comprobante->Texto() != QLatin1String("FACTURA");
  if (leidaSinTimbre && (!guardada.UUID().trimmed().isEmpty() || guardada.Comprobante() == QLatin1String("FACTURA")))
    return QStringLiteral("Otro usuario timbró esta nota de venta como ") + factura(guardada.Serie(), guardada.Folio()) +
           QStringLiteral(" mientras usted la tenía abierta. No se grabó ningún cambio.");
  if (const qint32 id = IntentosDeTimbrado::PendienteAjenoDe({QString::fromLatin1(kTipoDeTimbrado)}, Id())) {
    IntentosDeTimbrado intento;
    if (intento.Cargar(id))
      return QStringLiteral("Otro usuario está timbrando esta nota de venta como ") +
             factura(intento.Serie(), intento.Folio()) +
             QStringLiteral(", o ese timbrado quedó sin confirmar con el PAC. No se grabó ningún cambio.");
  }
  return {};
}
