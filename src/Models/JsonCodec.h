#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

// The JSON form shared by the records of the library and scenes files: keys are the field
// names, UUIDs are 36-character hyphenated strings (written upper case, read in either case),
// rectangles are [[x, y], [width, height]], an absent optional is left out and a missing key or
// null reads as absent, unknown keys are ignored. Decoding is strict: the first missing required
// key, wrong JSON type or bad UUID fails the whole record, and the error names where it failed
// ("zones[1].rect: ...") so a caller can log it.
namespace JsonCodec {

// Upper-case, hyphenated, without braces: "0F8E...-...".
QString uuidString(const QUuid &uuid);
// Exactly the 36-character hyphenated form, hexadecimal digits in either case.
std::optional<QUuid> parseUuid(const QString &text);

// Scene capture times: ISO 8601 in UTC with whole seconds ("2025-03-14T09:26:53Z"); a fraction
// of a second is dropped, not rounded. Empty when the time cannot be written in that form.
QString dateString(const QDateTime &date);
// An internet date-time with whole seconds and a zone designator ("Z" or "+hh:mm"); anything
// else (fractions, no designator, a date alone) is refused. The result is in UTC.
std::optional<QDateTime> parseDate(const QString &text);

// Reads the members of one JSON object. Every accessor returns a value (a default one after a
// failure); check ok() once at the end. After the first failure the other accessors do nothing.
class ObjectReader
{
public:
    ObjectReader(const QJsonValue &value, QString *error);

    bool ok() const { return m_ok; }

    QUuid uuid(const char *key);
    std::optional<QUuid> optionalUuid(const char *key);
    QString string(const char *key);
    std::optional<QString> optionalString(const char *key);
    bool boolean(const char *key);
    // Missing or null reads as false; any other non-Boolean fails.
    bool booleanOrFalse(const char *key);
    qint64 integer(const char *key);
    QRectF rect(const char *key);
    std::optional<QRectF> optionalRect(const char *key);
    QDateTime date(const char *key);

    // A required array of records, each read with T::fromJson.
    template<typename T>
    QList<T> list(const char *key)
    {
        QList<T> result;
        const QJsonValue value = required(key);
        if (!m_ok)
            return result;
        if (!value.isArray()) {
            fail(key, QStringLiteral("expected an array"));
            return result;
        }
        const QJsonArray array = value.toArray();
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            QString childError;
            std::optional<T> element = T::fromJson(array.at(i), &childError);
            if (!element) {
                failNested(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i), childError);
                return {};
            }
            result.append(std::move(*element));
        }
        return result;
    }

    // An optional array of records: missing or null gives none.
    template<typename T>
    std::optional<QList<T>> optionalList(const char *key)
    {
        if (optional(key).isUndefined())
            return std::nullopt;
        QList<T> values = list<T>(key);
        if (!m_ok)
            return std::nullopt;
        return values;
    }

    template<typename T>
    std::optional<T> optionalRecord(const char *key)
    {
        const QJsonValue value = optional(key);
        if (!m_ok || value.isUndefined())
            return std::nullopt;
        QString childError;
        std::optional<T> record = T::fromJson(value, &childError);
        if (!record)
            failNested(QLatin1String(key), childError);
        return record;
    }

    // The member, or undefined when it is missing or null (a failure when it is not an object).
    QJsonValue optional(const char *key);
    // The member; a failure when it is missing or null.
    QJsonValue required(const char *key);

    void fail(const char *key, const QString &problem);

private:
    void failNested(const QString &path, const QString &childError);

    QJsonObject m_object;
    QString *m_error;
    bool m_ok = true;
};

// Builds one JSON object. Numbers that JSON cannot hold (NaN, infinities) fail the record
// instead of being written as null, which would read back as a different record or not at all.
class ObjectWriter
{
public:
    explicit ObjectWriter(QString *error);

    bool ok() const { return m_ok; }

    void uuid(const char *key, const QUuid &value);
    void optionalUuid(const char *key, const std::optional<QUuid> &value);
    void string(const char *key, const QString &value);
    void optionalString(const char *key, const std::optional<QString> &value);
    void boolean(const char *key, bool value);
    void integer(const char *key, qint64 value);
    void rect(const char *key, const QRectF &value);
    void optionalRect(const char *key, const std::optional<QRectF> &value);
    void date(const char *key, const QDateTime &value);

    template<typename T>
    void list(const char *key, const QList<T> &values)
    {
        if (!m_ok)
            return;
        QJsonArray array;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QString childError;
            std::optional<QJsonObject> element = values.at(i).toJson(&childError);
            if (!element) {
                failNested(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i), childError);
                return;
            }
            array.append(*element);
        }
        m_object.insert(QLatin1String(key), array);
    }

    template<typename T>
    void optionalRecord(const char *key, const std::optional<T> &value)
    {
        if (!m_ok || !value)
            return;
        QString childError;
        std::optional<QJsonObject> object = value->toJson(&childError);
        if (!object) {
            failNested(QLatin1String(key), childError);
            return;
        }
        m_object.insert(QLatin1String(key), *object);
    }

    void fail(const char *key, const QString &problem);

    // The object, or empty after a failure.
    std::optional<QJsonObject> result() const;

private:
    void failNested(const QString &path, const QString &childError);

    QJsonObject m_object;
    QString *m_error;
    bool m_ok = true;
};

// Hashing helpers consistent with the records' equality: rectangles in normalised form, -0 and
// +0 alike, an absent optional distinct from every present value.
size_t hashRect(const QRectF &rect, size_t seed = 0);
bool sameRect(const QRectF &a, const QRectF &b);

template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed = 0)
{
    if (!value)
        return qHashMulti(seed, 0x5A17u);
    return qHashMulti(seed, 1u, *value);
}

inline size_t hashOptionalRect(const std::optional<QRectF> &value, size_t seed = 0)
{
    if (!value)
        return qHashMulti(seed, 0x5A17u);
    return qHashMulti(seed, 1u, hashRect(*value));
}

inline bool sameOptionalRect(const std::optional<QRectF> &a, const std::optional<QRectF> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameRect(*a, *b);
}

} // namespace JsonCodec
