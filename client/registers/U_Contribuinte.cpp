/*
 * The contributor register and its helpers. It holds the column layout, a listing scoped to the
 * account (and to the logged contributor for non-administrators), the pre-save checks, and combo
 * queries for each coded field. Before saving, the certificate password and PIN are encrypted
 * under the account's data key, bound to account, contributor and column. ValidaCertificado
 * decrypts them with the same LugarSegredo binding, signs a test R-1000 and sends it, and
 * CertificadoAceito reads the reply message of that send. Deletion is refused once ReceitaConhece
 * finds an R-1000 the authority holds or may hold.
 */
#include "U_Contribuinte.h"

#include "Fiskor_TLB.h"
#include "U_Banco.h"
#include "U_ConfiguracaoIntegracao.h"
#include "U_DMDados.h"
#include "U_FuncoesBasicas.h"
#include "U_Segredo.h"
#include "U_TX2.h"

namespace {

using C = TColuna;
// The columns after CNPJ_ENT_FED_RESP have no captions or flags: they belong to the row but are
// not read by SQLListarDados.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta | C::Sequencial, "ID Contribuinte"},
    {"TIPO_INSCRICAO", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Tipo"},
    {"DESC_INSCRICAO", C::Texto, C::Listagem, "Tipo", 5},
    {"NUM_INSCRICAO", C::Texto, C::Nenhum, "Inscrição", 18, nullptr, "cnpj/cpf"},
    {"NOME_CONTRIBUINTE", C::Texto, C::Nenhum, "Nome Contribuinte", 60},
    {"CLASSIF_TRIB", C::Texto, C::Oculta | C::Obrigatoria, "Classif Trib"},
    {"DESC_CLASSIF_TRIB", C::Texto, C::Listagem, "Classificação Tributária", 40},
    {"IND_OBRG_ESCRIT", C::Inteiro, C::Oculta | C::Obrigatoria, "Escrit Contábil ECD"},
    {"DESC_OBRG_ESCRIT", C::Texto, C::Listagem, "Escrituração Contábil na ECD", 25},
    {"IND_DESO_FOLHA", C::Inteiro, C::Oculta | C::Obrigatoria, "Deson Folha Pag"},
    {"DESC_DESO_FOLHA", C::Texto, C::Listagem, "Desoneração Folha Pagamento", 26},
    {"IND_ACORDO_ISEN_MULTA", C::Inteiro, C::Oculta | C::Obrigatoria, "Acordo inter isenção multa"},
    {"DESC_ACORDO_ISEN_MULTA", C::Texto, C::Listagem, "Acordo internacional isenção multa", 30},
    {"IND_PESSOA_JURIDICA", C::Inteiro, C::Oculta | C::Obrigatoria, "Sit Pessoa Jurídica"},
    {"DESC_PESSOA_JURIDICA", C::Texto, C::Listagem, "Sit Pessoa Jurídica", 20},
    {"NOME_CONTATO", C::Texto, C::Nenhum, "Nome Contato", 30},
    {"CPF_CONTATO", C::Texto, C::Nenhum, "CPF Contato", 14, "999\\.999\\.999\\-99;0;_"},
    {"FONE_FIXO_CONTATO", C::Texto, C::Nenhum, "Telefone", 15, nullptr, "telefone"},
    {"FONE_CEL_CONTATO", C::Texto, C::Nenhum, "Celular", 15, nullptr, "telefone"},
    {"EMAIL_CONTATO", C::Texto, C::Nenhum, "e-Mail", 40},
    {"FLG_ENT_FED_RESP", C::Texto, C::Nenhum, "É EFR?", 5},
    {"CNPJ_ENT_FED_RESP", C::Texto, C::Nenhum, "CNPJ EFR", 18, nullptr, "cnpj/cpf"},
    {"IND_OBRA", C::Inteiro},
    {"IND_CPRB", C::Inteiro},
    {"CHAVE_CERTIFICADO", C::Texto},
    {"CNPJ_CERTIFICADO", C::Texto},
    {"RAZAO_CERTIFICADO", C::Texto},
    {"VALIDADE_CERTIFICADO", C::Texto},
    {"TIPO_CERTIFICADO", C::Texto},
    {"PIN_CERTIFICADO", C::Texto},
    {"SENHA_CERTIFICADO", C::Texto},
    {"AMBIENTE_REINF", C::Inteiro},
    {"DTA_INICIO_OBRIGACAO", C::Data},
    {"DTA_FINAL_OBRIGACAO", C::Data},
};

// The certificate test's own documents: valid numbers that belong to no real taxpayer.
const QString CNPJTeste = QStringLiteral("11222333000181");
const QString CPFTeste = QStringLiteral("11144477735");
const QString EMailTeste = QStringLiteral("teste@teste.com.br");

// Builds a fixed R-1000 inclusion in TX2 form from the test identifiers. The software house block
// is opened and saved inside it before the closing SALVARR1000.
QString TX2Teste() {
    TTX2 t;
    t.Comando(QStringLiteral("INCLUIRR1000"));
    t.Campo(QStringLiteral("tpAmb_4"), QStringLiteral("2"));
    t.Campo(QStringLiteral("procEmi_5"), QStringLiteral("1"));
    t.Campo(QStringLiteral("verProc_6"), QStringLiteral("1.0.0"));
    t.Campo(QStringLiteral("tpInsc_8"), QStringLiteral("1"));
    // nrInsc takes the first eight characters of the test CNPJ.
    t.Campo(QStringLiteral("nrInsc_9"), CNPJTeste.left(8));
    t.Campo(QStringLiteral("iniValid_13"), QStringLiteral("2019-01"));
    t.Campo(QStringLiteral("fimValid_14"), QStringLiteral("'"));
    t.Campo(QStringLiteral("classTrib_16"), QStringLiteral("00"));
    t.Campo(QStringLiteral("indEscrituracao_17"), QStringLiteral("0"));
    t.Campo(QStringLiteral("indDesoneracao_18"), QStringLiteral("0"));
    t.Campo(QStringLiteral("indAcordoIsenMulta_19"), QStringLiteral("0"));
    t.Campo(QStringLiteral("indSitPJ_20"), QStringLiteral("0"));
    t.Campo(QStringLiteral("nmCtt_22"), QStringLiteral("Teste"));
    t.Campo(QStringLiteral("cpfCtt_23"), CPFTeste);
    t.Campo(QStringLiteral("foneFixo_24"), QStringLiteral("1199999999"));
    t.Campo(QStringLiteral("foneCel_25"), QStringLiteral("11999999999"));
    t.Campo(QStringLiteral("email_26"), EMailTeste);
    t.Campo(QStringLiteral("ideEFR_34"), QStringLiteral("N"));
    t.Campo(QStringLiteral("cnpjEFR_35"), CNPJTeste);
    t.Comando(QStringLiteral("INCLUIRSOFTHOUSE_27"));
    t.Campo(QStringLiteral("cnpjSoftHouse_28"), CNPJTeste);
    t.Campo(QStringLiteral("nmRazao_29"), QStringLiteral("Teste LTDA"));
    t.Campo(QStringLiteral("nmCont_30"), QStringLiteral("teste contato"));
    t.Campo(QStringLiteral("telefone_31"), QStringLiteral("1199999999"));
    t.Campo(QStringLiteral("email_32"), EMailTeste);
    t.Comando(QStringLiteral("SALVARSOFTHOUSE_27"));
    t.Fim(QStringLiteral("SALVARR1000"));
    return t.Texto();
}

// Combo query with codigo as the value and 'codigo - descricao' as the text, over any code table.
QString ComboCodigo(const QString& Tabela) {
    return QStringLiteral("SELECT codigo, codigo || ' - ' || descricao AS descricao FROM ") +
           Tabela;
}

// Whether an R-1000 of the contributor was accepted or may still be (on its way, or in a batch
// awaiting its result); refused events leave the authority holding nothing.
bool ReceitaConhece(TDM_Dados& Dados, const TDataSet& Contribuinte) {
    // Counts log rows of type 1000 whose id_registro is the contributor itself. A status of
    // processed, sent or in processing counts, as does pending inside a batch or a log status of
    // being sent.
    return Banco::Valor(
               Dados.OS_DBSERVER(),
               QStringLiteral(
                   "select count(*) from tb_log_integracao s "
                   " where s.id_contacloud = ? and s.id_contribuinte = ? "
                   "   and s.tipo_id_registro = 1000 and s.id_registro = s.id_contribuinte "
                   "   and (s.flg_status in ('PROCESSADO', 'ENVIADO', 'EMPROCESSAMENTO') "
                   "        or (s.flg_status = 'PENDENTE' and s.id_lote_envio is not null) "
                   "        or coalesce(s.flg_status_log, '') = 'ENVIANDO')"),
               {Contribuinte.Value(QStringLiteral("ID_CONTACLOUD")),
                Contribuinte.Value(QStringLiteral("ID_CONTRIBUINTE"))})
               .toLongLong() > 0;
}

} // namespace

TContribuinte::TContribuinte(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_CONTRIBUINTE");
}

std::span<const TColuna> TContribuinte::Colunas() const {
    return Campos;
}

QString TContribuinte::SQLListarDados() const {
    // Six code tables are joined with inner joins, so a contributor whose code has no entry in one
    // of them is not listed.
    QString sql = QStringLiteral(
        "SELECT c.id_contacloud, c.id_contribuinte, c.tipo_inscricao, i.descricao AS "
        "desc_inscricao, c.num_inscricao, c.nome_contribuinte, c.classif_trib, t8.descricao AS "
        "desc_classif_trib, c.ind_obrg_escrit, ec.descricao AS desc_obrg_escrit, "
        "c.ind_deso_folha, df.descricao AS desc_deso_folha, c.ind_acordo_isen_multa, "
        "aim.descricao AS desc_acordo_isen_multa, c.ind_pessoa_juridica, spj.descricao AS "
        "desc_pessoa_juridica, c.nome_contato, c.cpf_contato, c.fone_fixo_contato, "
        "c.fone_cel_contato, c.email_contato, c.flg_ent_fed_resp, c.cnpj_ent_fed_resp FROM "
        "tb_contribuinte c INNER JOIN tb_tipo_inscricao i ON i.codigo = c.tipo_inscricao INNER "
        "JOIN tb_tabela8 t8 ON t8.codigo = c.classif_trib INNER JOIN tb_tipo_escrituracao_cont "
        "ec ON ec.codigo = c.ind_obrg_escrit INNER JOIN tb_desoneracao_folha df ON df.codigo = "
        "c.ind_deso_folha INNER JOIN tb_acordo_isen_multa aim ON aim.codigo = "
        "c.ind_acordo_isen_multa INNER JOIN tb_situacao_pj spj ON spj.codigo = "
        "c.ind_pessoa_juridica WHERE c.id_contacloud = :IDCONTACLOUD");
    // A user who is not an administrator sees only the contributor chosen at login.
    if (Conexao().DadosLogin().flg_is_Admin == QStringLiteral("N")) {
        // Only a flg_is_Admin of exactly N adds this filter; any other value lists the whole
        // account.
        sql += QStringLiteral(" AND c.id_contribuinte = :IDCONTRIBUINTELOGADO");
    }
    return sql;
}

void TContribuinte::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    // Deletion runs only the R-1000 check and returns, skipping every field check and the
    // encryption below.
    if (pTipoOperacao == toExclusao) {
        // Its R-1000 exclusion is signed with the certificate kept on this very row, so a row
        // the authority holds cannot go before that exclusion could.
        if (ReceitaConhece(Conexao(), DataSet)) {
            throw EValidacao(QStringLiteral(
                "O contribuinte já foi informado ao EFD-Reinf e não pode ser excluído do "
                "cadastro. Para encerrar suas informações no EFD-Reinf, informe o \"Fim da "
                "Obrigatoriedade\" e sincronize."));
        }
        return;
    }
    const auto texto = [&](const char* Campo) {
        return TextoCampo(DataSet, QString::fromLatin1(Campo));
    };
    const QString tipo = texto("TIPO_INSCRICAO");
    // Type 1 checks the number as a CNPJ and type 2 as a CPF; any other type passes with no number
    // check.
    if ((tipo == QStringLiteral("1") && !FuncoesBasicas::ValidarCNPJ(texto("NUM_INSCRICAO"))) ||
        (tipo == QStringLiteral("2") && !FuncoesBasicas::ValidarCPF(texto("NUM_INSCRICAO")))) {
        throw EValidacao(QStringLiteral("Número de inscrição inválido"));
    }
    // The contact CPF is checked whatever the inscription type.
    if (!FuncoesBasicas::ValidarCPF(texto("CPF_CONTATO"))) {
        throw EValidacao(QStringLiteral("CPF do Contato inválido."));
    }
    // Phones are optional, but a filled one needs at least ten characters: 1199999999 passes and
    // 99999999 fails.
    if (!texto("FONE_FIXO_CONTATO").isEmpty() && texto("FONE_FIXO_CONTATO").size() < 10) {
        throw EValidacao(QStringLiteral("Telefone Fixo inválido."));
    }
    if (!texto("FONE_CEL_CONTATO").isEmpty() && texto("FONE_CEL_CONTATO").size() < 10) {
        throw EValidacao(QStringLiteral("Telefone Celular inválido."));
    }
    if (!FuncoesBasicas::ValidaEMail(texto("EMAIL_CONTATO"))) {
        throw EValidacao(QStringLiteral("E-Mail inválido."));
    }
    if (texto("FLG_ENT_FED_RESP") == QStringLiteral("S")) {
        // An EFR contributor has its EFR CNPJ set to a null value; any other contributor must have
        // a valid one.
        DefinirCampo(DataSet, QStringLiteral("CNPJ_ENT_FED_RESP"), QVariant());
    } else if (!FuncoesBasicas::ValidarCNPJ(texto("CNPJ_ENT_FED_RESP"))) {
        throw EValidacao(QStringLiteral("CNPJ EFR inválido."));
    }
    // Any type other than A1, an empty one included, needs both PIN and password.
    if (texto("TIPO_CERTIFICADO") != QStringLiteral("A1")) {
        if (DataSet.Value(QStringLiteral("PIN_CERTIFICADO")).isNull()) {
            throw EValidacao(
                QStringLiteral("\"PIN do certificado\" é obrigatório para tipo A3 e A4."));
        }
        if (DataSet.Value(QStringLiteral("SENHA_CERTIFICADO")).isNull()) {
            throw EValidacao(QStringLiteral("Senha do certificado é obrigatória."));
        }
    }
    // The start month is required and the end is optional. An end equal to the start passes, since
    // only fim < inicio fails.
    const QDate inicio = DataCampo(DataSet, QStringLiteral("DTA_INICIO_OBRIGACAO"));
    if (!inicio.isValid()) {
        throw EValidacao(QStringLiteral("Período Inicial de obrigatoriedade é obrigatório."));
    }
    const QDate fim = DataCampo(DataSet, QStringLiteral("DTA_FINAL_OBRIGACAO"));
    if (fim.isValid() && fim < inicio) {
        throw EValidacao(QStringLiteral("Período de obrigatoriedade inválido."));
    }
    // The database never holds the certificate's secrets in clear, and every workstation of
    // the account reads them: they go under the account's data key.
    // Each value is bound to this row and column, so one copied elsewhere does not open.
    const QByteArray chave = DM_Dados()->DadosLogin().ChaveSegredos;
    // Each secret is replaced in place by its encrypted form, and nulls are skipped so a missing
    // secret stays null.
    for (const QString& campo :
         {QStringLiteral("SENHA_CERTIFICADO"), QStringLiteral("PIN_CERTIFICADO")}) {
        const QVariant valor = DataSet.Value(campo);
        if (valor.isNull()) {
            continue;
        }
        try {
            // The row's account, contributor and column name go into the encryption, the same
            // triple ValidaCertificado gives to decrypt.
            const QString guardado = Segredo::Cifrar(
                chave, valor.toString(),
                LugarSegredo(DataSet.Value(QStringLiteral("ID_CONTACLOUD")),
                             DataSet.Value(QStringLiteral("ID_CONTRIBUINTE")), campo));
            if (guardado != valor.toString()) {
                DefinirCampo(DataSet, campo, guardado);
            }
        } catch (const Segredo::ESegredo& e) {
            // Encryption failures surface as validation errors carrying Segredo's message and stop
            // the save like any other check.
            throw EValidacao(QString::fromUtf8(e.what()));
        }
    }
}

// Builds the binding triple from the two ids and the column name, with both ids read as integers.
Segredo::TLugar TContribuinte::LugarSegredo(const QVariant& Conta, const QVariant& Contribuinte,
                                            const QString& Coluna) {
    return {Conta.toLongLong(), Contribuinte.toLongLong(), Coluna};
}

qint64 TContribuinte::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_CONTRIBUINTE"));
}

TComandoSQL TContribuinte::SQLComboContribuinte() {
    QVariantMap p = ParametrosLogin();
    // The pattern is the first eight characters of the logged contributor's CNPJ plus %, so every
    // establishment sharing that root is offered.
    p.insert(QStringLiteral("RAIZCNPJ"),
             DM_Dados()->DadosLogin().CNPJContribuinteLogado.left(8) + QLatin1Char('%'));
    return {QStringLiteral("SELECT id_contribuinte, num_inscricao || ' - ' || nome_contribuinte "
                           "AS num_inscricao FROM tb_contribuinte WHERE id_contacloud = "
                           ":IDCONTACLOUD AND num_inscricao LIKE :RAIZCNPJ"),
            p};
}

TComandoSQL TContribuinte::SQLComboContribuinte(const QVariant& pIdContaCloud) {
    // Keeps rows whose inscription has 0001 at positions 9 to 12, plus every row of inscription
    // type 2.
    return {QStringLiteral("SELECT * FROM tb_contribuinte WHERE id_contacloud = :CONTA AND "
                           "((SUBSTR(num_inscricao,9,4) = '0001') OR (tipo_inscricao = 2))"),
            {{QStringLiteral("CONTA"), pIdContaCloud}}};
}

TComandoSQL TContribuinte::SQLComboTabela8(int TipoInscricao) {
    QString sql =
        QStringLiteral("SELECT codigo, codigo || ' - ' || descricao AS descricao  FROM tb_tabela8");
    // Type 1 excludes codes 21 and 22 and type 2 allows only those; any other type gets the whole
    // table.
    if (TipoInscricao == 1) {
        sql += QStringLiteral(" WHERE codigo NOT IN ('21', '22')");
    } else if (TipoInscricao == 2) {
        sql += QStringLiteral(" WHERE codigo IN ('21', '22')");
    }
    return {sql, {}};
}

TComandoSQL TContribuinte::SQLComboDesoneracaoFolha(const QString& CodClassTrib) {
    QString sql = ComboCodigo(QStringLiteral("tb_desoneracao_folha"));
    // The classification is trimmed and read as a number, so 02 and 2 match alike. Outside 2, 3
    // and 99 only code 0 is offered.
    const int classe = CodClassTrib.trimmed().toInt();
    if (classe != 2 && classe != 3 && classe != 99) {
        sql += QStringLiteral(" WHERE codigo = 0");
    }
    return {sql, {}};
}

TComandoSQL TContribuinte::SQLComboAcordoIsenMulta(const QString& CodClassTrib) {
    QString sql = ComboCodigo(QStringLiteral("tb_acordo_isen_multa"));
    // Only classification 60 opens the full list; every other one gets code 0 alone.
    if (CodClassTrib.trimmed().toInt() != 60) {
        sql += QStringLiteral(" WHERE codigo = 0");
    }
    return {sql, {}};
}

QString TContribuinte::SQLComboTipoInscricao() {
    return ComboCodigo(QStringLiteral("tb_tipo_inscricao"));
}

QString TContribuinte::SQLComboTipoEscrituracacao() {
    return ComboCodigo(QStringLiteral("tb_tipo_escrituracao_cont"));
}

QString TContribuinte::SQLComboSituacaoPJ() {
    return ComboCodigo(QStringLiteral("tb_situacao_pj"));
}

QString TContribuinte::SQLComboIndObra() {
    return ComboCodigo(QStringLiteral("tb_ind_obra"));
}

QString TContribuinte::SQLComboIndCPRB() {
    return ComboCodigo(QStringLiteral("tb_ind_cprb"));
}

QString TContribuinte::SQLComboAmbienteReinf() {
    return QStringLiteral("SELECT id_ambiente AS codigo, id_ambiente || ' - ' || descricao AS "
                          "descricao FROM tb_ambientereinf");
}

QString TContribuinte::SQLComboTipoCertificado() {
    return QStringLiteral("SELECT id_certificado AS codigo, id_certificado || ' - ' || descricao "
                          "AS descricao FROM tb_tipo_certificado");
}

int TContribuinte::RetornaIndicativoCPRB() {
    const QVariantMap p = ParametrosLogin();
    // Reads ind_cprb of the logged contributor, taking both ids from the login parameters, and
    // returns 0 when toInt cannot read the result.
    return Banco::Valor(DM_Dados()->OS_DBSERVER(),
                        QStringLiteral("SELECT c.ind_cprb  FROM tb_contribuinte c WHERE "
                                       "c.id_contacloud = ?   AND c.id_contribuinte = ?"),
                        {p.value(QStringLiteral("IDCONTACLOUD")),
                         p.value(QStringLiteral("IDCONTRIBUINTELOGADO"))})
        .toInt();
}

QString TContribuinte::ValidaCertificado(const QString& Chave, const QString& CNPJ_Certificado,
                                         const QString& pin_certificado, const QString& Path,
                                         const QString& SenhaCertificado, qint64 IdContribuinte) {
    // A missing trailing slash is added, e.g. C:/app becomes C:/app/. An empty Path stays empty,
    // so the folders below are taken as relative paths.
    const QString Pasta =
        Path.isEmpty() || Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
    TzelFiskor Cliente;
    // The service address first: VersaoManual is checked against the service's versions.
    Cliente.SetEnderecoServico(ConfiguracaoIntegracao::EnderecoServico());
    Cliente.SetNomeCertificado(Chave);
    Cliente.SetVersaoManual(ConfiguracaoIntegracao::VersaoLayout);
    // Templates and schemas are read from Token/EFD-Reinf below the given folder.
    Cliente.SetDiretorioTemplates(Pasta + QStringLiteral("Token/EFD-Reinf/Templates/"));
    Cliente.SetDiretorioEsquemas(Pasta + QStringLiteral("Token/EFD-Reinf/Esquemas/"));
    // The test is sent with akPreProducaoReais whatever the contributor's AMBIENTE_REINF holds.
    Cliente.SetAmbiente(Fiskor_TLB::akPreProducaoReais);
    Cliente.ConfigurarSoftwareHouse(ConfiguracaoIntegracao::CnpjSoftwareHouse(),
                                    ConfiguracaoIntegracao::TokenSoftwareHouse());
    // The employer inscription is the certificate's CNPJ passed through InscricaoTX2.
    Cliente.SetCpfCnpjEmpregador(InscricaoTX2(CNPJ_Certificado));
    const TDadosLogin& login = DM_Dados()->DadosLogin();
    const QByteArray& chave = login.ChaveSegredos;
    const QVariant conta = login.IDContaCloud.toLongLong();
    // PIN and password are decrypted with the login's account and the given contributor id, the
    // same binding that encrypted them, so a value stored for another row does not open.
    Cliente.SetPincode(
        Segredo::Decifrar(chave, pin_certificado,
                          LugarSegredo(conta, IdContribuinte, QStringLiteral("PIN_CERTIFICADO"))));
    Cliente.SetSenhaCertificado(Segredo::Decifrar(
        chave, SenhaCertificado,
        LugarSegredo(conta, IdContribuinte, QStringLiteral("SENHA_CERTIFICADO"))));
    // Signed, so that the key, its password and PIN are what is put to the test: an unsigned
    // batch is accepted on arrival whatever the certificate.
    const QString Assinado = Cliente.AssinarEvento(Cliente.GerarXMLporTx2(TX2Teste()));
    // The reply's message is returned as it is; CertificadoAceito decides whether it means
    // success.
    const auto Retorno = Cliente.EnviarLoteEventos(Assinado);
    // Fiskor::Ler reads the Mensagem member from the returned batch reply.
    return Fiskor::Ler(Retorno.get(), &Fiskor_TLB::IzelReinfRetEnviarLoteEventos::Mensagem);
}

bool TContribuinte::CertificadoAceito(const QString& Mensagem) {
    // The comparison is made after trimming and uppercasing, so surrounding spaces and letter case
    // in the reply do not matter.
    return Mensagem.trimmed().toUpper() == QStringLiteral("LOTE RECEBIDO COM SUCESSO.");
}
