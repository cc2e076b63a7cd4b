#!/usr/bin/env bash
# fiskor gerar-xml as an integrator runs it: the schema set next to the executable,
# TX2 from a file or from standard input, the component's message and exit codes.
set -euo pipefail
bin=$1/bin
fixtures=$2/tests/component/fixtures/tx2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

falhar() { echo "FALHOU: $*" >&2; exit 1; }

"$bin/fiskor" gerar-xml --empregador 11222333000181 "$fixtures/R-1000-inclusao.tx2" >saida.xml
grep -q '^<evento id="ID111222333000181[0-9]\{19\}"><Reinf xmlns="http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00">' saida.xml \
  || falhar "R-1000 de arquivo: $(head -c 200 saida.xml)"

"$bin/fiskor" gerar-xml --empregador 12345678909 - <"$fixtures/R-2098.tx2" >saida2.xml
grep -q '^<evento id="ID212345678909000' saida2.xml || falhar "R-2098 da entrada padrão"

# Separate runs in the same second never hand out the same Id (the authority would refuse the
# second event as a duplicate): one pair of runs that share a second is enough to tell.
id_de() { sed 's#^<evento id="\([^"]*\)".*#\1#' "$1" | head -1; }
for _ in $(seq 20); do
  "$bin/fiskor" gerar-xml --empregador 11222333000181 "$fixtures/R-2098.tx2" >a.xml &
  "$bin/fiskor" gerar-xml --empregador 11222333000181 "$fixtures/R-2098.tx2" >b.xml
  wait
  [ "$(id_de a.xml)" != "$(id_de b.xml)" ] || falhar "Id repetido: $(id_de a.xml)"
  [ "$(id_de a.xml | cut -c18-31)" = "$(id_de b.xml | cut -c18-31)" ] && break
done

printf 'INCLUIRR2098\n\rperApur_4=2019-01\n\r' >aberto.tx2
set +e
"$bin/fiskor" gerar-xml --empregador 11222333 aberto.tx2 >/dev/null 2>erro.txt
rc=$?
set -e
[ "$rc" = 1 ] || falhar "TX2 sem fim deveria sair com 1, saiu com $rc"
[ "$(cat erro.txt)" = 'Comando não encontrado: "SALVARR2098"' ] || falhar "mensagem: $(cat erro.txt)"

set +e
"$bin/fiskor" gerar-xml aberto.tx2 >/dev/null 2>&1
rc=$?
set -e
[ "$rc" = 2 ] || falhar "sem --empregador deveria sair com 2, saiu com $rc"
echo "fiskor gerar-xml ok"
