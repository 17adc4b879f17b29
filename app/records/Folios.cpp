/*
 * Keeps the folio counters, their series, the certificate paths and the private key's password.
 * Incrementar and Devolver move a counter directly in the database, one statement each. A loaded
 * object instead remembers in cargados_ the counters it read, and Grabar writes an edited one only
 * if the row still holds that value. setClave writes nothing to the database: it leaves the
 * encrypted text and the pending action in copias_ for Grabar, which saves everything in one
 * transaction. Cargar drops that pending action, so a new password must be saved before loading
 * again.
 */
#include "records/Folios.h"

#include "core/Mensajes.h"
#include "platform/Carpetas.h"
#include "platform/Secreto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Encrypting and decrypting both take the key file from this path, so a password encrypted with a
// different key file does not open here.
QString RutaLlaveDeSecretos() { return Carpetas::Datos() + QStringLiteral("/Selvar.key"); }

Folios::Folios() : EntidadBD(TablaBD()) {}

QString Folios::LimpiarTexto(int columna, const QString& texto) const {
  // The password must open the key: no character of it may change.
  if (columna == cclave) return texto;
  return EntidadBD::LimpiarTexto(columna, texto);
}

namespace {

std::optional<QString> Descifrar(const QString& guardada) {
  const std::optional<std::string> claro =
      selvar::DescifrarSecreto(guardada.toStdString(), QFile::encodeName(RutaLlaveDeSecretos()).toStdString());
  if (!claro) return std::nullopt;
  return QString::fromUtf8(claro->data(), static_cast<qsizetype>(claro->size()));
}

// Reads the table, not the object: a copy that setClave has prepared is found only after Grabar
// has inserted it.
QStringList OtrasCopias() {
  QStringList copias;
  if (!GestorBD) return copias;
  Conexion c(*GestorBD);
  const Recordset r = GestorBD->RetornarDatos(QStringLiteral("SELECT Clave FROM CopiasClaveLlave ORDER BY Id"));
  for (int i = 0; i < r.Filas(); ++i) copias << r.Campo(i, 0).Texto();
  return copias;
}

} // namespace

// The row's own text is tried first, then the copies in order of Id. Empty means either that no
// password is stored or that none opens with this account's key file; ClaveDeOtraCuenta tells the
// two apart.
QString Folios::Clave() const {
  const QString guardada = ClaveGuardada();
  if (guardada.isEmpty()) return {};
  // A value stored before encryption reads as it is; the next Grabar encrypts it.
  if (!selvar::EsSecretoCifrado(guardada.toStdString())) return guardada;
  if (const auto claro = Descifrar(guardada)) return *claro;
  for (const QString& copia : OtrasCopias())
    if (const auto claro = Descifrar(copia)) return *claro;
  return {};
}

bool Folios::ClaveDeOtraCuenta() const {
  const QString guardada = ClaveGuardada();
  return !guardada.isEmpty() && selvar::EsSecretoCifrado(guardada.toStdString()) && Clave().isEmpty();
}

bool Folios::setClave(const QString& clave) {
  // Both states are read before anything is changed, because setClaveGuardada below would alter
  // the answers.
  const bool deOtraCuenta = ClaveDeOtraCuenta();
  const bool enClaro = !ClaveGuardada().isEmpty() && !selvar::EsSecretoCifrado(ClaveGuardada().toStdString());
  // The same password: every copy stays as it is.
  if (!deOtraCuenta && !enClaro && clave == Clave()) return true;
  // An empty password clears the row's text at once in the object and, when Grabar runs, deletes
  // the copies too.
  if (clave.isEmpty()) {
    setClaveGuardada(QString());
    copias_ = Copias::Reemplazar;
    return true;
  }
  // Encryption comes before any assignment, so a failure leaves the stored text and copias_ as
  // they were.
  try {
    const QString cifrada = QString::fromStdString(
        selvar::CifrarSecreto(clave.toStdString(), QFile::encodeName(RutaLlaveDeSecretos()).toStdString()));
    if (deOtraCuenta) {
      // Entered again on this account: the copies of the other accounts keep working.
      copiaNueva_ = cifrada;
      copias_ = Copias::Agregar;
    } else {
      setClaveGuardada(cifrada);
      // Where the row held readable text, copias_ is left alone: encrypting it does not by itself
      // delete the other copies.
      if (!enClaro) copias_ = Copias::Reemplazar;
    }
    return true;
  } catch (const std::exception&) {
    MsgCritico(QStringLiteral("No se pudo proteger la contraseña de la llave privada: no se guardó."), TituloSistema);
    return false;
  }
}

// Encrypts a password still stored as readable text in row 1. True also covers having nothing to
// do (no row loaded, no password, or one already encrypted), so it can be called repeatedly.
bool Folios::ProtegerClaveGuardada() {
  Folios f;
  if (!f.Cargar(1)) return true;
  const std::string guardada = f.ClaveGuardada().toStdString();
  if (guardada.empty() || selvar::EsSecretoCifrado(guardada)) return true;
  return f.setClave(QString::fromStdString(guardada)) && f.Grabar();
}

QString Folios::CarpetaCertificados() { return Carpetas::Datos() + QStringLiteral("/certificados"); }

namespace {

bool Legible(const QString& ruta) {
  const QFileInfo i(ruta);
  return i.isFile() && i.isReadable();
}

// A copy the program made: every saved certificate and key lies in some account's private store.
bool EnUnAlmacen(const QString& ruta) { return QFileInfo(ruta).dir().dirName() == QStringLiteral("certificados"); }

// Keeps only the file name: a row path ending in "certificados/a.cer" of another account becomes
// "a.cer" in this account's folder.
QString CopiaPropia(const QString& ruta) {
  return Folios::CarpetaCertificados() + u'/' + QFileInfo(ruta).fileName();
}

} // namespace

// Prefers the stored path, then this account's copy. When neither can be read the stored path
// comes back unchanged, so a result is not proof that the file exists.
QString Folios::RutaUsable(const QString& rutaDeLaFila) {
  if (rutaDeLaFila.isEmpty() || Legible(rutaDeLaFila)) return rutaDeLaFila;
  const QString propia = CopiaPropia(rutaDeLaFila);
  return Legible(propia) ? propia : rutaDeLaFila;
}

// One unreadable file is enough. A path outside a folder named "certificados" is not counted, even
// when its file is missing.
bool Folios::ArchivosDeOtraCuenta() const {
  for (const QString& ruta : {Archivo_Cer(), Archivo_Key()})
    if (!ruta.isEmpty() && EnUnAlmacen(ruta) && !Legible(RutaUsable(ruta))) return true;
  return false;
}

// A column name cannot be bound as a parameter, so it goes into the SQL text; it comes from these
// fixed literals and never from input.
const char* Folios::Columna(Contador contador) {
  switch (contador) {
  case Contador::Factura: return "UltimoFolioFactura";
  case Contador::NotaDeVenta: return "UltimoFolioNotaDeVenta";
  case Contador::ComplementoPago: return "UltimoFolioComplementoPago";
  case Contador::NotaCredito: return "UltimoFolioNotaCredito";
  }
  return "UltimoFolioFactura";
}

// Adding and reading back are one statement, so two callers cannot receive the same folio. A Null
// counter gives 1, and 41 gives 42.
QString Folios::SentenciaIncrementar(Contador contador) {
  const QLatin1String c(Columna(contador));
  return QStringLiteral("UPDATE Folios SET %1 = ifnull(%1, 0) + 1 WHERE Id = 1 RETURNING %1").arg(c);
}

std::optional<qint32> Folios::Incrementar(Contador contador, ManejadorBD& bd) {
  Conexion c(bd);
  if (!c.Abierta()) return std::nullopt;
  const Recordset r = bd.RetornarDatos(SentenciaIncrementar(contador));
  // Without exactly one returned row no folio was obtained, and the caller gets none instead of a
  // zero.
  if (r.Filas() != 1) return std::nullopt;
  return static_cast<qint32>(r.Campo(0, 0).Entero());
}

// Gives a folio back only while it is still the last one. With the counter at 42, returning 42
// leaves 41 and gives true; if 43 has been handed out meanwhile, no row matches, the counter stays
// and the result is false.
bool Folios::Devolver(Contador contador, qint32 folio, ManejadorBD& bd) {
  const QLatin1String c(Columna(contador));
  Conexion con(bd);
  if (!con.Abierta()) return false;
  return bd.RetornarDatos(QStringLiteral("UPDATE Folios SET %1 = %1 - 1 WHERE Id = 1 AND %1 = ? RETURNING %1").arg(c),
                          {static_cast<qint64>(folio)})
             .Filas() == 1;
}

namespace {
// The enumerator's number is the index into kContadores and cargados_, and Grabar casts an index
// back to Contador, so all three must keep the same order.
int PosicionDe(Folios::Contador c) { return static_cast<int>(c); }
} // namespace

QString Folios::SerieDe(Contador contador) const {
  switch (contador) {
  case Contador::Factura: return SerieFactura();
  case Contador::NotaDeVenta: return SerieNotaDeVenta();
  case Contador::ComplementoPago: return SerieComplementoPago();
  case Contador::NotaCredito: return SerieNotaCredito();
  }
  return {};
}

qint32 Folios::ValorContador(Contador contador) const { return Entero(kContadores[static_cast<size_t>(PosicionDe(contador))]); }
qint32 Folios::ContadorCargado(Contador contador) const { return cargados_[static_cast<size_t>(PosicionDe(contador))]; }

// Greatest folio in use for a series, counting both saved documents and journal attempts: with 120
// in the documents and 121 reserved by an attempt, the answer is 121.
qint64 Folios::UltimoEmitido(Contador contador, const QString& serie, ManejadorBD& bd) {
  // The stamping journal reserves a folio (and keeps the sales note's to give back) from
  // before the provider is asked until the attempt is undone. Each greatest folio is read at an
  // index's end; the sales notes' folios kept to give back, among the open attempts only.
  QString sql;
  switch (contador) {
  case Contador::Factura:
    sql = QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(Folio) AS m FROM Ventas WHERE Comprobante = 'FACTURA' "
                         "AND TRIM(Serie) = ?1 UNION ALL SELECT MAX(Folio) FROM IntentosDeTimbrado "
                         "WHERE Tipo = 'FACTURA' AND Estado <> 'DESHECHO' AND TRIM(Serie) = ?1)");
    break;
  case Contador::NotaDeVenta:
    // A sales note's folio stands in FolioAnterior of a FACTURA attempt. INDEXED BY makes the
    // statement fail if that index does not exist, so the index cannot be renamed or dropped
    // alone.
    sql = QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(Folio) AS m FROM Ventas WHERE Comprobante = 'NOTA DE VENTA' "
                         "AND TRIM(Serie) = ?1 UNION ALL SELECT MAX(FolioAnterior) FROM IntentosDeTimbrado "
                         "INDEXED BY IntentosDeTimbrado_Estado WHERE Tipo = 'FACTURA' AND Estado IN ('PREPARADO', "
                         "'ENVIADO') AND TRIM(SerieAnterior) = ?1)");
    break;
  case Contador::ComplementoPago:
    // The cast makes the receipts' folios compare as numbers; as texts, "9" would be greater than
    // "10". Payments and their substitutes share one series, so both kinds of attempt count.
    sql = QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(CAST(Folio AS INTEGER)) AS m FROM Recibos WHERE TRIM(Serie) = ?1 "
                         "UNION ALL SELECT MAX(Folio) FROM IntentosDeTimbrado WHERE Tipo = 'PAGO' AND Estado <> 'DESHECHO' "
                         "AND TRIM(Serie) = ?1 UNION ALL SELECT MAX(Folio) FROM IntentosDeTimbrado WHERE "
                         "Tipo = 'PAGO_SUSTITUTO' AND Estado <> 'DESHECHO' AND TRIM(Serie) = ?1)");
    break;
  case Contador::NotaCredito:
    sql = QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(Folio) AS m FROM Notas_de_Creditos WHERE TRIM(Serie) = ?1 "
                         "UNION ALL SELECT MAX(Folio) FROM IntentosDeTimbrado WHERE Tipo = 'NOTA_CREDITO' "
                         "AND Estado <> 'DESHECHO' AND TRIM(Serie) = ?1)");
    break;
  }
  Conexion c(bd);
  // The series is trimmed here and in the SQL, so outer blanks do not separate two series. MAX
  // over no rows gives Null, which becomes 0.
  const Recordset r = bd.RetornarDatos(sql, {serie.trimmed()});
  return r.Vacio() || r.Campo(0, 0).EsNulo() ? 0 : r.Campo(0, 0).Entero();
}

bool Folios::Cargar(qint32 id) {
  // Cleared before the load, so a pending copy is dropped even when loading fails.
  copias_ = Copias::SinCambio;
  copiaNueva_.clear();
  if (!EntidadBD::Cargar(id)) return false;
  for (size_t i = 0; i < kContadores.size(); ++i) cargados_[i] = Entero(kContadores[i]);
  return true;
}

// Saves in a fixed order: texts, counters, copies of the password, then Confirmar. Each return
// before Confirmar leaves the transaction unconfirmed, which is how one refused counter also holds
// back the texts.
bool Folios::Grabar() {
  if (Id() == 0) {
    if (!EntidadBD::Grabar()) return false;
    return true;
  }
  Transaccion t(*GestorBD);
  if (!t.Activa()) return false;
  // The texts reach the row only while they still hold what this object read: a series, file or
  // password another user saved meanwhile is not written over. Only the texts changed are
  // written: one left alone keeps its stored bytes.
  static constexpr std::array<int, 7> kTextos{cSerieFactura, cSerieNotaDeVenta,     cArchivo_Cer,     cArchivo_Key,
                                              cclave, cSerieComplementoPago, cSerieNotaCredito};
  QStringList asignaciones, condiciones;
  Parametros valores, leidos;
  for (const int col : kTextos) {
    const QLatin1String nombre(TablaBD().columnas[static_cast<size_t>(col)].nombre);
    if (!SinCambio(col)) {
      asignaciones << nombre + QStringLiteral(" = ?");
      valores.push_back(Campo(col));
    }
    // The condition is added for unchanged texts too, so another user's change to any of these
    // seven columns stops the save.
    if (const Valor* leido = Leido(col)) {
      condiciones << QStringLiteral(" AND ") + CondicionComoSeGuardo(nombre);
      leidos.push_back(*leido);
    }
  }
  // Nothing changed: the statement still checks that the row is as read.
  if (asignaciones.isEmpty()) asignaciones << QStringLiteral("Id = Id");
  // The values must follow the order of the placeholders: new texts first, then the Id, then the
  // texts as read.
  valores.push_back(static_cast<qint64>(Id()));
  valores.insert(valores.end(), leidos.begin(), leidos.end());
  bool perdida = false;
  const bool escrita =
      t.EjecutarEnFila(QStringLiteral("UPDATE Folios SET %1 WHERE Id = ?%2")
                           .arg(asignaciones.join(QStringLiteral(", ")), condiciones.join(QString())),
                       valores, &perdida);
  // Noted before the return, so the outcome is recorded for a failed write as well.
  AnotarFilaPerdida(perdida);
  if (!escrita) return false;
  QStringList movidos;
  for (size_t i = 0; i < kContadores.size(); ++i) {
    const int col = kContadores[i];
    // A counter left alone is skipped, so folios handed out since loading neither block the save
    // nor get overwritten.
    if (Entero(col) == cargados_[i]) continue;
    const QLatin1String nombre(TablaBD().columnas[static_cast<size_t>(col)].nombre);
    const auto contador = static_cast<Contador>(i);
    // The check uses the series held by this object, which may have just been edited. If 95 is the
    // last folio issued, 90 is refused, while 95 passes and makes 96 the next.
    if (const qint64 emitido = UltimoEmitido(contador, SerieDe(contador)); Entero(col) < emitido) {
      MsgExclamacion(QStringLiteral("%1 no puede quedar en %2: el folio %3 de la serie \"%4\" ya fue emitido. "
                                    "No se guardó ningún cambio.")
                         .arg(nombre)
                         .arg(Entero(col))
                         .arg(emitido)
                         .arg(SerieDe(contador).trimmed()),
                     TituloSistema);
      return false;
    }
    // Compare and set: a counter that moved since this object loaded it is not put back.
    const Recordset r = GestorBD->RetornarDatos(
        QStringLiteral("UPDATE Folios SET %1 = ? WHERE Id = ? AND ifnull(%1, 0) = ? RETURNING Id").arg(nombre),
        {static_cast<qint64>(Entero(col)), static_cast<qint64>(Id()), static_cast<qint64>(cargados_[i])});
    if (!r.Abierto()) return false;
    // Loaded as 40 and edited to 50, a counter that now stands at 41 in the row matches nothing.
    // Its name is collected and the loop goes on, so the message can list all that moved.
    if (r.Vacio()) movidos << nombre;
  }
  // The copies change in the same transaction as the row's password, so neither is saved without
  // the other.
  switch (copias_) {
  case Copias::SinCambio: break;
  case Copias::Agregar:
    if (!t.Ejecutar(QStringLiteral("INSERT INTO CopiasClaveLlave (Clave) VALUES (?)"), {copiaNueva_})) return false;
    break;
  case Copias::Reemplazar:
    // Another account's copy holds the old password: it is entered there again.
    if (!t.Ejecutar(QStringLiteral("DELETE FROM CopiasClaveLlave"))) return false;
    break;
  }
  if (!movidos.isEmpty()) {
    MsgExclamacion(QStringLiteral("Los folios cambiaron mientras se editaban (%1): no se guardó ningún cambio. "
                                  "Vuelva a cargar los datos e intente de nuevo.")
                       .arg(movidos.join(QStringLiteral(", "))),
                   TituloSistema);
    return false;
  }
  if (!t.Confirmar()) return false;
  // Reading the row again renews cargados_ and clears copias_, so a second Grabar compares with
  // what was just written and does not repeat the copy's insertion or deletion.
  return Cargar(Id());
}
