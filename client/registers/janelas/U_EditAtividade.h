#pragma once

#include "U_ClasseNegocio.h"
#include "U_PesquisaGeral.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;
class TLigacaoCampos;

// The economic activity of a register row: the code typed in, its description shown beside it
// on leaving the edit ("CÓDIGO DE ATIVIDADE INVÁLIDO!" for a code the table lacks), or a code
// chosen with "Pesquisar" in the general lookup.
class TEditAtividade : public QWidget {
    Q_OBJECT

public:
    explicit TEditAtividade(QWidget* Pai = nullptr);

    QLineEdit* E_CodAtividade = nullptr;
    QLineEdit* E_DesAtividade = nullptr;
    QPushButton* B_Pesquisar = nullptr;

    static QString TextoAtividadeInvalida();

    // The code edit shows and writes Campo of the binding's row.
    void Ligar(TLigacaoCampos& Ligacao, const QString& Campo);
    // The description of the code the row holds (nothing without a row).
    void MostrarDaLinha();

    // Searches Comando under Titulo, for the entity T. A row chosen puts its code into the row
    // being edited and its description beside it; a cancelled search keeps the code.
    template <class T> void Pesquisar(const QString& Titulo, const TComandoSQL& Comando) {
        if (Editando()) {
            Escolher(TF_PesquisaGeral::Criar<T>(this, Titulo, Comando));
        }
    }

signals:
    // "Pesquisar" was clicked: the window opens the search, whose query may depend on the row.
    void PesquisaPedida();

private:
    bool Editando() const;
    void Escolher(std::unique_ptr<TF_PesquisaGeral> Pesquisa);
    // Empty for no code.
    QString Descricao(const QString& Codigo) const;
    void Mostrar(const QString& Descricao);

    TLigacaoCampos* FLigacao = nullptr;
    QString FCampo;
};
