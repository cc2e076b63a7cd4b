#pragma once

#include "U_CadastroFilhosPadrao.h"

class QFormLayout;
class QGroupBox;
class QVBoxLayout;
class TComboLookup;

// The child dialogs that tie a register row to a process of the contributor and to one of its
// suspension entries. Two kinds of link:
// - keyed by the process and the suspension: the row keeps the suspension's description in
//   DESCRICAO;
// - with a number of their own (drawn from the entity's sequence when the row is new): the row
//   keeps the texts of both choices in DESC_PROC_ADM_JUD and DES_IND_SUSP.
// A descendant names its entity and adds its amounts below GB_Processo (AdicionarGrupo).
class TF_CadVinculoProcesso : public TF_CadastroFilhoPadrao {
    Q_OBJECT

public:
    enum class TVariante { ChaveProcesso, NumeroProprio };

    TVariante Variante() const { return FVariante; }

    QGroupBox* GB_Processo = nullptr;
    TComboLookup* LC_Processo = nullptr;
    TComboLookup* LC_Suspensao = nullptr;

protected:
    TF_CadVinculoProcesso(QWidget* Dono, TVariante Variante);

    // Opens the process list and settles the suspension list on the row's process; a
    // descendant that overrides it calls it first.
    void MontarDetalhes() override;

    // Places a group of the descendant under the process group.
    void AdicionarGrupo(QWidget* Grupo);
    QFormLayout* FormularioProcesso() const { return FFormulario; }

    void ProcessoFechado();
    void SuspensaoFechada();

private:
    // The link's own number: the key column that is neither the master's nor the process's.
    QString CampoNumero() const;
    TDataSet* Linha() const;

    TVariante FVariante;
    QVBoxLayout* FLayout = nullptr;
    QFormLayout* FFormulario = nullptr;
};
