/*
 * Declares the child form for one sale indicator of a rural sale. It has a group with the
 * indicator lookup and the gross-revenue value, and a tab whose frame lists the indicator's
 * process links. It overrides cancel, setup, detail building and the list of child frames, and
 * holds a TSuspensos value of the rural-sale form.
 */
#pragma once

#include "U_CadComercializacaoProdRural.h"
#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class TComboLookup;
class TEditDecimal;
class TFRM_Filhos;

// One sale indicator of a rural sale, with its process links.
class TF_CadIndicativoComercializacao : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadIndicativoComercializacao(QWidget* Dono);

    QGroupBox* GB_Indicativo = nullptr;
    TComboLookup* LC_IndComercializacao = nullptr;
    TEditDecimal* E_VlrRecBruta = nullptr;
    QWidget* TS_Processos = nullptr;
    TFRM_Filhos* FRM_InfoProcesso = nullptr;

public slots:
    void A_CancelarExecute() override;

protected:
    void ConfigurarFormulario() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

private:
    void IndicativoFechado();
    void ProcessosAlterados();

    TF_CadComercializacaoProdRural::TSuspensos FSuspensosAoAbrir;
};
