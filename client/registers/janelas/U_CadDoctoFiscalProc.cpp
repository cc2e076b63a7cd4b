/*
 * Builds the dialog for one process link of a fiscal document item. On top of the process fields
 * that the base class sets up, it adds a group with the principal and additional retention amounts
 * that were not withheld, and binds them to the link's VLR_RETENCAO and VLR_ADICIONAL columns.
 */
#include "U_CadDoctoFiscalProc.h"

#include "U_ControlesDados.h"

#include <QFormLayout>
#include <QGroupBox>

TF_CadDoctoFiscalProc::TF_CadDoctoFiscalProc(QWidget* Dono)
    : TF_CadVinculoProcesso(Dono, TVariante::ChaveProcesso) {
    setObjectName(QStringLiteral("F_CadDoctoFiscalProc"));
    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Dados);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* f = new QFormLayout(GB_Valores);
    // At most 14 characters: eleven digits, the comma and two places.
    E_VlrRetencao = new TEditDecimal(11, 2, GB_Valores);
    E_VlrRetencao->setObjectName(QStringLiteral("E_VlrRetencao"));
    E_VlrAdicional = new TEditDecimal(11, 2, GB_Valores);
    E_VlrAdicional->setObjectName(QStringLiteral("E_VlrAdicional"));
    // Both amount edits get the same width, so the two rows of the form line up.
    for (TEditDecimal* e : {E_VlrRetencao, E_VlrAdicional}) {
        e->setMaximumWidth(140);
    }
    f->addRow(QStringLiteral("Valor da Retenção de contribuição previdenciária PRINCIPAL que "
                             "deixou de ser efetuada:"),
              E_VlrRetencao);
    f->addRow(QStringLiteral("Valor da Retenção de contribuição previdenciária ADICIONAL que "
                             "deixou de ser efetuada:"),
              E_VlrAdicional);
    AdicionarGrupo(GB_Valores);
    // Each binding ties an edit to its column in the link's row, so the amounts are read and
    // written with the rest of that row.
    DS_Manutencao().Ligar(E_VlrRetencao, QStringLiteral("VLR_RETENCAO"));
    DS_Manutencao().Ligar(E_VlrAdicional, QStringLiteral("VLR_ADICIONAL"));
}
