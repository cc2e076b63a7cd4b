#pragma once

#include <QDialog>
#include <QString>

class TDM_Dados;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// Creation of a cloud account by its holder, who becomes the account's first administrator.
// exec() returns Accepted once the account is stored.
class TF_Cad_ContaUsuario : public QDialog {
    Q_OBJECT

public:
    explicit TF_Cad_ContaUsuario(TDM_Dados& Dados, QWidget* Owner = nullptr);

    // The login of the account created (empty until one is).
    const QString& EmailCriado() const { return FEmailCriado; }

private:
    void Gravar();
    void AtualizarImagemSenha();
    void AtualizarImagemEmail();
    static void DefinirImagem(QLabel* Imagem, const QString& Texto, const QString& Confirmacao);

    TDM_Dados& FDados;
    QTabWidget* PC_Cadastro = nullptr;
    QLineEdit* E_ID_CONTACLOUD = nullptr;
    QLineEdit* E_NOME_CONTACLOUD = nullptr;
    QLineEdit* E_CARGO_CONTACLOUD = nullptr;
    QLineEdit* E_EMPRESA_CONTACLOUD = nullptr;
    QLineEdit* E_EMAIL_CONTACLOUD = nullptr;
    QLineEdit* E_ConfirmacaoEmail = nullptr;
    QLineEdit* E_CPF_CONTACLOUD = nullptr;
    QLineEdit* E_Senha = nullptr;
    QLineEdit* E_ConfirmarSenha = nullptr;
    QCheckBox* CB_FLG_ACEITE_TERMO = nullptr;
    QLabel* IMG_Email = nullptr;
    QLabel* IMG_Senha = nullptr;
    QAction* A_Gravar = nullptr;
    QAction* A_Cancelar = nullptr;
    QString FEmailCriado;
};
