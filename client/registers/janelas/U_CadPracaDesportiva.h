#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;

// The venues of the logged contributor's sports shows, each in a municipality of its state.
class TF_CadPracaDesportiva : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_PracaDesportiva = nullptr;
    QLineEdit* E_Codigo = nullptr;
    QLineEdit* E_Descricao = nullptr;
    TComboLookup* LC_UF = nullptr;
    TComboLookup* LC_MUNICIPIO = nullptr;

protected:
    explicit TF_CadPracaDesportiva(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;

    friend class TF_CadastroPadrao;

private:
    // The municipality list holds the state's municipalities only (none without a state).
    void AbrirMunicipios(const QVariant& UF);
    void UFFechada();
};
