#!/usr/bin/env bash
# The fiskor command against reinf-sandbox over real HTTP(S): send, query with the relay,
# queries by Id and receipt, a refused event, a closing with its totals, a restart.
set -euo pipefail
bin=$1/bin
fixtures=$2/tests/component/fixtures/tx2
tmp=$(mktemp -d)
pid=""
parar() { if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; }
trap 'parar; rm -rf "$tmp"' EXIT
cd "$tmp"
export FISKOR_CERTIFICADOS=$tmp/repositorio
export FISKOR_PKCS11_MODULO=$tmp/sem-modulo.so
export FISKOR_CNPJ_SH=11222333000181
unset FISKOR_SENHA FISKOR_PIN FISKOR_TOKEN_SH

falhar() { echo "FALHOU: $*" >&2; exit 1; }
fiskor() { "$bin/fiskor" "$@"; }
empregador=(--empregador 11222333000181)
certificado=(--pfx empresa.pfx --senha 'S3nh@')

openssl req -x509 -newkey rsa:2048 -nodes -keyout ac.key -out ac.pem -days 30 \
  -subj "/C=BR/O=ICP-Brasil/CN=AC TESTE" 2>/dev/null
certificar() { # name, CN
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" \
    -subj "/C=BR/O=ICP-Brasil/OU=RFB e-CNPJ A1/CN=$2" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA ac.pem -CAkey ac.key -CAcreateserial -days 20 \
    -out "$1.pem" 2>/dev/null
  openssl pkcs12 -export -in "$1.pem" -inkey "$1.key" -passout pass:S3nh@ -out "$1.pfx"
}
certificar empresa "EMPRESA TESTE LTDA:11222333000181"
certificar outra "OUTRA EMPRESA LTDA:99888777000166"

iniciar() {
  : >saida.txt
  "$bin/reinf-sandbox" --porta 0 --atraso 0 --relay --dados "$tmp/dados" >saida.txt &
  pid=$!
  for _ in $(seq 100); do
    grep -q '^https: ' saida.txt && break
    sleep 0.1
  done
  export FISKOR_SERVICO=$(sed -n 's#^pronto: \(http://127.0.0.1:[0-9]*\).*#\1#p' saida.txt)
  export FISKOR_CA_BUNDLE=$(sed -n 's#^https: .* ca=\(.*\)$#\1#p' saida.txt)
  # The sandbox's stand-in for the authority listens on loopback.
  export FISKOR_HOSTS_RELAY=127.0.0.1
  [ -n "$FISKOR_SERVICO" ] && [ -s "$FISKOR_CA_BUNDLE" ] || falhar "sandbox não iniciou: $(cat saida.txt)"
}
iniciar

fiskor versoes | grep -qx '1.4.00' || falhar "versoes"

assinado() { # tx2 file -> signed events on stdout
  fiskor gerar-xml "${empregador[@]}" "$1" >evento.xml
  fiskor assinar "${empregador[@]}" "${certificado[@]}" evento.xml
}
enviar() { fiskor enviar "${empregador[@]}" "$1" >envio.json; jq -er '.IdLote' envio.json; }
consultar() { fiskor consultar "$1" "${empregador[@]}" "${certificado[@]}"; }

# An accepted event: the relay runs (a SOAP post with the certificate) and the receipt comes.
assinado "$fixtures/R-1000-inclusao.tx2" >r1000.xml
lote=$(enviar r1000.xml) || falhar "enviar: $(cat envio.json)"
consultar "$lote" >consulta.json
[ "$(jq -r '.Status' consulta.json)" = PROCESSADO ] || falhar "lote: $(cat consulta.json)"
[ "$(jq -r '.Eventos[0].Status' consulta.json)" = AUTORIZADO ] || falhar "evento: $(cat consulta.json)"
recibo=$(jq -r '.Eventos[0].NumeroRecibo' consulta.json)
id=$(jq -r '.Eventos[0].IdEvento' consulta.json)
[[ "$recibo" =~ ^[0-9]+-[0-9]{2}-[0-9]{4}-[0-9]{4}-[0-9]+$ ]] || falhar "recibo: $recibo"
grep -q "id=\"$id\"" r1000.xml || falhar "IdEvento $id não é o do evento enviado"

# The same event found by its Id and by its receipt.
[ "$(fiskor consultar-id "$id" "${empregador[@]}" | jq -r '.Eventos[0].NumeroRecibo')" = "$recibo" ] \
  || falhar "consultar-id"
[ "$(fiskor consultar-recibo "$recibo" "${empregador[@]}" | jq -r '.Eventos[0].IdEvento')" = "$id" ] \
  || falhar "consultar-recibo"

# Refused: the same Id again; a value changed after signing; another company's certificate.
lote=$(enviar r1000.xml)
consultar "$lote" >duplicado.json
[ "$(jq -r '.Eventos[0].Status' duplicado.json)" = REJEITADO ] || falhar "duplicado aceito"
assinado "$fixtures/R-1070-inclusao.tx2" | sed 's#<tpAmb>2</tpAmb>#<tpAmb>1</tpAmb>#' >alterado.xml
lote=$(enviar alterado.xml)
consultar "$lote" >alterado.json
[ "$(jq -r '.Eventos[0].Status' alterado.json)" = REJEITADO ] || falhar "alterado aceito"
jq -r '.Eventos[0].Ocorrencias[].Descricao' alterado.json | grep -qi 'assinatura' \
  || falhar "a ocorrência não diz por quê: $(cat alterado.json)"
fiskor gerar-xml "${empregador[@]}" "$fixtures/R-1070-inclusao.tx2" >r1070.xml
fiskor assinar "${empregador[@]}" --pfx outra.pfx --senha 'S3nh@' r1070.xml >outra.xml
lote=$(enviar outra.xml)
consultar "$lote" >outra.json
[ "$(jq -r '.Eventos[0].Status' outra.json)" = REJEITADO ] || falhar "certificado de outra raiz aceito"
jq -r '.Eventos[0].Ocorrencias[].Descricao' outra.json | grep -q '11222333' \
  || falhar "a ocorrência não cita a raiz: $(cat outra.json)"

# A closing of the period of an R-2010 carries the totals computed from it. The sandbox judges
# as the authority does, so the R-2010 is one whose totals add up, after the R-1070 of the
# processes it links.
for processo in judicial administrativo; do
  assinado "$2/tests/sandbox/fixtures/R-1070-$processo.tx2" >r1070-$processo.xml
  lote=$(enviar r1070-$processo.xml)
  consultar "$lote" | jq -e '.Eventos[0].Status == "AUTORIZADO"' >/dev/null \
    || falhar "R-1070 $processo: $(consultar "$lote")"
done
assinado "$2/tests/sandbox/fixtures/R-2010.tx2" >r2010.xml
lote=$(enviar r2010.xml)
consultar "$lote" | jq -e '.Eventos[0].Status == "AUTORIZADO"' >/dev/null \
  || falhar "R-2010: $(consultar "$lote")"
sed 's#perApur_4=2019-02#perApur_4=2019-01#' "$fixtures/R-2099.tx2" >r2099.tx2
assinado r2099.tx2 >r2099.xml
lote=$(enviar r2099.xml)
consultar "$lote" >fechamento.json
jq -e '.Eventos[0].R5011.IsEmpty == false and (.Eventos[0].R5011.RTom | length) > 0' \
  fechamento.json >/dev/null || falhar "R-5011: $(jq -c '.Eventos[0].R5011' fechamento.json)"
[ "$(jq -r '.Eventos[0].R5011.PeriodoApuracao' fechamento.json)" = 2019-01 ] || falhar "perApur"

# Failures are the component's prefixed message and exit 1.
set +e
fiskor enviar "${empregador[@]}" --token-sh errado r1000.xml >/dev/null 2>erro.txt
rc=$?
set -e
[ "$rc" = 1 ] || falhar "token errado saiu com $rc"
grep -q '^Erro ao enviar lote de eventos: ' erro.txt || falhar "mensagem: $(cat erro.txt)"

# Restarted on the same data, the sandbox still knows the receipt.
parar
pid=""
iniciar
[ "$(fiskor consultar-recibo "$recibo" "${empregador[@]}" | jq -r '.Eventos[0].IdEvento')" = "$id" ] \
  || falhar "recibo perdido no reinício"
echo "fiskor transmissao ok"
