#!/usr/bin/python3
"""The peers of the sales summary's exports: the same rows read from the database and written with
reportlab (PDF, landscape Letter, ten columns, 39 rows a page, Helvetica) or xlsxwriter (.xlsx,
dates and amounts typed), as the program's export buttons write them.

    resumen_pares.py pdf|xlsx DATABASE OUT

Prints the milliseconds from the first query to the file written, the peak memory of the process
in MB and the rows written (the interpreter's start and the imports are left out, as the
program's own start is).
"""
import datetime
import resource
import sqlite3
import sys
import time

import xlsxwriter
from reportlab.lib.pagesizes import landscape, letter
from reportlab.pdfgen import canvas


def filas(base):
    con = sqlite3.connect(base)
    desde, hasta = con.execute("SELECT min(Fecha), max(Fecha) FROM Ventas").fetchone()
    hasta = (datetime.date.fromisoformat(hasta[:10]) + datetime.timedelta(days=1)).isoformat()
    cur = con.execute(
        "SELECT Fecha, Comprobante || ' ' || ifnull(Serie, '') || printf('%08d', Folio), SubTotal1, Descuento, "
        "SubTotalFinal, Iva, Total, Status, Moneda, Cotizacion FROM Ventas WHERE Fecha >= ? AND Fecha < ? ORDER BY Id",
        (desde[:10], hasta))
    for f in cur:
        yield f


def importe(v):
    return "$" + format((v or 0) / 10000.0, ",.2f")


def pdf(base, salida):
    ancho, alto = landscape(letter)
    c = canvas.Canvas(salida, pagesize=(ancho, alto))
    n, y, pagina = 0, 0, 0
    for f in filas(base):
        if y == 0:
            pagina += 1
            c.setFont("Helvetica", 10)
            for k, t in enumerate(["Fecha", "Comprobante", "Sub Total 1", "Descuento", "Sub Total Final", "Iva",
                                   "Total", "Status", "Moneda", "Cotizacion"]):
                c.drawString(20 + k * 72, alto - 40, t)
            c.setFont("Helvetica", 8)
        celdas = [f[0][:10], f[1]] + [importe(v) for v in f[2:7]] + [f[7] or "", f[8] or "", importe(f[9])]
        for k, t in enumerate(celdas):
            c.drawString(20 + k * 72, alto - 60 - y * 13.5, t)
        y += 1
        n += 1
        if y == 39:
            c.drawString(ancho - 40, 30, str(pagina))
            c.showPage()
            y = 0
    if y:
        c.showPage()
    c.save()
    return n


def xlsx(base, salida):
    libro = xlsxwriter.Workbook(salida, {"constant_memory": True})
    hoja = libro.add_worksheet()
    fecha = libro.add_format({"num_format": "dd/mm/yyyy"})
    dinero = libro.add_format({"num_format": "$#,##0.00"})
    n = 0
    for f in filas(base):
        n += 1
        hoja.write_datetime(n, 0, datetime.datetime.fromisoformat(f[0]), fecha)
        hoja.write_string(n, 1, f[1])
        for k in range(2, 7):
            hoja.write_number(n, k, (f[k] or 0) / 10000.0, dinero)
        hoja.write_string(n, 7, f[7] or "")
        hoja.write_string(n, 8, f[8] or "")
        hoja.write_number(n, 9, (f[9] or 0) / 10000.0, dinero)
    libro.close()
    return n


def main():
    que, base, salida = sys.argv[1], sys.argv[2], sys.argv[3]
    inicio = time.perf_counter()
    n = pdf(base, salida) if que == "pdf" else xlsx(base, salida)
    ms = (time.perf_counter() - inicio) * 1000
    mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("%.2f %.1f %d" % (ms, mb, n))


if __name__ == "__main__":
    main()
