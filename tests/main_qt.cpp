#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Settings and state go to a throwaway folder; set before anything reads them.
    QTemporaryDir casa;
    if (!casa.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", (casa.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (casa.path() + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_DATA_HOME", (casa.path() + QStringLiteral("/data")).toUtf8());
    // Password hashes and key wraps at the cheapest count they accept: tests log in hundreds of
    // times. A stored form keeps its own count, so what is checked is the same code.
    if (!qEnvironmentVariableIsSet("VARELO_ITERACOES_SENHA")) {
        qputenv("VARELO_ITERACOES_SENHA", "1000");
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QCoreApplication::setApplicationName(QStringLiteral("EFD-Varelo"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
