/*
 * Builds the card's whole content from the profile it holds, the stores and the connected
 * displays, and on each setProfile() makes it again instead of patching single controls. The
 * constructor and setProfile() keep the new state and call rebuild(), which swaps in a fresh body
 * from buildBody(). The pickers never change m_profile: a choice goes to the store under the
 * profile's id, and the card holds the new value once setProfile() brings it back. The static
 * helpers work out the binding list to store and the displays that are missing.
 */
#include "Settings/ProfileRow.h"

#include "Display/DisplayManager.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/CardList.h"
#include "Settings/DSGroupAccessible.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DSMenuLook.h"
#include "Settings/RetireWidget.h"
#include "Settings/PickerRowDelegate.h"
#include "Settings/SceneChoiceModel.h"
#include "Settings/DesignSystem.h"
#include "Settings/TintedText.h"
#include "Settings/SymbolIcon.h"
#include "Settings/SymbolView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "Active": caption semibold in the accent colour, darkened as far as the tint needs, on an accent
// capsule.
class ActivePill : public QWidget
{
public:
    explicit ActivePill(QWidget *parent)
        : QWidget(parent)
        , m_text(L10n::text("Active"))
    {
        m_font = DS::caption();
        m_font.setWeight(QFont::DemiBold);
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Measured in m_font, the font paintEvent() draws with: 8 pixels on each side of the text
        // and 2 above and below, so a text of 40 by 14 makes a pill of 56 by 18. The fixed size
        // policy keeps a layout from stretching it.
        const QFontMetrics metrics(m_font);
        return QSize(metrics.horizontalAdvance(m_text) + 16, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 15 percent tint is laid over the base colour first, so that the text colour below is
        // chosen against the ground that is really behind the letters.
        const QColor ground = DS::over(DS::accent(palette(), 0.15), palette().color(QPalette::Base));
        painter.fillPath(DS::Shape::capsule().path(rect()), ground);
        painter.setPen(DS::accentTextOn(palette(), ground));
        painter.setFont(m_font);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font;
};

constexpr int pickerWidth = 200;

// The auto-restore scene picker. Its width is fixed and its list may hold every saved scene, so it
// measures no entry to size itself, and its popup takes the height of its first entry for all.
class ScenePicker : public QComboBox
{
public:
    explicit ScenePicker(QWidget *parent)
        : QComboBox(parent)
    {
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(12);
        // A list of ten rows that scrolls, below the picker: a menu over the picker sized to every
        // entry would measure all of them each time it opens.
        setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        setMaxVisibleItems(12);
        setItemDelegate(new PickerRowDelegate(this));
    }

    void showPopup() override
    {
        // The list is set up before the base call, which measures and shows it. The palette is set
        // on each opening, so a colour change since the last one is taken up.
        if (auto *list = qobject_cast<QListView *>(view())) {
            list->setUniformItemSizes(true);
            // The bar tells that the list goes on past its twelve rows.
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            // The ground of the program's menus, under rows drawn as theirs.
            QPalette ground = list->palette();
            ground.setColor(QPalette::Base, DSMenuLook::surface(palette()));
            ground.setColor(QPalette::Window, DSMenuLook::surface(palette()));
            list->setPalette(ground);
            list->verticalScrollBar()->setPalette(ground);
        }
        QComboBox::showPopup();
    }
};

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// The button shows no text, so `help` serves both as its tooltip and as the name a screen reader
// speaks. `name` is never shown: it is the object name by which rebuild() finds the button again
// to give back the focus.
QToolButton *iconButton(Symbol symbol, const QString &help, const QString &name, QWidget *parent,
    SymbolIcon::Ink ink = &SymbolIcon::secondaryInk)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    SymbolIcon::follow(button, symbol, 16, std::move(ink));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

// Keeps a copy of the profile but only references to the stores and the display manager, which
// must outlive the card. The layout has to exist before rebuild(), which puts the body into it.
ProfileRow::ProfileRow(const DisplayProfile &profile, bool isActive, bool isOnlyProfile, LayoutStore &store,
    DisplayManager &displayManager, SessionStore &sessions, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_isActive(isActive)
    , m_isOnlyProfile(isOnlyProfile)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_sessions(sessions)
{
    DSGroupAccessible::mark(this, profile.name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void ProfileRow::setProfile(const DisplayProfile &profile, bool isActive, bool isOnlyProfile)
{
    // All three fields are set before rebuild(), since buildBody() takes its state from them and
    // not from arguments.
    m_profile = profile;
    m_isActive = isActive;
    m_isOnlyProfile = isOnlyProfile;
    DSGroupAccessible::mark(this, profile.name);
    rebuild();
    // The frame is painted by the card itself and depends on m_isActive, so new children alone
    // would not be enough to redraw it.
    update();
}

void ProfileRow::rebuild()
{
    // The body is made anew; the control that had the focus is found again by its name. The old
    // body goes later, since the signal that got here may come from one of its controls.
    QString focused;
    if (m_body) {
        // The name is copied before the body is retired, because retireWidget() hides the body,
        // which can move the focus, and clears the object names in it. A focused control outside
        // this card is left alone.
        if (QWidget *focus = QApplication::focusWidget(); focus && m_body->isAncestorOf(focus))
            focused = focus->objectName();
        retireWidget(m_body);
    }
    m_body = buildBody();
    // The old body may still be in the layout at this point, but it is hidden, and a layout gives
    // no room to hidden widgets.
    layout()->addWidget(m_body);
    if (!focused.isEmpty()) {
        // The control may have no counterpart now: "activate" is not made once the profile is
        // active, and "delete" is disabled when the profile has become the only one. The focus is
        // then not set here.
        if (auto *again = m_body->findChild<QWidget *>(focused); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
}

// Makes a complete body from the current fields and returns it without placing it; rebuild() does
// that. Each control that can take the focus gets an object name that is the same from one build
// to the next, which is what lets the focus survive. A new control needs one too.
QWidget *ProfileRow::buildBody()
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView(Symbol::RectangleOnRectangleAngled, 16, DSLabel::Tone::Accent, body));
    header->addWidget(new DSLabel(m_profile.name, DS::headline(), DSLabel::Tone::Primary, body));
    if (m_isActive)
        header->addWidget(new ActivePill(body));
    header->addStretch(1);
    if (!m_isActive) {
        auto *activate = new QPushButton(L10n::text("Activate"), body);
        activate->setObjectName(QStringLiteral("activate"));
        // Inside a dialog a push button is an auto-default button unless told otherwise, and
        // Return could then activate the profile from another field.
        activate->setAutoDefault(false);
        connect(activate, &QPushButton::clicked, this, &ProfileRow::activateRequested);
        header->addWidget(activate);
    }
    QToolButton *rename = iconButton(Symbol::Pencil, L10n::text("Edit profile name"), QStringLiteral("rename"), body);
    connect(rename, &QToolButton::clicked, this, &ProfileRow::renameRequested);
    header->addWidget(rename);
    QToolButton *remove = iconButton(Symbol::Trash,
        m_isOnlyProfile ? L10n::text("Can't delete the only profile") : L10n::text("Delete this profile"),
        QStringLiteral("delete"), body, &SymbolIcon::destructiveInk);
    // The disabled button still shows its tooltip, which in this case says why it can't be used.
    remove->setEnabled(!m_isOnlyProfile);
    connect(remove, &QToolButton::clicked, this, &ProfileRow::deleteRequested);
    header->addWidget(remove);
    column->addLayout(header);
    column->addWidget(new DSHairline(body));

    // Per-display bindings.
    auto *bindings = new QVBoxLayout;
    bindings->setSpacing(6);
    bindings->addWidget(
        new DSLabel(L10n::text("Per-display bindings"), semibold(DS::subheadline()), DSLabel::Tone::Primary, body));
    // Read anew on each build. The card listens to no signal of the display manager, so a change
    // of displays shows once setProfile() is called.
    const QList<Screen> &screens = m_displayManager.screens();
    if (screens.isEmpty())
        bindings->addWidget(
            new DSLabel(L10n::text("No displays detected"), DS::caption(), DSLabel::Tone::Secondary, body));
    for (qsizetype idx = 0; idx < screens.size(); ++idx) {
        // A binding names its display by UUID, so a screen without one can't be bound and gets no
        // row. It still counts in the numbering: with three screens of which the second has no
        // UUID, the rows read "1." and "3.".
        const std::optional<QString> uuid = DisplayManager::displayUUID(screens.at(idx));
        if (!uuid)
            continue;
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        QFont numberFont = DS::callout();
        numberFont.setWeight(QFont::Medium);
        auto *number = new DSLabel(QStringLiteral("%1.").arg(idx + 1), numberFont, DSLabel::Tone::Secondary, body);
        number->setFixedWidth(24);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(number);
        auto *name = new DSLabel(screens.at(idx).name, DS::callout(), DSLabel::Tone::Primary, body);
        row->addWidget(name);
        row->addStretch(1);

        auto *picker = new QComboBox(body);
        // Named after the display and not after its position, so the focus returns to the same
        // display's picker even if the screens come in another order.
        picker->setObjectName(QStringLiteral("binding-") + *uuid);
        // One width for every picker of the card, so their edges line up.
        picker->setFixedWidth(pickerWidth);
        picker->setAccessibleName(
            L10n::text("Layout for display %1 — %2").arg(QString::number(idx + 1), screens.at(idx).name));
        // "Default" must stay the first entry, as index 0 is selected below when there is no
        // binding. Its empty data is what the handler reads as "no layout".
        picker->addItem(L10n::text("Default"), QVariant());
        for (const Layout &layout : m_store.layouts())
            picker->addItem(layout.name, layout.id);
        std::optional<QUuid> current;
        // The first binding for the display counts; later ones for the same display are not looked
        // at.
        for (const DisplayBinding &binding : m_profile.bindings) {
            if (binding.displayUUID == *uuid) {
                current = binding.layoutID;
                break;
            }
        }
        // A binding to a layout that is no longer in the store gives -1 from findData(), which
        // leaves the picker blank instead of showing "Default" for a display that does have a
        // binding.
        picker->setCurrentIndex(current ? picker->findData(*current) : 0);
        if (!current)
            picker->setToolTip(L10n::text("No binding — falls through to the first layout."));
        const QString display = *uuid;
        // `activated` comes only from a choice of the user, not from setCurrentIndex(), so
        // building the card writes nothing to the store. The handler takes the bindings from
        // m_profile when it runs, and `display` by value, since the loop's variables are gone by
        // then.
        connect(picker, &QComboBox::activated, this, [this, picker, display](int index) {
            const QVariant data = picker->itemData(index);
            const std::optional<QUuid> layoutID = data.isNull() ? std::nullopt : std::optional<QUuid>(data.toUuid());
            m_store.setBindings(rebound(m_profile.bindings, display, layoutID), m_profile.id);
        });
        row->addWidget(picker);
        bindings->addLayout(row);
    }
    column->addLayout(bindings);
    column->addWidget(new DSHairline(body));

    // Auto-restore scene.
    auto *sessionRow = new QHBoxLayout;
    sessionRow->setSpacing(16);
    auto *sessionTexts = new QVBoxLayout;
    sessionTexts->setSpacing(1);
    const QString sessionTitle = L10n::text("Auto-restore window session");
    sessionTexts->addWidget(new DSLabel(sessionTitle, semibold(DS::subheadline()), DSLabel::Tone::Primary, body));
    auto *sessionCaption
        = new DSLabel(L10n::text("Optionally apply a saved window arrangement when this profile activates."),
            DS::caption(), DSLabel::Tone::Secondary, body);
    sessionCaption->setWrapping(true);
    sessionTexts->addWidget(sessionCaption);
    // The texts take all the width that the fixed picker leaves, and the caption wraps within it.
    sessionRow->addLayout(sessionTexts, 1);
    auto *scenes = new ScenePicker(body);
    scenes->setObjectName(QStringLiteral("session"));
    scenes->setFixedWidth(pickerWidth);
    scenes->setAccessibleName(sessionTitle);
    // Every card's picker lists the same scenes from one model; a picker of its own items per card
    // would hold every scene again in each.
    SceneChoiceModel *choices = SceneChoiceModel::of(m_sessions);
    // The model belongs to the session store, so it stays when this picker is deleted. Setting it
    // moves the picker to an entry of its own choice, hence showChoice() comes afterwards.
    scenes->setModel(choices);
    // A scene that is gone matches no entry; the model may list the scenes anew after the card
    // was made, which leaves the picker on no entry until it looks again.
    const auto showChoice = [this, scenes, choices] {
        scenes->setCurrentIndex(choices->rowOf(m_profile.autoRestoreSessionID));
    };
    showChoice();
    // Connected after setModel(), so it runs after the picker's own handling of the reset, which
    // would otherwise undo the selection. With the picker as context, the connection ends when the
    // picker is deleted.
    connect(choices, &QAbstractItemModel::modelReset, scenes, showChoice);
    connect(scenes, &QComboBox::activated, this, [this, scenes](int index) {
        // The "None" row carries no data and is stored as no scene; the other rows carry the
        // scene's id.
        const QVariant data = scenes->itemData(index);
        m_store.setAutoRestoreSessionID(
            data.isNull() ? std::nullopt : std::optional<QUuid>(data.toUuid()), m_profile.id);
    });
    sessionRow->addWidget(scenes);
    column->addLayout(sessionRow);

    // Displays the bindings name that are not connected.
    const QStringList missing = knownDisplays(m_profile, m_displayManager);
    if (!missing.isEmpty()) {
        column->addWidget(new DSHairline(body));
        auto *signature = new QHBoxLayout;
        signature->setSpacing(8);
        auto *triangle = new SymbolView(Symbol::ExclamationmarkTriangle, 14, DSLabel::Tone::Primary, body);
        // Replaces the tone given above with orange, taken from the palette at the time of the
        // build.
        triangle->setColor(DS::orange(palette()));
        signature->addWidget(triangle, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *count
            = new DSLabel(L10n::plural("Bindings reference %n display that isn't connected right now.",
                              "Bindings reference %n displays that aren't connected right now.", missing.size()),
                DS::caption(), DSLabel::Tone::Secondary, body);
        count->setWrapping(true);
        texts->addWidget(count);
        auto *advice = new DSLabel(L10n::text("This profile won't auto-activate until those displays are reattached. "
                                              "Reconnect them, or remove the bindings to broaden the match."),
            DS::caption2(), DSLabel::Tone::Secondary, body);
        advice->setWrapping(true);
        texts->addWidget(advice);
        signature->addLayout(texts, 1);
        column->addLayout(signature);
    }
    return body;
}

QStringList ProfileRow::knownDisplays(const DisplayProfile &profile, const DisplayManager &displayManager)
{
    // Starts from all displays of the profile and strikes out each connected one: with A, B and C
    // in the profile and B connected, A and C remain. Screens without a UUID strike out nothing.
    QSet<QString> missing = profile.displayUUIDs();
    for (const Screen &screen : displayManager.screens()) {
        if (const std::optional<QString> uuid = DisplayManager::displayUUID(screen))
            missing.remove(*uuid);
    }
    // A QSet has no fixed order, so sorting is what makes the result the same from call to call.
    QStringList sorted(missing.begin(), missing.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<DisplayBinding> ProfileRow::rebound(
    const QList<DisplayBinding> &bindings, const QString &displayUUID, const std::optional<QUuid> &layoutID)
{
    QList<DisplayBinding> result = bindings;
    // Removes each binding of the display, duplicates included, and keeps the others in order.
    // From A to 1, B to 2, A to 3, choosing 4 for A gives B to 2, A to 4; choosing "Default" gives
    // just B to 2.
    result.removeIf([&](const DisplayBinding &binding) { return binding.displayUUID == displayUUID; });
    if (layoutID)
        result.append(DisplayBinding{displayUUID, *layoutID});
    return result;
}

// Draws only the card's ground and frame; the body is a child widget and is painted over it.
void ProfileRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CardList::paintCard(painter, rect(), palette(), m_isActive);
}
