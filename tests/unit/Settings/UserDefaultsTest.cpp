/*
 * Checks the JSON-backed store of user defaults: what survives a save, what a getter gives for a
 * wrong type, and what happens to values or files that can't be used. Each test works on a file in
 * its own temporary folder. Reading back goes through a new object or the raw file, so the results
 * come from disk.
 */
#include "Settings/UserDefaults.h"
#include "support/TestFiles.h"
#include "support/TestMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(UserDefaults, TypesSurviveASaveAndAWrongTypeReadsAsAbsent)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so saving has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
    {
        // This scope ends before the file is opened again, so the values below can't come from the
        // first object's memory.
        UserDefaults defaults(path);
        ASSERT_TRUE(defaults.set(QStringLiteral("flag"), true));
        ASSERT_TRUE(defaults.set(QStringLiteral("number"), 0.85));
        ASSERT_TRUE(defaults.set(QStringLiteral("whole"), 7));
        ASSERT_TRUE(defaults.set(QStringLiteral("text"), QStringLiteral("shift")));
        ASSERT_TRUE(defaults.set(QStringLiteral("dict"), QJsonObject{{QStringLiteral("a"), 1}}));
    }
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("number")), 0.85);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("whole")), 7);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("text")), QStringLiteral("shift"));
    EXPECT_EQ(defaults.dictionaryValue(QStringLiteral("dict"))->value(QStringLiteral("a")).toInt(), 1);

    // Wrong types read as absent.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("number")));
    // The getters return optionals, so EXPECT_FALSE means no value at all, not a stored 0 or
    // false.
    EXPECT_FALSE(defaults.doubleValue(QStringLiteral("flag")));
    // 0.85 is not cut down to 0: a number with a fraction is no integer.
    EXPECT_FALSE(defaults.integerValue(QStringLiteral("number")));
    EXPECT_FALSE(defaults.stringValue(QStringLiteral("dict")));
    EXPECT_FALSE(defaults.dictionaryValue(QStringLiteral("text")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("missing")));
    // Neither the group nor others may read the saved file.
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(UserDefaults, NonFiniteNumbersAreNeitherStoredNorRead)
{
    // Both messages are announced before the code that logs them runs.
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("User defaults file"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Refusing to store a number that is not finite under nan"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1e999 is beyond the range of a double, whose largest value is about 1.8e308.
    f.write(R"({"huge": 1e999, "fine": 2})");
    f.close();
    UserDefaults defaults(path);
    // Qt's reader turns an overflowing literal into a parse error, so the file is kept aside;
    // either way the number never reads as infinity.
    EXPECT_FALSE(defaults.doubleValue(QStringLiteral("huge")));
    // A refused number is reported by the return value and leaves no key behind.
    EXPECT_FALSE(defaults.set(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(defaults.contains(QStringLiteral("nan")));
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideByteForByte)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("User defaults file"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    const QByteArray garbage = "{ this is not json";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
    f.close();

    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.all().isEmpty());
    // The name ends in a part that varies, so the copy is found by pattern, and there must be
    // exactly one.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TestFiles::read(dir.filePath(aside.first())), garbage);
    // Saving works again after the bad file was moved aside, and writing the new one must not
    // touch the copy.
    EXPECT_TRUE(defaults.set(QStringLiteral("k"), 1));
    EXPECT_EQ(TestFiles::read(dir.filePath(aside.first())), garbage);
}
