#pragma once

#include "U_ClasseNegocio.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class TDM_Dados;

// A date typed in a fixed format ("dd/MM/yyyy" or "MM/yyyy"); empty means no date.
class TEditData : public QLineEdit {
    Q_OBJECT

public:
    explicit TEditData(const QString& Formato = QStringLiteral("dd/MM/yyyy"),
                       QWidget* Pai = nullptr);

    const QString& Formato() const { return FFormato; }
    // Invalid when empty or incomplete; "MM/yyyy" gives the first day of the month.
    QDate Data() const;
    void SetData(const QDate& Data);

signals:
    void DataAlterada();

private:
    QString FFormato;
};

// A drop-down list over a lookup query: the key column is the value, the list column is shown.
class TComboLookup : public QComboBox {
    Q_OBJECT

public:
    explicit TComboLookup(QWidget* Pai = nullptr);

    void Abrir(TDM_Dados& Dados, const TComandoSQL& Comando,
               const QString& CampoChave = QStringLiteral("CODIGO"),
               const QString& CampoLista = QStringLiteral("DESCRICAO"));
    // Empties the list (no value).
    void Fechar();
    bool Aberto() const { return FAberto; }

    // Null when nothing is chosen.
    QVariant Valor() const;
    // A value the list does not hold leaves nothing chosen.
    void SetValor(const QVariant& Valor);
    // Whether the user's last choice changed the value.
    bool Modificado() const { return FModificado; }

signals:
    // The user chose an entry (the list closed up with a choice).
    void Fechado();

private:
    bool FAberto = false;
    bool FModificado = false;
    QVariant FValorAnterior;
};

// Binds edit controls to the fields of a dataset's current row: the controls show the row
// whenever the dataset moves, reopens or changes it, and what the user types is written into
// the row at once (only while the row is being inserted or edited). A control is read-only
// when its field is (TCampo::SomenteLeitura) or the row is not being edited. Masks come from
// the field (the register masks "999\.999\.999\-99;0;_": literals shown, not stored).
class TLigacaoCampos : public QObject {
    Q_OBJECT

public:
    explicit TLigacaoCampos(QObject* Pai = nullptr);

    void SetDataSet(TDataSet* DataSet);
    TDataSet* DataSet() const { return FDataSet; }

    void Ligar(QLineEdit* Edit, const QString& Campo);
    void Ligar(QPlainTextEdit* Memo, const QString& Campo);
    void Ligar(TEditData* Edit, const QString& Campo);
    void Ligar(QCheckBox* Caixa, const QString& Campo, const QString& Marcado = QStringLiteral("S"),
               const QString& Desmarcado = QStringLiteral("N"));
    void Ligar(TComboLookup* Combo, const QString& Campo);
    // Button i of the group stands for Valores[i].
    void Ligar(QButtonGroup* Grupo, const QString& Campo, const QStringList& Valores);

    // The control bound to a field (nullptr when none).
    QWidget* Controle(const QString& Campo) const;

    void AtualizarControles();
    void AtualizarEstado();

private:
    struct TLigacao;
    QPointer<TDataSet> FDataSet;
    QList<TLigacao*> FLigacoes; // owned
    bool FAtualizando = false;

public:
    ~TLigacaoCampos() override;
};

// Keys other than the digits 0 to 9, backspace, line feed and carriage return are discarded.
void AceitarSomenteDigitos(QWidget* Edit);
// The Enter key moves to the next control of the window (multi-line edits and buttons keep it).
void EnterMudaCampo(QWidget* Janela);
