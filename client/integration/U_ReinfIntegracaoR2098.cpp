#include "U_ReinfIntegracaoR2098.h"

#include "U_TX2.h"

QString TReinfIntegracaoR2098::CodigoEvento() const {
    return QStringLiteral("2098");
}

QString TReinfIntegracaoR2098::SQLDadosRegistro(qint64, qint64) const {
    return QStringLiteral("SELECT tc.tipo_inscricao, tc.num_inscricao "
                          "  FROM tb_contribuinte tc "
                          " WHERE tc.id_contacloud = :ID_CONTACLOUD "
                          "   AND tc.id_contribuinte = :ID_CONTRIBUINTE");
}

namespace {

using CamposTX2::TFormato;
using CamposTX2::TOrigem;

constexpr CamposTX2::TCampo Leiaute1_4[] = {
    {"perApur_4", TOrigem::Controle, "DTA_APURACAO_DOC", TFormato::Periodo},
    {"tpAmb_5", TOrigem::Ambiente},
    {"procEmi_6", TOrigem::ProcEmissao},
    {"verProc_7", TOrigem::VersaoProcesso},
    {"tpInsc_9", TOrigem::Registro, "TIPO_INSCRICAO"},
    {"nrInsc_10", TOrigem::Registro, "NUM_INSCRICAO", TFormato::Inscricao},
};

} // namespace

QString TReinfIntegracaoR2098::GerarTX2() {
    DataSetBlocoReinf().First();
    TTX2 TX2;
    TX2.Comando(QStringLiteral("INCLUIRR2098"));
    CamposTX2::Escrever(TX2, Leiaute1_4, ContextoTX2());
    TX2.Fim(QStringLiteral("SALVARR2098"));
    return TX2.Texto();
}
