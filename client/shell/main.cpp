// varelo: the desktop client.
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QApplication::setApplicationName(QStringLiteral("EFD-Varelo"));
    QApplication::setApplicationVersion(QStringLiteral(VARELO_VERSAO));
    // Brazilian Portuguese becomes the default QLocale used for number and date formatting from
    // here on.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Modulo de Integração EFD-Varelo"));
    // The label shows the product name followed by the build-time VARELO_VERSAO text.
    auto* aviso = new QLabel(QStringLiteral("EFD-Varelo %1").arg(QStringLiteral(VARELO_VERSAO)));
    aviso->setAlignment(Qt::AlignCenter);
    janela.setCentralWidget(aviso); // the window owns the label
    janela.statusBar()->showMessage(QStringLiteral("Pronto"));
    janela.resize(900, 600);
    janela.show();
    // Returns the event loop's exit code once the window closes.
    return QApplication::exec();
}
