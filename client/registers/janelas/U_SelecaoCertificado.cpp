#include "U_SelecaoCertificado.h"

#include "Fiskor_TLB.h"
#include "U_Dialogos.h"
#include "U_FuncoesBasicas.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

TF_SelecaoCertificado::TF_SelecaoCertificado(QWidget* Pai) : QDialog(Pai) {
    setObjectName(QStringLiteral("F_SelecaoCertificado"));
    setWindowTitle(QStringLiteral("Seleção de Certificado"));
    setModal(true);
    resize(640, 380);

    TB_Titulo = new QLabel(QStringLiteral("Módulo de Seleção de Certificado Digital"), this);
    TB_Titulo->setObjectName(QStringLiteral("TB_Titulo"));
    QFont Fonte = TB_Titulo->font();
    Fonte.setBold(true);
    Fonte.setPointSizeF(Fonte.pointSizeF() * 1.2);
    TB_Titulo->setFont(Fonte);

    auto* Grupo = new QGroupBox(QStringLiteral("Lista de Certificados"), this);
    Grupo->setObjectName(QStringLiteral("GB_Certificados"));
    LB_Certificados = new QListWidget(Grupo);
    LB_Certificados->setObjectName(QStringLiteral("LB_Certificados"));
    LB_Certificados->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* LayoutGrupo = new QVBoxLayout(Grupo);
    LayoutGrupo->addWidget(LB_Certificados);

    auto* Rotulo = new QLabel(QStringLiteral("Data de Vencimento:"), this);
    Rotulo->setObjectName(QStringLiteral("L_DataVencimento"));
    L_Vencimento = new QLabel(this);
    L_Vencimento->setObjectName(QStringLiteral("L_Vencimento"));
    auto* LinhaVencimento = new QHBoxLayout;
    LinhaVencimento->addWidget(Rotulo);
    LinhaVencimento->addWidget(L_Vencimento, 1);

    auto* Botoes = new QDialogButtonBox(this);
    B_Confirmar = Botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    B_Confirmar->setObjectName(QStringLiteral("B_Confirmar"));
    B_Confirmar->setDefault(true);
    B_Cancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(B_Confirmar, &QPushButton::clicked, this, &TF_SelecaoCertificado::B_ConfirmarClick);
    connect(B_Cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(TB_Titulo);
    Layout->addWidget(Grupo, 1);
    Layout->addLayout(LinhaVencimento);
    Layout->addWidget(Botoes);

    // Arrow keys move through the list as clicks do.
    connect(LB_Certificados, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* Atual, QListWidgetItem*) { ItemSelecionado(Atual); });
    connect(LB_Certificados, &QListWidget::itemDoubleClicked, this,
            &TF_SelecaoCertificado::B_ConfirmarClick);
}

TF_SelecaoCertificado::~TF_SelecaoCertificado() = default;

void TF_SelecaoCertificado::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    if (!FListado) {
        FListado = true;
        ListarCertificados();
        LB_Certificados->setFocus();
    }
}

// A certificate store that cannot be read simply lists nothing (or what it gave so far).
void TF_SelecaoCertificado::ListarCertificados() {
    try {
        FReinf = std::make_unique<TzelFiskor>();
        const QStringList Linhas =
            FReinf->ListarCertificados(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
        for (const QString& Linha : Linhas) {
            if (!Linha.isEmpty()) {
                auto* Item = new QListWidgetItem(Linha, LB_Certificados);
                Item->setToolTip(Linha);
            }
        }
        // Names that tell two certificates apart often differ at their end: the list opens as
        // wide as the longest one (up to most of the screen; the tooltip has the rest).
        const int Largura = LB_Certificados->sizeHintForColumn(0) +
                            2 * LB_Certificados->frameWidth() +
                            LB_Certificados->verticalScrollBar()->sizeHint().width() + 8;
        const int Limite =
            screen() != nullptr ? screen()->availableGeometry().width() * 3 / 4 : 900;
        LB_Certificados->setMinimumWidth(std::min(Largura, Limite));
        if (LB_Certificados->count() > 0) {
            LB_Certificados->setCurrentRow(0);
        }
    } catch (const std::exception&) {
    }
}

// A control that has already read the store tests a certificate as soon as it is named, and
// that test wants the password this dialog does not ask for: each expiry is read by a control
// that has not touched the store yet.
QString TF_SelecaoCertificado::Vencimento(const QString& Nome) {
    FReinf = std::make_unique<TzelFiskor>();
    FReinf->SetNomeCertificado(Nome);
    return FReinf->GetVencimentoCertificado();
}

void TF_SelecaoCertificado::ItemSelecionado(QListWidgetItem* Item) {
    L_Vencimento->clear();
    if (Item == nullptr) {
        return;
    }
    try {
        L_Vencimento->setText(Vencimento(Item->text()));
    } catch (const std::exception&) {
    }
}

void TF_SelecaoCertificado::B_ConfirmarClick() {
    const QListWidgetItem* Item = LB_Certificados->currentItem();
    if (Item == nullptr) {
        reject();
        return;
    }
    const QString Linha = Item->text();
    const bool Ok = Dialogos::Protegido(this, [this, &Linha] {
        const QString Validade = Vencimento(Linha);
        FChaveCertificado = Linha;
        FCNPJCertificado = FuncoesBasicas::PegarCNPJCertificado(Linha);
        FRazaoCertificado = FuncoesBasicas::PegarRazaoCertificado(Linha);
        FValidadeCertificado = Validade;
    });
    if (Ok) {
        accept();
    }
}
