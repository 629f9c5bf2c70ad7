/*
 * Sends each log message to two places: Qt's category logging, mapped to a severity Qt has, and
 * the shared store, which keeps the original level. The accessors at the end each build their
 * logger on first call and return the same one afterwards.
 */
#include "Logging/Log.h"

#include "Logging/LogStore.h"

namespace Log {

QString levelName(Level level)
{
    switch (level) {
    case Level::Debug:
        return QStringLiteral("debug");
    case Level::Info:
        return QStringLiteral("info");
    case Level::Notice:
        return QStringLiteral("notice");
    case Level::Error:
        return QStringLiteral("error");
    case Level::Fault:
        return QStringLiteral("fault");
    }
    return QStringLiteral("info");
}

// The constructor hands Qt a pointer into the stored result, and QLoggingCategory keeps that
// pointer without copying the text. The name must therefore be initialised before the category and
// live as long as it.
static QByteArray qtCategoryName(const char *category)
{
    return QByteArray(subsystem) + '.' + category;
}

// Debug entries are off unless QT_LOGGING_RULES turns them on: they come with every pointer
// motion and every key of a hot key, too many to keep by default.
Logger::Logger(const char *category)
    : m_category(QString::fromLatin1(category))
    , m_qtName(qtCategoryName(category))
    , m_qt(m_qtName.constData(), QtInfoMsg)
{ }

void Logger::write(Level level, const QString &message) const
{
    switch (level) {
    case Level::Debug:
        // Returning here also keeps a disabled debug message out of the store; the other levels
        // reach the store even when Qt filters their output.
        if (!m_qt.isDebugEnabled())
            return;
        qCDebug(m_qt).noquote() << message;
        break;
    case Level::Info:
        qCInfo(m_qt).noquote() << message;
        break;
    case Level::Notice:
        // Qt has no notice severity, so only the store can still tell notice from info.
        qCInfo(m_qt).noquote() << message;
        break;
    case Level::Error:
        qCWarning(m_qt).noquote() << message;
        break;
    case Level::Fault:
        qCCritical(m_qt).noquote() << message;
        break;
    }
    LogStore::shared().append(m_category, level, message);
}

#define PANELOOM_LOGGER(function, name) \
    const Logger &function() \
    { \
        static const Logger logger(name); \
        return logger; \
    }

PANELOOM_LOGGER(app, "app")
PANELOOM_LOGGER(drag, "drag")
PANELOOM_LOGGER(resize, "resize")
PANELOOM_LOGGER(hotkeyActions, "hotkeys.actions")
PANELOOM_LOGGER(session, "session")
PANELOOM_LOGGER(profile, "profile")
PANELOOM_LOGGER(ax, "ax")
PANELOOM_LOGGER(apprules, "apprules")
PANELOOM_LOGGER(store, "store")
PANELOOM_LOGGER(hotkeys, "hotkeys")
PANELOOM_LOGGER(x11, "x11")
PANELOOM_LOGGER(x11Events, "x11.events")

#undef PANELOOM_LOGGER

} // namespace Log
