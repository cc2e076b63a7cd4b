#!/usr/bin/env bash
# varelo-cli sincronizar killed with SIGKILL at many moments of its sends (after signing, with
# the mark committed, after the service's answer and before its record, after a batch query
# and before its record, and at random moments while requests are on the wire), then passes to
# completion: the sandbox holds exactly one batch per log row, carrying that row's event, and
# every row records the receipt the sandbox gave it. Engine: sqlite or postgresql.
set -euo pipefail
bin=$1/bin
motor=$3
tmp=$(mktemp -d)
pid=""
esquema=""
limpar() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$esquema" ]; then psql -q "$VARELO_TESTE_PG" -c "DROP SCHEMA $esquema CASCADE" >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap limpar EXIT
cd "$tmp"
falhar() { echo "FALHOU ($motor): $*" >&2; exit 1; }

export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
export FISKOR_CERTIFICADOS=$tmp/certificados VARELO_DIR_LOG=$tmp/log
unset VARELO_BANCO VARELO_SERVICO VARELO_SENHA_CONTA VARELO_SENHA_USUARIO VARELO_DEMO_SENHA
# A mark left by a killed process is taken over at once by the next pass.
export VARELO_ENVIO_ABANDONADO_S=0

case $motor in
  sqlite)
    banco=sqlite:$tmp/varelo.db ;;
  postgresql)
    [ -n "${VARELO_TESTE_PG:-}" ] || falhar "VARELO_TESTE_PG não definida (./scripts/test inicia o cluster)"
    esquema=e2e_int_$$_$RANDOM
    psql -q "$VARELO_TESTE_PG" -c "CREATE SCHEMA $esquema" >/dev/null
    banco="$VARELO_TESTE_PG?esquema=$esquema" ;;
  *) falhar "motor desconhecido: $motor" ;;
esac

"$bin/varelo-cli" db init --demo --banco "$banco" >demo.txt || falhar "db init --demo"

mkdir sandbox
"$bin/reinf-sandbox" --porta 0 --atraso 0 --dados "$tmp/sandbox" >sandbox.txt &
pid=$!
for _ in $(seq 100); do
  grep -q '^pronto: ' sandbox.txt && break
  sleep 0.1
done
VARELO_SERVICO=$(sed -n 's#^pronto: \(http://[^ ]*\).*#\1#p' sandbox.txt)
[ -n "$VARELO_SERVICO" ] || falhar "sandbox não iniciou: $(cat sandbox.txt)"
export VARELO_SERVICO

conta=(--banco "$banco" --conta demo@varelo.local --usuario demo@varelo.local)
cli() { VARELO_SENHA_CONTA=demo VARELO_SENHA_USUARIO=demo "$bin/varelo-cli" "${conta[@]}" "$@"; }
listar() { cli log listar --filtro "PENDENTE;ERRO;DESCARTADO;PROCESSADO" --json; }

# Killed at a named moment: the process must die by the signal, not end on its own.
# The moments follow the rows through their life: a row killed after its answer is queried by
# a later run, which is then killed before recording the query.
for momento in assinado marcado respondido assinado respondido marcado consultado; do
  rc=0
  VARELO_TESTE_INTERROMPER=$momento cli sincronizar --pausa 0 >/dev/null 2>erro.txt || rc=$?
  [ "$rc" = 137 ] || falhar "não interrompido em '$momento' (saída $rc): $(tail -c 300 erro.txt)"
done

# Killed from outside at moments spread over the pass, requests on the wire among them.
for atraso in 0.05 0.15 0.3 0.45 0.6 0.8 1.0 1.3; do
  VARELO_SENHA_CONTA=demo VARELO_SENHA_USUARIO=demo "$bin/varelo-cli" "${conta[@]}" \
    sincronizar --pausa 0 >/dev/null 2>&1 &
  vitima=$!
  sleep "$atraso"
  kill -KILL "$vitima" 2>/dev/null || true
  wait "$vitima" 2>/dev/null || true
done

# Passes to completion.
for _ in $(seq 6); do
  cli sincronizar --pausa 0 >/dev/null 2>erro.txt || falhar "passe final: $(cat erro.txt)"
  listar >lista.json
  jq -e 'all(.[]; .flg_status == "PROCESSADO")' lista.json >/dev/null && break
done
jq -e 'length > 0 and all(.[]; .flg_status == "PROCESSADO" and (.num_recibo // "") != "" and (.id_evento // "") != "")' \
  lista.json >/dev/null || falhar "nem tudo PROCESSADO: $(jq -c '.[] | [.id_log, .tipo_id_registro, .flg_status, .flg_status_log, .num_recibo]' lista.json)"

# The sandbox's side: one batch per row, each carrying that row's event, and the receipt it
# gave is the row's.
estado=$tmp/sandbox/reinf-sandbox.json
[ -f "$estado" ] || falhar "o sandbox não gravou seu estado"
linhas=$(jq length lista.json)
lotes=$(jq '.lotes | length' "$estado")
[ "$lotes" = "$linhas" ] || falhar "$lotes lotes no sandbox para $linhas linhas: $(jq -c '[.lotes[].eventos[] | [.id, .recibo]]' "$estado")"
jq -r '.[] | "\(.id_evento) \(.num_recibo)"' lista.json | while read -r id recibo; do
  n=$(jq --arg id "$id" '[.lotes[] | select(.xml | contains($id))] | length' "$estado")
  [ "$n" = 1 ] || falhar "evento $id em $n lotes"
  r=$(jq -r --arg id "$id" '[.lotes[].eventos[] | select(.id == $id) | .recibo] | first // ""' "$estado")
  [ "$r" = "$recibo" ] || falhar "evento $id: recibo $recibo na linha, '$r' no sandbox"
done

echo "varelo-cli interrompido ok ($motor)"
