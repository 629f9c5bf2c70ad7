#pragma once

#include "Models/AppRule.h"
#include "Models/DisplayProfile.h"
#include "Models/Layout.h"
#include "Models/SpaceBinding.h"
#include "Persistence/DataFolder.h"
#include "Persistence/LayoutLibrary.h"
#include "Persistence/StoreFile.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The layouts, display profiles (and which one is active), app rules, workspace bindings and
// the transient live layouts of the displays, and the only reader and writer of library.json.
// The file is read once, at construction; every saving operation rewrites it whole.
//
// Observation: each stored property has a change signal. Assigning a whole value notifies only
// when it differs; operations that change a property in place notify every time, once all
// their changes are made. Then the operation saves (saved() is emitted at the end of save()),
// then its own signal follows. Slots may call back into the store. The derived values
// (activeProfile, activeProfileIndex, bindings, the lookups) change with profilesChanged,
// activeProfileIDChanged, layoutsChanged, spaceBindingsChanged, liveOverridesChanged and
// currentSpaceOrdinalForDisplayChanged.
class LayoutStore : public QObject
{
    Q_OBJECT
public:
    // Creates the file's folder when missing and loads the file. A missing file gives the
    // default library (saved at once). A file that exists but cannot be read or decoded is
    // renamed to "<file>.unreadable-<yyyyMMdd-HHmmss>" and logged, then the defaults are used;
    // if it cannot be renamed, the store runs on the defaults and refuses to save over it.
    explicit LayoutStore(QString filePath = DataFolder::libraryFile(), QObject *parent = nullptr);
    // As above; a save that finds the file's lock held tries it again on `scheduler`'s timers
    // (StoreFile), which must outlive the store.
    LayoutStore(QString filePath, Scheduler &scheduler, QObject *parent = nullptr);
    ~LayoutStore() override;

    // The library file's path; fixed.
    const QString &fileURL() const { return m_file.path(); }

    // Stored properties. The setters replace the whole value and do not save.
    const QList<Layout> &layouts() const { return m_layouts; }
    void setLayouts(QList<Layout> layouts);
    const QList<DisplayProfile> &profiles() const { return m_profiles; }
    void setProfiles(QList<DisplayProfile> profiles);
    const std::optional<QUuid> &activeProfileID() const { return m_activeProfileID; }
    void setActiveProfileID(std::optional<QUuid> id);
    const QList<AppRule> &appRules() const { return m_appRules; }
    void setAppRules(QList<AppRule> rules);
    const QList<SpaceBinding> &spaceBindings() const { return m_spaceBindings; }
    void setSpaceBindings(QList<SpaceBinding> bindings);

    // Set by the application shell: the active workspace ordinal (from 1) of a display, or none
    // while workspace bindings should not apply. Unset, workspace bindings play no part.
    using SpaceOrdinalFunction = std::function<std::optional<qint64>(const QString &displayUUID)>;
    const SpaceOrdinalFunction &currentSpaceOrdinalForDisplay() const { return m_currentSpaceOrdinalForDisplay; }
    void setCurrentSpaceOrdinalForDisplay(SpaceOrdinalFunction function);

    // Derived values.
    // The first profile with activeProfileID, else the first profile; none without profiles.
    std::optional<DisplayProfile> activeProfile() const;
    std::optional<qsizetype> activeProfileIndex() const;
    // The active profile's bindings. Assigning replaces them (nothing without an active
    // profile) and does not save.
    QList<DisplayBinding> bindings() const;
    void setBindings(QList<DisplayBinding> bindings);

    // Lookups: first match in list order; nothing changes and nothing is saved.
    std::optional<Layout> layout(const QUuid &id) const;
    std::optional<SpaceBinding> spaceBinding(const QString &forDisplayUUID, qint64 ordinal) const;
    std::optional<AppRule> rule(const QString &forBundleID) const;
    // The workspace binding of the display's current workspace, else the active profile's first
    // binding of the display, else the first layout (when its layout exists at each step).
    std::optional<Layout> layoutForDisplayUUID(const QString &displayUUID) const;
    // The display's live layout when one is set, else layoutForDisplayUUID.
    std::optional<Layout> effectiveLayout(const QString &forDisplayUUID) const;
    // The profile whose displays are all connected and that binds the most of them; ties go to
    // the stored activeProfileID, else to the first. Nothing is activated.
    std::optional<DisplayProfile> bestMatchingProfile(const QSet<QString> &connectedUUIDs) const;

    // Changes. Arguments are taken by value: they may be copies of the store's own data.
    void setActiveProfile(QUuid id, bool fireCallback);
    void bind(QString displayUUID, QUuid layoutID);
    DisplayProfile addProfileCapturingDisplayUUIDs(QString name, QStringList capturingDisplayUUIDs);
    DisplayProfile addProfileCopyingActiveBindings(QString name, bool copyingActiveBindings);
    void renameProfile(QUuid id, QString to);
    bool deleteProfile(QUuid id);
    void setBindings(QList<DisplayBinding> bindings, QUuid forProfileID);
    void setAutoRestoreSessionID(std::optional<QUuid> sessionID, QUuid forProfileID);
    void setSpaceBinding(QString displayUUID, qint64 ordinal, std::optional<QUuid> layoutID);
    void upsert(Layout layout);
    // Appends layouts with new identifiers at the end, in order: one change, one save, however
    // many there are (an import of a thousand layouts must not save a thousand times).
    void appendLayouts(QList<Layout> layouts);
    // The library file's document and its bytes, made where the store is not (a worker).
    struct Encoded
    {
        QJsonDocument document;
        QByteArray bytes;
    };
    // As appendLayouts(layouts), saving `encoded`, which encodedWithAppended() made of
    // `madeFrom` and the same layouts, where the store's library() still is `madeFrom`: a large
    // library is then not written out again on the store's thread. Where the store changed
    // since, it is, and the result is false.
    bool appendLayouts(QList<Layout> layouts, const LayoutLibrary &madeFrom, Encoded encoded);
    // The saved part of the store as it is now (without the legacy bindings): plain values.
    LayoutLibrary library() const;
    // The file `library` with `layouts` appended makes, when it fits in the file
    // (StoreFile::fits), so that it reads back at the next start; else nothing, and `why` says
    // so. Any thread.
    static std::optional<Encoded> encodedWithAppended(
        const LayoutLibrary &library, const QList<Layout> &layouts, QString *why);
    // Whether the library with `layouts` appended still fits in its file. Nothing changes.
    bool fitsWithAppended(const QList<Layout> &layouts) const;
    // The fewest bytes the file with `layouts` appended can take, found without writing it out:
    // never more than the file would take.
    qint64 leastSizeWithAppended(const QList<Layout> &layouts) const;
    void upsert(AppRule rule);
    void deleteRule(QUuid id);
    void deleteLayout(QUuid layoutID);
    // Live layouts are never saved.
    void setLiveLayout(Layout layout, QString forDisplayUUID);
    void clearLiveOverride(const QString &forDisplayUUID);
    void clearAllLiveOverrides();

    // Writes the whole library (once its file's lock is free, StoreFile). A failure (unwritable
    // file, a number JSON cannot hold, a file that could not be read and was not moved aside, a
    // library larger than the file may hold) is logged and reported by saveFailed(); the state in
    // memory stays. Returns false when the library will not reach the file.
    //
    // A library of encodedAwayFrom layouts and zones or more is written out on a worker, so that
    // the window keeps answering: save() takes a copy of the library (true is returned), the file
    // is written once the worker is done, back on this thread, and failures are reported then.
    // The file only ever moves on to a later save: a save made meanwhile replaces the one still
    // being written out (the latest waits for the worker; one made at once makes the worker's
    // result stale), and the store going away (the program quitting) writes the last one.
    bool save();
    // Writing out a library takes a few microseconds per zone (half a second for 25,000 layouts of
    // five zones): past this many, a save would hold the window noticeably.
    static constexpr qsizetype encodedAwayFrom = 4000;
    // A save waits for the worker writing out its library.
    bool isEncoding() const { return m_encoding != nullptr; }

Q_SIGNALS:
    void layoutsChanged();
    void profilesChanged();
    void activeProfileIDChanged();
    void appRulesChanged();
    void spaceBindingsChanged();
    void currentSpaceOrdinalForDisplayChanged();
    void liveOverridesChanged();
    // At the end of every save(), whether it succeeded or not.
    void saved();
    // A save did not reach the file (`why`); the state in memory stays and the next save writes
    // it all. Also for a save that waited for the file's lock.
    void saveFailed(const QString &why);
    // After upsert(AppRule) or deleteRule() saved.
    void appRulesEdited();
    // After an operation switched the active profile and saved (not after setActiveProfileID).
    void activeProfileSwitched(const DisplayProfile &profile);
    // After deleteLayout() saved, also when no layout had the id.
    void layoutDeleted(const QUuid &layoutID);

private:
    struct Encoding;

    LayoutStore(QString filePath, Scheduler *scheduler, QObject *parent);
    void load();
    void encodeAway(LayoutLibrary library);
    void encodedAway(Encoding *job);
    void write(Encoding &done);
    void seedDefaults();
    void seedDefaultLayouts();
    static QList<Layout> defaultLayouts();

    QList<Layout> m_layouts;
    QList<DisplayProfile> m_profiles;
    std::optional<QUuid> m_activeProfileID;
    QList<AppRule> m_appRules;
    QList<SpaceBinding> m_spaceBindings;
    QHash<QString, Layout> m_liveOverrides;
    SpaceOrdinalFunction m_currentSpaceOrdinalForDisplay;
    StoreFile m_file;
    bool m_loading = false;
    // Saves made so far; a worker's result is written only while it is of the last one.
    quint64 m_saves = 0;
    std::unique_ptr<Encoding> m_encoding;
    // The library of a save made while the worker was busy: the next to be written out.
    std::optional<LayoutLibrary> m_nextEncoding;
};
