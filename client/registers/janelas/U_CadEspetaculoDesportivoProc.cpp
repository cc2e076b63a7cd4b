/*
 * Builds the dialog for one process link of a sports show. It adds the suspended contribution
 * amount to the base class's process form and binds it to VLR_CP_SUSP, the column that
 * TotalizarProcessos sums for the show.
 */
#include "U_CadEspetaculoDesportivoProc.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>

TF_CadEspetaculoDesportivoProc::TF_CadEspetaculoDesportivoProc(QWidget* Dono)
    : TF_CadVinculoProcesso(Dono, TVariante::NumeroProprio) {
    setObjectName(QStringLiteral("F_CadEspetaculoDesportivoProc"));
    E_VlrCPSusp = new TEditDecimal(12, 2, GB_Processo);
    E_VlrCPSusp->setObjectName(QStringLiteral("E_VlrCPSusp"));
    E_VlrCPSusp->setMaxLength(14);
    E_VlrCPSusp->setMaximumWidth(160);
    FormularioProcesso()->addRow(
        QStringLiteral("Valor da contribuição previdenciária com exigibilidade suspensa:"),
        E_VlrCPSusp);
    DS_Manutencao().Ligar(E_VlrCPSusp, QStringLiteral("VLR_CP_SUSP"));
}

// Only the title and the opening page are set here; the object class comes from the show's frame.
void TF_CadEspetaculoDesportivoProc::ConfigurarFormulario() {
    SetTituloFormulario(
        QStringLiteral("Módulo de Cadastro de Processos de Recursos do Estáculo Desportivo"));
    PC_Dados->setCurrentWidget(TS_Dados);
}
