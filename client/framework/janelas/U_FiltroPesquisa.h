#pragma once

#include "U_ClasseNegocio.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The filter builder of the lookup dialog: rows of field, operator and value joined by "e" /
// "ou". It hands out a condition whose columns are the query's own (prefixed) and whose values
// are parameters: what the user types never becomes SQL text.
class TFiltroPesquisa : public QWidget {
    Q_OBJECT

public:
    struct TLinha {
        QComboBox* Conector = nullptr; // "e" / "ou"; hidden on the first row
        QComboBox* Campo = nullptr;
        QComboBox* Operador = nullptr;
        QLineEdit* Valor = nullptr;
        QToolButton* Remover = nullptr;
    };

    explicit TFiltroPesquisa(QWidget* Pai = nullptr);

    // The fields offered: those of DataSet, by their labels (hidden ones too).
    void DefinirCampos(const TDataSet& DataSet);
    // Adds an empty row and returns its index.
    int AdicionarCondicao();
    void Limpar();
    const QList<TLinha>& Linhas() const { return FLinhas; }
    QToolButton* B_Adicionar = nullptr;

    // Rows without a field, or without a value where the operator needs one, are left out.
    // Columns are written Prefixo + name; parameter names begin with "FILTRO_".
    TComandoSQL Condicao(const QString& Prefixo = QStringLiteral("PQG.")) const;

    // The operators, in the order of the list (the captions shown).
    static QStringList Operadores();

private:
    struct TCampoFiltro {
        QString Nome;
        QString Rotulo;
        QMetaType::Type Tipo;
    };
    void RemoverLinha(QToolButton* Botao);

    QList<TCampoFiltro> FCampos;
    QList<TLinha> FLinhas;
    QVBoxLayout* FLayoutLinhas = nullptr;
};
