/*
 * Keeps the contributor's administrative and judicial processes as a top-level register scoped by
 * the login parameters. Pre-validation checks, in order, the validity period, the number's length
 * by process kind, the judicial location fields and the authorship. Last, it checks that at least
 * one suspension entry exists, counted from an active TB_INFO_SUSP detail of the form when there
 * is one, else from the database. DesvincularForaDoPeriodo hands this process's period to
 * DesvinculaProcesso, and SQLComboProcesso lists the processes for choice lists.
 */
#include "U_ProcessoAdmJud.h"

#include "U_Banco.h"
#include "U_DMDados.h"
#include "U_DesvinculaProcesso.h"

namespace {

using C = TColuna;
// The authority's tables tpProc and indAutoria (tb_tipo_processo, tb_ind_aut_judicial).
constexpr TOpcaoCodigo TiposProcesso[] = {{"1", "Administrativo"}, {"2", "Judicial"}};
// Autorias supplies the options of IND_AUT_ACAO_JUD, as TiposProcesso does for TIPO_PROCESSO.
constexpr TOpcaoCodigo Autorias[] = {{"1", "Próprio contribuinte"},
                                     {"2", "Terceiro (outra entidade, empresa ou pessoa física)"}};
// UF_SECAO_JUDICIARIA stores the state's IBGE number and COD_MUNICIPIO the municipality code, both
// hidden. COD_UF and DES_MUNICIPIO are only shown and are filled by the listing's joins.
constexpr TColuna Campos[] = {
    {"ID_CONTACLOUD", C::Inteiro, C::Chave | C::Oculta, "ID Conta"},
    {"ID_CONTRIBUINTE", C::Inteiro, C::Chave | C::Oculta, "ID Contribuinte"},
    {"ID_PROC_ADM_JUD", C::Inteiro, C::Chave | C::Sequencial, "Código", 8},
    {"TIPO_PROCESSO", C::Inteiro, C::Nenhum, "Tipo", 14, nullptr, nullptr, TiposProcesso},
    {"NUM_PROCESSO", C::Texto, C::Nenhum, "Número", 21},
    {"DESC_PROC_ADM_JUD", C::Texto, C::Nenhum, "Descrição", 100},
    {"PER_INICIAL", C::Data, C::Nenhum, "Ini Validade", 10},
    {"PER_FINAL", C::Data, C::Nenhum, "Fim Validade", 10},
    {"IND_AUT_ACAO_JUD", C::Inteiro, C::Nenhum, "Autoria Ação Judicial", 21, nullptr, nullptr,
     Autorias},
    {"UF_SECAO_JUDICIARIA", C::Inteiro, C::Oculta, "UF Seção Judic"},
    {"COD_UF", C::Texto, C::Listagem, "UF Seção Judiciária", 16},
    {"COD_MUNICIPIO", C::Texto, C::Oculta, "Cód Município"},
    {"DES_MUNICIPIO", C::Texto, C::Listagem, "Município", 30},
    {"ID_VARA", C::Texto, C::Nenhum, "Cód Identif Vara", 16},
};

} // namespace

TProcessoAdmJud::TProcessoAdmJud(TDM_Dados& ConexaoServidor) : TClasseNegocio(ConexaoServidor) {
    FNomeTabela = QStringLiteral("TB_PROC_ADM_JUD");
}

std::span<const TColuna> TProcessoAdmJud::Colunas() const {
    return Campos;
}

// The LEFT JOINs keep a process listed when its state or municipality is empty, which an
// administrative process may leave them.
QString TProcessoAdmJud::SQLListarDados() const {
    // Only the logged contributor's processes, also for administrators.
    return QStringLiteral(
        "SELECT c.id_contacloud, c.id_contribuinte, c.id_proc_adm_jud, "
        "c.tipo_processo, c.num_processo, c.desc_proc_adm_jud, c.per_inicial, c.per_final, "
        "c.ind_aut_acao_jud, c.uf_secao_judiciaria, u.cod_uf, c.cod_municipio, "
        "m.des_municipio, c.id_vara FROM tb_proc_adm_jud c LEFT JOIN tb_uf u ON u.cod_uf_ibge = "
        "c.uf_secao_judiciaria LEFT JOIN tb_municipio m ON m.cod_municipio = c.cod_municipio "
        "WHERE c.id_contacloud = :IDCONTACLOUD AND c.id_contribuinte = :IDCONTRIBUINTELOGADO");
}

namespace {

// The suspensions the process will have once saved: those of the form's suspension list when
// it is linked to the row (pending changes included), else those stored.
qint64 QuantidadeSuspensoes(TDM_Dados& Dados, const TDataSet& Processo) {
    // Takes the first active detail whose UpdatingTable is TB_INFO_SUSP, compared ignoring case,
    // and uses its RecordCount even when that is zero.
    for (const TDataSet* Detalhe : Processo.Detalhes()) {
        if (Detalhe->UpdatingTable().compare(QLatin1String("TB_INFO_SUSP"), Qt::CaseInsensitive) ==
                0 &&
            Detalhe->Active()) {
            return Detalhe->RecordCount();
        }
    }
    // Without such a detail, this counts the stored rows by the process key. For a process not yet
    // stored, the count is 0.
    return Banco::Valor(Dados.OS_DBSERVER(),
                        QStringLiteral("select count(*) from tb_info_susp s "
                                       " where s.id_contacloud = ? and s.id_contribuinte = ? "
                                       "   and s.id_proc_adm_jud = ?"),
                        {Processo.Value(QStringLiteral("ID_CONTACLOUD")),
                         Processo.Value(QStringLiteral("ID_CONTRIBUINTE")),
                         Processo.Value(QStringLiteral("ID_PROC_ADM_JUD"))})
        .toLongLong();
}

} // namespace

void TProcessoAdmJud::EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const {
    // The period and number checks run for deletions too; only the authorship and suspension
    // checks skip them.
    const QDate inicio = DataCampo(DataSet, QStringLiteral("PER_INICIAL"));
    if (!inicio.isValid()) {
        throw EValidacao(QStringLiteral("\"Início da Validade\" é obrigatório."));
    }
    const QDate fim = DataCampo(DataSet, QStringLiteral("PER_FINAL"));
    // PER_FINAL may be empty, and an end equal to the start is accepted.
    if (fim.isValid() && fim < inicio) {
        throw EValidacao(QStringLiteral("Período informado inválido."));
    }
    const QString tipo = TextoCampo(DataSet, QStringLiteral("TIPO_PROCESSO"));
    const qsizetype tamanho = TextoCampo(DataSet, QStringLiteral("NUM_PROCESSO")).size();
    // The length counts the characters of the text. Kind "1" (administrative) takes 17 or 21, so
    // 18 is refused. Kind "2" (judicial) takes exactly 20. Any other kind skips the length check.
    if (tipo == QStringLiteral("1") && tamanho != 17 && tamanho != 21) {
        throw EValidacao(QStringLiteral("Número de Processo: Para o tipo de processo selecionado "
                                        "deve possuir 17 ou 21 algarismos."));
    }
    if (tipo == QStringLiteral("2")) {
        if (tamanho != 20) {
            throw EValidacao(QStringLiteral("Número de Processo: Para o tipo de processo "
                                            "selecionado deve possuir 20 algarismos."));
        }
        const std::pair<const char*, const char*> obrigatorios[] = {
            {"UF_SECAO_JUDICIARIA", "\"Código da UF\" é obrigatório para Processos Judiciais."},
            {"COD_MUNICIPIO", "\"Código do Município\" é obrigatório para Processos Judiciais."},
            {"ID_VARA",
             "\"Cód. de Identificação da Vara\" é obrigatório para Processos Judiciais."},
        };
        // Fields are checked in the listed order, so the first null one is reported. The messages
        // hold accented text and are decoded as UTF-8.
        for (const auto& [campo, mensagem] : obrigatorios) {
            if (DataSet.Value(QString::fromLatin1(campo)).isNull()) {
                throw EValidacao(QString::fromUtf8(mensagem));
            }
        }
    }
    // The event requires the authorship of every process, administrative ones included.
    if (pTipoOperacao != toExclusao && DataSet.Value(QStringLiteral("IND_AUT_ACAO_JUD")).isNull()) {
        throw EValidacao(
            QStringLiteral("\"Autoria da Ação Judicial\" é obrigatório: indique se o "
                           "processo é do próprio contribuinte ou de outra entidade."));
    }
    // R-1070 requires at least one suspension; a deletion takes them along.
    if (pTipoOperacao != toExclusao && QuantidadeSuspensoes(Conexao(), DataSet) == 0) {
        throw EValidacao(QStringLiteral("Informe ao menos uma Informação de Suspensão do "
                                        "processo (aba \"Informações de Suspensão\")."));
    }
}

qint64 TProcessoAdmJud::PegarProximoSequencial() const {
    return ProximoValor(QStringLiteral("SEQ_PROC_ADM_JUD"));
}

// Reads the period from the row as given. DesvinculaProcesso receives the account, the
// contributor, the start, the end and this process's ID, each ID converted with toInt.
void TProcessoAdmJud::DesvincularForaDoPeriodo(const TDataSet& Processo) const {
    const QDate inicio = DataCampo(Processo, QStringLiteral("PER_INICIAL"));
    QDate fim = DataCampo(Processo, QStringLiteral("PER_FINAL"));
    // An open-ended process is treated as running until 60 days after today.
    if (!fim.isValid()) {
        fim = QDate::currentDate().addDays(60);
    }
    // Only the links of this process: those of the contributor's other processes keep their
    // own periods.
    DesvinculaProcesso(Conexao(), Processo.Value(QStringLiteral("ID_CONTACLOUD")).toInt(),
                       Processo.Value(QStringLiteral("ID_CONTRIBUINTE")).toInt(), inicio, fim,
                       Processo.Value(QStringLiteral("ID_PROC_ADM_JUD")).toInt());
}

// Lists the logged contributor's processes, with codigo as the key and descricao as "number -
// description".
TComandoSQL TProcessoAdmJud::SQLComboProcesso(const QDate& /*DataEvento*/) {
    return {QStringLiteral("SELECT p.id_proc_adm_jud AS codigo, p.num_processo || ' - ' || "
                           "p.desc_proc_adm_jud AS descricao FROM tb_proc_adm_jud p WHERE "
                           "p.id_contacloud = :IDCONTACLOUD AND p.id_contribuinte  = "
                           ":IDCONTRIBUINTELOGADO"),
            ParametrosLogin()};
}
