#include "U_Configuracao.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "qt_gtest.h"

#include <gtest/gtest.h>

namespace {

// The settings hold the database password and keys: a new file is the owner's alone, and a
// rewrite keeps it so.
TEST(Configuracao, the_settings_file_is_created_readable_by_its_owner_only) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString antes = QFileInfo(Configuracao::Abrir()->fileName()).absolutePath();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path());
    const QString arquivo = Configuracao::Abrir()->fileName();
    ASSERT_TRUE(arquivo.startsWith(pasta.path())) << arquivo.toStdString();
    for (int i = 0; i < 2; ++i) {
        const auto cfg = Configuracao::Abrir();
        cfg->setValue(QStringLiteral("Banco/Senha"), QStringLiteral("segredo %1").arg(i));
        cfg->sync();
        ASSERT_EQ(cfg->status(), QSettings::NoError);
        EXPECT_EQ(QFileInfo(arquivo).permissions() &
                      ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << std::oct << QFileInfo(arquivo).permissions().toInt();
    }
    EXPECT_EQ(Configuracao::Abrir()->value(QStringLiteral("Banco/Senha")).toString(),
              QStringLiteral("segredo 1"));
    // The tests' own folder again, as the process set it (Organizacao/ is part of the name).
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QFileInfo(antes).absolutePath());
}

} // namespace
