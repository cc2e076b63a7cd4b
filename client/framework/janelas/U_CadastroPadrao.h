#pragma once

#include "U_ClasseNegocio.h"
#include "U_ControlesDados.h"
#include "U_DataSet.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class TDM_Dados;
class TFRM_Filhos;
class TModeloDataSet;

// The window every top-level register derives from. It knows no table and no business rule: a
// descendant names its entity, title and help page in ConfigurarFormulario, places its edits on
// TS_DadosGerais (bound through DS_Manutencao) and overrides the hooks it needs. Rules (totals,
// checks, what a change takes along) belong to the entity of client/registers/.
//
// The operation (TipoOperacao) is the form's one state: the actions, the pages, the title and
// what Cancelar does all follow it.
class TF_CadastroPadrao : public QWidget {
    Q_OBJECT

public:
    // How windows are created (virtual calls cannot run in a constructor): the descendant's
    // constructor builds its controls, then ConfigurarFormulario runs and the listing opens.
    template <class T> static T* Criar(QWidget* Awoner) {
        auto Formulario = std::unique_ptr<T>(new T(Awoner));
        Formulario->Inicializar();
        return Formulario.release(); // owned by Awoner, or deletes itself on close
    }
    ~TF_CadastroPadrao() override;

    // Closing with an operation open discards it as "Cancelar" does, asking first as
    // "Cancelar" does when something was typed; "Não" keeps the window open.
    void closeEvent(QCloseEvent* Evento) override;

    TClasseNegocio& ObjetoNegocio() const { return *FObjetoNegocio; }
    TTipoOperacao TipoOperacao() const { return FTipoOperacao; }
    // An inclusion, alteration or exclusion is open: Cancelar drops it (otherwise it closes
    // the window).
    bool OperacaoAberta() const;
    const QString& TituloFormulario() const { return FTituloFormulario; }
    const QString& HelpContext() const { return FHelpContext; }

    TDataSet& ODS_Dados() { return *FODS_Dados; }
    TDataSet& ODS_Manutencao() { return *FODS_Manutencao; }
    TLigacaoCampos& DS_Manutencao() { return *FDS_Manutencao; }

    void AbrirDataSetListagem();
    // The key values travel as parameters named like the key fields (ComandoManutencao).
    QString MontarSQLManutencao(TTipoOperacao pTipoOperacao) const;
    TComandoSQL ComandoManutencao(TTipoOperacao pTipoOperacao) const;
    void CarregarDataSetManutencao(TTipoOperacao pTipoOperacao);

    // Controls, by the names the windows and tests refer to.
    QLabel* TB_Titulo = nullptr;
    QStackedWidget* PC_Cadastro = nullptr;
    QWidget* TS_Listagem = nullptr;
    QWidget* TS_Manutencao = nullptr;
    QTabWidget* PC_Dados = nullptr;
    QWidget* TS_DadosGerais = nullptr;
    QTableView* GD_Cadastro = nullptr;

    QAction* A_Incluir = nullptr;
    QAction* A_Alterar = nullptr;
    QAction* A_Excluir = nullptr;
    QAction* A_Gravar = nullptr;
    QAction* A_Cancelar = nullptr;
    QAction* A_Imprimir = nullptr;
    QAction* A_Pesquisar = nullptr;
    QAction* A_Ajuda = nullptr;

    // The navigation-bar button of an action (nullptr for another action).
    QToolButton* Botao(const QAction* Acao) const;
    // The filter-row edit of a grid column (nullptr when there is no such column).
    QLineEdit* FiltroColuna(int Coluna) const;
    // Something was typed or changed in the open operation (its row or its children) since
    // Incluir, Alterar or Excluir opened it.
    bool HaAlteracoes() const;
    // The banner over the maintenance page that names the operation.
    QLabel* L_Operacao = nullptr;

public slots:
    virtual void A_IncluirExecute();
    virtual void A_AlterarExecute();
    virtual void A_ExcluirExecute();
    virtual void A_GravarExecute();
    virtual void A_CancelarExecute();
    virtual void A_PesquisarExecute();
    virtual void A_AjudaExecute();

protected:
    explicit TF_CadastroPadrao(QWidget* Awoner);
    void Inicializar();
    TDM_Dados& Dados() const { return FDados; }

    // Hooks, in the order of their slots.
    virtual void AjustarCamposOperacao(TTipoOperacao pTipoOperacao);
    virtual void ConfigurarFormulario() = 0;
    virtual void MontarDetalhes();
    virtual void ConfigurarCamposManutencao(TTipoOperacao pTipoOperacao);
    virtual void AbrirDataSetsAuxiliares();
    // The key of the row Incluir opened, once its children are listed; by default the entity's
    // (TClasseNegocio::PreencherChaveNova). Defaults that are not key go in an override of
    // A_IncluirExecute, after the generic one.
    virtual void PreencherChaveNova(TDataSet& Linha);
    // The child lists whose rows the form deletes with its row, in the one save; those the
    // database removes by cascade are left out. None by default.
    virtual QList<TFRM_Filhos*> FilhosAExcluir() const;

    // Confirmar: validates and writes the open operation with its children in one transaction
    // (a savepoint when one is open), then goes back to the listing. True when it was written;
    // false when it was refused: the notice says why and the operation stays open as it was.
    bool Gravar();

    void ConfigurarAcoes(TTipoOperacao pTipoOperacao);
    void LiberarCampos();
    void BloquearCampos();
    void HabilitarCampos(const QString& ListaCampos, bool Habilitar, bool Limpar);

    // Set by ConfigurarFormulario.
    template <class T> void SetClasseObjetoNegocio() {
        FClasseObjetoNegocio = [](TDM_Dados& Dados) { return std::make_unique<T>(Dados); };
    }
    void SetTituloFormulario(const QString& Valor) { FTituloFormulario = Valor; }
    void SetTipoOperacao(TTipoOperacao Valor) { FTipoOperacao = Valor; }
    void SetHelpContext(const QString& Valor) { FHelpContext = Valor; }

    // Closes the window (its MDI frame when it has one); the window frees itself.
    void FecharFormulario();

private:
    TDM_Dados& FDados;
    std::function<std::unique_ptr<TClasseNegocio>(TDM_Dados&)> FClasseObjetoNegocio;
    std::unique_ptr<TClasseNegocio> FObjetoNegocio;
    TTipoOperacao FTipoOperacao = toBrowser;
    QString FTituloFormulario;
    QString FHelpContext;
    std::unique_ptr<TDataSet> FODS_Dados;
    std::unique_ptr<TDataSet> FODS_Manutencao;
    TLigacaoCampos* FDS_Manutencao = nullptr; // child QObject

    void MontarJanela();
    void LigarAcao(QAction* Acao, void (TF_CadastroPadrao::*Handler)());
    // Opens an inclusion, alteration or exclusion of the maintenance row.
    void AbrirOperacao(TTipoOperacao pTipoOperacao);
    void VoltarAListagem();
    void AtualizarColunasGrade();
    void AjustarLarguras();
    void SelecionarLinhaGrade(int Linha);
    void AtualizarListagem(const QVariantList& Chave);
    QVariantList ChaveManutencao() const;
    void FocarPrimeiroCampo();
    // The question an action asks before it runs; false when the user declined.
    bool Prosseguir(const QAction* Acao);
    // Whether typed changes may be thrown away (a box titled Titulo); true: "Sim".
    bool PerguntarDescarte(const QString& Titulo);
    void MarcarValoresIniciais();
    void MostrarOperacao(TTipoOperacao pTipoOperacao);
    void ReservarTitulo();

    TModeloDataSet* FModelo = nullptr;         // child QObject
    QSortFilterProxyModel* FFiltro = nullptr;  // child QObject
    TLinhaFiltroGrade* FLinhaFiltro = nullptr; // child widget
    QList<QToolButton*> FBotoes;
    bool FSincronizando = false;
    QVariantList FValoresIniciais; // the row as the operation opened it
    QString FEstiloTitulo;
};
