#include "U_ReinfIntegracaoPeriodico.h"

#include "U_Decimal.h"
#include "U_ReinfIntegracaoBase.h"

#include <algorithm>
#include <cmath>

namespace ReinfPeriodico {

void EscreverRetificacao(TTX2& TX2, const QVariant& NumReciboAnterior) {
    const QString Recibo = NumReciboAnterior.isNull() ? QString() : NumReciboAnterior.toString();
    if (Recibo.trimmed().isEmpty()) {
        TX2.Campo(QStringLiteral("indRetif_4"), QStringLiteral("1"));
        return;
    }
    TX2.Campo(QStringLiteral("indRetif_4"), QStringLiteral("2"));
    TX2.Campo(QStringLiteral("nrRecibo_5"), Recibo);
}

QString RaizInscricao(const QVariant& NumInscricao) {
    return InscricaoTX2(NumInscricao);
}

TTX2 AbrirEvento(const TReinfIntegracaoBase& Gerador, TDataSet& Dados, const TDataSet& Controle) {
    Dados.First();
    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR") + Gerador.CodigoEvento());
    TX2.Campo(QStringLiteral("tpAmb_7"), Gerador.tpAmbiente());
    TX2.Campo(QStringLiteral("procEmi_8"), Gerador.procEmissao());
    TX2.Campo(QStringLiteral("verProc_9"), Gerador.verProc());
    TX2.Campo(QStringLiteral("tpInsc_11"), Dados.Value(QStringLiteral("TIPO_INSCRICAO")));
    TX2.Campo(QStringLiteral("nrInsc_12"),
              RaizInscricao(Dados.Value(QStringLiteral("NUM_INSCRICAO"))));
    EscreverRetificacao(TX2, Controle.Value(QStringLiteral("NUM_RECIBO_ANTERIOR")));
    return TX2;
}

namespace Servicos {

namespace {

QString Flag(bool Prestados) {
    return Prestados ? QStringLiteral("'P'") : QStringLiteral("'T'");
}

// The event's key, from the log row: the establishment and the counterpart (participant P) of
// the document D.
const QString FiltroChave = QStringLiteral("    AND D.ID_ESTABELECIMENTO = :ID_ESTABELECIMENTO "
                                           "    AND P.TIPO_INSCRICAO = :TP_INSC_CONTRAPARTE "
                                           "    AND P.NUM_INSCRICAO = :NR_INSC_CONTRAPARTE ");

const QString JuncaoContraparte = QStringLiteral("  INNER JOIN TB_PARTICIPANTE P "
                                                 "     ON P.ID_CONTACLOUD = D.ID_CONTACLOUD "
                                                 "    AND P.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                                                 "    AND P.ID_PARTICIPANTE = D.ID_PARTICIPANTE ");

// The event's documents: the period's documents of the flag and key, with the contributor and
// the establishment.
QString DocumentosDoPeriodo(bool Prestados) {
    return QStringLiteral("   FROM TB_DOCTO_FISCAL_CAB D "
                          "  INNER JOIN TB_CONTRIBUINTE C "
                          "     ON C.ID_CONTACLOUD = D.ID_CONTACLOUD AND C.ID_CONTRIBUINTE = "
                          "D.ID_CONTRIBUINTE "
                          "  INNER JOIN TB_CONTRIBUINTE E "
                          "     ON E.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "    AND E.ID_CONTRIBUINTE = D.ID_ESTABELECIMENTO ") +
           JuncaoContraparte +
           QStringLiteral("  WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                          "    AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                          "    AND D.FLG_TOMADO_PRESTADO = ") +
           Flag(Prestados) +
           QStringLiteral(
               "    AND D.DTA_EMISSAO >= :PERIODO_INICIO AND D.DTA_EMISSAO < :PERIODO_FIM ") +
           FiltroChave;
}

} // namespace

QString SQLDadosRegistro(bool Prestados) {
    const QString Contraparte =
        Prestados ? QStringLiteral("CNPJ_TOMADOR") : QStringLiteral("CNPJ_PRESTADOR");
    const QString TipoParticipante =
        Prestados ? QStringLiteral("        AUX.TIPO_INSCPARTICIPANTE, ") : QString();
    // Ordered so that "the first row" is the same on both engines.
    return QStringLiteral("SELECT AUX.TIPO_INSCRICAO, "
                          "       AUX.NUM_INSCRICAO, "
                          "       AUX.TIPO_INSCEST, "
                          "       AUX.NUM_INSCEST, "
                          "       AUX.PERIODO_APURACAO, "
                          "       AUX.IND_OBRG_ESCRIT, "
                          "       AUX.") +
           Contraparte + QStringLiteral(", ") + TipoParticipante +
           QStringLiteral("       AUX.IND_OBRA, "
                          "       (SELECT SUM(D.VLR_BRUTO) ") +
           DocumentosDoPeriodo(Prestados) +
           QStringLiteral(") AS VLR_TOTALBRUTO, "
                          "       SUM(AUX.VLR_ITEM)          AS VLR_TOTALBASERET, "
                          "       SUM(AUX.VLR_TOTALRETPRINC) AS VLR_TOTALRETPRINC, "
                          "       SUM(AUX.VLR_ADICIONAL)     AS VLR_ADICIONAL, "
                          "       SUM(AUX.VLR_N_RET_PRINC)   AS VLR_N_RET_PRINC, "
                          "       SUM(AUX.VLR_N_RET_ADIC)    AS VLR_N_RET_ADIC, "
                          "       SUM(AUX.VLR_SERV_15)       AS VLR_SERV_15, "
                          "       SUM(AUX.VLR_SERV_20)       AS VLR_SERV_20, "
                          "       SUM(AUX.VLR_SERV_25)       AS VLR_SERV_25 "
                          "  FROM (SELECT C.TIPO_INSCRICAO, "
                          "               TO_CHAR(D.DTA_EMISSAO,'YYYY-MM') AS PERIODO_APURACAO, "
                          "               C.NUM_INSCRICAO, "
                          "               E.TIPO_INSCRICAO AS TIPO_INSCEST, "
                          "               E.NUM_INSCRICAO AS NUM_INSCEST, "
                          "               E.IND_OBRG_ESCRIT, "
                          "               E.IND_OBRA, "
                          "               P.NUM_INSCRICAO AS ") +
           Contraparte +
           QStringLiteral(", "
                          "               P.TIPO_INSCRICAO AS TIPO_INSCPARTICIPANTE, "
                          "               DET.ID_PRODUTO_SERVICO, "
                          "               DET.VLR_ITEM, "
                          "               (NVL(DET.VLR_RETENCAO,0)-NVL(DET.VLR_RET_SUB,0)) "
                          "                   AS VLR_TOTALRETPRINC, "
                          "               DET.VLR_N_RET_PRINC, "
                          "               DET.VLR_RET_SUB, "
                          "               DET.VLR_SERV_15, "
                          "               DET.VLR_SERV_20, "
                          "               DET.VLR_SERV_25, "
                          "               DET.VLR_ADICIONAL, "
                          "               DET.VLR_N_RET_ADIC "
                          "          FROM TB_DOCTO_FISCAL_CAB D "
                          "         INNER JOIN TB_DOCTO_FISCAL_DET DET "
                          "            ON DET.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND DET.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                          "           AND DET.ID_DOCTO_FISCAL_CAB = D.ID_DOCTO_FISCAL_CAB "
                          "         INNER JOIN TB_CONTRIBUINTE C "
                          "            ON C.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND C.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                          "         INNER JOIN TB_CONTRIBUINTE E "
                          "            ON E.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND E.ID_CONTRIBUINTE = D.ID_ESTABELECIMENTO "
                          "         INNER JOIN TB_PARTICIPANTE P "
                          "            ON P.ID_CONTACLOUD = D.ID_CONTACLOUD "
                          "           AND P.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                          "           AND P.ID_PARTICIPANTE = D.ID_PARTICIPANTE "
                          "         WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                          "           AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                          "           AND D.FLG_TOMADO_PRESTADO = ") +
           Flag(Prestados) +
           QStringLiteral("           AND D.DTA_EMISSAO >= :PERIODO_INICIO AND D.DTA_EMISSAO < "
                          ":PERIODO_FIM ") +
           FiltroChave +
           QStringLiteral(") AUX "
                          " GROUP BY AUX.TIPO_INSCRICAO, AUX.NUM_INSCRICAO, AUX.TIPO_INSCEST, "
                          "          AUX.NUM_INSCEST, AUX.PERIODO_APURACAO, AUX.IND_OBRG_ESCRIT, "
                          "          AUX.") +
           Contraparte + QStringLiteral(", ") + TipoParticipante +
           QStringLiteral("AUX.IND_OBRA "
                          " ORDER BY AUX.NUM_INSCEST, AUX.") +
           Contraparte + QStringLiteral(", ") + TipoParticipante + QStringLiteral("AUX.IND_OBRA ");
}

namespace {

// Document blocks, then main- and additional-retention process blocks of the event's
// documents.
void EscreverBlocos(TTX2& TX2, const TAbrirConsulta& AbrirConsulta, bool Prestados,
                    int IdContaCloud, int IdContribuinte, const TDataSet& Controle) {
    const TLimitesPeriodo Periodo =
        LimitesPeriodo(Controle.Value(QStringLiteral("DTA_APURACAO_DOC")));
    QVariantMap Parametros{{QStringLiteral("ID_CONTACLOUD"), IdContaCloud},
                           {QStringLiteral("ID_CONTRIBUINTE"), IdContribuinte},
                           {QStringLiteral("PERIODO_INICIO"), Periodo.Inicio},
                           {QStringLiteral("PERIODO_FIM"), Periodo.Fim}};
    for (const char* Chave : {"ID_ESTABELECIMENTO", "TP_INSC_CONTRAPARTE", "NR_INSC_CONTRAPARTE"}) {
        Parametros.insert(QLatin1String(Chave), Controle.Value(QLatin1String(Chave)));
    }

    const auto Documentos = AbrirConsulta(
        QStringLiteral("SELECT D.ID_DOCTO_FISCAL_CAB, "
                       "       C.TIPO_INSCRICAO, C.NUM_INSCRICAO, "
                       "       E.TIPO_INSCRICAO AS TIPO_INSCEST, E.NUM_INSCRICAO AS NUM_INSCEST, "
                       "       E.IND_OBRG_ESCRIT, "
                       "       D.SERIE, D.NUM_DOCTO_FISCAL, D.DTA_EMISSAO, D.VLR_BRUTO, D.OBS ") +
            DocumentosDoPeriodo(Prestados) +
            // Documents of one day keep the order they were entered in.
            QStringLiteral("  ORDER BY D.DTA_EMISSAO, D.ID_DOCTO_FISCAL_CAB "),
        Parametros);
    for (Documentos->First(); !Documentos->Eof(); Documentos->Next()) {
        TX2.Comando(QStringLiteral("INCLUIRNFS_28"));
        TX2.Campo(QStringLiteral("serie_29"), Documentos->Value(QStringLiteral("SERIE")));
        TX2.Campo(QStringLiteral("numDocto_30"),
                  Documentos->Value(QStringLiteral("NUM_DOCTO_FISCAL")));
        TX2.Campo(QStringLiteral("dtEmissaoNF_31"),
                  FormatarDataTX2(Documentos->Value(QStringLiteral("DTA_EMISSAO"))));
        TX2.Campo(QStringLiteral("vlrBruto_32"),
                  FormatarValorTX2(Documentos->Value(QStringLiteral("VLR_BRUTO"))));
        TX2.Campo(QStringLiteral("obs_33"), Documentos->Value(QStringLiteral("OBS")));

        const auto Itens = AbrirConsulta(
            QStringLiteral(
                "SELECT DET.ID_PRODUTO_SERVICO, T6.COD_TIPO_SERVICO, T6.DES_TIPO_SERVICO, "
                "       DET.VLR_ITEM, DET.VLR_RETENCAO, DET.VLR_N_RET_PRINC, DET.VLR_RET_SUB, "
                "       DET.VLR_SERV_15, DET.VLR_SERV_20, DET.VLR_SERV_25, "
                "       DET.VLR_ADICIONAL, DET.VLR_N_RET_ADIC "
                "  FROM TB_DOCTO_FISCAL_CAB D "
                " INNER JOIN TB_DOCTO_FISCAL_DET DET "
                "    ON DET.ID_CONTACLOUD = D.ID_CONTACLOUD "
                "   AND DET.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                "   AND DET.ID_DOCTO_FISCAL_CAB = D.ID_DOCTO_FISCAL_CAB "
                " INNER JOIN TB_PRODUTO_SERVICO PS "
                "    ON PS.ID_CONTACLOUD = DET.ID_CONTACLOUD "
                "   AND PS.ID_CONTRIBUINTE = DET.ID_CONTRIBUINTE "
                "   AND PS.ID_PRODUTO_SERVICO = DET.ID_PRODUTO_SERVICO "
                "  LEFT JOIN TB_TABELA6 T6 ON T6.COD_TIPO_SERVICO = PS.COD_TIPO_SERVICO "
                " WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                "   AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                "   AND D.FLG_TOMADO_PRESTADO = ") +
                Flag(Prestados) +
                // Nulls last on both engines, as the original database sorted them.
                QStringLiteral("    and D.ID_DOCTO_FISCAL_CAB = :ID_DOCTO_FISCAL_CAB "
                               "   order by case when T6.COD_TIPO_SERVICO is null then 1 else 0 "
                               "end, T6.COD_TIPO_SERVICO, DET.ID_DOCTO_FISCAL_DET "),
            {{QStringLiteral("ID_CONTACLOUD"), IdContaCloud},
             {QStringLiteral("ID_CONTRIBUINTE"), IdContribuinte},
             {QStringLiteral("ID_DOCTO_FISCAL_CAB"),
              Documentos->Value(QStringLiteral("ID_DOCTO_FISCAL_CAB"))}});
        for (Itens->First(); !Itens->Eof(); Itens->Next()) {
            const auto Valor = [&](const char* Coluna) {
                return FormatarValorTX2(Itens->Value(QLatin1String(Coluna)));
            };
            TX2.Comando(QStringLiteral("INCLUIRINFOTPSERV_34"));
            TX2.Campo(QStringLiteral("tpServico_35"),
                      Itens->Value(QStringLiteral("COD_TIPO_SERVICO")));
            TX2.Campo(QStringLiteral("vlrBaseRet_40"), Valor("VLR_ITEM"));
            TX2.Campo(QStringLiteral("vlrRetencao_41"), Valor("VLR_RETENCAO"));
            TX2.Campo(QStringLiteral("vlrRetSub_42"), Valor("VLR_RET_SUB"));
            TX2.Campo(QStringLiteral("vlrNRetPrinc_43"), Valor("VLR_N_RET_PRINC"));
            TX2.Campo(QStringLiteral("vlrServicos15_44"), Valor("VLR_SERV_15"));
            TX2.Campo(QStringLiteral("vlrServicos20_45"), Valor("VLR_SERV_20"));
            TX2.Campo(QStringLiteral("vlrServicos25_46"), Valor("VLR_SERV_25"));
            TX2.Campo(QStringLiteral("vlrAdicional_47"), Valor("VLR_ADICIONAL"));
            TX2.Campo(QStringLiteral("vlrNRetAdic_48"), Valor("VLR_N_RET_ADIC"));
            TX2.Comando(QStringLiteral("SALVARINFOTPSERV_34"));
        }
        TX2.Comando(QStringLiteral("SALVARNFS_28"));
    }

    const auto Processos = AbrirConsulta(
        QStringLiteral(" SELECT PROC.TIPO_PROCESSO, "
                       "        PROC.NUM_PROCESSO, "
                       "        DP.ID_INFO_SUSP, "
                       "        SUM(NVL(DP.VLR_RETENCAO, 0.00)) AS VLR_RETENCAO, "
                       "        SUM(NVL(DP.VLR_ADICIONAL, 0.00)) AS VLR_ADICIONAL "
                       "   FROM TB_DOCTO_FISCAL_CAB D "
                       "  INNER JOIN TB_DOCTO_FISCAL_PROC DP "
                       "     ON DP.ID_CONTACLOUD = D.ID_CONTACLOUD "
                       "    AND DP.ID_CONTRIBUINTE = D.ID_CONTRIBUINTE "
                       "    AND DP.ID_DOCTO_FISCAL_CAB = D.ID_DOCTO_FISCAL_CAB "
                       "  INNER JOIN TB_PROC_ADM_JUD PROC "
                       "     ON PROC.ID_CONTACLOUD = DP.ID_CONTACLOUD "
                       "    AND PROC.ID_CONTRIBUINTE = DP.ID_CONTRIBUINTE "
                       "    AND PROC.ID_PROC_ADM_JUD = DP.ID_PROC_ADM_JUD ") +
            JuncaoContraparte +
            QStringLiteral("  WHERE D.ID_CONTACLOUD = :ID_CONTACLOUD "
                           "    AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE "
                           "    AND D.FLG_TOMADO_PRESTADO = ") +
            Flag(Prestados) +
            QStringLiteral(
                "    AND D.DTA_EMISSAO >= :PERIODO_INICIO AND D.DTA_EMISSAO < :PERIODO_FIM ") +
            FiltroChave +
            QStringLiteral("  GROUP BY PROC.TIPO_PROCESSO, PROC.NUM_PROCESSO, DP.ID_INFO_SUSP "
                           "  ORDER BY DP.ID_INFO_SUSP, PROC.NUM_PROCESSO, PROC.TIPO_PROCESSO "),
        Parametros);
    for (Processos->First(); !Processos->Eof(); Processos->Next()) {
        TX2.Comando(QStringLiteral("INCLUIRINFOPROCRETPR_49"));
        TX2.Campo(QStringLiteral("tpProcRetPrinc_50"),
                  Processos->Value(QStringLiteral("TIPO_PROCESSO")));
        TX2.Campo(QStringLiteral("nrProcRetPrinc_51"),
                  Processos->Value(QStringLiteral("NUM_PROCESSO")));
        TX2.Campo(QStringLiteral("codSuspPrinc_52"),
                  Processos->Value(QStringLiteral("ID_INFO_SUSP")));
        TX2.Campo(QStringLiteral("valorPrinc_53"),
                  FormatarValorTX2(Processos->Value(QStringLiteral("VLR_RETENCAO"))));
        TX2.Comando(QStringLiteral("SALVARINFOPROCRETPR_49"));
    }
    for (Processos->First(); !Processos->Eof(); Processos->Next()) {
        TX2.Comando(QStringLiteral("INCLUIRINFOPROCRETAD_54"));
        TX2.Campo(QStringLiteral("tpProcRetAdic_55"),
                  Processos->Value(QStringLiteral("TIPO_PROCESSO")));
        TX2.Campo(QStringLiteral("nrProcRetAdic_56"),
                  Processos->Value(QStringLiteral("NUM_PROCESSO")));
        TX2.Campo(QStringLiteral("codSuspAdic_57"),
                  Processos->Value(QStringLiteral("ID_INFO_SUSP")));
        TX2.Campo(QStringLiteral("valorAdic_58"),
                  FormatarValorTX2(Processos->Value(QStringLiteral("VLR_ADICIONAL"))));
        TX2.Comando(QStringLiteral("SALVARINFOPROCRETAD_54"));
    }
}

} // namespace

QString GerarTX2(const TReinfIntegracaoBase& Gerador, TDataSet& Dados, const TDataSet& Controle,
                 const TAbrirConsulta& AbrirConsulta, bool Prestados) {
    TTX2 TX2 = AbrirEvento(Gerador, Dados, Controle);
    const auto Valor = [&](const char* Coluna) { return Dados.Value(QLatin1String(Coluna)); };
    TX2.Campo(QStringLiteral("perApur_6"), Valor("PERIODO_APURACAO"));
    TX2.Campo(QStringLiteral("tpInscEstab_15"), Valor("TIPO_INSCEST"));
    TX2.Campo(QStringLiteral("nrInscEstab_16"), Valor("NUM_INSCEST"));
    // The provider's counterpart is one field longer: the fields after it are numbered one up.
    int Numero = 20;
    if (Prestados) {
        TX2.Campo(QStringLiteral("indObra_20"), Valor("IND_OBRA"));
        TX2.Campo(QStringLiteral("tpInscTomador_18"), Valor("TIPO_INSCPARTICIPANTE"));
        TX2.Campo(QStringLiteral("nrInscTomador_19"), Valor("CNPJ_TOMADOR"));
        ++Numero;
    } else {
        TX2.Campo(QStringLiteral("indObra_17"), Valor("IND_OBRA"));
        TX2.Campo(QStringLiteral("cnpjPrestador_19"), Valor("CNPJ_PRESTADOR"));
    }
    const std::pair<const char*, const char*> Totais[] = {
        {"vlrTotalBruto", "VLR_TOTALBRUTO"},       {"vlrTotalBaseRet", "VLR_TOTALBASERET"},
        {"vlrTotalRetPrinc", "VLR_TOTALRETPRINC"}, {"vlrTotalRetAdic", "VLR_ADICIONAL"},
        {"vlrTotalNRetPrinc", "VLR_N_RET_PRINC"},  {"vlrTotalNRetAdic", "VLR_N_RET_ADIC"}};
    for (const auto& [Campo, Coluna] : Totais) {
        TX2.Campo(QLatin1String(Campo) + QLatin1Char('_') + QString::number(Numero++),
                  FormatarValorTX2(Valor(Coluna)));
    }
    if (!Prestados) {
        TX2.Campo(QStringLiteral("indCPRB_27"), QStringLiteral("0"));
    }
    EscreverBlocos(TX2, AbrirConsulta, Prestados, Gerador.IdContaCloud(), Gerador.IdContribuinte(),
                   Controle);
    TX2.Fim(Prestados ? QStringLiteral("SALVARR2020") : QStringLiteral("SALVARR2010"));
    return TX2.Texto();
}

} // namespace Servicos

namespace Estabelecimentos {

QString SQLDadosRegistro(const QString& Somas, const QString& Colunas, const QString& Tabela,
                         const QString& Data) {
    return QStringLiteral("select aux.tipo_inscricao, aux.num_inscricao, aux.tipo_inscestab, "
                          "aux.num_inscestab, "
                          "       aux.periodo_apur, ") +
           Somas +
           QStringLiteral("  from (select c.tipo_inscricao, c.num_inscricao, "
                          "               e.tipo_inscricao as tipo_inscestab, e.num_inscricao as "
                          "num_inscestab, "
                          "               to_char(") +
           Data + QStringLiteral(", 'yyyy-mm') as periodo_apur, ") + Colunas +
           QStringLiteral("          from ") + Tabela +
           QStringLiteral(
               " r "
               "         inner join tb_contribuinte c "
               "            on c.id_contacloud = r.id_contacloud and c.id_contribuinte = "
               "r.id_contribuinte "
               "         inner join tb_contribuinte e "
               "            on e.id_contacloud = r.id_contacloud "
               "           and e.id_contribuinte = r.id_estabelecimento "
               "         where r.id_contacloud = :ID_CONTACLOUD "
               "           and r.id_contribuinte = :ID_CONTRIBUINTE "
               "           and r.id_estabelecimento = :ID_ESTABELECIMENTO "
               "           and to_char(") +
           Data +
           QStringLiteral(",'yyyy-mm') = :PERIODO) aux "
                          " group by aux.tipo_inscricao, aux.num_inscricao, aux.tipo_inscestab, "
                          "          aux.num_inscestab, aux.periodo_apur "
                          // Ordered so that "the first row" is the same on both engines.
                          " order by aux.num_inscestab ");
}

TTX2 AbrirEvento(const TReinfIntegracaoBase& Gerador, TDataSet& Dados, const TDataSet& Controle,
                 std::initializer_list<std::pair<const char*, const char*>> Totais) {
    TTX2 TX2 = ReinfPeriodico::AbrirEvento(Gerador, Dados, Controle);
    TX2.Campo(QStringLiteral("perApur_6"),
              FormatarPeriodoTX2(Controle.Value(QStringLiteral("DTA_APURACAO_DOC"))));
    TX2.Campo(QStringLiteral("tpInscEstab_15"), Dados.Value(QStringLiteral("TIPO_INSCESTAB")));
    TX2.Campo(QStringLiteral("nrInscEstab_16"), Dados.Value(QStringLiteral("NUM_INSCESTAB")));
    for (const auto& [Campo, Coluna] : Totais) {
        TX2.Campo(QLatin1String(Campo), FormatarValorTX2(Dados.Value(QLatin1String(Coluna))));
    }
    return TX2;
}

QVariantMap ParametrosDoMes(const TReinfIntegracaoBase& Gerador, const TDataSet& Dados,
                            const TDataSet& Controle) {
    return {{QStringLiteral("ID_CONTACLOUD"), Gerador.IdContaCloud()},
            {QStringLiteral("ID_CONTRIBUINTE"), Gerador.IdContribuinte()},
            {QStringLiteral("ID_ESTABELECIMENTO"),
             Controle.Value(QStringLiteral("ID_ESTABELECIMENTO"))},
            {QStringLiteral("MES"), Dados.Value(QStringLiteral("PERIODO_APUR"))}};
}

} // namespace Estabelecimentos

namespace Recursos {

namespace {

// The month of R-2030 and R-2040 rows is the one of their dta_alteracao, read back from the
// row itself so that no date has to be bound across engines.
const QString MesDoLog = QStringLiteral("(SELECT TO_CHAR(l.dta_alteracao,'YYYY-MM') "
                                        "   FROM tb_log_integracao l "
                                        "  WHERE l.id_contacloud = :ID_CONTACLOUD "
                                        "    AND l.id_contribuinte = :ID_CONTRIBUINTE "
                                        "    AND l.id_log = :ID_LOG)");

} // namespace

QString SQLDadosRegistro(int TipoRecurso) {
    return QStringLiteral(
               "SELECT TO_CHAR(det.dta_lancamento,'YYYY-MM') AS periodo_apuracao, "
               "       con.tipo_inscricao, con.num_inscricao, "
               "       est.tipo_inscricao AS tipo_inscest, est.num_inscricao AS num_inscest, "
               "       cab.num_insc_recurso, cab.vlr_tot_bruto, cab.vlr_tot_ret, cab.vlr_tot_nret, "
               "       cab.id_recurso, det.id_estabelecimento "
               "  FROM tb_recurso_cab cab "
               " INNER JOIN tb_recurso_det det "
               "    ON det.id_contacloud = cab.id_contacloud "
               "   AND det.id_contribuinte = cab.id_contribuinte "
               "   AND det.id_participante = cab.id_participante "
               "   AND det.id_recurso = cab.id_recurso "
               " INNER JOIN tb_contribuinte con "
               "    ON con.id_contacloud = det.id_contacloud "
               "   AND con.id_contribuinte = det.id_contribuinte "
               " INNER JOIN tb_contribuinte est "
               "    ON est.id_contacloud = det.id_contacloud "
               "   AND est.id_contribuinte = det.id_estabelecimento "
               " WHERE cab.id_contacloud = :ID_CONTACLOUD "
               "   AND cab.id_contribuinte = :ID_CONTRIBUINTE "
               "   AND cab.flg_tprecurso = ") +
           QString::number(TipoRecurso) +
           QStringLiteral(" AND det.id_estabelecimento = :ID_ESTABELECIMENTO "
                          " AND TO_CHAR(det.dta_lancamento,'YYYY-MM') = ") +
           MesDoLog +
           // Ordered so that "the first row" is the same on both engines.
           QStringLiteral(" ORDER BY cab.id_recurso, det.dta_lancamento ");
}

QString GerarTX2(TDataSet& Dados, const QVariant& NumReciboAnterior,
                 const TAbrirConsulta& AbrirConsulta, int TipoRecurso, int IdContaCloud,
                 int IdContribuinte, const QString& tpAmb, const QString& procEmi,
                 const QString& verProc) {
    const bool Recebidos = TipoRecurso == 1;
    const QString Evento = Recebidos ? QStringLiteral("R2030") : QStringLiteral("R2040");
    const QString Bloco =
        Recebidos ? QStringLiteral("RECURSOSREC_16") : QStringLiteral("RECURSOSREP_16");
    Dados.First();
    const auto Valor = [&](const char* Coluna) { return Dados.Value(QLatin1String(Coluna)); };

    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIR") + Evento);
    EscreverRetificacao(TX2, NumReciboAnterior);
    TX2.Campo(QStringLiteral("perApur_6"), Valor("PERIODO_APURACAO"));
    TX2.Campo(QStringLiteral("tpAmb_7"), tpAmb);
    TX2.Campo(QStringLiteral("procEmi_8"), procEmi);
    TX2.Campo(QStringLiteral("verProc_9"), verProc);
    TX2.Campo(QStringLiteral("tpInsc_11"), Valor("TIPO_INSCRICAO"));
    TX2.Campo(QStringLiteral("nrInsc_12"), RaizInscricao(Valor("NUM_INSCRICAO")));
    TX2.Campo(QStringLiteral("tpInscEstab_14"), Valor("TIPO_INSCEST"));
    TX2.Campo(QStringLiteral("nrInscEstab_15"), Valor("NUM_INSCEST"));

    // Every resource of the month at the event's establishment is a block of its own, with the
    // totals, detail lines and processes of that month.
    QVariantMap Parametros{{QStringLiteral("ID_CONTACLOUD"), IdContaCloud},
                           {QStringLiteral("ID_CONTRIBUINTE"), IdContribuinte},
                           {QStringLiteral("ID_ESTABELECIMENTO"), Valor("ID_ESTABELECIMENTO")},
                           {QStringLiteral("MES"), Valor("PERIODO_APURACAO")}};
    const QString Tipo = QString::number(TipoRecurso);
    const QString DoMes = QStringLiteral("  FROM tb_recurso_cab cab "
                                         " INNER JOIN tb_recurso_det det "
                                         "    ON det.id_contacloud = cab.id_contacloud "
                                         "   AND det.id_contribuinte = cab.id_contribuinte "
                                         "   AND det.id_participante = cab.id_participante "
                                         "   AND det.id_recurso = cab.id_recurso ");
    const QString Filtro = QStringLiteral(" WHERE cab.id_contacloud = :ID_CONTACLOUD "
                                          "   AND cab.id_contribuinte = :ID_CONTRIBUINTE "
                                          "   AND cab.flg_tprecurso = ") +
                           Tipo +
                           QStringLiteral("   AND det.id_estabelecimento = :ID_ESTABELECIMENTO "
                                          "   AND TO_CHAR(det.dta_lancamento,'YYYY-MM') = :MES ");
    const QString DoRecurso = QStringLiteral("   AND cab.id_participante = :ID_PARTICIPANTE "
                                             "   AND cab.id_recurso = :ID_RECURSO ");
    const auto Recursos = AbrirConsulta(
        QStringLiteral("SELECT cab.id_participante, cab.id_recurso, cab.num_insc_recurso, "
                       "       SUM(NVL(det.vlr_bruto, 0.00)) AS vlr_tot_bruto, "
                       "       SUM(NVL(det.vlr_retapurado, 0.00)) AS vlr_tot_ret ") +
            DoMes + Filtro +
            QStringLiteral(" GROUP BY cab.id_participante, cab.id_recurso, cab.num_insc_recurso "
                           " ORDER BY cab.id_recurso, cab.id_participante "),
        Parametros);
    for (Recursos->First(); !Recursos->Eof(); Recursos->Next()) {
        const auto DoBloco = [&](const char* Coluna) {
            return Recursos->Value(QLatin1String(Coluna));
        };
        Parametros.insert(QStringLiteral("ID_PARTICIPANTE"), DoBloco("ID_PARTICIPANTE"));
        Parametros.insert(QStringLiteral("ID_RECURSO"), DoBloco("ID_RECURSO"));
        const auto Processos = AbrirConsulta(
            QStringLiteral("SELECT proc.tipo_processo, proc.num_processo, p.id_info_susp, "
                           "       SUM(NVL(p.vlr_retencao, 0.00)) AS vlr_retencao ") +
                DoMes +
                QStringLiteral(" INNER JOIN tb_recurso_proc p "
                               "    ON p.id_contacloud = det.id_contacloud "
                               "   AND p.id_contribuinte = det.id_contribuinte "
                               "   AND p.id_participante = det.id_participante "
                               "   AND p.id_recurso = det.id_recurso "
                               "   AND p.dta_lancamento = det.dta_lancamento "
                               " INNER JOIN tb_proc_adm_jud proc "
                               "    ON proc.id_contacloud = p.id_contacloud "
                               "   AND proc.id_contribuinte = p.id_contribuinte "
                               "   AND proc.id_proc_adm_jud = p.id_proc_adm_jud ") +
                Filtro + DoRecurso +
                QStringLiteral(" GROUP BY proc.tipo_processo, proc.num_processo, p.id_info_susp"
                               " ORDER BY p.id_info_susp, proc.num_processo, proc.tipo_processo"),
            Parametros);
        // What was not withheld is what the block's processes suspended.
        TDecimal NaoRetido;
        for (Processos->First(); !Processos->Eof(); Processos->Next()) {
            NaoRetido = NaoRetido + TDecimal::De(Processos->Value(QStringLiteral("VLR_RETENCAO")));
        }
        TX2.Comando(QStringLiteral("INCLUIR") + Bloco);
        TX2.Campo(Recebidos ? QStringLiteral("cnpjOrigRecurso_17")
                            : QStringLiteral("cnpjAssocDesp_17"),
                  DoBloco("NUM_INSC_RECURSO"));
        TX2.Campo(QStringLiteral("vlrTotalRec_18"), FormatarValorTX2(DoBloco("VLR_TOT_BRUTO")));
        TX2.Campo(QStringLiteral("vlrTotalRet_19"), FormatarValorTX2(DoBloco("VLR_TOT_RET")));
        TX2.Campo(QStringLiteral("vlrTotalNRet_20"), FormatarValorTX2(NaoRetido.Texto()));

        const auto Detalhes = AbrirConsulta(
            QStringLiteral("SELECT det.cod_tprepasse, det.vlr_bruto, det.vlr_retapurado, "
                           "       det.des_recurso ") +
                DoMes + Filtro + DoRecurso + QStringLiteral(" ORDER BY det.dta_lancamento "),
            Parametros);
        for (Detalhes->First(); !Detalhes->Eof(); Detalhes->Next()) {
            TX2.Comando(QStringLiteral("INCLUIRINFORECURSO_25"));
            TX2.Campo(QStringLiteral("tpRepasse_26"),
                      Detalhes->Value(QStringLiteral("COD_TPREPASSE")));
            TX2.Campo(QStringLiteral("vlrBruto_27"),
                      FormatarValorTX2(Detalhes->Value(QStringLiteral("VLR_BRUTO"))));
            TX2.Campo(QStringLiteral("vlrRetApur_28"),
                      FormatarValorTX2(Detalhes->Value(QStringLiteral("VLR_RETAPURADO"))));
            TX2.Campo(QStringLiteral("descRecurso_30"),
                      Detalhes->Value(QStringLiteral("DES_RECURSO")));
            TX2.Comando(QStringLiteral("SALVARINFORECURSO_25"));
        }

        for (Processos->First(); !Processos->Eof(); Processos->Next()) {
            TX2.Comando(QStringLiteral("INCLUIRINFOPROC_31"));
            TX2.Campo(QStringLiteral("tpProc_21"),
                      Processos->Value(QStringLiteral("TIPO_PROCESSO")));
            TX2.Campo(QStringLiteral("nrProc_22"),
                      Processos->Value(QStringLiteral("NUM_PROCESSO")));
            TX2.Campo(QStringLiteral("codSusp_23"),
                      Processos->Value(QStringLiteral("ID_INFO_SUSP")));
            TX2.Campo(QStringLiteral("vlrNRet_29"),
                      FormatarValorTX2(Processos->Value(QStringLiteral("VLR_RETENCAO"))));
            TX2.Comando(QStringLiteral("SALVARINFOPROC_31"));
        }
        TX2.Comando(QStringLiteral("SALVAR") + Bloco);
    }
    TX2.Fim(QStringLiteral("SALVAR") + Evento);
    return TX2.Texto();
}

} // namespace Recursos

} // namespace ReinfPeriodico
