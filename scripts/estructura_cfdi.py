#!/usr/bin/env python3
"""Writes lib/engine/EstructuraCFDI.inc: the elements and attributes that the CFDI 3.3 schema and
the complement schemas of tests/data/sat/xsd define, as the table the download's check walks.
Values are not part of it (catalogues change; a stamp is judged by its own checks).

A complement whose original string the library computes (a transform in lib/engine/xslt) but whose
schema the repository lacks comes from its transform: the elements and attributes it reads are
the ones the seal covers. The table and the transforms name the same complements, or the script
fails (--revisar too): a complement dropped from either is seen.

Run from the repository's root after a schema is added or changed:
    python3 scripts/estructura_cfdi.py
With --revisar it writes nothing and fails when the table in the repository is not what the
schemas give (a test runs it so).
"""
import os
import sys
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"
CARPETA = os.path.join("tests", "data", "sat", "xsd")
SALIDA = os.path.join("lib", "engine", "EstructuraCFDI.inc")
# Schemas of values only, and the project's file that gathers the others.
FUERA = {"tdCFDI.xsd", "cfdi33_all.xsd"}
XSL = "{http://www.w3.org/1999/XSL/Transform}"
TRANSFORMACIONES = os.path.join("lib", "engine", "xslt")
# Transforms that are no complement: the document's own and the shared helpers.
NO_COMPLEMENTOS = {"cadenaoriginal_3_3.xslt", "utilerias.xslt"}
# Complements of the table whose original string is no transform of that set: the stamp's is
# built by the library itself; the CFDI's root and the concept-level tax credit are read by the
# document's own transform; the provider's complement (psgecfd) is written by providers beside the
# stamp.
SIN_TRANSFORMACION = {"http://www.sat.gob.mx/TimbreFiscalDigital", "http://www.sat.gob.mx/cfd/3",
                      "http://www.sat.gob.mx/acreditamiento", "http://www.sat.gob.mx/psgecfd"}
# Elements a transform passes over with "//" without naming them, as their schemas write them:
# (namespace, element, what the transform reads below it) -> the wrapper that stands between.
ENVOLTURAS = {("http://www.sat.gob.mx/terceros", "PorCuentadeTerceros", "Retenciones"): "Impuestos",
              ("http://www.sat.gob.mx/terceros", "PorCuentadeTerceros", "Traslados"): "Impuestos"}

nodos = []  # [ns, nombre, atributos, hijos, texto, comodin]


def local(nombre):
    return nombre.split(":")[-1] if nombre else nombre


def particulas(contenedor, ns, tipos, hijos, banderas):
    for p in contenedor:
        if p.tag == XS + "element":
            hijos.append(elemento(p, ns, tipos))
        elif p.tag in (XS + "sequence", XS + "choice", XS + "all"):
            particulas(p, ns, tipos, hijos, banderas)
        elif p.tag == XS + "any":
            banderas["comodin"] = True


def tipo_complejo(ct, ns, tipos, atributos, hijos, banderas):
    if ct.get("mixed") == "true":
        banderas["texto"] = True
    for h in ct:
        if h.tag == XS + "attribute":
            atributos.append(h.get("name"))
        elif h.tag in (XS + "sequence", XS + "choice", XS + "all"):
            particulas(h, ns, tipos, hijos, banderas)
        elif h.tag == XS + "simpleContent":
            banderas["texto"] = True
            for ext in h:
                for a in ext:
                    if a.tag == XS + "attribute":
                        atributos.append(a.get("name"))
        elif h.tag == XS + "complexContent":
            sys.exit("complexContent no previsto")


def elemento(el, ns, tipos):
    if el.get("ref"):
        sys.exit("ref no previsto: " + el.get("ref"))
    indice = len(nodos)
    nodo = [ns, el.get("name"), [], [], False, False]
    nodos.append(nodo)
    atributos, hijos, banderas = [], [], {"texto": False, "comodin": False}
    ct = el.find(XS + "complexType")
    if ct is not None:
        tipo_complejo(ct, ns, tipos, atributos, hijos, banderas)
    elif el.get("type") and local(el.get("type")) in tipos:
        tipo_complejo(tipos[local(el.get("type"))], ns, tipos, atributos, hijos, banderas)
    else:
        banderas["texto"] = True  # a simple type: text only
    nodo[2], nodo[3], nodo[4], nodo[5] = atributos, hijos, banderas["texto"], banderas["comodin"]
    return indice


def pasos(select, espacios):
    """The element steps of a path relative to the context ("./a:X/a:Y", ".//a:X") and the
    attribute it ends in, if any; None when it is no such path."""
    select = select.strip()
    if select.startswith("/"):
        return None  # from the document's root: no step below the context
    descendiente = select.startswith(".//")
    partes = [p for p in select.split("/") if p not in ("", ".")]
    if not partes:
        return [], None, descendiente
    atributo = None
    if partes[-1].startswith("@"):
        atributo = partes.pop()[1:]
    elementos = []
    for p in partes:
        if ":" not in p or p.startswith("@") or "(" in p or "[" in p:
            return None
        prefijo, nombre = p.split(":", 1)
        if prefijo not in espacios:
            return None
        elementos.append((espacios[prefijo], nombre))
    return elementos, atributo, descendiente


def transformacion(archivo):
    """Elements of one transform, by their path from the complement's root: {path: {"atributos":
    [...], "hijos": [path, ...]}} (a path is a tuple of (ns, name)), and the complement's roots
    (templates of elements that no path of the transform reaches). An element's attributes are the
    ones read where it stands: the same name elsewhere may be read otherwise."""
    with open(archivo, encoding="utf-8") as f:
        texto = f.read()
    import re
    espacios = dict(re.findall(r'xmlns:([A-Za-z0-9_]+)="([^"]+)"', texto))
    raiz = ET.fromstring(texto.encode("utf-8"))
    plantillas = {}
    for t in raiz.findall(XSL + "template"):
        m = t.get("match", "")
        if ":" in m and "/" not in m:
            prefijo, nombre = m.split(":", 1)
            plantillas[(espacios[prefijo], nombre)] = t
    alcanzados = set()
    for x in raiz.iter():
        camino = pasos(x.get("select") or "", espacios) if x.get("select") else None
        if camino:
            alcanzados.update(camino[0])
    raices = [c for c in plantillas if c not in alcanzados]
    elementos = {}
    aplicadas = set()

    def nodo(camino):
        return elementos.setdefault(camino, {"atributos": [], "hijos": []})

    def hijo(padre, camino):
        if camino not in nodo(padre)["hijos"]:
            nodo(padre)["hijos"].append(camino)
        nodo(camino)

    def aplicar(camino):
        plantilla = plantillas.get(camino[-1])
        if plantilla is not None and camino not in aplicadas:
            if camino[-1] in camino[:-1]:
                sys.exit("elemento recursivo en " + archivo)
            aplicadas.add(camino)
            recorrer(plantilla, camino)

    def recorrer(contenedor, contexto):
        for x in contenedor:
            nuevo = contexto
            select = x.get("select")
            if select is not None and x.tag != XSL + "call-template":
                camino = pasos(select, espacios)
                if camino is not None:
                    elems, atributo, descendiente = camino
                    actual = contexto
                    for i, e in enumerate(elems):
                        envoltura = ENVOLTURAS.get(actual[-1] + (e[1],)) if descendiente and i == 0 else None
                        if envoltura:
                            hijo(actual, actual + ((actual[-1][0], envoltura),))
                            actual = actual + ((actual[-1][0], envoltura),)
                        hijo(actual, actual + (e,))
                        actual = actual + (e,)
                    if atributo and atributo not in nodo(actual)["atributos"]:
                        nodo(actual)["atributos"].append(atributo)
                    if x.tag == XSL + "for-each":
                        nuevo = actual
                    elif x.tag == XSL + "apply-templates":
                        aplicar(actual)
            recorrer(x, nuevo)

    for r in raices:
        nodo((r,))
        aplicar((r,))
    return elementos, [(r,) for r in raices]


def desde_transformacion(archivo, globales):
    elementos, raices = transformacion(archivo)

    def agregar(camino):
        indice = len(nodos)
        ns, nombre = camino[-1]
        nodo = [ns, nombre, list(elementos[camino]["atributos"]), [], False, False]
        nodos.append(nodo)
        nodo[3] = [agregar(h) for h in elementos[camino]["hijos"]]
        return indice

    for r in raices:
        globales.append(agregar(r))


def main():
    globales = []
    con_esquema = set()
    for archivo in sorted(os.listdir(CARPETA)):
        if not archivo.endswith(".xsd") or archivo.startswith("cat") or archivo in FUERA:
            continue
        esquema = ET.parse(os.path.join(CARPETA, archivo)).getroot()
        ns = esquema.get("targetNamespace")
        tipos = {t.get("name"): t for t in esquema.findall(XS + "complexType")}
        for el in esquema.findall(XS + "element"):
            globales.append(elemento(el, ns, tipos))
        con_esquema.add(ns)
    # The transforms' complements: those without a schema come from the transform; every one must
    # be in the table, and every complement of the table must have its transform.
    de_transformaciones = set()
    for archivo in sorted(os.listdir(TRANSFORMACIONES)):
        if not archivo.endswith(".xslt") or archivo in NO_COMPLEMENTOS:
            continue
        ruta = os.path.join(TRANSFORMACIONES, archivo)
        _, raices = transformacion(ruta)
        if len(raices) != 1:
            sys.exit("%s: se esperaba un complemento y hay %d" % (archivo, len(raices)))
        ns = raices[0][0][0]
        de_transformaciones.add(ns)
        if ns not in con_esquema:
            desde_transformacion(ruta, globales)
    en_tabla = {nodos[g][0] for g in globales}
    sin_tabla = de_transformaciones - en_tabla
    sin_transformacion = en_tabla - de_transformaciones - SIN_TRANSFORMACION
    if sin_tabla or sin_transformacion:
        sys.exit("la tabla y las transformaciones no nombran los mismos complementos: sin tabla %s, "
                 "sin transformacion %s" % (sorted(sin_tabla), sorted(sin_transformacion)))
    lineas = ["// Generated by scripts/estructura_cfdi.py from the tax authority's schemas; do not edit.\n",
              "// {namespace, element, attributes, children (indices), text, any element (xs:any)}\n",
              "const NodoEsquema kNodosEsquema[] = {\n"]
    for i, (ns, nombre, atributos, hijos, texto, comodin) in enumerate(nodos):
        lineas.append('    /* %d */ {"%s", "%s", {%s}, {%s}, %s, %s},\n' % (
            i, ns, nombre, ", ".join('"%s"' % a for a in atributos), ", ".join(str(h) for h in hijos),
            "true" if texto else "false", "true" if comodin else "false"))
    lineas.append("};\n")
    lineas.append("// Elements the schemas declare at their top level: the document's root and complements.\n")
    lineas.append("const int kGlobalesEsquema[] = {%s};\n" % ", ".join(str(g) for g in globales))
    texto = "".join(lineas)
    if "--revisar" in sys.argv:
        with open(SALIDA, encoding="utf-8") as f:
            if f.read() != texto:
                sys.exit(SALIDA + " no es lo que dan los esquemas: corra scripts/estructura_cfdi.py")
        return
    with open(SALIDA, "w", encoding="utf-8", newline="\n") as f:
        f.write(texto)

if __name__ == "__main__":
    main()
