/*
 * Scans the JSON bytes once with a stack of the objects and arrays still open, and stops at the
 * first key its object already holds. A string is taken as a key only while expectKey is set;
 * other strings are stepped over whole, so braces and commas inside them do not count. The syntax
 * is not checked, so the input must already parse.
 */
#include "Persistence/JsonDuplicateKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>

namespace JsonDuplicateKeys {

namespace {

struct Container
{
    bool isObject = false;
    QString name; // the path of this container
    QSet<QString> keys; // objects: the keys seen so far
    QString currentKey; // objects: the key of the value being read
    bool expectKey = false;
    qsizetype index = 0; // arrays: the index of the value being read
};

// The text of a JSON string whose body (between the quotes) is `raw`.
QString decode(const QByteArray &raw)
{
    if (!raw.contains('\\'))
        return QString::fromUtf8(raw);
    return QJsonDocument::fromJson("[\"" + raw + "\"]").array().at(0).toString();
}

QString childPath(const Container &parent)
{
    // The third element of "profiles" is "profiles[2]", and the value of its key "bindings" is
    // "profiles[2].bindings".
    if (parent.isObject)
        return parent.name.isEmpty() ? parent.currentKey : parent.name + QLatin1Char('.') + parent.currentKey;
    return parent.name + QLatin1Char('[') + QString::number(parent.index) + QLatin1Char(']');
}

} // namespace

std::optional<QString> find(const QByteArray &json)
{
    QList<Container> stack;
    const qsizetype size = json.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = json.at(i);
        switch (c) {
        case '{':
        case '[': {
            Container container;
            container.isObject = c == '{';
            container.expectKey = container.isObject;
            if (!stack.isEmpty())
                container.name = childPath(stack.last());
            stack.append(std::move(container));
            break;
        }
        case '}':
        case ']':
            if (!stack.isEmpty())
                stack.removeLast();
            break;
        case ',':
            if (!stack.isEmpty()) {
                Container &top = stack.last();
                if (top.isObject)
                    top.expectKey = true;
                else
                    ++top.index;
            }
            break;
        case '"': {
            const qsizetype start = i + 1;
            // The character after a backslash is stepped over, so the inner quote of "a\"b" does
            // not end the string.
            for (++i; i < size && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            if (stack.isEmpty() || !stack.last().isObject || !stack.last().expectKey)
                break;
            Container &top = stack.last();
            const QString key = decode(json.mid(start, i - start));
            top.currentKey = key;
            top.expectKey = false;
            if (top.keys.contains(key))
                return top.name.isEmpty() ? key : top.name + QLatin1Char('.') + key;
            top.keys.insert(key);
            break;
        }
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace JsonDuplicateKeys
