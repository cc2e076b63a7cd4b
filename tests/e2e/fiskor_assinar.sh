#!/usr/bin/env bash
# fiskor assinar and fiskor certificados as an integrator runs them: certificates made
# here with openssl, the signatures checked by xmlsec1, a 1,000-event input in one run.
set -euo pipefail
bin=$1/bin
fixtures=$2/tests/component/fixtures/tx2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export FISKOR_CERTIFICADOS=$tmp/repositorio
export FISKOR_PKCS11_MODULO=$tmp/sem-modulo.so
unset FISKOR_SENHA FISKOR_PIN

falhar() { echo "FALHOU: $*" >&2; exit 1; }
fiskor() { "$bin/fiskor" "$@"; }

# A test authority and an ICP-Brasil-like certificate that it issues.
openssl req -x509 -newkey rsa:2048 -nodes -keyout ac.key -out ac.pem -days 30 \
  -subj "/C=BR/O=ICP-Brasil/CN=AC TESTE" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout empresa.key -out empresa.csr \
  -subj "/C=BR/O=ICP-Brasil/OU=RFB e-CNPJ A1/CN=EMPRESA TESTE LTDA:11222333000181" 2>/dev/null
openssl x509 -req -in empresa.csr -CA ac.pem -CAkey ac.key -CAcreateserial -days 20 \
  -out empresa.pem 2>/dev/null
openssl pkcs12 -export -in empresa.pem -inkey empresa.key -passout pass:S3nh@ -out empresa.pfx
rm empresa.key
nome="CN=EMPRESA TESTE LTDA:11222333000181, OU=RFB e-CNPJ A1, O=ICP-Brasil, C=BR"

# The i-th Reinf document of a signed output.
documento() { sed 's#</evento>#</evento>\n#g' "$1" | sed -n "$2p" |
  sed 's#^<evento id="[^"]*">##; s#</evento>$##'; }
verificar() { # file with a Reinf document, namespace, event element
  xmlsec1 --verify --id-attr:id "$2:$3" --trusted-pem ac.pem "$1" >xmlsec.txt 2>&1; }

fiskor gerar-xml --empregador 11222333000181 "$fixtures/R-1000-inclusao.tx2" >r1000.xml
fiskor assinar --empregador 11222333000181 --pfx empresa.pfx --senha 'S3nh@' r1000.xml >assinado.xml
documento assinado.xml 1 >reinf.xml
ns=http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00
verificar reinf.xml "$ns" evtInfoContri || falhar "xmlsec1: $(cat xmlsec.txt)"
sed 's#<tpAmb>2</tpAmb>#<tpAmb>1</tpAmb>#' reinf.xml >alterado.xml
if verificar alterado.xml "$ns" evtInfoContri; then falhar "valor alterado verificou"; fi

# The store: import, list, expiry, and the listed name signs the same bytes.
[ "$(fiskor certificados importar --pfx empresa.pfx --senha 'S3nh@')" = "$nome" ] \
  || falhar "importar"
[ "$(fiskor certificados listar)" = "$nome" ] || falhar "listar: $(fiskor certificados listar)"
[ "$(fiskor certificados listar --delimitador ';')" = "$nome;" ] || falhar "listar com ;"
esperado=$(date -d "$(openssl x509 -enddate -noout -in empresa.pem | cut -d= -f2)" +%d/%m/%Y)
[ "$(fiskor certificados vencimento --certificado "$nome")" = "$esperado" ] || falhar "vencimento"
FISKOR_SENHA='S3nh@' fiskor assinar --empregador 11222333000181 --certificado "$nome" - \
  <r1000.xml >pelo-nome.xml
cmp -s assinado.xml pelo-nome.xml || falhar "o certificado do repositório assinou diferente"
if grep -rqa 'S3nh@' "$FISKOR_CERTIFICADOS"; then falhar "senha gravada no repositório"; fi

# 1,000 events in one run, each with its own id.
fiskor gerar-xml --empregador 11222333000181 "$fixtures/R-2098.tx2" >r2098.xml
id=$(sed 's#^<evento id="\([^"]*\)".*#\1#' r2098.xml | head -1)
awk -v id="$id" '{ for (i = 1; i <= 1000; i++) { l = $0; n = sprintf("%s%05d", substr(id, 1, 31), i);
  gsub(id, n, l); printf "%s", l } }' r2098.xml >mil.xml
inicio=$(date +%s%N)
fiskor assinar --empregador 11222333000181 --pfx empresa.pfx --senha 'S3nh@' mil.xml >mil-assinado.xml
ms=$(( ($(date +%s%N) - inicio) / 1000000 ))
[ "$(grep -o '</Signature>' mil-assinado.xml | wc -l)" = 1000 ] || falhar "mil eventos"
ns=http://www.reinf.esocial.gov.br/schemas/evtReabreEvPer/v1_04_00
for i in 1 500 1000; do
  documento mil-assinado.xml $i >um.xml
  grep -q "id=\"${id:0:31}$(printf %05d $i)\"" um.xml || falhar "evento $i fora de ordem"
  verificar um.xml "$ns" evtReabreEvPer || falhar "evento $i: $(cat xmlsec.txt)"
done

# Failures: the component's message and exit 1; usage errors exit 2.
set +e
fiskor assinar --empregador 11222333000181 --pfx empresa.pfx --senha errada r1000.xml \
  >/dev/null 2>erro.txt
rc=$?
set -e
[ "$rc" = 1 ] || falhar "senha errada deveria sair com 1, saiu com $rc"
[ "$(cat erro.txt)" = "Senha do certificado inválida. empresa.pfx" ] || falhar "mensagem: $(cat erro.txt)"
set +e
fiskor assinar --empregador 11222333000181 r1000.xml >/dev/null 2>&1
rc=$?
set -e
[ "$rc" = 2 ] || falhar "sem certificado deveria sair com 2, saiu com $rc"
echo "fiskor assinar ok (1000 eventos em ${ms} ms)"
