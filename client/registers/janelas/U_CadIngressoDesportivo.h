/*
 * Declares the ticket-batch child form and exposes its group, lookup and editors as public
 * members. The quantities are plain line edits and the unit value is a TEditDecimal. It overrides
 * setup and has a private handler for when the type lookup closes.
 */
#pragma once

#include "U_CadastroFilhosPadrao.h"

class QGroupBox;
class QLineEdit;
class TComboLookup;
class TEditDecimal;

// One ticket batch of the show being edited.
class TF_CadIngressoDesportivo : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    explicit TF_CadIngressoDesportivo(QWidget* Dono);

    QGroupBox* GB_Ingresso = nullptr;
    QLineEdit* E_Codigo = nullptr;
    TComboLookup* LC_Tipo = nullptr;
    QLineEdit* E_Descricao = nullptr;
    QLineEdit* E_Quantidade = nullptr;
    TEditDecimal* E_Valor = nullptr;
    QLineEdit* E_Vendidos = nullptr;
    QLineEdit* E_Devolvidos = nullptr;
    QLineEdit* E_NaoPagantes = nullptr;

protected:
    void ConfigurarFormulario() override;

private:
    void TipoFechado();
};
