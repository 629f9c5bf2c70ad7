#include "Persistence/LayoutLibrary.h"

#include "Models/JsonCodec.h"

std::optional<LayoutLibrary> LayoutLibrary::decode(const QJsonDocument &document, QString *error)
{
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    JsonCodec::ObjectReader in(root, error);
    LayoutLibrary library;
    library.layouts = in.list<Layout>("layouts");
    library.profiles = in.optionalList<DisplayProfile>("profiles");
    library.activeProfileID = in.optionalUuid("activeProfileID");
    library.bindings = in.optionalList<DisplayBinding>("bindings");
    library.appRules = in.optionalList<AppRule>("appRules");
    library.spaceBindings = in.optionalList<SpaceBinding>("spaceBindings");
    if (!in.ok())
        return std::nullopt;
    return library;
}
