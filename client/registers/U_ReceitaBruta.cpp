/*
 * Holds the gross-revenue register as three business classes over one table each: the entry, its
 * adjustments and its process links. The adjustments use FMasterFields to hang under the entry's
 * key. The links do the same through TVinculoProcesso, with the establishment added to the key.
 * Each class checks a row before it is saved. The two child classes reject a second row with the
 * same child key among the rows their dataset holds. SomaAjustes, BaseCalculo and SomaSuspensa
 * work out, from the child rows a window holds, the totals the entry keeps.
 */
#include "U_ReceitaBruta.h"

#include "U_DMDados.h"
#include "U_Decimal.h"

#include <QDateTime>

namespace {

using C = TColuna;
// VLR_RECEITA_BRUTA_ATIV is not selected by the listing, and its value comes only from the window.
// DESC_ESTABELECIMENTO and DESC_ATIV_ECONOMICA come from the listing's joins.
constexpr TColuna CamposReceita[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Oculta | C::Obrigatoria, "ID Estabelecimento"},
    {"DESC_ESTABELECIMENTO", C::Texto, C::Listagem, "Estabelecimento", 70},
    {"ID_RECEITA_BRUTA", C::Inteiro, C::Chave | C::Sequencial, "Códido", 8},
    {"DTA_LANCAMENTO", C::Data, C::Nenhum, "Data", 20},
    {"COD_ATIV_ECONOMICA", C::Texto, C::Oculta | C::Obrigatoria, "Cód Atividade Econômica"},
    {"DESC_ATIV_ECONOMICA", C::Texto, C::Listagem, "Atividade Econômica", 70},
    {"VLR_RECEITA_BRUTA", C::Decimal(2), C::Nenhum, "Total", 0, nullptr, "#,##0.00"},
    {"VLR_RECEITA_ADIC", C::Decimal(2), C::Nenhum, "Receita Adic", 0, nullptr, "#,##0.00"},
    {"VLR_RECEITA_EXCL", C::Decimal(2), C::Nenhum, "Receita Excl", 0, nullptr, "#,##0.00"},
    {"VLR_RECEITA_SUSP", C::Decimal(2), C::Nenhum, "Receita Susp", 0, nullptr, "#,##0.00"},
    {"VLR_BCRECEITA_BRUTA", C::Decimal(2), C::Nenhum, "Base Cáculo", 0, nullptr, "#,##0.00"},
    {"VLR_RECEITA_APURADA", C::Decimal(2), C::Nenhum, "Total Apurado", 0, nullptr, "#,##0.00"},
    {"ALQ_CONTRPREVID", C::Decimal(4), C::Nenhum, "Alíquota Prev", 0, nullptr, "#,##0.00"},
    {"VLR_RECEITA_BRUTA_ATIV", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "#,##0.00"},
    // The columns of the search of activity codes.
    {"COD_ATIVIDADE", C::Texto, C::Listagem, "Cód Atividade"},
    {"TIPO", C::Texto, C::Listagem, "Tipo"},
    {"DESCRICAO", C::Texto, C::Listagem, "Descrição"},
};

// Every column of the adjustment list but the five named ones is hidden.
constexpr TColuna CamposAjuste[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta},
    {"ID_RECEITA_BRUTA", C::Inteiro, C::Chave | C::Oculta},
    {"DTA_AJUSTE", C::Data, C::Nenhum, "Data Ajuste"},
    {"DES_AJUSTE", C::Texto, C::Nenhum, "Descrição Ajuste"},
    {"COD_TPAJUSTE", C::Inteiro, C::Chave, "Tp Ajuste"},
    {"COD_AJUSTE", C::Inteiro, C::Chave, "Cód Ajuste"},
    {"VLR_AJUSTE", C::Decimal(2), C::Nenhum, "Valor Ajuste", 0, nullptr, "#,##0.00"},
    {"COD_IND_SUSP", C::Texto, C::Oculta},
};

// The five key columns are hidden. The process and the suspension are both key and required, and
// the suspension is shown through its DESCRICAO.
constexpr TColuna CamposProc[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta},
    {"ID_RECEITA_BRUTA", C::Inteiro, C::Chave | C::Oculta},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Chave | C::Oculta | C::Obrigatoria, "Processo"},
    {"ID_INFO_SUSP", C::Inteiro, C::Chave | C::Oculta | C::Obrigatoria, "Suspensão"},
    {"DESCRICAO", C::Texto, C::Listagem, "Suspensão", 90},
    {"VLR_RETENCAO", C::Decimal(2), C::Nenhum, "Vlr. Retenção", 13, nullptr, "#,##0.00"},
};

// Whether a row of DataSet other than the current one has the current row's values in Campos
// (the rows of one entry: the child list the dialog edits).
bool OutraLinhaIgual(TDataSet& DataSet, const QStringList& Campos) {
    // Fetches every row first, so the scan below compares against the whole list and not only the
    // rows loaded so far.
    DataSet.BuscarTodos();
    std::vector<int> colunas;
    for (const QString& c : Campos) {
        // Column indexes are looked up once instead of on every row.
        colunas.push_back(DataSet.IndiceCampo(c));
    }
    // Values are compared as text, and a null becomes an empty string, so a null and an empty
    // value count as equal.
    const auto texto = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    for (int linha = 0; linha < DataSet.RecordCount(); ++linha) {
        // The current row would always match itself.
        if (linha == DataSet.RecNo()) {
            continue;
        }
        bool igual = true;
        // Stops at the first column that differs. With no columns given, any other row counts as
        // equal.
        for (std::size_t i = 0; i < colunas.size() && igual; ++i) {
            igual = texto(DataSet.Value(linha, colunas[i])) ==
                    texto(DataSet.Value(DataSet.RecNo(), colunas[i]));
        }
        if (igual) {
            return true;
        }
    }
    // An empty dataset, or one holding only the current row, gives false.
    return false;
}

} // namespace

TReceitaBruta::TReceitaBruta(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_RECEITA_BRUTA");
}

std::span<const TColuna> TReceitaBruta::Colunas() const {
    return CamposReceita;
}

QString TReceitaBruta::SQLListarDados() const {
    return QStringLiteral(
        " SELECT r.id_contacloud, r.id_contribuinte, r.id_estabelecimento, "
        "c.nome_contribuinte AS desc_estabelecimento, r.id_receita_bruta, r.dta_lancamento, "
        "r.cod_ativ_economica, a.descricao AS desc_ativ_economica, r.vlr_receita_bruta, "
        "r.vlr_receita_adic, r.vlr_receita_excl, r.vlr_receita_susp, r.vlr_bcreceita_bruta, "
        "r.vlr_receita_apurada, r.alq_contrprevid FROM tb_receita_bruta r INNER JOIN "
        "tb_contribuinte c ON c.id_contacloud = r.id_contacloud AND c.id_contribuinte = "
        "r.id_contribuinte INNER JOIN tb_codigo_atividade a ON a.cod_atividade = "
        "r.cod_ativ_economica WHERE r.id_contacloud = :IDCONTACLOUD  AND r.id_contribuinte = "
        ":IDCONTRIBUINTELOGADO");
}

void TReceitaBruta::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    ExigirData(DataSet, QStringLiteral("DTA_LANCAMENTO"), QStringLiteral("Data de Lançamento"),
               pTipoOperacao);
    const QDate lancamento = DataCampo(DataSet, QStringLiteral("DTA_LANCAMENTO"));
    // The date at midnight is compared with the current moment plus 60 days. At 10:00 on day D, a
    // date of D+60 passes (midnight is before 10:00), while D+61 is rejected. An empty or invalid
    // date skips this check.
    if (lancamento.isValid() &&
        QDateTime(lancamento, QTime(0, 0)) > QDateTime::currentDateTime().addDays(60)) {
        throw EValidacao(QStringLiteral("Data de Lançamento inválida\r\rÉ permitido data até 60 "
                                        "dias a partir da data corrente."));
    }
    // Nulls are zeroed before the amounts are read, so TDecimal::De below never sees an empty
    // value.
    ZerarNulos(DataSet,
               {"VLR_RECEITA_BRUTA", "VLR_RECEITA_APURADA", "VLR_RECEITA_ADIC", "VLR_RECEITA_EXCL",
                "VLR_RECEITA_SUSP", "VLR_BCRECEITA_BRUTA", "VLR_RECEITA_BRUTA_ATIV"});
    // A suspended 150.00 against a base of 100.00 is rejected, while equal amounts pass.
    if (TDecimal::De(DataSet.Value(QStringLiteral("VLR_RECEITA_SUSP"))) >
        TDecimal::De(DataSet.Value(QStringLiteral("VLR_BCRECEITA_BRUTA")))) {
        throw EValidacao(QStringLiteral(
            "\"Valor da Contribuição Previdenciária com exigibilidade Suspensa\" não pode ser "
            "maior que \"Base Cálculo Contribuição Previdenciária\"."));
    }
    // A deletion still goes through the date and amount checks above; only the establishment and
    // activity checks are skipped.
    if (pTipoOperacao == toExclusao) {
        return;
    }
    // The event is made per establishment and activity: a row without them would never go
    // out, and the listing (joined to the activity table) would no longer show it.
    if (DataSet.Value(QStringLiteral("ID_ESTABELECIMENTO")).isNull()) {
        throw EValidacao(QStringLiteral("\"Estabelecimento\" é obrigatório."));
    }
    const QString atividade = TextoCampo(DataSet, QStringLiteral("COD_ATIV_ECONOMICA"));
    // An empty code fails without querying, and any other code must appear at least once in
    // tb_codigo_atividade.
    if (atividade.isEmpty() ||
        Banco::Valor(Conexao().OS_DBSERVER(),
                     QStringLiteral("SELECT count(*) FROM tb_codigo_atividade WHERE "
                                    "cod_atividade = ?"),
                     {atividade})
                .toLongLong() == 0) {
        throw EValidacao(QStringLiteral("\"Atividade\": informe um código de atividade "
                                        "econômica existente."));
    }
}

qint64 TReceitaBruta::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_RECEITA_BRUTA"));
}

// An inactive dataset returns the totals as default-constructed, without reading any rows.
TReceitaBruta::TAjustes TReceitaBruta::SomaAjustes(TDataSet& Ajustes) {
    TAjustes soma;
    if (!Ajustes.Active()) {
        return soma;
    }
    Ajustes.BuscarTodos();
    const int tipo = Ajustes.IndiceCampo(QStringLiteral("COD_TPAJUSTE"));
    const int valor = Ajustes.IndiceCampo(QStringLiteral("VLR_AJUSTE"));
    for (int linha = 0; linha < Ajustes.RecordCount(); ++linha) {
        const QVariant t = Ajustes.Value(linha, tipo);
        // Only a type equal to "0" after trimming counts as an exclusion; any other value, null
        // included, counts as an addition. For example, rows (0, 10.00), (1, 25.00) and (null,
        // 5.00) give Exclusoes 10.00 and Adicoes 30.00.
        TDecimal& parcela = !t.isNull() && t.toString().trimmed() == QLatin1String("0")
                                ? soma.Exclusoes
                                : soma.Adicoes;
        parcela = parcela + TDecimal::De(Ajustes.Value(linha, valor));
    }
    return soma;
}

TDecimal TReceitaBruta::BaseCalculo(const TDecimal& ReceitaAtividade, const TAjustes& Ajustes) {
    // With 1000.00 of revenue and the totals above, the base is 1000.00 + 30.00 - 10.00 = 1020.00.
    // Nothing here stops the result from going below zero when exclusions are larger.
    return ReceitaAtividade + Ajustes.Adicoes - Ajustes.Exclusoes;
}

TDecimal TReceitaBruta::SomaSuspensa(TDataSet& Vinculos) const {
    // Asks for the sum of VLR_RETENCAO alone and takes the first element of the result.
    return TVinculoProcesso::SomaSuspensa(Conexao(), Vinculos, {QStringLiteral("VLR_RETENCAO")})
        .front();
}

// The same activity search as TProdutoServico's, always unfiltered and with no parameters.
QString TReceitaBruta::SQLPesquisaCodigoAtividade() {
    return QStringLiteral("SELECT a.cod_atividade, CASE WHEN a.tipo = 'S' THEN 'Serviço' WHEN "
                          "a.tipo = 'P' THEN 'Produto' WHEN a.tipo = 'R' THEN 'Receitas' END AS "
                          "tipo, a.descricao FROM tb_codigo_atividade a");
}

TReceitaBrutaAjustes::TReceitaBrutaAjustes(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_RECEITA_BRUTA_AJUSTES");
    // These key names match the :ID_CONTACLOUD, :ID_CONTRIBUINTE and :ID_RECEITA_BRUTA
    // placeholders of the listing below, which is how an entry's adjustments are read.
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_RECEITA_BRUTA");
}

std::span<const TColuna> TReceitaBrutaAjustes::Colunas() const {
    return CamposAjuste;
}

QString TReceitaBrutaAjustes::SQLListarDados() const {
    return QStringLiteral(
        "SELECT RR.id_contacloud, RR.id_contribuinte, RR.id_receita_bruta, RR.dta_ajuste, "
        "RR.des_ajuste, RR.cod_tpajuste, RR.cod_ajuste, RR.vlr_ajuste, RR.cod_ind_susp FROM "
        "tb_receita_bruta_ajustes RR WHERE RR.id_contacloud = :ID_CONTACLOUD AND "
        "RR.id_contribuinte = :ID_CONTRIBUINTE AND RR.id_receita_bruta = :ID_RECEITA_BRUTA");
}

void TReceitaBrutaAjustes::EfetuarPreValidacao(TDataSet& DataSet,
                                               TTipoOperacao pTipoOperacao) const {
    ExigirData(DataSet, QStringLiteral("DTA_AJUSTE"), QStringLiteral("Data do Ajuste"),
               pTipoOperacao);
    // Runs before the deletion return, so even a deleted row has its amount zeroed.
    ZerarNulos(DataSet, {"VLR_AJUSTE"});
    if (pTipoOperacao == toExclusao) {
        return;
    }
    // The two required checks come before the duplicate check, so the duplicate check never
    // compares null keys.
    if (DataSet.Value(QStringLiteral("COD_TPAJUSTE")).isNull()) {
        throw EValidacao(QStringLiteral("\"Cód Tipo Ajuste\" é obrigatório."));
    }
    if (DataSet.Value(QStringLiteral("COD_AJUSTE")).isNull()) {
        throw EValidacao(QStringLiteral("\"Tipo de Ajuste\" é obrigatório."));
    }
    // The type and the code are the adjustment's key under its entry.
    if (OutraLinhaIgual(DataSet, {QStringLiteral("COD_TPAJUSTE"), QStringLiteral("COD_AJUSTE")})) {
        throw EValidacao(
            QStringLiteral("Já existe um ajuste deste tipo com este código nesta receita."));
    }
}

// Unlike the adjustments, the links' master key also carries the establishment.
TReceitaBrutaProc::TReceitaBrutaProc(TDM_Dados& ConexaoServidor)
    : TVinculoProcesso(
          ConexaoServidor, QStringLiteral("TB_RECEITA_BRUTA_PROC"), CamposProc,
          QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;ID_RECEITA_BRUTA")) {}

void TReceitaBrutaProc::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    // The base class checks run first, for every operation, and the link-specific checks follow
    // only for inserts and edits.
    TVinculoProcesso::EfetuarPreValidacao(DataSet, pTipoOperacao);
    if (pTipoOperacao == toExclusao) {
        return;
    }
    // Either one missing is rejected before the duplicate scan.
    if (DataSet.Value(QStringLiteral("ID_PROC_ADM_JUD")).isNull() ||
        DataSet.Value(QStringLiteral("ID_INFO_SUSP")).isNull()) {
        throw EValidacao(QStringLiteral("Informe o processo e a suspensão."));
    }
    // The process and the suspension are the link's key under its entry.
    if (OutraLinhaIgual(DataSet,
                        {QStringLiteral("ID_PROC_ADM_JUD"), QStringLiteral("ID_INFO_SUSP")})) {
        throw EValidacao(
            QStringLiteral("Esta suspensão do processo já está vinculada a esta receita."));
    }
}
