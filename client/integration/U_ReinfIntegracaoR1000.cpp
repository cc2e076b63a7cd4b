#include "U_ReinfIntegracaoR1000.h"

#include "U_FuncoesBasicas.h"
#include "U_TX2.h"

QString TReinfIntegracaoR1000::CodigoEvento() const {
    return QStringLiteral("1000");
}

// Read through the log row: an exclusion outlives its contributor, so it takes the inscription
// and validity from the row (kept there when the contributor was deleted).
QString TReinfIntegracaoR1000::SQLDadosRegistro(qint64 /*IdRegistro*/,
                                                qint64 /*TipoIdRegistro*/) const {
    return QStringLiteral(
        "select c.*, l.exc_tipo_inscricao, l.exc_num_inscricao, "
        "       l.exc_ini_valid, l.exc_fim_valid "
        "  from tb_log_integracao l "
        "  left join tb_contribuinte c on c.id_contacloud = l.id_contacloud "
        "       and c.id_contribuinte = l.id_registro "
        " where l.id_contacloud = :ID_CONTACLOUD "
        "   and l.id_log = :ID_LOG "
        "   and (c.id_contribuinte is not null "
        "        or (l.tipo_alteracao = 'E' and l.exc_num_inscricao is not null))");
}

QString TReinfIntegracaoR1000::GerarTX2() {
    TDataSet& c = DataSetBlocoReinf();
    const auto Texto = [&c](const char* Campo) {
        const QVariant v = c.Value(QString::fromLatin1(Campo));
        return v.isNull() ? QString() : v.toString();
    };
    const QString Alteracao = DatasetControle().Value(QStringLiteral("TIPO_ALTERACAO")).toString();
    const QString Comando = Alteracao == QLatin1String("E")   ? QStringLiteral("EXCLUIRR1000")
                            : Alteracao == QLatin1String("A") ? QStringLiteral("ALTERARR1000")
                                                              : QStringLiteral("INCLUIRR1000");
    // The contributor as the authority knows it: kept on the row when it was deleted.
    const bool Guardado = Comando == QLatin1String("EXCLUIRR1000") &&
                          !c.Value(QStringLiteral("EXC_NUM_INSCRICAO")).isNull();
    const auto Identificacao = [&](const char* Registro, const char* Log) {
        return c.Value(QString::fromLatin1(Guardado ? Log : Registro));
    };
    TTX2 t;
    t.Comando(Comando);
    t.Campo(QStringLiteral("tpAmb_4"), FtpAmbiente);
    t.Campo(QStringLiteral("procEmi_5"), FprocEmissao);
    t.Campo(QStringLiteral("verProc_6"), FverProc);
    t.Campo(QStringLiteral("tpInsc_8"), Identificacao("TIPO_INSCRICAO", "EXC_TIPO_INSCRICAO"));
    t.Campo(QStringLiteral("nrInsc_9"),
            InscricaoTX2(Identificacao("NUM_INSCRICAO", "EXC_NUM_INSCRICAO")));
    t.Campo(QStringLiteral("iniValid_13"),
            FormatarPeriodoTX2(Identificacao("DTA_INICIO_OBRIGACAO", "EXC_INI_VALID")));
    t.Campo(QStringLiteral("fimValid_14"),
            FormatarPeriodoOuVazioTX2(Identificacao("DTA_FINAL_OBRIGACAO", "EXC_FIM_VALID")));
    if (Comando != QLatin1String("EXCLUIRR1000")) {
        const bool EFR = Texto("CLASSIF_TRIB") == QLatin1String("85");
        t.Campo(QStringLiteral("classTrib_16"), Texto("CLASSIF_TRIB"));
        t.Campo(QStringLiteral("indEscrituracao_17"), Texto("IND_OBRG_ESCRIT"));
        t.Campo(QStringLiteral("indDesoneracao_18"), Texto("IND_DESO_FOLHA"));
        t.Campo(QStringLiteral("indAcordoIsenMulta_19"), Texto("IND_ACORDO_ISEN_MULTA"));
        t.Campo(QStringLiteral("indSitPJ_20"), Texto("IND_PESSOA_JURIDICA"));
        t.Campo(QStringLiteral("nmCtt_22"), Texto("NOME_CONTATO"));
        t.Campo(QStringLiteral("cpfCtt_23"), Texto("CPF_CONTATO"));
        t.Campo(QStringLiteral("foneFixo_24"),
                FuncoesBasicas::SomenteNumeros(Texto("FONE_FIXO_CONTATO")));
        t.Campo(QStringLiteral("foneCel_25"),
                FuncoesBasicas::SomenteNumeros(Texto("FONE_CEL_CONTATO")));
        t.Campo(QStringLiteral("email_26"), Texto("EMAIL_CONTATO"));
        t.Campo(QStringLiteral("ideEFR_34"), EFR ? Texto("FLG_ENT_FED_RESP") : QString());
        t.Campo(QStringLiteral("cnpjEFR_35"), EFR ? Texto("CNPJ_ENT_FED_RESP") : QString());

        auto Casas = AbrirConsulta(
            QStringLiteral(" select h.* "
                           "  from tb_soft_house h "
                           " inner join tb_contrib_softhouse ch "
                           "    on ch.id_contacloud = h.id_contacloud "
                           "   and ch.id_soft_house = h.id_soft_house "
                           " where h.id_contacloud = :ID_CONTACLOUD "
                           "   and ch.id_contribuinte = :ID_CONTRIBUINTE "
                           " order by cnpj "),
            {{QStringLiteral("ID_CONTACLOUD"), IdContaCloud()},
             {QStringLiteral("ID_CONTRIBUINTE"), c.Value(QStringLiteral("ID_CONTRIBUINTE"))}});
        if (Casas->IsEmpty()) {
            t.Comando(QStringLiteral("INCLUIRSOFTWAREHOUSE_27"));
            for (const char* Nome :
                 {"cnpjSoftHouse_28", "nmRazao_29", "nmCont_30", "telefone_31", "email_32"}) {
                t.Campo(QString::fromLatin1(Nome), QString());
            }
            t.Comando(QStringLiteral("SALVARSOFTWAREHOUSE_27"));
        }
        for (int i = 0; i < Casas->RecordCount(); ++i) {
            Casas->MoveTo(i);
            const auto Casa = [&Casas](const char* Campo) {
                const QVariant v = Casas->Value(QString::fromLatin1(Campo));
                return v.isNull() ? QString() : v.toString();
            };
            t.Comando(QStringLiteral("INCLUIRSOFTHOUSE_27"));
            t.Campo(QStringLiteral("cnpjSoftHouse_28"), Casa("CNPJ"));
            t.Campo(QStringLiteral("nmRazao_29"), Casa("RAZAO_SOCIAL"));
            t.Campo(QStringLiteral("nmCont_30"), Casa("NOME_CONTATO"));
            t.Campo(QStringLiteral("telefone_31"),
                    FuncoesBasicas::SomenteNumeros(Casa("TELEFONE")));
            t.Campo(QStringLiteral("email_32"), Casa("EMAIL"));
            t.Comando(QStringLiteral("SALVARSOFTHOUSE_27"));
        }
    }
    t.Fim(QStringLiteral("SALVARR1000"));
    return t.Texto();
}
