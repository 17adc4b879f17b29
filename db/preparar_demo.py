#!/usr/bin/env python3
"""Turns a fresh copy of the template into the ready demo issuer database.

    preparar_demo.py <database> <certificate .cer> <private key .key> <documents folder>

The issuer is the tax authority's public test issuer with its test certificate and key (the
key's published test password is stored as typed; the program encrypts it at its first use),
invoice series "A", sales notes "NV", a few customers and articles. The issuer is in test mode:
every job asks for the providers' test services, whose stamps have no fiscal value. The stamped
XMLs and PDFs go to the documents folder (made when missing), so the first Timbrar needs no
setup. Run once,
on a copy made for the demo: the template itself stays free of business data.
"""
import datetime
import os
import sqlite3
import sys

CLAVE_DE_PRUEBA = "12345678a"  # the tax authority's published password of its test keys

CLIENTES = [
    # code, name, RFC, e-mail, postal code, CFDI use
    ("00001", "PUBLICO EN GENERAL", "XAXX010101000", "", "26015", "P01"),
    ("00002", "COMERCIALIZADORA DEMO SA DE CV", "CDE010101AB1", "compras@example.com", "58000", "G03"),
    ("00003", "MARIA LOPEZ HERNANDEZ", "LOHM800101AB2", "maria@example.com", "64000", "G01"),
]

ARTICULOS = [
    # code, description, price (pesos), VAT rate, unit code, product key, unit key
    ("A001", "TORNILLO HEXAGONAL 1/4", "2.50", "0.16", "PZA", "31161500", "H87"),
    ("A002", "CAJA DE CLAVOS 1 KG", "85.00", "0.16", "CAJA", "31162000", "XBX"),
    ("S001", "SERVICIO DE INSTALACION", "450.00", "0.16", "SERV", "72151500", "E48"),
    ("L001", "LIBRO DE CONTABILIDAD", "320.00", "0", "PZA", "55101500", "H87"),
]


def diezmilesimos(texto):
    """An amount in pesos as the database keeps it: ten-thousandths, exact."""
    pesos, _, centavos = texto.partition(".")
    return int(pesos) * 10000 + int((centavos + "0000")[:4])


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    base, cer, key, carpeta = sys.argv[1:]
    os.makedirs(carpeta, exist_ok=True)
    con = sqlite3.connect(base, isolation_level=None)
    con.execute("BEGIN")
    anio = datetime.date.today().year
    con.execute(
        "UPDATE Empresa SET Nombre = ?, RFC = ?, CP = ?, Calle = ?, NumExterior = ?, Colonia = ?, Localidad = ?, "
        "Municipio = ?, Estado = ?, Pais = ?, email = ?, "
        "Id_RegimenFiscal = (SELECT Id FROM RegimenFiscal WHERE Codigo = '601'), "
        "InicioAnioFiscal = ?, FinAnioFiscal = ? WHERE Id = 1",
        ("ESCUELA KEMPER URGATE SA DE CV", "EKU9003173C9", "26015", "AV. DEMO", "100", "CENTRO", "PIEDRAS NEGRAS",
         "PIEDRAS NEGRAS", "COAHUILA", "México", "demo@example.com", f"{anio}-01-01 00:00:00",
         f"{anio}-12-31 00:00:00"))
    con.execute(
        "UPDATE Folios SET SerieFactura = 'A', UltimoFolioFactura = 0, SerieNotaDeVenta = 'NV', "
        "UltimoFolioNotaDeVenta = 0, SerieComplementoPago = 'P', SerieNotaCredito = 'NC', Archivo_Cer = ?, "
        "Archivo_Key = ?, clave = ? WHERE Id = 1", (cer, key, CLAVE_DE_PRUEBA))
    for clave, valor in (("TIMBRADO_DE_PRUEBA", "-1"), ("PATH_COMPROBANTES_PDF", os.path.abspath(carpeta))):
        con.execute(
            "INSERT INTO Config (Clave, Valor) VALUES (?, ?) ON CONFLICT (Clave) DO UPDATE SET Valor = excluded.Valor",
            (clave, valor))
    fecha = f"{datetime.date.today().isoformat()} 00:00:00"
    for codigo, nombre, rfc, email, cp, uso in CLIENTES:
        con.execute(
            "INSERT INTO Clientes (Codigo, Cliente, RFC, Email, CP, Pais, FechaAlta, Id_Uso_CFDI) VALUES "
            "(?, ?, ?, ?, ?, 'México', ?, (SELECT Id FROM Uso_CFDI WHERE Codigo = ?))",
            (codigo, nombre, rfc, email, cp, fecha, uso))
    for codigo, articulo, precio, tasa, unidad, prodserv, clave_unidad in ARTICULOS:
        p = diezmilesimos(precio)
        iva = p * diezmilesimos(tasa) // 10000
        con.execute(
            "INSERT INTO Articulos (Codigo, Articulo, Precio, IVA, SubTotal1, Total, Unidad, ClaveProdServ, "
            "ClaveUnidad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (codigo, articulo, p, iva, p, p + iva, unidad, prodserv, clave_unidad))
    con.execute("COMMIT")
    con.close()


if __name__ == "__main__":
    main()
