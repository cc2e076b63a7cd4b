/*
 * Declares the product and service register window. The constructor is protected and
 * TF_CadastroPadrao is a friend, so only the base class creates it. The widget pointers stay null
 * until the constructor builds them, and the overrides are the base class's hooks for setup,
 * lookups and enabling.
 */
#pragma once

#include "U_CadastroPadrao.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TComboLookup;
class TEditAtividade;
class TEditDecimal;

// The products and services the logged contributor invoices.
class TF_CadProdutoServico : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QGroupBox* GB_ProdutoServico = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_TIPO = nullptr;
    QLineEdit* E_Descricao = nullptr;
    TEditAtividade* ED_Atividade = nullptr;
    // Point into ED_Atividade's inner widgets rather than owning separate controls.
    QLineEdit* E_CodAtividade = nullptr;
    QLineEdit* E_DesAtividade = nullptr;
    QPushButton* B_Pesquisar = nullptr;
    TEditDecimal* E_PercAliq = nullptr;
    TComboLookup* LC_COD_TIPO_SERVICO = nullptr;

public slots:
    void B_PesquisarClick();

protected:
    explicit TF_CadProdutoServico(QWidget* Awoner);
    void ConfigurarFormulario() override;
    void AjustarCamposOperacao(TTipoOperacao pTipoOperacao) override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;

    friend class TF_CadastroPadrao;

private:
    void TipoFechado();
};
