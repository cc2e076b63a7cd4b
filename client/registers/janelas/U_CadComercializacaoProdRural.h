#pragma once

#include "U_CadastroPadrao.h"
#include "U_ComercializacaoProdRural.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditData;
class TEditDecimal;
class TFRM_Filhos;

// Sales of rural production (R-2050): the sale, its sale indicators and each indicator's
// process links, saved together.
class TF_CadComercializacaoProdRural : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_Comercializacao = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TEditData* E_Data = nullptr;
    TComboLookup* LC_Estabelecimento = nullptr;
    TComboLookup* LC_Participante = nullptr;
    QGroupBox* GB_OutrosValores = nullptr;
    TEditDecimal* E_VlrContribPrev = nullptr;
    TEditDecimal* E_VlrContribGilrat = nullptr;
    TEditDecimal* E_VlrContribSenar = nullptr;

    QWidget* TS_Indicativos = nullptr;
    TFRM_Filhos* FRM_IndicativoComercializacao = nullptr;
    QGroupBox* GB_Total = nullptr;
    TEditDecimal* E_VlrRecBruta = nullptr;
    TEditDecimal* E_VlrContribPrevSusp = nullptr;
    TEditDecimal* E_VlrContribGilratSusp = nullptr;
    TEditDecimal* E_VlrContribSenarSusp = nullptr;

    // The process links of the indicator being edited, kept for every indicator until
    // Confirmar.
    TDataSet& ODS_Processo() { return *FODS_Processo; }

    // Suspended amounts (contribution, GILRAT, SENAR) of each indicator's links, by indicator
    // number, as the entity sums them. The sale's suspended totals are their sums, so they
    // cover every indicator, not only the one last edited.
    using TSuspensos = TComercializacaoProdRural::TSuspensos;
    const TSuspensos& Suspensos() const { return FSuspensos; }
    // The links of the indicator whose dialog is open changed: its amounts are read again
    // from ODS_Processo.
    void VinculosAlterados(const QVariant& Indicativo);
    // Puts back what an indicator dialog found when it opened (its Cancelar).
    void RestaurarSuspensos(const TSuspensos& Suspensos);

public slots:
    void A_IncluirExecute() override;

protected:
    explicit TF_CadComercializacaoProdRural(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    void IndicativosAlterados();
    void TotalizarSuspensos();
    void LerSuspensosGravados();
    // The indicators carry the establishment in their key: it is chosen before the first
    // indicator and stays while there are indicators.
    void AjustarEstabelecimento();
    void EditarLinha();

    std::unique_ptr<TDataSet> FODS_Processo;
    TSuspensos FSuspensos;
};
