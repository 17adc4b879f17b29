#!/usr/bin/python3
"""The peer reference of the report benchmark: the same listing drawn with reportlab.

Landscape Letter, ten columns of 1450 twips, 39 rows of 270 twips a page under a page header
of captions, the page number in the foot, text in an embedded TrueType font (Carlito).

    listado_reportlab.py OUT.pdf ROWS FONT.ttf

Prints the milliseconds taken to draw and write the document, the pages, and the processor
milliseconds of the same span (the interpreter's start and the import of reportlab are left out,
as the program's own start is).
"""
import sys
import time

from reportlab.lib.pagesizes import landscape, letter
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas


def main():
    out, rows, ttf = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    start = time.perf_counter()
    cpu = time.process_time()
    pdfmetrics.registerFont(TTFont("Carlito", ttf))
    width, height = landscape(letter)
    c = canvas.Canvas(out, pagesize=(width, height))
    tw = 1 / 20.0  # points per twip
    left, top, bottom, header, row_h, foot = 200, 350, 600, 255, 270, 300
    per_page = (12240 - top - bottom - foot - header) // row_h
    captions = ["c%d" % k for k in range(10)]
    page = 0
    i = 0
    while i < rows:
        page += 1
        c.setFont("Carlito", 10)
        for k, cap in enumerate(captions):
            c.drawString((left + 142 + k * 1450) * tw, height - (top + 200) * tw, cap)
        c.setFont("Carlito", 8)
        y = top + header
        for _ in range(per_page):
            if i >= rows:
                break
            cells = ["%02d/01/2026" % (i % 28 + 1), "FACTURA A-%d" % i]
            cells += ["$%d.%02d" % (i * k, i % 100) for k in range(2, 10)]
            for k, text in enumerate(cells):
                c.drawString((left + 142 + k * 1450) * tw, height - (y + 160) * tw, text)
            y += row_h
            i += 1
        c.setFont("Carlito", 10)
        c.drawString((left + 12000) * tw, (bottom + 100) * tw, str(page))
        c.showPage()
    c.save()
    print("%.1f %d %.1f" % ((time.perf_counter() - start) * 1000, page, (time.process_time() - cpu) * 1000))


if __name__ == "__main__":
    main()
