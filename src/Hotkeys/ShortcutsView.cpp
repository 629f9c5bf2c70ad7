#include "Hotkeys/ShortcutsView.h"

#include "Hotkeys/HotkeyRecorder.h"
#include "Localization/L10n.h"
#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSCard.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/RetireWidget.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"
#include "Settings/SymbolView.h"
#include "Settings/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int recorderWidth = 220;
constexpr int chevronMilliseconds = 180;

// The icon of a group, chosen by what its actions do (not by its title, which is translated).
Symbol iconFor(HotkeyAction::Kind kind)
{
    using Kind = HotkeyAction::Kind;
    switch (kind) {
    case Kind::moveToZone:
        return Symbol::ArrowUpRightSquareFill;
    case Kind::moveToZoneOnDisplay:
        return Symbol::RectangleSplit2x1Fill;
    case Kind::stepZone:
        return Symbol::ArrowLeftAndRightSquareFill;
    case Kind::expandZone:
        return Symbol::ArrowUpLeftAndArrowDownRightSquareFill;
    case Kind::shrinkZone:
        return Symbol::ArrowDownRightAndArrowUpLeftSquareFill;
    case Kind::moveToDisplay:
        return Symbol::Display2;
    case Kind::cycleLayout:
    case Kind::tileWindowsIntoLayout:
        return Symbol::Rectangle3GroupFill;
    case Kind::sizeCycle:
    case Kind::firstThird:
    case Kind::centerThird:
    case Kind::lastThird:
        return Symbol::RectangleSplit3x1Fill;
    case Kind::showSnapPalette:
    case Kind::toggleFocusMode:
        return Symbol::Sparkles;
    case Kind::switchToLayout:
        return Symbol::RectangleOnRectangleAngled;
    case Kind::runScene:
        return Symbol::PlayRectangleFill;
    case Kind::fillDisplay:
    case Kind::centerOnDisplay:
    case Kind::cycleWindowsInZone:
    case Kind::maximizeHeight:
    case Kind::maximizeWidth:
    case Kind::almostMaximize:
    case Kind::restoreLastPosition:
    case Kind::makeLarger:
    case Kind::makeSmaller:
        return Symbol::MacWindow;
    }
    return Symbol::Command;
}

QString hint(bool expanded)
{
    return expanded ? L10n::text("Expanded. Activate to collapse.") : L10n::text("Collapsed. Activate to expand.");
}

// "chevron.right", turned by `angle` degrees about its centre.
class Chevron : public QWidget
{
public:
    explicit Chevron(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setAngle(qreal angle)
    {
        m_angle = angle;
        update();
    }
    qreal angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.drawPixmap(
            0, 0, Symbols::pixmap(Symbol::ChevronRight, DS::secondary(palette()), 12, devicePixelRatioF()));
    }

private:
    qreal m_angle = 0;
};

// A group card's header: the whole row is one flat button named by the group's title.
class GroupHeader : public QAbstractButton
{
public:
    GroupHeader(const ShortcutsView::Group &group, qsizetype rowCount, bool expanded, QWidget *parent)
        : QAbstractButton(parent)
        , m_chevron(new Chevron(this))
    {
        setAccessibleName(group.title);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *heading = new DSSectionHeader(group.icon, group.title, std::nullopt, this);
        heading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(heading);
        row->addStretch(1);
        QFont countFont = DS::systemFont(11, QFont::Medium);
        auto *count = new DSLabel(QString::number(rowCount), countFont, DSLabel::Tone::Secondary, this);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(count);
        row->addWidget(m_chevron);
        setExpanded(expanded, false);
    }

    void setExpanded(bool expanded, bool animated)
    {
        setAccessibleDescription(hint(expanded));
        const qreal target = expanded ? 90 : 0;
        if (!animated) {
            m_chevron->setAngle(target);
            return;
        }
        QPointer<Chevron> chevron = m_chevron;
        DSAnimation::run(
            this, m_chevron->angle(), target, chevronMilliseconds, QEasingCurve::InOutQuad, [chevron](double angle) {
                if (chevron)
                    chevron->setAngle(angle);
            });
    }

    qreal chevronAngle() const { return m_chevron->angle(); }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DS::paintFocusRing(painter, QRectF(rect()).adjusted(-4, -2, 4, 2), DS::Shape::rounded(8), palette());
    }

private:
    Chevron *m_chevron;
};

// One group as a card: the header and, while expanded, its rows or its message.
class GroupCard : public DSCard
{
public:
    GroupCard(const ShortcutsView::Group &group, bool expanded, HotkeyBindings &bindings, QWidget *parent)
        : DSCard(16, parent)
        , m_title(group.title)
        , m_rowCount(group.rows.size())
        , m_header(new GroupHeader(group, group.rows.size(), expanded, this))
        , m_body(new QWidget(this))
    {
        setObjectName(QStringLiteral("group-") + group.title);
        contentLayout()->addWidget(m_header);
        auto *body = new QVBoxLayout(m_body);
        body->setContentsMargins(0, 8, 0, 0);
        body->setSpacing(0);
        if (group.rows.isEmpty() && group.emptyMessage) {
            auto *message = new DSLabel(*group.emptyMessage, DS::systemFont(12), DSLabel::Tone::Secondary, m_body);
            message->setWrapping(true);
            body->addWidget(message);
            body->addSpacing(6);
        }
        for (qsizetype i = 0; i < group.rows.size(); ++i) {
            const ShortcutsView::Row &row = group.rows.at(i);
            if (i > 0) {
                body->addSpacing(2);
                body->addWidget(new DSHairline(m_body));
                body->addSpacing(2);
            }
            auto *line = new QHBoxLayout;
            line->setContentsMargins(0, 5, 0, 5);
            line->setSpacing(16);
            auto *label = new DSLabel(row.label, DS::systemFont(13, QFont::Medium), DSLabel::Tone::Primary, m_body);
            if (bindings.heldElsewhere().contains(row.action)) {
                // The chord is bound but never arrives: say so where the user looks for it.
                auto *column = new QVBoxLayout;
                column->setSpacing(2);
                column->addWidget(label);
                auto *note = new DSLabel(
                    HotkeyConflict::heldElsewhereText(), DS::systemFont(11), DSLabel::Tone::Secondary, m_body);
                note->setObjectName(QStringLiteral("heldElsewhere-") + row.id);
                note->setWrapping(true);
                column->addWidget(note);
                line->addLayout(column, 1);
            } else {
                line->addWidget(label, 1);
            }
            line->addSpacing(16);
            auto *recorder = new HotkeyRecorder(bindings, row.action, m_body);
            recorder->setObjectName(QStringLiteral("recorder-") + row.id);
            recorder->setFixedWidth(recorderWidth);
            recorder->setAccessibleName(row.label);
            if (bindings.heldElsewhere().contains(row.action))
                recorder->setAccessibleDescription(HotkeyConflict::heldElsewhereText());
            line->addWidget(recorder);
            body->addLayout(line);
        }
        contentLayout()->addWidget(m_body);
        m_body->setVisible(expanded);
    }

    GroupHeader *header() const { return m_header; }
    const QString &title() const { return m_title; }
    qsizetype rowCount() const { return m_rowCount; }
    bool isExpanded() const { return m_body->isVisibleTo(this); }

    void setExpanded(bool expanded)
    {
        if (expanded == isExpanded())
            return;
        m_header->setExpanded(expanded, true);
        m_body->setVisible(expanded);
    }

private:
    QString m_title;
    qsizetype m_rowCount;
    GroupHeader *m_header;
    QWidget *m_body;
};

// The search field: a magnifying glass, the text and, while there is text, a clear button, on
// a rounded control-background field with a separator border.
class SearchBox : public QWidget
{
public:
    SearchBox(QLineEdit *edit, QToolButton *clear, QWidget *parent)
        : QWidget(parent)
        , m_glass(new QLabel(this))
        , m_clear(clear)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        row->addWidget(m_glass);
        edit->setParent(this);
        edit->setFrame(false);
        edit->setFont(DS::systemFont(13));
        row->addWidget(edit, 1);
        clear->setParent(this);
        clear->setAutoRaise(true);
        row->addWidget(clear);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        updateIcons();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::rounded(8).path(rect()), DS::controlBackground(palette()));
        DS::strokeBorder(painter, rect(), DS::Shape::rounded(8), 1, DS::separator(palette()));
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            updateIcons();
    }

private:
    void updateIcons()
    {
        m_glass->setPixmap(Symbols::pixmap(Symbol::MagnifyingGlass, DS::secondary(palette()), 12, devicePixelRatioF()));
        m_clear->setIcon(
            QIcon(Symbols::pixmap(Symbol::XmarkCircleFill, DS::secondary(palette()), 12, devicePixelRatioF())));
    }

    QLabel *m_glass;
    QToolButton *m_clear;
};

QString lowered(const QString &text)
{
    return text.toLower();
}

} // namespace

ShortcutsView::ShortcutsView(HotkeyBindings &bindings, LayoutStore &store, SessionStore &sessions,
    UserDefaults &defaults, const QString &seedQuery, QWidget *parent)
    : QWidget(parent)
    , m_bindings(bindings)
    , m_store(store)
    , m_sessions(sessions)
    , m_defaults(defaults)
    , m_seed(seedQuery)
    , m_search(new QLineEdit)
    , m_clear(new QToolButton)
    , m_boundOnly(new DSToggle)
    , m_reset(new QPushButton(L10n::text("Reset to Defaults"), this))
    , m_list(nullptr)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *searchBar = new QHBoxLayout;
    searchBar->setSpacing(12);
    m_search->setPlaceholderText(L10n::text("Search shortcuts…"));
    m_search->setAccessibleName(L10n::text("Search shortcuts…"));
    m_clear->setToolTip(L10n::text("Clear search"));
    m_clear->setAccessibleName(L10n::text("Clear search"));
    m_clear->setVisible(false);
    searchBar->addWidget(new SearchBox(m_search, m_clear, this), 1);
    auto *boundLabel
        = new DSLabel(L10n::text("Bound only"), DS::systemFont(12, QFont::Medium), DSLabel::Tone::Primary, this);
    m_boundOnly->setParent(this);
    m_boundOnly->setAccessibleName(L10n::text("Bound only"));
    searchBar->addWidget(boundLabel);
    searchBar->addWidget(m_boundOnly);
    column->addLayout(searchBar);

    m_list = new QVBoxLayout;
    m_list->setSpacing(16);
    column->addLayout(m_list);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_reset->setAutoDefault(false);
    footer->addWidget(m_reset);
    column->addLayout(footer);
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_boundOnly, &DSToggle::toggled, this, &ShortcutsView::rebuild);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_bindings.setAssignments(HotkeyAction::defaultBindings());
        m_bindings.persist();
    });
    connect(&m_bindings, &HotkeyBindings::assignmentsChanged, this, &ShortcutsView::rebuild);
    connect(&m_bindings, &HotkeyBindings::heldElsewhereChanged, this, &ShortcutsView::rebuild);
    connect(&m_store, &LayoutStore::layoutsChanged, this, &ShortcutsView::rebuild);
    connect(&m_sessions, &SessionStore::sessionsChanged, this, &ShortcutsView::rebuild);
    rebuild();
}

QList<ShortcutsView::Group> ShortcutsView::allGroups(const QList<Layout> &layouts, const QList<WindowSession> &scenes)
{
    QList<Group> groups;
    QMap<QString, qsizetype> indexOfTitle;
    for (const HotkeyAction &action : HotkeyAction::allCases()) {
        const QString title = action.groupTitle();
        auto found = indexOfTitle.constFind(title);
        if (found == indexOfTitle.constEnd()) {
            found = indexOfTitle.insert(title, groups.size());
            groups.append(Group{title, iconFor(action.kind()), {}, std::nullopt});
        }
        groups[*found].rows.append(Row{action.rawKey(), action.title(), action});
    }

    Group layoutGroup{HotkeyAction::switchToLayout(QUuid()).groupTitle(), iconFor(HotkeyAction::Kind::switchToLayout),
        {}, std::nullopt};
    for (const Layout &layout : layouts) {
        const HotkeyAction action = HotkeyAction::switchToLayout(layout.id);
        layoutGroup.rows.append(Row{action.rawKey(), layout.name, action});
    }
    if (layouts.isEmpty())
        layoutGroup.emptyMessage = L10n::text("Create a layout in the Layouts editor to bind a switch chord.");
    groups.append(layoutGroup);

    Group sceneGroup{
        HotkeyAction::runScene(QUuid()).groupTitle(), iconFor(HotkeyAction::Kind::runScene), {}, std::nullopt};
    for (const WindowSession &scene : scenes) {
        const HotkeyAction action = HotkeyAction::runScene(scene.id);
        sceneGroup.rows.append(Row{action.rawKey(), scene.name, action});
    }
    if (scenes.isEmpty())
        sceneGroup.emptyMessage = L10n::text("Save a scene in Settings → Scenes to bind a shortcut to it.");
    groups.append(sceneGroup);
    return groups;
}

QList<ShortcutsView::Group> ShortcutsView::filteredGroups(const QList<Group> &groups, const QString &searchQuery,
    bool boundOnly, const HotkeyBindings::Assignments &assignments)
{
    const QString q = lowered(searchQuery.trimmed());
    const bool filterActive = !q.isEmpty() || boundOnly;
    QList<Group> result;
    for (const Group &group : groups) {
        QList<Row> rows;
        const bool titleMatches = !q.isEmpty() && lowered(group.title).contains(q);
        for (const Row &row : group.rows) {
            const auto chord = assignments.find(row.action);
            const bool bound = chord != assignments.end();
            if (boundOnly && !bound)
                continue;
            if (!q.isEmpty() && !titleMatches && !lowered(row.label).contains(q)
                && !(bound && lowered(chord->second.displayString()).contains(q)))
                continue;
            rows.append(row);
        }
        if (!rows.isEmpty()) {
            Group kept = group;
            kept.rows = rows;
            result.append(kept);
        } else if (group.emptyMessage && !filterActive && group.rows.isEmpty()) {
            result.append(group);
        }
    }
    return result;
}

QString ShortcutsView::collapsedRaw(const QSet<QString> &titles)
{
    QList<QString> sorted;
    for (const QString &title : titles)
        sorted.append(title.normalized(QString::NormalizationForm_C));
    // Code points, not UTF-16 units: the two orders differ above the Basic Multilingual Plane.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return sorted.join(QLatin1Char('\n'));
}

QSet<QString> ShortcutsView::collapsedGroups(const QString &raw)
{
    QSet<QString> titles;
    for (const QString &piece : raw.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        titles.insert(piece);
    return titles;
}

void ShortcutsView::setSeedQuery(const QString &seed)
{
    if (seed == m_seed)
        return;
    m_seed = seed;
    if (isVisible())
        m_search->setText(seed);
}

void ShortcutsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_seed.isEmpty())
        m_search->setText(m_seed);
}

bool ShortcutsView::isFilterActive() const
{
    return !m_search->text().trimmed().isEmpty() || m_boundOnly->isChecked();
}

void ShortcutsView::rebuild()
{
    // The card that had the focus gets it back; the old cards go later, since the change that
    // got here may come from one of their recorders.
    QString focusedCard, focusedControl;
    QWidget *focus = QApplication::focusWidget();
    const auto retire = [&](QWidget *widget) {
        if (focus && widget->isAncestorOf(focus)) {
            focusedCard = widget->objectName();
            // The named control around the focus (a recorder's field has no name of its own).
            for (QWidget *w = focus; w && w != widget && focusedControl.isEmpty(); w = w->parentWidget())
                focusedControl = w->objectName();
        }
        m_list->removeWidget(widget);
        retireWidget(widget);
    };
    for (QWidget *card : std::as_const(m_cards))
        retire(card);
    m_cards.clear();
    if (m_empty) {
        retire(m_empty);
        m_empty = nullptr;
    }

    const QList<Group> groups = filteredGroups(allGroups(m_store.layouts(), m_sessions.sessions()), m_search->text(),
        m_boundOnly->isChecked(), m_bindings.assignments());
    if (groups.isEmpty()) {
        auto *card = new DSCard(16, this);
        auto *content = new QVBoxLayout;
        content->setContentsMargins(0, 12, 0, 12);
        content->setSpacing(6);
        content->addWidget(
            new SymbolView(Symbol::MagnifyingGlass, 22, DSLabel::Tone::Secondary, card), 0, Qt::AlignHCenter);
        const bool nothingBound = m_boundOnly->isChecked() && m_search->text().isEmpty();
        auto *message = new DSLabel(
            nothingBound ? L10n::text("No shortcuts are bound yet.") : L10n::text("No shortcuts match your search."),
            DS::systemFont(13), DSLabel::Tone::Secondary, card);
        message->setObjectName(QStringLiteral("emptyMessage"));
        message->setAlignment(Qt::AlignHCenter);
        content->addWidget(message);
        card->contentLayout()->setAlignment(Qt::AlignCenter);
        card->contentLayout()->addLayout(content);
        m_list->addWidget(card);
        m_empty = card;
        return;
    }

    const QSet<QString> collapsed = collapsedGroups(m_defaults.stringValue(collapsedGroupsKey).value_or(QString()));
    const bool filterActive = isFilterActive();
    for (const Group &group : groups) {
        const bool expanded = filterActive || !collapsed.contains(group.title);
        auto *card = new GroupCard(group, expanded, m_bindings, this);
        connect(
            card->header(), &QAbstractButton::clicked, this, [this, title = group.title] { toggleCollapse(title); });
        m_list->addWidget(card);
        m_cards.append(card);
        if (!focusedControl.isEmpty() && card->objectName() == focusedCard) {
            QWidget *again = focusedControl.isEmpty() ? nullptr : card->findChild<QWidget *>(focusedControl);
            (again ? again : static_cast<QWidget *>(card->header()))->setFocus(Qt::OtherFocusReason);
        }
    }
}

void ShortcutsView::toggleCollapse(const QString &title)
{
    QSet<QString> collapsed = collapsedGroups(m_defaults.stringValue(collapsedGroupsKey).value_or(QString()));
    if (!collapsed.remove(title))
        collapsed.insert(title);
    m_defaults.set(collapsedGroupsKey, collapsedRaw(collapsed));
    if (isFilterActive())
        return; // every listed card stays expanded while a filter is on
    for (QWidget *widget : std::as_const(m_cards)) {
        auto *card = static_cast<GroupCard *>(widget);
        if (card->title() == title)
            card->setExpanded(!collapsed.contains(title));
    }
}

QStringList ShortcutsView::shownGroups() const
{
    QStringList titles;
    for (QWidget *widget : m_cards)
        titles.append(static_cast<GroupCard *>(widget)->title());
    return titles;
}

qsizetype ShortcutsView::shownRowCount(const QString &groupTitle) const
{
    for (QWidget *widget : m_cards) {
        auto *card = static_cast<GroupCard *>(widget);
        if (card->title() == groupTitle)
            return card->rowCount();
    }
    return -1;
}

bool ShortcutsView::isExpanded(const QString &groupTitle) const
{
    for (QWidget *widget : m_cards) {
        auto *card = static_cast<GroupCard *>(widget);
        if (card->title() == groupTitle)
            return card->isExpanded();
    }
    return false;
}

QString ShortcutsView::emptyMessage() const
{
    if (!m_empty)
        return {};
    auto *label = m_empty->findChild<QLabel *>(QStringLiteral("emptyMessage"));
    return label ? label->text() : QString();
}

QAbstractButton *ShortcutsView::header(const QString &groupTitle) const
{
    for (QWidget *widget : m_cards) {
        auto *card = static_cast<GroupCard *>(widget);
        if (card->title() == groupTitle)
            return card->header();
    }
    return nullptr;
}
