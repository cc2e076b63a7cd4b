#include "U_TrocaReciboAnterior.h"

#include "U_DataSet.h"
#include "U_Dialogos.h"
#include "U_ModeloDataSet.h"
#include "U_ReinfIntegracaoBase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_TrocaReciboAnterior::TF_TrocaReciboAnterior(TDataSet& Lista, TDM_Dados& Dados, QWidget* Pai)
    : QDialog(Pai), FDados(Dados) {
    setObjectName(QStringLiteral("F_TrocaReciboAnterior"));
    setWindowTitle(QStringLiteral("Troca de Recibo Anterior"));
    setModal(true);

    FTitulo =
        Dialogos::NovoTitulo(this, QStringLiteral("Módulo de Troca de Numero de Recibo Anterior"));

    const bool TemLinha = Lista.Active() && !Lista.IsEmpty();
    FIdLog = TemLinha ? Lista.Value(QStringLiteral("ID_LOG")).toLongLong() : 0;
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

    auto* Botoes = new QDialogButtonBox(this);
    FConfirmar = Botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    FConfirmar->setObjectName(QStringLiteral("B_Confirmar"));
    FConfirmar->setDefault(true);
    FCancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    FCancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(FConfirmar, &QPushButton::clicked, this, &TF_TrocaReciboAnterior::Confirmar);
    connect(FCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitulo);
    Layout->addWidget(Registro);
    Layout->addLayout(Formulario);
    Layout->addWidget(Botoes);
    FNovoRecibo->setFocus();
}

void TF_TrocaReciboAnterior::Confirmar() {
    Dialogos::Protegido(this, [this] {
        TReinfIntegracaoBase Base(FDados);
        Base.TrocarNumReciboAnterior(FNovoRecibo->text(), FIdLog);
    });
    accept();
}
