#pragma once

#include "Logging/LogStore.h"
#include "support/LogCursor.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// A private data folder per test; the store files live in a subfolder that does not exist yet,
// so every test also covers creating it.
class StoreFolder
{
public:
    StoreFolder() { EXPECT_TRUE(m_dir.isValid()); }

    QString folder() const { return m_dir.path() + QStringLiteral("/Paneloom"); }
    QString file(const QString &name) const { return folder() + QLatin1Char('/') + name; }

    void write(const QString &name, const QByteArray &bytes) const { TestFiles::write(file(name), bytes); }
    QByteArray read(const QString &name) const { return TestFiles::read(file(name)); }

    QJsonObject json(const QString &name) const { return QJsonDocument::fromJson(read(name)).object(); }

    // The files that a failed read left beside the store file.
    QStringList setAside(const QString &name) const
    {
        return QDir(folder()).entryList(
            {name + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
};

// The permission bits of a file, or -1.
inline int fileMode(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}
