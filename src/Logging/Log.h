#pragma once

#include <QLoggingCategory>
#include <QString>

#include <type_traits>
#include <utility>

// Named loggers, one per category, all under the subsystem "com.orvaneapp.paneloom". A category
// is the subsystem's name and its own, joined by dots: "com.orvaneapp.paneloom.drag". Parts of a
// subsystem hang below it ("com.orvaneapp.paneloom.hotkeys.actions"), so one rule with a trailing
// star (com.orvaneapp.paneloom.hotkeys*.debug=true) shows the whole of it.
// Every entry goes to Qt's logging (stderr by default) and to the LogStore, which the
// diagnostics export reads back. Messages are formatted by the caller; every argument is
// logged in clear.
namespace Log {

inline constexpr const char *subsystem = "com.orvaneapp.paneloom";

enum class Level { Debug, Info, Notice, Error, Fault };

QString levelName(Level level);

class Logger
{
public:
    explicit Logger(const char *category);

    const QString &category() const { return m_category; }
    const QLoggingCategory &loggingCategory() const { return m_qt; }

    void debug(const QString &message) const { write(Level::Debug, message); }
    // For messages on busy paths (every pointer motion, every hot key): the message is put
    // together only when the category's debug output is on.
    template<typename MakeMessage>
    requires std::is_invocable_r_v<QString, MakeMessage>
    void debug(MakeMessage &&makeMessage) const
    {
        if (m_qt.isDebugEnabled())
            write(Level::Debug, std::forward<MakeMessage>(makeMessage)());
    }
    void info(const QString &message) const { write(Level::Info, message); }
    void notice(const QString &message) const { write(Level::Notice, message); }
    void error(const QString &message) const { write(Level::Error, message); }
    // Never aborts.
    void fault(const QString &message) const { write(Level::Fault, message); }

    void write(Level level, const QString &message) const;

private:
    QString m_category;
    QByteArray m_qtName;
    QLoggingCategory m_qt;
};

const Logger &app();
const Logger &drag();
const Logger &resize();
// The window actions the hot keys run (category "hotkeys.actions").
const Logger &hotkeyActions();
const Logger &session();
const Logger &profile();
const Logger &ax();
const Logger &apprules();
const Logger &store();
// The hot keys themselves: registration, the desktop's grabs and presses, the recorder
// (category "hotkeys").
const Logger &hotkeys();
// The connections to the X server: X errors, a connection that cannot be made or breaks
// (category "x11").
const Logger &x11();
// Every X event the program handles, at debug level (category "x11.events"): off unless asked
// for, as it logs every pointer motion the program follows.
const Logger &x11Events();

// The Boolean formatter: "true" or "false".
inline QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace Log
