#include "U_Configuracao.h"

#include <QFile>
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

// A file made by an older version, or copied in, may be open to others: the first use closes
// it and keeps what it holds.
TEST(Configuracao, an_existing_settings_file_open_to_others_is_closed) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString antes = QFileInfo(Configuracao::Abrir()->fileName()).absolutePath();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path());
    const QString arquivo = Configuracao::Abrir()->fileName();
    ASSERT_TRUE(arquivo.startsWith(pasta.path())) << arquivo.toStdString();
    for (const QFileDevice::Permissions abertas :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
              QFileDevice::ReadOther,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
              QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther}) {
        {
            QSettings direto(arquivo, QSettings::IniFormat);
            direto.setValue(QStringLiteral("Banco/Senha"), QStringLiteral("segredo"));
        }
        ASSERT_TRUE(QFile::setPermissions(arquivo, abertas));
        EXPECT_EQ(Configuracao::Abrir()->value(QStringLiteral("Banco/Senha")).toString(),
                  QStringLiteral("segredo"));
        EXPECT_EQ(QFileInfo(arquivo).permissions() &
                      ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << std::oct << QFileInfo(arquivo).permissions().toInt();
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QFileInfo(antes).absolutePath());
}

} // namespace
