/*
 * Builds the child form for one process link of a resource entry. It reuses the base process form
 * keyed by process and adds a values group with the retention not withheld, bound to VLR_RETENCAO.
 * TF_CadRecursoDET sums these values into VLR_NAORETIDO.
 */
#include "U_CadRecursoProc.h"

#include "U_ControlesDados.h"

#include <QFormLayout>
#include <QGroupBox>

TF_CadRecursoProc::TF_CadRecursoProc(QWidget* Dono)
    : TF_CadVinculoProcesso(Dono, TVariante::ChaveProcesso) {
    setObjectName(QStringLiteral("F_CadRecursoProc"));
    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Dados);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* f = new QFormLayout(GB_Valores);
    // At most 14 characters: 11 digits, the comma and the cents.
    E_VlrRetencao = new TEditDecimal(11, 2, GB_Valores);
    E_VlrRetencao->setObjectName(QStringLiteral("E_VlrRetencao"));
    E_VlrRetencao->setMaximumWidth(160);
    f->addRow(QStringLiteral("Valor da retenção de contribuição previdenciária que deixou de ser "
                             "efetuada:"),
              E_VlrRetencao);
    // Placed above the base layout's trailing stretch, right under the process group.
    AdicionarGrupo(GB_Valores);
    DS_Manutencao().Ligar(E_VlrRetencao, QStringLiteral("VLR_RETENCAO"));
}
