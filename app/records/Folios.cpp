#include "records/Folios.h"

#include "core/Mensajes.h"
#include "platform/Carpetas.h"
#include "platform/Secreto.h"

#include <QFile>

QString RutaLlaveDeSecretos() { return Carpetas::Datos() + QStringLiteral("/Selvar.key"); }

Folios::Folios() : EntidadBD(TablaBD()) {}

QString Folios::LimpiarTexto(int columna, const QString& texto) const {
  // The password must open the key: no character of it may change.
  if (columna == cclave) return texto;
  return EntidadBD::LimpiarTexto(columna, texto);
}

QString Folios::Clave() const {
  const std::string guardada = ClaveGuardada().toStdString();
  if (guardada.empty()) return {};
  // A value stored before encryption reads as it is; the next Grabar encrypts it.
  if (!selvar::EsSecretoCifrado(guardada)) return QString::fromStdString(guardada);
  const std::optional<std::string> claro =
      selvar::DescifrarSecreto(guardada, QFile::encodeName(RutaLlaveDeSecretos()).toStdString());
  return claro ? QString::fromUtf8(claro->data(), static_cast<qsizetype>(claro->size())) : QString();
}

bool Folios::setClave(const QString& clave) {
  if (clave.isEmpty()) {
    setClaveGuardada(QString());
    return true;
  }
  try {
    setClaveGuardada(QString::fromStdString(
        selvar::CifrarSecreto(clave.toStdString(), QFile::encodeName(RutaLlaveDeSecretos()).toStdString())));
    return true;
  } catch (const std::exception&) {
    MsgCritico(QStringLiteral("No se pudo proteger la contraseña de la llave privada: no se guardó."), TituloSistema);
    return false;
  }
}

bool Folios::ProtegerClaveGuardada() {
  Folios f;
  if (!f.Cargar(1)) return true;
  const std::string guardada = f.ClaveGuardada().toStdString();
  if (guardada.empty() || selvar::EsSecretoCifrado(guardada)) return true;
  return f.setClave(QString::fromStdString(guardada)) && f.Grabar();
}

const char* Folios::Columna(Contador contador) {
  switch (contador) {
  case Contador::Factura: return "UltimoFolioFactura";
  case Contador::NotaDeVenta: return "UltimoFolioNotaDeVenta";
  case Contador::ComplementoPago: return "UltimoFolioComplementoPago";
  case Contador::NotaCredito: return "UltimoFolioNotaCredito";
  }
  return "UltimoFolioFactura";
}

QString Folios::SentenciaIncrementar(Contador contador) {
  const QLatin1String c(Columna(contador));
  return QStringLiteral("UPDATE Folios SET %1 = ifnull(%1, 0) + 1 WHERE Id = 1 RETURNING %1").arg(c);
}

std::optional<qint32> Folios::Incrementar(Contador contador, ManejadorBD& bd) {
  Conexion c(bd);
  if (!c.Abierta()) return std::nullopt;
  const Recordset r = bd.RetornarDatos(SentenciaIncrementar(contador));
  if (r.Filas() != 1) return std::nullopt;
  return static_cast<qint32>(r.Campo(0, 0).Entero());
}

bool Folios::Devolver(Contador contador, qint32 folio, ManejadorBD& bd) {
  const QLatin1String c(Columna(contador));
  Conexion con(bd);
  if (!con.Abierta()) return false;
  return bd.RetornarDatos(QStringLiteral("UPDATE Folios SET %1 = %1 - 1 WHERE Id = 1 AND %1 = ? RETURNING %1").arg(c),
                          {static_cast<qint64>(folio)})
             .Filas() == 1;
}

bool Folios::Cargar(qint32 id) {
  if (!EntidadBD::Cargar(id)) return false;
  for (size_t i = 0; i < kContadores.size(); ++i) cargados_[i] = Entero(kContadores[i]);
  return true;
}

bool Folios::Grabar() {
  if (Id() == 0) {
    if (!EntidadBD::Grabar()) return false;
    return true;
  }
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  const Parametros textos{SerieFactura(), SerieNotaDeVenta(), Archivo_Cer(), Archivo_Key(), ClaveGuardada(),
                          SerieComplementoPago(), SerieNotaCredito(), static_cast<qint64>(Id())};
  if (!t.Ejecutar(QStringLiteral("UPDATE Folios SET SerieFactura = ?, SerieNotaDeVenta = ?, Archivo_Cer = ?, "
                                 "Archivo_Key = ?, clave = ?, SerieComplementoPago = ?, SerieNotaCredito = ? "
                                 "WHERE Id = ?"),
                  textos))
    return false;
  QStringList movidos;
  for (size_t i = 0; i < kContadores.size(); ++i) {
    const int col = kContadores[i];
    if (Entero(col) == cargados_[i]) continue;
    const QLatin1String nombre(TablaBD().columnas[static_cast<size_t>(col)].nombre);
    // Compare and set: a counter that moved since this object loaded it is not put back.
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("UPDATE Folios SET %1 = ? WHERE Id = ? AND ifnull(%1, 0) = ? RETURNING Id").arg(nombre),
        {static_cast<qint64>(Entero(col)), static_cast<qint64>(Id()), static_cast<qint64>(cargados_[i])});
    if (!r.Abierto()) return false;
    if (r.Vacio()) movidos << nombre;
  }
  if (!movidos.isEmpty()) {
    MsgExclamacion(QStringLiteral("Los folios cambiaron mientras se editaban (%1): no se guardó ningún cambio. "
                                  "Vuelva a cargar los datos e intente de nuevo.")
                       .arg(movidos.join(QStringLiteral(", "))),
                   TituloSistema);
    return false;
  }
  if (!t.Confirmar()) return false;
  return Cargar(Id());
}
