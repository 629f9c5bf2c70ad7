/*
 * Builds a fixed-width tips window and keeps two of its texts in step with the user's settings.
 * The constructor lays out a header, three tip rows and a footer with those two labels still
 * empty; refresh() then fills them through the static text builders and sizes the window. The same
 * refresh() runs when the snap modifier, the span modifier or the hotkey assignments change.
 * Translated text and key names pass through plain() or key(), which escape them before they are
 * joined as rich text.
 */
#include "Permissions/FirstRunTourView.h"

#include "Editor/ProminentButton.h"
#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Localization/L10n.h"
#include "Settings/BrandMark.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/Preferences.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int viewWidth = 540;

// A chord or key name inside a tip: bold and monospaced. A key can be "<" or "&", so every part
// is escaped.
QString key(const QString &text)
{
    return QStringLiteral("<b><span style=\"font-family:'DejaVu Sans Mono',monospace\">%1</span></b>")
        .arg(text.toHtmlEscaped());
}

QString plain(const QString &text)
{
    return text.toHtmlEscaped();
}

// Keeps an image label in the window's accent as the palette changes.
class TintedImage : public QLabel
{
public:
    // The render function is called again at each repaint with the current accent colour and pixel
    // ratio, so it must own whatever it captures. The size fixes only the label; the function has
    // to produce a picture of that size itself.
    TintedImage(std::function<QPixmap(const QColor &, qreal)> render, int size, QWidget *parent)
        : QLabel(parent)
        , m_render(std::move(render))
    {
        setFixedSize(size, size);
        setAlignment(Qt::AlignCenter);
        repaintImage();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            repaintImage();
        QLabel::changeEvent(event);
    }

private:
    void repaintImage() { setPixmap(m_render(DS::accent(palette()), devicePixelRatioF())); }

    std::function<QPixmap(const QColor &, qreal)> m_render;
};

TintedImage *symbolImage(Symbol symbol, int size, QWidget *parent)
{
    return new TintedImage(
        [symbol, size](const QColor &color, qreal ratio) { return Symbols::pixmap(symbol, color, size, ratio); }, size,
        parent);
}

} // namespace

FirstRunTourView::FirstRunTourView(Preferences &preferences, HotkeyBindings &hotkeys,
    const KeyboardLayout *keyboardLayout, std::function<void()> onDismiss, QWidget *parent)
    : QDialog(parent)
    , m_preferences(preferences)
    , m_hotkeys(hotkeys)
    , m_keyboardLayout(keyboardLayout)
    , m_onDismiss(std::move(onDismiss))
{
    setModal(false);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(28, 28, 28, 28);
    root->setSpacing(18);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(symbolImage(Symbol::CheckmarkSealFill, 40, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QFont title2 = DS::title2();
    title2.setBold(true);
    titles->addWidget(new DSLabel(L10n::text("You're all set"), title2, DSLabel::Tone::Primary, this));
    titles->addWidget(
        new DSLabel(L10n::text("Here's how Paneloom works."), DS::body(), DSLabel::Tone::Secondary, this));
    header->addLayout(titles, 1);
    root->addLayout(header);
    root->addWidget(new DSHairline(this));

    m_dragDetail = detailLabel(QString());
    m_hotkeysDetail = detailLabel(QString());
    auto *editDetail
        = detailLabel(plain(L10n::text("Click the Paneloom icon in the system tray and choose “Edit "
                                       "Layouts…” to design custom grids, then bind one to each display.")));
    root->addWidget(tipRow(symbolImage(Symbol::HandDraw, 18, this), L10n::text("Drag to snap"), m_dragDetail));
    root->addWidget(tipRow(symbolImage(Symbol::SquareGrid3x3, 18, this), L10n::text("Hotkeys"), m_hotkeysDetail));
    auto *brand = new TintedImage(
        [](const QColor &color, qreal ratio) { return QPixmap::fromImage(BrandMark::image(20, color, ratio)); }, 20,
        this);
    root->addWidget(tipRow(brand, L10n::text("Edit your layouts"), editDetail));
    root->addWidget(new DSHairline(this));

    auto *footer = new QHBoxLayout;
    auto *footnote = new DSLabel(L10n::text("You can re-open this any time from Help, Tips & Shortcuts."),
        DS::footnote(), DSLabel::Tone::Secondary, this);
    footer->addWidget(footnote);
    footer->addStretch(1);
    // The window's one way on: prominent, and Return presses it.
    m_gotIt = new ProminentButton(L10n::text("Got it"), this);
    m_gotIt->setMinimumHeight(32);
    m_gotIt->setDefault(true);
    m_gotIt->setAutoDefault(true);
    footer->addWidget(m_gotIt);
    root->addLayout(footer);

    // The button does not close the dialog itself; that is left to the callback. The test is
    // needed because calling an empty std::function throws.
    connect(m_gotIt, &QPushButton::clicked, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
    });
    connect(&m_preferences, &Preferences::snapModifierChanged, this, &FirstRunTourView::refresh);
    connect(&m_preferences, &Preferences::spanModifierChanged, this, &FirstRunTourView::refresh);
    connect(&m_hotkeys, &HotkeyBindings::assignmentsChanged, this, &FirstRunTourView::refresh);
    refresh();
}

// Builds one row: the picture in a column 24 wide, so that the titles line up although the
// pictures are 18 or 20 wide, and beside it the title above the detail text. The picture and the
// detail label arrive as children of the dialog and move into the row, so they are destroyed with
// it.
QWidget *FirstRunTourView::tipRow(QWidget *image, const QString &title, QLabel *detail)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    auto *imageColumn = new QVBoxLayout;
    imageColumn->setContentsMargins(0, 2, 0, 0);
    image->setParent(row);
    imageColumn->addWidget(image, 0, Qt::AlignHCenter);
    // Keeps the picture at the top when the text beside it wraps to several lines.
    imageColumn->addStretch(1);
    auto *imageFrame = new QWidget(row);
    imageFrame->setFixedWidth(24);
    imageFrame->setLayout(imageColumn);
    line->addWidget(imageFrame);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(new DSLabel(title, DS::headline(), DSLabel::Tone::Primary, row));
    detail->setParent(row);
    text->addWidget(detail);
    line->addLayout(text, 1);
    return row;
}

// The text is read as markup, so callers must escape it first. An empty string will do for labels
// that refresh() fills later.
DSLabel *FirstRunTourView::detailLabel(const QString &richText)
{
    // The only rich-text labels of the program: the texts are built from escaped parts.
    auto *label = new DSLabel(QString(), DS::body(), DSLabel::Tone::Secondary, this);
    label->setTextFormat(Qt::RichText);
    label->setWrapping(true);
    label->setText(richText);
    return label;
}

// Wrapped text grows taller as the width shrinks, so the height is asked for at exactly viewWidth
// instead of being taken from the size hint. Both dimensions are fixed, so this must run again
// after a text changes, or a longer text would not get the room it needs.
void FirstRunTourView::fitHeight()
{
    setFixedWidth(viewWidth);
    setFixedHeight(
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(viewWidth) : layout()->totalSizeHint().height());
}

void FirstRunTourView::refresh()
{
    m_dragDetail->setText(detailForDragSnap(m_preferences.snapModifier(), m_preferences.spanModifier()));
    m_hotkeysDetail->setText(detailForHotkeys(m_hotkeys.hotkey(HotkeyAction::moveToZone(1)),
        m_hotkeys.hotkey(HotkeyAction::moveToZone(9)), m_hotkeys.hotkey(HotkeyAction::cycleLayout()), m_keyboardLayout));
    fitHeight();
}

// Joins up to three sentences: the first in every case, the second only with a span modifier, the
// third only with a snap modifier. With a snap modifier set and span at none, the result is the
// first and the third. Each later sentence brings its own leading space, which a translation has
// to keep.
QString FirstRunTourView::detailForDragSnap(SnapModifier snap, SnapModifier span)
{
    QString text = plain(L10n::text("Hold ")) + key(title(snap))
        + plain(L10n::text(" while dragging a window to reveal the zone overlay; release to snap into the highlighted "
                           "zone."));
    if (span != SnapModifier::none)
        text += plain(L10n::text(" Add ")) + key(title(span))
            + plain(L10n::text(" to span multiple zones in one snap."));
    // Some window managers start no move while a modifier is held (openbox and fluxbox as they
    // come); there the key goes down once the window moves.
    if (snap != SnapModifier::none)
        text += plain(L10n::text(" If your window manager doesn't move a window dragged with ")) + key(title(snap))
            + plain(L10n::text(" held, press it after the drag starts."));
    return text;
}

// Ctrl+Alt+1 and Ctrl+Alt+9 give a pair; Ctrl+1 and Alt+9 give nothing, because "through" would
// then describe no common pattern. An unbound end gives nothing either. Only the modifiers are
// compared, and the chords of zones 2 to 8 are not looked at.
std::optional<std::pair<QString, QString>> FirstRunTourView::moveToZoneChordRange(
    std::optional<Hotkey> zone1, std::optional<Hotkey> zone9, const KeyboardLayout *keyboardLayout)
{
    if (!zone1 || !zone9 || zone1->carbonModifiers != zone9->carbonModifiers)
        return std::nullopt;
    return std::pair{zone1->displayString(keyboardLayout), zone9->displayString(keyboardLayout)};
}

// Without a usable range the first sentence points to Settings instead of naming chords. The
// sentence about cycling is decided separately, so it can appear with either opening and is left
// out when that action has no chord.
QString FirstRunTourView::detailForHotkeys(std::optional<Hotkey> zone1, std::optional<Hotkey> zone9,
    std::optional<Hotkey> cycleLayout, const KeyboardLayout *keyboardLayout)
{
    QString text;
    if (const auto range = moveToZoneChordRange(zone1, zone9, keyboardLayout)) {
        text = plain(L10n::text("Send the focused window to a zone with ")) + key(range->first)
            + plain(L10n::text(" through ")) + key(range->second)
            + plain(L10n::text(" (matches the zone numbers in the editor)."));
    } else {
        text = plain(L10n::text(
            "Use the Shortcuts tab in Settings to assign chords for moving the focused window between zones."));
    }
    if (cycleLayout)
        text += plain(L10n::text(" Cycle a display’s layout with ")) + key(cycleLayout->displayString(keyboardLayout))
            + QStringLiteral(".");
    text += plain(L10n::text(" Customize every chord in Settings, Shortcuts."));
    return text;
}
