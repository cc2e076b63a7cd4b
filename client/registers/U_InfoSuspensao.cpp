/*
 * Keeps the suspension entries of one process as a child register, keyed by account, contributor
 * and process, with its own sequential key. The static helpers serve other registers.
 * IndicativoSuspensao reads an entry's indicator, and SuspendeExigibilidade decides whether that
 * indicator counts as suspending. The two combo queries list the indicator table and the entries
 * of one process. The lookup and the combos bind their own parameters rather than the master
 * fields.
 */
#include "U_InfoSuspensao.h"

#include "U_Banco.h"
#include "U_DMDados.h"

namespace {

using C = TColuna;
constexpr TOpcaoCodigo SimNao[] = {{"S", "Sim"}, {"N", "Não"}};
// The first three keys repeat the parent's key and match FMasterFields. DESC_IND_SUSPENSAO is
// flagged Listagem because the listing's join fills it; it is not a column of TB_INFO_SUSP.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Chave | C::Oculta, "ID Processo Adm/Jud"},
    {"ID_INFO_SUSP", C::Inteiro, C::Chave | C::Oculta | C::Sequencial, "Cód Info Suspensão"},
    {"COD_IND_SUSPENSAO", C::Texto, C::Obrigatoria, "Ind Suspensão"},
    {"DTA_DECISAO", C::Data, C::Nenhum, "Data decisão", 11},
    {"COD_IND_DEPOSITO", C::Texto, C::Nenhum, "Ind Depósito", 11, nullptr, nullptr, SimNao},
    {"DESC_IND_SUSPENSAO", C::Texto, C::Listagem, "Descrição Indicativo Suspensão", 100},
};

} // namespace

TInfoSuspensao::TInfoSuspensao(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_INFO_SUSP");
    // These three names match the listing's named parameters one for one.
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_PROC_ADM_JUD");
}

std::span<const TColuna> TInfoSuspensao::Colunas() const {
    return Campos;
}

QString TInfoSuspensao::SQLListarDados() const {
    // With the INNER JOIN, an entry whose code has no row in tb_ind_suspensao is left out of the
    // list.
    return QStringLiteral(
        "SELECT s.id_contacloud,  s.id_contribuinte,  s.id_proc_adm_jud,  "
        "s.id_info_susp,  s.cod_ind_suspensao,  s.dta_decisao,  s.cod_ind_deposito,   "
        "p.descricao AS desc_ind_suspensao  FROM tb_info_susp s  INNER JOIN tb_ind_suspensao p "
        "ON (p.codigo = s.cod_ind_suspensao)  WHERE s.id_contacloud = :ID_CONTACLOUD  AND "
        "s.id_contribuinte = :ID_CONTRIBUINTE  AND s.id_proc_adm_jud = :ID_PROC_ADM_JUD ");
}

// DTA_DECISAO is demanded here although its column flags leave it optional.
void TInfoSuspensao::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    ExigirData(DataSet, QStringLiteral("DTA_DECISAO"), QStringLiteral("Data decisão"),
               pTipoOperacao);
}

qint64 TInfoSuspensao::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_INFO_SUSP"));
}

bool TInfoSuspensao::SuspendeExigibilidade(const QVariant& CodIndSuspensao) {
    // Null counts as suspending. Otherwise only the trimmed text "92" does not suspend, so " 92 "
    // gives false, while "092" or an empty string gives true.
    return CodIndSuspensao.isNull() || CodIndSuspensao.toString().trimmed() != QLatin1String("92");
}

QVariant TInfoSuspensao::IndicativoSuspensao(TDM_Dados& Dados, const QVariant& IdContaCloud,
                                             const QVariant& IdContribuinte,
                                             const QVariant& IdProcesso,
                                             const QVariant& IdInfoSusp) {
    // The four keys identify one entry and are bound to the positional parameters in the same
    // order.
    return Banco::Valor(Dados.OS_DBSERVER(),
                        QStringLiteral("SELECT cod_ind_suspensao FROM tb_info_susp WHERE "
                                       "id_contacloud = ? AND id_contribuinte = ? AND "
                                       "id_proc_adm_jud = ? AND id_info_susp = ?"),
                        {IdContaCloud, IdContribuinte, IdProcesso, IdInfoSusp});
}

QString TInfoSuspensao::SQLComboIndSuspensao() {
    return QStringLiteral(
        "SELECT codigo, codigo || ' - ' || descricao AS descricao FROM tb_ind_suspensao");
}

TComandoSQL TInfoSuspensao::SQLComboSuspensao(const QVariant& ID_Processo) {
    // ParametrosLogin supplies IDCONTACLOUD and IDCONTRIBUINTELOGADO. IDPROCESSO is added so that
    // all three named parameters are bound.
    QVariantMap p = ParametrosLogin();
    p.insert(QStringLiteral("IDPROCESSO"), ID_Processo);
    return {QStringLiteral("SELECT i.id_info_susp AS codigo, p.codigo || ' - ' || p.descricao AS "
                           "descricao,  p.descricao AS desc_ind_suspensao  FROM tb_info_susp i "
                           "INNER JOIN tb_ind_suspensao p ON p.codigo = i.cod_ind_suspensao "
                           "WHERE i.id_contacloud = :IDCONTACLOUD AND i.id_contribuinte = "
                           ":IDCONTRIBUINTELOGADO AND i.id_proc_adm_jud = :IDPROCESSO"),
            p};
}
