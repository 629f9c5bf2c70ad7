#include "Editor/ZoneInspector.h"

#include "Display/DisplayManager.h"
#include "Editor/EditorGeometry.h"
#include "Editor/FirstThatFits.h"
#include "Editor/InspectorValues.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSDestructiveButton.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int horizontalMargin = 16;
constexpr int verticalMargin = 10;
constexpr int singleRowSpacing = 16;
constexpr int titleMaxWidth = 120;
constexpr int twoRowSpacing = 8;

constexpr std::array<RectField, 4> fieldOrder{RectField::x, RectField::y, RectField::width, RectField::height};
constexpr std::array<const char *, 4> fieldLetters{"X", "Y", "W", "H"};

// The 22 px rule between Add Zone and the zone's title.
class VerticalDivider : public QWidget
{
public:
    explicit VerticalDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DS::separator(palette()));
    }
};

// One of the unit picker's two abutting buttons. The keyboard ring goes round the whole picker:
// round one button it would lie over the other. The keyboard's button is the chosen one, which its
// fill shows.
class UnitButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void initStyleOption(QStyleOptionToolButton *option) const override
    {
        QToolButton::initStyleOption(option);
        option->state &= ~QStyle::State_HasFocus;
    }

    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        if (const QWidget *picker = parentWidget()) {
            QPainter painter(this);
            const QRectF around = QRectF(picker->rect()).adjusted(0.5, 0.5, -0.5, -0.5).translated(-QPointF(pos()));
            DSFocusRing::paint(painter, around, DS::Shape::rounded(6), *this);
        }
    }
};

int fieldWidth(InspectorUnit unit)
{
    return unit == InspectorUnit::percent ? 56 : 64;
}

QIcon symbolIcon(Symbol symbol, const QWidget *widget)
{
    return QIcon(Symbols::pixmap(symbol, DS::primary(widget->palette(), 0.85), 14, widget->devicePixelRatioF()));
}

} // namespace

ZoneInspector::ZoneInspector(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("zoneInspector"));
    // The width is the column's; the arrangement follows it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_add = new QPushButton(L10n::text("Add Zone"), this);
    m_add->setAccessibleName(L10n::text("Add Zone"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (const auto idx = m_state.currentIndex())
            m_state.addZone(*idx);
    });

    m_divider = new VerticalDivider(this);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DS::headline());

    m_unitPicker = new QWidget(this);
    m_unitPicker->setAccessibleName(L10n::text("Unit"));
    auto *unitRow = new QHBoxLayout(m_unitPicker);
    unitRow->setContentsMargins(0, 0, 0, 0);
    unitRow->setSpacing(0);
    m_units = new QButtonGroup(this);
    m_units->setExclusive(true);
    for (InspectorUnit unit : {InspectorUnit::percent, InspectorUnit::pixels}) {
        // Tool buttons: a push button would insist on a width made for words.
        auto *button = new UnitButton(m_unitPicker);
        button->setText(InspectorValues::unitLabel(unit));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(InspectorValues::unitLabel(unit));
        button->setMinimumWidth(32);
        unitRow->addWidget(button);
        m_units->addButton(button, int(unit));
    }
    connect(m_units, &QButtonGroup::idClicked, this,
        [this](int id) { m_state.setInspectorUnit(static_cast<InspectorUnit>(id)); });

    for (size_t i = 0; i < fieldOrder.size(); ++i) {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *letter = new DSLabel(QString::fromLatin1(fieldLetters[i]), DS::caption(), DSLabel::Tone::Secondary, box);
        auto *field = new QLineEdit(box);
        field->setAccessibleName(QString::fromLatin1(fieldLetters[i]));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A lone "%" in the caption's thin strokes never reaches the secondary tone's ink; in the
        // primary tone it reads.
        auto *suffix = new DSLabel(QString(), DS::caption(), DSLabel::Tone::Primary, box);
        letter->setBuddy(field);
        row->addWidget(letter);
        row->addWidget(field);
        row->addWidget(suffix);
        m_fieldBoxes[i] = box;
        m_letters[i] = letter;
        m_fields[i] = field;
        m_suffixes[i] = suffix;
        const RectField which = fieldOrder[i];
        connect(field, &QLineEdit::editingFinished, this, [this, which] { commit(which); });
    }
    // As wide as a selection shows them from the start, so that nothing is measured at another
    // width before the first selection.
    showUnit(m_state.inspectorUnit());

    auto *remove = new DSDestructiveButton(L10n::text("Delete"), this);
    remove->setSymbol(Symbol::Trash);
    m_delete = remove;
    m_delete->setAccessibleName(L10n::text("Delete"));
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const auto idx = m_state.currentIndex())
            m_state.deleteSelectedZone(*idx);
    });

    // One line, cut short where the row is too narrow for all of it: a second line would make the
    // strip taller without a selection than with one.
    m_hintText = L10n::text("Click a zone to edit, drag to move/resize, or use arrow keys to nudge.");
    m_hint = new DSLabel(m_hintText, DS::callout(), DSLabel::Tone::Secondary, this);
    m_hint->setAccessibleName(m_hintText);
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    LayoutStore &store = m_state.store();
    connect(&store, &LayoutStore::layoutsChanged, this, &ZoneInspector::refresh);
    connect(&store, &LayoutStore::profilesChanged, this, &ZoneInspector::refresh);
    connect(&store, &LayoutStore::activeProfileIDChanged, this, &ZoneInspector::refresh);
    connect(&m_state.displayManager(), &DisplayManager::screensChanged, this, &ZoneInspector::refresh);
    connect(&m_state, &LayoutEditorState::selectionChanged, this, &ZoneInspector::refresh);
    connect(&m_state, &LayoutEditorState::canvasOptionsChanged, this, &ZoneInspector::refresh);
    applyIcons();
    refresh();
}

void ZoneInspector::applyIcons()
{
    m_add->setIcon(symbolIcon(Symbol::PlusRectangle, this));
}

void ZoneInspector::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
}

ZoneInspector::~ZoneInspector()
{
    // The fields lose the focus as they go; that is no entry to commit.
    for (QLineEdit *field : m_fields)
        field->blockSignals(true);
}

QAbstractButton *ZoneInspector::unitButton(InspectorUnit unit) const
{
    return m_units->button(int(unit));
}

void ZoneInspector::refresh()
{
    const auto idx = m_state.currentIndex();
    const auto zone = idx && m_state.selectedZoneID() ? m_state.zone(*idx, *m_state.selectedZoneID()) : std::nullopt;
    const bool hasZone = zone.has_value();
    m_layoutIdx = idx.value_or(-1);
    m_zoneID = zone ? zone->id : QUuid();

    for (QWidget *w : {m_divider, static_cast<QWidget *>(m_title), m_unitPicker, static_cast<QWidget *>(m_delete)})
        w->setVisible(hasZone);
    for (QWidget *box : m_fieldBoxes)
        box->setVisible(hasZone);
    m_hint->setVisible(!hasZone);

    if (zone) {
        const LayoutEditorState::ReferenceDisplay reference = m_state.visibleFrameForInspector(*idx);
        m_shownUnit = m_state.inspectorUnit();
        m_shownReference = reference.size;
        m_units->button(int(m_shownUnit))->setChecked(true);
        // Tab comes to the chosen unit; the arrow keys move on from there.
        for (QAbstractButton *button : m_units->buttons())
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        m_unitPicker->setToolTip(PlainText::toolTip(m_shownUnit == InspectorUnit::percent
                ? L10n::text("Values as % of the display's visible frame")
                : L10n::text("Values in pixels on %1").arg(reference.label)));
        const QRectF r = zone->rect;
        const std::array<double, 4> fractions{r.x(), r.y(), r.width(), r.height()};
        const QLocale locale;
        for (size_t i = 0; i < fieldOrder.size(); ++i) {
            const qint64 shown = InspectorValues::shown(
                fractions[i], m_shownUnit, InspectorValues::axis(fieldOrder[i]), m_shownReference);
            const QString text = locale.toString(shown);
            if (m_fields[i]->text() != text)
                m_fields[i]->setText(text);
        }
        showUnit(m_shownUnit);
        m_fullTitle = EditorGeometry::zoneTitle(*zone);
        m_title->setAccessibleName(m_fullTitle);
    }
    m_arranged = m_arranged && m_arrangement == wantedArrangement();
    arrange();
    reserveHeight();
}

void ZoneInspector::showUnit(InspectorUnit unit)
{
    for (size_t i = 0; i < fieldOrder.size(); ++i) {
        m_fields[i]->setFixedWidth(fieldWidth(unit));
        m_suffixes[i]->setText(InspectorValues::unitLabel(unit));
    }
}

int ZoneInspector::widestFieldBox(size_t i) const
{
    int suffix = 0;
    for (InspectorUnit unit : {InspectorUnit::percent, InspectorUnit::pixels})
        suffix = qMax(suffix, m_suffixes[i]->fontMetrics().horizontalAdvance(InspectorValues::unitLabel(unit)));
    const QLayout *row = m_fieldBoxes[i]->layout();
    return m_letters[i]->sizeHint().width() + fieldWidth(InspectorUnit::pixels) + suffix + 2 * row->spacing();
}

int ZoneInspector::singleRowWidth() const
{
    // Measured as a selection shows it, also while the hint shows, with the fields and their units
    // at their widest and the title at its most, which this row cuts it to: the arrangement, and
    // with it the height, must not change with the selection, the unit or the selected zone's name.
    int fields = 0;
    for (size_t i = 0; i < fieldOrder.size(); ++i)
        fields += widestFieldBox(i) + singleRowSpacing;
    return FirstThatFits::rowWidth(
               {m_add, m_divider, m_unitPicker, m_delete}, singleRowSpacing, 1, 8, FirstThatFits::Hidden::counted)
        + fields + singleRowSpacing + titleMaxWidth + 2 * horizontalMargin;
}

ZoneInspector::Arrangement ZoneInspector::zoneArrangement() const
{
    return width() >= singleRowWidth() ? Arrangement::singleRow : Arrangement::twoRows;
}

ZoneInspector::Arrangement ZoneInspector::wantedArrangement() const
{
    return m_zoneID.isNull() ? Arrangement::hint : zoneArrangement();
}

int ZoneInspector::arrangementHeight(Arrangement arrangement) const
{
    // A row is as tall as its tallest item, as the row layouts place them.
    const auto rowHeight = [](const QList<QWidget *> &items) {
        int height = 0;
        for (const QWidget *w : items)
            height = qMax(height, qBound(w->minimumHeight(), w->sizeHint().height(), w->maximumHeight()));
        return height;
    };
    QList<QWidget *> fields{m_unitPicker};
    for (QWidget *box : m_fieldBoxes)
        fields.append(box);
    const QList<QWidget *> heading{m_add, m_divider, m_title, m_delete};
    switch (arrangement) {
    case Arrangement::hint:
        return rowHeight({m_add, m_hint});
    case Arrangement::singleRow:
        return qMax(rowHeight(heading), rowHeight(fields));
    case Arrangement::twoRows:
        return rowHeight(heading) + twoRowSpacing + rowHeight(fields);
    }
    return 0;
}

int ZoneInspector::reservedHeight() const
{
    // Read from the rows' widgets alone, whatever shows now, so that it follows the width only.
    return 2 * verticalMargin + qMax(arrangementHeight(Arrangement::hint), arrangementHeight(zoneArrangement()));
}

void ZoneInspector::reserveHeight()
{
    const int height = reservedHeight();
    if (height == m_reservedHeight)
        return;
    m_reservedHeight = height;
    updateGeometry();
}

QSize ZoneInspector::sizeHint() const
{
    return QSize(layout() ? layout()->sizeHint().width() : 0, reservedHeight());
}

QSize ZoneInspector::minimumSizeHint() const
{
    return QSize(layout() ? layout()->minimumSize().width() : 0, reservedHeight());
}

void ZoneInspector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (wantedArrangement() != m_arrangement)
        arrange();
    else
        updateTitleText();
    updateHintText();
    // The arrangement a selection would take follows the width, and the height with it.
    reserveHeight();
}

void ZoneInspector::updateHintText()
{
    // The row gives the hint what Add Zone leaves; the text is cut to that, the whole of it kept
    // for the tooltip and the accessibility tree.
    const int room = m_hint->width();
    const QString shown = m_hint->fontMetrics().elidedText(m_hintText, Qt::ElideRight, qMax(0, room));
    if (m_hint->text() != shown)
        m_hint->setText(shown);
    m_hint->setToolTip(shown == m_hintText ? QString() : PlainText::toolTip(m_hintText));
}

void ZoneInspector::updateTitleText()
{
    if (m_arrangement == Arrangement::singleRow) {
        m_title->setMaximumWidth(titleMaxWidth);
        m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, titleMaxWidth));
    } else {
        m_title->setMaximumWidth(QWIDGETSIZE_MAX);
        m_title->setText(m_fullTitle);
    }
}

void ZoneInspector::arrange()
{
    const Arrangement wanted = wantedArrangement();
    if (m_arranged && wanted == m_arrangement) {
        updateTitleText();
        return;
    }
    m_arrangement = wanted;
    m_arranged = true;
    // The widgets stay; only the rows that hold them are made anew.
    delete layout();
    auto *outer = new QVBoxLayout(this);
    // The arrangement answers to the width; the width never answers to the arrangement.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    switch (wanted) {
    case Arrangement::hint: {
        auto *row = new QHBoxLayout;
        row->addWidget(m_add);
        row->addSpacing(8);
        row->addWidget(m_hint, 1);
        outer->addLayout(row);
        break;
    }
    case Arrangement::singleRow: {
        auto *row = new QHBoxLayout;
        row->setSpacing(singleRowSpacing);
        row->addWidget(m_add);
        row->addWidget(m_divider);
        row->addWidget(m_title, 0, Qt::AlignLeft);
        row->addWidget(m_unitPicker);
        for (QWidget *box : m_fieldBoxes)
            row->addWidget(box);
        row->addSpacing(8);
        row->addStretch(1);
        row->addWidget(m_delete);
        outer->addLayout(row);
        break;
    }
    case Arrangement::twoRows: {
        outer->setSpacing(twoRowSpacing);
        auto *top = new QHBoxLayout;
        top->setSpacing(12);
        top->addWidget(m_add);
        top->addWidget(m_divider);
        top->addWidget(m_title, 0, Qt::AlignLeft);
        top->addSpacing(8);
        top->addStretch(1);
        top->addWidget(m_delete);
        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(10);
        bottom->addWidget(m_unitPicker);
        for (QWidget *box : m_fieldBoxes)
            bottom->addWidget(box);
        bottom->addStretch(1);
        outer->addLayout(top);
        outer->addLayout(bottom);
        break;
    }
    }
    updateTitleText();
    updateGeometry();
    // Placed now, so what is read right after a change is what will be shown.
    outer->activate();
    updateHintText();
}

void ZoneInspector::commit(RectField field)
{
    QLineEdit *edit = m_fields[size_t(field)];
    // Passing through a field (Tab, a click elsewhere) without typing is no entry.
    if (!edit->isModified())
        return;
    edit->setModified(false);
    bool ok = false;
    const double typed = QLocale().toDouble(edit->text(), &ok);
    // Unparsable or dropped: the field shows the zone's value again.
    if (!ok || !m_state.commitInspectorValue(m_layoutIdx, m_zoneID, field, typed, m_shownUnit, m_shownReference))
        refresh();
}
