#pragma once

#include "U_ContaServico.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class TDM_Dados;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class TEnvioEmail;

// The two login steps (account, then user and contributor), account creation, forgotten
// passwords and log-out of the account. exec() returns Accepted once a user logged in (the data
// module then holds the complete login record); Rejected means the program ends.
class TF_Login : public QDialog {
    Q_OBJECT

public:
    explicit TF_Login(TDM_Dados& Dados, QWidget* Owner = nullptr);
    ~TF_Login() override;

    // The newer-version check, run once before the window is shown. False when the program
    // must end (a newer version in force blocks this one).
    bool VerificarVersao();

    // A forgotten-password mail is under way.
    bool Enviando() const;

protected:
    void showEvent(QShowEvent* Evento) override;
    void keyPressEvent(QKeyEvent* Evento) override;
    void mousePressEvent(QMouseEvent* Evento) override;
    void mouseMoveEvent(QMouseEvent* Evento) override;
    void mouseReleaseEvent(QMouseEvent* Evento) override;
    void paintEvent(QPaintEvent* Evento) override;

private:
    void MontarTela();
    void Iniciar();
    void BB_EntrarClick();
    void BB_EntrarUsuarioClick();
    void L_esqueceuSenhaClick();
    void Label1Click();
    void L_CrieSuaContaClick();
    void L_DeslogarContaClick();
    void BB_AjudaClick();
    void AbrirCadastroConta();
    using TPrepararSenha = std::optional<ContaServico::TNovaSenha> (*)(TDM_Dados&, const QString&);
    void EsqueciSenha(const QString& Login, TPrepararSenha Preparar, const QString& EmailInvalido,
                      const QString& NaoCadastrado);
    void CarregarContribuintes();
    QString ContribuinteSelecionado() const;
    void Lembrar(const QString& UltContribLogado);

    TDM_Dados& FDados;
    QLineEdit* E_LOGIN = nullptr;
    QLineEdit* E_SENHA = nullptr;
    QLineEdit* E_LoginUsuario = nullptr;
    QLineEdit* E_SenhaUsuario = nullptr;
    QComboBox* E_Contribuinte = nullptr;
    QStandardItemModel* FContribuintes = nullptr;
    QGroupBox* GB_LoginConta = nullptr;
    QGroupBox* GB_LoginUsuario = nullptr;
    QLabel* L_Situacao = nullptr;
    TEnvioEmail* FEnvio = nullptr; // child QObject
    QString FContribuinteLembrado;
    QPoint FArraste;
    bool FArrastando = false;
    bool FIniciado = false;
};
