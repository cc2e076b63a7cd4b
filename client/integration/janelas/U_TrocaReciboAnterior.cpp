/*
 * A dialog that shows one log row of a list read-only and takes a new previous-receipt number for
 * it. The constructor copies each shown value from the list's current row once, so later moves of
 * the list do not change the dialog. It also keeps the row's ID_LOG. Registrar hands the typed
 * number and that kept id to TReinfIntegracaoBase, which swaps the number on that log row.
 */
#include "U_TrocaReciboAnterior.h"

#include "U_DataSet.h"
#include "U_ModeloDataSet.h"
#include "U_ReinfIntegracaoBase.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

TF_TrocaReciboAnterior::TF_TrocaReciboAnterior(TDataSet& Lista, TDM_Dados& Dados, QWidget* Pai)
    // The error of a refused number has been shown; the dialog does not ask again.
    : TF_OperacaoEvento(Dados, QStringLiteral("F_TrocaReciboAnterior"),
                        QStringLiteral("Troca de Recibo Anterior"),
                        QStringLiteral("Módulo de Troca de Numero de Recibo Anterior"), Pai,
                        TRecusa::Fecha) {
    // An inactive or empty list leaves every field blank and FIdLog at 0, and Registrar still
    // passes that 0 on.
    const bool TemLinha = Lista.Active() && !Lista.IsEmpty();
    FIdLog = TemLinha ? Lista.Value(QStringLiteral("ID_LOG")).toLongLong() : 0;
    // Campo builds one read-only edit named E_ plus the column name. TModeloDataSet::TextoExibicao
    // fills it with the optional format, e.g. DTA_APURACAO_DOC shown as dd/mm/yyyy.
    const auto Campo = [&](const char* Nome, const QString& Formato = QString()) {
        auto* Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("E_") + QString::fromLatin1(Nome));
        Edit->setReadOnly(true);
        if (TemLinha) {
            Edit->setText(TModeloDataSet::TextoExibicao(Lista.Value(QLatin1String(Nome)), Formato));
        }
        return Edit;
    };
    auto* Registro = new QGroupBox(this);
    Registro->setObjectName(QStringLiteral("GB_Registro"));
    auto* Campos = new QFormLayout(Registro);
    Campos->addRow(QStringLiteral("ID Evento:"), Campo("ID_EVENTO"));
    // The log number beside its description.
    auto* Descricao = new QHBoxLayout;
    QLineEdit* IdLog = Campo("ID_LOG");
    IdLog->setAccessibleName(QStringLiteral("ID Log"));
    // About twelve average characters wide, leaving the rest of the row to the description, which
    // is added with stretch 1.
    IdLog->setMaximumWidth(IdLog->fontMetrics().averageCharWidth() * 12);
    Descricao->addWidget(IdLog);
    Descricao->addWidget(Campo("DES_TIPO_ID_REGISTRO"), 1);
    Campos->addRow(QStringLiteral("Descricao:"), Descricao);
    Campos->addRow(QStringLiteral("Num. Recibo:"), Campo("NUM_RECIBO_ANTERIOR"));
    Campos->addRow(QStringLiteral("Data Apuracao:"),
                   Campo("DTA_APURACAO_DOC", QStringLiteral("dd/mm/yyyy")));
    Campos->addRow(QStringLiteral("Data Envio:"),
                   Campo("DATA_ENVIO", QStringLiteral("dd/mm/yyyy")));
    Campos->addRow(QStringLiteral("Status:"), Campo("FLG_STATUS"));
    Campos->addRow(QStringLiteral("Status Log:"), Campo("FLG_STATUS_LOG"));

    FNovoRecibo = new QLineEdit(this);
    FNovoRecibo->setObjectName(QStringLiteral("E_NovoNumRecibo"));
    FNovoRecibo->clear();
    auto* Formulario = new QFormLayout;
    Formulario->addRow(QStringLiteral("&Novo Numero de Recibo Anterior:"), FNovoRecibo);

    Montar({Registro, Formulario});
    // Focus is given after Montar has placed the edit in the window's layout.
    FNovoRecibo->setFocus();
}

void TF_TrocaReciboAnterior::Registrar() {
    TReinfIntegracaoBase Base(FDados);
    Base.TrocarNumReciboAnterior(FNovoRecibo->text(), FIdLog);
}
