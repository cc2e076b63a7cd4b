/*
 * Extends the process-link form, built in its NumeroProprio variant, with a group of three
 * suspended-contribution amounts and gives it its own title. The base constructor runs first, so
 * TS_Dados and the maintenance binding already exist when the group is added. Its editors are
 * bound to the VLR_CP_SUSP, VLR_RAT_SUSP and VLR_SENAR_SUSP columns.
 */
#include "U_CadIndicativoComercializacaoProcesso.h"

#include "U_ControlesDados.h"

#include <QFormLayout>
#include <QGroupBox>

TF_CadIndicativoComercializacaoProcesso::TF_CadIndicativoComercializacaoProcesso(QWidget* Dono)
    : TF_CadVinculoProcesso(Dono, TVariante::NumeroProprio) {
    setObjectName(QStringLiteral("F_CadIndicativoComercializacaoProcesso"));
    GB_Valores = new QGroupBox(QStringLiteral(" Valores "), TS_Dados);
    GB_Valores->setObjectName(QStringLiteral("GB_Valores"));
    auto* f = new QFormLayout(GB_Valores);
    // Builds each of the three amount editors the same way, parented to the group so the group
    // owns them.
    const auto valor = [this](const char* Nome) {
        // At most 14 characters: 11 digits, the comma and the cents.
        auto* e = new TEditDecimal(11, 2, GB_Valores);
        e->setObjectName(QString::fromLatin1(Nome));
        e->setMaximumWidth(160);
        return e;
    };
    E_VlrCPSusp = valor("E_VlrCPSusp");
    E_VlrRatSusp = valor("E_VlrRatSusp");
    E_VlrSenarSusp = valor("E_VlrSenarSusp");
    f->addRow(QStringLiteral("Valor da Contribuição Previdenciária com exigibilidade Suspensa:"),
              E_VlrCPSusp);
    f->addRow(QStringLiteral("Valor da Contribuição para GILRAT com exigibilidade Suspensa:"),
              E_VlrRatSusp);
    f->addRow(QStringLiteral("Valor da Contribuição para o SENAR com exigibilidade Suspensa:"),
              E_VlrSenarSusp);
    // The group is handed to the base form's AdicionarGrupo instead of to a layout built here.
    AdicionarGrupo(GB_Valores);
    // Binding comes after the widgets exist, so each editor shows and writes its column of the
    // current row.
    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(E_VlrCPSusp, QStringLiteral("VLR_CP_SUSP"));
    l.Ligar(E_VlrRatSusp, QStringLiteral("VLR_RAT_SUSP"));
    l.Ligar(E_VlrSenarSusp, QStringLiteral("VLR_SENAR_SUSP"));
}

void TF_CadIndicativoComercializacaoProcesso::ConfigurarFormulario() {
    SetTituloFormulario(
        QStringLiteral("Módulo de Cadastro de Processos do Indicativo de Comercialização"));
}
