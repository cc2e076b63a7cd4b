/*
 * Describes and validates sporting events kept in TB_ESPETACULO_DESPORTIVO and their process links
 * kept in TB_ESPETACULO_DESPORTIVO_PROC. The event class gives TClasseNegocio a column table, a
 * listing query that joins the type, category, both clubs and the venue, a pre-validation hook and
 * a sequence. Two static queries feed the type and category choices. The link class hands
 * TVinculoProcesso its table, its columns, the four event keys as master fields and its own
 * sequence, then adds required-field checks before the base validation runs. Both classes skip
 * their required-field checks on deletion.
 */
#include "U_EspetaculoDesportivo.h"

#include <QDateTime>

namespace {

using C = TColuna;
// The keys are account, contributor and establishment plus the sequential
// ID_ESPETACULO_DESPORTIVO. Each ID_ lookup column is hidden and paired with a DES_ column shown
// in the listing. The amount columns carry no caption and a width of 0.
constexpr TColuna CamposEspetaculo[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"ID_ESPETACULO_DESPORTIVO", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"DES_ESPETACULO_DESPORTIVO", C::Texto, C::Nenhum, "Descrição", 80},
    {"MOD_ESPETACULO_DESPORTIVO", C::Texto, C::Nenhum, "Modalidade", 80},
    {"ID_TIPO_COMPETICAO_DESPORTIVA", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Tipo"},
    {"DES_TIPO_COMPETICAO_DESPORTIVA", C::Texto, C::Listagem, "Tipo", 10},
    {"ID_CATEG_EVENTO_DESPORTIVO", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Categoria"},
    {"DES_CATEG_EVENTO_DESPORTIVO", C::Texto, C::Listagem, "Categoria", 10},
    {"ID_CLUBE_DESPORTIVO_MANDANTE", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Clube Mandante"},
    {"DES_CLUBE_DESPORTIVO_MANDANTE", C::Texto, C::Listagem, "Clube Mandante", 50},
    {"ID_CLUBE_DESPORTIVO_VISITANTE", C::Inteiro, C::Oculta | C::Obrigatoria,
     "Cód Clube Visitante"},
    {"DES_CLUBE_DESPORTIVO_VISITANTE", C::Texto, C::Listagem, "Clube Visitante", 50},
    {"ID_PRACA_DESPORTIVA", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Praça Desportiva"},
    {"DES_PRACA_DESPORTIVA", C::Texto, C::Listagem, "Praça Desportiva", 50},
    {"DTA_ESPETACULO", C::Data, C::Nenhum, "Data"},
    {"NUM_BOLETIM", C::Texto},
    {"VLR_DEST_MANDANTE", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_DEST_VISITANTE", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_TOT_INGRESSO_VEN", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_TOT_INGRESSO_DEV", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_TOT_OUTRAS_RECTAS", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_RECEITA_TOTAL", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_CP", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_RET_PARC", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
    {"VLR_CP_SUSP_TOTAL", C::Decimal(2), C::Nenhum, nullptr, 0, nullptr, "###0.00"},
};

// ID_ESPETACULO_DESPORTIVO_PROC is a key without the Sequencial flag; the constructor gives the
// link its own sequence instead. Process and suspension are Obrigatoria here and are also checked
// in EfetuarPreValidacao.
constexpr TColuna CamposProcesso[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_ESTABELECIMENTO", C::Inteiro, C::Chave | C::Oculta, "ID Estabelecimento"},
    {"ID_ESPETACULO_DESPORTIVO", C::Inteiro, C::Chave | C::Oculta, "Cód Estáculo Desportivo"},
    {"ID_ESPETACULO_DESPORTIVO_PROC", C::Inteiro, C::Chave | C::Oculta, "Código"},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Processo"},
    {"DESC_PROC_ADM_JUD", C::Texto, C::Listagem, "Processo", 50},
    {"ID_INFO_SUSP", C::Inteiro, C::Oculta | C::Obrigatoria, "Cód Ind Susp"},
    {"DES_IND_SUSP", C::Texto, C::Listagem, "Indicativo Suspensão", 30},
    {"VLR_CP_SUSP", C::Decimal(2), C::Nenhum, "Valor Contrib Prev SUSP", 19, nullptr, "###0.00"},
};

} // namespace

TEspetaculoDesportivo::TEspetaculoDesportivo(TDM_Dados& ConexaoServidor)
    : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_ESPETACULO_DESPORTIVO");
}

std::span<const TColuna> TEspetaculoDesportivo::Colunas() const {
    return CamposEspetaculo;
}

// All five joins are inner, so an event missing any looked-up row does not appear in the listing.
// Clubs come from the same table twice, under the aliases cdm and cdv, renamed to the mandante and
// visitante columns. The query selects no amount columns.
QString TEspetaculoDesportivo::SQLListarDados() const {
    return QStringLiteral(
        "SELECT ed.id_contacloud, ed.id_contribuinte, ed.id_estabelecimento, "
        "ed.id_espetaculo_desportivo, ed.des_espetaculo_desportivo, "
        "ed.mod_espetaculo_desportivo, ed.id_tipo_competicao_desportiva, "
        "tc.des_tipo_competicao_desportiva, ed.id_categ_evento_desportivo, "
        "ced.des_categ_evento_desportivo, ed.id_clube_desportivo_mandante, "
        "cdm.des_clube_desportivo AS des_clube_desportivo_mandante, "
        "ed.id_clube_desportivo_visitante, cdv.des_clube_desportivo AS "
        "des_clube_desportivo_visitante, ed.id_praca_desportiva, pd.des_praca_desportiva, "
        "ed.dta_espetaculo FROM tb_espetaculo_desportivo ed INNER JOIN "
        "tb_tipo_competicao_desportiva tc ON tc.id_tipo_competicao_desportiva = "
        "ed.id_tipo_competicao_desportiva INNER JOIN tb_categ_evento_desportivo ced ON "
        "ced.id_categ_evento_desportivo = ed.id_categ_evento_desportivo INNER JOIN "
        "tb_clube_desportivo cdm ON cdm.id_contacloud = ed.id_contacloud AND cdm.id_contribuinte "
        "= ed.id_contribuinte AND cdm.id_clube_desportivo = id_clube_desportivo_mandante INNER "
        "JOIN tb_clube_desportivo cdv ON cdv.id_contacloud = ed.id_contacloud AND "
        "cdv.id_contribuinte = ed.id_contribuinte AND cdv.id_clube_desportivo = "
        "id_clube_desportivo_visitante INNER JOIN tb_praca_desportiva pd ON pd.id_contacloud = "
        "ed.id_contacloud AND pd.id_contribuinte = ed.id_contribuinte AND "
        "pd.id_praca_desportiva = ed.id_praca_desportiva WHERE ed.id_contacloud = :IDCONTACLOUD "
        "AND ed.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

void TEspetaculoDesportivo::EfetuarPreValidacao(TDataSet& DataSet,
                                                TTipoOperacao pTipoOperacao) const {
    // ExigirData runs first with the operation type; the 60-day bound below applies only when the
    // field holds a valid date.
    ExigirData(DataSet, QStringLiteral("DTA_ESPETACULO"), QStringLiteral("Data do Espetáculo"),
               pTipoOperacao);
    const QDate data = DataCampo(DataSet, QStringLiteral("DTA_ESPETACULO"));
    // This is the same bound as the fiscal document uses: the date at midnight is compared with
    // now plus 60 days, so day 60 passes and day 61 is rejected.
    if (data.isValid() && QDateTime(data, QTime(0, 0)) > QDateTime::currentDateTime().addDays(60)) {
        throw EValidacao(QStringLiteral("Data do Espetáculo inválida\r\rÉ permitido data até 60 "
                                        "dias a partir da data corrente."));
    }
    // What the listing joins and the event needs; a deletion passes, so that an incomplete row
    // stored earlier can still go.
    if (pTipoOperacao != toExclusao) {
        // The pairs are checked in this order, so the first empty field decides which message the
        // user sees. The texts hold accented characters, which is why they are read with
        // QString::fromUtf8 below.
        const std::pair<const char*, const char*> obrigatorios[] = {
            {"ID_ESTABELECIMENTO", "\"Estabelecimento\" é obrigatório."},
            {"ID_TIPO_COMPETICAO_DESPORTIVA", "\"Tipo Competição\" é obrigatório."},
            {"ID_CATEG_EVENTO_DESPORTIVO", "\"Categoria\" é obrigatória."},
            {"ID_CLUBE_DESPORTIVO_MANDANTE", "\"Clube Mandante\" é obrigatório."},
            {"ID_CLUBE_DESPORTIVO_VISITANTE", "\"Clube Visitante\" é obrigatório."},
            {"ID_PRACA_DESPORTIVA", "\"Praça Desportiva\" é obrigatória."},
        };
        for (const auto& [campo, mensagem] : obrigatorios) {
            // A field counts as missing when its text is empty.
            if (TextoCampo(DataSet, QString::fromLatin1(campo)).isEmpty()) {
                throw EValidacao(QString::fromUtf8(mensagem));
            }
        }
    }
    // The nine amounts reach ZerarNulos only after every check has passed, so a rejected row
    // leaves here without this step having run on it.
    ZerarNulos(DataSet, {"VLR_DEST_MANDANTE", "VLR_DEST_VISITANTE", "VLR_RECEITA_TOTAL", "VLR_CP",
                         "VLR_RET_PARC", "VLR_TOT_INGRESSO_VEN", "VLR_TOT_INGRESSO_DEV",
                         "VLR_TOT_OUTRAS_RECTAS", "VLR_CP_SUSP_TOTAL"});
}

// New event keys come from SEQ_ESPETACULO_DESPORTIVO.
qint64 TEspetaculoDesportivo::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_ESPETACULO_DESPORTIVO"));
}

// Both combo queries alias their columns to codigo and descricao, the same shape that
// SQLComboTipoTomadoPrestado returns. Neither one filters by account or contributor, unlike the
// club and venue joins of the listing.
QString TEspetaculoDesportivo::SQLComboTipoCompeticao() {
    return QStringLiteral("SELECT id_tipo_competicao_desportiva AS codigo, "
                          "des_tipo_competicao_desportiva AS descricao FROM "
                          "tb_tipo_competicao_desportiva");
}

QString TEspetaculoDesportivo::SQLComboCategoriaEvento() {
    return QStringLiteral("SELECT id_categ_evento_desportivo AS codigo, "
                          "des_categ_evento_desportivo AS descricao FROM "
                          "tb_categ_evento_desportivo");
}

// The fifth argument names the sequence for ID_ESPETACULO_DESPORTIVO_PROC, and the master fields
// match the event's four key columns.
TEspetaculoDesportivoProc::TEspetaculoDesportivoProc(TDM_Dados& ConexaoServidor)
    : TVinculoProcesso(ConexaoServidor, QStringLiteral("TB_ESPETACULO_DESPORTIVO_PROC"),
                       CamposProcesso,
                       QStringLiteral("ID_CONTACLOUD;ID_CONTRIBUINTE;ID_ESTABELECIMENTO;"
                                      "ID_ESPETACULO_DESPORTIVO"),
                       QStringLiteral("SEQ_ESPETACULO_DESPORTIVO_PROC")) {}

// A link lists only with its process and suspension (and the event names both).
void TEspetaculoDesportivoProc::EfetuarPreValidacao(TDataSet& DataSet,
                                                    TTipoOperacao pTipoOperacao) const {
    if (pTipoOperacao != toExclusao) {
        // The process is checked before the suspension, so a row lacking both reports the process.
        if (TextoCampo(DataSet, QStringLiteral("ID_PROC_ADM_JUD")).isEmpty()) {
            throw EValidacao(QStringLiteral("\"Processo\" é obrigatório."));
        }
        if (TextoCampo(DataSet, QStringLiteral("ID_INFO_SUSP")).isEmpty()) {
            throw EValidacao(QStringLiteral("\"Suspensão\" é obrigatória."));
        }
    }
    // The base check runs last with the operation type unchanged, so its own rules apply on
    // deletion too.
    TVinculoProcesso::EfetuarPreValidacao(DataSet, pTipoOperacao);
}
