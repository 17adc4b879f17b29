#!/usr/bin/env bash
# The reference the seal benchmark is compared with: xsltproc with the tax authority's transform,
# then openssl dgst -sha256 -sign, over the benchmark's own invoices. Mean wall time per document.
#   tests/lib/crypto/PipelineSAT.sh build/tests/selvar_sello_bench [runs]
set -euo pipefail
bench=$1
runs=${2:-20}
datos=$(cd "$(dirname "$0")/../../data" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --documentos="$tmp"
openssl pkcs8 -inform DER -in "$datos/sat/csd/30001000000500003416.key" -passin pass:12345678a -out "$tmp/k.pem"
for n in 10 1000; do
  inicio=$(date +%s%N)
  for _ in $(seq "$runs"); do
    xsltproc "$datos/sat/xslt/cadenaoriginal_3_3.xslt" "$tmp/factura_$n.xml" 2>/dev/null > "$tmp/co.txt"
    openssl dgst -sha256 -sign "$tmp/k.pem" "$tmp/co.txt" | base64 -w0 > "$tmp/sello.txt"
  done
  fin=$(date +%s%N)
  echo "xsltproc + openssl dgst, $n concepts: $(( (fin - inicio) / runs / 1000 )) us"
done
openssl speed -seconds 3 rsa2048 2>/dev/null | tail -1
