/*
 * Lays out the page and ties its cards to the stores. Changes run in a circle: a card or button
 * changes the store, the store's signal calls refresh(), and refresh() hands the profiles' ids and
 * names to the card list, which makes or updates cards through the two callbacks given to it here.
 * Those callbacks look the profile up by row, so the list's rows must stay in the order of the
 * store's profiles. Handlers that run later hold a profile's id instead, since rows can shift in
 * between.
 */
#include "Settings/ProfilesView.h"

#include "Display/DisplayManager.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/CardList.h"
#include "Settings/EmptyStateView.h"
#include "Settings/PaneCard.h"
#include "Settings/CardListModel.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"
#include "Settings/Preferences.h"
#include "Settings/ProfileRow.h"
#include "Settings/SceneChoiceModel.h"
#include "Settings/SwitchRow.h"
#include "Settings/SymbolIcon.h"
#include "Settings/SymbolView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

ProfilesView::ProfilesView(LayoutStore &store, DisplayManager &displayManager, Preferences &preferences,
    SessionStore &sessions, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
    , m_sessions(sessions)
    // Made in the page first, so Tab reaches it before the cards below it.
    , m_autoActivate(new DSToggle(this))
    , m_cards(new CardList(EmptyStateView::make(Symbol::RectangleOnRectangleAngled, L10n::text("No profiles yet"),
                                L10n::text("Add a profile from the current display setup to get started."), nullptr),
          QMargins(),
          CardList::Cards{[this](int row, QWidget *parent) { return makeRow(row, parent); },
              [this](QWidget *card, int row) {
                  // A control that had the focus keeps it.
                  const QList<DisplayProfile> &profiles = m_store.profiles();
                  // With no active profile this is empty, and no card is marked as active.
                  const std::optional<DisplayProfile> active = m_store.activeProfile();
                  const DisplayProfile &profile = profiles.at(row);
                  // The cast holds because makeRow() is the only maker of cards for this list, and
                  // it makes nothing but ProfileRow.
                  static_cast<ProfileRow *>(card)->setProfile(
                      profile, active && active->id == profile.id, profiles.size() == 1);
                  return true;
              }},
          this))
    , m_fromCurrent(new QPushButton(L10n::text("Create Profile from Current Setup"), this))
    , m_addEmpty(new QPushButton(L10n::text("Add Empty Profile"), this))
{
    // The cards' scene pickers share one list of the scenes, which takes each change of the store
    // before the cards are shown anew.
    SceneChoiceModel::of(m_sessions);

    PaneCard *card = PaneCard::onlyCardOf(this, Symbol::RectangleOnRectangleAngledFill, L10n::text("Display Profiles"),
        L10n::text("Named sets of display bindings (Office, Laptop, Travel) that switch automatically when displays "
                   "change."));

    const QString autoTitle = L10n::text("Auto-activate the matching profile when displays change");
    const QString autoDetail = L10n::text("Paneloom picks the most-specific profile whose displays are all connected. "
                                          "Tied matches keep the current active profile.");
    card->addRow(switchRow(m_autoActivate, autoTitle, autoDetail, this));
    // Set before the toggle is connected, so showing the stored value does not write it back. The
    // two connections then keep toggle and preference in step, whichever of them changes.
    m_autoActivate->setChecked(m_preferences.autoActivateDisplayProfile());
    connect(m_autoActivate, &DSToggle::toggled, &m_preferences, &Preferences::setAutoActivateDisplayProfile);
    connect(&m_preferences, &Preferences::autoActivateDisplayProfileChanged, this,
        [this] { m_autoActivate->setChecked(m_preferences.autoActivateDisplayProfile()); });

    card->addRow(m_cards);

    SymbolIcon::follow(m_fromCurrent, Symbol::Plus, 14, &SymbolIcon::primaryInk);
    m_fromCurrent->setAutoDefault(false);
    m_addEmpty->setAutoDefault(false);
    connect(m_fromCurrent, &QPushButton::clicked, this, &ProfilesView::addProfileFromCurrent);
    // Unlike addProfileFromCurrent(), this does not go on to activate the new profile.
    connect(m_addEmpty, &QPushButton::clicked, this,
        [this] { m_store.addProfileCopyingActiveBindings(nextUntitledName(m_store.profiles()), false); });
    card->addRow(PaneCard::buttonRow({m_fromCurrent, m_addEmpty}));

    // Each of these signals can change what a card shows: the profiles themselves, the active
    // mark, the layouts and scenes on offer, or the rows for the displays.
    connect(&m_store, &LayoutStore::profilesChanged, this, &ProfilesView::refresh);
    connect(&m_store, &LayoutStore::activeProfileIDChanged, this, &ProfilesView::refresh);
    connect(&m_store, &LayoutStore::layoutsChanged, this, &ProfilesView::refresh);
    // The shared scene model was made further up and so connected to this signal first. Slots run
    // in the order they were connected, so the model has its new scenes by the time refresh()
    // runs.
    connect(&m_sessions, &SessionStore::sessionsChanged, this, &ProfilesView::refresh);
    connect(&m_displayManager, &DisplayManager::screensChanged, this, &ProfilesView::refresh);
    refresh();
}

QString ProfilesView::nextUntitledName(const QList<DisplayProfile> &profiles)
{
    return nextUntitledProfileName(profiles);
}

bool ProfilesView::showsEmptyState() const
{
    return m_cards->showsEmptyState();
}

QList<ProfileRow *> ProfilesView::rows() const
{
    QList<ProfileRow *> rows;
    for (QWidget *card : m_cards->cards())
        rows.append(static_cast<ProfileRow *>(card));
    return rows;
}

CardListModel *ProfilesView::model() const
{
    return m_cards->model();
}

// Passes on only ids and names, as two lists in the same order. The rest of a card's content is
// read from the store by the callbacks, when a card is made or updated.
void ProfilesView::refresh()
{
    const QList<DisplayProfile> &profiles = m_store.profiles();
    QList<QUuid> ids;
    QStringList names;
    ids.reserve(profiles.size());
    names.reserve(profiles.size());
    for (const DisplayProfile &profile : profiles) {
        ids.append(profile.id);
        names.append(profile.name);
    }
    m_cards->setRecords(ids, names);
}

QWidget *ProfilesView::makeRow(int index, QWidget *parent)
{
    const QList<DisplayProfile> &profiles = m_store.profiles();
    const std::optional<DisplayProfile> active = m_store.activeProfile();
    const DisplayProfile &profile = profiles.at(index);
    // Copied out because `profile` refers into the store's list, which may have changed by the
    // time a button is clicked.
    const QUuid id = profile.id;
    auto *row = new ProfileRow(profile, active && active->id == id, profiles.size() == 1, m_store, m_displayManager,
        m_sessions, parent);
    connect(row, &ProfileRow::activateRequested, this, [this, id] { m_store.setActiveProfile(id, true); });
    connect(row, &ProfileRow::renameRequested, this, [this, id] {
        // Looked up at the moment of the click, so the sheet starts from the present name. If the
        // profile is gone, no sheet opens.
        for (const DisplayProfile &p : m_store.profiles()) {
            if (p.id == id)
                return openRename(p);
        }
    });
    connect(row, &ProfileRow::deleteRequested, this, [this, id] {
        for (const DisplayProfile &p : m_store.profiles()) {
            if (p.id == id)
                return openDelete(p);
        }
    });
    return row;
}

// Captures the connected displays in a new profile and makes it the active one. Screens without a
// UUID are left out; if none has one, the profile is still created, from an empty list. The name
// is chosen against the store's present profiles, so it must be computed before the new one is
// added.
void ProfilesView::addProfileFromCurrent()
{
    QStringList uuids;
    for (const Screen &screen : m_displayManager.screens()) {
        if (const std::optional<QString> uuid = DisplayManager::displayUUID(screen))
            uuids.append(*uuid);
    }
    const DisplayProfile profile = m_store.addProfileCapturingDisplayUUIDs(nextUntitledName(m_store.profiles()), uuids);
    m_store.setActiveProfile(profile.id, true);
}

void ProfilesView::openRename(const DisplayProfile &profile)
{
    // One rename sheet at a time: a further request is dropped while it exists. The sheet deletes
    // itself on closing, and the QPointer then turns null, which allows the next one.
    if (m_renameAlert)
        return;
    auto *alert = new DSNameSheet(this, {L10n::text("Rename Profile"), QString(), L10n::text("Name"), L10n::text("Rename")},
        profile.name, DSNameSheet::Blank::Allowed);
    m_renameAlert = alert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, and the answer comes later, when the reference to the profile may no
    // longer hold. The handler therefore keeps the id.
    const QUuid id = profile.id;
    // A blank name leaves the profile as it was.
    connect(alert, &QDialog::accepted, this, [this, id, alert] {
        if (!alert->name().isEmpty())
            m_store.renameProfile(id, alert->name());
    });
    alert->open();
}

void ProfilesView::openDelete(const DisplayProfile &profile)
{
    // The same guard as for renaming, with its own pointer: it lasts until the closed message is
    // deleted.
    if (m_deleteAlert)
        return;
    const QString title = L10n::text("Delete profile %1?").arg(profile.name);
    auto *alert = new DSMessage(title, title,
        L10n::text("Bindings in this profile will be removed. Saved layouts and window sessions are unaffected."),
        {{L10n::text("Delete"), DSMessage::Role::Destructive}, {L10n::text("Cancel"), DSMessage::Role::Cancel}}, this);
    m_deleteAlert = alert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    const QUuid id = profile.id;
    // The profile is deleted only when the message is accepted; closing it in another way changes
    // nothing. The id is captured by value, as for renaming.
    connect(alert, &QDialog::accepted, this, [this, id] { m_store.deleteProfile(id); });
    alert->open();
}
