/*
 * Builds the child form for one process suspension of a gross-revenue entry. It reuses the base
 * process form keyed by process and adds a group with the suspended contribution, bound to
 * VLR_RETENCAO.
 */
#include "U_CadReceitaBrutaProc.h"

#include <QFormLayout>

TF_CadReceitaBrutaProc::TF_CadReceitaBrutaProc(QWidget* Dono)
    : TF_CadVinculoProcesso(Dono, TVariante::ChaveProcesso) {
    setObjectName(QStringLiteral("F_CadReceitaBrutaProc"));
    auto* valores = new QWidget(this);
    auto* f = new QFormLayout(valores);
    E_VlrRetencao = new TEditDecimal(12, 2, valores);
    E_VlrRetencao->setObjectName(QStringLiteral("E_VlrRetencao"));
    E_VlrRetencao->setMaxLength(14);
    E_VlrRetencao->setMaximumWidth(160);
    f->addRow(QStringLiteral("Valor da Contribuição Previdenciária com exigibilidade Suspensa:"),
              E_VlrRetencao);
    // AdicionarGrupo puts the group above the base form's trailing stretch, so it sits right under
    // the process group.
    AdicionarGrupo(valores);
    DS_Manutencao().Ligar(E_VlrRetencao, QStringLiteral("VLR_RETENCAO"));
}
