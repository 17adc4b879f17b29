#!/usr/bin/python3
"""Fake stamping providers for tests, on 127.0.0.1.

  fake_pac.py --proveedor ecodex|comerciodigital --trabajo DIR [--tls] ...

Ecodex speaks SOAP 1.1 over HTTP; Comercio Digital speaks its header/query protocol over HTTPS
with a certificate of a test CA that this script creates in DIR with the openssl CLI (DIR/ca.pem).
Both really stamp: a TimbreFiscalDigital 1.1 whose SelloCFD is the document's Sello, signed
(SelloSAT) with the test certificate given by --cer-sat/--key-sat. The document's own seal is
checked with the tax authority's transform (xsltproc) and openssl before it is stamped.

Prints "PUERTO <n>" once it listens. Control (same port):
  POST /__control/programar  {"operacion": name, "accion": {...}, "veces": n}
  POST /__control/reiniciar
  POST /__control/soltar  -> lets the requests held by "hasta_soltar" go on (until reiniciar)
  GET  /__control/solicitudes  -> JSON list of the requests received
  GET  /__control/timbres  -> the number of stamps issued (never lowered by reiniciar)
  GET  /__control/esperar  -> answers once no other request is being served (at most 100 s)
  GET  /__control/solicitud/<n>/cuerpo|ruta|operacion|encabezado/<name>  -> one field, raw
       (n counts from 0; -1 is the last request)
Actions: {"tipo": "fault", "texto": t, "lang": "es-MX"|"en-US"} (Ecodex),
         {"tipo": "error", "codigo": c, "errmsg": t} (Comercio Digital stamping),
         {"tipo": "estatus", "texto": t} (Ecodex cancellation status),
         {"tipo": "cuerpo", "cuerpo": b, "estado": 200, "encabezados": {...}, "codificacion": "utf-8"}
             (any raw answer, its text written in that Python codec: "utf-16" puts its byte order mark),
         {"tipo": "lento", "segundos": s} (answer normally after s seconds),
         {"tipo": "retener"} (hold the request until the client closes its connection, at most
             120 s, then do the operation as usual: its answer reaches no one, e.g. a late stamp),
         {"tipo": "hasta_soltar"} (hold the request until POST /__control/soltar, at most 120 s, then
             answer it as usual: the test acts while the client waits),
         {"tipo": "nada"} (close the connection without answering),
         {"tipo": "cortar"} (do the operation, e.g. stamp, then close without answering),
         {"tipo": "hacer_y_cuerpo", "cuerpo": b, "estado": n, "encabezados": {...}} (do the operation,
             then give that raw answer instead of its own),
         {"tipo": "ya_timbrado"} (stamp it, then answer "already stamped" without the stamp),
         {"tipo": "doble_timbre"} (Ecodex download: the document held, its stamp written twice),
         {"tipo": "lineas", "fin": "\n"|"\r\n"|"mixto"} (the usual answer with a line end after every
             closing tag, its own and those escaped inside it; "mixto" takes LF, CR LF and CR in turn).
With --timbrado-unico a document whose seal was stamped before is not stamped again: Ecodex answers the fault
"El comprobante ya fue timbrado previamente"; Comercio Digital answers code 307 with the stamp
it issued before, as the real services do.
With --no-encontrado-con-codigo Ecodex answers a download of a document it does not hold with its coded
fault, the provider's confirmed "not found"; otherwise with an uncoded text.
With --descarga-por-rfc Ecodex's repository finds a document only for the RFC it was stamped for, as an
account's repository does: asked with another RFC, it answers as for a document it does not hold.
A fake is one service: the tests run one for the test services and another for production.
"""

import argparse
import base64
import datetime
import hashlib
import http.server
import json
import os
import re
import select
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import uuid as uuidlib
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr

NS_ECODEX = "http://Ecodex.WS.Model/2011/CFDI"
NS_CFDI = "http://www.sat.gob.mx/cfd/3"
NS_SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
RFC_PROV_CERTIF = "SPR190613I52"

ESTADO = {
    "acciones": {},       # operation -> [action, remaining uses or -1]
    "solicitudes": [],
    "tokens": set(),
    "timbrados": {},      # UUID -> stamped CFDI text
    "por_transaccion": {},
    "rfc_de": {},         # UUID -> the RFC of the stamping request
    "cancelados": set(),
    "disponibles": 100,
    "por_sello": {},      # Sello of a stamped CFDI -> (uuid, tfd xml, stamped CFDI)
    "emitidos": 0,        # stamps issued since start
    "en_curso": 0,        # requests being served
}
YA_TIMBRADO_ECODEX = "El comprobante ya fue timbrado previamente"
CANDADO = threading.Lock()
SOLTAR = threading.Event()  # set by /__control/soltar, cleared by /__control/reiniciar
ARGS = None
SAT = {}  # signing material for SelloSAT


def run(cmd, entrada=None):
    # Only a stuck tool reaches this bound, twice the time-out of a call the fake must answer (60 s):
    # on a busy machine the library gives up first, never the fake.
    return subprocess.run(cmd, input=entrada, capture_output=True, timeout=120)


def preparar_sat(trabajo):
    pem = os.path.join(trabajo, "sat_key.pem")
    r = run(["openssl", "pkcs8", "-inform", "DER", "-in", ARGS.key_sat, "-passin",
             "pass:" + ARGS.clave_sat, "-out", pem])
    if r.returncode != 0:
        sys.exit("no se pudo abrir la llave del SAT de pruebas: " + r.stderr.decode())
    os.chmod(pem, 0o600)
    serial = run(["openssl", "x509", "-inform", "DER", "-in", ARGS.cer_sat, "-noout", "-serial"])
    hexa = serial.stdout.decode().strip().split("=", 1)[1]
    SAT["llave"] = pem
    SAT["no_certificado"] = bytes.fromhex(hexa).decode("ascii")


def generar_ca(trabajo):
    """Test CA and a server certificate for 127.0.0.1/localhost, signed by it."""
    ca_key, ca = os.path.join(trabajo, "ca.key"), os.path.join(trabajo, "ca.pem")
    srv_key, srv_csr, srv = (os.path.join(trabajo, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(trabajo, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    pasos = [
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
         "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", "/CN=Quenta Test CA",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
        ["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
         "-keyout", srv_key, "-out", srv_csr, "-subj", "/CN=127.0.0.1"],
        ["openssl", "x509", "-req", "-in", srv_csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
         "-out", srv, "-days", "2", "-extfile", ext],
    ]
    for p in pasos:
        r = run(p)
        if r.returncode != 0:
            sys.exit("openssl: " + r.stderr.decode())
    return srv, srv_key


def firmar_sha256(texto):
    with tempfile.NamedTemporaryFile(dir=ARGS.trabajo) as f:
        f.write(texto.encode("utf-8"))
        f.flush()
        r = run(["openssl", "dgst", "-sha256", "-sign", SAT["llave"], f.name])
    return base64.b64encode(r.stdout).decode()


def sello_valido(cfdi_texto, raiz):
    """The CFDI's Sello verifies over its original string with its own certificate."""
    if not ARGS.xslt:
        return True
    cert = raiz.get("Certificado", "")
    sello = raiz.get("Sello", "")
    if not cert or not sello:
        return False
    with tempfile.TemporaryDirectory(dir=ARGS.trabajo) as d:
        doc = os.path.join(d, "c.xml")
        with open(doc, "w", encoding="utf-8") as f:
            f.write(cfdi_texto)
        co = run(["xsltproc", os.path.join(ARGS.xslt, "cadenaoriginal_3_3.xslt"), doc])
        if co.returncode != 0:
            return False
        try:
            der = base64.b64decode(cert, validate=True)
            firma = base64.b64decode(sello, validate=True)
        except Exception:
            return False
        for nombre, datos in (("co.txt", co.stdout), ("cert.der", der), ("sello.bin", firma)):
            with open(os.path.join(d, nombre), "wb") as f:
                f.write(datos)
        pub = run(["openssl", "x509", "-inform", "DER", "-in", os.path.join(d, "cert.der"), "-noout", "-pubkey"])
        if pub.returncode != 0:
            return False
        with open(os.path.join(d, "pub.pem"), "wb") as f:
            f.write(pub.stdout)
        v = run(["openssl", "dgst", "-sha256", "-verify", os.path.join(d, "pub.pem"), "-signature",
                 os.path.join(d, "sello.bin"), os.path.join(d, "co.txt")])
        return v.returncode == 0


def timbre(sello_cfd):
    uuid = str(uuidlib.uuid4()).upper()
    fecha = datetime.datetime.now().strftime("%Y-%m-%dT%H:%M:%S")
    cadena = "||1.1|%s|%s|%s|%s|%s||" % (uuid, fecha, RFC_PROV_CERTIF, sello_cfd, SAT["no_certificado"])
    sello_sat = firmar_sha256(cadena)
    xml = ('<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" '
           'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
           'xsi:schemaLocation="http://www.sat.gob.mx/TimbreFiscalDigital '
           'http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd" '
           'Version="1.1" UUID="%s" FechaTimbrado="%s" RfcProvCertif="%s" SelloCFD=%s '
           'NoCertificadoSAT="%s" SelloSAT="%s"/>') % (uuid, fecha, RFC_PROV_CERTIF, quoteattr(sello_cfd),
                                                      SAT["no_certificado"], sello_sat)
    return uuid, xml


def insertar_timbre(cfdi_texto, tfd):
    if "</cfdi:Complemento>" in cfdi_texto:
        return cfdi_texto.replace("</cfdi:Complemento>", tfd + "</cfdi:Complemento>", 1)
    if "<cfdi:Complemento/>" in cfdi_texto:
        return cfdi_texto.replace("<cfdi:Complemento/>", "<cfdi:Complemento>" + tfd + "</cfdi:Complemento>", 1)
    i = cfdi_texto.rfind("</cfdi:Comprobante>")
    return cfdi_texto[:i] + "<cfdi:Complemento>" + tfd + "</cfdi:Complemento>" + cfdi_texto[i:]


def quitar_declaracion(texto):
    texto = texto.lstrip("\ufeff \r\n\t")
    if texto.startswith("<?xml"):
        texto = texto[texto.index("?>") + 2:].lstrip("\r\n")
    return texto


def analizar_cfdi(texto):
    """(root element, error text) of a CFDI 3.3 given as text."""
    try:
        raiz = ET.fromstring(texto.encode("utf-8"))
    except ET.ParseError as e:
        return None, "XML mal formado: %s" % e
    if raiz.tag != "{%s}Comprobante" % NS_CFDI or raiz.get("Version") != "3.3":
        return None, "El documento no es un CFDI 3.3"
    return raiz, None


def estampar(cfdi_texto, previo=None):
    """(uuid, tfd xml, stamped CFDI) or (None, error text, None). A document stamped before is not
    stamped again: `previo` (a list) then receives what it was stamped with, and the result is
    (None, None, None)."""
    raiz, error = analizar_cfdi(cfdi_texto)
    if error:
        return None, error, None
    if raiz.find("{%s}Addenda" % NS_CFDI) is not None and ARGS.rechazar_addenda:
        return None, "El CFDI no debe traer Addenda", None
    if not sello_valido(cfdi_texto, raiz):
        return None, "Sello del CFDI invalido", None
    sello = raiz.get("Sello")
    uuid, tfd = timbre(sello)
    timbrado = insertar_timbre(cfdi_texto, tfd)
    with CANDADO:
        if ARGS.timbrado_unico and sello in ESTADO["por_sello"]:
            if previo is not None:
                previo.append(ESTADO["por_sello"][sello])
            return None, None, None
        ESTADO["por_sello"][sello] = (uuid, tfd, timbrado)
        ESTADO["timbrados"][uuid] = timbrado
        ESTADO["disponibles"] -= 1
        ESTADO["emitidos"] += 1
    return uuid, tfd, timbrado


# ---------------------------------------------------------------- Ecodex

# The repository's coded answer for a document it does not hold (--no-encontrado-con-codigo): the
# provider's word that nothing was stamped under that transaction or UUID.
NO_ENCONTRADO_CON_CODIGO = "(803) No se encontro el comprobante solicitado"


def sobre(cuerpo):
    return ('<s:Envelope xmlns:s="%s"><s:Body>%s</s:Body></s:Envelope>' % (NS_SOAP, cuerpo)).encode("utf-8")


def respuesta(nombre, contenido):
    return 200, {}, sobre('<%s xmlns="%s">%s</%s>' % (nombre, NS_ECODEX, contenido, nombre))


def falla(texto, lang="es-MX"):
    return 500, {}, sobre('<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang="%s">%s</faultstring>'
                          '</s:Fault>' % (lang, escape(texto)))


SERVICIOS_ECODEX = {
    "ObtenerToken": ("/ServicioSeguridad.svc", "/Seguridad/ObtenerToken", "SolicitudObtenerToken"),
    "TimbraXML": ("/ServicioTimbrado.svc", "/Timbrado/TimbraXML", "SolicitudTimbraXML"),
    "CancelaMultiple": ("/ServicioCancelacion.svc", "/Cancelaciones/CancelaMultiple", "SolicitudCancelaMultiple"),
    "CancelaOtros": ("/ServicioCancelacion.svc", "/Cancelaciones/CancelaOtros", "SolicitudCancelaOtros"),
    "RecuperarAcuses": ("/ServicioCancelacion.svc", "/Cancelaciones/RecuperarAcuses", "SolicitudAcuse"),
    "EstatusCuenta": ("/ServicioClientes.svc", "/ServicioClientes/EstatusCuenta", "SolicitudEstatusCuenta"),
    "ObtenerComprobante": ("/ServicioRepositorio.svc", "/Repositorio/ObtenerComprobante",
                           "SolicitudObtenerComprobante"),
}


def operacion_ecodex(ruta, encabezados):
    accion = encabezados.get("SOAPAction", "")
    for nombre, (servicio, sufijo, _) in SERVICIOS_ECODEX.items():
        if ruta == servicio and accion == '"%s%s"' % (NS_ECODEX, sufijo):
            return nombre
    return None


def hijos(elemento):
    return {h.tag.split("}", 1)[-1]: (h.text or "") for h in elemento}


def proof_valido(proof):
    with CANDADO:
        tokens = list(ESTADO["tokens"])
    for integrador in ARGS.integrador:
        for t in tokens:
            if hashlib.sha1((integrador + "|" + t).encode("utf-8")).hexdigest() == proof:
                return True
    return False


def atender_ecodex(operacion, cuerpo, accion_programada):
    try:
        raiz = ET.fromstring(cuerpo)
    except ET.ParseError:
        return falla("Request body is not well formed XML", "en-US")
    solicitud = raiz.find("{%s}Body/{%s}%s" % (NS_SOAP, NS_ECODEX, SERVICIOS_ECODEX[operacion][2]))
    if solicitud is None:
        return falla("The request element was not recognized", "en-US")
    datos = hijos(solicitud)
    if operacion == "ObtenerToken":
        token = uuidlib.uuid4().hex
        with CANDADO:
            ESTADO["tokens"].add(token)
        return respuesta("RespuestaObtenerToken", "<Token>%s</Token>" % token)
    if not proof_valido(datos.get("Token", "")):
        return falla("Token de seguridad invalido")
    rfc = datos.get("RFC", datos.get("RFCEmisor", ""))
    if operacion == "TimbraXML":
        xml_el = solicitud.find("{%s}ComprobanteXML/{%s}DatosXML" % (NS_ECODEX, NS_ECODEX))
        cfdi = quitar_declaracion(xml_el.text or "") if xml_el is not None else ""
        raiz_cfdi, error = analizar_cfdi(cfdi)
        if error:
            return falla(error)
        emisor = raiz_cfdi.find("{%s}Emisor" % NS_CFDI)
        if emisor is None or emisor.get("Rfc") != rfc:
            return falla("(203) Emisor no encontrado en la cuenta")
        previo = []
        uuid, texto, timbrado = estampar(cfdi, previo)
        if previo:
            return falla(YA_TIMBRADO_ECODEX)
        if uuid is None:
            return falla(texto)
        with CANDADO:
            ESTADO["por_transaccion"][datos.get("TransaccionID", "")] = uuid
            ESTADO["rfc_de"][uuid] = rfc
        if accion_programada.get("tipo") == "ya_timbrado":
            return falla(YA_TIMBRADO_ECODEX)
        return respuesta("RespuestaTimbraXML", "<ComprobanteXML><DatosXML>%s</DatosXML></ComprobanteXML>"
                         % escape(timbrado))
    if operacion == "CancelaMultiple":
        guid = solicitud.find("{%s}ListaCancelar/{%s}guid" % (NS_ECODEX, NS_ECODEX))
        uuid = (guid.text or "") if guid is not None else ""
        estatus = accion_programada.get("texto") if accion_programada.get("tipo") == "estatus" else "Cancelado"
        if estatus in ("Cancelado", "Procesando"):
            with CANDADO:
                ESTADO["cancelados"].add(uuid.upper())
        return respuesta("RespuestaCancelaMultiple",
                         "<Resultado><ResultadoCancelacion><Estatus>%s</Estatus><UUID>%s</UUID>"
                         "</ResultadoCancelacion></Resultado>" % (escape(estatus), escape(uuid)))
    if operacion == "CancelaOtros":
        return respuesta("RespuestaCancelaOtros", "<Estatus>Enviado a Cancelar</Estatus>")
    if operacion == "RecuperarAcuses":
        uuid = datos.get("UUID", "")
        with CANDADO:
            cancelado = uuid.upper() in ESTADO["cancelados"]
        if not cancelado:
            return falla("No existe acuse de cancelacion para el UUID " + uuid)
        acuse = ('<Acuse xmlns="http://cancelacfd.sat.gob.mx" Fecha="%s" RfcEmisor="%s"><Folios><UUID>%s</UUID>'
                 '<EstatusUUID>201</EstatusUUID></Folios></Acuse>'
                 % (datetime.datetime.now().strftime("%Y-%m-%dT%H:%M:%S"), escape(rfc), escape(uuid.upper())))
        return respuesta("RespuestaRecuperarAcuse", "<AcuseXML>%s</AcuseXML>" % escape(acuse))
    if operacion == "EstatusCuenta":
        with CANDADO:
            disponibles = ESTADO["disponibles"]
        return respuesta("RespuestaEstatusCuenta",
                         "<Estatus><Certificados/><Codigo>100</Codigo><Descripcion>Activo</Descripcion>"
                         "<FechaFin>2027-12-31</FechaFin><FechaInicio>2026-01-01</FechaInicio><RFC>%s</RFC>"
                         "<TimbresAsignados>100</TimbresAsignados><TimbresDisponibles>%d</TimbresDisponibles>"
                         "</Estatus>" % (escape(rfc), disponibles))
    if operacion == "ObtenerComprobante":
        uuid, original = datos.get("UUID", ""), datos.get("TransaccionOriginal", "")
        with CANDADO:
            if not uuid and original:
                uuid = ESTADO["por_transaccion"].get(original, "")
            timbrado = ESTADO["timbrados"].get(uuid.upper())
            if ARGS.descarga_por_rfc and ESTADO["rfc_de"].get(uuid.upper()) != rfc:
                timbrado = None
        if timbrado is not None and accion_programada.get("tipo") == "doble_timbre":
            inicio = timbrado.index("<tfd:TimbreFiscalDigital")
            fin = timbrado.index("/>", inicio) + 2
            timbrado = timbrado[:fin] + timbrado[inicio:fin] + timbrado[fin:]
        if timbrado is None:
            if ARGS.no_encontrado_con_codigo:
                return falla(NO_ENCONTRADO_CON_CODIGO)
            return falla("No se encontro el comprobante solicitado")
        return respuesta("RespuestaObtenerComprobante", "<ComprobanteXML><DatosXML>%s</DatosXML></ComprobanteXML>"
                         % escape(timbrado))
    return falla("Operacion no soportada", "en-US")


# ---------------------------------------------------------------- Comercio Digital

def credencial_valida(usuario, clave):
    # The user name arrives as "%26" in a header and decoded from a query: compare decoded forms.
    usuario = urllib.parse.unquote(usuario)
    for par in ARGS.credencial:
        u, c = par.split(":", 1)
        if urllib.parse.unquote(u) == usuario:
            return "ok" if c == clave else "clave"
    return "usuario"


def verificar_cancelacion(texto):
    """CodEstatus of the signed request: 0 when it verifies (xmlsec1, with the certificate it
    carries), 301 when it is no request, 302 for a bad signature, 303 when the certificate is
    not the issuer's."""
    try:
        raiz = ET.fromstring(texto.encode("utf-8"))
    except ET.ParseError:
        return 301, None, None
    if raiz.tag != "{http://cancelacfd.sat.gob.mx}Cancelacion":
        return 301, None, None
    cert = raiz.find(".//{http://www.w3.org/2000/09/xmldsig#}X509Certificate")
    try:
        der = base64.b64decode((cert.text or "").strip(), validate=True) if cert is not None else b""
    except Exception:
        der = b""
    if not der:
        return 302, raiz, None
    with tempfile.TemporaryDirectory(dir=ARGS.trabajo) as d:
        solicitud, pem = os.path.join(d, "solicitud.xml"), os.path.join(d, "cert.pem")
        with open(solicitud, "w", encoding="utf-8") as f:
            f.write(texto)
        conv = run(["openssl", "x509", "-inform", "DER", "-out", pem], der)
        sujeto = run(["openssl", "x509", "-in", pem, "-noout", "-subject", "-nameopt",
                      "utf8,sep_comma_plus"]).stdout.decode("utf-8", "replace")
        v = run(["xmlsec1", "--verify", "--enabled-key-data", "rsa", "--pubkey-cert-pem", pem, solicitud])
    if conv.returncode != 0 or v.returncode != 0:
        return 302, raiz, None
    rfc = raiz.get("RfcEmisor", "")
    if not rfc or rfc not in sujeto:
        return 303, raiz, None
    return 0, raiz, rfc


def atender_cd(operacion, ruta_completa, encabezados, cuerpo, accion_programada):
    consulta = urllib.parse.parse_qs(urllib.parse.urlsplit(ruta_completa).query, keep_blank_values=True)
    if operacion == "timbrar":
        estado = credencial_valida(encabezados.get("usrws", ""), encabezados.get("pwdws", ""))
        if estado != "ok":
            return 200, {"codigo": "307", "errmsg": "Usuario o contraseña invalidos"}, b""
        cfdi = quitar_declaracion(cuerpo.decode("utf-8", "replace"))
        previo = []
        uuid, texto, _ = estampar(cfdi, previo)
        if previo:
            return 200, {"codigo": "307", "errmsg": "CFDI previamente timbrado"}, previo[0][1].encode("utf-8")
        if uuid is None:
            return 200, {"codigo": "301", "errmsg": texto}, b""
        if accion_programada.get("tipo") == "ya_timbrado":
            return 200, {"codigo": "307", "errmsg": "CFDI previamente timbrado"}, b""
        return 200, {"codigo": "000", "uuid": uuid}, texto.encode("utf-8")
    if operacion == "cancelar":
        usuario, clave = consulta.get("rfc", [""])[0], consulta.get("pwd", [""])[0]
        if credencial_valida(usuario, clave) != "ok":
            return 200, {}, b"<mensaje>Usuario o password incorrecto</mensaje>"
        codigo, raiz, rfc = verificar_cancelacion(cuerpo.decode("utf-8", "replace"))
        fecha = datetime.datetime.now().strftime("%Y-%m-%dT%H:%M:%S")
        if codigo:
            return 200, {}, ('<Acuse xmlns="http://cancelacfd.sat.gob.mx" Fecha="%s" CodEstatus="%d"/>'
                             % (fecha, codigo)).encode("utf-8")
        uuid_el = raiz.find("{http://cancelacfd.sat.gob.mx}Folios/{http://cancelacfd.sat.gob.mx}UUID")
        uuid = (uuid_el.text or "") if uuid_el is not None else ""
        with CANDADO:
            previo = ("CD:" + uuid) in ESTADO["cancelados"]
            ESTADO["cancelados"].add("CD:" + uuid)
        return 200, {}, ('<Acuse xmlns="http://cancelacfd.sat.gob.mx" Fecha="%s" RfcEmisor=%s><Folios><UUID>%s'
                         '</UUID><EstatusUUID>%s</EstatusUUID></Folios></Acuse>'
                         % (fecha, quoteattr(rfc), escape(uuid), "202" if previo else "201")).encode("utf-8")
    if operacion == "saldo":
        estado = credencial_valida(consulta.get("usr", [""])[0], consulta.get("pwd", [""])[0])
        if estado == "usuario":
            return 200, {"codigo": "001"}, b"Usuario Invalido"
        if estado == "clave":
            return 200, {"codigo": "002"}, b"Usuario o Password invalido"
        with CANDADO:
            disponibles = ESTADO["disponibles"]
        return 200, {"codigo": "000", "saldo": str(disponibles)}, b"OK"
    return 404, {}, b"<html><body>Server Error in '/' Application. The resource cannot be found.</body></html>"


def con_lineas(datos, fin):
    """`datos` with a line end after each closing or empty-element tag, escaped ones too, as an answer
    written line by line."""
    fines = ["\n", "\r\n", "\r"] if fin == "mixto" else [fin]
    partes = re.split(r"(</[^>]*>|/>|&lt;/.*?&gt;|/&gt;)", datos.decode("utf-8"))
    salida = []
    for i, parte in enumerate(partes):
        salida.append(parte)
        if i % 2 == 1:
            salida.append(fines[(i // 2) % len(fines)])
    return "".join(salida).encode("utf-8")


def operacion_cd(metodo, ruta):
    ruta = urllib.parse.urlsplit(ruta).path
    if metodo == "POST" and ruta == "/timbre/timbrarV5.aspx":
        return "timbrar"
    if metodo == "POST" and ruta == "/cancela/cancelar.aspx":
        return "cancelar"
    if metodo == "GET" and ruta == "/x3/saldo":
        return "saldo"
    return "desconocida"


# ---------------------------------------------------------------- server

class Manejador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.atender("GET")

    def do_POST(self):
        self.atender("POST")

    def leer_cuerpo(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def enviar(self, estado, encabezados, cuerpo, tipo="text/xml; charset=utf-8"):
        self.send_response(estado)
        self.send_header("Content-Type", tipo)
        for k, v in encabezados.items():
            # Header values travel as UTF-8 bytes (http.server would write Latin-1).
            self.send_header(k, v.encode("utf-8").decode("latin-1"))
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)

    def control(self, metodo, cuerpo):
        if metodo == "GET" and self.path == "/__control/solicitudes":
            with CANDADO:
                datos = json.dumps(ESTADO["solicitudes"]).encode("utf-8")
            return self.enviar(200, {}, datos, "application/json")
        m = re.match(r"^/__control/solicitud/(-?\d+)/(cuerpo|ruta|operacion|encabezado/(.+))$", self.path)
        if metodo == "GET" and m:
            with CANDADO:
                try:
                    s = ESTADO["solicitudes"][int(m.group(1))]
                except IndexError:
                    return self.enviar(404, {}, b"", "text/plain")
            if m.group(3):
                valor = next((v for k, v in s["encabezados"].items() if k.lower() == m.group(3).lower()), "")
            else:
                valor = s[m.group(2)]
            return self.enviar(200, {}, valor.encode("utf-8"), "text/plain; charset=utf-8")
        if metodo == "POST" and self.path == "/__control/programar":
            orden = json.loads(cuerpo or b"{}")
            with CANDADO:
                ESTADO["acciones"][orden["operacion"]] = [orden["accion"], int(orden.get("veces", -1))]
            return self.enviar(200, {}, b"{}", "application/json")
        if metodo == "GET" and self.path == "/__control/timbres":
            with CANDADO:
                datos = str(ESTADO["emitidos"]).encode("utf-8")
            return self.enviar(200, {}, datos, "text/plain")
        if metodo == "GET" and self.path == "/__control/esperar":
            limite = time.monotonic() + 100
            while time.monotonic() < limite:
                with CANDADO:
                    if ESTADO["en_curso"] == 0:
                        break
                time.sleep(0.02)
            return self.enviar(200, {}, b"{}", "application/json")
        if metodo == "POST" and self.path == "/__control/soltar":
            SOLTAR.set()
            return self.enviar(200, {}, b"{}", "application/json")
        if metodo == "POST" and self.path == "/__control/reiniciar":
            SOLTAR.clear()
            with CANDADO:
                ESTADO["acciones"].clear()
                ESTADO["solicitudes"].clear()
            return self.enviar(200, {}, b"{}", "application/json")
        self.enviar(404, {}, b"", "text/plain")

    def tomar_accion(self, operacion):
        with CANDADO:
            entrada = ESTADO["acciones"].get(operacion)
            if not entrada:
                return {}
            accion, veces = entrada
            if veces > 0:
                entrada[1] -= 1
                if entrada[1] == 0:
                    del ESTADO["acciones"][operacion]
            return accion

    def atender(self, metodo):
        cuerpo = self.leer_cuerpo()
        if self.path.startswith("/__control/"):
            return self.control(metodo, cuerpo)
        with CANDADO:
            ESTADO["en_curso"] += 1
        try:
            self.servir(metodo, cuerpo)
        finally:
            with CANDADO:
                ESTADO["en_curso"] -= 1

    def servir(self, metodo, cuerpo):
        encabezados = {k: v for k, v in self.headers.items()}
        if ARGS.proveedor == "ecodex":
            operacion = operacion_ecodex(self.path, encabezados) if metodo == "POST" else None
        else:
            operacion = operacion_cd(metodo, self.path)
        with CANDADO:
            ESTADO["solicitudes"].append({"metodo": metodo, "ruta": self.path, "operacion": operacion or "",
                                          "encabezados": encabezados,
                                          "cuerpo": cuerpo.decode("utf-8", "replace")})
        accion = self.tomar_accion(operacion or "")
        tipo = accion.get("tipo")
        if tipo in ("cortar", "hacer_y_cuerpo") and operacion is not None:
            if ARGS.proveedor == "ecodex":
                atender_ecodex(operacion, cuerpo, accion)
            else:
                atender_cd(operacion, self.path, encabezados, cuerpo, accion)
            tipo = "nada" if tipo == "cortar" else "cuerpo"
        if tipo == "nada":
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if tipo == "lento":
            time.sleep(float(accion.get("segundos", 5)))
        if tipo == "hasta_soltar":
            SOLTAR.wait(120)
        if tipo == "retener":
            self.esperar_cierre(120)
            self.close_connection = True
            try:
                self.responder(operacion, metodo, encabezados, cuerpo, accion, tipo)
            except (OSError, ValueError):
                pass  # the client is gone: nothing hears the answer
            return
        self.responder(operacion, metodo, encabezados, cuerpo, accion, tipo)

    def esperar_cierre(self, segundos):
        """Returns once the client has closed the connection (it sends nothing more while it
        waits for the answer, so anything readable is its end), or after `segundos`."""
        limite = time.monotonic() + segundos
        while time.monotonic() < limite:
            try:
                listo, _, _ = select.select([self.connection], [], [], 0.05)
            except (OSError, ValueError):
                return
            if listo:
                return

    def responder(self, operacion, metodo, encabezados, cuerpo, accion, tipo):
        if tipo == "cuerpo":
            return self.enviar(int(accion.get("estado", 200)), accion.get("encabezados", {}),
                               accion.get("cuerpo", "").encode(accion.get("codificacion", "utf-8")))
        if ARGS.proveedor == "ecodex":
            if operacion is None:
                estado, enc, datos = falla("The message with Action '%s' cannot be processed at the receiver"
                                           % encabezados.get("SOAPAction", ""), "en-US")
            elif tipo == "fault":
                estado, enc, datos = falla(accion.get("texto", ""), accion.get("lang", "es-MX"))
            else:
                estado, enc, datos = atender_ecodex(operacion, cuerpo, accion)
        else:
            if tipo == "error":
                estado, enc, datos = 200, {"codigo": accion.get("codigo", "301"),
                                           "errmsg": accion.get("errmsg", "")}, b""
            else:
                estado, enc, datos = atender_cd(operacion, self.path, encabezados, cuerpo, accion)
        if tipo == "lineas":
            datos = con_lineas(datos, accion.get("fin", "\n"))
        self.enviar(estado, enc, datos)


class Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--proveedor", choices=["ecodex", "comerciodigital"], required=True)
    p.add_argument("--trabajo", required=True)
    p.add_argument("--tls", action="store_true")
    p.add_argument("--integrador", action="append", default=[])
    p.add_argument("--credencial", action="append", default=[], help="RFC:password")
    p.add_argument("--cer-sat", required=True)
    p.add_argument("--key-sat", required=True)
    p.add_argument("--clave-sat", required=True)
    p.add_argument("--xslt", default="", help="folder of cadenaoriginal_3_3.xslt; empty: seals are not checked")
    p.add_argument("--rechazar-addenda", action="store_true")
    p.add_argument("--timbrado-unico", action="store_true")
    p.add_argument("--no-encontrado-con-codigo", action="store_true")
    p.add_argument("--descarga-por-rfc", action="store_true")
    ARGS = p.parse_args()
    os.makedirs(ARGS.trabajo, exist_ok=True)
    preparar_sat(ARGS.trabajo)
    servidor = Servidor(("127.0.0.1", 0), Manejador)
    if ARGS.tls:
        cert, llave = generar_ca(ARGS.trabajo)
        contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        contexto.load_cert_chain(cert, llave)
        servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
