/*
 * Converts display bindings, display profiles and space bindings to and from JSON, hashes them,
 * and picks names for new profiles. A profile contains a list of display bindings, so its JSON and
 * its hash build on those of the binding. Each reader gathers its fields first and returns nothing
 * if any step failed; the keys must match those of the corresponding writer.
 */
#include "Models/DisplayBinding.h"
#include "Models/DisplayProfile.h"
#include "Models/JsonCodec.h"
#include "Models/SpaceBinding.h"

#include "Localization/L10n.h"

std::optional<DisplayBinding> DisplayBinding::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    DisplayBinding binding{in.string("displayUUID"), in.uuid("layoutID")};
    if (!in.ok())
        return std::nullopt;
    return binding;
}

std::optional<QJsonObject> DisplayBinding::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.string("displayUUID", displayUUID);
    out.uuid("layoutID", layoutID);
    return out.result();
}

size_t qHash(const DisplayBinding &binding, size_t seed)
{
    return qHashMulti(seed, binding.displayUUID, binding.layoutID);
}

// Builds a new set on each call. Two bindings for the same display yield one element, so the set
// can be smaller than the list; no bindings give an empty set.
QSet<QString> DisplayProfile::displayUUIDs() const
{
    QSet<QString> result;
    for (const DisplayBinding &binding : bindings)
        result.insert(binding.displayUUID);
    return result;
}

std::optional<DisplayProfile> DisplayProfile::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // The list and the optional session ID share the reader with the plain fields, so the single
    // check below covers them too.
    DisplayProfile profile{
        in.uuid("id"), in.string("name"), in.list<DisplayBinding>("bindings"), in.optionalUuid("autoRestoreSessionID")};
    if (!in.ok())
        return std::nullopt;
    return profile;
}

std::optional<QJsonObject> DisplayProfile::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.uuid("id", id);
    out.string("name", name);
    out.list("bindings", bindings);
    out.optionalUuid("autoRestoreSessionID", autoRestoreSessionID);
    return out.result();
}

size_t qHash(const DisplayProfile &profile, size_t seed)
{
    seed = qHashMulti(seed, profile.id, profile.name);
    // Bindings are hashed in list order, each result seeding the next, so reordering them normally
    // changes the profile's hash.
    for (const DisplayBinding &binding : profile.bindings)
        seed = qHash(binding, seed);
    seed = qHashMulti(seed, profile.bindings.size());
    return JsonCodec::hashOptional(profile.autoRestoreSessionID, seed);
}

std::optional<SpaceBinding> SpaceBinding::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // id and layoutID are both UUIDs and are filled by position; exchanging them would compile but
    // tie the binding to the wrong layout.
    SpaceBinding binding{in.uuid("id"), in.string("displayUUID"), in.integer("spaceOrdinal"), in.uuid("layoutID")};
    if (!in.ok())
        return std::nullopt;
    return binding;
}

std::optional<QJsonObject> SpaceBinding::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.uuid("id", id);
    out.string("displayUUID", displayUUID);
    out.integer("spaceOrdinal", spaceOrdinal);
    out.uuid("layoutID", layoutID);
    return out.result();
}

size_t qHash(const SpaceBinding &binding, size_t seed)
{
    return qHashMulti(seed, binding.id, binding.displayUUID, binding.spaceOrdinal, binding.layoutID);
}

// Returns the first free name, filling gaps: with "New Profile", "New Profile 2" and "New Profile
// 4" taken, it gives "New Profile 3". Matching is exact and case-sensitive, against the base text
// in the current language.
QString nextUntitledProfileName(const QList<DisplayProfile> &profiles)
{
    QSet<QString> names;
    for (const DisplayProfile &profile : profiles)
        names.insert(profile.name);
    const QString base = L10n::text("New Profile");
    if (!names.contains(base))
        return base;
    // Counting starts at 2 because the bare name stands for the first profile. The loop needs no
    // upper bound: the set is finite, so a free number turns up after at most as many tries as
    // there are names.
    for (qint64 number = 2;; ++number) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(number);
        if (!names.contains(candidate))
            return candidate;
    }
}
