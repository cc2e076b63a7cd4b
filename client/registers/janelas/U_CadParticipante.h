/*
 * Declares the participant register form with its widgets as public members and its setup,
 * per-operation and auxiliary-data overrides.
 */
#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditInscricao;

// The other parties of the logged contributor: companies it contracts or serves, associations,
// buyers.
class TF_CadParticipante : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_Participante = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_TIPO_INSCRICAO = nullptr;
    TEditInscricao* E_NumInscricao = nullptr;
    QLineEdit* E_Descricao = nullptr;
    TComboLookup* LC_IND_OBRA = nullptr;

protected:
    // The constructor is protected, and the friend declaration lets TF_CadastroPadrao create the
    // form.
    explicit TF_CadParticipante(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;

    friend class TF_CadastroPadrao;
};
