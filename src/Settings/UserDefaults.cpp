/*
 * Holds the settings as one JSON object in memory and mirrors it to a file through StoreFile.
 * Typed reads look only at memory and check the JSON type. Changes go to memory first, then the
 * whole object is saved, then valueChanged is emitted, so a listener already reads the new state.
 * A failed save is remembered in m_unsaved until a later one succeeds.
 */
#include "Settings/UserDefaults.h"

#include "Logging/Log.h"

#include <QDir>
#include <QJsonDocument>

#include <cmath>

namespace {
QString configHome()
{
    // A relative path is ignored, as the XDG base directory specification asks, so the location
    // does not hang on the working directory.
    const QString env = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return env;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Searches nested arrays and objects too, so {"a": [1, inf]} is caught. JSON has no notation for
// such numbers, so they could not be read back as numbers.
bool containsNonFinite(const QJsonValue &value)
{
    if (value.isDouble())
        return !std::isfinite(value.toDouble());
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            if (containsNonFinite(element))
                return true;
    }
    if (value.isObject()) {
        // toObject() returns a new object on every call; the local copy makes begin() and end()
        // belong to the same one.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (containsNonFinite(it.value()))
                return true;
    }
    return false;
}
} // namespace

// nullptr cannot bind to a Scheduler reference, so this picks the private pointer constructor.
UserDefaults::UserDefaults(QString filePath, QObject *parent)
    : UserDefaults(std::move(filePath), nullptr, parent)
{ }

UserDefaults::UserDefaults(QString filePath, Scheduler &scheduler, QObject *parent)
    : UserDefaults(std::move(filePath), &scheduler, parent)
{ }

UserDefaults::UserDefaults(QString filePath, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    load(scheduler);
}

QString UserDefaults::defaultFilePath()
{
    return configHome() + QStringLiteral("/Paneloom/com.orvaneapp.paneloom.json");
}

void UserDefaults::load(Scheduler *scheduler)
{
    if (m_filePath.isEmpty())
        return;
    m_file.emplace(m_filePath, Log::app(),
        StoreFile::Texts{QStringLiteral("User defaults file"), QStringLiteral("starting from the defaults"),
            QStringLiteral("starting from the defaults and not saving settings this session"),
            QStringLiteral("Cannot write the user defaults %1").arg(m_filePath)},
        scheduler);
    m_file->onSaveFailed = [this](const QString &why) { Q_EMIT saveFailed(why); };
    // Lives until load() returns, so it spans both the read and a possible reject().
    const StoreFile::Loading loading(*m_file);
    const std::optional<QJsonDocument> document = m_file->read();
    if (!document)
        return;
    // Valid JSON can still have the wrong shape, such as [1, 2]; m_values then stays empty.
    if (!document->isObject()) {
        m_file->reject(QStringLiteral("not a JSON object"));
        return;
    }
    m_values = document->object();
}

bool UserDefaults::save()
{
    if (!m_file)
        return true;
    m_unsaved = !m_file->save(QJsonDocument(m_values));
    return !m_unsaved;
}

std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> UserDefaults::integerValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return std::nullopt;
    // 3.0 gives 3 and 1.5 gives nothing. The range test has to come before the cast, because
    // converting a double that does not fit is undefined.
    const double d = v.toDouble();
    // 2^63 itself does not fit; anything below it in magnitude does once it is whole.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QJsonObject> UserDefaults::dictionaryValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonArray> UserDefaults::arrayValue(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

bool UserDefaults::set(const QString &key, const QJsonValue &value)
{
    if (containsNonFinite(value)) {
        Log::app().error(QStringLiteral("Refusing to store a number that is not finite under %1").arg(key));
        return false;
    }
    // After a failed save, setting the same value again finds `changed` false but m_unsaved true:
    // the object is written once more, without a second valueChanged.
    const bool changed = !m_values.contains(key) || m_values.value(key) != value;
    // Storing what is already saved writes nothing, so a start that changes nothing leaves the
    // file alone (and cannot damage it on a full disk).
    if (!changed && !m_unsaved)
        return m_file ? m_file->writable() : true;
    m_values.insert(key, value);
    const bool saved = save();
    // Emitted even when the save failed, because memory holds the new value either way.
    if (changed)
        Q_EMIT valueChanged(key);
    return saved;
}

void UserDefaults::remove(const QString &key)
{
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    // The result is not returned, but a failure stays in m_unsaved, so the next set() writes even
    // an equal value.
    save();
    Q_EMIT valueChanged(key);
}

void UserDefaults::keepOriginal(const QString &why)
{
    if (m_file)
        m_file->keepOriginal(why);
}
