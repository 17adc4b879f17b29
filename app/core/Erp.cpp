#include "core/Erp.h"

#include "core/Config.h"
#include "core/General.h"
#include "core/ManejadorBD.h"
#include "core/Mensajes.h"
#include "core/Regional.h"
#include "catalogues/RegimenFiscal.h"
#include "masterdata/Clientes.h"
#include "masterdata/Empresa.h"
#include "records/Folios.h"
#include "records/Notas_de_Creditos.h"
#include "records/Ventas.h"

#include <cmath>

namespace {

// The issuer row, loaded afresh; an empty record when there is none.
Empresa LeerEmpresa() {
  Empresa e;
  e.Cargar(1);
  return e;
}

// The first field of the first row of a query; Null when there is no row.
Valor PrimerCampo(const QString& sentencia, const Parametros& parametros = {}) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    if (!c.Abierta()) return {};
    r = GestorBD->RetornarDatos(sentencia, parametros);
  }
  return r.Vacio() ? Valor() : r.Campo(0, 0);
}

} // namespace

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
RegimenFiscal LeerRegimenEmpresa() {
  RegimenFiscal r;
  r.Cargar(LeerEmpresa().Id_RegimenFiscal());
  return r;
}
} // namespace

QString RegimenFiscalEmpresa() { return LeerRegimenEmpresa().codigo(); }

QString DescripcionRegimenFiscalEmpresa() {
  const RegimenFiscal r = LeerRegimenEmpresa();
  return r.codigo() + QStringLiteral(" - ") + r.Regimen();
}

QString DomicilioEmpresa() {
  Empresa e;
  if (!e.Cargar(1)) return {};
  QString t = e.Calle() + QStringLiteral(" Nº Ext. ") + e.NumExterior().trimmed();
  if (!e.NumInterior().isEmpty()) t += QStringLiteral(" Nº Int. ") + e.NumInterior().trimmed();
  for (const QString& v : {e.Colonia(), e.Localidad(), e.Municipio(), e.estado()})
    if (!v.trimmed().isEmpty()) t += QStringLiteral(", ") + v.trimmed();
  if (!e.Pais().trimmed().isEmpty()) t += QStringLiteral(". ") + e.Pais().trimmed();
  if (!e.CP().trimmed().isEmpty()) t += QStringLiteral(". ") + e.CP().trimmed() + u'.';
  if (!e.Email().trimmed().isEmpty() || !e.Telefono().trimmed().isEmpty() || !e.Fax().trimmed().isEmpty())
    t += QStringLiteral("\r\n");
  if (!e.Referencia().trimmed().isEmpty()) t += u'(' + e.Referencia() + u')';
  return t;
}

QString ContactoEmpresa() {
  const Empresa e = LeerEmpresa();
  QString t;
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
  if (c.Calle().trimmed().isEmpty() && c.Colonia().trimmed().isEmpty()) return {};
  t = t.trimmed();
  if (t.startsWith(u',')) t.remove(0, 1);
  return t;
}

QString LeerSerieNotaDeVenta() { return PrimerCampo(QStringLiteral("SELECT SerieNotaDeVenta FROM Folios")).Texto(); }
QString LeerSerieFactura() { return PrimerCampo(QStringLiteral("SELECT SerieFactura FROM Folios")).Texto(); }

namespace {
qint32 UltimoFolio(const QString& sentencia) {
  Recordset r;
  {
    Conexion c(*GestorBD);
    if (!c.Abierta()) return -1;
    r = GestorBD->RetornarDatos(sentencia);
  }
  return r.Vacio() ? -1 : static_cast<qint32>(r.Campo(0, 0).Entero());
}
} // namespace

qint32 LeerUltimoFolioNotaDeVenta() { return UltimoFolio(QStringLiteral("SELECT UltimoFolioNotaDeVenta From Folios")); }
qint32 LeerUltimoFolioFactura() { return UltimoFolio(QStringLiteral("SELECT UltimoFolioFactura From Folios")); }

void IncrementarFolioFactura() { Folios::Incrementar(Folios::Contador::Factura); }

QString SqlIncrementarFolio(const QString& tipoComprobante) {
  const QString tipo = tipoComprobante.trimmed().toUpper();
  // The one counter statement of the numbering row, so every issuer moves a counter alike.
  if (tipo == QLatin1String("FACTURA")) return Folios::SentenciaIncrementar(Folios::Contador::Factura);
  if (tipo == QLatin1String("NOTA DE VENTA")) return Folios::SentenciaIncrementar(Folios::Contador::NotaDeVenta);
  return {};
}

Moneda TotalNotasDeCredito(qint32 idVenta) {
  return PrimerCampo(QStringLiteral("SELECT Sum(Total) FROM Notas_de_Creditos WHERE Id_Venta = ? AND Status = 'ACTIVO'"),
                     {static_cast<qint64>(idVenta)})
      .Importe();
}

QString CampoCadenaOriginalVenta(qint32 idVenta) {
  Ventas v;
  if (!v.Cargar(idVenta)) return {};
  return CertificadoEnCadenaOriginal(v.CadenaEmisor(), !v.Serie().trimmed().isEmpty());
}

QString CampoCadenaOriginalNotaCredito(qint32 idNotaCredito) {
  Notas_de_Creditos n;
  if (!n.Cargar(idNotaCredito)) return {};
  return CertificadoEnCadenaOriginal(n.Cadena_Emisor(), !n.Serie().trimmed().isEmpty());
}

Moneda LeerMaximoFacturacionAnual() {
  return PrimerCampo(QStringLiteral("SELECT MaximoFacturacionAnual FROM Empresa ORDER BY Id LIMIT 1")).Importe();
}

Moneda FacturadoEnAnioFiscal() {
  // Dates are stored with their time: the last day counts up to its last second.
  return PrimerCampo(QStringLiteral(
                         "SELECT sum(v.Total) FROM Ventas v, (SELECT InicioAnioFiscal AS i, FinAnioFiscal AS f "
                         "FROM Empresa ORDER BY Id LIMIT 1) e "
                         "WHERE v.Fecha >= date(e.i) AND v.Fecha < date(e.f, '+1 day') "
                         "AND v.Comprobante = 'FACTURA' AND v.Status = 'ACTIVO'"))
      .Importe();
}

bool ExcedeMaximoPorFactura(Moneda importe) {
  const Valor v = PrimerCampo(QStringLiteral("SELECT MaximoPorFactura FROM Empresa ORDER BY Id LIMIT 1"));
  if (v.EsNulo()) return false;
  const Moneda limite = v.Importe();
  if (limite == Moneda() || !(limite < importe)) return false;
  MsgInformacion(QStringLiteral("El monto maximo permitido para facturar es de ") + Regional::FormatoMoneda(limite, 2),
                 TituloSistema);
  return true;
}

QString CertificadoEnCadenaOriginal(const QString& cadena, bool conSerie) {
  const int barras = conSerie ? 7 : 6;
  int cuenta = 0;
  QString campo;
  for (QChar c : cadena) {
    if (c == u'|') ++cuenta;
    if (cuenta > barras) break;
    if (cuenta == barras) campo += c;
  }
  return campo.isEmpty() ? QString() : campo.mid(1);
}

bool ValidarFechaRFC(const QString& rfc) {
  QString copia = rfc.trimmed();
  // A legal person's RFC is one character shorter: its date then stands where a person's does.
  if (copia.size() == 12) copia.prepend(u' ');
  double partes[3];
  for (int i = 0; i < 3; ++i) {
    const auto n = Regional::LeerNumero(copia.mid(4 + 2 * i, 2));
    if (!n) return false;
    partes[i] = std::floor(*n);
  }
  return partes[1] <= 12 && partes[2] <= 31;
}

bool ExisteRuta(const QString& ruta) { return ExisteArchivo(ruta); }

bool ExisteCarpetaPDF() { return ExisteRuta(CarpetaComprobantes); }
