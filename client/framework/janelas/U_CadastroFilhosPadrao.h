#pragma once

#include "U_ClasseNegocio.h"
#include "U_ControlesDados.h"
#include "U_DataSet.h"

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QTabWidget;
class TFRM_Filhos;

// The modal dialog in which one child row is edited. Nothing is written to the database here:
// "Gravar" posts the row into the frame's cache, "Cancelar" drops what was typed.
class TF_CadastroFilhoPadrao : public QDialog {
    Q_OBJECT

public:
    explicit TF_CadastroFilhoPadrao(QWidget* Dono);
    ~TF_CadastroFilhoPadrao() override;

    TClasseNegocio* ObjetoNegocio() const { return FObjetoNegocio; }
    void SetObjetoNegocio(TClasseNegocio* Valor) { FObjetoNegocio = Valor; }
    TTipoOperacao TipoOperacao() const { return FTipoOperacao; }
    void SetTipoOperacao(TTipoOperacao Valor) { FTipoOperacao = Valor; }
    const QString& TituloFormulario() const { return FTituloFormulario; }
    void SetTituloFormulario(const QString& Valor) { FTituloFormulario = Valor; }
    TDataSet* DataSetMestre() const { return FDataSetMestre; }
    void SetDataSetMestre(TDataSet* Valor) { FDataSetMestre = Valor; }
    TDataSet* DataSetManutencao() const { return FDataSetManutencao; }
    void SetDataSetManutencao(TDataSet* Valor) { FDataSetManutencao = Valor; }

    TLigacaoCampos& DS_Manutencao() { return *FDS_Manutencao; }

    // The window this dialog was opened from, at any depth (a grandchild dialog reaches the
    // register form that owns the datasets its frames share).
    template <class T> T* FormularioDono() const {
        for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (auto* f = dynamic_cast<T*>(w)) {
                return f;
            }
        }
        return nullptr;
    }

    QLabel* TB_Titulo = nullptr;
    QAction* A_Gravar = nullptr;
    QAction* A_Cancelar = nullptr;
    QTabWidget* PC_Dados = nullptr;
    QWidget* TS_Dados = nullptr;

    // Closing the dialog (Escape, the window's close button) cancels like "Cancelar".
    void reject() override;
    // Something was typed or changed (the row or its children) since the dialog opened.
    bool HaAlteracoes() const;

public slots:
    virtual void A_GravarExecute();
    virtual void A_CancelarExecute();

protected:
    virtual void ConfigurarFormulario();
    // The key of a row being included, before MontarDetalhes (which may list children under
    // it); by default the entity's own number (TClasseNegocio::PreencherChaveNova: the master
    // fields came from the frame).
    virtual void PreencherChaveNova(TDataSet& Linha);
    virtual void MontarDetalhes();
    // The child lists whose rows go with the row when "Confirmar Exclusão" deletes it. None by
    // default.
    virtual QList<TFRM_Filhos*> FilhosAExcluir() const;

    void showEvent(QShowEvent* Evento) override;
    void FormShow();
    void ConfigurarOperacaoFilho(TTipoOperacao pTipoOperacao);
    void LiberarCampos();
    void BloquearCampos();
    void HabilitarCampos(const QString& ListaCampos, bool Habilitar, bool Limpar);

private:
    TClasseNegocio* FObjetoNegocio = nullptr;
    TTipoOperacao FTipoOperacao = toBrowser;
    QString FTituloFormulario;
    TDataSet* FDataSetMestre = nullptr;
    TDataSet* FDataSetManutencao = nullptr;
    TLigacaoCampos* FDS_Manutencao = nullptr; // child QObject
    bool FMostrado = false;
    QVariantList FValoresIniciais;
    bool FDetalhesAlterados = false;
    // The question before deleting, or before throwing typed changes away; false: declined.
    bool ConfirmarExclusao();
    bool ConfirmarDescarte();
    std::shared_ptr<const TDataSet::TMarcoDetalhes> FMarcoDetalhes;
};
