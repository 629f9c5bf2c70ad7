#pragma once

#include "Models/AppRule.h"
#include "Models/DisplayProfile.h"
#include "Models/Layout.h"
#include "Models/SpaceBinding.h"
#include "Persistence/DataFolder.h"
#include "Persistence/ObservedCallback.h"
#include "Persistence/StoreFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The layouts, display profiles (and which one is active), app rules, workspace bindings and
// the transient live layouts of the displays, and the only reader and writer of library.json.
// The file is read once, at construction; every saving operation rewrites it whole.
//
// Observation: each stored property has a change signal. Assigning a whole value notifies only
// when it differs; operations that change a property in place notify every time, once all
// their changes are made. Then the operation saves (onSaved runs at the end of save()), then
// its own callback runs. Callbacks and slots may call back into the store. The derived values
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
    ObservedCallback<std::optional<qint64>(const QString &displayUUID)> currentSpaceOrdinalForDisplay{
        [this] { Q_EMIT currentSpaceOrdinalForDisplayChanged(); }};
    ObservedCallback<void()> onAppRulesChanged{[this] { Q_EMIT onAppRulesChangedChanged(); }};
    ObservedCallback<void(const DisplayProfile &)> onActiveProfileChanged{
        [this] { Q_EMIT onActiveProfileChangedChanged(); }};
    ObservedCallback<void(const QUuid &layoutID)> onLayoutDeleted{[this] { Q_EMIT onLayoutDeletedChanged(); }};
    // Called at the end of every save(), whether it succeeded or not.
    ObservedCallback<void()> onSaved{[this] { Q_EMIT onSavedChanged(); }};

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
    // Whether the library with `layouts` appended still fits in its file (StoreFile::fits), so
    // that it reads back at the next start. Nothing changes.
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

    // Writes the whole library. A failure (unwritable file, a number JSON cannot hold, a file
    // that could not be read and was not moved aside) is logged; the state in memory stays.
    void save();

Q_SIGNALS:
    void layoutsChanged();
    void profilesChanged();
    void activeProfileIDChanged();
    void appRulesChanged();
    void spaceBindingsChanged();
    void currentSpaceOrdinalForDisplayChanged();
    void liveOverridesChanged();
    void onAppRulesChangedChanged();
    void onActiveProfileChangedChanged();
    void onLayoutDeletedChanged();
    void onSavedChanged();

private:
    void load();
    void seedDefaults();
    void seedDefaultLayouts();
    static QList<Layout> defaultLayouts();
    std::optional<QByteArray> encode(const QList<Layout> &layouts, QString *error) const;

    QList<Layout> m_layouts;
    QList<DisplayProfile> m_profiles;
    std::optional<QUuid> m_activeProfileID;
    QList<AppRule> m_appRules;
    QList<SpaceBinding> m_spaceBindings;
    QHash<QString, Layout> m_liveOverrides;
    StoreFile m_file;
};
