/*
 * Seeds a demonstration account with one month of records and a certificate, or returns the
 * existing one. Criar looks the account up by EmailConta first. Otherwise, inside one transaction,
 * it inserts the account, its administrator, a contributor and rows for several event kinds whose
 * totals agree with each other. While those rows go in, the session login is switched to the
 * demonstration user, and TLoginAnterior puts the previous login back afterwards. The certificate
 * comes last: it is generated with OpenSSL, imported through the Fiskor component process, and its
 * name and encrypted password are written to the contributor before the commit. Every OpenSSL
 * failure and component failure is thrown as EBancoDemo.
 */
#include "U_BancoDemo.h"

#include "U_Banco.h"
#include "U_Configuracao.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_FuncoesBasicas.h"
#include "U_Segredo.h"
#include "U_Transacao.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariant>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// CNPJDemo and RazaoDemo go into the contributor row and also into the certificate subject's CN,
// so the certificate recorded on the contributor names that same contributor.
const QString CNPJDemo = QStringLiteral("27182818000129");
const QString RazaoDemo = QStringLiteral("VARELO DEMONSTRACAO LTDA");
// One CPF serves the account, the administrator user, the session login and the contributor's
// contact.
const QString CPFDemo = QStringLiteral("31415926590");
const QString NomeConta = QStringLiteral("DEMONSTRAÇÃO VARELO");

// OpenSSL objects ---------------------------------------------------------------------------

struct LiberarOpenSsl {
    // There is one overload per OpenSSL type, so OpenSslPtr<T> calls the matching free function.
    // Holding a new OpenSSL type in an OpenSslPtr needs a new overload here, or the code does not
    // compile.
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
// Owns an OpenSSL object, so the early returns and exceptions thrown by Exigir free everything
// already created in CriarCertificado.
template <class T> using OpenSslPtr = std::unique_ptr<T, LiberarOpenSsl>;

// Reports the earliest error in OpenSSL's thread error queue and then empties the queue, so a
// later failure does not show a stale reason.
[[noreturn]] void FalhaOpenSsl(const char* Passo) {
    const unsigned long codigo = ERR_get_error();
    char texto[256] = {};
    ERR_error_string_n(codigo, texto, sizeof texto);
    ERR_clear_error();
    throw EBancoDemo(std::string("Não foi possível criar o certificado de demonstração (") + Passo +
                     "): " + texto);
}

// Turns each OpenSSL call's success test into a throw naming the step. Callers compare each call
// against that call's own success value, because OpenSSL functions differ: some return 1, some a
// non-null pointer, some a positive size.
void Exigir(bool Ok, const char* Passo) {
    if (!Ok) {
        FalhaOpenSsl(Passo);
    }
}

// The PKCS#12 bytes and the expiry that CriarCertificado computed from the same notAfter instant.
struct TCertificadoDemo {
    QByteArray Pfx;
    QString Validade; // dd/mm/aaaa, as the component reports an expiry
};

// ICP-Brasil's layout of an e-CNPJ subject, so that the component lists it as "RAZAO:CNPJ".
void PreencherNome(X509_NAME* Nome) {
    // The CN is "RAZAO:CNPJ" built from the constants above, encoded as UTF-8 to match
    // MBSTRING_UTF8 below.
    const QByteArray cn = (RazaoDemo + QLatin1Char(':') + CNPJDemo).toUtf8();
    // Entries are appended in this order (loc -1), and each one becomes its own RDN (set 0).
    // Reordering them changes the subject the component sees.
    const std::pair<const char*, QByteArray> entradas[] = {
        {"C", "BR"},
        {"O", "ICP-Brasil"},
        {"OU", "Secretaria da Receita Federal do Brasil - RFB"},
        {"OU", "RFB e-CNPJ A1"},
        {"CN", cn},
    };
    for (const auto& [campo, valor] : entradas) {
        Exigir(X509_NAME_add_entry_by_txt(Nome, campo, MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>(valor.constData()),
                                          static_cast<int>(valor.size()), -1, 0) == 1,
               "nome");
    }
}

// Self-signed, RSA 2048, valid from yesterday for a year, in a PKCS#12 under Senha.
TCertificadoDemo CriarCertificado(const QString& Senha) {
    // Passing null or a failed key into the calls below would not be caught, so each creation is
    // checked right away.
    const OpenSslPtr<EVP_PKEY> chave(EVP_RSA_gen(2048));
    Exigir(chave != nullptr, "chave RSA");
    const OpenSslPtr<X509> certificado(X509_new());
    Exigir(certificado != nullptr, "certificado");
    X509* c = certificado.get();
    // Version is zero-based, so 2 means X.509 v3, which the extensions added below require.
    Exigir(X509_set_version(c, 2) == 1, "versão");

    // Sixteen random bytes give the serial, read big-endian by BN_bin2bn.
    unsigned char bytesSerie[16] = {};
    Exigir(RAND_bytes(bytesSerie, sizeof bytesSerie) == 1, "número de série");
    // With the top bit of the first byte cleared, the DER INTEGER needs no leading zero byte and
    // stays at 16 bytes at most.
    bytesSerie[0] &= 0x7F; // a positive serial number
    const OpenSslPtr<BIGNUM> serie(BN_bin2bn(bytesSerie, sizeof bytesSerie, nullptr));
    Exigir(serie != nullptr && BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(c)) != nullptr,
           "número de série");

    // A day in seconds. The certificate runs from now minus 86400 to that instant plus 365 ×
    // 86400, so it is already valid on hosts whose clock is slightly behind.
    constexpr long Dia = 86400;
    const std::time_t agora = std::time(nullptr);
    // X509_time_adj_ex takes the instants by non-const pointer.
    std::time_t inicio = agora - Dia;
    std::time_t fim = inicio + 365 * Dia;
    Exigir(X509_time_adj_ex(X509_getm_notBefore(c), 0, 0, &inicio) != nullptr, "validade");
    Exigir(X509_time_adj_ex(X509_getm_notAfter(c), 0, 0, &fim) != nullptr, "validade");
    // The public key must be set before the extensions, because the "hash" subject key identifier
    // is computed from it.
    Exigir(X509_set_pubkey(c, chave.get()) == 1, "chave pública");
    PreencherNome(X509_get_subject_name(c));
    // Self-signed: issuer equals subject, and the context below names the certificate as both
    // issuer and subject.
    Exigir(X509_set_issuer_name(c, X509_get_subject_name(c)) == 1, "emissor");

    X509V3_CTX contexto;
    // With no config database given, the extension values below are parsed from the literal
    // strings alone.
    X509V3_set_ctx(&contexto, c, c, nullptr, nullptr, 0);
    for (const auto& [nid, valor] : std::initializer_list<std::pair<int, const char*>>{
             {NID_basic_constraints, "critical,CA:FALSE"},
             {NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment"},
             {NID_ext_key_usage, "clientAuth,emailProtection"},
             {NID_subject_key_identifier, "hash"}}) {
        // X509_add_ext stores a copy, so the unique_ptr frees this extension at the end of each
        // iteration.
        const OpenSslPtr<X509_EXTENSION> extensao(
            X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor));
        Exigir(extensao != nullptr && X509_add_ext(c, extensao.get(), -1) == 1, "extensões");
    }
    // Signing comes after every field and extension, since any change made after this point would
    // invalidate the signature.
    Exigir(X509_sign(c, chave.get(), EVP_sha256()) > 0, "assinatura");

    // The same password protects the PKCS#12 and, further on, is stored encrypted as the
    // certificate's password.
    const QByteArray senha = Senha.toUtf8();
    // The zero arguments select OpenSSL's default algorithms and iteration counts. RazaoDemo
    // becomes the friendly name of the key and certificate.
    const OpenSslPtr<PKCS12> p12(PKCS12_create(senha.constData(), RazaoDemo.toUtf8().constData(),
                                               chave.get(), c, nullptr, 0, 0, 0, 0, 0));
    Exigir(p12 != nullptr, "PKCS#12");
    const OpenSslPtr<BIO> memoria(BIO_new(BIO_s_mem()));
    Exigir(memoria != nullptr && i2d_PKCS12_bio(memoria.get(), p12.get()) == 1, "PKCS#12");
    // BIO_get_mem_data returns a pointer into the BIO's own buffer, valid only while memoria
    // lives.
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(memoria.get(), &dados);

    TCertificadoDemo resultado;
    // QByteArray copies the bytes here, so the result outlives the BIO freed when the function
    // returns.
    resultado.Pfx = QByteArray(dados, static_cast<qsizetype>(tamanho));
    // The expiry is fim converted to a date in the system time zone and formatted dd/MM/yyyy, the
    // same form the component reports.
    resultado.Validade = QDateTime::fromSecsSinceEpoch(fim, QTimeZone::systemTimeZone())
                             .date()
                             .toString(QStringLiteral("dd/MM/yyyy"));
    return resultado;
}

// The certificate store belongs to the component: the file goes in through its command, the
// password through the environment (never the command line), and its answer is the name the
// certificate is selected by.
QString ImportarCertificado(const QString& Fiskor, const TCertificadoDemo& Certificado,
                            const QString& Senha) {
    // QTemporaryDir deletes the folder and the .pfx in its destructor, which also runs when one of
    // the throws below leaves the function.
    QTemporaryDir pasta; // 0700, removed with the key inside
    if (!pasta.isValid()) {
        throw EBancoDemo("Não foi possível criar uma pasta temporária para o certificado.");
    }
    const QString arquivo = pasta.filePath(QStringLiteral("demo.pfx"));
    QFile pfx(arquivo);
    // An open failure, a short write or a failed flush is each treated as a failure, so the
    // component never reads a truncated file.
    if (!pfx.open(QIODevice::WriteOnly) || pfx.write(Certificado.Pfx) != Certificado.Pfx.size() ||
        !pfx.flush()) {
        throw EBancoDemo("Não foi possível gravar o certificado de demonstração em " +
                         arquivo.toStdString());
    }
    // The file is closed before the component starts, so every byte is on disk when it opens the
    // path.
    pfx.close();

    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The child inherits the full system environment plus FISKOR_SENHA. The parent's own
    // environment is not changed.
    ambiente.insert(QStringLiteral("FISKOR_SENHA"), Senha);
    processo.setProcessEnvironment(ambiente);
    // The arguments are passed as a list, so a path with spaces reaches the component as a single
    // argument.
    processo.start(Fiskor, {QStringLiteral("certificados"), QStringLiteral("importar"),
                            QStringLiteral("--pfx"), arquivo});
    // Waits 30 s for the start. A missing or non-executable Fiskor path ends here with QProcess's
    // error text.
    if (!processo.waitForStarted(30000)) {
        throw EBancoDemo("Não foi possível executar " + Fiskor.toStdString() + ": " +
                         processo.errorString().toStdString());
    }
    // Closing stdin gives the child end-of-file if it reads input, instead of leaving it waiting
    // for bytes that never come.
    processo.closeWriteChannel();
    // The component has 120 s. On timeout it is killed and reaped before the throw, so no process
    // is left behind.
    if (!processo.waitForFinished(120000)) {
        processo.kill();
        processo.waitForFinished();
        throw EBancoDemo("O componente não terminou a importação do certificado de demonstração.");
    }
    // Only the first line of stdout counts, trimmed. For example, "NAME\nextra" yields "NAME".
    const QString nome = QString::fromUtf8(processo.readAllStandardOutput())
                             .section(QLatin1Char('\n'), 0, 0)
                             .trimmed();
    // A crash, a non-zero exit code or an empty name all count as refusal, and the component's
    // stderr goes into the message.
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0 ||
        nome.isEmpty()) {
        throw EBancoDemo(
            "O componente recusou o certificado de demonstração: " +
            QString::fromUtf8(processo.readAllStandardError()).trimmed().toStdString());
    }
    return nome;
}

// Register rows --------------------------------------------------------------------------------

using TColunas = std::initializer_list<std::pair<const char*, QVariant>>;

// Table and column names are the program's own; every value is bound.
void Inserir(const QSqlDatabase& Conexao, const char* Tabela, TColunas Colunas) {
    // Builds the column list and the placeholder list in step. For example, {{"a", 1}, {"b", x}}
    // on tb_t gives "INSERT INTO tb_t (a, b) VALUES (?, ?)" with the values [1, x] bound in that
    // order.
    QStringList nomes;
    QStringList marcas;
    QVariantList valores;
    for (const auto& [coluna, valor] : Colunas) {
        nomes << QLatin1String(coluna);
        marcas << QStringLiteral("?");
        valores << valor;
    }
    // Only Tabela and the column names are spliced into the SQL text; every value travels as a
    // bound parameter.
    Banco::Executar(Conexao,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(QLatin1String(Tabela), nomes.join(QStringLiteral(", ")),
                             marcas.join(QStringLiteral(", "))),
                    valores);
}

// A QVariant of the given type holding no value, which Qt SQL binds as a NULL of that column type.
QVariant Nulo(QMetaType::Type Tipo) {
    return QVariant(QMetaType(Tipo));
}

// Puts the session's login back as it was, whatever happened in between.
class TLoginAnterior {
public:
    // Copies the login at construction, before Criar replaces it with the demonstration user's.
    explicit TLoginAnterior(TDM_Dados& Dados) : FDados(Dados), FLogin(Dados.DadosLogin()) {}
    // Runs on normal exit and during unwinding alike. It catches everything, because an exception
    // escaping a destructor while another is in flight ends the program.
    ~TLoginAnterior() {
        try {
            FDados.SetDadosLogin(FLogin);
        } catch (...) { // the session is gone; nothing to restore
        }
    }
    // Copies are deleted, so the previous login is restored exactly once.
    TLoginAnterior(const TLoginAnterior&) = delete;
    TLoginAnterior& operator=(const TLoginAnterior&) = delete;

private:
    TDM_Dados& FDados;
    TDadosLogin FLogin;
};

// Counts the account's PENDENTE rows in tb_log_integracao for each record type, ordered by type.
// Each pair is (tipo_id_registro, count).
QList<QPair<int, int>> Pendentes(const QSqlDatabase& Conexao, qint64 Conta, qint64 Contribuinte) {
    QSqlQuery q = Banco::Executar(
        Conexao,
        QStringLiteral("SELECT tipo_id_registro, COUNT(*) FROM tb_log_integracao "
                       "WHERE id_contacloud = ? AND id_contribuinte = ? AND flg_status = "
                       "'PENDENTE' GROUP BY tipo_id_registro ORDER BY tipo_id_registro"),
        {Conta, Contribuinte});
    QList<QPair<int, int>> linhas;
    // An account with no pending rows yields an empty list.
    while (q.next()) {
        linhas.append({q.value(0).toInt(), q.value(1).toInt()});
    }
    return linhas;
}

} // namespace

namespace BancoDemo {

// A non-empty VARELO_DEMO_SENHA wins. An empty one counts as unset, and the value then falls back
// to Demo/Senha in the configuration, then to "demo".
QString Senha() {
    const QString ambiente = qEnvironmentVariable("VARELO_DEMO_SENHA");
    if (!ambiente.isEmpty()) {
        return ambiente;
    }
    return Configuracao::Abrir()
        ->value(QStringLiteral("Demo/Senha"), QStringLiteral("demo"))
        .toString();
}

// The component is expected beside the running executable.
QString ProgramaFiskor() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fiskor"));
}

// Calling it again is harmless. Once an account with EmailConta exists, the function returns only
// its id and leaves every other field of the result at its default.
TResultadoDemo Criar(TDM_Dados& Dados, const QString& Fiskor, const QDate& Hoje) {
    const QSqlDatabase db = Dados.OS_DBSERVER();
    TResultadoDemo r;
    const QVariant existente =
        Banco::Valor(db,
                     QStringLiteral("SELECT id_contacloud FROM tb_contacloud WHERE "
                                    "email_contacloud = ?"),
                     {EmailConta});
    // An invalid QVariant means no row matched, so creation goes ahead.
    if (existente.isValid()) {
        r.IdContaCloud = existente.toLongLong();
        return r;
    }

    // The password is hashed for login and, below, also wraps the data key and protects the
    // certificate. All three therefore use this one value.
    const QString senha = Senha();
    const QString hashSenha = Segredo::HashSenha(senha);
    // The account's data key, as its first login would make it: the certificate's password
    // below is stored under it.
    const QByteArray chaveDados = Segredo::NovaChave();
    // One month of data: the last closed one, so no date is in the future.
    const QDate periodo = QDate(Hoje.year(), Hoje.month(), 1).addMonths(-1);
    // For any Hoje in month M, periodo is day 1 of month M-1. In January, addMonths rolls back to
    // December of the previous year, so inicioAno then falls in that year too.
    const QDate inicioAno(periodo.year(), 1, 1);
    // dia(d) is day d of periodo's month, counted from day 1. For example, dia(10) is the 10th.
    // Every value passed below is 28 or less, so the date stays in the month.
    const auto dia = [&periodo](int d) { return periodo.addDays(d - 1); };

    // Declared before the transaction scope, so it is destroyed after it. The previous login comes
    // back only once the transaction scope has ended, whether or not Confirmar ran.
    const TLoginAnterior loginAnterior(Dados);
    TEscopoTransacao transacao(Dados.Transacao());

    // Ids are taken from the database sequences, never computed locally.
    const qint64 conta = Dados.ProximoValor(QStringLiteral("SEQ_CONTACLOUD"));
    const qint64 usuario = Dados.ProximoValor(QStringLiteral("SEQ_USUARIO"));
    const qint64 contrib = Dados.ProximoValor(QStringLiteral("SEQ_CONTRIBUINTE"));
    // Draws the next id from the named sequence. The same lambda serves every table below.
    const auto proximo = [&Dados](const char* Sequencia) {
        return Dados.ProximoValor(QLatin1String(Sequencia));
    };

    // The account and its administrator, as the account window creates them (the database adds
    // the reserved software house 1).
    Inserir(db, "tb_contacloud",
            {{"id_contacloud", conta},
             {"nome_contacloud", NomeConta},
             {"email_contacloud", EmailConta},
             {"senha_contacloud", hashSenha},
             {"chave_dados_senha", Segredo::Embrulhar(chaveDados, senha)},
             {"cpf_contacloud", CPFDemo},
             {"empresa_contacloud", RazaoDemo},
             {"cargo_contacloud", QStringLiteral("ADMINISTRADOR")},
             {"flg_aceite_termo", QStringLiteral("S")},
             {"flg_ativo", QStringLiteral("S")}});
    // "S" is the value every flag below takes.
    const QString sim = QStringLiteral("S");
    // The administrator user shares the account's e-mail, password hash and CPF, so the
    // demonstration password logs in as this user.
    Inserir(db, "tb_usuario",
            {{"id_contacloud", conta},
             {"id_usuario", usuario},
             {"nome_usuario", NomeConta},
             {"email_usuario", EmailConta},
             {"senha_usuario", hashSenha},
             {"cpf_usuario", CPFDemo},
             {"fone_usuario", QStringLiteral("11999990000")},
             {"flg_ativo", sim},
             {"flg_is_admin", sim},
             {"flg_cadcontrib", sim},
             {"flg_evtfechamento", sim},
             {"flg_evtreabertura", sim},
             {"flg_evtexcluir", sim}});

    // From here on the triggers record the demonstration user.
    TDadosLogin login;
    login.IDContaCloud = QString::number(conta);
    login.NomeContaCloud = NomeConta;
    login.CPFContaCloud = CPFDemo;
    login.EmailContaCloud = EmailConta;
    login.IDUsuario = QString::number(usuario);
    login.NomeUsuario = NomeConta;
    login.EmailUsuario = EmailConta;
    login.flg_cadcontrib = sim;
    login.flg_evtfechamento = sim;
    login.flg_evtreabertura = sim;
    login.flg_evtexcluir = sim;
    login.CPFUsuario = CPFDemo;
    login.FoneUsuario = QStringLiteral("11999990000");
    login.IDContribuinteLogado = QString::number(contrib);
    login.CNPJContribuinteLogado = CNPJDemo;
    login.RazaoContribuinteLogado = RazaoDemo;
    login.flg_is_Admin = sim;
    login.versao = QStringLiteral(VARELO_VERSAO);
    login.classTrib = QStringLiteral("99");
    // Set only after the account and user rows exist, and before any contributor row, so that
    // every row from here on is attributed to this user.
    Dados.SetDadosLogin(login);

    // R-1000: the head office, subject to the contribution on gross revenue (R-2060).
    Inserir(db, "tb_contribuinte",
            {{"id_contacloud", conta},
             {"id_contribuinte", contrib},
             {"tipo_inscricao", 1},
             {"num_inscricao", CNPJDemo},
             {"nome_contribuinte", RazaoDemo},
             {"classif_trib", QStringLiteral("99")},
             {"ind_obrg_escrit", 1},
             {"ind_deso_folha", 0},
             {"ind_acordo_isen_multa", 0},
             {"ind_pessoa_juridica", 0},
             {"ind_obra", 0},
             {"ind_cprb", 1},
             {"nome_contato", QStringLiteral("CONTATO DEMONSTRAÇÃO")},
             {"cpf_contato", CPFDemo},
             {"fone_fixo_contato", QStringLiteral("1130000000")},
             {"fone_cel_contato", QStringLiteral("11999990000")},
             {"email_contato", EmailConta},
             {"flg_ent_fed_resp", sim},
             {"cnpj_ent_fed_resp", Nulo(QMetaType::QString)},
             {"tipo_certificado", QStringLiteral("A1")},
             {"ambiente_reinf", 2},
             {"dta_inicio_obrigacao", inicioAno},
             {"dta_final_obrigacao", Nulo(QMetaType::QDate)}});
    // Links the contributor to software house 1, which the database reserves.
    Inserir(db, "tb_contrib_softhouse",
            {{"id_contacloud", conta}, {"id_contribuinte", contrib}, {"id_soft_house", 1}});

    // R-1070: a lawsuit with two suspensions.
    const qint64 processo = proximo("SEQ_PROC_ADM_JUD");
    // Its per_inicial is inicioAno, so the suspensions dated in January of periodo's year fall
    // inside the lawsuit's span.
    Inserir(
        db, "tb_proc_adm_jud",
        {{"id_contacloud", conta},
         {"id_contribuinte", contrib},
         {"id_proc_adm_jud", processo},
         {"desc_proc_adm_jud", QStringLiteral("MANDADO DE SEGURANÇA - RETENÇÃO PREVIDENCIÁRIA")},
         {"tipo_processo", 2},
         {"num_processo", QStringLiteral("50012345620244036100")},
         {"per_inicial", inicioAno},
         {"per_final", Nulo(QMetaType::QDate)},
         {"ind_aut_acao_jud", 1},
         {"uf_secao_judiciaria", 35},
         {"cod_municipio", QStringLiteral("3550308")},
         {"id_vara", QStringLiteral("0001")}});
    // Two suspension ids from the same sequence. liminar ("01", no deposit) and deposito ("02",
    // with deposit) are each linked to one document item further down.
    const qint64 liminar = proximo("SEQ_INFO_SUSP");
    const qint64 deposito = proximo("SEQ_INFO_SUSP");
    for (const auto& [susp, codigo, decisao, depositado] :
         {std::tuple{liminar, QStringLiteral("01"), QDate(periodo.year(), 1, 10),
                     QStringLiteral("N")},
          std::tuple{deposito, QStringLiteral("02"), QDate(periodo.year(), 1, 20),
                     QStringLiteral("S")}}) {
        Inserir(db, "tb_info_susp",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_proc_adm_jud", processo},
                 {"id_info_susp", susp},
                 {"cod_ind_suspensao", codigo},
                 {"dta_decisao", decisao},
                 {"cod_ind_deposito", depositado}});
    }

    // Participants and services.
    const auto participante = [&](const QString& Cnpj, const QString& Nome) {
        // Every participant is a legal entity (tipo_inscricao 1) with no construction work. The
        // lambda returns the new id so documents and resources can reference it.
        const qint64 id = proximo("SEQ_PARTICIPANTE");
        Inserir(db, "tb_participante",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_participante", id},
                 {"tipo_inscricao", 1},
                 {"num_inscricao", Cnpj},
                 {"nome_participante", Nome},
                 {"ind_obra", 0}});
        return id;
    };
    const qint64 prestador =
        participante(QStringLiteral("16180339000157"), QStringLiteral("LIMPEZA MODELO LTDA"));
    const qint64 vigilante =
        participante(QStringLiteral("69314718000159"), QStringLiteral("VIGILÂNCIA AMOSTRA LTDA"));
    const qint64 tomador =
        participante(QStringLiteral("14142135000104"), QStringLiteral("CONSTRUTORA EXEMPLO S.A."));
    const qint64 associacao = participante(QStringLiteral("17320508000170"),
                                           QStringLiteral("ASSOCIAÇÃO DESPORTIVA EXEMPLO"));
    // Aliquota goes in as a string with four decimals, as the other percentage columns do.
    // Atividade is NULL for the services that have no activity code.
    const auto servico = [&](const QString& Descricao, const QString& Tabela6,
                             const QVariant& Atividade, const QString& Aliquota) {
        const qint64 id = proximo("SEQ_PRODUTO_SERVICO");
        Inserir(db, "tb_produto_servico",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_produto_servico", id},
                 {"des_produto_servico", Descricao},
                 {"tipo", QStringLiteral("S")},
                 {"cod_atividade", Atividade},
                 {"perc_aliq", Aliquota},
                 {"cod_tipo_servico", Tabela6}});
        return id;
    };
    const QVariant semAtividade = Nulo(QMetaType::QString);
    // The two taken services carry 11.0000 and the provided one 3.5000. These are the rates
    // applied in the item values below.
    const qint64 limpeza =
        servico(QStringLiteral("LIMPEZA E CONSERVAÇÃO"), QStringLiteral("100000001"), semAtividade,
                QStringLiteral("11.0000"));
    const qint64 vigilancia = servico(QStringLiteral("VIGILÂNCIA"), QStringLiteral("100000002"),
                                      semAtividade, QStringLiteral("11.0000"));
    const qint64 preparacao =
        servico(QStringLiteral("PREPARAÇÃO DE DADOS"), QStringLiteral("100000006"),
                QStringLiteral("00000025"), QStringLiteral("3.5000"));

    // R-2010 / R-2020: documents taken from two providers and one provided; the header and item
    // totals are the sums the document window keeps. Taken services are retained at 11 % (the
    // provider is not on the gross-revenue contribution); provided ones at 3.5 %, since the
    // contributor is.
    const QString zero = QStringLiteral("0.00");
    // The establishment is the contributor itself, the head office. Tipo is "T" for a document
    // taken and "P" for one provided.
    const auto documento = [&](qint64 Participante, const QString& Numero, const QString& Serie,
                               const QDate& Emissao, const QString& Bruto, const QString& Obs,
                               const QString& Tipo) {
        const qint64 id = proximo("SEQ_DOCTO_FISCAL_CAB");
        Inserir(db, "tb_docto_fiscal_cab",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_docto_fiscal_cab", id},
                 {"id_estabelecimento", contrib},
                 {"id_participante", Participante},
                 {"num_docto_fiscal", Numero},
                 {"serie", Serie},
                 {"dta_emissao", Emissao},
                 {"vlr_bruto", Bruto},
                 {"obs", Obs},
                 {"flg_tomado_prestado", Tipo}});
        return id;
    };
    // Money values as decimal strings. NaoRetido is the part a suspension holds back, matched by
    // vinculo's Retencao.
    struct TItem {
        qint64 Produto;
        QString Base, Retencao, NaoRetido, Servicos15, Adicional;
    };
    // The substitute retention, the 20 % and 25 % service columns and the non-retained additional
    // are always zero in the demonstration.
    const auto item = [&](qint64 Documento, const TItem& i) {
        const qint64 id = proximo("SEQ_DOCTO_FISCAL_DET");
        Inserir(db, "tb_docto_fiscal_det",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_docto_fiscal_cab", Documento},
                 {"id_docto_fiscal_det", id},
                 {"id_produto_servico", i.Produto},
                 {"vlr_item", i.Base},
                 {"vlr_retencao", i.Retencao},
                 {"vlr_ret_sub", zero},
                 {"vlr_n_ret_princ", i.NaoRetido},
                 {"vlr_serv_15", i.Servicos15},
                 {"vlr_serv_20", zero},
                 {"vlr_serv_25", zero},
                 {"vlr_adicional", i.Adicional},
                 {"vlr_n_ret_adic", zero}});
        return id;
    };
    // Ties one item to one suspension of the lawsuit. Retencao is the amount that suspension
    // covers, and the additional is zero.
    const auto vinculo = [&](qint64 Documento, qint64 Item, qint64 Suspensao,
                             const QString& Retencao) {
        Inserir(db, "tb_docto_fiscal_proc",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_docto_fiscal_cab", Documento},
                 {"id_docto_fiscal_det", Item},
                 {"id_proc_adm_jud", processo},
                 {"id_info_susp", Suspensao},
                 {"vlr_retencao", Retencao},
                 {"vlr_adicional", zero}});
    };
    // The header's 15,000.00 is the sum of its two items, 10,000.00 + 5,000.00.
    const qint64 tomado = documento(
        prestador, QStringLiteral("1001"), QStringLiteral("A"), dia(10), QStringLiteral("15000.00"),
        QStringLiteral("SERVIÇOS DE LIMPEZA E VIGILÂNCIA DO MÊS"), QStringLiteral("T"));
    // 1,100.00 is 11 % of 10,000.00. Of it, 300.00 is marked not retained, and that amount is tied
    // to the liminar suspension below.
    const qint64 itemLimpeza =
        item(tomado, {limpeza, QStringLiteral("10000.00"), QStringLiteral("1100.00"),
                      QStringLiteral("300.00"), zero, zero});
    // 550.00 is 11 % of 5,000.00. The 40.00 additional is 4 % of the 1,000.00 entered in
    // vlr_serv_15.
    item(tomado, {vigilancia, QStringLiteral("5000.00"), QStringLiteral("550.00"), zero,
                  QStringLiteral("1000.00"), QStringLiteral("40.00")});
    // The suspended 300.00 equals the limpeza item's non-retained amount.
    vinculo(tomado, itemLimpeza, liminar, QStringLiteral("300.00"));
    // A second provider of the month: an event of its own, whose retention the closing adds to
    // the first one's.
    const qint64 tomado2 = documento(
        vigilante, QStringLiteral("77"), QStringLiteral("1"), dia(12), QStringLiteral("8000.00"),
        QStringLiteral("VIGILÂNCIA PATRIMONIAL DO MÊS"), QStringLiteral("T"));
    // 880.00 is 11 % of 8,000.00, and the single item equals the header's gross.
    item(tomado2,
         {vigilancia, QStringLiteral("8000.00"), QStringLiteral("880.00"), zero, zero, zero});

    const qint64 prestado = documento(
        tomador, QStringLiteral("2001"), QStringLiteral("1"), dia(15), QStringLiteral("20000.00"),
        QStringLiteral("PREPARAÇÃO DE DADOS PARA PROCESSAMENTO"), QStringLiteral("P"));
    // 700.00 is 3.5 % of 20,000.00. Its 200.00 not retained goes to the deposit suspension.
    const qint64 itemDados =
        item(prestado, {preparacao, QStringLiteral("20000.00"), QStringLiteral("700.00"),
                        QStringLiteral("200.00"), zero, zero});
    // The suspended 200.00 equals the item's non-retained amount.
    vinculo(prestado, itemDados, deposito, QStringLiteral("200.00"));

    // R-2030 / R-2040: sponsorship received, advertising passed on to an association; 5 %.
    const auto recurso = [&](qint64 Participante, int Tipo, const QString& Cnpj,
                             const QString& Contrato, const QString& Descricao,
                             const QDate& Lancamento, int Repasse, const QString& DescRecurso,
                             const QString& Bruto, const QString& Retido) {
        // Writes a header and a single detail carrying the same gross and retained values. The
        // non-retained amount is zero in both.
        const qint64 id = proximo("SEQ_RECURSO_CAB");
        Inserir(db, "tb_recurso_cab",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_participante", Participante},
                 {"id_recurso", id},
                 {"flg_tprecurso", Tipo},
                 {"num_insc_recurso", Cnpj},
                 {"num_contrato", Contrato},
                 {"des_contrato", Descricao},
                 {"vlr_tot_bruto", Bruto},
                 {"vlr_tot_ret", Retido},
                 {"vlr_tot_nret", zero}});
        // The detail repeats the header's totals, because each resource has exactly one entry.
        Inserir(db, "tb_recurso_det",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_participante", Participante},
                 {"id_recurso", id},
                 {"dta_lancamento", Lancamento},
                 {"id_estabelecimento", contrib},
                 {"cod_tprepasse", Repasse},
                 {"des_recurso", DescRecurso},
                 {"alq_contrprevid", QStringLiteral("5.0000")},
                 {"vlr_bruto", Bruto},
                 {"vlr_retapurado", Retido},
                 {"vlr_naoretido", zero}});
    };
    // 2,500.00 is 5 % of 50,000.00. num_insc_recurso repeats the participant's own CNPJ.
    recurso(tomador, 1, QStringLiteral("14142135000104"), QStringLiteral("PAT-001"),
            QStringLiteral("PATROCÍNIO DA EQUIPE PRINCIPAL"), dia(5), 1,
            QStringLiteral("PATROCÍNIO MASTER"), QStringLiteral("50000.00"),
            QStringLiteral("2500.00"));
    // 1,000.00 is 5 % of 20,000.00, with the association's CNPJ as the registration.
    recurso(associacao, 2, QStringLiteral("17320508000170"), QStringLiteral("PUB-002"),
            QStringLiteral("PUBLICIDADE EM ESTÁDIO"), dia(20), 3,
            QStringLiteral("PUBLICIDADE ESTÁDIO"), QStringLiteral("20000.00"),
            QStringLiteral("1000.00"));

    // R-2050: a rural sale, contributions at 1.2 %, 0.1 % and 0.2 %.
    const qint64 venda = proximo("SEQ_COMER_PROD_RURAL");
    // On 80,000.00: 1.2 % gives 960.00, 0.1 % gives 80.00 and 0.2 % gives 160.00. Every suspended
    // amount is zero.
    Inserir(db, "tb_comer_prod_rural",
            {{"id_contacloud", conta},
             {"id_contribuinte", contrib},
             {"id_estabelecimento", contrib},
             {"id_comer_prod_rural", venda},
             {"id_participante", tomador},
             {"data", dia(25)},
             {"vlr_rec_bruta_total", QStringLiteral("80000.00")},
             {"vlr_contrib_prev_apur", QStringLiteral("960.00")},
             {"vlr_contrib_prev_gilrat", QStringLiteral("80.00")},
             {"vlr_contrib_senar", QStringLiteral("160.00")},
             {"vlr_contrib_prev_susp", zero},
             {"vlr_contrib_prev_gilrat_susp", zero},
             {"vlr_contrib_senar_susp", zero}});
    // A single commercialization entry whose gross equals the sale's total of 80,000.00.
    Inserir(db, "tb_info_comercializacao",
            {{"id_contacloud", conta},
             {"id_contribuinte", contrib},
             {"id_estabelecimento", contrib},
             {"id_comer_prod_rural", venda},
             {"id_info_comercializacao", proximo("SEQ_INFO_COMERCIALIZACAO")},
             {"ind_comercializacao", 1},
             {"vlr_rec_bruta", QStringLiteral("80000.00")}});

    // R-2060: 100,000.00 of activity revenue, +500.00 and -2,000.00 of adjustments; 4.5 % of
    // the base of 98,500.00.
    const qint64 receita = proximo("SEQ_RECEITA_BRUTA");
    // 100,000.00 + 500.00 − 2,000.00 = 98,500.00, and 4.5 % of 98,500.00 = 4,432.50.
    // vlr_receita_bruta keeps the activity revenue before the adjustments.
    Inserir(db, "tb_receita_bruta",
            {{"id_contacloud", conta},
             {"id_contribuinte", contrib},
             {"id_receita_bruta", receita},
             {"id_estabelecimento", contrib},
             {"dta_lancamento", dia(28)},
             {"cod_ativ_economica", QStringLiteral("00000025")},
             {"vlr_receita_bruta_ativ", QStringLiteral("100000.00")},
             {"vlr_receita_adic", QStringLiteral("500.00")},
             {"vlr_receita_excl", QStringLiteral("2000.00")},
             {"vlr_bcreceita_bruta", QStringLiteral("98500.00")},
             {"vlr_receita_susp", zero},
             {"vlr_receita_bruta", QStringLiteral("100000.00")},
             {"vlr_receita_apurada", QStringLiteral("4432.50")},
             {"alq_contrprevid", QStringLiteral("4.5000")}});
    // Type 0 carries the 2,000.00 that matches vlr_receita_excl, and type 1 carries the 500.00
    // that matches vlr_receita_adic. These rows must agree with the totals above.
    for (const auto& [tipo, codigo, descricao, valor] :
         {std::tuple{0, 6, QStringLiteral("VENDAS CANCELADAS"), QStringLiteral("2000.00")},
          std::tuple{1, 3, QStringLiteral("VALORES DIFERIDOS"), QStringLiteral("500.00")}}) {
        Inserir(db, "tb_receita_bruta_ajustes",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_receita_bruta", receita},
                 {"cod_tpajuste", tipo},
                 {"cod_ajuste", codigo},
                 {"dta_ajuste", dia(28)},
                 {"des_ajuste", descricao},
                 {"vlr_ajuste", valor},
                 {"cod_ind_susp", Nulo(QMetaType::QString)}});
    }

    // R-3010: a match with two ticket batches and two other revenues; 5 % of the revenue.
    const qint64 praca = proximo("SEQ_PRACA_DESPORTIVA");
    // The venue that the match row points to.
    Inserir(db, "tb_praca_desportiva",
            {{"id_contacloud", conta},
             {"id_contribuinte", contrib},
             {"id_praca_desportiva", praca},
             {"des_praca_desportiva", QStringLiteral("ESTÁDIO MUNICIPAL DE DEMONSTRAÇÃO")},
             {"cod_uf", 35},
             {"cod_municipio", QStringLiteral("3550308")}});
    // Creates a club and returns its id, so the match can reference it as home and visiting team.
    const auto clube = [&](const QString& Nome, const QString& Cnpj) {
        const qint64 id = proximo("SEQ_CLUBE_DESPORTIVO");
        Inserir(db, "tb_clube_desportivo",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_clube_desportivo", id},
                 {"des_clube_desportivo", Nome},
                 {"cnpj_clube_desportivo", Cnpj}});
        return id;
    };
    const qint64 mandante =
        clube(QStringLiteral("ESPORTE CLUBE VARELO"), QStringLiteral("22360679000162"));
    const qint64 visitante =
        clube(QStringLiteral("ATLÉTICO DEMONSTRAÇÃO FC"), QStringLiteral("26457513000110"));
    const qint64 espetaculo = proximo("SEQ_ESPETACULO_DESPORTIVO");
    // Tickets sold: 4,000 × 40.00 + 800 × 80.00 = 224,000.00. Returned: 100 × 40.00 = 4,000.00.
    // Other revenues: 50,000.00 + 10,000.00 = 60,000.00. Total: 224,000.00 + 60,000.00 =
    // 284,000.00, split 200,000.00 / 84,000.00 between the clubs. The contribution is 5 % of the
    // total, 14,200.00.
    Inserir(db, "tb_espetaculo_desportivo",
            {{"id_contacloud", conta},
             {"id_contribuinte", contrib},
             {"id_estabelecimento", contrib},
             {"id_espetaculo_desportivo", espetaculo},
             {"des_espetaculo_desportivo", QStringLiteral("CAMPEONATO ESTADUAL - 10ª RODADA")},
             {"mod_espetaculo_desportivo", QStringLiteral("FUTEBOL")},
             {"id_tipo_competicao_desportiva", 1},
             {"id_categ_evento_desportivo", 3},
             {"id_clube_desportivo_mandante", mandante},
             {"id_clube_desportivo_visitante", visitante},
             {"id_praca_desportiva", praca},
             {"dta_espetaculo", dia(15)},
             {"num_boletim", QStringLiteral("0010")},
             {"vlr_dest_mandante", QStringLiteral("200000.00")},
             {"vlr_dest_visitante", QStringLiteral("84000.00")},
             {"vlr_tot_ingresso_ven", QStringLiteral("224000.00")},
             {"vlr_tot_ingresso_dev", QStringLiteral("4000.00")},
             {"vlr_tot_outras_rectas", QStringLiteral("60000.00")},
             {"vlr_receita_total", QStringLiteral("284000.00")},
             {"vlr_cp", QStringLiteral("14200.00")},
             {"vlr_ret_parc", zero},
             {"vlr_cp_susp_total", zero}});
    // These two batches produce the sold and returned totals of the match row. Changing any
    // quantity or price means recomputing that row.
    for (const auto& [descricao, tipo, quantidade, vendidos, devolvidos, preco, naoPagantes] :
         {std::tuple{QStringLiteral("ARQUIBANCADA"), 1, 5000, 4000, 100, QStringLiteral("40.00"),
                     150},
          std::tuple{QStringLiteral("CADEIRAS"), 3, 1000, 800, 0, QStringLiteral("80.00"), 50}}) {
        Inserir(db, "tb_ingresso_desportivo",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_estabelecimento", contrib},
                 {"id_espetaculo_desportivo", espetaculo},
                 {"id_ingresso_desportivo", proximo("SEQ_INGRESSO_DESPORTIVO")},
                 {"des_ingresso_desportivo", descricao},
                 {"id_tipo_ingresso_desportivo", tipo},
                 {"qtd_ingresso", quantidade},
                 {"qtd_vendida", vendidos},
                 {"qtd_devolvida", devolvidos},
                 {"vlr_ingresso_individual", preco},
                 {"qtd_nao_pagante", naoPagantes}});
    }
    // These two revenues add up to the match's vlr_tot_outras_rectas of 60,000.00.
    for (const auto& [tipo, descricao, valor] :
         {std::tuple{1, QStringLiteral("TRANSMISSÃO TV"), QStringLiteral("50000.00")},
          std::tuple{3, QStringLiteral("PLACAS PUBLICIDADE"), QStringLiteral("10000.00")}}) {
        Inserir(db, "tb_outras_rectas_desp",
                {{"id_contacloud", conta},
                 {"id_contribuinte", contrib},
                 {"id_estabelecimento", contrib},
                 {"id_espetaculo_desportivo", espetaculo},
                 {"id_outras_rectas_desp", proximo("SEQ_OUTRAS_RECTAS_DESP")},
                 {"id_tipo_outras_receitas", tipo},
                 {"des_outras_rectas_desp", descricao},
                 {"vlr_outras_rectas_desp", valor}});
    }

    // The certificate last: a failure of the rows above leaves nothing in the store. Recording
    // it is what the certificate dialog does, which sends no R-1000 of its own.
    const TCertificadoDemo certificado = CriarCertificado(senha);
    // The name the component returns is what the contributor row records, and what
    // PegarCNPJCertificado and PegarRazaoCertificado parse.
    const QString nome = ImportarCertificado(Fiskor, certificado, senha);
    // The certificate password is stored encrypted under the account's data key, at the place
    // LugarSegredo gives for this contributor's SENHA_CERTIFICADO. The plain password is never
    // written.
    Banco::Executar(db,
                    QStringLiteral("UPDATE tb_contribuinte SET chave_certificado = ?, "
                                   "cnpj_certificado = ?, razao_certificado = ?, "
                                   "validade_certificado = ?, senha_certificado = ? "
                                   "WHERE id_contacloud = ? AND id_contribuinte = ?"),
                    {nome, FuncoesBasicas::PegarCNPJCertificado(nome),
                     FuncoesBasicas::PegarRazaoCertificado(nome), certificado.Validade,
                     Segredo::Cifrar(chaveDados, senha,
                                     TContribuinte::LugarSegredo(
                                         conta, contrib, QStringLiteral("SENHA_CERTIFICADO"))),
                     conta, contrib});

    // Counted before Confirmar, while the rows of this transaction are still uncommitted.
    r.Pendentes = Pendentes(db, conta, contrib);
    // Only when the commit succeeds are the result's fields filled and Criada set.
    transacao.Confirmar();
    r.Criada = true;
    r.IdContaCloud = conta;
    r.IdUsuario = usuario;
    r.IdContribuinte = contrib;
    r.CNPJ = CNPJDemo;
    r.RazaoSocial = RazaoDemo;
    r.NomeCertificado = nome;
    return r;
}

} // namespace BancoDemo
