#include "records/Ventas.h"

#include "core/ManejadorBD.h"
#include "core/Reloj.h"
#include "records/IntentosDeTimbrado.h"
#include "records/ArchivosGuardados.h"
#include "records/TextosDelTimbre.h"
#include "records/Folios.h"
#include "records/Ventas_Detalles.h"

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
  return true;
}

std::vector<Ventas_Detalles> Ventas::Lineas() const { return Ventas_Detalles::DeLaVenta(Id()); }

bool Ventas::LineasComoSeLeyeron(const std::vector<Ventas_Detalles>& leidas) const {
  const std::vector<Ventas_Detalles> guardadas = Lineas();
  if (guardadas.size() != leidas.size()) return false;
  const size_t columnas = Ventas_Detalles::TablaBD().columnas.size();
  for (size_t i = 0; i < guardadas.size(); ++i)
    for (size_t c = 0; c < columnas; ++c) {
      const Valor* leido = leidas[i].Leido(static_cast<int>(c));
      const Valor* guardado = guardadas[i].Leido(static_cast<int>(c));
      if (!leido || !guardado) return false;
      if (Comparable(*leido) && !(*leido == *guardado)) return false;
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
  return IntentosDeTimbrado::SinPendienteAjeno({QString::fromLatin1(kTipoDeTimbrado)}, Id(), parametros);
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
