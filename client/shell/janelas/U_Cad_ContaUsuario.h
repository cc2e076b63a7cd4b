#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class TDM_Dados;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TEnvioEmail;

// Creation of a cloud account by its holder, who becomes the account's first administrator.
// exec() returns Accepted once the account is stored.
class TF_Cad_ContaUsuario : public QDialog {
    Q_OBJECT

public:
    explicit TF_Cad_ContaUsuario(TDM_Dados& Dados, QWidget* Owner = nullptr);

    // The login of the account created (empty until one is).
    const QString& EmailCriado() const { return FEmailCriado; }
    // The confirmation mail of the account just stored is under way.
    bool Enviando() const;

private:
    void Gravar();
    void AtualizarImagemSenha();
    void AtualizarImagemEmail();
    static void DefinirImagem(QLabel* Imagem, const QString& Texto, const QString& Confirmacao);
    void ConcluirEnvio(const std::exception_ptr& Falha);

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
    QLabel* L_Situacao = nullptr;
    TEnvioEmail* FEnvio = nullptr; // child QObject
    QString FEmailCriado;
};
