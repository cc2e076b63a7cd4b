/*
 * Tests for the contributor register (TContribuinte) and for the Segredo encryption it applies to
 * the certificate password and PIN. Each test builds a row from Valido with a few fields changed
 * by Com, runs EfetuarPreValidacao, and where it saves, calls ApplyUpdates and reads the stored
 * columns back with Valor. SemLugar rebuilds the older stored forms, AES-256-GCM with no
 * associated data. With it the tests check that those forms are still read and are rewritten as
 * "v3:" values bound to account, contributor and column. One test sets and unsets the
 * VARELO_CHAVE_SEGREDOS environment variable, which every Segredo call in it depends on.
 */
#include "U_Contribuinte.h"
#include "U_Segredo.h"

#include <openssl/evp.h>

#include <memory>

#include "registros_teste.h"

namespace {

using ContribuinteTeste = RegistroTeste;

// Baseline row that passes every rule, so each validation case changes only the keys that break
// one rule. It is account 1 and contributor 30, the place SenhaDe30 and PinDe30 name. Per the
// cases below, TIPO_CERTIFICADO "A1" needs neither PIN nor password, and FLG_ENT_FED_RESP "S"
// needs no CNPJ_ENT_FED_RESP.
const QVariantMap Valido = {
    {QStringLiteral("ID_CONTACLOUD"), 1},
    {QStringLiteral("ID_CONTRIBUINTE"), 30},
    {QStringLiteral("TIPO_INSCRICAO"), 1},
    {QStringLiteral("NUM_INSCRICAO"), QStringLiteral("11222333000181")},
    {QStringLiteral("CPF_CONTATO"), QStringLiteral("11144477735")},
    {QStringLiteral("EMAIL_CONTATO"), QStringLiteral("contato@empresa.com.br")},
    {QStringLiteral("FLG_ENT_FED_RESP"), QStringLiteral("S")},
    {QStringLiteral("TIPO_CERTIFICADO"), QStringLiteral("A1")},
    {QStringLiteral("DTA_INICIO_OBRIGACAO"), QDate(2019, 1, 1)},
};

// Validar is expected to return the first failing rule's message, or an empty string when the row
// is valid. Several cases pin down the rules exactly. An 11-digit number fails under
// TIPO_INSCRICAO 1 but passes under 2, and the 14-digit number fails under 2. A 9-digit phone
// fails, while 10 digits or an empty phone pass. An end date equal to the start date passes, and
// one day earlier fails.
TEST_P(ContribuinteTeste, validacao_em_ordem_com_as_mensagens_do_cadastro) {
    const TContribuinte c(*dados);
    struct Caso {
        QVariantMap mudancas;
        QString mensagem;
    };
    // Shared by every case whose change breaks the inscription number, whatever the kind of error.
    const QString inscricao = QStringLiteral("Número de inscrição inválido");
    const std::vector<Caso> casos = {
        {{}, QString()},
        {{{QStringLiteral("NUM_INSCRICAO"), QStringLiteral("11222333000180")}}, inscricao},
        {{{QStringLiteral("NUM_INSCRICAO"), QStringLiteral("11144477735")}}, inscricao},
        {{{QStringLiteral("TIPO_INSCRICAO"), 2},
          {QStringLiteral("NUM_INSCRICAO"), QStringLiteral("11144477735")}},
         QString()},
        {{{QStringLiteral("TIPO_INSCRICAO"), 2}}, inscricao},
        // Invalid number and invalid contact CPF: the first rule wins.
        {{{QStringLiteral("NUM_INSCRICAO"), QStringLiteral("1")},
          {QStringLiteral("CPF_CONTATO"), QStringLiteral("1")}},
         inscricao},
        {{{QStringLiteral("CPF_CONTATO"), QVariant()}}, QStringLiteral("CPF do Contato inválido.")},
        {{{QStringLiteral("FONE_FIXO_CONTATO"), QStringLiteral("119999999")}},
         QStringLiteral("Telefone Fixo inválido.")},
        {{{QStringLiteral("FONE_FIXO_CONTATO"), QStringLiteral("1199999999")}}, QString()},
        {{{QStringLiteral("FONE_FIXO_CONTATO"), QStringLiteral("")}}, QString()},
        {{{QStringLiteral("FONE_CEL_CONTATO"), QStringLiteral("119999999")}},
         QStringLiteral("Telefone Celular inválido.")},
        {{{QStringLiteral("EMAIL_CONTATO"), QVariant()}}, QStringLiteral("E-Mail inválido.")},
        {{{QStringLiteral("FLG_ENT_FED_RESP"), QStringLiteral("N")}},
         QStringLiteral("CNPJ EFR inválido.")},
        {{{QStringLiteral("FLG_ENT_FED_RESP"), QVariant()}}, QStringLiteral("CNPJ EFR inválido.")},
        {{{QStringLiteral("FLG_ENT_FED_RESP"), QStringLiteral("N")},
          {QStringLiteral("CNPJ_ENT_FED_RESP"), QStringLiteral("11222333000181")}},
         QString()},
        {{{QStringLiteral("TIPO_CERTIFICADO"), QStringLiteral("A3")},
          {QStringLiteral("SENHA_CERTIFICADO"), QStringLiteral("x")}},
         QStringLiteral("\"PIN do certificado\" é obrigatório para tipo A3 e A4.")},
        {{{QStringLiteral("TIPO_CERTIFICADO"), QStringLiteral("A3")},
          {QStringLiteral("PIN_CERTIFICADO"), QStringLiteral("1234")}},
         QStringLiteral("Senha do certificado é obrigatória.")},
        {{{QStringLiteral("TIPO_CERTIFICADO"), QStringLiteral("A4")},
          {QStringLiteral("PIN_CERTIFICADO"), QStringLiteral("1234")},
          {QStringLiteral("SENHA_CERTIFICADO"), QStringLiteral("x")}},
         QString()},
        {{{QStringLiteral("DTA_INICIO_OBRIGACAO"), QVariant()}},
         QStringLiteral("Período Inicial de obrigatoriedade é obrigatório.")},
        {{{QStringLiteral("DTA_FINAL_OBRIGACAO"), QDate(2019, 1, 1)}}, QString()},
        {{{QStringLiteral("DTA_FINAL_OBRIGACAO"), QDate(2018, 12, 31)}},
         QStringLiteral("Período de obrigatoriedade inválido.")},
    };
    // Cases are independent, since each one merges its own changes into Valido, so their order
    // here only affects how failures are reported.
    for (const Caso& caso : casos) {
        // Streams the changed keys so a failing expectation names the case that broke.
        EXPECT_EQ(Validar(c, Com(Valido, caso.mudancas)), caso.mensagem)
            << QStringList(caso.mudancas.keys()).join(QLatin1Char(',')).toStdString();
    }
}

// With FLG_ENT_FED_RESP "S", pre-validation drops a CNPJ_ENT_FED_RESP the user typed, and the
// insert stores NULL. NOME_CONTRIBUINTE, CLASSIF_TRIB and AMBIENTE_REINF are added so the row can
// be inserted.
TEST_P(ContribuinteTeste, responsavel_efr_limpa_o_cnpj_efr_e_a_linha_grava) {
    const TContribuinte c(*dados);
    auto ds = Linha(
        c, Com(Valido, {{QStringLiteral("CNPJ_ENT_FED_RESP"), QStringLiteral("11222333000181")},
                        {QStringLiteral("NOME_CONTRIBUINTE"), QStringLiteral("X")},
                        {QStringLiteral("CLASSIF_TRIB"), QStringLiteral("99")},
                        {QStringLiteral("AMBIENTE_REINF"), 2}}));
    // The clearing happens here, before ApplyUpdates, so the field is already null in the dataset
    // and not only in the table.
    ASSERT_NO_THROW(c.EfetuarPreValidacao(*ds, toInclusao));
    EXPECT_TRUE(ds->Value(QStringLiteral("CNPJ_ENT_FED_RESP")).isNull());
    ASSERT_NO_THROW(ds->ApplyUpdates());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT cnpj_ent_fed_resp FROM tb_contribuinte WHERE "
                                     "id_contribuinte = 30"))
                    .isNull());
}

// nonce | cipher text | tag under Chave with no associated data: the forms written before
// secrets were bound to their place.
QByteArray SemLugar(const QByteArray& Chave, const QByteArray& Claro) {
    // The unique_ptr frees the cipher context on every return path, including after a failed EVP
    // call.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    // A fixed 12-byte nonce makes the output deterministic. The tests only need a well-formed old
    // value, not a fresh one.
    const QByteArray nonce(12, '\x07');
    // GCM does not pad, so the cipher text is exactly as long as the clear text and
    // EncryptFinal_ex adds no bytes.
    QByteArray cifra(Claro.size(), '\0');
    QByteArray tag(16, '\0');
    const auto u = [](const QByteArray& b) {
        return reinterpret_cast<const unsigned char*>(b.constData());
    };
    auto* saida = reinterpret_cast<unsigned char*>(cifra.data());
    int n = 0;
    int fim = 0;
    // Any EVP step that fails records a test failure but does not stop the function.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(Chave), u(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), saida, &n, u(Claro), static_cast<int>(Claro.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), saida + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1) {
        ADD_FAILURE() << "EVP falhou";
    }
    // Layout is 12 nonce bytes, then the cipher text, then a 16-byte tag. For "velha" (5 bytes)
    // that gives 33 bytes before base64.
    return nonce + cifra + tag;
}

// A place is account, contributor and column. These two match Valido's ids, so values saved from
// that row must open under them.
const Segredo::TLugar SenhaDe30{1, 30, QStringLiteral("SENHA_CERTIFICADO")};
const Segredo::TLugar PinDe30{1, 30, QStringLiteral("PIN_CERTIFICADO")};

// Covers the full path: pre-validation encrypts, the stored column holds a "v3:" value, and only
// the right key and place open it.
TEST_P(ContribuinteTeste, senha_e_pin_do_certificado_gravados_cifrados) {
    const TContribuinte c(*dados);
    // The quote and the accented letters check that the secret survives SQL writing and UTF-8
    // encoding unchanged.
    const QString senha = QStringLiteral("s3nh@ 'ção'");
    auto ds = Linha(c, Com(Valido, {{QStringLiteral("NOME_CONTRIBUINTE"), QStringLiteral("X")},
                                    {QStringLiteral("CLASSIF_TRIB"), QStringLiteral("99")},
                                    {QStringLiteral("AMBIENTE_REINF"), 2},
                                    {QStringLiteral("TIPO_CERTIFICADO"), QStringLiteral("A3")},
                                    {QStringLiteral("SENHA_CERTIFICADO"), senha},
                                    {QStringLiteral("PIN_CERTIFICADO"), QStringLiteral("1234")}}));
    // Pre-validation is where the password and PIN are replaced by their encrypted form.
    ASSERT_NO_THROW(c.EfetuarPreValidacao(*ds, toInclusao));
    // Validating again (a failed apply, then a retry) must not encrypt twice.
    const QString primeira = ds->Value(QStringLiteral("SENHA_CERTIFICADO")).toString();
    // Running pre-validation again as an update must recognise the value as already encrypted.
    // Encrypting it a second time would store a secret that decrypts to the first cipher text, not
    // the password.
    ASSERT_NO_THROW(c.EfetuarPreValidacao(*ds, toAlteracao));
    EXPECT_EQ(ds->Value(QStringLiteral("SENHA_CERTIFICADO")).toString(), primeira);
    ASSERT_NO_THROW(ds->ApplyUpdates());

    const QString guardada =
        Valor(QStringLiteral(
                  "SELECT senha_certificado FROM tb_contribuinte WHERE id_contribuinte = 30"))
            .toString();
    const QString pin =
        Valor(QStringLiteral(
                  "SELECT pin_certificado FROM tb_contribuinte WHERE id_contribuinte = 30"))
            .toString();
    // The stored text must be the current bound form and must not contain any part of the clear
    // password.
    EXPECT_TRUE(guardada.startsWith(QStringLiteral("v3:"))) << guardada.toStdString();
    EXPECT_FALSE(guardada.contains(QStringLiteral("s3nh")));
    // ChaveConta supplies the account key the register used when saving.
    const QByteArray chave = ChaveConta();
    EXPECT_EQ(Segredo::Decifrar(chave, guardada, SenhaDe30), senha);
    EXPECT_EQ(Segredo::Decifrar(chave, pin, PinDe30), QStringLiteral("1234"));
    // Same text, fresh nonce: the stored values do not reveal equal secrets.
    EXPECT_NE(Segredo::Cifrar(chave, senha, SenhaDe30), Segredo::Cifrar(chave, senha, SenhaDe30));
    // A value written before encryption is read as it is.
    EXPECT_EQ(Segredo::Decifrar(chave, QStringLiteral("antiga"), SenhaDe30),
              QStringLiteral("antiga"));

    // Another account's key cannot read it, and says what to do; a damaged value is refused.
    try {
        // A freshly generated key stands in for another account's key. It must raise ESegredo, and
        // the message must tell the user to type the secret again.
        Segredo::Decifrar(Segredo::NovaChave(), guardada, SenhaDe30);
        ADD_FAILURE() << "outra chave decifrou";
    } catch (const Segredo::ESegredo& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("digite de novo")), -1)
            << e.what();
    }
    QString danificada = guardada;
    // Swaps one base64 character between 'A' and 'B', so the text still decodes and the failure
    // must come from authentication. Position size-3 is used because base64 pads with at most two
    // '=' characters, so it is always a data character.
    danificada[danificada.size() - 3] =
        danificada[danificada.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(Segredo::Decifrar(chave, danificada, SenhaDe30), Segredo::ESegredo);
    // Without the account's key (a login that could not open it) nothing is read or written.
    EXPECT_THROW(Segredo::Decifrar(QByteArray(), guardada, SenhaDe30), Segredo::ESegredo);
    EXPECT_THROW(Segredo::Cifrar(QByteArray(), senha, SenhaDe30), Segredo::ESegredo);
}

// Each secret is bound to its account, contributor and column: the value copied anywhere else
// (even within the account, under the same key) does not open, and saving the row it was
// copied into says so instead of keeping it.
TEST_P(ContribuinteTeste, segredo_copiado_para_outro_lugar_nao_abre) {
    // Encrypts directly under SenhaDe30 so the same value can be tried against each other place in
    // Outros.
    const QByteArray chave = ChaveConta();
    const QString guardada = Segredo::Cifrar(chave, QStringLiteral("pfx"), SenhaDe30);
    // Each entry changes one part of the place, and the last one regroups the digits.
    const struct {
        const char* Caso;
        Segredo::TLugar Lugar;
    } Outros[] = {
        {"outro contribuinte", {1, 31, QStringLiteral("SENHA_CERTIFICADO")}},
        {"outra conta", {2, 30, QStringLiteral("SENHA_CERTIFICADO")}},
        {"outra coluna", {1, 30, QStringLiteral("PIN_CERTIFICADO")}},
        // The fields must not run into one another: 1|30 is not 13|0.
        {"campos trocados", {13, 0, QStringLiteral("SENHA_CERTIFICADO")}},
    };
    // Control case: the value must open at its own place before the refusals below mean anything.
    EXPECT_EQ(Segredo::Decifrar(chave, guardada, SenhaDe30), QStringLiteral("pfx"));
    // The column's case is not part of the place.
    EXPECT_EQ(Segredo::Decifrar(chave, guardada, {1, 30, QStringLiteral("senha_certificado")}),
              QStringLiteral("pfx"));
    // SCOPED_TRACE labels each failure with the place being tried.
    for (const auto& o : Outros) {
        SCOPED_TRACE(o.Caso);
        // Decifrar is expected to throw ESegredo whose message says the value was copied from
        // elsewhere. Returning normally is a failure.
        try {
            Segredo::Decifrar(chave, guardada, o.Lugar);
            ADD_FAILURE() << "abriu em outro lugar";
        } catch (const Segredo::ESegredo& e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("copiado de outro")), -1)
                << e.what();
        }
        // Cifrar given an already encrypted value treats it as stored text to rewrite, so it must
        // refuse a value from another place rather than re-bind it.
        EXPECT_THROW(Segredo::Cifrar(chave, guardada, o.Lugar), Segredo::ESegredo);
    }

    // Through the register: contributor 31 saved with 30's stored password is refused.
    const TContribuinte c(*dados);
    // Contributor 31 carries 30's stored password. Pre-validation must turn the Segredo refusal
    // into an EValidacao with the same "copiado de outro" text.
    auto ds = Linha(c, Com(Valido, {{QStringLiteral("ID_CONTRIBUINTE"), 31},
                                    {QStringLiteral("NOME_CONTRIBUINTE"), QStringLiteral("X")},
                                    {QStringLiteral("CLASSIF_TRIB"), QStringLiteral("99")},
                                    {QStringLiteral("AMBIENTE_REINF"), 2},
                                    {QStringLiteral("SENHA_CERTIFICADO"), guardada}}));
    try {
        c.EfetuarPreValidacao(*ds, toInclusao);
        ADD_FAILURE() << "gravou o segredo de outro contribuinte";
    } catch (const EValidacao& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("copiado de outro")), -1)
            << e.what();
    }
}

// A value of the older unbound form is still read, and is bound to its place when written.
TEST_P(ContribuinteTeste, segredo_da_forma_anterior_e_lido_e_regravado_ligado) {
    // Checks that the older v2 form is still read and is moved to the bound v3 form when written.
    const QByteArray chave = ChaveConta();
    // The unbound form as the previous version wrote it: the same key id, no associated data.
    const QString v3 = Segredo::Cifrar(chave, QStringLiteral("velha"), SenhaDe30);
    // The current form is "v3:<key id>:<data>", so section 1 is the key id. The v2 value reuses it
    // to look like one written under this same key.
    const QString id = v3.section(QLatin1Char(':'), 1, 1);
    const QString v2 = QStringLiteral("v2:") + id + QLatin1Char(':') +
                       QString::fromLatin1(SemLugar(chave, "velha").toBase64());

    // The v2 value carries no place, so any place would open it; SenhaDe30 is used because it is
    // where the value is rewritten.
    EXPECT_EQ(Segredo::Decifrar(chave, v2, SenhaDe30), QStringLiteral("velha"));
    // NaFormaAtual reports false, which marks the value as one to rewrite.
    EXPECT_FALSE(Segredo::NaFormaAtual(chave, v2));
    const QString regravada = Segredo::Cifrar(chave, v2, SenhaDe30);
    EXPECT_TRUE(regravada.startsWith(QStringLiteral("v3:"))) << regravada.toStdString();
    EXPECT_EQ(Segredo::Decifrar(chave, regravada, SenhaDe30), QStringLiteral("velha"));
    // Opening the rewritten value under PinDe30 must fail, proving the rewrite bound it to
    // SenhaDe30.
    EXPECT_THROW(Segredo::Decifrar(chave, regravada, PinDe30), Segredo::ESegredo);
}

// A row saved by an older installation keeps its secret under that installation's key: it is
// still read there, and saved again it goes under the account's key.
TEST_P(ContribuinteTeste, segredo_da_chave_da_instalacao_passa_para_a_chave_da_conta) {
    // The installation key is passed base64-encoded through the environment, the way an older
    // installation held its key.
    const QByteArray instalacao = Segredo::NovaChave();
    qputenv("VARELO_CHAVE_SEGREDOS", instalacao.toBase64());
    // The older form, built as that installation wrote it (no associated data).
    const auto antigo = [&](const QString& Texto) {
        // The v1 form has no key id, just "v1:" and the base64 of nonce, cipher text and tag under
        // the installation key.
        return QStringLiteral("v1:") +
               QString::fromLatin1(SemLugar(instalacao, Texto.toUtf8()).toBase64());
    };
    const QString guardada = antigo(QStringLiteral("velha"));
    // While the environment variable is set, Decifrar falls back to the installation key for v1
    // values even though it is given the account key.
    EXPECT_EQ(Segredo::Decifrar(ChaveConta(), guardada, SenhaDe30), QStringLiteral("velha"));
    const QString nova = Segredo::Cifrar(ChaveConta(), guardada, SenhaDe30);
    EXPECT_TRUE(nova.startsWith(QStringLiteral("v3:"))) << nova.toStdString();
    // Removed before the remaining checks so they run as they would on a machine without the old
    // installation's key.
    qunsetenv("VARELO_CHAVE_SEGREDOS");
    // The v3 value now needs only the account key.
    EXPECT_EQ(Segredo::Decifrar(ChaveConta(), nova, SenhaDe30), QStringLiteral("velha"));
    // Elsewhere the older form cannot be read, and the message says what to do.
    try {
        // Without the installation key the v1 value cannot be opened, and the message asks the
        // user to type it again.
        Segredo::Decifrar(ChaveConta(), guardada, SenhaDe30);
        ADD_FAILURE() << "decifrou sem a chave da instalação";
    } catch (const Segredo::ESegredo& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("digite de novo")), -1)
            << e.what();
    }
}

TEST_P(ContribuinteTeste, listagem_por_conta_e_contribuinte_do_usuario) {
    // With the default session the fixture's contributors 10 and 11 are both listed.
    EXPECT_EQ(Listar(TContribuinte(*dados), QStringLiteral("ID_CONTRIBUINTE")),
              (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    // After Logar with "11", the listing narrows to that contributor.
    Logar(QStringLiteral("N"), QStringLiteral("11"));
    EXPECT_EQ(Listar(TContribuinte(*dados), QStringLiteral("ID_CONTRIBUINTE")),
              (QStringList{QStringLiteral("11")}));

    TDataSet ds(*dados);
    const TContribuinte c(*dados);
    // AbrirListagem also sets field presentation. The description column gets the label, the raw
    // code column is hidden, and the CPF column gets the mask.
    c.AbrirListagem(ds);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESC_CLASSIF_TRIB")).Rotulo,
              QStringLiteral("Classificação Tributária"));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("CLASSIF_TRIB")).Visivel);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CPF_CONTATO")).Mascara,
              QStringLiteral("999\\.999\\.999\\-99;0;_"));
}

TEST_P(ContribuinteTeste, combos) {
    // Establishments share the logged contributor's CNPJ root.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET num_inscricao = '11222333000262' WHERE "
                        "id_contribuinte = 11"));
    Exec(QStringLiteral("UPDATE tb_contribuinte SET num_inscricao = '11222333000181' WHERE "
                        "id_contribuinte = 10"));
    EXPECT_EQ(Listar(TContribuinte::SQLComboContribuinte()),
              (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    // At login only head offices (0001) and natural persons.
    QStringList login = Listar(TContribuinte::SQLComboContribuinte(1), 1);
    EXPECT_EQ(login, (QStringList{QStringLiteral("10")}));

    // With argument 1 the Tabela8 combo excludes code 21 and includes 99. With argument 2 it
    // yields exactly 21 and 22.
    const QStringList cnpj = Listar(TContribuinte::SQLComboTabela8(1));
    EXPECT_FALSE(cnpj.contains(QStringLiteral("21")));
    EXPECT_TRUE(cnpj.contains(QStringLiteral("99")));
    QStringList cpf = Listar(TContribuinte::SQLComboTabela8(2));
    cpf.sort();
    EXPECT_EQ(cpf, (QStringList{QStringLiteral("21"), QStringLiteral("22")}));

    // Classes 02, 3 and 99 must offer more than one payroll relief option, while 60 and 01 offer
    // one or none. "3" without a leading zero must match like "03".
    for (const auto& [classe, todos] :
         std::vector<std::pair<QString, bool>>{{QStringLiteral("02"), true},
                                               {QStringLiteral("3"), true},
                                               {QStringLiteral("99"), true},
                                               {QStringLiteral("60"), false},
                                               {QStringLiteral("01"), false}}) {
        EXPECT_EQ(Listar(TContribuinte::SQLComboDesoneracaoFolha(classe)).size() > 1, todos)
            << classe.toStdString();
    }
    EXPECT_GT(Listar(TContribuinte::SQLComboAcordoIsenMulta(QStringLiteral("60"))).size(), 1);
    // For class 99 the only option for the fine agreement is "0".
    EXPECT_EQ(Listar(TContribuinte::SQLComboAcordoIsenMulta(QStringLiteral("99"))),
              (QStringList{QStringLiteral("0")}));

    // These combos have no parameters. Each must return at least one row on every engine.
    for (const QString& sql :
         {TContribuinte::SQLComboTipoInscricao(), TContribuinte::SQLComboTipoEscrituracacao(),
          TContribuinte::SQLComboSituacaoPJ(), TContribuinte::SQLComboIndObra(),
          TContribuinte::SQLComboIndCPRB(), TContribuinte::SQLComboAmbienteReinf(),
          TContribuinte::SQLComboTipoCertificado()}) {
        EXPECT_FALSE(Listar(TComandoSQL{sql, {}}).isEmpty()) << sql.toStdString();
    }

    // After ind_cprb is set to 1 on contributor 10, RetornaIndicativoCPRB must return 1.
    Exec(QStringLiteral("UPDATE tb_contribuinte SET ind_cprb = 1 WHERE id_contribuinte = 10"));
    EXPECT_EQ(TContribuinte::RetornaIndicativoCPRB(), 1);
}

// Deleting a contributor sends its R-1000 exclusion, signed with the certificate of the row
// being deleted: allowed only while the authority holds nothing of it, and then nothing of its
// R-1000 is left pending.
TEST_P(ContribuinteTeste, exclusao_so_quando_a_receita_nada_tem_do_contribuinte) {
    // Deletion is allowed only while the R-1000 log row shows nothing sent or in flight. A row
    // that is still pending with no batch, or that ended in ERRO, may be deleted. A batch id,
    // PROCESSADO, ENVIADO or flg_status_log ENVIANDO means it must be refused.
    const TContribuinte c(*dados);
    const QString recusa = QStringLiteral(
        "O contribuinte já foi informado ao EFD-Reinf e não pode ser excluído do cadastro. Para "
        "encerrar suas informações no EFD-Reinf, informe o \"Fim da Obrigatoriedade\" e "
        "sincronize.");
    struct Caso {
        const char* situacao;
        QString status, lote, statusLog;
        bool recusada;
    };
    const std::vector<Caso> casos = {
        {"nunca enviado", QStringLiteral("PENDENTE"), QString(), QString(), false},
        {"recusado", QStringLiteral("ERRO"), QStringLiteral("1.1.1"), QString(), false},
        {"aceito", QStringLiteral("PROCESSADO"), QStringLiteral("1.1.1"), QString(), true},
        {"aguardando o lote", QStringLiteral("ENVIADO"), QStringLiteral("1.1.1"), QString(), true},
        {"lote sem resultado", QStringLiteral("PENDENTE"), QStringLiteral("1.1.1"), QString(),
         true},
        {"sendo enviado", QStringLiteral("PENDENTE"), QString(), QStringLiteral("ENVIANDO"), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.situacao);
        // Each case starts from the same state: contributor 11 is recreated, and the log table
        // holds only the row that creation leaves for it.
        Exec(QStringLiteral("DELETE FROM tb_contribuinte WHERE id_contribuinte = 11"));
        Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
        CriarContribuinte(1, 11);
        // Empty strings bind as NULL, so the columns are really NULL for the final count's IS NULL
        // and coalesce checks.
        Exec(QStringLiteral("UPDATE tb_log_integracao SET flg_status = ?, id_lote_envio = ?, "
                            "flg_status_log = ? WHERE id_registro = 11"),
             {caso.status, caso.lote.isEmpty() ? QVariant() : QVariant(caso.lote),
              caso.statusLog.isEmpty() ? QVariant() : QVariant(caso.statusLog)});

        TDataSet ds(*dados);
        ds.SetSQL(QStringLiteral(
            "SELECT * FROM tb_contribuinte WHERE id_contacloud = 1 AND id_contribuinte = 11"));
        // The dataset is given the register's table, columns and keys so Delete and ApplyUpdates
        // can write to tb_contribuinte.
        ds.SetUpdatingTable(c.NomeTabela());
        ds.SetColunas(c.Colunas());
        ds.SetKeyFields(c.KeyFieldsNames());
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), 1);
        QString mensagem;
        try {
            // Pre-validation runs before Delete, so a refusal throws before the row is touched,
            // and the count below stays 1.
            c.EfetuarPreValidacao(ds, toExclusao);
            ds.Delete();
            ds.ApplyUpdates();
        } catch (const EValidacao& e) {
            mensagem = e.Mensagem();
        }
        // A refusal must produce exactly the text shown to the user, and an allowed deletion must
        // produce no message.
        EXPECT_EQ(mensagem, caso.recusada ? recusa : QString());
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM tb_contribuinte WHERE "
                                       "id_contribuinte = 11"))
                      .toInt(),
                  caso.recusada ? 1 : 0);
        // Nothing of a deleted contributor waits for a pass that could never sign it.
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM tb_log_integracao WHERE "
                                       "id_registro = 11 AND flg_status = 'PENDENTE' AND "
                                       "id_lote_envio IS NULL AND coalesce(flg_status_log, '') "
                                       "<> 'ENVIANDO'"))
                      .toInt(),
                  0);
    }
}

TEST_P(ContribuinteTeste, proximo_sequencial_avanca) {
    const TContribuinte c(*dados);
    // Two calls in a row must differ by exactly one, so each call advances the sequence.
    const qint64 a = c.PegarProximoSequencial();
    EXPECT_EQ(c.PegarProximoSequencial(), a + 1);
}

// Runs every TEST_P above once for each parameter INSTANCIAR_MOTORES supplies.
INSTANCIAR_MOTORES(ContribuinteTeste);

} // namespace
