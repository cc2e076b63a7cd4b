/*
 * Describes and validates three linked registers of fiscal documents: a header in
 * TB_DOCTO_FISCAL_CAB, its items in TB_DOCTO_FISCAL_DET and each item's process links in
 * TB_DOCTO_FISCAL_PROC. The header and item classes give TClasseNegocio a column table, a listing
 * query, a pre-validation hook and their own key sequence. The link class passes its table,
 * columns and master fields to TVinculoProcesso instead. Items are bound to their header through
 * master fields that repeat the header's three key columns, and links are bound to their item
 * through the four item keys. The item class also computes retention amounts from fixed rates,
 * scaled to what its columns store.
 */
#include "U_DoctoFiscal.h"

#include "U_Decimal.h"

#include <QDateTime>

namespace {

using C = TColuna;
// The program's own codes (tb_tipo_tomad_prest).
constexpr TOpcaoCodigo TiposTomadoPrestado[] = {{"T", "Tomado"}, {"P", "Prestado"}};
// Each hidden ID_ column is paired with a name column that SQLListarDados fills through a join,
// and that name column carries the listing flag. FLG_TOMADO_PRESTADO takes its choices from
// TiposTomadoPrestado.
constexpr TColuna CamposCabecalho[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Oculta | C::Obrigatoria, "Estabelecimento"},
    {"NOME_ESTABELECIMENTO", C::Texto, C::Listagem, "Estabelecimento", 50},
    {"ID_PARTICIPANTE", C::Inteiro, C::Oculta | C::Obrigatoria, "Participante"},
    {"NOME_PARTICIPANTE", C::Texto, C::Listagem, "Participante", 50},
    {"ID_DOCTO_FISCAL_CAB", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"NUM_DOCTO_FISCAL", C::Texto, C::Obrigatoria, "Número", 10},
    {"SERIE", C::Texto, C::Obrigatoria, "Série", 5},
    {"DTA_EMISSAO", C::Data, C::Obrigatoria, "Emissão", 10},
    {"VLR_BRUTO", C::Decimal(2), C::Nenhum, "Valor Bruto", 15, nullptr, "###0.00"},
    {"OBS", C::Texto, C::Nenhum, "Observação", 100},
    {"FLG_TOMADO_PRESTADO", C::Texto, C::Obrigatoria, "Tipo", 9, nullptr, nullptr,
     TiposTomadoPrestado},
};

// The keys are the header's three plus ID_DOCTO_FISCAL_DET. Every amount is Decimal(2), which is
// the scale ParaColuna reads back for computed values.
constexpr TColuna CamposItem[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_DOCTO_FISCAL_CAB", C::Inteiro, C::Chave | C::Oculta, "Código Docto. Fiscal"},
    {"ID_DOCTO_FISCAL_DET", C::Inteiro, C::Chave | C::Sequencial, "Cód Item", 8},
    {"ID_PRODUTO_SERVICO", C::Inteiro, C::Obrigatoria, "Cód Prod/Serv", 13},
    {"DES_PRODUTO_SERVICO", C::Texto, C::Listagem, "Descrição Prod/Serv", 100},
    {"VLR_ITEM", C::Decimal(2), C::Nenhum, "Base Cálculo", 15, nullptr, "###0.00"},
    {"VLR_RETENCAO", C::Decimal(2), C::Nenhum, "Valor Ret.", 15, nullptr, "###0.00"},
    {"VLR_RET_SUB", C::Decimal(2), C::Nenhum, "Valor Ret. Sub.", 15, nullptr, "###0.00"},
    {"VLR_N_RET_PRINC", C::Decimal(2), C::Nenhum, "Valor N Ret. Princ.", 15, nullptr, "###0.00"},
    {"VLR_SERV_15", C::Decimal(2), C::Nenhum, "Valor Serv. 15", 15, nullptr, "###0.00"},
    {"VLR_SERV_20", C::Decimal(2), C::Nenhum, "Valor Serv. 20", 15, nullptr, "###0.00"},
    {"VLR_SERV_25", C::Decimal(2), C::Nenhum, "Valor Serv. 25", 15, nullptr, "###0.00"},
    {"VLR_ADICIONAL", C::Decimal(2), C::Nenhum, "Valor Adicional", 15, nullptr, "###0.00"},
    {"VLR_N_RET_ADIC", C::Decimal(2), C::Nenhum, "Valor N Ret. Adic.", 15, nullptr, "###0.00"},
};

// Only the description and the two amounts are shown in the link list.
constexpr TColuna CamposProc[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta},
    {"ID_DOCTO_FISCAL_CAB", C::Inteiro, C::Chave | C::Oculta},
    {"ID_DOCTO_FISCAL_DET", C::Inteiro, C::Chave | C::Oculta},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Chave | C::Oculta | C::Obrigatoria, "Processo"},
    {"ID_INFO_SUSP", C::Inteiro, C::Chave | C::Oculta | C::Obrigatoria, "Suspensão"},
    {"DESCRICAO", C::Texto, C::Listagem, "Suspensão", 60},
    {"VLR_RETENCAO", C::Decimal(2), C::Nenhum, "Vlr. Retenção", 15, nullptr, "#,##0.00"},
    {"VLR_ADICIONAL", C::Decimal(2), C::Nenhum, "Vlr. Adicional", 15, nullptr, "#,##0.00"},
};

} // namespace

TDoctoFiscal::TDoctoFiscal(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_DOCTO_FISCAL_CAB");
}

std::span<const TColuna> TDoctoFiscal::Colunas() const {
    return CamposCabecalho;
}

// The establishment name comes from tb_contribuinte matched on ID_ESTABELECIMENTO, not on
// ID_CONTRIBUINTE. Both joins are inner, so a header whose establishment or participant row is
// absent does not appear in the listing.
QString TDoctoFiscal::SQLListarDados() const {
    return QStringLiteral(
        "SELECT cab.id_contacloud, cab.id_contribuinte, cab.id_estabelecimento, "
        "c.nome_contribuinte AS nome_estabelecimento, cab.id_participante, "
        "p.nome_participante, cab.id_docto_fiscal_cab, cab.num_docto_fiscal, cab.serie, "
        "cab.dta_emissao, cab.vlr_bruto, cab.obs, cab.flg_tomado_prestado FROM "
        "tb_docto_fiscal_cab cab INNER JOIN tb_contribuinte c ON c.id_contacloud = "
        "cab.id_contacloud AND c.id_contribuinte = cab.id_estabelecimento INNER JOIN "
        "tb_participante p ON p.id_contacloud = cab.id_contacloud AND p.id_contribuinte = "
        "cab.id_contribuinte AND p.id_participante = cab.id_participante WHERE "
        "cab.id_contacloud = :IDCONTACLOUD AND cab.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TDoctoFiscal::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    // ExigirData runs first with the operation type; the range check below acts only when the
    // field holds a valid date.
    ExigirData(DataSet, QStringLiteral("DTA_EMISSAO"), QStringLiteral("Data de Emissão"),
               pTipoOperacao);
    const QDate emissao = DataCampo(DataSet, QStringLiteral("DTA_EMISSAO"));
    // The date at midnight is compared with now plus 60 days, so the sixtieth day is the last one
    // allowed. At 10:00 today, day 60 at 00:00 passes and day 61 at 00:00 is rejected.
    if (emissao.isValid() &&
        QDateTime(emissao, QTime(0, 0)) > QDateTime::currentDateTime().addDays(60)) {
        throw EValidacao(QStringLiteral("Data de Emissão inválida\r\rÉ permitido data até 60 "
                                        "dias a partir da data corrente."));
    }
    // VLR_BRUTO is the header's only amount and is not Obrigatoria, so it may arrive null.
    ZerarNulos(DataSet, {"VLR_BRUTO"});
}

qint64 TDoctoFiscal::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_DOCTO_FISCAL_CAB"));
}

QString TDoctoFiscal::SQLComboTipoTomadoPrestado() {
    return QStringLiteral("SELECT codigo, descricao FROM tb_tipo_tomad_prest");
}

TDoctoFiscalItem::TDoctoFiscalItem(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_DOCTO_FISCAL_DET");
    // These are the header keys, separated by semicolons, that bind an item to its header. They
    // match the :ID_CONTACLOUD, :ID_CONTRIBUINTE and :ID_DOCTO_FISCAL_CAB parameters of
    // SQLListarDados, while the header query uses other parameter names.
    FMasterFields = QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB");
}

std::span<const TColuna> TDoctoFiscalItem::Colunas() const {
    return CamposItem;
}

QString TDoctoFiscalItem::SQLListarDados() const {
    return QStringLiteral(
        "SELECT d.id_contacloud, d.id_contribuinte, d.id_docto_fiscal_cab, "
        "d.id_docto_fiscal_det, d.id_produto_servico, p.des_produto_servico, d.vlr_item, "
        "d.vlr_retencao, d.vlr_ret_sub, d.vlr_n_ret_princ, d.vlr_serv_15, d.vlr_serv_20, "
        "d.vlr_serv_25, d.vlr_adicional, d.vlr_n_ret_adic FROM tb_docto_fiscal_det d INNER JOIN "
        "tb_produto_servico p ON p.id_contacloud = d.id_contacloud AND p.id_contribuinte = "
        "d.id_contribuinte AND p.id_produto_servico = d.id_produto_servico WHERE "
        "d.id_contacloud = :ID_CONTACLOUD AND d.id_contribuinte = :ID_CONTRIBUINTE AND "
        "d.id_docto_fiscal_cab = :ID_DOCTO_FISCAL_CAB");
}

void TDoctoFiscalItem::EfetuarPreValidacao(TDataSet& DataSet,
                                           TTipoOperacao /*pTipoOperacao*/) const {
    // The nine amounts go through ZerarNulos before the comparisons below read those same fields.
    ZerarNulos(DataSet,
               {"VLR_ITEM", "VLR_RETENCAO", "VLR_RET_SUB", "VLR_N_RET_PRINC", "VLR_SERV_15",
                "VLR_SERV_20", "VLR_SERV_25", "VLR_ADICIONAL", "VLR_N_RET_ADIC"});
    const auto valor = [&](const char* Campo) {
        return TDecimal::De(DataSet.Value(QString::fromLatin1(Campo)));
    };
    // Example: a base of 1000.00 with 400.00, 400.00 and 300.00 of special services sums to
    // 1100.00 and is rejected. A sum equal to the base passes.
    if (valor("VLR_SERV_15") + valor("VLR_SERV_20") + valor("VLR_SERV_25") > valor("VLR_ITEM")) {
        throw EValidacao(QStringLiteral(
            "A soma dos \"Serviços prestados por segurados em condições especiais\" não pode ser "
            "maior que a \"Base de cálculo da retenção da contribuição previdenciária\"."));
    }
    // The subcontracted retention may equal the computed retention but not exceed it; 50.00
    // against 40.00 throws.
    if (valor("VLR_RET_SUB") > valor("VLR_RETENCAO")) {
        throw EValidacao(QStringLiteral(
            "\"Retenção destacada na Nota Fiscal relativo aos Serviços Subcontratados\" não pode "
            "ser maior que a \"Retenção Apurada\"."));
    }
}

qint64 TDoctoFiscalItem::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_DOCTO_FISCAL_DET"));
}

namespace {

// An amount computed for a column: at the column's scale, as the column keeps it.
QString ParaColuna(const TDecimal& Valor, const char* Coluna) {
    // Looks only in CamposItem. A column not found there, or one whose Escala is negative, falls
    // back to two places.
    const TColuna* c = ProcurarColuna(CamposItem, QString::fromLatin1(Coluna));
    return Valor.Texto(c != nullptr && c->Escala() >= 0 ? c->Escala() : 2);
}

// Rates are written as text and parsed by TDecimal::De, like the amounts, so no floating literal
// enters the products.
TDecimal Taxa(const char* Texto) {
    return TDecimal::De(QString::fromLatin1(Texto));
}

} // namespace

std::optional<QString> TDoctoFiscalItem::Retencao(const QVariant& Base, int IndicativoCPRB) {
    const char* taxa = nullptr;
    // Example: a base of 1000.00 gives 110.00 at indicator 0 and 35.00 at indicator 1. Indicator 2
    // returns no value, which differs from a zero retention.
    if (IndicativoCPRB == 0) {
        taxa = "0.11";
    } else if (IndicativoCPRB == 1) {
        taxa = "0.035";
    } else {
        return std::nullopt;
    }
    return ParaColuna(TDecimal::De(Base) * Taxa(taxa), "VLR_RETENCAO");
}

QString TDoctoFiscalItem::Adicional(const QVariant& Servicos15, const QVariant& Servicos20,
                                    const QVariant& Servicos25) {
    // Each product is added at full precision and ParaColuna scales only the sum. For example,
    // 100.00, 200.00 and 300.00 give 4 + 6 + 6 = 16.00.
    return ParaColuna(TDecimal::De(Servicos15) * Taxa("0.04") +
                          TDecimal::De(Servicos20) * Taxa("0.03") +
                          TDecimal::De(Servicos25) * Taxa("0.02"),
                      "VLR_ADICIONAL");
}

// The link takes its table, CamposProc and the four item keys as master fields; no sequence name
// is passed here.
TDoctoFiscalProc::TDoctoFiscalProc(TDM_Dados& ConexaoServidor)
    : TVinculoProcesso(
          ConexaoServidor, QStringLiteral("TB_DOCTO_FISCAL_PROC"), CamposProc,
          QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_DOCTO_FISCAL_CAB;ID_DOCTO_FISCAL_DET")) {
}

void TDoctoFiscalProc::EfetuarPreValidacao(TDataSet& DataSet,
                                           TTipoOperacao /*pTipoOperacao*/) const {
    // An empty link stores a zero retention and leaves the additional value as it is.
    if (DataSet.Value(QStringLiteral("VLR_RETENCAO")).isNull()) {
        ZerarNulos(DataSet, {"VLR_RETENCAO"});
    } else {
        // When a retention is present, only the additional value is handed to ZerarNulos.
        ZerarNulos(DataSet, {"VLR_ADICIONAL"});
    }
}
