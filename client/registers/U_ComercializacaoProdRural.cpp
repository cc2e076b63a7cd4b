/*
 * Three linked registers of rural production sales. There is the sale, its sale indicators
 * (children tied by the sale's four keys in FMasterFields), and each indicator's process links, a
 * TVinculoProcesso one level down. Besides the TClasseNegocio overrides, the sale class computes
 * the totals a sale keeps. It sums the suspended amounts of links whose suspension really
 * suspends, groups stored ones by indicator, and adds up gross revenue over indicators.
 * CamposSuspensos fixes the meaning of positions 0, 1 and 2 in every TValoresSuspensos as
 * contribution, GILRAT and SENAR.
 */
#include "U_ComercializacaoProdRural.h"

#include "U_DMDados.h"
#include "U_InfoSuspensao.h"

namespace {

using C = TColuna;
// NOME_ESTABELECIMENTO and NOME_PARTICIPANTE are listing columns filled by the joins of
// SQLListarDados. The participant id is hidden but flagged as required.
constexpr TColuna CamposVenda[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"NOME_ESTABELECIMENTO", C::Texto, C::Listagem, "Estabelecimento", 50},
    {"ID_PARTICIPANTE", C::Inteiro, C::Oculta | C::Obrigatoria, "ID Participante"},
    {"NOME_PARTICIPANTE", C::Texto, C::Listagem, "Participante", 50},
    {"ID_COMER_PROD_RURAL", C::Inteiro, C::Chave | C::Sequencial, "Código", 6},
    {"DATA", C::Data, C::Nenhum, "Data", 10},
    {"VLR_REC_BRUTA_TOTAL", C::Decimal(2), C::Nenhum, "Receita Bruta", 18, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_APUR", C::Decimal(2), C::Nenhum, "Contrib Prev", 12, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_GILRAT", C::Decimal(2), C::Nenhum, "Contrib Prev GILRAT", 19, nullptr,
     "###0.00"},
    {"VLR_CONTRIB_SENAR", C::Decimal(2), C::Nenhum, "Contrib Prev SENAR", 18, nullptr, "###0.00"},
    {"VLR_CONTRIB_PREV_SUSP", C::Decimal(2), C::Nenhum, "Contrib Prev Susp", 17, nullptr,
     "###0.00"},
    {"VLR_CONTRIB_PREV_GILRAT_SUSP", C::Decimal(2), C::Nenhum, "Contrib Prev GILRAT Susp", 21,
     nullptr, "###0.00"},
    {"VLR_CONTRIB_SENAR_SUSP", C::Decimal(2), C::Nenhum, "Contrib Prev SENAR Susp", 21, nullptr,
     "###0.00"},
};

// Indicator rows repeat the sale's four keys as hidden keys and add their own sequential number.
// The description is joined from tb_ind_comercializacao for the listing.
constexpr TColuna CamposIndicativo[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"ID_COMER_PROD_RURAL", C::Inteiro, C::Chave | C::Oculta, "Cód Comerc. Prod. Rural"},
    {"ID_INFO_COMERCIALIZACAO", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"IND_COMERCIALIZACAO", C::Inteiro, C::Oculta | C::Obrigatoria,
     "Cód Indicatico Comercialização"},
    {"DES_IND_COMERC", C::Texto, C::Listagem, "Indicatico Comercialização", 100},
    {"VLR_REC_BRUTA", C::Decimal(2), C::Nenhum, "Valor Receita Bruta", 19, nullptr, "###0.00"},
};

// Link rows carry the whole key chain down to the indicator, and ID_INFO_COMER_PROCESSO is a key
// without the Sequencial flag. VLR_CP_SUSP, VLR_RAT_SUSP and VLR_SENAR_SUSP are the names listed
// in CamposSuspensos.
constexpr TColuna CamposProcesso[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"ID_COMER_PROD_RURAL", C::Inteiro, C::Chave | C::Oculta, "Cód Comer Prod Rural"},
    {"ID_INFO_COMERCIALIZACAO", C::Inteiro, C::Chave | C::Oculta, "Cód Info Comercialização"},
    {"ID_INFO_COMER_PROCESSO", C::Inteiro, C::Chave, "Código", 8},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Processo"},
    {"DESC_PROC_ADM_JUD", C::Texto, C::Listagem, "Processo", 50},
    {"ID_INFO_SUSP", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Ind Susp"},
    {"DES_IND_SUSP", C::Texto, C::Listagem, "Indicativo Suspensão", 30},
    {"VLR_CP_SUSP", C::Decimal(2), C::Nenhum, "Valor CP Susp", 19, nullptr, "###0.00"},
    {"VLR_RAT_SUSP", C::Decimal(2), C::Nenhum, "Valor GILRAT Susp", 19, nullptr, "###0.00"},
    {"VLR_SENAR_SUSP", C::Decimal(2), C::Nenhum, "Valor SENAR Susp", 19, nullptr, "###0.00"},
};

} // namespace

TComercializacaoProdRural::TComercializacaoProdRural(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_COMER_PROD_RURAL");
}

std::span<const TColuna> TComercializacaoProdRural::Colunas() const {
    return CamposVenda;
}

// The establishment name comes from tb_contribuinte matched on ID_ESTABELECIMENTO as a contributor
// id. The inner joins leave out any sale whose establishment or participant row is missing.
QString TComercializacaoProdRural::SQLListarDados() const {
    return QStringLiteral(
        "SELECT r.id_contacloud, r.id_contribuinte, r.id_estabelecimento, "
        "c.nome_contribuinte AS nome_estabelecimento, r.id_participante, p.nome_participante, "
        "r.id_comer_prod_rural, r.data, r.vlr_rec_bruta_total, r.vlr_contrib_prev_apur, "
        "r.vlr_contrib_prev_gilrat, r.vlr_contrib_senar, r.vlr_contrib_prev_susp, "
        "r.vlr_contrib_prev_gilrat_susp, r.vlr_contrib_senar_susp FROM tb_comer_prod_rural r "
        "INNER JOIN tb_contribuinte c ON c.id_contacloud = r.id_contacloud AND "
        "c.id_contribuinte = r.id_estabelecimento INNER JOIN tb_participante p ON "
        "p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte AND "
        "p.id_participante = r.id_participante WHERE r.id_contacloud = :IDCONTACLOUD AND "
        "r.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TComercializacaoProdRural::EfetuarPreValidacao(TDataSet& DataSet,
                                                    TTipoOperacao pTipoOperacao) const {
    ExigirData(DataSet, QStringLiteral("DATA"), QStringLiteral("Data da Comercialização"),
               pTipoOperacao);
    // Each of the seven sale amounts left null is set to zero before the save.
    ZerarNulos(DataSet, {"VLR_REC_BRUTA_TOTAL", "VLR_CONTRIB_PREV_APUR", "VLR_CONTRIB_PREV_GILRAT",
                         "VLR_CONTRIB_SENAR", "VLR_CONTRIB_PREV_SUSP",
                         "VLR_CONTRIB_PREV_GILRAT_SUSP", "VLR_CONTRIB_SENAR_SUSP"});
}

qint64 TComercializacaoProdRural::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_COMER_PROD_RURAL"));
}

int TComercializacaoProdRural::RetornaIndicativoSuspensao(const QVariant& IdInfoSusp) {
    // Walks from the link through its process to the suspension entry, all within the link's
    // account and contributor. The lookup filters on id_info_susp alone, and a result that toInt
    // cannot read gives 0.
    return Banco::Valor(DM_Dados()->OS_DBSERVER(),
                        QStringLiteral("    SELECT s.cod_ind_suspensao\n"
                                       "      FROM tb_info_comer_processo i\n"
                                       "INNER JOIN tb_proc_adm_jud p ON p.id_contacloud = "
                                       "i.id_contacloud\n"
                                       "                            AND p.id_contribuinte = "
                                       "i.id_contribuinte\n"
                                       "                            AND p.id_proc_adm_jud = "
                                       "i.id_proc_adm_jud\n"
                                       "INNER JOIN tb_info_susp s ON s.id_contacloud = "
                                       "i.id_contacloud\n"
                                       "                         AND s.id_contribuinte = "
                                       "i.id_contribuinte\n"
                                       "                         AND s.id_proc_adm_jud = "
                                       "i.id_proc_adm_jud\n"
                                       "                         AND s.id_info_susp = "
                                       "i.id_info_susp\n"
                                       "     WHERE s.id_info_susp = ?"),
                        {IdInfoSusp})
        .toInt();
}

// Position i of every TValoresSuspensos is the sum of CamposSuspensos[i]; SomaSuspensa and
// SuspensosGravados both index by that order.
const QStringList TComercializacaoProdRural::CamposSuspensos = {QStringLiteral("VLR_CP_SUSP"),
                                                                QStringLiteral("VLR_RAT_SUSP"),
                                                                QStringLiteral("VLR_SENAR_SUSP")};

TComercializacaoProdRural::TValoresSuspensos
TComercializacaoProdRural::SomaSuspensa(TDataSet& Vinculos) const {
    // The three sums are read back by position, in the order of CamposSuspensos handed to the
    // helper.
    const std::vector<TDecimal> somas =
        TVinculoProcesso::SomaSuspensa(Conexao(), Vinculos, CamposSuspensos);
    return {somas[0], somas[1], somas[2]};
}

TComercializacaoProdRural::TSuspensos
TComercializacaoProdRural::SuspensosGravados(const TDataSet& Venda) const {
    // Reads the sale's links from the database by the current row's four keys, so only links
    // already stored are counted.
    TSuspensos suspensos;
    TDataSet gravados(Conexao());
    AbrirComando(
        gravados,
        {QStringLiteral("SELECT i.id_info_comercializacao, i.vlr_cp_susp, i.vlr_rat_susp, "
                        "i.vlr_senar_susp, s.cod_ind_suspensao FROM tb_info_comer_processo i "
                        "INNER JOIN tb_info_susp s ON s.id_contacloud = i.id_contacloud AND "
                        "s.id_contribuinte = i.id_contribuinte AND s.id_proc_adm_jud = "
                        "i.id_proc_adm_jud AND s.id_info_susp = i.id_info_susp WHERE "
                        "i.id_contacloud = :CONTA AND i.id_contribuinte = :CONTRIBUINTE AND "
                        "i.id_estabelecimento = :ESTABELECIMENTO AND i.id_comer_prod_rural = "
                        ":VENDA"),
         {{QStringLiteral("CONTA"), Venda.Value(QStringLiteral("ID_CONTACLOUD"))},
          {QStringLiteral("CONTRIBUINTE"), Venda.Value(QStringLiteral("ID_CONTRIBUINTE"))},
          {QStringLiteral("ESTABELECIMENTO"), Venda.Value(QStringLiteral("ID_ESTABELECIMENTO"))},
          {QStringLiteral("VENDA"), Venda.Value(QStringLiteral("ID_COMER_PROD_RURAL"))}}});
    gravados.BuscarTodos();
    // The walk from First to Eof visits each stored link of the sale once.
    for (gravados.First(); !gravados.Eof(); gravados.Next()) {
        // operator[] creates a zeroed entry for the indicator before the suspension check. An
        // indicator whose links suspend nothing therefore still appears, holding three zeros.
        TValoresSuspensos& somas =
            suspensos[gravados.Value(QStringLiteral("ID_INFO_COMERCIALIZACAO")).toLongLong()];
        if (!TInfoSuspensao::SuspendeExigibilidade(
                gravados.Value(QStringLiteral("COD_IND_SUSPENSAO")))) {
            continue;
        }
        // Example: two suspending links of indicator 7 with VLR_CP_SUSP 10.00 and 5.50 leave
        // suspensos[7][0] at 15.50, and a non-suspending third link adds nothing.
        for (std::size_t i = 0; i < somas.size(); ++i) {
            somas[i] = somas[i] +
                       TDecimal::De(gravados.Value(CamposSuspensos.at(static_cast<qsizetype>(i))));
        }
    }
    return suspensos;
}

TComercializacaoProdRural::TValoresSuspensos
TComercializacaoProdRural::TotalSuspensos(const TSuspensos& Suspensos) {
    // Starts from three default TDecimal values and adds each indicator's array position by
    // position, so an empty hash gives all zeros.
    TValoresSuspensos totais;
    // Example: indicators holding {10, 0, 2} and {5, 1, 0} give totals {15, 1, 2}.
    for (const TValoresSuspensos& somas : Suspensos) {
        for (std::size_t i = 0; i < totais.size(); ++i) {
            totais[i] = totais[i] + somas[i];
        }
    }
    return totais;
}

TDecimal TComercializacaoProdRural::TotalReceitaBruta(TDataSet& Indicativos) {
    TDecimal total;
    // A closed dataset counts as having no indicators and yields zero without fetching.
    if (!Indicativos.Active()) {
        return total;
    }
    Indicativos.BuscarTodos();
    const int valor = Indicativos.IndiceCampo(QStringLiteral("VLR_REC_BRUTA"));
    // Example: indicators of 100.00 and 250.50 give 350.50.
    for (int linha = 0; linha < Indicativos.RecordCount(); ++linha) {
        total = total + TDecimal::De(Indicativos.Value(linha, valor));
    }
    return total;
}

TIndicativoComercializacao::TIndicativoComercializacao(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_INFO_COMERCIALIZACAO");
    // These four keys tie each indicator to its sale. The listing query takes them as
    // :ID_CONTACLOUD, :ID_CONTRIBUINTE, :ID_ESTABELECIMENTO and :ID_COMER_PROD_RURAL.
    FMasterFields =
        QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_COMER_PROD_RURAL");
}

std::span<const TColuna> TIndicativoComercializacao::Colunas() const {
    return CamposIndicativo;
}

QString TIndicativoComercializacao::SQLListarDados() const {
    // The inner join to tb_ind_comercializacao leaves out an indicator whose code has no entry
    // there.
    return QStringLiteral(
        "SELECT info.id_contacloud, info.id_contribuinte, info.id_comer_prod_rural, "
        "info.id_estabelecimento, info.id_info_comercializacao, info.ind_comercializacao, "
        "indc.descricao AS des_ind_comerc, info.vlr_rec_bruta FROM tb_info_comercializacao info "
        "INNER JOIN tb_ind_comercializacao indc ON indc.codigo = info.ind_comercializacao WHERE "
        "info.id_contacloud = :ID_CONTACLOUD AND info.id_contribuinte = :ID_CONTRIBUINTE AND "
        "info.id_estabelecimento = :ID_ESTABELECIMENTO AND info.id_comer_prod_rural = "
        ":ID_COMER_PROD_RURAL");
}

void TIndicativoComercializacao::EfetuarPreValidacao(TDataSet& DataSet,
                                                     TTipoOperacao /*pTipoOperacao*/) const {
    // A blank revenue is stored as zero.
    ZerarNulos(DataSet, {"VLR_REC_BRUTA"});
}

qint64 TIndicativoComercializacao::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_INFO_COMERCIALIZACAO"));
}

QString TIndicativoComercializacao::SQLComboIndComercializacao() {
    // The indicator code table is read with no account or contributor filter.
    return QStringLiteral(
        "SELECT codigo, codigo || ' - ' || descricao AS descricao FROM tb_ind_comercializacao");
}

// The link level is all TVinculoProcesso. This only names its table, its columns, the five master
// keys that tie it to an indicator, and its sequence.
TIndicativoComercializacaoProcesso::TIndicativoComercializacaoProcesso(TDM_Dados& ConexaoServidor)
    : TVinculoProcesso(ConexaoServidor, QStringLiteral("TB_INFO_COMER_PROCESSO"), CamposProcesso,
                       QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                      "ID_COMER_PROD_RURAL;ID_INFO_COMERCIALIZACAO"),
                       QStringLiteral("SEQ_INFO_COMER_PROCESSO")) {}
