#pragma once

#include "U_DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

// A read-only grid over a dataset: one column per visible field, captions from the field
// labels. Rows come from the dataset packet by packet as the view scrolls (canFetchMore), so
// a long listing shows its first screen without reading the rest.
class TModeloDataSet : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TModeloDataSet(TDataSet& DataSet, QObject* Pai = nullptr);

    int rowCount(const QModelIndex& Pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& Pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& Indice, int Papel = Qt::DisplayRole) const override;
    QVariant headerData(int Secao, Qt::Orientation Orientacao,
                        int Papel = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& Pai) const override;
    void fetchMore(const QModelIndex& Pai) override;

    // The dataset's field behind a model column.
    int CampoDaColuna(int Coluna) const;
    // Call after the entity changed the fields' visibility, captions or widths.
    void AtualizarColunas();

    // Display formats of a column that holds a CNPJ or a CPF (by its number of digits), or a
    // telephone number, kept as digits.
    static inline const QString FormatoDocumento = QStringLiteral("cnpj/cpf");
    static inline const QString FormatoTelefone = QStringLiteral("telefone");

    // The text a grid shows for a value under a display format: "#,##0.00" and the like for
    // amounts (exact, Brazilian separators), "dd/mm/yyyy" for dates, FormatoDocumento and
    // FormatoTelefone; the value's own text otherwise.
    static QString TextoExibicao(const QVariant& Valor, const QString& Formato);
    // A value stored without its edit mask's literals ("99.999.999/9999-99;0;_") shown with
    // them, as the edit shows it; a value that does not fill the mask exactly, or a mask whose
    // literals are stored, leaves the text as it is.
    static QString TextoComMascara(const QString& Valor, const QString& Mascara);
    // 14 digits as a CNPJ, 11 as a CPF, 8 as a CNPJ's root; anything else as it is.
    static QString TextoDocumento(const QString& Valor);
    // 10 or 11 digits as "(99) 9999-9999" / "(99) 99999-9999", 8 or 9 without the area code;
    // anything else as it is.
    static QString TextoTelefone(const QString& Valor);

private:
    QPointer<TDataSet> FDataSet;
    std::vector<int> FColunas;
};
