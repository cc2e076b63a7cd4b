/*
 * Declares the sports club form with its widgets as public pointers. The constructor is protected
 * and TF_CadastroPadrao is a friend, so the base class creates instances.
 */
#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;

// The clubs that play the logged contributor's sports shows.
class TF_CadClubeDesportivo : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_ClubeDesportivo = nullptr;
    QLineEdit* E_Codigo = nullptr;
    QLineEdit* E_Descricao = nullptr;
    QLineEdit* E_CNPJ = nullptr;

protected:
    explicit TF_CadClubeDesportivo(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;

    friend class TF_CadastroPadrao;
};
