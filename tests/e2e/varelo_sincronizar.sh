#!/usr/bin/env bash
# varelo-cli end to end on the demonstration database: log in, transmit to reinf-sandbox over
# HTTP with real signatures, read the log and its history, close the period, discard, resend,
# reopen and exclude. Engine: sqlite or postgresql (the latter in a schema of its own in the
# cluster of VARELO_TESTE_PG).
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

# Nothing of the user's own settings, store or logs.
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state
export FISKOR_CERTIFICADOS=$tmp/certificados VARELO_DIR_LOG=$tmp/log
unset VARELO_BANCO VARELO_SERVICO VARELO_SENHA_CONTA VARELO_SENHA_USUARIO VARELO_DEMO_SENHA

case $motor in
  sqlite)
    banco=sqlite:$tmp/varelo.db
    sql() { sqlite3 "$tmp/varelo.db" "$1"; } ;;
  postgresql)
    [ -n "${VARELO_TESTE_PG:-}" ] || falhar "VARELO_TESTE_PG não definida (./scripts/test inicia o cluster)"
    esquema=e2e_cli_$$_$RANDOM
    psql -q "$VARELO_TESTE_PG" -c "CREATE SCHEMA $esquema" >/dev/null
    banco="$VARELO_TESTE_PG?esquema=$esquema"
    sql() { psql -qtA "$VARELO_TESTE_PG" -c "SET search_path TO $esquema; $1" | sed '/^SET$/d'; } ;;
  *) falhar "motor desconhecido: $motor" ;;
esac

"$bin/varelo-cli" db init --demo --banco "$banco" >demo.txt || falhar "db init --demo"
pendentes=$(sed -n 's/^Linhas pendentes: //p' demo.txt | tr ',' '\n' | awk '{s += $2} END {print s}')
[ "${pendentes:-0}" -gt 0 ] || falhar "a demonstração não deixou linhas pendentes: $(cat demo.txt)"

"$bin/reinf-sandbox" --porta 0 --atraso 0 >sandbox.txt &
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
# Exit code and stderr of a command that must fail.
falha() { # expected code, then the command
  local esperado=$1 rc=0
  shift
  "$@" >saida-falha.txt 2>erro.txt || rc=$?
  [ "$rc" = "$esperado" ] || falhar "$* saiu com $rc (esperado $esperado): $(cat erro.txt)"
}
sincronizar() { cli sincronizar --pausa 0; }
listar() { cli log listar --filtro "PENDENTE;ERRO;DESCARTADO;PROCESSADO" --json; }
status() { listar | jq -r --argjson id "$1" '.[] | select(.id_log == $id) | .flg_status'; }
id_do_tipo() { listar | jq -r --argjson t "$1" '[.[] | select(.tipo_id_registro == $t)] | max_by(.id_log) | .id_log'; }

# Login: a wrong password of either step is refused with the login message.
falha 1 env VARELO_SENHA_CONTA=errada VARELO_SENHA_USUARIO=demo "$bin/varelo-cli" "${conta[@]}" log listar
grep -qx 'Usuário não localizado ou Senha Invalida.' erro.txt || falhar "senha da conta: $(cat erro.txt)"
falha 1 env VARELO_SENHA_CONTA=demo VARELO_SENHA_USUARIO=errada "$bin/varelo-cli" "${conta[@]}" log listar
grep -qx 'Usuário não localizado ou Senha Invalida.' erro.txt || falhar "senha do usuário: $(cat erro.txt)"
falha 2 cli log tipo-alteracao 1 X
falha 2 cli fechar --periodo 13/2019

# Before any pass the default list holds the demo's pending rows.
[ "$(cli log listar --json | jq '[.[] | select(.flg_status == "PENDENTE")] | length')" = "$pendentes" ] \
  || falhar "lista inicial: $(cli log listar)"

cli sincronizar --pausa 0 >passe1.txt || falhar "sincronizar: $(cat passe1.txt erro.txt 2>/dev/null)"
grep -q 'PENDENTE -> ENVIADO' passe1.txt || falhar "nada enviado: $(cat passe1.txt)"
grep -q 'ENVIADO -> PROCESSADO' passe1.txt || falhar "nada processado: $(cat passe1.txt)"

# Every demo row processed with its receipt; nothing left in the default list.
listar >lista.json
jq -e --argjson n "$pendentes" \
  'length == $n and all(.[]; .flg_status == "PROCESSADO" and (.num_recibo // "") != "")' \
  lista.json >/dev/null || falhar "nem tudo PROCESSADO com recibo: $(jq -c '.[] | [.id_log, .des_tipo_id_registro, .flg_status, .num_recibo]' lista.json)"
[ "$(cli log listar --json | jq length)" = 0 ] || falhar "a lista padrão mostra linhas processadas"
jq -e 'all(.[]; has("chv_registro") and has("periodo_apuracao") and has("des_ambiente"))' lista.json \
  >/dev/null || falhar "colunas do JSON: $(jq -c '.[0] | keys' lista.json)"

# History of a row: newest first, with its receipt. The demo's month has one R-2010 per
# provider; the first one is followed from here on.
primeiro2010() { jq -r "[.[] | select(.tipo_id_registro == 2010)] | min_by(.id_log) | .$1" lista.json; }
[ "$(jq '[.[] | select(.tipo_id_registro == 2010)] | length' lista.json)" = 2 ] \
  || falhar "um R-2010 por prestador: $(jq -c '[.[] | select(.tipo_id_registro == 2010) | .id_log]' lista.json)"
id2010=$(primeiro2010 id_log)
recibo2010=$(primeiro2010 num_recibo)
periodo=$(primeiro2010 periodo_apuracao)
cli log historico "$id2010" --json >historico.json
jq -e 'length >= 2' historico.json >/dev/null || falhar "histórico: $(cat historico.json)"
[ "$(jq -r '.[0].flg_status' historico.json)" != "$(jq -r '.[-1].flg_status' historico.json)" ] \
  || falhar "histórico sem a consulta depois do envio: $(jq -c '[.[].flg_status]' historico.json)"
jq -e --arg r "$recibo2010" '.[0].num_recibo == $r' historico.json >/dev/null \
  || falhar "a linha mais nova do histórico não traz o recibo: $(jq -c '.[0]' historico.json)"
cli log historico "$id2010" | grep -q "^Num. Recibo: $recibo2010" || falhar "histórico em texto"

# A finished row is neither discarded nor resent.
falha 1 cli log descartar "$id2010"
grep -q 'já foi processado' erro.txt || falhar "descartar processado: $(cat erro.txt)"

# A user without the closing permission (and not an administrator) is refused.
contacloud=$(sql "SELECT id_contacloud FROM tb_contacloud WHERE email_contacloud = 'demo@varelo.local'")
sql "INSERT INTO tb_usuario (id_contacloud, id_usuario, nome_usuario, email_usuario, senha_usuario,
     cpf_usuario, flg_ativo, flg_is_admin, flg_evtfechamento, flg_evtreabertura, flg_evtexcluir)
     VALUES ($contacloud, 9001, 'SEM PERMISSAO', 'sem@varelo.local',
     '$(printf %s sem | md5sum | cut -c1-32 | tr a-f A-F)', '11144477735', 'S', 'N', 'N', 'N', 'N')" >/dev/null
sem() { VARELO_SENHA_CONTA=demo VARELO_SENHA_USUARIO=sem "$bin/varelo-cli" --banco "$banco" \
  --conta demo@varelo.local --usuario sem@varelo.local "$@"; }
falha 1 sem fechar --periodo "$periodo"
grep -qx 'Usuário sem permissão para Fechamento de Eventos.' erro.txt || falhar "permissão: $(cat erro.txt)"
falha 1 sem reabrir --periodo "$periodo"
grep -qx 'Usuário sem permissão para Reabertura de Eventos.' erro.txt || falhar "permissão: $(cat erro.txt)"
falha 1 sem excluir --evento R-2010 --recibo "$recibo2010" --periodo "$periodo"
grep -qx 'Usuário sem permissão para Exclusão de Eventos.' erro.txt || falhar "permissão: $(cat erro.txt)"

# Closing of the demo's period: processed, with the authority's totals in its history.
cli fechar --periodo "$periodo" >fechar.txt
id2099=$(sed -n 's/.*id_log \([0-9]*\)$/\1/p' fechar.txt)
[ -n "$id2099" ] || falhar "fechar: $(cat fechar.txt)"
sincronizar >passe2.txt
[ "$(status "$id2099")" = PROCESSADO ] || falhar "fechamento: $(cat passe2.txt)"
cli log historico "$id2099" >totais.txt
grep -q 'RET DE CONTRIBUIÇÃO PREV SOBRE SERV TOMADOS' totais.txt || falhar "R-5011/R-5001: $(cat totais.txt)"
# Each provider of the month is in the closing's totals.
[ "$(grep -o 'CNPJ do Prestador: [0-9]*' totais.txt | sort -u | wc -l)" = 2 ] \
  || falhar "totais sem os dois prestadores: $(grep 'CNPJ do Prestador' totais.txt)"
grep -q "Período Apuração: " totais.txt || falhar "totais sem período: $(cat totais.txt)"

# Reopening: discarded, skipped by a pass, resent, then processed.
cli reabrir --periodo "$periodo" >reabrir.txt
id2098=$(sed -n 's/.*id_log \([0-9]*\)$/\1/p' reabrir.txt)
cli log descartar "$id2098" | grep -q 'PENDENTE -> DESCARTADO' || falhar "descartar"
cli log listar --filtro DESCARTADO --json | jq -e --argjson id "$id2098" 'any(.[]; .id_log == $id)' \
  >/dev/null || falhar "o filtro DESCARTADO não lista a linha"
sincronizar >/dev/null
[ "$(status "$id2098")" = DESCARTADO ] || falhar "linha descartada foi enviada"
cli log reenviar "$id2098" | grep -q 'DESCARTADO -> PENDENTE' || falhar "reenviar"
sincronizar >/dev/null
[ "$(status "$id2098")" = PROCESSADO ] || falhar "reabertura: $(cli log historico "$id2098")"

# Exclusion of the R-2010 by its receipt in the reopened period.
cli excluir --evento R-2010 --recibo "$recibo2010" --periodo "$periodo" >excluir.txt
id9000=$(sed -n 's/.*id_log \([0-9]*\)$/\1/p' excluir.txt)
sincronizar >/dev/null
[ "$(status "$id9000")" = PROCESSADO ] || falhar "exclusão: $(cli log historico "$id9000")"

echo "varelo-cli sincronizar ok ($motor)"
