/*
 * Shows the stored scenes as cards and turns what the user does on a card into store changes or
 * callbacks. The store is the single source: its change signal leads to refresh(), which hands ids
 * and names to the card list, and the list calls back here to make a row or update one by index.
 * Rows know their scene by id and look it up again when a control is used. The capture, rename and
 * delete dialogs share one rule: a new one opens only while none of them is open.
 */
#include "Settings/SessionsView.h"

#include "Editor/ProminentButton.h"
#include "Localization/DateText.h"
#include "Localization/L10n.h"
#include "Persistence/SessionStore.h"
#include "Settings/CardList.h"
#include "Settings/CardListModel.h"
#include "Settings/DSGroupAccessible.h"
#include "Settings/DSLabel.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DSMessage.h"
#include "Settings/EmptyStateView.h"
#include "Settings/PaneCard.h"
#include "Settings/DesignSystem.h"
#include "Settings/SceneSheets.h"
#include "Settings/SymbolIcon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One scene: its name and counts, "Open missing apps", "Run" and the "More actions" menu.
class SessionRow : public QWidget
{
public:
    // What the row's controls call. The row invokes these without testing for an empty function,
    // which would throw, so makeRow() has to fill in all four.
    struct Actions
    {
        std::function<void(bool)> setLaunchMissingApps;
        std::function<void()> onRestore;
        std::function<void()> onRename;
        std::function<void()> onDelete;
    };

    SessionRow(const WindowSession &scene, Actions actions, QWidget *parent)
        : QWidget(parent)
        , m_actions(std::move(actions))
    {
        setObjectName(QStringLiteral("scene-") + scene.id.toString(QUuid::WithoutBraces));
        DSGroupAccessible::mark(this, scene.name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        // "Run" is the row's one play command; a play symbol before the name would look like a
        // second one that does nothing.
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Both wrap, so a long name or date narrows the row instead of widening the page.
        m_name = new DSLabel(scene.name, DS::headline(), DSLabel::Tone::Primary, this);
        m_name->setWrapping(true);
        texts->addWidget(m_name);
        m_subtitle = new DSLabel(SessionsView::subtitle(scene), DS::caption(), DSLabel::Tone::Secondary, this);
        m_subtitle->setWrapping(true);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);

        m_launch = new QCheckBox(L10n::text("Open missing apps"), this);
        m_launch->setObjectName(QStringLiteral("launchMissingApps"));
        m_launch->setChecked(scene.launchMissingApps);
        m_launch->setToolTip(L10n::text("When you run this scene, launch any app in it that isn't running and place "
                                        "its windows once they open."));
        // Connected after setChecked() above, so showing the stored value at construction does not
        // write it back to the store.
        connect(m_launch, &QCheckBox::toggled, this, [this](bool on) { m_actions.setLaunchMissingApps(on); });
        row->addWidget(m_launch);

        auto *run = new ProminentButton(L10n::text("Run"), this);
        run->setObjectName(QStringLiteral("run"));
        // A QPushButton inside a QDialog is auto-default, so Enter could press it. With that off,
        // Enter pressed elsewhere in such a dialog does not run a scene.
        run->setAutoDefault(false);
        connect(run, &QPushButton::clicked, this, [this] { m_actions.onRestore(); });
        row->addWidget(run);

        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("more"));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        SymbolIcon::follow(more, Symbol::EllipsisCircle, 16, &SymbolIcon::secondaryInk);
        more->setAccessibleName(L10n::text("More actions"));
        more->setToolTip(L10n::text("More actions"));
        auto *menu = new QMenu(more);
        menu->addAction(L10n::text("Edit Name…"), this, [this] { m_actions.onRename(); });
        menu->addSeparator();
        DSMenuLook::markDestructive(menu->addAction(L10n::text("Delete"), this, [this] { m_actions.onDelete(); }));
        more->setMenu(menu);
        row->addWidget(more);
    }

    // Shows `scene`, the one this row was made for, as the store holds it now.
    void setScene(const WindowSession &scene)
    {
        m_name->setText(scene.name);
        DSGroupAccessible::mark(this, scene.name);
        m_subtitle->setText(SessionsView::subtitle(scene));
        // setChecked() emits toggled() when the value changes, which would send the value just
        // read from the store back into it, and a store change leads to refresh() again. The
        // blocker silences the check box until this function returns.
        const QSignalBlocker quiet(m_launch);
        m_launch->setChecked(scene.launchMissingApps);
    }

protected:
    // The row paints its own card background. Qt paints a parent before its children, so the
    // labels and buttons end up on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        CardList::paintCard(painter, rect(), palette());
    }

private:
    Actions m_actions;
    // Kept so that setScene() can change the row in place; the controls missing here do not depend
    // on the scene's contents.
    DSLabel *m_name;
    DSLabel *m_subtitle;
    QCheckBox *m_launch;
};

} // namespace

// Members are initialized in declaration order, with m_store ahead of m_cards, so the callbacks
// handed to the card list find the store bound however early they run.
SessionsView::SessionsView(SessionStore &store, std::function<void(const QString &name)> onCapture,
    std::function<void(const WindowSession &scene)> onRestore, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_onCapture(std::move(onCapture))
    , m_onRestore(std::move(onRestore))
    , m_cards(new CardList(EmptyStateView::make(Symbol::RectangleOnRectangleSlash, L10n::text("No scenes saved"),
                                L10n::text("Arrange your windows the way you like them, then click \"Save Scene…\"."),
                                nullptr),
          QMargins(), CardList::Cards{[this](int row, QWidget *parent) { return makeRow(row, parent); },
                          [this](QWidget *card, int row) {
                              // The cast relies on makeRow() returning nothing but SessionRow;
                              // another card type there would make it undefined behaviour. The row
                              // number is used as an index into the store's list, so both must be
                              // in the same order.
                              static_cast<SessionRow *>(card)->setScene(m_store.sessions().at(row));
                              return true;
                          }},
          this))
    , m_save(new QPushButton(L10n::text("scene.save.menuItem", "Save Scene…"), this))
{
    PaneCard *card = PaneCard::onlyCardOf(this, Symbol::RectangleStackFill, L10n::text("Saved Scenes"),
        L10n::text("Each scene remembers where every window was. Give one a shortcut under Shortcuts, Run Scene."));
    card->addRow(m_cards);

    SymbolIcon::follow(m_save, Symbol::CameraViewfinder, 14, &SymbolIcon::primaryInk);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &SessionsView::openCapture);
    card->addRow(PaneCard::buttonRow({m_save}));

    connect(&m_store, &SessionStore::sessionsChanged, this, &SessionsView::refresh);
    // The signal reports later changes only, so the scenes already in the store need this first
    // fill.
    refresh();
}

QString SessionsView::subtitle(const WindowSession &scene)
{
    // The set counts an app once, however many windows it has: windows with the bundle IDs a, a
    // and b give 3 windows but 2 apps. Windows with an empty bundle ID count together as one app.
    QSet<QString> apps;
    for (const CapturedWindow &window : scene.windows)
        apps.insert(window.bundleID);
    // "3 windows in 2 apps"
    const QString counts = L10n::text("%1 in %2")
                               .arg(L10n::plural("%n window", "%n windows", scene.windows.size()),
                                   L10n::plural("%n app", "%n apps", apps.size()));
    return L10n::text("%1 • Saved %2").arg(counts, DateText::mediumDateShortTime(scene.capturedAt));
}

bool SessionsView::showsEmptyState() const
{
    return m_cards->showsEmptyState();
}

QList<QWidget *> SessionsView::rows() const
{
    return m_cards->cards();
}

CardListModel *SessionsView::model() const
{
    return m_cards->model();
}

void SessionsView::refresh()
{
    const QList<WindowSession> &scenes = m_store.sessions();
    QList<QUuid> ids;
    QStringList names;
    ids.reserve(scenes.size());
    names.reserve(scenes.size());
    // The two lists run in parallel: entry i of each describes the scene at index i in the store.
    // makeRow() and the update callback index the store by the same number, so skipping or sorting
    // scenes here would show the wrong scene in a row.
    for (const WindowSession &scene : scenes) {
        ids.append(scene.id);
        names.append(scene.name);
    }
    m_cards->setRecords(ids, names);
}

// Uses the scene at this index only while the row is being built. The callbacks capture the id by
// value instead, because a scene's index can change as others are added or deleted while the row
// lives on.
QWidget *SessionsView::makeRow(int index, QWidget *parent)
{
    const WindowSession &scene = m_store.sessions().at(index);
    const QUuid id = scene.id;
    // The row acts on its scene as the store holds it when the control is used.
    const auto act = [this, id](const std::function<void(const WindowSession &)> &action) {
        // If the scene has been deleted by then, no id matches and the action is skipped without a
        // message. The search is linear, but it runs once per click, not per paint or scroll.
        for (const WindowSession &s : m_store.sessions()) {
            if (s.id == id)
                return action(s);
        }
    };
    SessionRow::Actions actions{
        [this, id](bool on) { m_store.setLaunchMissingApps(id, on); },
        [this, act] {
            // Tested here because act() would otherwise call an empty function; without a
            // callback, "Run" does nothing.
            if (m_onRestore)
                act(m_onRestore);
        },
        [this, act] { act([this](const WindowSession &s) { openRename(s); }); },
        [this, act] { act([this](const WindowSession &s) { openDelete(s); }); },
    };
    return new SessionRow(scene, std::move(actions), parent);
}

void SessionsView::openCapture()
{
    // Both members are QPointers, which turn null by themselves when the dialog is deleted, and
    // Qt::WA_DeleteOnClose deletes it after closing. That is why no code resets them, and why
    // removing the attribute would leave this guard blocking every later dialog.
    if (m_sheet || m_deleteAlert)
        return;
    m_sheet = SceneNameSheet::capture(this, [this](const QString &name) {
        if (m_onCapture)
            m_onCapture(name);
    });
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet window-modal and returns at once, so the name arrives later through
    // the callback and not as a result of this call.
    m_sheet->open();
}

void SessionsView::openRename(const WindowSession &scene)
{
    if (m_sheet || m_deleteAlert)
        return;
    // The sheet outlives this call, and the reference may point into the store's list, which can
    // change meanwhile. The callback therefore keeps a copy of the id.
    const QUuid id = scene.id;
    m_sheet = SceneNameSheet::rename(this, scene.name, [this, id](const QString &name) { m_store.rename(id, name); });
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void SessionsView::openDelete(const WindowSession &scene)
{
    if (m_sheet || m_deleteAlert)
        return;
    const QString title = L10n::text("Delete this scene?");
    auto *alert = new DSMessage(title, title, L10n::text("\"%1\" will be permanently removed.").arg(scene.name),
        {{L10n::text("Cancel"), DSMessage::Role::Cancel}, {L10n::text("Delete"), DSMessage::Role::Destructive}}, this);
    m_deleteAlert = alert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    const QUuid id = scene.id;
    // The store is touched only when the alert is accepted; rejecting it leaves the scene in
    // place. The id is captured by value for the same reason as in openRename().
    connect(alert, &QDialog::accepted, this, [this, id] { m_store.deleteSession(id); });
    alert->open();
}
