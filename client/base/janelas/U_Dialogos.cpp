/*
 * Builds message boxes with Portuguese buttons and line breaks normalised for display. Protegido
 * turns escaping exceptions into the error box and a false result. Navegador opens addresses
 * through a replaceable function, or QDesktopServices when none is set. If that fails, it copies
 * the address to the clipboard and warns the user.
 */
#include "U_Dialogos.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <exception>

namespace {

std::function<bool(const QUrl&)>& Abridor() {
    // Empty until DefinirAbridor sets it; an empty function means QDesktopServices is used.
    static std::function<bool(const QUrl&)> Funcao;
    return Funcao;
}

} // namespace

namespace Dialogos {

QString TextoExibicao(const QString& Texto) {
    QString Resultado = Texto;
    // The two-character pairs are replaced before a lone "\r"; otherwise "a\r\nb" would become two
    // breaks instead of "a\nb".
    Resultado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Resultado.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    Resultado.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Resultado;
}

QLabel* NovoTitulo(QWidget* Pai, const QString& Texto) {
    auto* Titulo = new QLabel(Texto, Pai);
    Titulo->setObjectName(QStringLiteral("L_Titulo"));
    QFont Fonte = Titulo->font();
    Fonte.setBold(true);
    Fonte.setPointSizeF(Fonte.pointSizeF() * 1.3);
    Titulo->setFont(Fonte);
    return Titulo;
}

bool Perguntar(QWidget* Pai, const QString& Titulo, const QString& Texto, QMessageBox::Icon Icone) {
    QMessageBox Caixa(Icone, Titulo, TextoExibicao(Texto), QMessageBox::NoButton, Pai);
    QPushButton* Sim = Caixa.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* Nao = Caixa.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    // Enter and Esc both answer "Não". Closing the box any other way also returns false, since
    // only a click on Sim counts.
    Caixa.setDefaultButton(Nao);
    Caixa.setEscapeButton(Nao);
    Caixa.exec();
    return Caixa.clickedButton() == Sim;
}

void Avisar(QWidget* Pai, const QString& Titulo, const QString& Texto) {
    QMessageBox Caixa(QMessageBox::Warning, Titulo, TextoExibicao(Texto), QMessageBox::NoButton,
                      Pai);
    Caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    Caixa.exec();
}

void MostrarErro(QWidget* Pai, const QString& Texto) {
    QMessageBox Caixa(QMessageBox::Critical, QStringLiteral("Varelo"), TextoExibicao(Texto),
                      QMessageBox::NoButton, Pai);
    Caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    Caixa.exec();
}

bool Protegido(QWidget* Pai, const std::function<void()>& Acao) {
    try {
        Acao();
        return true;
    } catch (const std::exception& e) {
        // The exception text is read as UTF-8.
        MostrarErro(Pai, QString::fromUtf8(e.what()));
    } catch (...) {
        MostrarErro(Pai, QStringLiteral("Erro inesperado."));
    }
    return false;
}

} // namespace Dialogos

namespace Navegador {

bool Abrir(const QString& Endereco) {
    const QUrl Url(Endereco);
    // A set function replaces QDesktopServices entirely, so tests open nothing.
    const bool Aberto = Abridor() ? Abridor()(Url) : QDesktopServices::openUrl(Url);
    if (Aberto) {
        return true;
    }
    // A desktop without a browser (a server, a terminal session) would leave the click
    // unanswered: the user needs the address to open it elsewhere.
    if (QClipboard* Area = QGuiApplication::clipboard()) {
        Area->setText(Url.toString());
    }
    Dialogos::Avisar(QApplication::activeWindow(), QStringLiteral("Navegador"),
                     QStringLiteral("Não foi possível abrir o navegador de internet neste "
                                    "computador para o endereço:\n%1\n\nO endereço foi copiado "
                                    "para a área de transferência: cole-o em um navegador.")
                         .arg(Url.toString()));
    return false;
}

void DefinirAbridor(std::function<bool(const QUrl&)> Funcao) {
    // An empty function given here restores QDesktopServices.
    Abridor() = std::move(Funcao);
}

} // namespace Navegador
