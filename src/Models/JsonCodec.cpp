/*
 * Converts JSON values to and from the plain types that records are made of, strictly in both
 * directions. A record's fromJson makes an ObjectReader, calls its accessors in turn and checks
 * ok(); toJson fills an ObjectWriter and returns result(). Both classes share one scheme: m_ok
 * starts true, the first problem clears it and writes the error text, and from then on every
 * accessor does nothing. The error pointer is borrowed, may be null and must stay valid as long as
 * the reader or writer is in use. The rectangle helpers at the end must keep equality and hashing
 * in agreement.
 */
#include "Models/JsonCodec.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace JsonCodec {
namespace {

QString rectProblem()
{
    return QStringLiteral("expected a rectangle [[x, y], [width, height]]");
}

QString nonFiniteProblem()
{
    return QStringLiteral("holds a number that is not finite (NaN or infinity), which JSON cannot represent");
}

bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

// Sets the outputs only after both elements have proved to be numbers, so a refused pair leaves
// the caller's variables as they were. Extra elements are refused too, not ignored.
bool readPair(const QJsonValue &value, double &first, double &second)
{
    if (!value.isArray())
        return false;
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
        return false;
    first = pair.at(0).toDouble();
    second = pair.at(1).toDouble();
    return true;
}

// Takes [[0, 0], [0.5, 1]] as x 0, y 0, width 0.5, height 1. Only the shape is checked: a negative
// or zero size is kept, because sameRect() and hashRect() normalise when they compare.
std::optional<QRectF> readRect(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray parts = value.toArray();
    double x = 0, y = 0, w = 0, h = 0;
    if (parts.size() != 2 || !readPair(parts.at(0), x, y) || !readPair(parts.at(1), w, h))
        return std::nullopt;
    return QRectF(x, y, w, h);
}

QJsonArray writeRect(const QRectF &rect)
{
    return QJsonArray{QJsonArray{rect.x(), rect.y()}, QJsonArray{rect.width(), rect.height()}};
}

// Accepts ASCII digits only; QChar::isDigit() would also let digits of other scripts through.
bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Names the JSON type for error messages. An undefined value leaves the switch and reads as
// "nothing".
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

QString uuidString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    // The length test keeps the fixed positions below in bounds and refuses the 38-character form
    // with braces, which QUuid::fromString() would accept.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The groups are 8-4-4-4-12 digits long, which puts the hyphens at 8, 13, 18 and 23.
        // Checking each character first matters because fromString() answers malformed text with a
        // null UUID, not with an error.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != u'-' : !isHex(text.at(i)))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString dateString(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // Converting to UTC comes first so that the text ends in "Z". Rebuilding the time from hour,
    // minute and second then cuts the milliseconds: 09:26:53.999 becomes 09:26:53.
    QDateTime utc = date.toUTC();
    const QTime t = utc.time();
    utc.setTime(QTime(t.hour(), t.minute(), t.second()));
    const QString text = utc.toString(Qt::ISODate);
    // Years outside 0000-9999 come out in a form that the reader refuses; better to fail the
    // write than to write a file that cannot be read back.
    return parseDate(text) ? text : QString();
}

std::optional<QDateTime> parseDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape, so month 13 gets this far and is refused by isValid().
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // An offset is folded in here: 10:26:53+01:00 comes back as 09:26:53 UTC.
    return parsed.toUTC();
}

// ObjectReader

ObjectReader::ObjectReader(const QJsonValue &value, QString *error)
    : m_error(error)
{
    // A value of the wrong type fails before any key is read. m_object stays empty, and the
    // accessors called later return their defaults without replacing this message.
    if (!value.isObject()) {
        m_ok = false;
        if (m_error)
            *m_error = QStringLiteral("expected an object, found %1").arg(describe(value));
        return;
    }
    m_object = value.toObject();
}

void ObjectReader::fail(const char *key, const QString &problem)
{
    // Keeps the first message, since later failures would hide the place where reading really
    // stopped.
    if (!m_ok)
        return;
    m_ok = false;
    if (m_error)
        *m_error = QStringLiteral("%1: %2").arg(QLatin1String(key), problem);
}

// Joins the place in the parent to the child's message: "zones[1]" and "rect: missing" give
// "zones[1].rect: missing", while "expected an object, found null" follows a colon. A message
// without a key of its own must therefore begin with "expected".
void ObjectReader::failNested(const QString &path, const QString &childError)
{
    if (!m_ok)
        return;
    m_ok = false;
    if (m_error) {
        // Nested record errors already start with their own path ("rect: ...").
        const bool nestedPath = !childError.startsWith(QLatin1String("expected"));
        *m_error = path + (nestedPath ? QStringLiteral(".") : QStringLiteral(": ")) + childError;
    }
}

// Tells a missing key (undefined) from an explicit null so that the error can say which. The value
// returned after a failure is itself a JSON null, so callers must test m_ok before they use it.
QJsonValue ObjectReader::required(const char *key)
{
    if (!m_ok)
        return {};
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isUndefined()) {
        fail(key, QStringLiteral("missing"));
        return {};
    }
    if (value.isNull()) {
        fail(key, QStringLiteral("null where a value is required"));
        return {};
    }
    return value;
}

// Folds an explicit null into undefined, leaving callers one test for absence. It also answers
// undefined after an earlier failure, which makes the optional accessors return quietly.
QJsonValue ObjectReader::optional(const char *key)
{
    if (!m_ok)
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isNull())
        return QJsonValue(QJsonValue::Undefined);
    return value;
}

QUuid ObjectReader::uuid(const char *key)
{
    const QJsonValue value = required(key);
    if (!m_ok)
        return {};
    std::optional<QUuid> parsed = value.isString() ? parseUuid(value.toString()) : std::nullopt;
    if (!parsed) {
        fail(key,
            value.isString() ? QStringLiteral("not a UUID: \"%1\"").arg(value.toString())
                             : QStringLiteral("expected a UUID string, found %1").arg(describe(value)));
        return {};
    }
    return *parsed;
}

// A present value goes through the strict accessor, so a malformed UUID fails the record instead
// of passing for an absent one. An empty result means either absence or failure; only ok() tells
// them apart. The other optional accessors work the same way.
std::optional<QUuid> ObjectReader::optionalUuid(const char *key)
{
    if (optional(key).isUndefined())
        return std::nullopt;
    const QUuid value = uuid(key);
    return m_ok ? std::optional<QUuid>(value) : std::nullopt;
}

QString ObjectReader::string(const char *key)
{
    const QJsonValue value = required(key);
    if (!m_ok)
        return {};
    if (!value.isString()) {
        fail(key, QStringLiteral("expected a string, found %1").arg(describe(value)));
        return {};
    }
    return value.toString();
}

std::optional<QString> ObjectReader::optionalString(const char *key)
{
    if (optional(key).isUndefined())
        return std::nullopt;
    const QString value = string(key);
    return m_ok ? std::optional<QString>(value) : std::nullopt;
}

bool ObjectReader::boolean(const char *key)
{
    const QJsonValue value = required(key);
    if (!m_ok)
        return false;
    if (!value.isBool()) {
        fail(key, QStringLiteral("expected true or false, found %1").arg(describe(value)));
        return false;
    }
    return value.toBool();
}

bool ObjectReader::booleanOrFalse(const char *key)
{
    if (optional(key).isUndefined())
        return false;
    return boolean(key);
}

qint64 ObjectReader::integer(const char *key)
{
    const QJsonValue value = required(key);
    if (!m_ok)
        return 0;
    // A number converts exactly only when both fallbacks agree; 1.5 or 1e30 do not.
    const qint64 a = value.toInteger(0);
    // One call could not tell a stored 0 from the fallback 0. With two, 1.5 gives 0 and then 1 and
    // is refused, while a stored 0 gives 0 both times.
    const qint64 b = value.toInteger(1);
    // Strings and other types also yield the two fallbacks; the isDouble() test states the rule
    // outright.
    if (!value.isDouble() || a != b) {
        fail(key,
            QStringLiteral("expected a whole number, found %1")
                .arg(value.isDouble() ? QString::number(value.toDouble()) : describe(value)));
        return 0;
    }
    return a;
}

QRectF ObjectReader::rect(const char *key)
{
    const QJsonValue value = required(key);
    if (!m_ok)
        return {};
    const std::optional<QRectF> parsed = readRect(value);
    if (!parsed) {
        fail(key, rectProblem());
        return {};
    }
    return *parsed;
}

std::optional<QRectF> ObjectReader::optionalRect(const char *key)
{
    if (optional(key).isUndefined())
        return std::nullopt;
    const QRectF value = rect(key);
    return m_ok ? std::optional<QRectF>(value) : std::nullopt;
}

QDateTime ObjectReader::date(const char *key)
{
    const QJsonValue value = required(key);
    if (!m_ok)
        return {};
    const std::optional<QDateTime> parsed = value.isString() ? parseDate(value.toString()) : std::nullopt;
    if (!parsed) {
        fail(key,
            value.isString()
                ? QStringLiteral("not an ISO 8601 date-time with whole seconds: \"%1\"").arg(value.toString())
                : QStringLiteral("expected a date string, found %1").arg(describe(value)));
        return {};
    }
    return *parsed;
}

// ObjectWriter

ObjectWriter::ObjectWriter(QString *error)
    : m_error(error)
{ }

void ObjectWriter::fail(const char *key, const QString &problem)
{
    if (!m_ok)
        return;
    m_ok = false;
    if (m_error)
        *m_error = QStringLiteral("%1: %2").arg(QLatin1String(key), problem);
}

// Joins with a dot without looking at the child's text, because every message of an ObjectWriter
// starts with a key, unlike the reader's "expected an object".
void ObjectWriter::failNested(const QString &path, const QString &childError)
{
    if (!m_ok)
        return;
    m_ok = false;
    if (m_error)
        *m_error = path + QStringLiteral(".") + childError;
}

void ObjectWriter::uuid(const char *key, const QUuid &value)
{
    if (m_ok)
        m_object.insert(QLatin1String(key), uuidString(value));
}

void ObjectWriter::optionalUuid(const char *key, const std::optional<QUuid> &value)
{
    if (value)
        uuid(key, *value);
}

void ObjectWriter::string(const char *key, const QString &value)
{
    if (m_ok)
        m_object.insert(QLatin1String(key), value);
}

void ObjectWriter::optionalString(const char *key, const std::optional<QString> &value)
{
    if (value)
        string(key, *value);
}

void ObjectWriter::boolean(const char *key, bool value)
{
    if (m_ok)
        m_object.insert(QLatin1String(key), value);
}

void ObjectWriter::integer(const char *key, qint64 value)
{
    if (m_ok)
        m_object.insert(QLatin1String(key), value);
}

void ObjectWriter::rect(const char *key, const QRectF &value)
{
    if (!m_ok)
        return;
    // One NaN or infinity among the four numbers is enough to fail the record; nothing is inserted
    // for the key.
    if (!isFinite(value)) {
        fail(key, nonFiniteProblem());
        return;
    }
    m_object.insert(QLatin1String(key), writeRect(value));
}

void ObjectWriter::optionalRect(const char *key, const std::optional<QRectF> &value)
{
    if (value)
        rect(key, *value);
}

void ObjectWriter::date(const char *key, const QDateTime &value)
{
    if (!m_ok)
        return;
    // Empty text stands for an invalid date as well as for a year outside four digits, so a
    // default-constructed QDateTime fails the record here.
    const QString text = dateString(value);
    if (text.isEmpty()) {
        fail(key, QStringLiteral("a time that cannot be written as an ISO 8601 date-time"));
        return;
    }
    m_object.insert(QLatin1String(key), text);
}

// A half-filled object is never handed out: after any failure the caller gets nothing, whatever
// was inserted before it.
std::optional<QJsonObject> ObjectWriter::result() const
{
    if (!m_ok)
        return std::nullopt;
    return m_object;
}

// Hashing and equality

bool sameRect(const QRectF &a, const QRectF &b)
{
    // QRectF's own == is fuzzy; records compare exactly, in normalised form.
    const QRectF na = a.normalized();
    const QRectF nb = b.normalized();
    // A rectangle at x 0.5 with width -0.5 normalises to x 0 with width 0.5 and equals one stored
    // that way. There is no tolerance, so values that differ in the last bit are unequal.
    return na.x() == nb.x() && na.y() == nb.y() && na.width() == nb.width() && na.height() == nb.height();
}

// Has to hash the same normalised numbers that sameRect() compares; otherwise equal records could
// land in different hash buckets.
size_t hashRect(const QRectF &rect, size_t seed)
{
    const QRectF n = rect.normalized();
    // + 0.0 turns -0 into +0, which compare equal.
    return qHashMulti(seed, n.x() + 0.0, n.y() + 0.0, n.width() + 0.0, n.height() + 0.0);
}

} // namespace JsonCodec
