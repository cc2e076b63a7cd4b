#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TDM_Dados;

// The about box: product, version of the logged-in program and the software house, with links
// to the maker's news and home pages. Not modal; it frees itself when closed.
class TF_Sobre : public QDialog {
    Q_OBJECT

public:
    explicit TF_Sobre(TDM_Dados& Dados, QWidget* Owner = nullptr);

    QLabel* L_DesModulo = nullptr;
    QLabel* L_DesVersao = nullptr;
    QLabel* L_DesSoftHouse = nullptr;
    QPushButton* B_Sair = nullptr;

public slots:
    void L_DesModuloClick();
    void L_DesSoftHouseClick();
    void B_SairClick();

protected:
    void showEvent(QShowEvent* Evento) override;
    void paintEvent(QPaintEvent* Evento) override;

private:
    void FormShow();

    TDM_Dados& FDados;
};
