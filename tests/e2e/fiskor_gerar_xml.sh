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

# Input that used to be taken silently: refused with exit 1, the line named on stderr, nothing
# on stdout.
recusa() { # arquivo, trecho esperado da mensagem
  set +e
  "$bin/fiskor" gerar-xml --empregador 11222333 "$1" >saida.txt 2>erro.txt
  rc=$?
  set -e
  [ "$rc" = 1 ] || falhar "$1 deveria sair com 1, saiu com $rc"
  [ ! -s saida.txt ] || falhar "$1 escreveu na saída: $(head -c 200 saida.txt)"
  grep -qF "$2" erro.txt || falhar "$1: mensagem $(cat erro.txt)"
}
head -c 4096 /dev/urandom >aleatorio.bin
printf '\n\n' >>aleatorio.bin
recusa aleatorio.bin "TX2 inválido"
printf 'lixo\n\nmais lixo\n' >sem-evento.tx2
recusa sem-evento.tx2 "O TX2 não contém nenhum evento"
# The fixture has accented letters: in Latin-1 they are single bytes that UTF-8 refuses.
iconv -f UTF-8 -t LATIN1 "$fixtures/R-1000-inclusao.tx2" >latin1.tx2
! cmp -s latin1.tx2 "$fixtures/R-1000-inclusao.tx2" || falhar "a conversão não mudou nada"
recusa latin1.tx2 "não forma um caractere UTF-8"
awk '/SALVARNFS_28/ && !tirado {tirado=1; next} {print}' \
  "$fixtures/R-2010.tx2" >reaberta.tx2
recusa reaberta.tx2 '"INCLUIRNFS_28" abre outro registro'

set +e
"$bin/fiskor" gerar-xml aberto.tx2 >/dev/null 2>&1
rc=$?
set -e
[ "$rc" = 2 ] || falhar "sem --empregador deveria sair com 2, saiu com $rc"
echo "fiskor gerar-xml ok"
