/*
 * Converts application rules, their placement targets, captured windows and window sessions to and
 * from JSON, and supplies their hashes. Reading collects the fields through one ObjectReader and
 * checks it once at the end, so a caller gets a whole record or nothing. Writing mirrors this
 * through an ObjectWriter whose result decides the outcome. The key strings are the stored format
 * and must stay identical in each reading and writing pair.
 */
#include "Models/AppRule.h"
#include "Models/AutoPlaceTarget.h"
#include "Models/CapturedWindow.h"
#include "Models/JsonCodec.h"
#include "Models/WindowSession.h"

std::optional<AutoPlaceTarget> AutoPlaceTarget::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // Braced initialisers are evaluated left to right and fill the members by position, so their
    // order has to follow the declaration in the struct.
    AutoPlaceTarget target{in.optionalString("displayUUID"), in.integer("zoneIndex")};
    if (!in.ok())
        return std::nullopt;
    return target;
}

std::optional<QJsonObject> AutoPlaceTarget::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.optionalString("displayUUID", displayUUID);
    out.integer("zoneIndex", zoneIndex);
    return out.result();
}

// Covers the same two fields as the equality operator. A field that is hashed but not compared
// would let equal targets land in different hash buckets.
size_t qHash(const AutoPlaceTarget &target, size_t seed)
{
    seed = JsonCodec::hashOptional(target.displayUUID, seed);
    return qHashMulti(seed, target.zoneIndex);
}

std::optional<AppRule> AppRule::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // bundleID and appName are both strings, so swapping these two reads would still compile and
    // silently exchange the values.
    AppRule rule{in.uuid("id"), in.string("bundleID"), in.string("appName"), in.boolean("ignore"),
        in.optionalRecord<AutoPlaceTarget>("autoPlace")};
    if (!in.ok())
        return std::nullopt;
    return rule;
}

std::optional<QJsonObject> AppRule::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.uuid("id", id);
    out.string("bundleID", bundleID);
    out.string("appName", appName);
    out.boolean("ignore", ignore);
    // The target is a nested record, so its own conversion defines the keys found under
    // "autoPlace".
    out.optionalRecord("autoPlace", autoPlace);
    return out.result();
}

size_t qHash(const AppRule &rule, size_t seed)
{
    // Each call's result seeds the next, so the final value depends on all five fields; the
    // optional target goes through a helper because it may be absent.
    seed = qHashMulti(seed, rule.id, rule.bundleID, rule.appName, rule.ignore);
    return JsonCodec::hashOptional(rule.autoPlace, seed);
}

std::optional<CapturedWindow> CapturedWindow::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // The two strings at the start and the two flags at the end can be swapped without a compile
    // error; keep the order of the struct's members.
    CapturedWindow window{in.string("bundleID"), in.string("appName"), in.optionalString("title"),
        in.integer("ordinal"), in.optionalString("displayUUID"), in.rect("axRect"), in.optionalRect("normalizedRect"),
        in.boolean("isFullscreen"), in.boolean("isMinimized")};
    if (!in.ok())
        return std::nullopt;
    return window;
}

std::optional<QJsonObject> CapturedWindow::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.string("bundleID", bundleID);
    out.string("appName", appName);
    out.optionalString("title", title);
    out.integer("ordinal", ordinal);
    out.optionalString("displayUUID", displayUUID);
    out.rect("axRect", axRect);
    out.optionalRect("normalizedRect", normalizedRect);
    out.boolean("isFullscreen", isFullscreen);
    out.boolean("isMinimized", isMinimized);
    return out.result();
}

// Rectangles go through JsonCodec helpers because QRectF's own == is approximate: two rectangles
// could compare equal and still hash differently. Change these comparisons together with the
// rectangle helpers used in qHash() below.
bool operator==(const CapturedWindow &a, const CapturedWindow &b)
{
    return a.bundleID == b.bundleID && a.appName == b.appName && a.title == b.title && a.ordinal == b.ordinal
        && a.displayUUID == b.displayUUID && JsonCodec::sameRect(a.axRect, b.axRect)
        && JsonCodec::sameOptionalRect(a.normalizedRect, b.normalizedRect) && a.isFullscreen == b.isFullscreen
        && a.isMinimized == b.isMinimized;
}

size_t qHash(const CapturedWindow &window, size_t seed)
{
    seed = qHashMulti(seed, window.bundleID, window.appName);
    seed = JsonCodec::hashOptional(window.title, seed);
    seed = qHashMulti(seed, window.ordinal);
    seed = JsonCodec::hashOptional(window.displayUUID, seed);
    seed = JsonCodec::hashRect(window.axRect, seed);
    seed = JsonCodec::hashOptionalRect(window.normalizedRect, seed);
    return qHashMulti(seed, window.isFullscreen, window.isMinimized);
}

std::optional<WindowSession> WindowSession::fromJson(const QJsonValue &json, QString *error)
{
    JsonCodec::ObjectReader in(json, error);
    // launchMissingApps is the one field read with booleanOrFalse() instead of boolean(), although
    // toJson() writes it every time.
    WindowSession session{in.uuid("id"), in.string("name"), in.date("capturedAt"), in.list<CapturedWindow>("windows"),
        in.booleanOrFalse("launchMissingApps")};
    if (!in.ok())
        return std::nullopt;
    return session;
}

std::optional<QJsonObject> WindowSession::toJson(QString *error) const
{
    JsonCodec::ObjectWriter out(error);
    out.uuid("id", id);
    out.string("name", name);
    out.date("capturedAt", capturedAt);
    out.list("windows", windows);
    out.boolean("launchMissingApps", launchMissingApps);
    return out.result();
}

size_t qHash(const WindowSession &session, size_t seed)
{
    seed = qHashMulti(seed, session.id, session.name, session.capturedAt);
    // Feeding each window's hash into the next makes the list order count, so the same windows in
    // another order normally give another value.
    for (const CapturedWindow &window : session.windows)
        seed = qHash(window, seed);
    // Adding the window count marks where the variable-length list ends before the last field is
    // mixed in.
    return qHashMulti(seed, session.windows.size(), session.launchMissingApps);
}
