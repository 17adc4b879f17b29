/*
 * Composes texts about the issuer, its customers and its documents for other code to print or
 * show. The texts are built from records loaded during the call, so a saved change shows in the
 * next one, at the price of at least one load per text. Blank parts are mostly left out together
 * with their separators. The one state kept between calls is the function behind the RFC notice,
 * which has to be set before the notice is asked for. The folio functions leave the counting to
 * Folios.
 */
#include "masterdata/DatosDelEmisor.h"

#include "catalogues/RegimenFiscal.h"
#include "core/Erp.h"
#include "core/General.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

namespace {

// The issuer row, loaded afresh; an empty record when there is none.
Empresa LeerEmpresa() {
  Empresa e;
  e.Cargar(1);
  return e;
}

}  // namespace

namespace {
// A static inside a function is built on first use, so the notice can be set at start-up whatever
// the order in which globals are initialised.
std::function<QString()>& AvisoDeRfc() {
  static std::function<QString()> aviso;
  return aviso;
}
}  // namespace

void EstablecerAvisoDeCambioDeRfc(std::function<QString()> aviso) { AvisoDeRfc() = std::move(aviso); }
// Calling an empty std::function throws, hence the test before the call.
QString AvisoDeCambioDeRfc() { return AvisoDeRfc() ? AvisoDeRfc()() : QString(); }

QString NombreEmpresa() { return LeerEmpresa().Nombre(); }
QString RfcEmpresa() { return LeerEmpresa().RFC(); }
QString CurpEmpresa() { return LeerEmpresa().Curp(); }

QString RutaLogo() {
  const QString logo = LeerEmpresa().Logo();
  return !logo.isEmpty() && ExisteRuta(logo) ? logo : QString();
}

QString LugarDeExpedicion() {
  const Empresa e = LeerEmpresa();
  // Untrimmed on purpose: any branch postcode that was typed wins.
  return e.SucCp().isEmpty() ? e.CP() : e.SucCp();
}

namespace {
// Two loads in a row: the issuer's row gives the regime's id, and that id the catalogue record.
RegimenFiscal LeerRegimenEmpresa() {
  RegimenFiscal r;
  r.Cargar(LeerEmpresa().Id_RegimenFiscal());
  return r;
}
} // namespace

QString RegimenFiscalEmpresa() { return LeerRegimenEmpresa().codigo(); }

QString DescripcionRegimenFiscalEmpresa() {
  // One record serves both parts, so code and description come from the same load.
  const RegimenFiscal r = LeerRegimenEmpresa();
  return r.codigo() + QStringLiteral(" - ") + r.Regimen();
}

// With street "Juárez", number "10", neighbourhood "Centro", country "México", postcode "06000"
// and the rest blank, this gives "Juárez Nº Ext. 10, Centro. México. 06000." for the issuer.
QString DomicilioEmpresa() {
  Empresa e;
  if (!e.Cargar(1)) return {};
  QString t = e.Calle() + QStringLiteral(" Nº Ext. ") + e.NumExterior().trimmed();
  if (!e.NumInterior().isEmpty()) t += QStringLiteral(" Nº Int. ") + e.NumInterior().trimmed();
  for (const QString& v : {e.Colonia(), e.Localidad(), e.Municipio(), e.estado()})
    if (!v.trimmed().isEmpty()) t += QStringLiteral(", ") + v.trimmed();
  if (!e.Pais().trimmed().isEmpty()) t += QStringLiteral(". ") + e.Pais().trimmed();
  if (!e.CP().trimmed().isEmpty()) t += QStringLiteral(". ") + e.CP().trimmed() + u'.';
  // The contact data only decides on the line break here; its text comes from ContactoEmpresa or
  // DatosDeContactoEmpresa.
  if (!e.Email().trimmed().isEmpty() || !e.Telefono().trimmed().isEmpty() || !e.Fax().trimmed().isEmpty())
    t += QStringLiteral("\r\n");
  if (!e.Referencia().trimmed().isEmpty()) t += u'(' + e.Referencia() + u')';
  return t;
}

QString ContactoEmpresa() {
  const Empresa e = LeerEmpresa();
  QString t;
  // The separator goes in front of a part only when another part already stands there: without an
  // email, phone 555 and fax 556 give "Tel. 555 - Fax. 556".
  const auto agregar = [&t](const QString& etiqueta, const QString& valor) {
    if (valor.trimmed().isEmpty()) return;
    if (!t.isEmpty()) t += QStringLiteral(" - ");
    t += etiqueta + valor;
  };
  agregar(QStringLiteral("Email "), e.Email());
  agregar(QStringLiteral("Tel. "), e.Telefono());
  agregar(QStringLiteral("Fax. "), e.Fax());
  return t;
}

QString DatosDeContactoEmpresa() {
  const Empresa e = LeerEmpresa();
  QString t;
  if (!e.Email().trimmed().isEmpty()) t = QStringLiteral("Email ") + e.Email();
  if (!e.Telefono().trimmed().isEmpty()) t += QStringLiteral(" - Teléfono ") + e.Telefono();
  if (!e.Fax().trimmed().isEmpty()) t += QStringLiteral(" - Fax ") + e.Fax();
  return t;
}

QString DomicilioCliente(qint32 idCliente) {
  Clientes c;
  c.Cargar(idCliente);
  QString t = c.Calle();
  if (!c.NumExterior().isEmpty()) t += QStringLiteral(" Nº ") + c.NumExterior();
  if (!c.NumInterior().isEmpty()) t += QStringLiteral(" - Nº Int. ") + c.NumInterior();
  for (const QString& v : {c.Colonia(), c.Localidad(), c.Municipio(), c.estado(), c.Pais()})
    if (!v.isEmpty()) t += QStringLiteral(", ") + v;
  if (!c.CP().isEmpty()) t += u' ' + c.CP();
  if (!c.Referencia().isEmpty()) t += QStringLiteral("  (") + c.Referencia() + u')';
  // Either street or neighbourhood is enough to keep the address; with both blank, whatever the
  // other fields hold is dropped.
  if (c.Calle().trimmed().isEmpty() && c.Colonia().trimmed().isEmpty()) return {};
  // Without a street the text can begin with the comma of a later part. Trimming comes first,
  // because a street made of blanks would otherwise keep that comma from being the first
  // character.
  t = t.trimmed();
  if (t.startsWith(u',')) t.remove(0, 1);
  return t;
}

void IncrementarFolioFactura() { Folios::Incrementar(Folios::Contador::Factura); }

QString SqlIncrementarFolio(const QString& tipoComprobante) {
  const QString tipo = tipoComprobante.trimmed().toUpper();
  // The one counter statement of the numbering row, so every issuer moves a counter alike.
  if (tipo == QLatin1String("FACTURA")) return Folios::SentenciaIncrementar(Folios::Contador::Factura);
  if (tipo == QLatin1String("NOTA DE VENTA")) return Folios::SentenciaIncrementar(Folios::Contador::NotaDeVenta);
  return {};
}

QString CampoCadenaOriginalVenta(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return {};
  // The flag tells whether the sale has a series; the series is trimmed first, so one made of
  // blanks counts as none.
  return CertificadoEnCadenaOriginal(v.CadenaEmisor(), !v.Serie().trimmed().isEmpty());
}

QString CampoCadenaOriginalNotaCredito(qint32 idNotaCredito) {
  Notas_de_Creditos n;
  if (!n.Cargar(idNotaCredito)) return {};
  // Same reading as for a sale, with the credit note's own string and series; an id that cannot be
  // loaded has already given the empty text.
  return CertificadoEnCadenaOriginal(n.Cadena_Emisor(), !n.Serie().trimmed().isEmpty());
}
