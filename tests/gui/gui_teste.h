#pragma once

// What every window test shares: a throwaway home, a SQLite database with the demonstration
// data, the sandbox, pictures of the windows, and answering the modal windows that a click
// opens (message boxes and dialogs block until someone answers them).

#include "U_BancoDemo.h"
#include "U_DMDados.h"

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TComboLookup;
class TF_CadastroPadrao;

namespace GuiTeste {

// Before the QApplication exists: settings, state and data in Pasta; the component and its
// schemas from the build tree; the browser never opens (Navegador records instead).
void PrepararAmbiente(const QString& Pasta);
// After the QApplication exists: names, language, notices, recorded browser.
void PrepararAplicacao();

// From here on the browser does (not) open: the addresses are recorded either way.
void DefinirSemNavegador(bool Sem);
// The addresses "opened in the browser" since the last call, oldest first.
QStringList EnderecosAbertos();

// Saves a picture of the window Janela belongs to as build/screenshots/<program>-<Nome>.png and
// returns the file's path.
QString Fotografar(QWidget* Janela, const QString& Nome);

// Runs Acao in the light look, then in the dark one (the first style's, applied and stored,
// so that a login applies it again; chosen in Lista, the main window's list of looks, when
// given), with "-claro" or "-escuro" to name its pictures. The look and the stored choice come
// back afterwards; stops at a failure.
void EmCadaAparencia(const std::function<void(const QString& Sufixo)>& Acao,
                     QComboBox* Lista = nullptr);
// What reads badly in Janela's window as the look draws it: each visible label, button or edit
// whose text stands below the least contrast against the background it is drawn on, and each
// label or button whose text is cut (one line wider than its room). Empty when all read well.
QStringList TextosIlegiveis(QWidget* Janela);

// Runs Acao on the next modal window (message box or dialog) that opens after this call,
// after photographing it as NomeFoto. Register before the click that opens it.
void AoAbrirModal(const QString& NomeFoto, std::function<void(QWidget*)> Acao, int TempoMs = 15000);
// How many modal windows announced with AoAbrirModal have not opened (yet, or in time).
int ModaisPendentes();

// Clicks the button of a message box or dialog whose text, without "&", is Texto.
void ClicarBotao(QWidget* Janela, const QString& Texto);
// The texts of the notices on screen, oldest first.
QStringList TextosAlertas();
// The text of a message box (empty for other windows).
QString TextoCaixa(QWidget* Janela);
// The caption of a message box or dialog.
QString TituloJanela(QWidget* Janela);

// A SQLite database in a temporary folder with the schema and the demonstration data, and the
// data module of the process on it. One at a time.
class TBanco {
public:
    TBanco();
    ~TBanco();
    TBanco(const TBanco&) = delete;
    TBanco& operator=(const TBanco&) = delete;

    TDM_Dados& Dados() { return *FDados; }
    const TResultadoDemo& Demo() const { return FDemo; }
    QString ArquivoBanco() const;

    // The demonstration user logged in on the demonstration contributor, as the login window
    // leaves it; Ajuste may change the record before it is stored.
    void Logar(const std::function<void(TDadosLogin&)>& Ajuste = {});

    QVariant Valor(const QString& Sql, const QVariantList& Valores = {}) const;
    // What another session reads: only what was committed (null when there is no row).
    QVariant Gravado(const QString& Sql, const QVariantList& Valores = {}) const;
    void Exec(const QString& Sql, const QVariantList& Valores = {}) const;

private:
    QTemporaryDir FPasta;
    std::unique_ptr<TDM_Dados> FDados;
    TResultadoDemo FDemo;
};

// reinf-sandbox on a free loopback port without delay; while it lives the client's service
// address (VARELO_SERVICO) names it.
class TSandbox {
public:
    explicit TSandbox(const QStringList& Argumentos = {});
    ~TSandbox();
    TSandbox(const TSandbox&) = delete;
    TSandbox& operator=(const TSandbox&) = delete;

    // Empty when it did not start.
    const QString& Url() const { return FUrl; }

private:
    QProcess FProcesso;
    QString FUrl;
};

// The one notice of a failed save, for the reason Motivo (empty: its beginning).
QString ErroGravacao(const QString& Motivo);

// Keyboard and mouse as a user: clicks the form's button of Acao (it must be enabled) and, when
// the click asks (Confirmar of an exclusion, Cancelar of typed changes), answers "Sim" and checks
// that the question came; ClicarSemResposta leaves any question to the caller. Chooses
// with the arrows the entry whose key is Valor; retypes the text of Edit.
void Clicar(TF_CadastroPadrao* F, QAction* Acao);
void ClicarSemResposta(TF_CadastroPadrao* F, QAction* Acao);
void Escolher(TComboLookup* Combo, const QVariant& Valor);
void Digitar(QLineEdit* Edit, const QString& Texto);
// Clicks the navigation-bar button of Acao in a child dialog, answering "Sim" to the question
// of an exclusion or of typed changes thrown away, as Clicar does.
void ClicarDialogo(QWidget* Dialogo, QAction* Acao);
// Escape on Janela (a register window or child dialog, or a widget of one), answering "Sim" when
// it asks before throwing typed changes away.
void Escapar(QWidget* Janela);
// Clicks the tab of Pagina, which must then be the current page.
void SelecionarAba(QTabWidget* Abas, QWidget* Pagina);

} // namespace GuiTeste

// main() of a window test program: a throwaway home, then Qt Test on Classe.
#define VARELO_GUI_MAIN(Classe)                                                                    \
    int main(int argc, char** argv) {                                                              \
        QTemporaryDir casa;                                                                        \
        if (!casa.isValid()) {                                                                     \
            return 1;                                                                              \
        }                                                                                          \
        GuiTeste::PrepararAmbiente(casa.path());                                                   \
        QApplication app(argc, argv);                                                              \
        GuiTeste::PrepararAplicacao();                                                             \
        Classe teste;                                                                              \
        return QTest::qExec(&teste, argc, argv);                                                   \
    }
