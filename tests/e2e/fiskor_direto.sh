#!/usr/bin/env bash
# The fiskor command straight to the authority's asynchronous reception, played by reinf-sandbox
# on its HTTPS port: events of layout 2.1.2 generated, signed, sent as one batch with the
# contributor's certificate, and the batch queried by its protocol.
set -euo pipefail
bin=$1/bin
fonte=$2
tmp=$(mktemp -d)
pid=""
parar() { if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; }
trap 'parar; rm -rf "$tmp"' EXIT
cd "$tmp"
export FISKOR_CERTIFICADOS=$tmp/repositorio
export FISKOR_PKCS11_MODULO=$tmp/sem-modulo.so
unset FISKOR_SENHA FISKOR_PIN FISKOR_URL_REINF

falhar() { echo "FALHOU: $*" >&2; exit 1; }
fiskor() { "$bin/fiskor" "$@"; }
empregador=(--empregador 11222333000181)
certificado=(--pfx empresa.pfx --senha 'S3nh@')

openssl req -x509 -newkey rsa:2048 -nodes -keyout ac.key -out ac.pem -days 30 \
  -subj "/C=BR/O=ICP-Brasil/CN=AC TESTE" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout empresa.key -out empresa.csr \
  -subj "/C=BR/O=ICP-Brasil/OU=RFB e-CNPJ A1/CN=EMPRESA TESTE LTDA:11222333000181" 2>/dev/null
openssl x509 -req -in empresa.csr -CA ac.pem -CAkey ac.key -CAcreateserial -days 20 \
  -out empresa.pem 2>/dev/null
openssl pkcs12 -export -in empresa.pem -inkey empresa.key -passout pass:S3nh@ -out empresa.pfx

"$bin/reinf-sandbox" --porta 0 --atraso 0 --intervalo-consulta 0 >saida.txt &
pid=$!
for _ in $(seq 100); do
  grep -q '^https: ' saida.txt && break
  sleep 0.1
done
url=$(sed -n 's#^https: \(https://127.0.0.1:[0-9]*\) .*#\1#p' saida.txt)
export FISKOR_CA_BUNDLE=$(sed -n 's#^https: .* ca=\(.*\)$#\1#p' saida.txt)
[ -n "$url" ] && [ -s "$FISKOR_CA_BUNDLE" ] || falhar "sandbox não iniciou: $(cat saida.txt)"
direto=(--direto --url-reinf "$url" "${empregador[@]}" "${certificado[@]}")

assinado() { # tx2 files -> signed events on stdout
  cat "$@" >eventos.tx2
  fiskor gerar-xml --versao 2.1.2 "${empregador[@]}" eventos.tx2 >eventos.xml
  fiskor assinar "${empregador[@]}" "${certificado[@]}" eventos.xml
}

# Retentions of two beneficiaries, one company and the closing: one batch, one protocol.
assinado "$fonte/tests/sandbox/fixtures/R-4010-retencoes.tx2" \
  "$fonte/tests/sandbox/fixtures/R-4020-retencoes.tx2" \
  "$fonte/schemas/Esquemas/2.1.2/exemplos/R-4099.tx2" >lote.xml
fiskor enviar "${direto[@]}" lote.xml >envio.json || falhar "enviar: $(cat envio.json)"
protocolo=$(jq -er '.NumeroProtocolo' envio.json) || falhar "sem protocolo: $(cat envio.json)"
[ "$(jq -r '.CdResposta' envio.json)" = 1 ] || falhar "recepção: $(cat envio.json)"

fiskor consultar "$protocolo" "${direto[@]}" --tempo-limite 30 >consulta.json \
  || falhar "consultar: $(cat consulta.json)"
[ "$(jq -r '.CdResposta' consulta.json)" = 2 ] || falhar "lote: $(jq -c 'del(.Eventos)' consulta.json)"
[ "$(jq '.Eventos | length' consulta.json)" = 4 ] || falhar "eventos: $(cat consulta.json)"
[ "$(jq '[.Eventos[] | select(.CdRetorno == "0" and (.NumeroRecibo | test("^[0-9]+-[0-9]{2}-[0-9]{4}-[0-9]{4}-[0-9]+$")))] | length' consulta.json)" = 4 ] \
  || falhar "recibos: $(jq -c '[.Eventos[] | {CdRetorno, NumeroRecibo, Ocorrencias}]' consulta.json)"
# The closing's consolidation, amounts as the authority wrote them.
fechamento=$(jq -c '.Eventos[] | select(.EventoTotalizador == "R-9015") | .Totalizador.evtRetCons' consulta.json)
[ "$(jq -r '.infoCR_CNR.indExistInfo' <<<"$fechamento")" = 1 ] || falhar "R-9015: $fechamento"
[ "$(jq -r '[.infoCR_CNR.totApurMen[] | select(.CRMen == "056107") | .vlrCRMenDCTF] | .[0]' <<<"$fechamento")" = "52,53" ] \
  || falhar "R-9015 056107: $fechamento"
[ "$(jq '[.Eventos[] | select(.EventoTotalizador == "R-9005")] | length' consulta.json)" = 3 ] \
  || falhar "R-9005: $(jq -c '[.Eventos[].EventoTotalizador]' consulta.json)"

# The receipts again, asked by the key of the events: the two payments of the establishment.
chave=R4010/1/11222333/2025-03/1/11222333000181
fiskor consultar-recibo "$chave" "${direto[@]}" >recibos.json || falhar "consultar-recibo: $(cat recibos.json)"
[ "$(jq -r '.Reinf.ideStatus.cdRetorno' recibos.json)" = 1 ] || falhar "recibos: $(cat recibos.json)"
[ "$(jq -c '[.Reinf.retornoEventos.evento[] | .nrRecibo] | sort' recibos.json)" = \
  "$(jq -c '[.Eventos[] | select(.EventoTotalizador == "R-9005") | .NumeroRecibo] | .[0:2] | sort' consulta.json)" ] \
  || falhar "recibos da chave: $(cat recibos.json)"
# Nothing in another period is an answer; a malformed period is not.
fiskor consultar-recibo R4010/1/11222333/2025-04/1/11222333000181 "${direto[@]}" >nada.json \
  || falhar "consultar-recibo vazio: $(cat nada.json)"
[ "$(jq -r '.Reinf.ideStatus.cdRetorno' nada.json)" = 0 ] || falhar "vazio: $(cat nada.json)"
if fiskor consultar-recibo R4010/1/11222333/2025-13/1/11222333000181 "${direto[@]}" >nada.json 2>erro.txt; then
  falhar "período inválido: $(cat nada.json)"
fi
grep -q 'HTTP 422.*perApur "2025-13" inválido' erro.txt || falhar "422: $(cat erro.txt)"

# 51 events: refused before anything leaves, with the reason.
for _ in $(seq 51); do cat "$fonte/tests/sandbox/fixtures/R-4020-retencoes.tx2"; done >muitos.tx2
assinado muitos.tx2 >muitos.xml
if fiskor enviar "${direto[@]}" muitos.xml >muitos.json 2>erro.txt; then
  falhar "51 eventos enviados: $(cat muitos.json)"
fi
grep -q 'O lote tem 51 eventos; a Receita aceita no máximo 50' erro.txt || falhar "51: $(cat erro.txt)"

# A protocol the reception does not know.
if fiskor consultar 2.202612.999 "${direto[@]}" >nada.json 2>erro.txt; then
  falhar "protocolo desconhecido: $(cat nada.json)"
fi
grep -q 'HTTP 404' erro.txt || falhar "404: $(cat erro.txt)"

# Without --direto's certificate the usage says what is missing.
if fiskor enviar --direto --url-reinf "$url" "${empregador[@]}" lote.xml 2>erro.txt; then
  falhar "sem certificado"
fi
grep -q 'informe --pfx ou --certificado' erro.txt || falhar "uso: $(cat erro.txt)"
echo OK
