/*
 * Holds the layouts, display profiles, app rules and space bindings, keeps them in one JSON file
 * through m_file, and works out which layout a display gets. The constructor loads the file or
 * seeds defaults; after that, methods such as bind() change a list, emit its signal and call
 * save(). Small libraries are encoded on the calling thread, large ones on a worker that reports
 * back to encodedAway(). m_saves numbers the saves, so a worker's result is written only if no
 * newer save has come. m_encoding holds the running job, m_nextEncoding the newest library waiting
 * behind it.
 */
#include "Persistence/LayoutStore.h"

#include "Logging/Log.h"
#include "Models/JsonCodec.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutLibrary.h"
#include "Persistence/StoreFile.h"

#include <QJsonDocument>
#include <QMetaObject>
#include <QScopedValueRollback>

#include <thread>

namespace {

template<typename T>
qsizetype indexOfID(const QList<T> &list, const QUuid &id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

// Layouts and their zones together, as a measure of how long encoding takes: 3 layouts of 4 zones
// each count 15. save() compares it with encodedAwayFrom.
qsizetype recordCount(const QList<Layout> &layouts)
{
    qsizetype count = layouts.size();
    for (const Layout &layout : layouts)
        count += layout.zones.size();
    return count;
}

} // namespace

// One write-out on a worker thread. m_encoding owns it, and its thread must be joined before it is
// destroyed, since destroying a joinable std::thread ends the program.
struct LayoutStore::Encoding
{
    std::thread worker;
    // The value of m_saves when the library was copied; if m_saves has moved on since, the result
    // is stale.
    quint64 save = 0;
    // The worker's, until it is joined.
    std::optional<QJsonObject> object;
    QByteArray bytes;
    QString error;
};

LayoutStore::LayoutStore(QString filePath, QObject *parent)
    : LayoutStore(std::move(filePath), nullptr, parent)
{ }

LayoutStore::LayoutStore(QString filePath, Scheduler &scheduler, QObject *parent)
    : LayoutStore(std::move(filePath), &scheduler, parent)
{ }

LayoutStore::LayoutStore(QString filePath, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_file(std::move(filePath), Log::store(),
          {QStringLiteral("Library file"), QStringLiteral("starting from the default layouts"),
              QStringLiteral("using the default layouts and not saving over it"),
              QStringLiteral("LayoutStore save failed")},
          scheduler)
{
    // Set before load(), because loading can itself save.
    m_file.onSaveFailed = [this](const QString &why) { Q_EMIT saveFailed(why); };
    load();
}

LayoutStore::~LayoutStore()
{
    // Quitting: the last save is written now, on this thread; the worker's report, still queued,
    // goes with the store.
    if (!m_encoding)
        return;
    // The worker writes into the Encoding and uses this store, so both must outlive it.
    m_encoding->worker.join();
    const std::unique_ptr<Encoding> done = std::move(m_encoding);
    // A library still waiting is newer than what the worker encoded, so it is written instead.
    // With none waiting, differing numbers mean that a later save already went straight to the
    // file.
    if (m_nextEncoding) {
        QString error;
        const std::optional<QJsonObject> object = m_nextEncoding->encoded({}, &error);
        m_file.save(object ? std::optional<QJsonDocument>(QJsonDocument(*object)) : std::nullopt, error);
    } else if (done->save == m_saves) {
        write(*done);
    }
}

// Loading

void LayoutStore::load()
{
    // The migration and the seeding save; their saves wait until all is decided, so a file that
    // is kept below is kept as it was read.
    const StoreFile::Loading loading(m_file);
    // The load's saves are decided before it ends (StoreFile::Loading), not by a worker later.
    const QScopedValueRollback<bool> loadingNow(m_loading, true);
    // A file that cannot be used is set aside by the file itself: starting from the defaults is
    // what the user expects; overwriting a file they may still be able to repair by hand is not.
    const std::optional<QJsonDocument> document = m_file.read();
    if (!document) {
        seedDefaults();
        return;
    }
    QString error;
    const std::optional<LayoutLibrary> library = LayoutLibrary::decode(*document, &error);
    // reject() has to come before the seeding, which saves.
    if (!library) {
        m_file.reject(error);
        seedDefaults();
        return;
    }

    // These setters emit signals but do not save, so a file that needs no migration or seeding is
    // not written back just for being read.
    setLayouts(library->layouts);
    setAppRules(library->appRules.value_or(QList<AppRule>{}));
    setSpaceBindings(library->spaceBindings.value_or(QList<SpaceBinding>{}));
    // An empty list of profiles is treated like a missing one: the old single list of bindings, if
    // there is one, becomes a new "Default" profile, which is made active and saved.
    if (library->profiles && !library->profiles->isEmpty()) {
        const QList<DisplayProfile> &profiles = *library->profiles;
        const bool known = library->activeProfileID && indexOfID(profiles, *library->activeProfileID) >= 0;
        setProfiles(profiles);
        // A dangling identifier is replaced in memory only; the file changes with the next save.
        setActiveProfileID(known ? library->activeProfileID : std::optional<QUuid>(profiles.first().id));
    } else {
        const DisplayProfile migrated{QUuid::createUuid(), QStringLiteral("Default"),
            library->bindings.value_or(QList<DisplayBinding>{}), std::nullopt};
        setProfiles({migrated});
        setActiveProfileID(migrated.id);
        save();
    }
    if (m_layouts.isEmpty()) {
        m_file.keepOriginal(QStringLiteral("it holds no layouts, so the default layouts replace them"));
        seedDefaultLayouts();
    }
}

QList<Layout> LayoutStore::defaultLayouts()
{
    QList<Zone> grid;
    // Row by row from the top left: r = 1, c = 2 gives the rectangle at (0.5, 0) with sides of
    // 0.5, named "1,2".
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c)
            grid.append(Zone{QUuid::createUuid(), QRectF((c - 1) * 0.5, (r - 1) * 0.5, 0.5, 0.5),
                QStringLiteral("%1,%2").arg(r).arg(c)});
    }
    return {
        Layout::threeColumns(),
        Layout{QUuid::createUuid(), QStringLiteral("Halves"), LayoutTemplates::halves(), false},
        Layout{QUuid::createUuid(), QStringLiteral("Main + Sidebar"), LayoutTemplates::mainWithSidebar(0.7), false},
        Layout{QUuid::createUuid(), QString::fromUtf8("2×2 Grid"), grid, false},
    };
}

void LayoutStore::seedDefaults()
{
    setLayouts(defaultLayouts());
    const DisplayProfile profile{QUuid::createUuid(), QStringLiteral("Default"), {}, std::nullopt};
    setProfiles({profile});
    setActiveProfileID(profile.id);
    setAppRules({});
    save();
}

// A library that lost all its layouts gets the default ones back; its profiles, active profile
// and app rules are the user's and stay.
void LayoutStore::seedDefaultLayouts()
{
    setLayouts(defaultLayouts());
    save();
}

// Saving

LayoutLibrary LayoutStore::library() const
{
    // "bindings" stays unset, as load() has moved that list into a profile. The lists are
    // implicitly shared, so this copy is cheap until one side changes.
    LayoutLibrary library;
    library.layouts = m_layouts;
    library.profiles = m_profiles;
    library.activeProfileID = m_activeProfileID;
    library.appRules = m_appRules;
    library.spaceBindings = m_spaceBindings;
    return library;
}

// Encodes the library with `layouts` added and checks it against the file's size limit, the cheap
// lower bound first and the exact size last. Gives nothing when it is too large or cannot be
// encoded; `why` may be null. The bytes are returned with the document so that appendLayouts() can
// save them without encoding again.
std::optional<LayoutStore::Encoded> LayoutStore::encodedWithAppended(
    const LayoutLibrary &library, const QList<Layout> &layouts, QString *why)
{
    const auto tooLarge = [why] {
        if (why)
            *why = QStringLiteral("more than %1 MiB").arg(StoreFile::maxBytes / (1024 * 1024));
        return std::nullopt;
    };
    // Writing out a library of a few hundred thousand zones only to measure it takes seconds:
    // one that is too large even with the shortest names and numbers is refused at once.
    if (!StoreFile::fits(library.leastSizeWith(layouts)))
        return tooLarge();
    const std::optional<QJsonObject> object = library.encoded(layouts, why);
    if (!object)
        return std::nullopt;
    Encoded encoded{QJsonDocument(*object), {}};
    // Measured by writing it: nothing else knows the file's size to the byte.
    encoded.bytes = StoreFile::encoded(encoded.document);
    if (!StoreFile::fits(encoded.bytes.size()))
        return tooLarge();
    return encoded;
}

// A lower bound only: a result within the limit does not prove that the file fits, which
// fitsWithAppended() finds out by encoding it.
qint64 LayoutStore::leastSizeWithAppended(const QList<Layout> &layouts) const
{
    return library().leastSizeWith(layouts);
}

bool LayoutStore::fitsWithAppended(const QList<Layout> &layouts) const
{
    return encodedWithAppended(library(), layouts, nullptr).has_value();
}

// An empty function is allowed; layoutForDisplayUUID() then passes over the space bindings.
void LayoutStore::setCurrentSpaceOrdinalForDisplay(SpaceOrdinalFunction function)
{
    m_currentSpaceOrdinalForDisplay = std::move(function);
    Q_EMIT currentSpaceOrdinalForDisplayChanged();
}

// Saves the library as it is now. For a large one, true means only that the save was taken on, as
// the encoding is still to come; for a small one, the result is that of m_file.save(). saved() is
// emitted in both cases, whatever the outcome.
bool LayoutStore::save()
{
    // Counted before anything else, so that the result of a worker already running no longer
    // matches and is dropped.
    ++m_saves;
    if (!m_loading && recordCount(m_layouts) >= encodedAwayFrom) {
        // One worker runs at a time. Further saves replace the waiting library, so of three saves
        // made during one run only the last is encoded next.
        if (m_encoding)
            m_nextEncoding = library();
        else
            encodeAway(library());
        Q_EMIT saved();
        return true;
    }
    // This save holds every change: whatever a worker still writes out is stale.
    m_nextEncoding.reset();
    QString error;
    const std::optional<QJsonObject> object = library().encoded({}, &error);
    const bool saving
        = m_file.save(object ? std::optional<QJsonDocument>(QJsonDocument(*object)) : std::nullopt, error);
    Q_EMIT saved();
    return saving;
}

// Starts the worker on a library of its own. No job may be running: replacing m_encoding would
// destroy a thread not yet joined. m_saves must already count this save, as the job takes its
// number from it.
void LayoutStore::encodeAway(LayoutLibrary library)
{
    m_encoding = std::make_unique<Encoding>();
    Encoding *job = m_encoding.get();
    job->save = m_saves;
    // The worker gets a copy of plain values and touches nothing else.
    job->worker = std::thread([this, job, library = std::move(library)] {
        job->object = library.encoded({}, &job->error);
        if (job->object)
            job->bytes = StoreFile::encoded(QJsonDocument(*job->object));
        // Queued, so that encodedAway() runs on the store's thread, where m_encoding and m_file
        // are used. It is the worker's last step, which keeps the join there short.
        QMetaObject::invokeMethod(this, [this, job] { encodedAway(job); }, Qt::QueuedConnection);
    });
}

// Takes over a finished job on the store's thread: starts the waiting library if there is one,
// otherwise writes the result if it is still the newest.
void LayoutStore::encodedAway(Encoding *job)
{
    if (job != m_encoding.get())
        return;
    job->worker.join();
    // Moved out first, because encodeAway() puts a new job into m_encoding.
    const std::unique_ptr<Encoding> done = std::move(m_encoding);
    if (m_nextEncoding) {
        // A later save waits: its library is written out next, and this one is outdated.
        encodeAway(*std::exchange(m_nextEncoding, std::nullopt));
        return;
    }
    if (done->save == m_saves)
        write(*done);
}

// Hands a finished job to the file, or its error when the library could not be encoded. The bytes
// are moved out, so a job can be written once only.
void LayoutStore::write(Encoding &done)
{
    if (done.object)
        m_file.save(QJsonDocument(*done.object), std::move(done.bytes));
    else
        m_file.save(std::nullopt, done.error);
}

// Stored properties

void LayoutStore::setLayouts(QList<Layout> layouts)
{
    // An equal list emits nothing. The setters of the other stored properties work the same way,
    // and none of them saves; that is left to the caller.
    if (layouts == m_layouts)
        return;
    m_layouts = std::move(layouts);
    Q_EMIT layoutsChanged();
}

void LayoutStore::setProfiles(QList<DisplayProfile> profiles)
{
    if (profiles == m_profiles)
        return;
    m_profiles = std::move(profiles);
    Q_EMIT profilesChanged();
}

void LayoutStore::setActiveProfileID(std::optional<QUuid> id)
{
    if (id == m_activeProfileID)
        return;
    m_activeProfileID = id;
    Q_EMIT activeProfileIDChanged();
}

void LayoutStore::setAppRules(QList<AppRule> rules)
{
    if (rules == m_appRules)
        return;
    m_appRules = std::move(rules);
    Q_EMIT appRulesChanged();
}

void LayoutStore::setSpaceBindings(QList<SpaceBinding> bindings)
{
    if (bindings == m_spaceBindings)
        return;
    m_spaceBindings = std::move(bindings);
    Q_EMIT spaceBindingsChanged();
}

// Derived values

std::optional<qsizetype> LayoutStore::activeProfileIndex() const
{
    // Falls back to the first profile when no active one is set or its identifier is unknown, so
    // an index is missing only when there are no profiles at all.
    if (m_profiles.isEmpty())
        return std::nullopt;
    if (m_activeProfileID) {
        const qsizetype index = indexOfID(m_profiles, *m_activeProfileID);
        if (index >= 0)
            return index;
    }
    return 0;
}

std::optional<DisplayProfile> LayoutStore::activeProfile() const
{
    const std::optional<qsizetype> index = activeProfileIndex();
    if (!index)
        return std::nullopt;
    return m_profiles.at(*index);
}

QList<DisplayBinding> LayoutStore::bindings() const
{
    const std::optional<qsizetype> index = activeProfileIndex();
    return index ? m_profiles.at(*index).bindings : QList<DisplayBinding>{};
}

// Changes the active profile in memory and emits without comparing. It does not save, unlike the
// overload that takes a profile's identifier.
void LayoutStore::setBindings(QList<DisplayBinding> bindings)
{
    const std::optional<qsizetype> index = activeProfileIndex();
    if (!index)
        return;
    m_profiles[*index].bindings = std::move(bindings);
    Q_EMIT profilesChanged();
}

// Lookups

std::optional<Layout> LayoutStore::layout(const QUuid &id) const
{
    const qsizetype index = indexOfID(m_layouts, id);
    return index >= 0 ? std::optional<Layout>(m_layouts.at(index)) : std::nullopt;
}

std::optional<SpaceBinding> LayoutStore::spaceBinding(const QString &forDisplayUUID, qint64 ordinal) const
{
    for (const SpaceBinding &binding : m_spaceBindings) {
        if (binding.displayUUID == forDisplayUUID && binding.spaceOrdinal == ordinal)
            return binding;
    }
    return std::nullopt;
}

std::optional<AppRule> LayoutStore::rule(const QString &forBundleID) const
{
    for (const AppRule &rule : m_appRules) {
        if (rule.bundleID == forBundleID)
            return rule;
    }
    return std::nullopt;
}

// Tries the binding of the display's current space, then the active profile's binding, then the
// first layout. A binding whose layout no longer exists falls through to the next step. The
// ordinal function is called through a copy, so it may replace the stored one while it runs.
std::optional<Layout> LayoutStore::layoutForDisplayUUID(const QString &displayUUID) const
{
    // The ordinal function belongs to someone else and may call back into the store, so it runs
    // before anything below looks into the lists.
    const std::optional<qint64> ordinal = m_currentSpaceOrdinalForDisplay
        ? SpaceOrdinalFunction(m_currentSpaceOrdinalForDisplay)(displayUUID)
        : std::nullopt;
    if (ordinal) {
        if (const std::optional<SpaceBinding> binding = spaceBinding(displayUUID, *ordinal)) {
            if (std::optional<Layout> bound = layout(binding->layoutID))
                return bound;
        }
    }
    if (const std::optional<qsizetype> index = activeProfileIndex()) {
        for (const DisplayBinding &binding : m_profiles.at(*index).bindings) {
            if (binding.displayUUID != displayUUID)
                continue;
            if (std::optional<Layout> bound = layout(binding.layoutID))
                return bound;
            break; // only the display's first binding counts
        }
    }
    if (m_layouts.isEmpty())
        return std::nullopt;
    return m_layouts.first();
}

// A live override wins over all bindings until it is cleared.
std::optional<Layout> LayoutStore::effectiveLayout(const QString &forDisplayUUID) const
{
    const auto live = m_liveOverrides.constFind(forDisplayUUID);
    if (live != m_liveOverrides.constEnd())
        return *live;
    return layoutForDisplayUUID(forDisplayUUID);
}

// Picks the profile that covers the most connected displays, passing over those that name a
// display not connected. With A, B and C connected, a profile for A and B scores 2 and beats one
// for A alone, while one for A and D is out.
std::optional<DisplayProfile> LayoutStore::bestMatchingProfile(const QSet<QString> &connectedUUIDs) const
{
    std::optional<qsizetype> best;
    // Below zero, so that a profile without displays, which scores 0, can still be chosen when
    // nothing better fits.
    qsizetype bestScore = -1;
    bool bestIsActive = false;
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        const QSet<QString> displays = m_profiles.at(i).displayUUIDs();
        if (!connectedUUIDs.contains(displays))
            continue;
        const qsizetype score = displays.size();
        const bool isActive = m_activeProfileID && m_profiles.at(i).id == *m_activeProfileID;
        // On equal scores the active profile wins, which avoids a needless switch; otherwise the
        // earlier one stays.
        if (score > bestScore || (score == bestScore && isActive && !bestIsActive)) {
            best = i;
            bestScore = score;
            bestIsActive = isActive;
        }
    }
    if (!best)
        return std::nullopt;
    return m_profiles.at(*best);
}

// Changes

void LayoutStore::setActiveProfile(QUuid id, bool fireCallback)
{
    // An unknown identifier is ignored, and choosing the active profile again neither emits nor
    // saves.
    if (m_activeProfileID == id || indexOfID(m_profiles, id) < 0)
        return;
    m_activeProfileID = id;
    Q_EMIT activeProfileIDChanged();
    save();
    // The profile is looked up again, as slots run by the signals above may have changed it.
    // Without fireCallback, activeProfileIDChanged() has still been emitted.
    if (fireCallback) {
        if (const std::optional<DisplayProfile> profile = activeProfile())
            Q_EMIT activeProfileSwitched(*profile);
    }
}

void LayoutStore::bind(QString displayUUID, QUuid layoutID)
{
    // The override goes first, as it would otherwise hide the new binding in effectiveLayout().
    clearLiveOverride(displayUUID);
    const std::optional<qsizetype> index = activeProfileIndex();
    if (!index)
        return;
    QList<DisplayBinding> &bindings = m_profiles[*index].bindings;
    // The first match is the one changed, because layoutForDisplayUUID() reads no further than
    // that.
    auto existing = std::find_if(bindings.begin(), bindings.end(),
        [&](const DisplayBinding &binding) { return binding.displayUUID == displayUUID; });
    if (existing != bindings.end())
        existing->layoutID = layoutID;
    else
        bindings.append(DisplayBinding{displayUUID, layoutID});
    Q_EMIT profilesChanged();
    save();
}

// Adds a profile that fixes what the given displays have in the active one. A display without a
// binding gets the first layout, or is left out when there are no layouts. The new profile is not
// made active.
DisplayProfile LayoutStore::addProfileCapturingDisplayUUIDs(QString name, QStringList capturingDisplayUUIDs)
{
    QHash<QString, QUuid> current;
    for (const DisplayBinding &binding : bindings()) {
        // Keeps the first binding of a display, as the lookup does; insert() alone would let a
        // later duplicate replace it.
        if (!current.contains(binding.displayUUID))
            current.insert(binding.displayUUID, binding.layoutID);
    }
    const std::optional<QUuid> fallback
        = m_layouts.isEmpty() ? std::nullopt : std::optional<QUuid>(m_layouts.first().id);
    DisplayProfile profile{QUuid::createUuid(), std::move(name), {}, std::nullopt};
    for (const QString &display : capturingDisplayUUIDs) {
        const auto found = current.constFind(display);
        if (found != current.constEnd())
            profile.bindings.append(DisplayBinding{display, *found});
        else if (fallback)
            profile.bindings.append(DisplayBinding{display, *fallback});
    }
    m_profiles.append(profile);
    Q_EMIT profilesChanged();
    save();
    return profile;
}

DisplayProfile LayoutStore::addProfileCopyingActiveBindings(QString name, bool copyingActiveBindings)
{
    DisplayProfile profile{QUuid::createUuid(), std::move(name),
        copyingActiveBindings ? bindings() : QList<DisplayBinding>{}, std::nullopt};
    m_profiles.append(profile);
    Q_EMIT profilesChanged();
    save();
    return profile;
}

void LayoutStore::renameProfile(QUuid id, QString to)
{
    const qsizetype index = indexOfID(m_profiles, id);
    if (index < 0)
        return;
    m_profiles[index].name = std::move(to);
    Q_EMIT profilesChanged();
    save();
}

// Refuses to delete the last profile or an unknown one, so there is one left to fall back on. When
// the active profile goes, the first of those remaining takes its place.
bool LayoutStore::deleteProfile(QUuid id)
{
    if (m_profiles.size() < 2)
        return false;
    const qsizetype index = indexOfID(m_profiles, id);
    if (index < 0)
        return false;
    // With no identifier set, the first profile counts as the active one, as in
    // activeProfileIndex().
    const bool wasActive = m_activeProfileID ? *m_activeProfileID == id : index == 0;
    m_profiles.removeAt(index);
    if (!wasActive) {
        Q_EMIT profilesChanged();
        save();
        return true;
    }
    // A copy, because slots may change m_profiles before the last signal hands it on. Both members
    // are up to date before the first signal, so no slot finds the deleted profile still active.
    const DisplayProfile now = m_profiles.first();
    m_activeProfileID = now.id;
    Q_EMIT profilesChanged();
    Q_EMIT activeProfileIDChanged();
    save();
    Q_EMIT activeProfileSwitched(now);
    return true;
}

void LayoutStore::setBindings(QList<DisplayBinding> bindings, QUuid forProfileID)
{
    const qsizetype index = indexOfID(m_profiles, forProfileID);
    if (index < 0)
        return;
    m_profiles[index].bindings = std::move(bindings);
    Q_EMIT profilesChanged();
    save();
}

// No session identifier clears the setting; an unknown profile is ignored.
void LayoutStore::setAutoRestoreSessionID(std::optional<QUuid> sessionID, QUuid forProfileID)
{
    const qsizetype index = indexOfID(m_profiles, forProfileID);
    if (index < 0)
        return;
    m_profiles[index].autoRestoreSessionID = sessionID;
    Q_EMIT profilesChanged();
    save();
}

// Binds a layout to one space of a display, or with no layout removes the binding. An existing
// binding keeps its own identifier and place; removal takes out all that match.
void LayoutStore::setSpaceBinding(QString displayUUID, qint64 ordinal, std::optional<QUuid> layoutID)
{
    const auto matches = [&](const SpaceBinding &binding) {
        return binding.displayUUID == displayUUID && binding.spaceOrdinal == ordinal;
    };
    if (!layoutID) {
        m_spaceBindings.removeIf(matches);
    } else {
        auto existing = std::find_if(m_spaceBindings.begin(), m_spaceBindings.end(), matches);
        if (existing != m_spaceBindings.end())
            existing->layoutID = *layoutID;
        else
            m_spaceBindings.append(SpaceBinding{QUuid::createUuid(), displayUUID, ordinal, *layoutID});
    }
    Q_EMIT spaceBindingsChanged();
    save();
}

void LayoutStore::upsert(Layout layout)
{
    const qsizetype index = indexOfID(m_layouts, layout.id);
    // Replaced in place, so the order stays; the order matters because the first layout is the
    // fallback for displays without a binding.
    if (index >= 0)
        m_layouts[index] = std::move(layout);
    else
        m_layouts.append(std::move(layout));
    Q_EMIT layoutsChanged();
    save();
}

void LayoutStore::appendLayouts(QList<Layout> layouts)
{
    m_layouts.append(std::move(layouts));
    Q_EMIT layoutsChanged();
    save();
}

// Appends layouts that encodedWithAppended() has already encoded, sparing a second encoding.
// `encoded` must come from `madeFrom` and the same layouts, which is not checked. The layouts are
// added either way: the result tells whether the ready bytes could stand, not whether the save
// succeeded.
bool LayoutStore::appendLayouts(QList<Layout> layouts, const LayoutLibrary &madeFrom, Encoded encoded)
{
    // Anything changed since: the library is written out again here.
    if (library() != madeFrom) {
        appendLayouts(std::move(layouts));
        return false;
    }
    m_layouts.append(std::move(layouts));
    // A save of all there is, as save() makes one; a slot that saves again meanwhile makes a
    // later one, which then holds these layouts too.
    const quint64 save = ++m_saves;
    // A library still waiting was copied before these layouts came, and would be written over
    // them.
    m_nextEncoding.reset();
    Q_EMIT layoutsChanged();
    // If a slot has saved meanwhile, these bytes are older than that save and are dropped.
    if (save == m_saves)
        m_file.save(encoded.document, std::move(encoded.bytes));
    Q_EMIT saved();
    return true;
}

void LayoutStore::upsert(AppRule rule)
{
    qsizetype index = indexOfID(m_appRules, rule.id);
    // A new identifier for an app that already has a rule replaces that rule, so the app does not
    // get a second one. The old identifier goes with it.
    if (index < 0) {
        for (qsizetype i = 0; i < m_appRules.size(); ++i) {
            if (m_appRules.at(i).bundleID == rule.bundleID) {
                index = i;
                break;
            }
        }
    }
    if (index >= 0)
        m_appRules[index] = std::move(rule);
    else
        m_appRules.append(std::move(rule));
    Q_EMIT appRulesChanged();
    save();
    // Tells an edit apart from a plain change of the list: setAppRules(), which load() uses, does
    // not emit it.
    Q_EMIT appRulesEdited();
}

void LayoutStore::deleteRule(QUuid id)
{
    m_appRules.removeIf([&](const AppRule &rule) { return rule.id == id; });
    Q_EMIT appRulesChanged();
    save();
    Q_EMIT appRulesEdited();
}

// Takes out the layout with the bindings to it in all profiles and spaces, so that none is left
// pointing at it. The signals wait until the three lists agree. No default layouts are added when
// the last one goes; lookups then find none.
void LayoutStore::deleteLayout(QUuid layoutID)
{
    m_layouts.removeIf([&](const Layout &layout) { return layout.id == layoutID; });
    for (DisplayProfile &profile : m_profiles)
        profile.bindings.removeIf([&](const DisplayBinding &binding) { return binding.layoutID == layoutID; });
    m_spaceBindings.removeIf([&](const SpaceBinding &binding) { return binding.layoutID == layoutID; });
    Q_EMIT layoutsChanged();
    Q_EMIT profilesChanged();
    Q_EMIT spaceBindingsChanged();
    save();
    Q_EMIT layoutDeleted(layoutID);
}

// Overrides live in memory only: library() leaves them out, so setting or clearing one does not
// save.
void LayoutStore::setLiveLayout(Layout layout, QString forDisplayUUID)
{
    m_liveOverrides.insert(forDisplayUUID, std::move(layout));
    Q_EMIT liveOverridesChanged();
}

void LayoutStore::clearLiveOverride(const QString &forDisplayUUID)
{
    m_liveOverrides.remove(forDisplayUUID);
    Q_EMIT liveOverridesChanged();
}

void LayoutStore::clearAllLiveOverrides()
{
    m_liveOverrides.clear();
    Q_EMIT liveOverridesChanged();
}
