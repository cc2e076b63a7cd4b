#!/usr/bin/env bash
# The build tree as a user runs it: each program starts and answers, and the schema set
# sits next to the executables byte for byte.
set -euo pipefail
build=$1
fonte=$2
bin=$build/bin

"$bin/fiskor" --versao | grep -q '^fiskor '
"$bin/varelo-cli" --versao | grep -q '^varelo-cli '
test -f "$build/lib/libfiskor.so"
nm -D --defined-only "$build/lib/libfiskor.so" | grep -q ' zelFiskorVersao$'

for xsd in "$fonte"/schemas/Esquemas/1.4.00/*.xsd; do
    cmp "$xsd" "$bin/Token/EFD-Reinf/Esquemas/1.4.00/$(basename "$xsd")"
done
test -d "$bin/Token/EFD-Reinf/Templates/1.4.00"

# The sandbox listens on loopback and answers.
saida=$(mktemp)
"$bin/reinf-sandbox" --porta 0 >"$saida" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$saida"' EXIT
for _ in $(seq 50); do
    grep -q 'escutando' "$saida" && break
    sleep 0.1
done
endereco=$(grep -o 'http://127.0.0.1:[0-9]*' "$saida")
curl -fsS "$endereco/status" | grep -q '"ok"'
echo "arvore de execucao ok"
