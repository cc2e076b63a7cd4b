/*
 * Declares the user form. Its widget pointers are public so they can be reached by name, and
 * TF_CadastroPadrao is a friend so that it alone can call the protected constructor.
 */
#pragma once

#include "U_CadastroPadrao.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TEnvioEmail;

// The users of the account, their permissions and passwords.
class TF_CadUsuario : public TF_CadastroPadrao {
    Q_OBJECT

public:
    QLineEdit* E_Codigo = nullptr;
    QLineEdit* E_Nome = nullptr;
    QLineEdit* E_Email = nullptr;
    QGroupBox* RG_Usuario = nullptr;
    QRadioButton* RB_Ativo = nullptr;
    QRadioButton* RB_Inativo = nullptr;
    QGroupBox* GB_Permissoes = nullptr;
    QCheckBox* CB_EvtExcluir = nullptr;
    QCheckBox* CB_EvtReabertura = nullptr;
    QCheckBox* CB_EvtFechamento = nullptr;
    QCheckBox* CB_CadContrib = nullptr;
    QLineEdit* E_CPF = nullptr;
    QLineEdit* E_Telefone = nullptr;
    QGroupBox* GB_Seguranca = nullptr;
    QCheckBox* CB_AlterarSenha = nullptr;
    QLineEdit* E_Senha = nullptr;
    QLineEdit* E_ConfirmarSenha = nullptr;
    // Image 0: no password; 1: both fields agree; 2: they differ.
    QLabel* IMG_StatusSenha = nullptr;
    QAction* A_EnviarAcesso = nullptr;
    // "Enviando e-mail…" while the access mail is under way.
    QLabel* L_Situacao = nullptr;

    // True while the access mail started by A_EnviarAcessoExecute is still under way; the answer
    // comes from FEnvio.
    bool Enviando() const;

    // The last index set by AtualizarStatusSenha: 0 for an empty password, 1 when both fields
    // agree, 2 when they differ.
    int ImagemStatusSenha() const { return FImagemStatusSenha; }

public slots:
    void A_IncluirExecute() override;
    void A_AlterarExecute() override;
    void A_GravarExecute() override;
    void A_EnviarAcessoExecute();

protected:
    // Protected, so forms are created only through TF_CadastroPadrao, which is declared a friend
    // below.
    explicit TF_CadUsuario(QWidget* Awoner);
    void ConfigurarFormulario() override;

    friend class TF_CadastroPadrao;

private:
    void AlterarSenhaClick();
    void AtualizarStatusSenha();
    void MarcarAlterarSenha(bool Marcado);

    // The exclusive group of RB_Ativo and RB_Inativo that is bound to FLG_ATIVO.
    QButtonGroup* FGrupoAtivo = nullptr;
    int FImagemStatusSenha = 0;
    TEnvioEmail* FEnvio = nullptr; // child QObject
};
