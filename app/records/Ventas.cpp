#include "records/Ventas.h"

#include "core/ManejadorBD.h"
#include "core/NumeroGuardado.h"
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
  bool sinCliente = false;
  auto deshacer = [&] {
    const bool perdida = FilaPerdida();
    *this = antes;
    AnotarFilaPerdida(perdida);
    clienteEliminado_ = sinCliente;
    lineas = lineasAntes;
    return false;
  };
  clienteEliminado_ = false;
  valorNoNumerico_ = ValorNoNumerico(lineas);
  if (!valorNoNumerico_.isEmpty()) return false;
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  // The customer the sale names, asked in the writing transaction: a customer another user deleted
  // meanwhile gets no sale (the caller says so, naming it as its window shows it).
  {
    const Recordset cliente = GestorBD->RetornarDatos(QStringLiteral("SELECT 1 FROM Clientes WHERE Id = ?"),
                                                      {static_cast<qint64>(Id_Cliente())});
    if (!cliente.Abierto()) return deshacer();
    if (cliente.Vacio()) {
      sinCliente = true;
      return deshacer();
    }
  }
  const bool nueva = Id() == 0;
  // The lines read for this sale that the save may keep as they are stored.
  std::vector<qint32> leidas;
  if (const std::vector<Ventas_Detalles>* l = nueva ? nullptr : LineasLeidas())
    for (const Ventas_Detalles& d : *l) leidas.push_back(d.Id());
  if (nueva && Comprobante() == QLatin1String(kNotaDeVenta)) {
    const std::optional<qint32> folio = Folios::Incrementar(Folios::Contador::NotaDeVenta);
    if (!folio) return deshacer();
    setFolio(*folio);
  }
  // The row's write checks that the lines are still the ones read (CondicionDeEscritura).
  if (!Grabar()) return deshacer();
  // The lines are stored in Id order. A line read keeps its row (and so its Id and every column
  // nobody changed, byte for byte) while it stays in that order; from the first line that cannot,
  // every line is inserted anew, in the order given.
  std::vector<bool> conservada(lineas.size(), false);
  Parametros conservadas{static_cast<qint64>(Id())};
  QStringList marcas;
  qint32 ultima = 0;
  for (size_t i = 0; i < lineas.size(); ++i) {
    const qint32 id = lineas[i].Id();
    if (id <= ultima || std::find(leidas.begin(), leidas.end(), id) == leidas.end()) break;
    ultima = id;
    conservada[i] = true;
    conservadas.push_back(static_cast<qint64>(id));
    marcas << QStringLiteral("?");
  }
  QString borrar = QStringLiteral("DELETE FROM Ventas_Detalles WHERE Id_Venta = ?");
  if (!marcas.isEmpty()) borrar += QStringLiteral(" AND Id NOT IN (%1)").arg(marcas.join(QStringLiteral(", ")));
  if (!t.Ejecutar(borrar, conservadas)) return deshacer();
  for (size_t i = 0; i < lineas.size(); ++i) {
    Ventas_Detalles& l = lineas[i];
    if (conservada[i] ? !l.SinCambios() && !l.Grabar() : !l.InsertarEn(Id())) return deshacer();
  }
  if (!t.Confirmar()) return deshacer();
  // Inside a caller's transaction these stand as read at once, as the row does (EntidadBD::Grabar).
  AnotarLineasLeidas(lineas);
  return true;
}

QString Ventas::AvisoDeClienteEliminado(const QString& cliente, const QString& noHecho) {
  const QString nombre = cliente.trimmed().isEmpty() ? QStringLiteral("elegido")
                                                     : QStringLiteral("\"%1\"").arg(cliente.trimmed());
  return QStringLiteral("El cliente %1 ya no existe: otro usuario lo eliminó mientras usted capturaba. %2 "
                        "Elija otro cliente.")
      .arg(nombre, noHecho);
}

namespace {

// Whether column `c` holds an amount or a quantity.
bool EsCifra(const EntidadBD::Tabla& tabla, int c) {
  const EntidadBD::Tipo t = tabla.columnas[static_cast<size_t>(c)].tipo;
  return t == EntidadBD::Tipo::Importe || t == EntidadBD::Tipo::Real;
}

// "columna = «valor»" of a value that is not a number, its text cut short.
QString ValorMostrado(const EntidadBD::Tabla& tabla, int columna, const Valor& v) {
  QString texto = v.EsBlob() ? QStringLiteral("(datos binarios)") : v.Texto();
  if (texto.size() > 20) texto = texto.left(20) + QStringLiteral("…");
  return QStringLiteral("%1 = «%2»").arg(QString::fromLatin1(tabla.columnas[static_cast<size_t>(columna)].nombre), texto);
}

} // namespace

QString Ventas::ValorNoNumerico(const std::vector<Ventas_Detalles>& lineas, const QString& noHecho) const {
  QString documento = Comprobante().trimmed().toLower();
  if (documento.isEmpty()) documento = QStringLiteral("venta");
  if (Id() != 0) documento += u' ' + (Serie().trimmed().isEmpty() ? QString() : Serie().trimmed() + u' ') + QString::number(Folio());
  const QString cierre = u' ' + noHecho;
  // The row as read: the columns a save keeps (what other documents paid or credited) are its own.
  for (int c = 0; c < static_cast<int>(TablaBD().columnas.size()); ++c) {
    const Valor* leido = Leido(c);
    if (EsCifra(TablaBD(), c) && leido && !EsNumeroGuardado(*leido))
      return QStringLiteral("La %1 guarda un valor que no es un número: %2.").arg(documento, ValorMostrado(TablaBD(), c, *leido)) +
             cierre;
  }
  for (size_t i = 0; i < lineas.size(); ++i) {
    int c = 0;
    const int columnas = static_cast<int>(Ventas_Detalles::TablaBD().columnas.size());
    while (c < columnas && (!EsCifra(Ventas_Detalles::TablaBD(), c) || EsNumeroGuardado(lineas[i].Campo(c)))) ++c;
    if (c == columnas) continue;
    return QStringLiteral("La %1 guarda en su línea %2 (artículo \"%3\") un valor que no es un número: %4.")
               .arg(documento, QString::number(i + 1), lineas[i].codigo().trimmed(),
                    ValorMostrado(Ventas_Detalles::TablaBD(), c, lineas[i].Campo(c))) +
           cierre + QStringLiteral(" Borre esa línea y vuelva a capturarla.");
  }
  return {};
}

QString Ventas::AvisoDeClienteInexistente(const QString& noHecho) {
  return QStringLiteral("El cliente de esta nota no existe en el archivo: ningún cliente registrado corresponde al que "
                        "la nota tiene guardado. %1 Elija un cliente para la nota.")
      .arg(noHecho);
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
  // The result's column of each listed column, found once.
  std::vector<int> indices;
  indices.reserve(columnas.size());
  for (const EntidadBD::Columna& c : columnas) indices.push_back(r.IndiceColumna(QString::fromLatin1(c.nombre)));
  const int columnaId = r.IndiceColumna(QStringLiteral("Id"));
  for (int f = 0; f < r.Filas(); ++f) {
    const Ventas_Detalles& l = *orden[static_cast<size_t>(f)];
    if (l.Id() == 0 || r.Campo(f, columnaId).Entero() != l.Id()) return false;
    for (size_t c = 0; c < columnas.size(); ++c) {
      // A line read from the disk compares what was read; one this object wrote, what it wrote.
      const Valor* leido = l.Leido(static_cast<int>(c));
      const Valor& esperado = leido ? *leido : l.Campo(static_cast<int>(c));
      if (!r.Campo(f, indices[c]).MismoGuardado(esperado)) return false;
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
    if (!suyo->MismoGuardado(*propio)) return false;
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
