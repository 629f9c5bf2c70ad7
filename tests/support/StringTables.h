#pragma once

#include "Localization/L10n.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

// String tables of the program's shape, made for one test with Qt's lrelease.
namespace StringTables {

// Compiles `messages` (English text, translation) into <root>/translations/paneloom_<language>.qm.
// Fails the running test when lrelease is missing: setup installs it with Qt's tools, and a test
// that skipped would hide a broken translation path.
inline void compile(
    const QTemporaryDir &root, const QString &language, const QList<std::pair<QString, QString>> &messages)
{
    const QString lrelease = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
    ASSERT_TRUE(QFile::exists(lrelease)) << "lrelease is missing at " << lrelease.toStdString()
                                         << "; scripts/setup installs it";
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("translations")));
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS><TS version=\"2.1\" "
                                "language=\"%1\"><context><name>Paneloom</name>\n")
                     .arg(language);
    for (const auto &[english, translation] : messages)
        ts += QStringLiteral("<message><source>%1</source><translation>%2</translation></message>\n")
                  .arg(english.toHtmlEscaped(), translation.toHtmlEscaped());
    ts += QStringLiteral("</context></TS>\n");
    const QString source = root.filePath(QStringLiteral("paneloom_%1.ts").arg(language));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ts.toUtf8());
    file.close();
    ASSERT_EQ(QProcess::execute(lrelease,
                  {QStringLiteral("-silent"), source, QStringLiteral("-qm"),
                      root.filePath(QStringLiteral("translations/paneloom_%1.qm").arg(language))}),
        0);
}

// The program looks its texts up in `root`'s tables in `locale` while this lives.
class Scope
{
public:
    Scope(const QTemporaryDir &root, const QLocale &locale)
    {
        QLocale::setDefault(locale);
        L10n::setSearchRootForTesting(root.path());
    }
    ~Scope()
    {
        QLocale::setDefault(m_previous);
        L10n::setSearchRootForTesting(QString());
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const QLocale m_previous;
};

} // namespace StringTables
