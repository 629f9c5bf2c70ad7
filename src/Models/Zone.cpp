/*
 * Reads, writes, compares and hashes one zone, leaving the strict JSON rules and the exact
 * rectangle comparison to JsonCodec.
 */
#include "Models/Zone.h"

#include "Models/JsonCodec.h"

std::optional<Zone> Zone::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    Zone zone{in.uuid("id"), in.rect("rect"), in.optionalString("name")};
    if (!in.ok())
        return std::nullopt;
    return zone;
}

std::optional<QJsonObject> Zone::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.uuid("id", id);
    out.rect("rect", rect);
    out.optionalString("name", name);
    return out.result();
}

bool operator==(const Zone &a, const Zone &b)
{
    return a.id == b.id && JsonCodec::sameRect(a.rect, b.rect) && a.name == b.name;
}

size_t qHash(const Zone &zone, size_t seed)
{
    // Chains the same three fields that == compares, with the rectangle normalised in both, so
    // equal zones hash alike.
    seed = qHashMulti(seed, zone.id);
    seed = JsonCodec::hashRect(zone.rect, seed);
    return JsonCodec::hashOptional(zone.name, seed);
}
