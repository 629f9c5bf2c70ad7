/*
 * Turns layouts into the JSON bytes of an exchange file and back. Writing builds one object and
 * chooses between indented and compact text by size; reading parses the bytes and lets the type of
 * the top level pick one of two helpers. A failure gives an empty optional, with a message if the
 * caller passed a string for it, so a partly read bundle never gets out.
 */
#include "Editor/LayoutBundle.h"

#include "Models/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

std::optional<LayoutBundle> decodeObject(const QJsonObject &object, QString *error)
{
    JsonCodec::ObjectReader in(object, error);
    LayoutBundle bundle;
    bundle.version = in.integer("version");
    bundle.layouts = in.list<Layout>("layouts");
    // Both keys are read before this test, so the bundle's values count only once it has passed.
    if (!in.ok())
        return std::nullopt;
    return bundle;
}

std::optional<LayoutBundle> decodeArray(const QJsonArray &array, QString *error)
{
    LayoutBundle bundle;
    bundle.layouts.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString layoutError;
        std::optional<Layout> layout = Layout::fromJson(array.at(i), &layoutError);
        if (!layout) {
            // Element 2 failing with "name: missing" is reported as "[2].name: missing"; one that
            // is no object at all gives "[2]: expected an object, ...".
            if (error) {
                // A record's own errors start with their key ("zones[1].rect: ..."), except
                // when the element itself has the wrong type ("expected an object, ...").
                const bool nested = !layoutError.startsWith(QLatin1String("expected"));
                *error = QStringLiteral("[%1]").arg(i) + (nested ? QStringLiteral(".") : QStringLiteral(": "))
                    + layoutError;
            }
            // One bad element refuses the whole array; the layouts read before it are dropped with
            // the bundle.
            return std::nullopt;
        }
        bundle.layouts.append(std::move(*layout));
    }
    return bundle;
}

} // namespace

std::optional<QByteArray> LayoutBundle::encoded(QString *error, qint64 readLimit) const
{
    JsonCodec::ObjectWriter out(error);
    out.list("layouts", layouts);
    out.integer("version", version);
    const std::optional<QJsonObject> object = out.result();
    if (!object)
        return std::nullopt;
    // QJsonObject keeps its keys sorted, and Qt writes every number in its shortest form that
    // reads back to the same double.
    const QJsonDocument document(*object);
    QByteArray indented = document.toJson(QJsonDocument::Indented);
    // The limit is inclusive: a file of exactly `readLimit` bytes keeps its indentation.
    if (indented.size() <= readLimit)
        return indented;
    return document.toJson(QJsonDocument::Compact);
}

std::optional<LayoutBundle> LayoutBundle::decode(const QByteArray &bytes, QString *error, bool *bareArray)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    if (document.isObject())
        return decodeObject(document.object(), error);
    if (bareArray)
        *bareArray = document.isArray();
    if (document.isArray())
        return decodeArray(document.array(), error);
    if (error)
        *error = QStringLiteral("expected an object with \"layouts\" and \"version\", or an array of layouts");
    return std::nullopt;
}
