/*
 * Builds the non-modal about dialog from top to bottom: a logo and the product name, a group box
 * with the module, version and software house, then an exit button. Stretches above and below the
 * group box keep it centred. Two of the labels act as links, and their actions open the configured
 * news and site addresses in the browser. Each time the dialog is shown, the version is read from
 * the shared data module's login data. Painting adds a translucent band of the look's highlight
 * colour across the top 150 pixels.
 */
#include "U_Sobre.h"

#include "U_Configuracao.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

// Images of the window units live in their resource file, inside the library.
static void IniciarRecursosSobre() {
    // Called at the start of every constructor, so the ":/recursos/..." paths resolve before the
    // logo pixmap is loaded.
    Q_INIT_RESOURCE(recursos);
}

namespace {

// A label that behaves as a link: bold, in the link colour, with the hand cursor;
// a click, Enter or Space opens it.
class TRotuloLink : public QLabel {
public:
    TRotuloLink(const QString& Texto, std::function<void()> Acao, QWidget* Pai)
        : QLabel(Texto, Pai), FAcao(std::move(Acao)) {
        QFont Fonte = font();
        Fonte.setBold(true);
        setFont(Fonte);
        // The link colour rather than the selection's: the selection colour of the dark looks
        // does not read on their window background.
        setForegroundRole(QPalette::Link);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The base handler runs first. The action fires only for a left-button release still inside
    // the label, so dragging off the label before releasing cancels the click.
    void mouseReleaseEvent(QMouseEvent* Evento) override {
        QLabel::mouseReleaseEvent(Evento);
        if (Evento->button() == Qt::LeftButton && rect().contains(Evento->position().toPoint())) {
            FAcao();
        }
    }
    // Return, Enter and Space run the action and are consumed without reaching QLabel. Every other
    // key goes to the base class.
    void keyPressEvent(QKeyEvent* Evento) override {
        switch (Evento->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            FAcao();
            return;
        default:
            QLabel::keyPressEvent(Evento);
        }
    }
    // The underline shows which link holds keyboard focus, and focusOutEvent takes it off again.
    // Both edit a copy of the current font, so the bold set in the constructor is kept.
    void focusInEvent(QFocusEvent* Evento) override {
        QLabel::focusInEvent(Evento);
        QFont Fonte = font();
        Fonte.setUnderline(true);
        setFont(Fonte);
    }
    void focusOutEvent(QFocusEvent* Evento) override {
        QLabel::focusOutEvent(Evento);
        QFont Fonte = font();
        Fonte.setUnderline(false);
        setFont(Fonte);
    }

private:
    std::function<void()> FAcao;
};

} // namespace

// The data module is held by reference, so it must outlive this dialog, which deletes itself on
// close.
TF_Sobre::TF_Sobre(TDM_Dados& Dados, QWidget* Owner) : QDialog(Owner), FDados(Dados) {
    IniciarRecursosSobre();
    setObjectName(QStringLiteral("F_Sobre"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Sobre"));
    setFixedSize(600, 419);
    setModal(false);

    // The look's own colours: a fixed white page would leave a dark look's light texts unread.
    setAutoFillBackground(true);

    auto* Logo = new QLabel(this);
    Logo->setObjectName(QStringLiteral("IMG_Logo"));
    Logo->setPixmap(QPixmap(QStringLiteral(":/recursos/varelo.png"))
                        .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* Nome = new QLabel(QStringLiteral("EFD-Varelo"), this);
    QFont FonteNome = Nome->font();
    // Twice the inherited point size, so 9 pt becomes 18 pt, in bold.
    FonteNome.setPointSize(FonteNome.pointSize() * 2);
    FonteNome.setBold(true);
    Nome->setFont(FonteNome);

    auto* Grupo = new QGroupBox(QStringLiteral(" Informações do Produto "), this);
    Grupo->setObjectName(QStringLiteral("GB_Informacoes"));
    auto* LModulo = new QLabel(QStringLiteral("Módulo:"), Grupo);
    L_DesModulo = new TRotuloLink(
        QStringLiteral("EFD Varelo"), [this] { L_DesModuloClick(); }, Grupo);
    L_DesModulo->setObjectName(QStringLiteral("L_DesModulo"));
    auto* LVersao = new QLabel(QStringLiteral("Versão:"), Grupo);
    L_DesVersao = new QLabel(Grupo);
    L_DesVersao->setObjectName(QStringLiteral("L_DesVersao"));
    // The version can be selected with the mouse for copying, but it takes no keyboard focus and
    // is not a link.
    L_DesVersao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* LSoftHouse = new QLabel(QStringLiteral("Software House:"), Grupo);
    L_DesSoftHouse = new TRotuloLink(
        QStringLiteral("Tarnell Consultoria Comércio e Informática LTDA"),
        [this] { L_DesSoftHouseClick(); }, Grupo);
    L_DesSoftHouse->setObjectName(QStringLiteral("L_DesSoftHouse"));

    auto* Campos = new QGridLayout(Grupo);
    Campos->addWidget(LModulo, 0, 0, Qt::AlignRight);
    Campos->addWidget(L_DesModulo, 0, 1);
    Campos->addWidget(LVersao, 1, 0, Qt::AlignRight);
    Campos->addWidget(L_DesVersao, 1, 1);
    Campos->addWidget(LSoftHouse, 2, 0, Qt::AlignRight);
    Campos->addWidget(L_DesSoftHouse, 2, 1);
    // Only the value column stretches, so the captions keep their width and stay right-aligned
    // against their values.
    Campos->setColumnStretch(1, 1);

    B_Sair = new QPushButton(QStringLiteral("Sair"), this);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    // As the default button, Sair receives Enter pressed elsewhere in the dialog. The link labels
    // consume Enter themselves when focused.
    B_Sair->setDefault(true);
    connect(B_Sair, &QPushButton::clicked, this, &TF_Sobre::B_SairClick);

    auto* Topo = new QHBoxLayout;
    Topo->addWidget(Logo);
    Topo->addWidget(Nome, 1);
    auto* Rodape = new QHBoxLayout;
    Rodape->addStretch(1);
    Rodape->addWidget(B_Sair);
    auto* Disposicao = new QVBoxLayout(this);
    Disposicao->setContentsMargins(24, 24, 24, 16);
    Disposicao->addLayout(Topo);
    // Equal stretches above and below the group box keep it vertically centred between the header
    // and the footer.
    Disposicao->addStretch(1);
    Disposicao->addWidget(Grupo);
    Disposicao->addStretch(1);
    Disposicao->addLayout(Rodape);

    // Tab moves from the module link to the software house link and then to Sair. The version
    // label is not in the chain.
    setTabOrder(L_DesModulo, L_DesSoftHouse);
    setTabOrder(L_DesSoftHouse, B_Sair);
}

// FormShow runs after the base handling on every show, so the version always reflects the current
// login data.
void TF_Sobre::showEvent(QShowEvent* Evento) {
    QDialog::showEvent(Evento);
    FormShow();
}

void TF_Sobre::FormShow() {
    L_DesVersao->setText(FDados.DadosLogin().versao);
    // Focus starts on Sair rather than on the first link, so an immediate Enter closes the dialog
    // instead of opening a browser.
    B_Sair->setFocus();
}

void TF_Sobre::paintEvent(QPaintEvent* Evento) {
    // The base paints first, and child widgets paint after this handler, so the band lies under
    // the logo and the labels.
    QDialog::paintEvent(Evento);
    // The background picture: a band of the look's accent fading into the page.
    QPainter Pintor(this);
    // A vertical gradient from y=0 to y=150 over the full width, running from alpha 60 of 255 in
    // the highlight colour down to fully transparent.
    QLinearGradient Faixa(0, 0, 0, 150);
    QColor Inicio = palette().color(QPalette::Highlight);
    Inicio.setAlpha(60);
    QColor Fim = Inicio;
    Fim.setAlpha(0);
    Faixa.setColorAt(0, Inicio);
    Faixa.setColorAt(1, Fim);
    Pintor.fillRect(QRect(0, 0, width(), 150), Faixa);
}

void TF_Sobre::L_DesModuloClick() {
    Navegador::Abrir(Configuracao::EnderecoNoticias());
}

void TF_Sobre::L_DesSoftHouseClick() {
    Navegador::Abrir(Configuracao::EnderecoSite());
}

void TF_Sobre::B_SairClick() {
    // Because WA_DeleteOnClose is set, closing also deletes the dialog.
    close();
}
