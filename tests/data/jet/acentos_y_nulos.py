#!/usr/bin/env python3
"""Makes jet3-acentos.mdb and jet4-acentos.mdb from the test files jet3-types.mdb and
jet4-types.mdb of the mdb-reader project (see SOURCES.txt): in Table1, the text "hijklmnop"
becomes "áéíóúñÑ€¿" (Windows-1252 in Jet 3, UTF-16 in Jet 4, same length, in place) and the
other row's column C becomes Null (its bit in the row's null mask cleared).

Usage: acentos_y_nulos.py CARPETA_DE_ORIGEN CARPETA_DE_DESTINO"""
import struct
import sys


def filas(d, pagina, tam, jet4):
    base = pagina * tam
    cuenta = 12 if jet4 else 8
    n = struct.unpack_from('<H', d, base + cuenta)[0]
    previo = tam
    for i in range(n):
        inicio = struct.unpack_from('<H', d, base + cuenta + 2 + 2 * i)[0] & 0x1FFF
        yield base + inicio, base + previo
        previo = inicio


origen, destino = sys.argv[1], sys.argv[2]
for nombre, tam, jet4 in [('jet3-types.mdb', 2048, False), ('jet4-types.mdb', 4096, True)]:
    d = bytearray(open(f'{origen}/{nombre}', 'rb').read())
    viejo = 'hijklmnop'.encode('utf-16-le' if jet4 else 'cp1252')
    nuevo = 'áéíóúñÑ€¿'.encode('utf-16-le' if jet4 else 'cp1252')
    en = d.find(viejo)
    d[en:en + len(nuevo)] = nuevo
    for s, e in filas(d, en // tam, tam, jet4):
        if b'a' in d[s:s + 40] and not s <= en < e:
            columnas = struct.unpack_from('<H' if jet4 else '<B', d, s)[0]
            d[e - (columnas + 7) // 8] &= ~(1 << 2)
    open(f'{destino}/{nombre.replace("-types", "-acentos")}', 'wb').write(d)
