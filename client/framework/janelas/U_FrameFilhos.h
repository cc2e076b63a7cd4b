#pragma once

#include "U_ClasseNegocio.h"
#include "U_DataSet.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTabWidget;
class QVBoxLayout;
class QTableView;
class QToolButton;
class TF_CadastroFilhoPadrao;
class TDM_Dados;
class TLinhaFiltroGrade;
class TModeloDataSet;

// The children of the row a register form (or a child dialog) is editing: listed in a grid
// bound to the parent's data set as master, added, altered and deleted through modal child
// dialogs. Changes stay in ODS_DadosFilho's cache until the top-level form confirms.
class TFRM_Filhos : public QWidget {
    Q_OBJECT

public:
    explicit TFRM_Filhos(QWidget* Pai = nullptr);
    ~TFRM_Filhos() override;

    TDataSet* MasterDataSet() const { return FMasterDataSet; }
    void SetMasterDataSet(TDataSet* Valor) { FMasterDataSet = Valor; }
    const QString& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& Valor) { FMasterFields = Valor; }
    const QString& DetailFields() const { return FDetailFields; }
    void SetDetailFields(const QString& Valor) { FDetailFields = Valor; }
    const QString& Variables() const { return FVariables; }
    void SetVariables(const QString& Valor) { FVariables = Valor; }
    const QString& UpdateTable() const { return FUpdateTable; }
    void SetUpdateTable(const QString& Valor) { FUpdateTable = Valor; }
    const QString& SQLListarFilhos() const { return FSQLListarFilhos; }
    void SetSQLListarFilhos(const QString& Valor) { FSQLListarFilhos = Valor; }

    template <class T> void SetClasseObjeto() {
        FClasseObjeto = [](TDM_Dados& Dados) { return std::make_unique<T>(Dados); };
    }
    template <class T> void SetClasseFormularioFilho() {
        FClasseFormularioFilho = [](QWidget* Dono) { return std::make_unique<T>(Dono); };
    }
    // Created on first use (MontarAmbienteDetalhe).
    TClasseNegocio* ObjetoNegocioFilho() const { return FObjetoNegocioFilho.get(); }

    void SetTitulo(const QString& Titulo);

    void MontarAmbienteDetalhe();
    void PreencherChaveRelacional();
    void ExcluirFilhos();

    TDataSet& ODS_DadosFilho() { return *FODS_DadosFilho; }
    // Lists and edits a dataset that outlives the frame instead of its own: the grandchildren
    // of a child dialog, which must survive the dialog and keep each child row's pending
    // changes until the top-level form confirms. Set before MontarAmbienteDetalhe.
    void UsarDataSet(TDataSet& Externo);

    QLabel* TB_Titulo = nullptr;
    QToolButton* B_IncluirFilho = nullptr;
    QToolButton* B_AlterarFilho = nullptr;
    QToolButton* B_ExcluirFilho = nullptr;
    QTableView* GD_Filhos = nullptr;

signals:
    // A child dialog posted or deleted its row (Gravar): totals kept from the children are
    // worked out again here.
    void FilhosAlterados();

public slots:
    void B_IncluirFilhoClick();
    void B_AlterarFilhoClick();
    void B_ExcluirFilhoClick();

protected:
    void AbrirFormularioFilho(TTipoOperacao pTipoOperacao);

private:
    void Vincular(TDataSet* Anterior);
    void AjustarColunas();

    TDataSet* FMasterDataSet = nullptr;
    QString FMasterFields;
    QString FDetailFields;
    QString FVariables;
    QString FUpdateTable;
    QString FSQLListarFilhos;
    std::function<std::unique_ptr<TClasseNegocio>(TDM_Dados&)> FClasseObjeto;
    std::function<std::unique_ptr<TF_CadastroFilhoPadrao>(QWidget*)> FClasseFormularioFilho;
    std::unique_ptr<TClasseNegocio> FObjetoNegocioFilho;
    std::unique_ptr<TDataSet> FODS_Proprio;
    TDataSet* FODS_DadosFilho;                 // FODS_Proprio or the one of UsarDataSet
    TModeloDataSet* FModelo = nullptr;         // child QObject
    TLinhaFiltroGrade* FLinhaFiltro = nullptr; // child widget
    bool FSincronizando = false;
};

// A tab of Abas holding a child list: the page (named NomeAba, captioned Legenda), its layout,
// where a form puts what goes below the list (totals), and the frame (named NomeFrame, titled
// Titulo when one is given).
struct TAbaFilhos {
    QWidget* Aba;
    QVBoxLayout* Layout;
    TFRM_Filhos* Frame;
};
TAbaFilhos NovaAbaFilhos(QTabWidget* Abas, const QString& NomeAba, const QString& Legenda,
                         const QString& NomeFrame, const QString& Titulo = {});
