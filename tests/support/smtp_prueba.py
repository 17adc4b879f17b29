#!/usr/bin/python3
"""SMTP servers for the mail tests, on 127.0.0.1 (aiosmtpd).

  smtp_prueba.py --trabajo DIR --clave P

Creates a self-signed certificate for 127.0.0.1 in DIR (DIR/cert.pem, the CA file of the tests)
and listens on four free ports, printed once as "PUERTOS <tls> <plano> <mudo> <rechazo>":
  tls      STARTTLS offered and required, AUTH (PLAIN/LOGIN) only after it: any user with P;
  plano    no STARTTLS at all;
  mudo     accepts connections and never answers (time-outs);
  rechazo  greets with 554 and closes.
Recipients starting with "rechazado@" are refused (550); a sender starting with "bloqueado@" is
refused (553). Each message accepted is written, before the 250 answer, to DIR/correo/<n>/:
  sobre.json  envelope sender, recipients, the authenticated user, the headers (decoded) and the
              parts' content types, transfer encodings and file names;
  cuerpo.bin  the decoded text part;  adjunto-<i>.bin  the decoded attachments, in order;
  mensaje.eml the message as received.
Every AUTH attempt appends "<mechanism> <user> ok|mal" to DIR/auth.txt.
"""

import os
import subprocess
import sys


def argumento(nombre):
    return sys.argv[sys.argv.index(nombre) + 1]


# The certificate is made while the interpreter loads the rest (asyncio is slow to import).
TRABAJO = argumento("--trabajo")
CERT = os.path.join(TRABAJO, "cert.pem")
LLAVE = os.path.join(TRABAJO, "llave.pem")
OPENSSL = subprocess.Popen(
    ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", LLAVE, "-out", CERT],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

import asyncio  # noqa: E402
import email  # noqa: E402
import email.policy  # noqa: E402
import json  # noqa: E402
import logging  # noqa: E402
import ssl  # noqa: E402
import warnings  # noqa: E402

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword  # noqa: E402


class Buzon:
    def __init__(self, carpeta):
        self.carpeta = os.path.join(carpeta, "correo")
        os.makedirs(self.carpeta, exist_ok=True)
        self.cuenta = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address.startswith("bloqueado@"):
            return "553 5.7.1 remitente no permitido"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("rechazado@"):
            return "550 5.1.1 buzon inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.cuenta += 1
        destino = os.path.join(self.carpeta, str(self.cuenta))
        os.makedirs(destino)
        crudo = envelope.original_content
        with open(os.path.join(destino, "mensaje.eml"), "wb") as f:
            f.write(crudo)
        mensaje = email.message_from_bytes(crudo, policy=email.policy.default)
        partes = []
        adjuntos = 0
        for parte in mensaje.walk():
            if parte.is_multipart():
                continue
            datos = parte.get_payload(decode=True)
            nombre = parte.get_filename()
            if nombre is None and not partes:
                archivo = "cuerpo.bin"
            else:
                adjuntos += 1
                archivo = "adjunto-%d.bin" % adjuntos
            with open(os.path.join(destino, archivo), "wb") as f:
                f.write(datos)
            partes.append({"archivo": archivo, "tipo": parte.get_content_type(),
                           "charset": parte.get_content_charset(), "nombre": nombre,
                           "codificacion": parte.get("Content-Transfer-Encoding", "")})
        sobre = {
            "remitente": envelope.mail_from,
            "destinatarios": envelope.rcpt_tos,
            "usuario": session.auth_data,
            "tls": session.ssl is not None,
            "encabezados": {k: str(v) for k, v in mensaje.items()},
            "partes": partes,
        }
        with open(os.path.join(destino, "sobre.json"), "w", encoding="utf-8") as f:
            json.dump(sobre, f, ensure_ascii=False)
        return "250 OK"


def autenticador(carpeta, clave):
    def comprobar(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.password.decode() == clave
        quien = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else "?"
        with open(os.path.join(carpeta, "auth.txt"), "a", encoding="utf-8") as f:
            f.write("%s %s %s\n" % (mechanism, quien, "ok" if ok else "mal"))
        return AuthResult(success=ok, handled=False, auth_data=quien if ok else None)
    return comprobar


async def mudo(reader, writer):
    await reader.read()  # holds the connection until the client gives up


async def rechazo(reader, writer):
    writer.write(b"554 5.3.2 servicio no disponible\r\n")
    await writer.drain()
    writer.close()


async def principal(trabajo, clave):
    if OPENSSL.wait() != 0:
        sys.exit("openssl no pudo crear el certificado")
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(CERT, LLAVE)
    buzon = Buzon(trabajo)
    auth = autenticador(trabajo, clave)
    loop = asyncio.get_running_loop()

    # The wait for the client's next command outlasts every client's own bound (the program's
    # default is 120 s): on a busy machine a slow client is ended by its own time-out, never by ours.
    espera = 300

    def smtp_tls():
        return SMTP(buzon, hostname="prueba", tls_context=contexto, require_starttls=True,
                    auth_required=True, authenticator=auth, timeout=espera)

    def smtp_plano():
        return SMTP(buzon, hostname="prueba", authenticator=auth, timeout=espera)

    servidores = [
        await loop.create_server(smtp_tls, "127.0.0.1", 0),
        await loop.create_server(smtp_plano, "127.0.0.1", 0),
        await asyncio.start_server(mudo, "127.0.0.1", 0),
        await asyncio.start_server(rechazo, "127.0.0.1", 0),
    ]
    puertos = [s.sockets[0].getsockname()[1] for s in servidores]
    print("PUERTOS " + " ".join(str(p) for p in puertos), flush=True)
    # Ends with the test: it closes our standard input or ends us.
    await loop.run_in_executor(None, sys.stdin.read)


if __name__ == "__main__":
    # Refused handshakes are part of the tests, not news.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    asyncio.run(principal(TRABAJO, argumento("--clave")))
