#pragma once

#include "U_ClasseNegocio.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QVariant>

class QAbstractButton;
class QFontMetrics;
class QButtonGroup;
class QSortFilterProxyModel;
class QTableView;
class QCheckBox;
class QAction;
class QToolButton;
class QVBoxLayout;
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
    // Digits typed that make no date of the calendar (31/02, or some positions still blank):
    // the field cannot take it, so the edit keeps the text and the save refuses it as "data
    // inválida".
    bool Impossivel() const;

signals:
    void DataAlterada();

protected:
    // A click past the digits typed puts the cursor where typing goes on, never after the mask.
    void mousePressEvent(QMouseEvent* Evento) override;
    void mouseReleaseEvent(QMouseEvent* Evento) override;

private:
    void CursorNaLacuna();
    QString FFormato;
};

// An amount typed with a decimal comma ("1234,56"), at most Inteiros digits before it and Casas
// after it; the field receives it with a decimal point, exactly as typed.
class TEditDecimal : public QLineEdit {
    Q_OBJECT

public:
    explicit TEditDecimal(int Inteiros, int Casas, QWidget* Pai = nullptr);

    int Casas() const { return FCasas; }
    // "1234,5" -> "1234.5"; empty stays empty.
    static QString ParaCampo(const QString& Texto);
    // A stored amount as the user reads it: "1234.5" -> "1234,5".
    static QString ParaTela(const QString& Valor);

private:
    int FCasas;
};

// A number typed as digits and shown, while it is typed, with the punctuation of its format
// (Formatar): only digits and the format's characters are accepted, at most MaxDigitos()
// digits, and a bound field receives the digits alone. A number already longer than that (a
// stored one, or one whose format changed) is left as it is and may only lose digits.
class TEditNumeroFormatado : public QLineEdit {
    Q_OBJECT

public:
    // "(11) 3000-0000" -> "1130000000".
    static QString Digitos(const QString& Texto);
    // The digits as the edit shows them.
    virtual QString Formatar(const QString& Digitos) const = 0;
    virtual int MaxDigitos() const = 0;

protected:
    TEditNumeroFormatado(const QString& Pontuacao, QWidget* Pai);
    // The text shown again in the current format, the cursor after the same digits.
    void Reformatar();
    // Backspace and Delete step over the format's characters to the digit beside them.
    void keyPressEvent(QKeyEvent* Evento) override;

private:
    class TValidador;
    // The digits of the text as last accepted: what a change may keep beyond MaxDigitos().
    qsizetype FDigitosAtuais = 0;
};

// A telephone number typed as it reads, "(99) 9999-9999" with 10 digits and "(99) 99999-9999"
// with 11 (fewer while typing), at most MaxDigitos digits (beyond 11 they show as they are).
class TEditTelefone : public TEditNumeroFormatado {
    Q_OBJECT

public:
    explicit TEditTelefone(int MaxDigitos = 11, QWidget* Pai = nullptr);

    QString Formatar(const QString& Digitos) const override;
    int MaxDigitos() const override { return FMaxDigitos; }

private:
    int FMaxDigitos;
};

// An inscription typed as its kind reads: a CNPJ "99.999.999/9999-99", a CPF "999.999.999-99"
// (fewer digits while typing), without a kind the digits as typed (at most 14). The kind may
// change at any time (a binding can take it from another field of the row, LigarInscricao): the
// digits stay and show in the new kind's mask.
class TEditInscricao : public TEditNumeroFormatado {
    Q_OBJECT

public:
    enum class TTipo { Nenhum, CNPJ, CPF };

    explicit TEditInscricao(TTipo Tipo = TTipo::Nenhum, QWidget* Pai = nullptr);

    TTipo Tipo() const { return FTipo; }
    void SetTipo(TTipo Tipo);
    // The kind named by an inscription-type code of the authority's tables: 1 CNPJ, 2 CPF;
    // any other (or none) has no mask.
    static TTipo TipoDoCodigo(const QVariant& Codigo);

    QString Formatar(const QString& Digitos) const override;
    int MaxDigitos() const override;

private:
    TTipo FTipo;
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
    // A display format of the grids (TModeloDataSet::TextoExibicao) for the texts of the list:
    // applied to the part before the first " - " of a text the query builds as "number -
    // name", or to the whole text without one. Set before Abrir.
    void SetFormatoLista(const QString& Formato) { FFormatoLista = Formato; }
    bool Aberto() const { return FAberto; }

    // Null when nothing is chosen.
    QVariant Valor() const;
    // A value the list does not hold leaves nothing chosen.
    void SetValor(const QVariant& Valor);
    // Whether the user's last choice changed the value.
    bool Modificado() const { return FModificado; }
    // Another column of the query, on the chosen entry (null when nothing is chosen).
    QVariant Coluna(const QString& Nome) const;

signals:
    // The user chose an entry (the list closed up with a choice).
    void Fechado();

private:
    bool FAberto = false;
    bool FModificado = false;
    QVariant FValorAnterior;
    QString FFormatoLista;
};

// A one-line label that gives way when its room is short: its text cut at the end with "…"
// instead of pushing its neighbours out of sight (its owner puts the whole text in the tooltip).
class TRotuloCortado : public QLabel {
    Q_OBJECT

public:
    explicit TRotuloCortado(QWidget* Pai = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the label's current width.
    QString TextoMostrado() const;

protected:
    void paintEvent(QPaintEvent* Evento) override;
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
    // An inscription whose kind is the inscription-type code held in CampoTipo of the same row
    // (TEditInscricao::TipoDoCodigo): the mask follows the row and every change of that field.
    void LigarInscricao(TEditInscricao* Edit, const QString& Campo, const QString& CampoTipo);
    // A password or PIN: the edit never shows the stored value (only that one is stored); what
    // the user types replaces it, and emptying the edit again keeps the stored one.
    void LigarSegredo(QLineEdit* Edit, const QString& Campo);
    void Ligar(QPlainTextEdit* Memo, const QString& Campo);
    void Ligar(TEditData* Edit, const QString& Campo);
    void Ligar(QCheckBox* Caixa, const QString& Campo, const QString& Marcado = QStringLiteral("S"),
               const QString& Desmarcado = QStringLiteral("N"));
    void Ligar(TComboLookup* Combo, const QString& Campo);
    // Button i of the group stands for Valores[i].
    void Ligar(QButtonGroup* Grupo, const QString& Campo, const QStringList& Valores);

    // The control bound to a field (nullptr when none).
    QWidget* Controle(const QString& Campo) const;
    // The caption the window shows for a field: the label of its bound control (RotuloDoControle);
    // empty when it has none.
    QString RotuloCampo(const QString& Campo) const;
    // One message per bound date edit showing an impossible date ("Data": data inválida
    // (31/02/2026).), by the caption the window shows; empty when there is none.
    QStringList DatasImpossiveis() const;

    void AtualizarControles();
    void AtualizarEstado();

private:
    struct TLigacao;
    void Escrever(TLigacao& Ligacao, const QVariant& Valor);
    void AtualizarControle(TLigacao& Ligacao);

    QPointer<TDataSet> FDataSet;
    QList<TLigacao*> FLigacoes; // owned
    bool FAtualizando = false;
    const TLigacao* FOrigem = nullptr; // the control being written from

public:
    ~TLigacaoCampos() override;
};

// A grid's filter row: one edit per column above the view, kept under the header's sections.
// A row stays visible when each column's text contains what was typed for it (ignoring
// case). The view shows Proxy(), whose source is the model given.
class TLinhaFiltroGrade : public QWidget {
    Q_OBJECT

public:
    TLinhaFiltroGrade(QTableView* Grade, QAbstractItemModel* Modelo, QWidget* Pai);

    QSortFilterProxyModel* Proxy() const { return FProxy; }
    // The edit of a view column (nullptr when there is no such column).
    QLineEdit* Filtro(int Coluna) const;
    void Posicionar();

private:
    void Atualizar();

    QTableView* FGrade;
    QSortFilterProxyModel* FProxy; // child QObject
    QList<QLineEdit*> FFiltros;
};

// The caption a window shows for Controle, without "&" and the closing ":": the label whose
// buddy it is, else the label of the form-layout row that holds it (alone or with a button
// beside it). Empty when no label names it.
QString RotuloDoControle(const QWidget* Controle);

// Whether a bound control refuses changes (read-only edit, or a check box, combo or radio
// button locked by its binding).
bool SomenteLeituraControle(const QWidget* Controle);

// Typed letters turned to upper or lower case as they arrive (the registers' "CharCase").
enum class TCaixaTexto { Normal, Maiusculas, Minusculas };
void DefinirCaixaTexto(QLineEdit* Edit, TCaixaTexto Caixa);

// A standard icon drawn in the button's text colour, again whenever the skin changes: the
// style's media icons are black and vanish on a dark skin.
void IconeNaCorDoTexto(QAbstractButton* Botao, QStyle::StandardPixmap Icone);

// A text set into an edit shown from its start (not scrolled to its end), whole in the tooltip
// when it does not fit.
void MostrarDoInicio(QLineEdit* Edit);

// A register mask ("999\.999\.999\-99;0;_") as a Qt input mask; empty for an empty mask.
QString MascaraQt(const QString& MascaraRegistro);
// What a masked edit stores: without the mask's literals when the mask says so (";0"), never
// with its blanks.
QString TextoSemMascara(const QString& MascaraRegistro, const QString& TextoExibido);

// The read-only state of the maintenance fields, shared by the register form and the child
// dialog: every field (Liberar/Bloquear), or the fields of a semicolon list — a name matches
// only when ";" follows it in the list — made writable or read-only and, with Limpar, emptied.
void DefinirSomenteLeitura(TDataSet& DataSet, bool SomenteLeitura);
void HabilitarCamposLista(TDataSet& DataSet, const QString& ListaCampos, bool Habilitar,
                          bool Limpar);

// Keys other than the digits 0 to 9, backspace, line feed and carriage return are discarded.
void AceitarSomenteDigitos(QWidget* Edit);
// The Enter key moves to the next control of the window (multi-line edits and buttons keep it).
void EnterMudaCampo(QWidget* Janela);

// The width of a grid column declared Caracteres characters wide (TColuna::Largura) in the grid's
// font: room for as many digits, or capitals of an average width, so that a code or a number of
// that length shows whole.
int LarguraColuna(const QFontMetrics& Fonte, int Caracteres);

// The title band on top of the generic forms, named TB_Titulo; Escala enlarges its bold font.
QLabel* NovoTituloFormulario(QWidget* Pai, qreal Escala);
// The framed side bar of the generic forms, named NB_Cadastro: its column of buttons.
QVBoxLayout* NovaBarraLateral(QWidget* Pai);
// The heading of a group of buttons in a side bar.
QLabel* NovoTituloGrupo(const QString& Texto, QWidget* Pai);
// A side-bar button of Acao, named NB_ and the action's name; it never takes the focus.
QToolButton* NovoBotaoAcao(QAction* Acao, QWidget* Pai);
