/*
 * Copies units, billing items, customers, folio settings and issuer data from a source database
 * into the working one. Each import reads its table into a TablaFuente through LeerTabla, wraps a
 * row in a Fila that converts the values and passes them to a record's setters, and saves in a
 * transaction of its own, so a failed import does not undo an earlier one. Units, items and
 * customers share CopiarFilas, which adds new rows; folios and issuer data update the single
 * record with Id 1. Results reach the user as lines of a summary, and the optional callbacks
 * report progress.
 */
#include "admin/ImportacionBD.h"

#include "admin/Certificados.h"
#include "core/ManejadorBD.h"
#include "masterdata/Articulos.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "masterdata/Medidas.h"
#include "records/Folios.h"
#include "records/Ventas.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// What a source value became, or why it could not be taken.
template <typename T>
struct Conversion {
  // Set when the conversion worked, even for an accepted Null; otherwise `problema` holds a phrase
  // that Fila puts after the column name.
  std::optional<T> valor;
  QString problema;
};

// Builds the middle of a refusal such as "trae la fecha 05/03/2020 en lugar de un texto". Text is
// cut to 40 characters to keep the summary line short. The default covers the numeric types; the
// converters deal with Null before calling this.
QString Describir(const ValorFuente& v) {
  switch (v.tipo) {
  case ValorFuente::Tipo::Texto: return QStringLiteral("el texto «") + v.texto.left(40) + QStringLiteral("»");
  case ValorFuente::Tipo::Fecha: return QStringLiteral("la fecha ") + v.fecha.toString(QStringLiteral("dd/MM/yyyy"));
  case ValorFuente::Tipo::Booleano: return QStringLiteral("un valor sí/no");
  default: return QStringLiteral("un número");
  }
}

// A text column: numbers read as the earlier edition showed them; a Null is "" where the copy's
// rule says so, else the row has no value there.
Conversion<QString> ComoTexto(const ValorFuente& v, bool nuloEsVacio) {
  switch (v.tipo) {
  case ValorFuente::Tipo::Nulo:
    if (nuloEsVacio) return {QString(), {}};
    return {std::nullopt, QStringLiteral("no tiene valor")};
  case ValorFuente::Tipo::Texto: return {v.texto, {}};
  case ValorFuente::Tipo::Entero: return {QString::number(v.entero), {}};
  // An amount arrives as a whole count of ten-thousandths: 125000 stands for 12.5.
  case ValorFuente::Tipo::Importe: return {Moneda::DesdeDiezmilesimos(v.entero).TextoPlano(), {}};
  // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 becomes "0.3".
  case ValorFuente::Tipo::Real: return {QString::number(v.real, 'g', 15), {}};
  default: return {std::nullopt, QStringLiteral("trae ") + Describir(v) + QStringLiteral(" en lugar de un texto")};
  }
}

// An amount with four decimals; a Null amount is 0 (no price, no limit).
Conversion<Moneda> ComoImporte(const ValorFuente& v) {
  switch (v.tipo) {
  case ValorFuente::Tipo::Nulo: return {Moneda(), {}};
  case ValorFuente::Tipo::Importe: return {Moneda::DesdeDiezmilesimos(v.entero), {}};
  case ValorFuente::Tipo::Entero: return {Moneda::DesdeEntero(v.entero), {}};
  case ValorFuente::Tipo::Real:
    // The limit leaves room for the four decimals: 9.0e14 times 10,000 is 9.0e18, just under the
    // 64-bit maximum of about 9.22e18. NaN and infinity are refused as well.
    if (std::isfinite(v.real) && std::fabs(v.real) < 9.0e14) return {ImporteDeDouble(v.real), {}};
    break;
  case ValorFuente::Tipo::Texto:
    if (auto m = Moneda::DesdeTexto(v.texto.trimmed())) return {*m, {}};
    break;
  default: break;
  }
  return {std::nullopt, QStringLiteral("trae ") + Describir(v) + QStringLiteral(" en lugar de un importe")};
}

// A whole number of 32 bits; a Null is 0 (a counter with nothing issued).
Conversion<qint32> ComoEntero(const ValorFuente& v) {
  std::optional<qint64> n;
  switch (v.tipo) {
  case ValorFuente::Tipo::Nulo: return {0, {}};
  case ValorFuente::Tipo::Entero: n = v.entero; break;
  case ValorFuente::Tipo::Importe:
    // Only an amount without a fraction is taken: 7.0000 becomes 7, while 7.5000 is refused
    // instead of being rounded.
    if (v.entero % Moneda::Escala == 0) n = v.entero / Moneda::Escala;
    break;
  case ValorFuente::Tipo::Real:
    // The size test comes before the cast because converting a double that does not fit a qint64
    // is undefined. The narrower 32-bit limit is applied below, for the source types together.
    if (std::isfinite(v.real) && v.real == std::trunc(v.real) && std::fabs(v.real) < 1e12) n = static_cast<qint64>(v.real);
    break;
  case ValorFuente::Tipo::Texto: {
    // Text must be a whole number from end to end. Blank text fails here, unlike a Null, which
    // gives 0.
    bool ok = false;
    const qint64 t = v.texto.trimmed().toLongLong(&ok);
    if (ok) n = t;
    break;
  }
  default: break;
  }
  // Compared as 64-bit before narrowing, so 2147483648 is refused and does not wrap round to a
  // negative number.
  if (n && *n >= std::numeric_limits<qint32>::min() && *n <= std::numeric_limits<qint32>::max())
    return {static_cast<qint32>(*n), {}};
  return {std::nullopt, QStringLiteral("trae ") + Describir(v) + QStringLiteral(" en lugar de un número entero")};
}

// A date; a Null leaves the date unset.
Conversion<QDateTime> ComoFecha(const ValorFuente& v) {
  switch (v.tipo) {
  case ValorFuente::Tipo::Nulo: return {QDateTime(), {}};
  case ValorFuente::Tipo::Fecha: return {v.fecha, {}};
  case ValorFuente::Tipo::Texto: {
    const QString t = v.texto.trimmed();
    // Blank text counts as no date, the same as a Null.
    if (t.isEmpty()) return {QDateTime(), {}};
    // Formats are tried in order and must match the whole text, so a date with a time fails the
    // first three and reaches the last two. Slashed dates are read day first: "03/04/2020" is 3
    // April.
    for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
      const QDateTime f = QDateTime::fromString(t, QString::fromLatin1(formato));
      if (f.isValid()) return {f, {}};
    }
    break;
  }
  default: break;
  }
  return {std::nullopt, QStringLiteral("trae ") + Describir(v) + QStringLiteral(" en lugar de una fecha")};
}

// One source row on its way into one record: each column converted and set through the record's
// setter; the first value that cannot be taken marks the row as left out, with the reason.
class Fila {
public:
  // Keeps a reference to the table, not a copy, so the table must outlive the Fila. `fila` must be
  // a valid index, since it is not checked here.
  Fila(const TablaFuente& t, size_t fila) : t_(t), fila_(fila) {}

  const ValorFuente& Valor(const QString& columna) const {
    // Static so that the reference returned for an absent column stays valid after the call.
    static const ValorFuente nulo;
    // Case is ignored because the imports ask for a column in one spelling and look it up in
    // another, such as "Codigo" and "codigo". A column that is not in the table reads as Null and
    // follows the Null rule of its conversion.
    for (qsizetype i = 0; i < t_.columnas.size(); ++i)
      if (t_.columnas[i].compare(columna, Qt::CaseInsensitive) == 0) return t_.filas[fila_][static_cast<size_t>(i)];
    return nulo;
  }

  // A text: set, then checked as stored (after the record's cleaning) against the longest text
  // the program's window for it accepts (0: no limit).
  template <typename Setter, typename Getter>
  void Texto(const QString& columna, bool nuloEsVacio, int largo, Setter poner, Getter leer) {
    // Once a column has failed, the remaining calls do nothing, so the reason reported is the
    // first one in call order. Setters that ran before the failure have already changed the
    // record, so callers test Bien before saving it.
    if (!problema_.isEmpty()) return;
    const auto c = ComoTexto(Valor(columna), nuloEsVacio);
    if (!c.valor) return Falla(columna, c.problema);
    poner(*c.valor);
    // Measured through the getter because the setter may alter the text. Text over the limit is
    // not cut: the row is refused, though the record already holds the value.
    const int tiene = static_cast<int>(leer().size());
    if (largo > 0 && tiene > largo)
      Falla(columna, QStringLiteral("tiene %1 caracteres (el máximo es %2)").arg(tiene).arg(largo));
  }
  template <typename Setter>
  void Importe(const QString& columna, Setter poner) {
    if (!problema_.isEmpty()) return;
    // The setter is not called when the conversion fails, so the record keeps its previous amount.
    const auto c = ComoImporte(Valor(columna));
    if (!c.valor) return Falla(columna, c.problema);
    poner(*c.valor);
  }
  template <typename Setter>
  void Entero(const QString& columna, Setter poner) {
    if (!problema_.isEmpty()) return;
    const auto c = ComoEntero(Valor(columna));
    if (!c.valor) return Falla(columna, c.problema);
    poner(*c.valor);
  }
  template <typename Setter>
  void Fecha(const QString& columna, Setter poner) {
    if (!problema_.isEmpty()) return;
    const auto c = ComoFecha(Valor(columna));
    // A Null or blank date is not a failure: the setter receives an invalid QDateTime and has to
    // cope with it.
    if (!c.valor) return Falla(columna, c.problema);
    poner(*c.valor);
  }

  bool Bien() const { return problema_.isEmpty(); }
  const QString& Problema() const { return problema_; }

private:
  // The column name opens the reason, for example "codigo no tiene valor". It makes the text
  // non-empty, which is what marks the row as failed.
  void Falla(const QString& columna, const QString& porque) { problema_ = columna + QStringLiteral(" ") + porque; }

  const TablaFuente& t_;
  size_t fila_;
  QString problema_;
};

// Used for the duplicate check and to name the row in messages, before the record is filled. A
// Null or unusable code gives "" without marking the row; the later Texto call on "codigo" is what
// refuses it.
QString CodigoDeFila(const Fila& f) {
  const auto c = ComoTexto(f.Valor(QStringLiteral("codigo")), true);
  return c.valor ? *c.valor : QString();
}

} // namespace

bool ImportacionBD::LeerTabla(const QString& tabla, const QStringList& columnas, TablaFuente& t,
                              const QString& queSeCopia) {
  QString error;
  // On failure the reason is already in the summary, so callers simply return, before alEmpezar
  // announces a row count.
  if (fuente_.Leer(tabla, columnas, t, error)) return true;
  Linea(QStringLiteral(" No se importaron ") + queSeCopia + QStringLiteral(": ") + error);
  return false;
}

// Tells whether a source can be used and which of its lists have rows. The three tables must be
// readable for `valida` to be true, but they may be empty.
ImportacionBD::Contenido ImportacionBD::Examinar(FuenteDeDatos& fuente) {
  Contenido c;
  TablaFuente t;
  QString error;
  if (!fuente.Leer(QStringLiteral("Clientes"), {}, t, error)) return c;
  c.clientes = !t.filas.empty();
  // Returns a new Contenido and not `c`, so a flag set from an earlier table does not survive a
  // source that turns out to be unusable.
  if (!fuente.Leer(QStringLiteral("articulos"), {}, t, error)) return {};
  c.articulos = !t.filas.empty();
  if (!fuente.Leer(QStringLiteral("ventas"), {QStringLiteral("Id")}, t, error)) return {};
  c.valida = true;
  return c;
}

namespace {

// The frame of the three row copies: one transaction; a row whose code the working table
// already has is skipped; a row that cannot be taken is left out and named; a failed write
// undoes the whole copy.
template <typename Registro, typename Llenar>
void CopiarFilas(const TablaFuente& t, const QString& nombreFila, const std::function<void(int)>& avanzar,
                 QString& resumen, const QString& lineaCuenta, const QString& queSeCopia, Llenar llenar) {
  // `Registro` must offer Id, getExisteCodigo and Insertar; `llenar` moves the columns from the
  // Fila into the record. The summary is written after the transaction has ended, so it reports
  // the final outcome.
  QStringList omitidas;
  int cuenta = 0;
  bool bien = false;
  {
    Transaccion tr(*GestorBD);
    bien = tr.Activa();
    // An inactive transaction skips the loop and falls through to the failure message.
    for (size_t i = 0; bien && i < t.filas.size(); ++i) {
      // Called with the position counted from 1, before the duplicate check, so progress also
      // advances over rows that are skipped or refused.
      if (avanzar) avanzar(static_cast<int>(i) + 1);
      Fila fila(t, i);
      // A new record for each row, so no value carries over from the row before.
      Registro r;
      const QString codigo = CodigoDeFila(fila);
      // Skipped rows are neither counted nor named. The existing record keeps its data: the import
      // adds rows and does not update them.
      if (r.getExisteCodigo(r.Id(), codigo)) continue;
      llenar(fila, r);
      // A row with unusable data does not stop the copy. With three rows and a bad second one, the
      // other two are inserted, the count is 2 and one line gives the reason.
      if (!fila.Bien()) {
        omitidas << QStringLiteral("   %1 «%2» no importado: %3").arg(nombreFila, codigo, fila.Problema());
        continue;
      }
      if (!r.Insertar()) {
        bien = false;
        // Replaces the list of refused rows with the one that stopped the copy, since nothing of
        // the copy remains.
        omitidas = {QStringLiteral("   no se pudo grabar %1 «%2»").arg(nombreFila, codigo)};
        break;
      }
      ++cuenta;
    }
    // The commit is tried only if no insert failed, and its own failure also turns the result into
    // "not imported".
    bien = bien && tr.Confirmar();
  }
  if (bien) {
    resumen += QStringLiteral(" ") + QString::number(cuenta) + lineaCuenta + QStringLiteral("\r\n");
  } else {
    resumen += QStringLiteral(" No se importaron ") + queSeCopia +
               QStringLiteral(": la base de datos de trabajo quedó como estaba.\r\n");
  }
  // Written after either outcome, so the reasons for refused rows also appear when the commit
  // fails.
  for (const QString& o : omitidas) resumen += o + QStringLiteral("\r\n");
}

} // namespace

void ImportacionBD::ImportarUnidadesDeMedidas() {
  TablaFuente t;
  const QString que = QStringLiteral("las unidades de medidas");
  if (!LeerTabla(QStringLiteral("Medidas"), {QStringLiteral("Id"), QStringLiteral("Codigo"), QStringLiteral("Medida")}, t, que))
    return;
  if (alEmpezar) alEmpezar(static_cast<int>(t.filas.size()));
  CopiarFilas<Medidas>(t, QStringLiteral("Unidad"), alAvanzar, resumen_, QStringLiteral(" Unidades de medidas importadas"),
                       que, [](Fila& f, Medidas& m) {
                         // A unit needs a code, so a Null there leaves the row out; a Null
                         // description is taken as empty text. The lambdas capture by reference,
                         // which works because Texto calls them before it returns.
                         f.Texto(QStringLiteral("codigo"), false, 50, [&](const QString& v) { m.setcodigo(v); },
                                 [&] { return m.codigo(); });
                         f.Texto(QStringLiteral("medida"), true, 255, [&](const QString& v) { m.setMedida(v); },
                                 [&] { return m.Medida(); });
                       });
}

void ImportacionBD::ImportarConceptos() {
  TablaFuente t;
  const QString que = QStringLiteral("los conceptos de facturación");
  if (!LeerTabla(QStringLiteral("Articulos"),
                 {QStringLiteral("Id"), QStringLiteral("ClaveProdServ"), QStringLiteral("ClaveUnidad"), QStringLiteral("Codigo"),
                  QStringLiteral("Articulo"), QStringLiteral("Precio"), QStringLiteral("Unidad")},
                 t, que))
    return;
  if (alEmpezar) alEmpezar(static_cast<int>(t.filas.size()));
  CopiarFilas<Articulos>(
      t, QStringLiteral("Concepto"), alAvanzar, resumen_, QStringLiteral(" Conceptos de facturación importados"), que,
      [](Fila& f, Articulos& a) {
        // The order of these calls decides which problem is reported: a row with a bad price and
        // an overlong ClaveUnidad is reported for the price.
        f.Texto(QStringLiteral("Articulo"), true, 0, [&](const QString& v) { a.setarticulo(v); }, [&] { return a.articulo(); });
        f.Texto(QStringLiteral("codigo"), false, 50, [&](const QString& v) { a.setcodigo(v); }, [&] { return a.codigo(); });
        // An item without a price is imported at 0, because ComoImporte accepts Null.
        f.Importe(QStringLiteral("precio"), [&](Moneda v) { a.setprecio(v); });
        f.Texto(QStringLiteral("unidad"), true, 50, [&](const QString& v) { a.setUnidad(v); }, [&] { return a.Unidad(); });
        // Codes over 8 characters here, or over 3 in ClaveUnidad below, leave the item out; a
        // shortened code would be a different one.
        f.Texto(QStringLiteral("ClaveProdServ"), true, 8, [&](const QString& v) { a.setClaveProdServ(v); },
                [&] { return a.ClaveProdServ(); });
        f.Texto(QStringLiteral("ClaveUnidad"), true, 3, [&](const QString& v) { a.setClaveUnidad(v); },
                [&] { return a.ClaveUnidad(); });
      });
}

void ImportacionBD::ImportarClientes() {
  TablaFuente t;
  const QString que = QStringLiteral("los clientes");
  // Columns used by the filling code below must be listed here. One that is left out would read as
  // Null, which becomes empty text or refuses the row, depending on its rule.
  const QStringList columnas{QStringLiteral("Id"),        QStringLiteral("Codigo"),      QStringLiteral("Cliente"),
                             QStringLiteral("RFC"),       QStringLiteral("Calle"),       QStringLiteral("NumExterior"),
                             QStringLiteral("NumInterior"), QStringLiteral("Localidad"), QStringLiteral("Colonia"),
                             QStringLiteral("Referencia"), QStringLiteral("Municipio"),  QStringLiteral("Estado"),
                             QStringLiteral("CP"),        QStringLiteral("Pais"),        QStringLiteral("Telefono"),
                             QStringLiteral("celular"),   QStringLiteral("Fax"),         QStringLiteral("Email"),
                             QStringLiteral("url"),       QStringLiteral("Notas"),       QStringLiteral("Contacto"),
                             QStringLiteral("FechaAlta")};
  if (!LeerTabla(QStringLiteral("Clientes"), columnas, t, que)) return;
  if (alEmpezar) alEmpezar(static_cast<int>(t.filas.size()));
  CopiarFilas<Clientes>(t, QStringLiteral("Cliente"), alAvanzar, resumen_, QStringLiteral(" clientes importados"), que,
                        [](Fila& f, Clientes& c) {
// Pastes the property name into both accessors: `Calle` gives c.setCalle(v) and c.Calle(). The
// name must therefore match the record's spelling, as in `estado` or `celular`, while the column
// name may differ in case.
#define QUENTA_TEXTO_CLIENTE(col, nulo, largo, prop) \
  f.Texto(QStringLiteral(col), nulo, largo, [&](const QString& v) { c.set##prop(v); }, [&] { return c.prop(); })
                          QUENTA_TEXTO_CLIENTE("calle", true, 200, Calle);
                          QUENTA_TEXTO_CLIENTE("celular", true, 50, celular);
                          // Name, code and RFC are the three columns that must have a value; a
                          // Null in one of them leaves the customer out.
                          QUENTA_TEXTO_CLIENTE("cliente", false, 200, Cliente);
                          QUENTA_TEXTO_CLIENTE("codigo", false, 50, codigo);
                          QUENTA_TEXTO_CLIENTE("colonia", true, 200, Colonia);
                          QUENTA_TEXTO_CLIENTE("contacto", true, 50, Contacto);
                          QUENTA_TEXTO_CLIENTE("cp", true, 50, CP);
                          // The length 0 here and for notes and reference means that long text is
                          // accepted whole.
                          QUENTA_TEXTO_CLIENTE("email", true, 0, Email);
                          QUENTA_TEXTO_CLIENTE("estado", true, 200, estado);
                          QUENTA_TEXTO_CLIENTE("fax", true, 50, Fax);
                          // The text formats accepted by ComoFecha apply here; a date in another
                          // format leaves the customer out.
                          f.Fecha(QStringLiteral("FechaAlta"), [&](const QDateTime& v) { c.setFechaAlta(v); });
                          QUENTA_TEXTO_CLIENTE("Localidad", true, 200, Localidad);
                          QUENTA_TEXTO_CLIENTE("Municipio", true, 200, Municipio);
                          QUENTA_TEXTO_CLIENTE("notas", true, 0, Notas);
                          QUENTA_TEXTO_CLIENTE("NumExterior", true, 50, NumExterior);
                          QUENTA_TEXTO_CLIENTE("NumInterior", true, 50, NumInterior);
                          QUENTA_TEXTO_CLIENTE("Pais", true, 200, Pais);
                          QUENTA_TEXTO_CLIENTE("Referencia", true, 0, Referencia);
                          QUENTA_TEXTO_CLIENTE("rfc", false, 50, RFC);
                          QUENTA_TEXTO_CLIENTE("telefono", true, 50, Telefono);
                          QUENTA_TEXTO_CLIENTE("url", true, 50, url);
#undef QUENTA_TEXTO_CLIENTE
                        });
}

void ImportacionBD::ImportarCertificadosYFolios() {
  TablaFuente t;
  const QString que = QStringLiteral("los certificados y folios");
  if (!LeerTabla(QStringLiteral("Folios"),
                 {QStringLiteral("Id"), QStringLiteral("UltimoFolioFactura"), QStringLiteral("UltimoFolioNotaDeVenta"),
                  QStringLiteral("SerieFactura"), QStringLiteral("SerieNotaDeVenta"), QStringLiteral("Archivo_Cer"),
                  QStringLiteral("Archivo_Key"), QStringLiteral("clave")},
                 t, que))
    return;
  // The table size stands for "not found". The loop runs to the end, so with repeated Ids the last
  // row with Id 1 is used; an Id that cannot be converted never equals 1.
  size_t unoEn = t.filas.size();
  for (size_t i = 0; i < t.filas.size(); ++i)
    if (ComoEntero(Fila(t, i).Valor(QStringLiteral("Id"))).valor == 1) unoEn = i;
  // The total for the progress display is one record or none, however many rows the table has.
  if (alEmpezar) alEmpezar(unoEn < t.filas.size() ? 1 : 0);
  const QString linea = QStringLiteral("Configuración de certificados y folios importados");
  if (unoEn == t.filas.size()) {
    Linea(linea);
    Linea(QStringLiteral("   la base de origen no tiene la configuración de folios; no se cambió nada"));
    return;
  }
  Fila fila(t, unoEn);
  Folios f;
  // The working record is loaded first so that the import edits it, and so that its counters are
  // known before they are replaced.
  f.Cargar(1);
  const qint32 factura0 = f.UltimoFolioFactura();
  const qint32 nota0 = f.UltimoFolioNotaDeVenta();
  // Counters and password wait in local variables: the counters must still be compared with the
  // working ones, and the password is set inside the transaction and used again for the check at
  // the end.
  qint32 factura = 0, nota = 0;
  QString clave;
  fila.Texto(QStringLiteral("Archivo_Cer"), true, 0, [&](const QString& v) { f.setArchivo_Cer(v); }, [&] { return f.Archivo_Cer(); });
  fila.Texto(QStringLiteral("Archivo_Key"), true, 0, [&](const QString& v) { f.setArchivo_Key(v); }, [&] { return f.Archivo_Key(); });
  fila.Texto(QStringLiteral("clave"), true, 0, [&](const QString& v) { clave = v; }, [&] { return clave; });
  // The series are set before the counters are worked out, because the search for the last folio
  // issued depends on the imported series.
  fila.Texto(QStringLiteral("SerieFactura"), true, 0, [&](const QString& v) { f.setSerieFactura(v); },
             [&] { return f.SerieFactura(); });
  fila.Texto(QStringLiteral("SerieNotaDeVenta"), true, 0, [&](const QString& v) { f.setSerieNotaDeVenta(v); },
             [&] { return f.SerieNotaDeVenta(); });
  fila.Entero(QStringLiteral("UltimoFolioNotaDeVenta"), [&](qint32 v) { nota = v; });
  fila.Entero(QStringLiteral("UltimoFolioFactura"), [&](qint32 v) { factura = v; });
  // Nothing has been written at this point; the changes exist only in `f`, which is dropped on
  // return.
  if (!fila.Bien()) {
    Linea(QStringLiteral(" No se importaron ") + que + QStringLiteral(": ") + fila.Problema() + QStringLiteral("."));
    return;
  }
  QStringList avisos;
  // A counter never goes down, nor below a folio already issued or reserved in its series.
  auto elMayor = [&](qint32 importado, qint32 actual, qint32 emitido, const QString& cual) {
    // Takes the largest of three. Imported 120, current 150 and issued 148 give 150 and a notice;
    // an imported 200 wins and gives none. A lower counter would hand out folios already used.
    const qint32 m = std::max({importado, actual, emitido});
    if (m != importado)
      avisos << QStringLiteral("   el último folio de %1 queda en %2 y no en el importado (%3): la base de trabajo ya llegó a ese folio")
                    .arg(cual)
                    .arg(m)
                    .arg(importado);
    return m;
  };
  // The getter returns the series just imported, so issued folios are searched in the series that
  // will be used from now on.
  f.setUltimoFolioFactura(elMayor(factura, factura0, static_cast<qint32>(Folios::UltimoEmitido(Folios::Contador::Factura, f.SerieFactura())),
                                  QStringLiteral("factura")));
  f.setUltimoFolioNotaDeVenta(elMayor(nota, nota0,
                                      static_cast<qint32>(Folios::UltimoEmitido(Folios::Contador::NotaDeVenta, f.SerieNotaDeVenta())),
                                      QStringLiteral("nota de venta")));
  bool bien = false;
  {
    Transaccion tr(*GestorBD);
    // The chain stops at the first failure, so Confirmar is reached only when the password was
    // accepted and the record saved. Without it the transaction ends uncommitted.
    bien = tr.Activa() && f.setClave(clave) && f.Grabar() && tr.Confirmar();
  }
  if (!bien) {
    Linea(QStringLiteral(" No se importaron ") + que + QStringLiteral(": la base de datos de trabajo quedó como estaba."));
    return;
  }
  Linea(linea);
  // The counter notices wait until the save has succeeded, so they do not describe counters that
  // were never stored.
  for (const QString& a : avisos) Linea(a);
  // The files are the earlier edition's paths: say now when they will not stamp.
  const Certificados::Verificacion v = Certificados::Verificar(f.RutaCer(), f.RutaKey(), clave, QString());
  if (v.veredicto != Certificados::Veredicto::Correcta) {
    QString porque;
    switch (v.veredicto) {
    case Certificados::Veredicto::SinArchivoCer: porque = QStringLiteral("no se encontró el certificado ") + f.Archivo_Cer(); break;
    case Certificados::Veredicto::SinArchivoKey: porque = QStringLiteral("no se encontró la llave ") + f.Archivo_Key(); break;
    case Certificados::Veredicto::CertificadoInvalido: porque = QStringLiteral("el archivo del certificado no es un certificado"); break;
    case Certificados::Veredicto::ClaveIncorrecta: porque = QStringLiteral("la llave no abre con la contraseña importada"); break;
    case Certificados::Veredicto::NoCorresponde: porque = QStringLiteral("la llave no corresponde al certificado"); break;
    // Not reached with Correcta, which the condition above excludes, so `porque` has text for the
    // five other verdicts.
    default: break;
    }
    Linea(QStringLiteral("   Atención: ") + porque +
          QStringLiteral("; no se podrá timbrar hasta corregirlo en 'Archivo/Certificados y Folios'"));
  }
}

void ImportacionBD::ImportarDatosFiscales() {
  TablaFuente t;
  const QString que = QStringLiteral("los datos fiscales del emisor");
  const QStringList columnas{
      QStringLiteral("Id"),           QStringLiteral("Nombre"),         QStringLiteral("RFC"),
      QStringLiteral("Calle"),        QStringLiteral("NumExterior"),    QStringLiteral("NumInterior"),
      QStringLiteral("Colonia"),      QStringLiteral("Localidad"),      QStringLiteral("Referencia"),
      QStringLiteral("Municipio"),    QStringLiteral("Estado"),         QStringLiteral("Pais"),
      QStringLiteral("CP"),           QStringLiteral("Leyenda"),        QStringLiteral("UltimaNotaDeVenta"),
      QStringLiteral("SerieNotasDeVenta"), QStringLiteral("InicioAnioFiscal"), QStringLiteral("FinAnioFiscal"),
      QStringLiteral("MaximoFacturacionAnual"), QStringLiteral("MaximoPorFactura"), QStringLiteral("email"),
      QStringLiteral("telefono"),     QStringLiteral("fax"),            QStringLiteral("curp"),
      QStringLiteral("logo"),         QStringLiteral("SucCalle"),       QStringLiteral("SucColonia"),
      QStringLiteral("SucLocalidad"), QStringLiteral("SucEstado"),      QStringLiteral("SucMunicipio"),
      QStringLiteral("SucPais"),      QStringLiteral("SucCP")};
  if (!LeerTabla(QStringLiteral("Empresa"), columnas, t, que)) return;
  // The table size again means "not found", and the last row with Id 1 is the one used.
  size_t unoEn = t.filas.size();
  for (size_t i = 0; i < t.filas.size(); ++i)
    if (ComoEntero(Fila(t, i).Valor(QStringLiteral("Id"))).valor == 1) unoEn = i;
  if (alEmpezar) alEmpezar(unoEn < t.filas.size() ? 1 : 0);
  const QString linea = QStringLiteral("Datos fiscales del emisor importados");
  if (unoEn == t.filas.size()) {
    Linea(linea);
    Linea(QStringLiteral("   la base de origen no tiene los datos del emisor; no se cambió nada"));
    return;
  }
  Fila f(t, unoEn);
  Empresa e;
  // Editing the loaded record means that fields with no call below keep their working values.
  // `ultimaNota0` saves the counter before it is replaced.
  e.Cargar(1);
  const qint32 ultimaNota0 = e.UltimaNotaDeVenta();
// Null is accepted as empty text for these columns, so a Null in the source clears the text in the
// working record.
#define QUENTA_TEXTO_EMPRESA(col, largo, prop) \
  f.Texto(QStringLiteral(col), true, largo, [&](const QString& v) { e.set##prop(v); }, [&] { return e.prop(); })
  QUENTA_TEXTO_EMPRESA("calle", 200, Calle);
  QUENTA_TEXTO_EMPRESA("Colonia", 200, Colonia);
  QUENTA_TEXTO_EMPRESA("cp", 50, CP);
  QUENTA_TEXTO_EMPRESA("curp", 50, Curp);
  QUENTA_TEXTO_EMPRESA("email", 50, Email);
  QUENTA_TEXTO_EMPRESA("Estado", 50, estado);
  QUENTA_TEXTO_EMPRESA("fax", 50, Fax);
  // A fiscal-year date missing in the source stays "not set", as the issuer window shows it.
  auto fecha = [&](const char* col, auto poner) {
    f.Fecha(QString::fromLatin1(col), [&](const QDateTime& v) {
      poner(v.isValid() ? v : QDateTime(Empresa::FechaSinDefinir(), QTime(0, 0)));
    });
  };
  // `poner` is a lambda and not a pasted name because these setters are spelled differently from
  // their columns: FinAnioFiscal goes to setFinAñoFiscal.
  fecha("FinAnioFiscal", [&](const QDateTime& v) { e.setFinAñoFiscal(v); });
  fecha("InicioAnioFiscal", [&](const QDateTime& v) { e.setInicioAñoFiscal(v); });
  QUENTA_TEXTO_EMPRESA("Leyenda", 0, Leyenda);
  QUENTA_TEXTO_EMPRESA("Localidad", 200, Localidad);
  QUENTA_TEXTO_EMPRESA("logo", 0, Logo);
  // A Null maximum is stored as 0, following ComoImporte's rule.
  f.Importe(QStringLiteral("MaximoFacturacionAnual"), [&](Moneda v) { e.setMaximaFacturacionAnual(v); });
  f.Importe(QStringLiteral("MaximoPorFactura"), [&](Moneda v) { e.setMontoMaximoPorFactura(v); });
  QUENTA_TEXTO_EMPRESA("Municipio", 200, Municipio);
  QUENTA_TEXTO_EMPRESA("Nombre", 200, Nombre);
  QUENTA_TEXTO_EMPRESA("NumExterior", 50, NumExterior);
  QUENTA_TEXTO_EMPRESA("NumInterior", 50, NumInterior);
  QUENTA_TEXTO_EMPRESA("Pais", 50, Pais);
  QUENTA_TEXTO_EMPRESA("Referencia", 200, Referencia);
  QUENTA_TEXTO_EMPRESA("RFC", 50, RFC);
  // Must come before the search for the last note issued, which uses this series.
  QUENTA_TEXTO_EMPRESA("SerieNotasDeVenta", 0, SerieNotasDeVenta);
  QUENTA_TEXTO_EMPRESA("SucCalle", 250, SucCalle);
  QUENTA_TEXTO_EMPRESA("SucColonia", 250, SucColonia);
  QUENTA_TEXTO_EMPRESA("SucCP", 50, SucCp);
  QUENTA_TEXTO_EMPRESA("SucEstado", 250, SucEstado);
  QUENTA_TEXTO_EMPRESA("SucLocalidad", 250, SucLocalidad);
  QUENTA_TEXTO_EMPRESA("SucMunicipio", 250, SucMunicipio);
  QUENTA_TEXTO_EMPRESA("SucPais", 50, SucPais);
  QUENTA_TEXTO_EMPRESA("telefono", 50, Telefono);
#undef QUENTA_TEXTO_EMPRESA
  qint32 ultimaNota = 0;
  // Kept apart from the record until it has been compared with the working counter. A Null counts
  // as 0, so it cannot lower that counter.
  f.Entero(QStringLiteral("UltimaNotaDeVenta"), [&](qint32 v) { ultimaNota = v; });
  // One bad column stops the whole issuer import, since there is a single record and nothing has
  // been saved yet.
  if (!f.Bien()) {
    Linea(QStringLiteral(" No se importaron ") + que + QStringLiteral(": ") + f.Problema() + QStringLiteral("."));
    return;
  }
  QString aviso;
  const qint32 emitida = static_cast<qint32>(Folios::UltimoEmitido(Folios::Contador::NotaDeVenta, e.SerieNotasDeVenta()));
  // The same rule as for the folio counters: imported 40, current 35 and issued 52 leave 52 and
  // produce a notice.
  const qint32 m = std::max({ultimaNota, ultimaNota0, emitida});
  if (m != ultimaNota)
    aviso = QStringLiteral("   la última nota de venta queda en %1 y no en la importada (%2): la base de trabajo ya llegó a ese folio")
                .arg(m)
                .arg(ultimaNota);
  e.setUltimaNotaDeVenta(m);
  bool bien = false;
  {
    Transaccion tr(*GestorBD);
    // Save and commit succeed together or the working data stays as it was; the success line and
    // the notice are added only afterwards.
    bien = tr.Activa() && e.Grabar() && tr.Confirmar();
  }
  if (!bien) {
    Linea(QStringLiteral(" No se importaron ") + que + QStringLiteral(": la base de datos de trabajo quedó como estaba."));
    return;
  }
  Linea(linea);
  if (!aviso.isEmpty()) Linea(aviso);
}
