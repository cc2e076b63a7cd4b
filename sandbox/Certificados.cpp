/*
 * Certificate and encoding helpers for the sandbox. They read a holder's inscription number from
 * an X.509 certificate and derive a root from it. They also make a self-signed TLS identity or
 * load one from PEM files. Other helpers turn certificates and keys into PEM text, decode Base64,
 * hash to Base64 and produce random hex. OpenSSL objects are owned by unique_ptr deleters, so
 * every exit path, throws included, frees them.
 */
#include "Certificados.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace sandbox {

namespace {

// Deleter for BioPtr; BIO_free_all frees the whole chain when the pointer leaves scope.
struct LiberarBio {
    void operator()(BIO* b) const { BIO_free_all(b); }
};
using BioPtr = std::unique_ptr<BIO, LiberarBio>;

// Deleter for the subject-alt-name stack decoded by X509_get_ext_d2i; GENERAL_NAMES_free also
// frees each entry.
struct LiberarNomes {
    void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); }
};

// Keeps only ASCII digits, so "11.222.333/0001-81" becomes "11222333000181".
std::string Digitos(const std::string& texto) {
    std::string d;
    for (const char c : texto) {
        if (c >= '0' && c <= '9') {
            d += c;
        }
    }
    return d;
}

// Only the four string types yield text. A null value or any other type gives an empty string,
// which then fails every length check the caller makes.
std::string TextoAsn1(const ASN1_TYPE* valor) {
    if (valor == nullptr) {
        return {};
    }
    const ASN1_STRING* s = nullptr;
    switch (valor->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_IA5STRING:
        s = valor->value.asn1_string;
        break;
    default:
        return {};
    }
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                       static_cast<size_t>(ASN1_STRING_length(s)));
}

// Copies the memory BIO's contents; the return value is the byte count, so embedded NULs are kept.
std::string TextoBio(BIO* bio) {
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    return std::string(dados, static_cast<size_t>(n));
}

} // namespace

// The subject alt name is searched first: a 14-digit value under 2.16.76.1.3.3 returns at once, so
// it wins over a CPF entry in any order. Values under 2.16.76.1.3.1 are remembered, with the last
// one kept. Only when neither is found does the common name decide.
std::string InscricaoDoTitular(const X509* certificado) {
    if (certificado == nullptr) {
        return {};
    }
    const std::unique_ptr<GENERAL_NAMES, LiberarNomes> nomes(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr)));
    if (nomes) {
        std::string cpf;
        for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
            const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes.get(), i);
            if (nome->type != GEN_OTHERNAME) {
                continue;
            }
            char oid[64] = {0};
            // The OID is written in numeric form, since the comparisons below use dotted strings.
            // The 64-byte buffer truncates longer OIDs, which then match nothing.
            OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1);
            const std::string valor = Digitos(TextoAsn1(nome->d.otherName->value));
            if (std::string(oid) == "2.16.76.1.3.3" && valor.size() == 14) {
                return valor; // e-CNPJ
            }
            if (std::string(oid) == "2.16.76.1.3.1" && valor.size() >= 19) {
                // With the value "01011980123456789010000", the first 8 digits are skipped and
                // "12345678901" is kept.
                cpf = valor.substr(8, 11); // birth date, then the CPF
            }
        }
        if (!cpf.empty()) {
            return cpf;
        }
    }
    // Fallback: the text after the last ':' of the common name must be 11 or 14 digits.
    // "EMPRESA:11222333000181" gives "11222333000181", while "EMPRESA:123" and a name without ':'
    // give an empty string.
    char cn[512] = {0};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificado), NID_commonName, cn,
                                  sizeof cn) <= 0) {
        return {};
    }
    const std::string nome = cn;
    const size_t doisPontos = nome.rfind(':');
    if (doisPontos == std::string::npos) {
        return {};
    }
    const std::string numero = nome.substr(doisPontos + 1);
    if (numero.empty() || numero.find_first_not_of("0123456789") != std::string::npos ||
        (numero.size() != 11 && numero.size() != 14)) {
        return {};
    }
    return numero;
}

// 8 or 14 digits give the first 8 ("11222333000181" → "11222333"). 11 digits are returned whole.
// Any other length, a non-digit or an empty input gives an empty string.
std::string Raiz(const std::string& inscricao) {
    if (inscricao.empty() || inscricao.find_first_not_of("0123456789") != std::string::npos) {
        return {};
    }
    if (inscricao.size() == 8 || inscricao.size() == 14) {
        return inscricao.substr(0, 8);
    }
    return inscricao.size() == 11 ? inscricao : std::string();
}

X509Ptr LerCertificadoDer(const std::string& der) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 returns null on malformed DER, so the caller gets an empty pointer instead of an
    // exception.
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

std::string Pem(const X509* certificado) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificado);
    return TextoBio(bio.get());
}

// The key is written unencrypted, since no cipher or passphrase is passed.
std::string PemChave(EVP_PKEY* chave) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), chave, nullptr, nullptr, 0, nullptr, nullptr);
    return TextoBio(bio.get());
}

TIdentidadeTls GerarIdentidadeTls() {
    TIdentidadeTls id;
    id.Chave.reset(EVP_RSA_gen(2048));
    id.Certificado.reset(X509_new());
    if (!id.Chave || !id.Certificado) {
        throw std::runtime_error("não foi possível gerar o certificado TLS");
    }
    X509* c = id.Certificado.get();
    X509_set_version(c, 2);
    unsigned char serie[16];
    RAND_bytes(serie, sizeof serie);
    // Clearing the top bit keeps the serial's DER INTEGER at 16 octets, with no leading zero byte.
    serie[0] &= 0x7f;
    BIGNUM* numero = BN_bin2bn(serie, sizeof serie, nullptr);
    BN_to_ASN1_INTEGER(numero, X509_get_serialNumber(c));
    BN_free(numero);
    // The certificate is valid from one hour back, to absorb clock skew, until 365 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 365L * 86400);
    X509_set_pubkey(c, id.Chave.get());
    X509_NAME* nome = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("reinf-sandbox"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, which makes the certificate self-signed.
    X509_set_issuer_name(c, nome);
    X509V3_CTX ctx;
    // The certificate is passed as both issuer and subject so that "hash" can derive the subject
    // key identifier from its own public key. That is why the public key must already be set
    // above.
    X509V3_set_ctx(&ctx, c, c, nullptr, nullptr, 0);
    for (const auto& [nid, valor] :
         {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
          std::pair{NID_key_usage, "critical,digitalSignature,"
                                   "keyEncipherment,keyCertSign"},
          std::pair{NID_ext_key_usage, "serverAuth"}, std::pair{NID_subject_key_identifier, "hash"},
          std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
        if (e == nullptr) {
            throw std::runtime_error("extensão do certificado TLS recusada");
        }
        // X509_add_ext stores a copy, so the caller still owns e and frees it.
        X509_add_ext(c, e, -1);
        X509_EXTENSION_free(e);
    }
    if (X509_sign(c, id.Chave.get(), EVP_sha256()) <= 0) {
        throw std::runtime_error("não foi possível assinar o certificado TLS");
    }
    return id;
}

// Both files are read before any check, and an unreadable file leaves its member null. The
// certificate error is raised first, and the key must match the certificate's public key.
TIdentidadeTls LerIdentidadeTls(const std::string& arquivoCertificado,
                                const std::string& arquivoChave) {
    TIdentidadeTls id;
    {
        const BioPtr bio(BIO_new_file(arquivoCertificado.c_str(), "r"));
        if (bio) {
            id.Certificado.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        }
    }
    {
        const BioPtr bio(BIO_new_file(arquivoChave.c_str(), "r"));
        if (bio) {
            id.Chave.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
        }
    }
    if (!id.Certificado) {
        throw std::runtime_error("certificado TLS ilegível: " + arquivoCertificado);
    }
    if (!id.Chave || X509_check_private_key(id.Certificado.get(), id.Chave.get()) != 1) {
        throw std::runtime_error("chave TLS ilegível ou de outro certificado: " + arquivoChave);
    }
    return id;
}

// Whitespace is stripped, then the length must be a non-zero multiple of 4. Invalid or empty input
// returns an empty string, indistinguishable from decoding nothing.
std::string Base64Decodificar(const std::string& texto) {
    std::string limpo;
    for (const char c : texto) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            limpo += c;
        }
    }
    if (limpo.empty() || limpo.size() % 4 != 0) {
        return {};
    }
    std::string saida(limpo.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()),
                                  static_cast<int>(limpo.size()));
    if (n < 0) {
        return {};
    }
    size_t tamanho = static_cast<size_t>(n);
    // One '=' at the end removes one byte: "TWE=" decodes to 3 bytes, trimmed to 2 ("Ma").
    for (size_t i = limpo.size(); i > 0 && limpo[i - 1] == '=' && tamanho > 0; --i) {
        --tamanho; // EVP_DecodeBlock counts the padding as data
    }
    saida.resize(tamanho);
    return saida;
}

std::string Sha256Base64(const std::string& dados) {
    unsigned char resumo[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), resumo);
    // A 32-byte digest encodes to 4*((32+2)/3) = 44 characters, and the extra byte holds the NUL
    // that EVP_EncodeBlock writes; the resize then keeps 44.
    std::string saida(4 * ((sizeof resumo + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()), resumo, sizeof resumo);
    saida.resize(static_cast<size_t>(n));
    return saida;
}

// Returns 2*bytes lowercase hex characters, so a byte of 0xA3 becomes "a3". It throws if
// RAND_bytes fails.
std::string Aleatorio(size_t bytes) {
    std::string dados(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(dados.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("RAND_bytes falhou");
    }
    static const char* hex = "0123456789abcdef";
    std::string saida;
    for (const unsigned char c : dados) {
        saida += hex[c >> 4];
        saida += hex[c & 0xf];
    }
    return saida;
}

} // namespace sandbox
