#pragma once

#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class TDM_Dados;
class TDataSet;
class TModeloDataSet;
class TPasseEmSegundoPlano;
class TReinfIntegracaoPrincipal;
struct TResumoPasse;

// The transmission window: the logged contributor's integration log with the history of the
// selected row, the transmission pass and the operations on the log (resend, discard, previous
// receipt, type of change, closing, reopening, exclusion). It deletes itself when closed.
class TF_CadProcessar : public QWidget {
    Q_OBJECT

public:
    explicit TF_CadProcessar(TDM_Dados& Dados, QWidget* Owner = nullptr);
    ~TF_CadProcessar() override;
    TF_CadProcessar(const TF_CadProcessar&) = delete;
    TF_CadProcessar& operator=(const TF_CadProcessar&) = delete;

    void ListarLog();
    // "EMPROCESSAMENTO;ENVIADO;" and the statuses of the ticked filters, without the final ";".
    QString FiltroSelecionado() const;
    // Between IniciarProcessamento and FinalizarProcessamento (a pass runs off this window's
    // thread; the window stays responsive, its operations locked).
    bool Processando() const { return FProcessando; }

    TDataSet& ODS_Dados() { return *FODS_Dados; }
    TDataSet& ODS_Eventos() { return *FODS_Eventos; }

protected:
    void closeEvent(QCloseEvent* Evento) override;

private:
    void MontarTela();
    QAction* CriarAcao(const QString& Nome, const QString& Texto, const QKeySequence& Atalho,
                       void (TF_CadProcessar::*Metodo)());
    void AplicarColunas();
    void MontarCartoes();
    void MarcarCartaoAtual();
    void SelecionarLinhaAtual();

    void IniciarProcessamento();
    void FinalizarProcessamento();
    // What the running pass tells (TPasseEmSegundoPlano's signals).
    void MostrarLinha(const QString& Evento, int Linha, int Total);
    void MostrarPausa(int Ms);
    void ContarPausa();
    void PassoConcluido(const TResumoPasse& Resumo, const QString& Falha);
    bool Permitido(const QString& Flag, const QString& Mensagem);
    // Runs Acao as one busy operation; an exception ends it and is shown.
    void Operacao(const std::function<void()>& Acao);

    void Sincronizar();
    void Atualizar();
    void Reenviar();
    void Descartar();
    void TrocarReciboAnterior();
    void AlterarTipoAlteracao();
    void FecharEscrituracao();
    void ReabrirEscrituracao();
    void ExcluirEvento();
    void Cancelar();
    void Ajuda();

    TDM_Dados& FDados;
    std::unique_ptr<TReinfIntegracaoPrincipal> FReinfProcessar;
    std::unique_ptr<TDataSet> FODS_Dados;
    std::unique_ptr<TDataSet> FODS_Eventos;
    bool FProcessando = false;
    std::unique_ptr<TPasseEmSegundoPlano> FPasse;
    QTimer* FContagem = nullptr; // counts the pause down on the bar
    QElapsedTimer FDecorrido;
    int FPausaMs = 0;
    // Rows of the last pass, listed whatever the filters until the user changes one.
    QList<qint64> FLinhasDoPasse;
    QLabel* FAvisoPasse = nullptr;

    QLabel* FTitulo = nullptr;
    QTabWidget* FPaginas = nullptr;
    QTableView* FGrade = nullptr;
    TModeloDataSet* FModelo = nullptr;
    QScrollArea* FAreaCartoes = nullptr;
    QWidget* FPainelCartoes = nullptr;
    QVBoxLayout* FLayoutCartoes = nullptr;
    QFrame* FAguarde = nullptr;
    QProgressBar* FProgresso = nullptr;
    QCheckBox* FPendentes = nullptr;
    QCheckBox* FErros = nullptr;
    QCheckBox* FDescartados = nullptr;
    QCheckBox* FProcessados = nullptr;

    QAction* A_Sincronizar = nullptr;
    QAction* A_Atualizar = nullptr;
    QAction* A_Cancelar = nullptr;
    QAction* A_Ajuda = nullptr;
    QAction* A_TrocarReciboAnterior = nullptr;
    QAction* A_Descartar = nullptr;
    QAction* A_Reenviar = nullptr;
    QAction* A_AlterarTipoAlteracao = nullptr;
    QAction* A_FecharEscrituracao = nullptr;
    QAction* A_ReabrirEscrituracao = nullptr;
    QAction* A_ExcluirEvento = nullptr;
    QAction* A_Imprimir = nullptr;
    QAction* A_Pesquisar = nullptr;
};
