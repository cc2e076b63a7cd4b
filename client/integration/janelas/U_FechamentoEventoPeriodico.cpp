#include "U_FechamentoEventoPeriodico.h"

#include "U_CatalogoEventos.h"

#include "U_ControlesDados.h"
#include "U_Dialogos.h"
#include "U_OperacoesEscrituracao.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// A tick that shows the month's data: clicks and keys leave it as it is.
class TCaixaSomenteLeitura : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& /*Posicao*/) const override { return false; }
    void nextCheckState() override {}
};

} // namespace

TF_FechamentoEventoPeriodico::TF_FechamentoEventoPeriodico(TDM_Dados& Dados, QWidget* Pai)
    : TF_OperacaoEvento(Dados, QStringLiteral("F_FechamentoEventoPeriodico"),
                        QStringLiteral("Módulo de Fechamento de Evento Periódico"),
                        QStringLiteral("Módulo de Fechamento de Eventos Periódicos"), Pai) {
    auto* Formulario = new QFormLayout;
    FPeriodo = NovoPeriodo(*Formulario);

    // Ticked by the data of the month, never by the user.
    auto* Grupo = new QGroupBox(QStringLiteral(" Eventos da Escrituração: "), this);
    Grupo->setObjectName(QStringLiteral("CG_Eventos"));
    auto* GradeEventos = new QGridLayout(Grupo);
    QStringList Nomes;
    for (const CatalogoEventos::TEvento* e :
         CatalogoEventos::DaFamilia(2099, CatalogoEventos::TTipo::Periodico)) {
        Nomes << e->Nome();
    }
    for (qsizetype i = 0; i < Nomes.size(); ++i) {
        QCheckBox* Caixa = new TCaixaSomenteLeitura(Nomes[i], Grupo);
        Caixa->setObjectName(QStringLiteral("CB_") + QString(Nomes[i]).remove(QLatin1Char('-')));
        Caixa->setFocusPolicy(Qt::NoFocus);
        GradeEventos->addWidget(Caixa, static_cast<int>(i / 3), static_cast<int>(i % 3));
        FEventos << Caixa;
    }

    Montar({Formulario, Grupo});

    // The month most likely to be closed: the latest one with events not yet closed.
    const QDate Aberto = TOperacoesEscrituracao(FDados).UltimoPeriodoAberto();
    FPeriodo->SetData(Aberto.isValid() ? Aberto : QDate::currentDate());
    MarcarEventos();
    // The ticks always describe the month that would be closed (the row records that month's).
    connect(FPeriodo, &QLineEdit::textChanged, this,
            [this] { Dialogos::Protegido(this, [this] { MarcarEventos(); }); });
}

QDate TF_FechamentoEventoPeriodico::Periodo() const {
    return FPeriodo->Data();
}

bool TF_FechamentoEventoPeriodico::Marcado(const QString& Evento) const {
    for (const QCheckBox* Caixa : FEventos) {
        if (Caixa->text().compare(Evento, Qt::CaseInsensitive) == 0) {
            return Caixa->isChecked();
        }
    }
    return false;
}

void TF_FechamentoEventoPeriodico::MarcarEventos() {
    const QMap<QString, bool> Marcados = TOperacoesEscrituracao(FDados).EventosDoPeriodo(Periodo());
    for (QCheckBox* Caixa : FEventos) {
        Caixa->setChecked(Marcados.value(Caixa->text().toUpper(), false));
    }
}

void TF_FechamentoEventoPeriodico::Registrar() {
    TOperacoesEscrituracao(FDados).FecharEscrituracao(Periodo());
}
