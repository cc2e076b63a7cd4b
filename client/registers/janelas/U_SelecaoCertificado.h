#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TzelFiskor;

// The certificates the component can sign with, one chosen by the user. After "Confirmar" the
// F* fields describe the chosen one; after "Cancelar" they stay empty.
class TF_SelecaoCertificado : public QDialog {
    Q_OBJECT

public:
    explicit TF_SelecaoCertificado(QWidget* Pai = nullptr);
    ~TF_SelecaoCertificado() override;

    QString FChaveCertificado;
    QString FCNPJCertificado;
    QString FRazaoCertificado;
    QString FValidadeCertificado;

    QLabel* TB_Titulo = nullptr;
    QListWidget* LB_Certificados = nullptr;
    QLabel* L_Vencimento = nullptr;
    QPushButton* B_Confirmar = nullptr;
    QPushButton* B_Cancelar = nullptr;

protected:
    void showEvent(QShowEvent* Evento) override;

private slots:
    void ItemSelecionado(QListWidgetItem* Item);
    void B_ConfirmarClick();

private:
    void ListarCertificados();
    // The expiry of the certificate Nome, as the component reports it.
    QString Vencimento(const QString& Nome);

    std::unique_ptr<TzelFiskor> FReinf;
    bool FListado = false;
};
