/*
 * Base for child forms that link a row to an administrative or judicial process and to one of its
 * suspensions. The process group sits in a vertical layout that ends in a stretch, and subclasses
 * add their own groups through AdicionarGrupo. The variant sets the behaviour. ChaveProcesso
 * copies the suspension description into DESCRICAO; the other variants copy the combo texts into
 * DESC_PROC_ADM_JUD and DES_IND_SUSP, and NumeroProprio numbers each new row. MontarDetalhes opens
 * the process list and then runs ProcessoFechado, which loads the suspensions of the row's
 * process.
 */
#include "U_CadVinculoProcesso.h"

#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_InfoSuspensao.h"
#include "U_ProcessoAdmJud.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

const QString IdProcesso = QStringLiteral("ID_PROC_ADM_JUD");
const QString IdSuspensao = QStringLiteral("ID_INFO_SUSP");

// Splits on ';', trims each name, upper-cases it and drops blank ones: " id_a ; ;ID_B" gives ID_A
// and ID_B.
QStringList Nomes(const QString& Lista) {
    QStringList nomes;
    for (const QString& n : Lista.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!n.trimmed().isEmpty()) {
            nomes << n.trimmed().toUpper();
        }
    }
    return nomes;
}

} // namespace

TF_CadVinculoProcesso::TF_CadVinculoProcesso(QWidget* Dono, TVariante Variante)
    : TF_CadastroFilhoPadrao(Dono), FVariante(Variante) {
    FLayout = new QVBoxLayout(TS_Dados);
    GB_Processo = new QGroupBox(QStringLiteral(" Processo Administrativo/Judicial "), TS_Dados);
    GB_Processo->setObjectName(QStringLiteral("GB_Processo"));
    FFormulario = new QFormLayout(GB_Processo);
    LC_Processo = new TComboLookup(GB_Processo);
    LC_Processo->setObjectName(QStringLiteral("LC_Processo"));
    LC_Suspensao = new TComboLookup(GB_Processo);
    LC_Suspensao->setObjectName(QStringLiteral("LC_Suspensao"));
    for (TComboLookup* c : {LC_Processo, LC_Suspensao}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(50);
    }
    FFormulario->addRow(QStringLiteral("Processo:"), LC_Processo);
    FFormulario->addRow(QStringLiteral("Suspensão:"), LC_Suspensao);
    FLayout->addWidget(GB_Processo);
    FLayout->addStretch();
    // The processes are read by number and description.
    resize(900, 450);

    DS_Manutencao().Ligar(LC_Processo, IdProcesso);
    DS_Manutencao().Ligar(LC_Suspensao, IdSuspensao);
    // After the binding's own handler: the row already holds the choice.
    connect(LC_Processo, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { ProcessoFechado(); }); });
    connect(LC_Suspensao, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { SuspensaoFechada(); }); });
}

void TF_CadVinculoProcesso::AdicionarGrupo(QWidget* Grupo) {
    // Inserting at count()-1 places the group just before the stretch added in the constructor;
    // this relies on the stretch staying the last item.
    FLayout->insertWidget(FLayout->count() - 1, Grupo);
}

// Returns null when there is no dataset, when it is closed, or when it has no current record (a
// negative RecNo).
TDataSet* TF_CadVinculoProcesso::Linha() const {
    TDataSet* ds = DataSetManutencao();
    return ds != nullptr && ds->Active() && ds->RecNo() >= 0 ? ds : nullptr;
}

// Returns the first key field that is neither a master field nor one of the two process ids. For
// keys "ID_PAI;NUM_SEQ;ID_PROC_ADM_JUD" with master "ID_PAI", this gives NUM_SEQ. The result is
// empty when there is no business object or no such key.
QString TF_CadVinculoProcesso::CampoNumero() const {
    if (ObjetoNegocio() == nullptr) {
        return {};
    }
    const QStringList mestre = Nomes(ObjetoNegocio()->MasterFields());
    for (const QString& k : Nomes(ObjetoNegocio()->KeyFieldsNames())) {
        if (!mestre.contains(k) && k != IdProcesso && k != IdSuspensao) {
            return k;
        }
    }
    return {};
}

void TF_CadVinculoProcesso::MontarDetalhes() {
    TDM_Dados* dados = DM_Dados();
    if (dados == nullptr) {
        return;
    }
    // Closing first makes the process list reload each time the form is built.
    LC_Processo->Fechar();
    LC_Processo->Abrir(*dados, TProcessoAdmJud::SQLComboProcesso());
    TDataSet* ds = Linha();
    // Only rows being inserted get a sequential number; rows being edited keep theirs.
    if (FVariante == TVariante::NumeroProprio && ds != nullptr &&
        ds->State() == TEstadoDataSet::dsInsert) {
        const QString numero = CampoNumero();
        if (!numero.isEmpty()) {
            DefinirCampo(*ds, numero, ObjetoNegocio()->PegarProximoSequencial());
        }
    }
    DS_Manutencao().AtualizarControles();
    ProcessoFechado();
}

void TF_CadVinculoProcesso::ProcessoFechado() {
    TDataSet* ds = Linha();
    TDM_Dados* dados = DM_Dados();
    if (dados == nullptr) {
        return;
    }
    const QVariant processo = LC_Processo->Valor();
    // In this variant, an empty process text stops the handler and leaves the suspension list as
    // it is.
    if (FVariante == TVariante::ChaveProcesso) {
        if (LC_Processo->currentText().isEmpty()) {
            return;
        }
        LC_Suspensao->Fechar();
        LC_Suspensao->Abrir(*dados, TInfoSuspensao::SQLComboSuspensao(processo));
        DS_Manutencao().AtualizarControles();
        if (ds == nullptr) {
            return;
        }
        // A suspension of another process does not stay chosen under this one.
        if (LC_Suspensao->Valor().isNull() && !ds->FieldByName(IdSuspensao).SomenteLeitura) {
            DefinirCampo(*ds, IdSuspensao, QVariant());
        }
        DefinirCampo(*ds, QStringLiteral("DESCRICAO"),
                     LC_Suspensao->Coluna(QStringLiteral("DESC_IND_SUSPENSAO")));
        DS_Manutencao().AtualizarControles();
        return;
    }
    if (ds != nullptr) {
        DefinirCampo(*ds, QStringLiteral("DESC_PROC_ADM_JUD"),
                     processo.isNull() ? QVariant() : QVariant(LC_Processo->currentText()));
    }
    // The suspension list is always closed and reopened only for a chosen process. With no process
    // it stays empty, and the suspension and its text are cleared unless the suspension field is
    // read-only.
    LC_Suspensao->Fechar();
    if (!processo.isNull()) {
        LC_Suspensao->Abrir(*dados, TInfoSuspensao::SQLComboSuspensao(processo));
    }
    DS_Manutencao().AtualizarControles();
    if (ds != nullptr && LC_Suspensao->Valor().isNull() &&
        !ds->FieldByName(IdSuspensao).SomenteLeitura) {
        DefinirCampo(*ds, IdSuspensao, QVariant());
        DefinirCampo(*ds, QStringLiteral("DES_IND_SUSP"), QVariant());
        DS_Manutencao().AtualizarControles();
    }
}

void TF_CadVinculoProcesso::SuspensaoFechada() {
    TDataSet* ds = Linha();
    if (ds == nullptr) {
        return;
    }
    if (FVariante == TVariante::ChaveProcesso) {
        DefinirCampo(*ds, QStringLiteral("DESCRICAO"),
                     LC_Suspensao->Coluna(QStringLiteral("DESC_IND_SUSPENSAO")));
    } else {
        // The text is null when no suspension is chosen; otherwise it is the combo's visible text.
        DefinirCampo(*ds, QStringLiteral("DES_IND_SUSP"),
                     LC_Suspensao->Valor().isNull() ? QVariant()
                                                    : QVariant(LC_Suspensao->currentText()));
    }
}
