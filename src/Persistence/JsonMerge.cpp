/*
 * Merges by recursion: threeWay() settles a value outright when one side left it alone, and
 * otherwise goes down into objects through mergeObjects() and into lists of records through
 * mergeRecords(), both of which call it again for each member. An undefined value stands for a
 * missing one all the way, so additions and removals follow the same rules as changes, and an
 * undefined result leaves the member out.
 */
#include "Persistence/JsonMerge.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace JsonMerge {

namespace {

QJsonObject objectOrEmpty(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonArray arrayOrEmpty(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

// Whether every element of `array` is an object with a distinct string `key`.
bool isKeyedBy(const QJsonArray &array, const QString &key)
{
    // An empty list passes for any key, so a base without the list does not stop two added lists
    // from being joined by record.
    QSet<QString> seen;
    for (const QJsonValue &element : array) {
        const QJsonValue id = element.toObject().value(key);
        if (!element.isObject() || !id.isString() || seen.contains(id.toString()))
            return false;
        seen.insert(id.toString());
    }
    return true;
}

// The key that tells the records of all three lists apart, if there is one.
std::optional<QString> recordKey(const QJsonArray &base, const QJsonArray &ours, const QJsonArray &theirs)
{
    // One key must fit all three lists, and "id" is tried first. A single record without it, or
    // two records sharing it, rules that key out.
    for (const QString &key : {QStringLiteral("id"), QStringLiteral("displayUUID")}) {
        if (isKeyedBy(base, key) && isKeyedBy(ours, key) && isKeyedBy(theirs, key))
            return key;
    }
    return std::nullopt;
}

QHash<QString, QJsonValue> byKey(const QJsonArray &array, const QString &key)
{
    QHash<QString, QJsonValue> records;
    for (const QJsonValue &element : array)
        records.insert(element.toObject().value(key).toString(), element);
    return records;
}

QJsonObject mergeObjects(const QJsonValue &base, const QJsonObject &ours, const QJsonObject &theirs)
{
    const QJsonObject before = objectOrEmpty(base);
    QStringList keys = ours.keys();
    for (const QString &key : theirs.keys()) {
        if (!ours.contains(key))
            keys.append(key);
    }
    QJsonObject merged;
    for (const QString &key : std::as_const(keys)) {
        // value() gives undefined for an absent key. With base {"a":1}, ours {} and theirs
        // {"a":1}, the merge of "a" is undefined and the key stays removed.
        const QJsonValue value = threeWay(before.value(key), ours.value(key), theirs.value(key));
        if (!value.isUndefined())
            merged.insert(key, value);
    }
    return merged;
}

QJsonArray mergeRecords(const QJsonArray &base, const QJsonArray &ours, const QJsonArray &theirs, const QString &key)
{
    const QHash<QString, QJsonValue> before = byKey(base, key);
    const QHash<QString, QJsonValue> mine = byKey(ours, key);
    const QHash<QString, QJsonValue> other = byKey(theirs, key);
    QJsonArray merged;
    // Our order first, then what only they have, in theirs.
    for (const QJsonValue &record : ours) {
        const QString id = record.toObject().value(key).toString();
        // Undefined is passed as the default because a plain QJsonValue() is null, which would
        // count as a value rather than as a missing record.
        const QJsonValue value
            = threeWay(before.value(id, QJsonValue::Undefined), record, other.value(id, QJsonValue::Undefined));
        if (!value.isUndefined())
            merged.append(value);
    }
    for (const QJsonValue &record : theirs) {
        const QString id = record.toObject().value(key).toString();
        if (mine.contains(id))
            continue;
        // Our side lacks this record. If it equals the one in base, we removed it and it stays
        // out; if base lacks it or they changed it, it is kept.
        const QJsonValue value = threeWay(before.value(id, QJsonValue::Undefined), QJsonValue::Undefined, record);
        if (!value.isUndefined())
            merged.append(value);
    }
    return merged;
}

} // namespace

QJsonValue threeWay(const QJsonValue &base, const QJsonValue &ours, const QJsonValue &theirs)
{
    // Base 1, ours 2, theirs 1 gives 2 here; base 1, ours 1, theirs 3 gives 3 below.
    if (ours == theirs || theirs == base)
        return ours;
    if (ours == base)
        return theirs;
    // Removed on one side, changed on the other: what was changed is kept.
    if (ours.isUndefined() || theirs.isUndefined())
        return ours.isUndefined() ? theirs : ours;
    // An undefined base means both sides added the value, so it is merged as if from an empty
    // object. A base of another type leaves nothing to compare members with, and ours is taken
    // whole.
    if (ours.isObject() && theirs.isObject() && (base.isObject() || base.isUndefined()))
        return mergeObjects(base, ours.toObject(), theirs.toObject());
    if (ours.isArray() && theirs.isArray() && (base.isArray() || base.isUndefined())) {
        const QJsonArray before = arrayOrEmpty(base);
        if (const std::optional<QString> key = recordKey(before, ours.toArray(), theirs.toArray()))
            return mergeRecords(before, ours.toArray(), theirs.toArray(), *key);
    }
    return ours;
}

} // namespace JsonMerge
