/*
 * A one-field form for a month that, when registered, has TOperacoesEscrituracao reopen the
 * bookkeeping of that month. Everything else comes from the TF_OperacaoEvento base.
 */
#include "U_ReaberturaEventoPeriodico.h"

#include "U_ControlesDados.h"
#include "U_OperacoesEscrituracao.h"

#include <QFormLayout>

TF_ReaberturaEventoPeriodico::TF_ReaberturaEventoPeriodico(TDM_Dados& Dados, QWidget* Pai)
    : TF_OperacaoEvento(Dados, QStringLiteral("F_ReaberturaEventoPeriodico"),
                        QStringLiteral("Módulo e Reabertura de Evento Periódico"),
                        QStringLiteral("Módulo de Rebertura de Evento Periodico"), Pai) {
    auto* Formulario = new QFormLayout;
    // NovoPeriodo adds the month field to Formulario, so Montar can only follow once the layout is
    // filled.
    FPeriodo = NovoPeriodo(*Formulario);
    Montar({Formulario});
}

QDate TF_ReaberturaEventoPeriodico::Periodo() const {
    return FPeriodo->Data();
}

void TF_ReaberturaEventoPeriodico::Registrar() {
    TOperacoesEscrituracao(FDados).ReabrirEscrituracao(Periodo());
}
