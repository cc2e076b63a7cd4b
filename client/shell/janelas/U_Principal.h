#pragma once

#include "U_Banco.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class TDM_Dados;

// The desktop client's main window: the frame of every register and of the transmission
// window. When first shown it runs the login; then its menu opens the windows the user's
// rights allow. A menu entry whose window is open brings that one to the front, unless the
// user chose a new window for every click ("Janelas" menu, remembered).
class TF_Principal : public QMainWindow {
    Q_OBJECT

public:
    // The login step of the first show: true once a user logged in (the data module then holds
    // the login), false when the program must end. By default the login window.
    using TPassoLogin = std::function<bool(TF_Principal&)>;

    explicit TF_Principal(TDM_Dados& Dados, QWidget* Owner = nullptr);
    ~TF_Principal() override;

    void DefinirPassoLogin(TPassoLogin Passo);
    TDM_Dados& Dados() const { return FDados; }
    // True once the login step passed and the menu rule was applied.
    bool Logado() const { return FLogado; }
    // What the menu rule decided for a register entry. A hidden entry (its window is not in
    // the program yet) reads as disabled in Qt, but keeps the rule's decision for when it shows.
    bool Liberada(const QAction* Entrada) const { return FRegra.value(Entrada, false); }

    QMdiArea* MdiArea = nullptr;
    QMenuBar* MM_Principal = nullptr;

    QMenu* MI_Cadastro = nullptr;
    QAction* MI_Contribuinte = nullptr;
    QAction* MI_Participante = nullptr;
    QAction* MI_SoftHouse = nullptr;
    QAction* MI_ProcAdmJud = nullptr;
    QAction* MI_ComercProdRural = nullptr;
    QAction* MI_ReceitaBruta = nullptr;
    QMenu* MI_DocFiscal = nullptr;
    QAction* MI_ProdutoServico = nullptr;
    QAction* MI_DoctoFiscal = nullptr;
    QAction* MI_RecursosRecebidos = nullptr;
    QMenu* MI_Espetaculos = nullptr;
    QAction* MI_PracaDesportiva = nullptr;
    QAction* MI_ClubeDesportivo = nullptr;
    QAction* MI_EspetaculoDesportivo = nullptr;
    QAction* N1 = nullptr;
    QAction* MI_Usuarios = nullptr;
    QAction* MI_Separador2 = nullptr;
    QAction* FecharAplicao1 = nullptr;
    QMenu* Integrao1 = nullptr;
    QAction* Processar1 = nullptr;
    QMenu* MI_Janelas = nullptr;
    QAction* MI_Cascata = nullptr;
    QAction* MI_LadoALado = nullptr;
    QAction* MI_NovaJanela = nullptr; // checkable: every click a new window
    QAction* MI_SeparadorJanelas = nullptr;
    QAction* MI_Suporte = nullptr;
    QAction* MI_Sobre = nullptr;

    QStatusBar* dxStatusBar1 = nullptr;
    QComboBox* CB_Skin = nullptr;
    QLabel* L_DescUsuario = nullptr;
    QLabel* L_Contribuinte = nullptr;
    QLabel* RzVersionInfoStatus1 = nullptr;
    QProgressBar* PB_Processamento = nullptr;

signals:
    // The login passed and the menu is ready.
    void LoginConcluido();
    // No login: the window closed and the program ends.
    void LoginRecusado();

public slots:
    void FormShow();
    void CB_SkinPropertiesChange();
    void FecharAplicao1Click();
    void Processar1Click();
    void MI_SuporteClick();
    void MI_SobreClick();

protected:
    void showEvent(QShowEvent* Evento) override;
    void changeEvent(QEvent* Evento) override;
    // The child windows close first; one that refuses (an operation under way) keeps the
    // program open.
    void closeEvent(QCloseEvent* Evento) override;

private:
    struct TEntradaCadastro;

    void CriarMenu();
    void CriarBarraStatus();
    void PreencherSkins();
    void AplicarRegraMenu();
    // After the login that renewed the account's data key: which certificate secrets to type
    // again.
    void AvisarSegredosARedigitar();
    void AbrirCadastro(const TEntradaCadastro& Entrada);
    // Opens the window of an entry (Chave names it), or brings the open one to the front.
    void AbrirJanela(const QString& Chave, const std::function<QWidget*()>& Criar, bool Maximizada);
    void MostrarFilha(QWidget* Janela, bool Maximizada);
    void ListarJanelas();

    TDM_Dados& FDados;
    TPassoLogin FPassoLogin;
    std::vector<TEntradaCadastro> FCadastros;
    QHash<const QAction*, bool> FRegra;
    bool FLoginIniciado = false;
    bool FLogado = false;
};

// The program's start, once the application object exists and before the main window: the
// language, the notices, the secret store, the access file of the command line and the data
// module on the chosen database with its schema ready.
namespace Inicio {

struct TLinhaComando {
    QString Banco;         // --banco URL
    QString ArquivoAcesso; // --importar-acesso ARQUIVO
};

// Arguments it does not know are left to Qt.
TLinhaComando LerLinhaComando(const QStringList& Argumentos);

// Qt's own texts in Brazilian Portuguese (a missing translation is ignored) and the
// Brazilian locale for dates and numbers.
void InstalarIdioma();

// Imports the access file and shows the outcome; the start goes on either way.
void ImportarAcesso(const QString& Arquivo);

// The data module on Configuracao. An SQLite database gets the program's schema (created when
// empty, upgraded when older); a PostgreSQL one must already have it. Empty when the program
// must end: the reason was shown in the error box.
std::unique_ptr<TDM_Dados> AbrirBanco(const TConfiguracaoBanco& Configuracao);

// Everything above in order (Argumentos as QCoreApplication::arguments(), the program's name
// first). Empty when the program must end.
std::unique_ptr<TDM_Dados> Preparar(const QStringList& Argumentos);

} // namespace Inicio
