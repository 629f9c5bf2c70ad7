#include "support/TestMessages.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct Allowed
{
    const char *category;
    const char *text;
    const char *why;
};

// Messages any test program may see whatever it tests: the environment's, never the code's.
// Each names the message and why it is no fault; a test that causes one on purpose declares it
// itself (TestMessages::expect).
const QList<Allowed> allowedEverywhere = {
    // The offscreen platform the unit tests draw on has no window system behind it; the program
    // itself runs on xcb, which does all of these.
    {"default", "This plugin does not support setting window masks", "offscreen platform"},
    {"default", "This plugin does not support setting window opacity", "offscreen platform"},
    {"default", "This plugin does not support raise()", "offscreen platform"},
    {"default", "This plugin does not support propagateSizeHints()", "offscreen platform"},
    {"default", "This plugin does not support grabbing the keyboard", "offscreen platform"},
    // Qt's tray icon asks every platform for the X11 tray's window; only xcb has it.
    {"qt.core.qobject.connect", "No such signal QPlatformNativeInterface::systemTrayWindowChanged(QScreen*)",
        "offscreen platform"},
    // The accessibility registry gets a tenth of a second to answer for each key the program is
    // given; on a loaded machine it is late, and the toolkit then hands the key on itself.
    {"default", "QSpiApplication::keyEventError", "accessibility registry late under load"},
};

constexpr const char *ownPrefix = "com.orvaneapp.paneloom.";

struct Expected
{
    QString category;
    QString text;
    bool required = true;
    bool met = false;
};

struct State
{
    QMutex mutex;
    QList<Expected> expected; // the running test's
    QStringList logs; // the program logs the running test started
    bool outside = false; // a message came while no test ran
    QtMessageHandler previous = nullptr;
};

State &state()
{
    static State *s = new State; // messages may still come during static destruction
    return *s;
}

bool categoryMatches(const QString &wanted, const QString &category)
{
    if (wanted == category)
        return true;
    return category.startsWith(QLatin1String(ownPrefix)) && category.mid(int(qstrlen(ownPrefix))) == wanted;
}

bool isAllowed(const QString &category, const QString &message)
{
    for (const Allowed &allowed : allowedEverywhere) {
        if (categoryMatches(QString::fromLatin1(allowed.category), category)
            && message.contains(QLatin1String(allowed.text)))
            return true;
    }
    // Every declaration the message meets counts as met, not only the first: a broad one beside
    // narrower ones is met as well as they are.
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    bool declared = false;
    for (Expected &expected : s.expected) {
        if (categoryMatches(expected.category, category) && message.contains(expected.text)) {
            expected.met = true;
            declared = true;
        }
    }
    return declared;
}

const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    default:
        return "message";
    }
}

void report(const char *type, const QString &category, const QString &message, const QString &where)
{
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "Unexpected " << type << where.toStdString() << " [" << category.toStdString()
                      << "]: " << message.toStdString()
                      << "\n(a test that causes it on purpose declares it: TestMessages::expect)";
        return;
    }
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    s.outside = true;
    std::fprintf(stderr, "Unexpected %s outside any test [%s]: %s\n", type, qPrintable(category), qPrintable(message));
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (state().previous)
        state().previous(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    if (!isAllowed(category, message))
        report(typeName(type), category, message, QString());
}

// The file as it is now, also when the folder holding it is gone: the log lives in the test's
// private home, removed with its fixture before the test ends, so it is opened as it is watched
// and read through that descriptor.
struct OpenLog
{
    QString path;
    int fd = -1;
};
QList<OpenLog> openLogs;

// "[warning qt.qpa.xcb] qt.qpa.xcb: ..." as pattern() writes it.
const QRegularExpression &markedLine()
{
    static const QRegularExpression line(QStringLiteral(R"(^\[(warning|critical|fatal) ([^\]]*)\] (.*)$)"));
    return line;
}

void readLog(const OpenLog &log)
{
    QFile file;
    if (!file.open(log.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = markedLine().match(line);
        if (!m.hasMatch())
            continue;
        QString message = m.captured(3);
        const QString category = m.captured(2);
        if (message.startsWith(category + QStringLiteral(": ")))
            message = message.mid(category.size() + 2);
        if (isAllowed(category, message))
            continue;
        const bool warning = m.captured(1) == QLatin1String("warning");
        report(warning ? "warning" : "critical", category, message,
            QStringLiteral(" in the program's log %1").arg(log.path));
    }
}

class Listener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        State &s = state();
        const QMutexLocker lock(&s.mutex);
        s.expected.clear();
    }
    // Called before the result is printed (end events go to the listeners in reverse order), so a
    // failure added here counts for the test.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (const OpenLog &log : std::as_const(openLogs)) {
            readLog(log);
            ::close(log.fd);
        }
        openLogs.clear();
        for (const QString &declared : TestMessages::unmet()) {
            ADD_FAILURE() << "Expected message never came: " << declared.toStdString()
                          << "\n(a message that may or may not come is allowed instead: TestMessages::allow)";
        }
        State &s = state();
        const QMutexLocker lock(&s.mutex);
        s.expected.clear();
    }
};

} // namespace

namespace TestMessages {

void install()
{
    state().previous = qInstallMessageHandler(handle);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

namespace {

void declare(const QString &category, const QString &text, bool required)
{
    if (category.isEmpty() || text.isEmpty()) {
        ADD_FAILURE() << "A declared message names its category and its text (given [" << category.toStdString()
                      << "] \"" << text.toStdString() << "\"): one without would let any message through";
        return;
    }
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    s.expected.append({category, text, required});
}

} // namespace

void expect(const QString &category, const QString &text)
{
    declare(category, text, true);
}

void allow(const QString &category, const QString &text)
{
    declare(category, text, false);
}

QStringList unmet()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    QStringList found;
    for (const Expected &expected : std::as_const(s.expected)) {
        if (expected.required && !expected.met)
            found << QStringLiteral("[%1] %2").arg(expected.category, expected.text);
    }
    return found;
}

void watchProgramLog(const QString &path)
{
    for (const OpenLog &log : std::as_const(openLogs)) {
        if (log.path == path)
            return;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open the program's log " << path.toStdString();
        return;
    }
    openLogs.append({path, fd});
}

QString pattern()
{
    return QStringLiteral("%{if-warning}[warning %{category}] %{endif}%{if-critical}[critical %{category}] %{endif}"
                          "%{if-fatal}[fatal %{category}] %{endif}%{if-category}%{category}: %{endif}%{message}");
}

bool unexpectedOutsideTests()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    return s.outside;
}

} // namespace TestMessages
