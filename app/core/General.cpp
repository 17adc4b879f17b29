/*
 * Gives the program its windowless helpers: amounts read and written as text, filters for typed
 * codes, coded message boxes and temporary-file cleanup. Every non-null value handed to AMoneda is
 * first made text and then parsed and rounded in AMonedaDeTexto, so one rounding rule, governed by
 * the shared CantidadDecimales, applies to all types. ObtenerCarpetaTemporal only returns a path;
 * CarpetaTemporal must be set from outside before BorrarArchivosTemporales can reach the files
 * kept there.
 */
#include "core/General.h"

#include "core/Config.h"
#include "core/Regional.h"
#include "platform/CarpetaPrivada.h"
#include "platform/Carpetas.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

using namespace detalle_decimal;

QString CarpetaTemporal;

QString ObtenerCarpetaTemporal(QString* motivo) {
  // The library's own routine, so the program and the library share one folder.
  try {
    return QFile::decodeName(QByteArray::fromStdString(selvar::CarpetaTemporalPrivada()));
  } catch (const std::exception& e) {
    if (motivo) *motivo = QString::fromLocal8Bit(e.what());
    return {};
  }
}

void BorrarArchivosTemporales() {
  QStringList archivos;
  // Without a temporary folder the names would point into the root folder.
  if (!CarpetaTemporal.isEmpty()) {
    const QString t = CarpetaTemporal + u'/';
    archivos = {t + QStringLiteral("temp.txt"), t + QStringLiteral("qrcode_temporal.bmp"),
                t + QStringLiteral("qr_temp.bmp")};
  }
  // This file lies in the data folder, so it is tried even while CarpetaTemporal is empty.
  archivos << Carpetas::Datos() + QStringLiteral("/qr_temp.bmp");
  if (!CarpetaTemporal.isEmpty()) {
    const QString t = CarpetaTemporal + u'/';
    for (const char* n : {"fact_temp.ini", "cancela.ini", "temp_fact.xml", "recibo.ini",
                          "RecuperarAcuseCancelacion.ini", "Recupera.ini"})
      archivos << t + QString::fromLatin1(n);
  }
  for (const QString& a : archivos) {
    if (ExisteArchivo(a)) {
      QFile::remove(a);
      // Not while a transaction or the receipts' lock is held (boxes held back): see CerrarConexion.
      if (QCoreApplication::instance() && !MensajesRetenidos()) QCoreApplication::processEvents();
    }
  }
  // Override cursors form a stack, so one restore would uncover the level below; the loop pops
  // until none is left. A process without a GUI application has no such stack and skips it.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

bool ExisteArchivo(const QString& ruta) { return !ruta.isEmpty() && QFileInfo::exists(ruta); }

QString NumeroATexto(Moneda importe, bool redondeo) {
  // Rounding comes before the sign test: -0.004 becomes zero and gives "00", not a minus sign
  // before a zero. The recursive call passes false because the magnitude is already rounded.
  if (redondeo) importe = importe.Redondear(2, Moneda::Redondeo::MitadAlPar);
  if (importe < Moneda()) return u'-' + NumeroATexto(-importe, false);
  QString plano = importe.TextoPlano();
  // The leading zero is dropped because one is put in front of every amount: "0.5" becomes ".5"
  // and then "0.5", while "1234.5" becomes "01234.5".
  if (plano.startsWith(QStringLiteral("0."))) plano.remove(0, 1);
  return u'0' + plano;
}

namespace {

// Text that cannot be read, or a result that does not fit a Moneda, gives zero with no error, so a
// caller cannot tell it from a real zero.
Moneda AMonedaDeTexto(const QString& texto) {
  const auto plano = Regional::TextoPlano(texto);
  if (!plano) return Moneda();
  auto d = LeerDecimalPlano(*plano);
  if (!d) return Moneda();
  const int decimales = qBound(0, CantidadDecimales, 6);
  auto r = RedondearDecimal(*d, decimales, Moneda::Redondeo::MitadLejosDeCero);
  // A Moneda holds four decimals, so five or six configured places need this second rounding, with
  // halves to even: 0.12345 at six places ends as 0.1234.
  r = RedondearDecimal(r, 4, Moneda::Redondeo::MitadAlPar);
  const auto v = ADiezmilesimos(r);
  return v ? Moneda::DesdeDiezmilesimos(*v) : Moneda();
}

} // namespace

Moneda AMoneda(const QVariant& valor) {
  if (valor.isNull() || !valor.isValid()) return Moneda();
  switch (valor.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float:
    // The shortest text that reads back as the same double keeps the decimal value meant: 1.005 is
    // stored slightly below that, yet as text it rounds to 1.01 at two places.
    return AMonedaDeTexto(QString::number(valor.toDouble(), 'f', QLocale::FloatingPointShortest));
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return AMonedaDeTexto(valor.toString());
  default:
    return AMonedaDeTexto(valor.toString());
  }
}

Moneda AMoneda(Moneda valor) { return AMonedaDeTexto(valor.TextoPlano()); }

Moneda AMoneda(const Valor& valor) {
  if (valor.EsNulo()) return Moneda();
  if (valor.EsEntero()) return AMonedaDeTexto(QString::number(valor.Entero()));
  if (valor.EsReal()) return AMoneda(QVariant(valor.Real()));
  return AMonedaDeTexto(valor.Texto());
}

int TeclaMayuscula(int codigo) {
  if (codigo <= 0 || codigo > 0xFFFF) return codigo;
  const QChar c(static_cast<char16_t>(codigo));
  return c.toUpper().unicode();
}

int SoloNumeros(int codigo) {
  if ((codigo >= '0' && codigo <= '9') || codigo == 13 || codigo == 8) return codigo;
  return 0;
}

int SoloDecimales(int codigo) {
  // A typed comma is turned into a point rather than swallowed, so either key enters the decimal
  // mark.
  if (codigo == ',') return '.';
  if ((codigo >= '0' && codigo <= '9') || codigo == '.' || codigo == 13 || codigo == 8) return codigo;
  return 0;
}

int SinComillas(int codigo) { return codigo == '\'' ? 0 : codigo; }

// The program's one name in every dialog title: boxes that do not read TituloSistema show the
// same name, and do so before a database is open too.
QString TituloAplicacion() { return QStringLiteral("Korvex CBB ® - Valdura"); }

void MostrarMensaje(int codigo, Mensajes::Icono icono, const QString& texto, Mensajes::Botones botones) {
  // `texto` is used by code 7 alone; the other codes ignore it.
  QString t;
  switch (codigo) {
  case 0:
  case 1: t = QStringLiteral("No se han encontrado registros en el Sistema."); break;
  case 2: t = QStringLiteral("Este es el primer registro del Sistema."); break;
  case 3: t = QStringLiteral("Este es el último registro del Sistema."); break;
  case 4: t = QStringLiteral("No se han encontrado registros para buscar en el Sistema."); break;
  case 5: t = QStringLiteral("Ha ocurrido un error al mostrar los datos."); break;
  case 6: t = QStringLiteral("Debe ingresar todos los datos requeridos antes de continuar."); break;
  case 7: t = texto; break;
  default: break;
  }
  Dialogos().Mostrar(icono, TituloAplicacion(), t, botones);
}

QString CodigoDeCombo(const QString& item) {
  // The cut is at the first hyphen, so a description may contain more of them, but a code may not.
  // An item without a hyphen gives the empty text, not the whole item.
  const auto guion = item.indexOf(u'-');
  if (guion < 0) return {};
  return item.left(guion).trimmed();
}

QString NombreDeArchivo(const QString& ruta) {
  const auto barra = ruta.lastIndexOf(u'/');
  return barra < 0 ? ruta : ruta.mid(barra + 1);
}

QString SeleccionarCarpeta(const QString& titulo) { return Dialogos().SeleccionarCarpeta(titulo); }

QString ConsultarStatusSat(const QString&, const QString&, const QString&, const QString&) { return {}; }
