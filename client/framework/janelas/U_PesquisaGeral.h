#pragma once

#include "U_ClasseNegocio.h"
#include "U_DMDados.h"
#include "U_DataSet.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class TFiltroPesquisa;
class TModeloDataSet;

// The general lookup: the user filters the rows of a query, searches and picks one. After the
// dialog closes the caller reads the chosen row from ODS_ResultadoPesquisa (no row after
// "Cancelar").
class TF_PesquisaGeral : public QDialog {
    Q_OBJECT

public:
    // An empty query searches the entity's own listing by its key fields; a given query is
    // searched by COD_ATIVIDADE (the activity lookups).
    template <class T>
    static std::unique_ptr<TF_PesquisaGeral> Criar(QWidget* AOwner,
                                                   const QString& ATituloFormularioPesquisa,
                                                   const TComandoSQL& ASQLPesquisa = {});
    TF_PesquisaGeral(QWidget* AOwner, std::unique_ptr<TClasseNegocio> AObjetoNegocio,
                     const QString& ATituloFormularioPesquisa,
                     const TComandoSQL& ASQLPesquisa = {});
    ~TF_PesquisaGeral() override;

    TClasseNegocio& ObjetoNegocio() const { return *FObjetoNegocio; }
    const QString& KeyFieldNames() const { return FKeyFieldNames; }
    void SetKeyFieldNames(const QString& Valor) { FKeyFieldNames = Valor; }
    const TComandoSQL& SQLPesquisa() const { return FSQLPesquisa; }
    void SetSQLPesquisa(const TComandoSQL& Valor);

    // Searches with the given condition (columns prefixed "PQG.", values as parameters) and
    // selects at once.
    void PesquisaDireta(const TComandoSQL& ASQLWhere);

    // Escape and the close button leave no row either, as "Cancelar" does.
    void reject() override;

    TDataSet& ODS_Pesquisa() { return *FODS_Pesquisa; }
    TDataSet& ODS_ResultadoPesquisa() { return *FODS_ResultadoPesquisa; }

    QLabel* TB_Titulo = nullptr;
    TFiltroPesquisa* FC_FiltroPesquisaGeral = nullptr;
    QPushButton* B_Pesquisar = nullptr;
    QPushButton* B_LimparPesquisa = nullptr;
    QPushButton* B_Ajuda = nullptr;
    QTableView* G_Pesquisa = nullptr;
    QPushButton* B_Selecionar = nullptr;
    QPushButton* B_Cancelar = nullptr;

public slots:
    void B_PesquisarClick();
    void B_SelecionarClick();
    void B_CancelarClick();
    void B_AjudaClick();

private:
    void Pesquisar(const TComandoSQL& Condicao);

    std::unique_ptr<TClasseNegocio> FObjetoNegocio;
    QString FKeyFieldNames;
    TComandoSQL FSQLPesquisa;
    std::unique_ptr<TDataSet> FODS_Pesquisa;
    std::unique_ptr<TDataSet> FODS_ResultadoPesquisa;
    TModeloDataSet* FModelo = nullptr; // child QObject
};

template <class T>
std::unique_ptr<TF_PesquisaGeral> TF_PesquisaGeral::Criar(QWidget* AOwner,
                                                          const QString& ATituloFormularioPesquisa,
                                                          const TComandoSQL& ASQLPesquisa) {
    return std::make_unique<TF_PesquisaGeral>(AOwner, std::make_unique<T>(*DM_Dados()),
                                              ATituloFormularioPesquisa, ASQLPesquisa);
}
