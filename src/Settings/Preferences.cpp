#include "Settings/Preferences.h"

#include "Logging/Log.h"
#include "Settings/LoginItem.h"
#include "Settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {
bool differs(double current, double next)
{
    return current != next || std::isnan(current) || std::isnan(next);
}

template<typename T>
bool differs(T current, T next)
{
    return current != next;
}

QString keyString(const char *key)
{
    return QString::fromLatin1(key);
}

// A stored value as it stands in the file, cut short: the file may hold anything, of any length.
QString shown(const QJsonValue &value)
{
    constexpr qsizetype longest = 60;
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    const QString text = array.mid(1, array.size() - 2);
    return text.size() > longest ? text.left(longest) + QStringLiteral("...") : text;
}

void logRepair(const char *key, const QJsonValue &stored, const QString &used)
{
    Log::app().error(QStringLiteral("Setting %1 holds %2, which no control offers; using %3")
                         .arg(keyString(key), shown(stored), used));
}
} // namespace

Preferences::Preferences(UserDefaults &defaults, std::function<void(bool)> setLoginItem, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_setLoginItem(setLoginItem ? std::move(setLoginItem) : std::function<void(bool)>(LoginItem::setEnabled))
{ }

// The readers below are the one check every stored entry passes: a missing entry is the default
// without a word; anything else that cannot be used as it is, is replaced and logged.

double Preferences::read(const char *key, double fallback, Range range) const
{
    const QJsonValue stored = m_defaults.value(keyString(key));
    if (stored.isUndefined())
        return fallback;
    // A non-finite number cannot come from a control; its nearest end would be a guess.
    if (!stored.isDouble() || !std::isfinite(stored.toDouble())) {
        logRepair(key, stored, QString::number(fallback));
        return fallback;
    }
    const double value = std::clamp(stored.toDouble(), range.lowest, range.highest);
    if (value != stored.toDouble())
        logRepair(key, stored, QString::number(value));
    return value;
}

bool Preferences::read(const char *key, bool fallback) const
{
    const QJsonValue stored = m_defaults.value(keyString(key));
    if (stored.isUndefined())
        return fallback;
    if (!stored.isBool()) {
        logRepair(key, stored, Log::boolean(fallback));
        return fallback;
    }
    return stored.toBool();
}

template<typename Choice>
Choice Preferences::readChoice(
    const char *key, Choice fallback, std::optional<Choice> (*fromRawValue)(const QString &)) const
{
    const QJsonValue stored = m_defaults.value(keyString(key));
    if (stored.isUndefined())
        return fallback;
    if (const std::optional<Choice> choice = stored.isString() ? fromRawValue(stored.toString()) : std::nullopt)
        return *choice;
    logRepair(key, stored, rawValue(fallback));
    return fallback;
}

SnapModifier Preferences::read(const char *key, SnapModifier fallback) const
{
    return readChoice(key, fallback, &snapModifierFromRawValue);
}

AppearanceMode Preferences::read(const char *key, AppearanceMode fallback) const
{
    return readChoice(key, fallback, &appearanceModeFromRawValue);
}

// A failed write is logged by the store; the in-memory value stays the truth for this run.
void Preferences::write(const char *key, double value)
{
    m_defaults.set(keyString(key), value);
}

void Preferences::write(const char *key, bool value)
{
    m_defaults.set(keyString(key), value);
}

void Preferences::write(const char *key, SnapModifier value)
{
    m_defaults.set(keyString(key), rawValue(value));
}

void Preferences::write(const char *key, AppearanceMode value)
{
    m_defaults.set(keyString(key), rawValue(value));
}

template<typename T>
void Preferences::assign(Entry<T> &entry, T value)
{
    const bool isChange = differs(entry.value, value);
    entry.value = value;
    write(entry.key, value);
    if (isChange)
        Q_EMIT(this->*entry.changed)();
}

template void Preferences::assign(Entry<double> &, double);
template void Preferences::assign(Entry<bool> &, bool);
template void Preferences::assign(Entry<SnapModifier> &, SnapModifier);
template void Preferences::assign(Entry<AppearanceMode> &, AppearanceMode);

void Preferences::setLaunchAtLogin(bool value)
{
    assign(m_launchAtLogin, value);
    // Every set, changed or not: the login item skips the work when the desktop already agrees.
    m_setLoginItem(value);
}

QColor Preferences::customAccent() const
{
    QColor color;
    color.setRgbF(
        float(m_customAccentRed.value), float(m_customAccentGreen.value), float(m_customAccentBlue.value), 1.0f);
    return color;
}

void Preferences::setCustomAccent(const QColor &color)
{
    if (!color.isValid())
        return;
    // QColor converts other specs (HSV, CMYK, HSL) to sRGB components on request.
    setCustomAccentRed(color.redF());
    setCustomAccentGreen(color.greenF());
    setCustomAccentBlue(color.blueF());
}
