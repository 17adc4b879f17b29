#!/usr/bin/env python3
"""Writes a complement as its original-string transform reads it: every element the transform
names, once, each with every attribute it reads, each value a distinct text ("v0001", "v0002", ...)
so that a test can find each in the original string. Used by the download's tests:
    complemento_de_prueba.py <transform.xslt>...
prints for each transform a line "COMPLEMENTO <transform>", the complement's XML on one line (its
root declares its namespace), then a line "VALORES" and the values, one a line (an attribute whose
value the transform tests holds the value tested). One process for every transform: a test that
covers them all does not pay for one each.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import estructura_cfdi  # noqa: E402


def complemento(archivo):
    elementos, raices = estructura_cfdi.transformacion(archivo)
    if len(raices) != 1:
        sys.exit("se esperaba un complemento")
    raiz = raices[0]
    valores = []
    # An attribute the transform tests for a value ("./@version='1.1'") holds that value, so that
    # what the test guards is read too.
    import re
    with open(archivo, encoding="utf-8") as f:
        literales = dict(re.findall(r"\./@(\w+)='([^']*)'", f.read()))

    def escribir(camino, declarar):
        ns, nombre = camino[-1]
        texto = "<c:" + nombre
        if declarar:
            texto += ' xmlns:c="%s"' % ns
        for a in elementos[camino]["atributos"]:
            valores.append(literales.get(a, "v%04d" % (len(valores) + 1)))
            texto += ' %s="%s"' % (a, valores[-1])
        hijos = [escribir(h, False) for h in elementos[camino]["hijos"] if h[-1][0] == ns]
        return texto + (">" + "".join(hijos) + "</c:" + nombre + ">" if hijos else "/>")

    xml = escribir(raiz, True)
    sys.stdout.write("COMPLEMENTO " + archivo + "\n" + xml + "\nVALORES\n" + "\n".join(valores) + "\n")


def main():
    for archivo in sys.argv[1:]:
        complemento(archivo)


if __name__ == "__main__":
    main()
