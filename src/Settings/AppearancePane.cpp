/*
 * Builds the settings page for the theme, accent colour, overlay, spacing and motion, and ties its
 * controls to the preferences. Controls pass new values to a setter and listen to the matching
 * change signal, so there is no save step and a change made elsewhere shows here too. The accent
 * row depends on four preferences, so followAccent updates it as a whole, and makeAccentRow must
 * have run before it. Each spacing row joins a slider and a text field on one preference, with
 * typed text going through commitSpacing.
 */
#include "Settings/AppearancePane.h"

#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Settings/AccentPalette.h"
#include "Settings/AccentSwatch.h"
#include "Settings/AppearanceMode.h"
#include "Settings/DSFormRow.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DSPill.h"
#include "Settings/DSSegmented.h"
#include "Settings/DSSlider.h"
#include "Settings/DSToggle.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"
#include "Settings/PaneBindings.h"
#include "Settings/PaneCard.h"
#include "Settings/Preferences.h"
#include "Settings/SettingAnchor.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One range serves the ends of both spacing sliders and the clamp on typed values, so the field
// cannot store a number the slider is unable to reach.
constexpr Preferences::Range spacing = Preferences::spacingRange;

// The free colour choice: a dot in the current custom accent.
class ColorButton : public QToolButton
{
public:
    // Holds a reference and reads the colour at each paint. The preferences must therefore outlive
    // the button, and a new colour needs an update(), which followAccent requests.
    explicit ColorButton(Preferences &preferences)
        : m_preferences(preferences)
    {
        setFixedSize(36, 36);
        // A tool button takes focus by Tab alone by default; this adds focus by click.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        const QString help = L10n::text("Choose a custom accent color");
        setAccessibleName(help);
        setToolTip(PlainText::toolTip(help));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The wheel spans 5 to 31 in the 36-pixel square, which leaves 5 pixels on each side for
        // the focus ring.
        const QRectF ring(5, 5, 26, 26);
        QConicalGradient wheel(ring.center(), 90);
        // Six hues need seven stops, at 0, 1/6 and so on up to 1. Red stands at both ends so that
        // the circle closes without a seam. The loop's count and the divisor must change along
        // with this list.
        const QColor hues[] = {Qt::red, Qt::magenta, Qt::blue, Qt::cyan, Qt::green, Qt::yellow, Qt::red};
        for (int i = 0; i < 7; ++i)
            wheel.setColorAt(i / 6.0, hues[i]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wheel);
        painter.drawEllipse(ring);
        // The dot is 26 - 10 = 16 pixels wide, so a 5-pixel rim of the wheel stays visible around
        // it.
        painter.setBrush(m_preferences.customAccent());
        painter.drawEllipse(ring.adjusted(5, 5, -5, -5));
        DSFocusRing::paint(painter, ring, DS::Shape::capsule(), *this);
    }

private:
    Preferences &m_preferences;
};

} // namespace

AppearancePane::AppearancePane(Preferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    using namespace PaneBindings;
    QVBoxLayout *cards = PaneCard::pageColumn(this);

    auto *appearance = new PaneCard(Symbol::CircleLefthalfFilled, L10n::text("Appearance"));
    QStringList themes;
    for (AppearanceMode mode : allAppearanceModes)
        themes << title(mode);
    auto *theme = new DSSegmented(themes);
    theme->setObjectName(QStringLiteral("theme"));
    theme->setFixedWidth(280);
    // The segment index is the mode's position in allAppearanceModes, the order in which the
    // titles were added: dark is at 2. The same function sets the first state and follows later
    // changes.
    auto showTheme = [this, theme] {
        theme->setCurrentIndex(
            int(std::find(allAppearanceModes.begin(), allAppearanceModes.end(), m_preferences.appearance())
                - allAppearanceModes.begin()));
    };
    showTheme();
    // Reverses showTheme's lookup through the same array, so segment 1 gives light. Titles in any
    // other order would store the wrong mode.
    connect(theme, &DSSegmented::activated, this,
        [this](int index) { m_preferences.setAppearance(allAppearanceModes.at(size_t(index))); });
    connect(&preferences, &Preferences::appearanceChanged, theme, showTheme);
    appearance->addRow(new DSFormRow(L10n::text("Theme"), std::nullopt, theme), QStringLiteral("theme"));

    const QString accentTitle = L10n::text("Custom accent color");
    appearance->addRow(new DSFormRow(accentTitle, std::nullopt,
                           toggle(preferences, &Preferences::useCustomAccent, &Preferences::setUseCustomAccent,
                               &Preferences::useCustomAccentChanged, accentTitle)),
        QStringLiteral("accent"));
    // Kept in a member so that followAccent can hide it together with the row below; otherwise a
    // line with nothing under it would remain.
    m_accentRule = new DSHairline;
    appearance->contentLayout()->addWidget(m_accentRule);
    m_accentRow = makeAccentRow();
    appearance->contentLayout()->addWidget(m_accentRow);
    cards->addWidget(appearance);

    auto *overlay = new PaneCard(Symbol::RectangleInsetFilled, L10n::text("Overlay"));
    const QString numbers = L10n::text("Show zone numbers");
    overlay->addRow(new DSFormRow(numbers, std::nullopt,
                        toggle(preferences, &Preferences::showZoneNumbers, &Preferences::setShowZoneNumbers,
                            &Preferences::showZoneNumbersChanged, numbers)),
        QStringLiteral("zoneNumbers"));
    // The slider and the percentage beside it read the same getter and follow the same signal, so
    // the number keeps up with the slider without a link between the two.
    const QString opacity = L10n::text("Opacity");
    overlay->addRow(
        new DSFormRow(opacity, std::nullopt,
            PaneCard::controlBox({slider(preferences, &Preferences::overlayOpacity, &Preferences::setOverlayOpacity,
                                      &Preferences::overlayOpacityChanged, Preferences::overlayOpacityRange.lowest,
                                      Preferences::overlayOpacityRange.highest, opacity),
                PaneCard::pillBox(pill(preferences, &Preferences::overlayOpacity, &Preferences::overlayOpacityChanged,
                    &PaneBindings::percent))})),
        QStringLiteral("overlayOpacity"));
    cards->addWidget(overlay);

    // This local card hides the file's spacing range for the rest of the constructor; spacingRow
    // and commitSpacing still see the range.
    auto *spacing = new PaneCard(Symbol::SquareSplit2x2Fill, L10n::text("Spacing"));
    spacing->addRow(spacingRow(L10n::text("Zone gap"), &Preferences::zoneGap, &Preferences::setZoneGap,
                        &Preferences::zoneGapChanged, QStringLiteral("zoneGapField")),
        QStringLiteral("zoneGap"));
    spacing->addRow(spacingRow(L10n::text("Screen margin"), &Preferences::screenMargin, &Preferences::setScreenMargin,
                        &Preferences::screenMarginChanged, QStringLiteral("screenMarginField")),
        QStringLiteral("screenMargin"));
    cards->addWidget(spacing);

    auto *motion = new PaneCard(Symbol::WandAndStars, L10n::text("Motion & Focus"));
    const QString animate = L10n::text("Animate snaps");
    motion->addRow(new DSFormRow(animate, L10n::text("Turns off automatically when the desktop turns animations off."),
                       toggle(preferences, &Preferences::animateSnaps, &Preferences::setAnimateSnaps,
                           &Preferences::animateSnapsChanged, animate)),
        QStringLiteral("animateSnaps"));
    const QString dim = L10n::text("Focus Mode dimming");
    motion->addRow(
        new DSFormRow(dim, L10n::text("Toggle Focus Mode with its shortcut or from the tray menu."),
            PaneCard::controlBox({slider(preferences, &Preferences::focusDimOpacity, &Preferences::setFocusDimOpacity,
                                      &Preferences::focusDimOpacityChanged, Preferences::focusDimOpacityRange.lowest,
                                      Preferences::focusDimOpacityRange.highest, dim),
                PaneCard::pillBox(pill(preferences, &Preferences::focusDimOpacity, &Preferences::focusDimOpacityChanged,
                    &PaneBindings::percent))})),
        QStringLiteral("focusDim"));
    cards->addWidget(motion);
    // Takes the spare height, so the cards stay at the top of a tall window.
    cards->addStretch(1);

    // Connected last, when the line, the row and the swatches exist, since followAccent uses them
    // unchecked. The call after the loop sets the first state, which no signal announces.
    for (auto signal : {&Preferences::useCustomAccentChanged, &Preferences::customAccentRedChanged,
             &Preferences::customAccentGreenChanged, &Preferences::customAccentBlueChanged})
        connect(&preferences, signal, this, &AppearancePane::followAccent);
    followAccent();
}

QWidget *AppearancePane::makeAccentRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("accentRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(10);
    for (const AccentPreset &preset : AccentPalette::presets()) {
        auto *swatch = new AccentSwatch(preset.color(), preset.name);
        // The preset is captured by copy, so a later click does not depend on the loop's reference
        // or the lifetime of the palette's list.
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] {
            // The channels are stored one after another, so between these calls the accent can be
            // a mix of the old and new colours. followAccent listens to all three and settles on
            // the last change.
            m_preferences.setCustomAccentRed(preset.red);
            m_preferences.setCustomAccentGreen(preset.green);
            m_preferences.setCustomAccentBlue(preset.blue);
        });
        // Swatches are kept in palette order because followAccent compares their positions with
        // the index found in the palette.
        m_swatches.append(swatch);
        layout->addWidget(swatch);
    }
    layout->addSpacing(8);
    layout->addStretch(1);
    auto *choose = new ColorButton(m_preferences);
    // followAccent finds the button by this name, so the two strings must match.
    choose->setObjectName(QStringLiteral("chooseAccent"));
    connect(choose, &QToolButton::clicked, this, [this] {
        // Runs a dialog and waits for it. Cancelling returns an invalid colour, and the check
        // below then leaves the accent as it was.
        const QColor picked = QColorDialog::getColor(m_preferences.customAccent(), this,
            L10n::text("Choose a custom accent color"), QColorDialog::DontUseNativeDialog);
        if (picked.isValid())
            m_preferences.setCustomAccent(picked);
    });
    layout->addWidget(choose);
    return row;
}

// Hides the accent row without changing the stored colour, so turning the custom accent on again
// brings back the earlier choice.
void AppearancePane::followAccent()
{
    const bool on = m_preferences.useCustomAccent();
    m_accentRule->setVisible(on);
    m_accentRow->setVisible(on);
    // No value means the colour is not a preset. It equals no index, so every swatch is
    // deselected; a match at 2 selects the third alone.
    const std::optional<int> current = AccentPalette::indexMatching(
        m_preferences.customAccentRed(), m_preferences.customAccentGreen(), m_preferences.customAccentBlue());
    for (int i = 0; i < m_swatches.size(); ++i)
        m_swatches.at(i)->setSelected(current == i);
    if (auto *choose = m_accentRow->findChild<QWidget *>(QStringLiteral("chooseAccent")))
        choose->update();
}

// Returns false and leaves the preference untouched when the text is not a finite number.
// Otherwise the value is brought into the range and stored unrounded: where the comma is the
// decimal sign, "12,4" is read as 12.4.
bool AppearancePane::commitSpacing(
    Preferences &preferences, void (Preferences::*set)(double), const QString &entry, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(entry.trimmed(), &ok);
    // The locale also reads "nan" and "inf"; a gap that is not a number would break every frame.
    if (!ok || !std::isfinite(value))
        return false;
    (preferences.*set)(std::clamp(value, spacing.lowest, spacing.highest));
    return true;
}

// The getter, setter and signal must belong to the same preference; the slider and the field have
// no direct link and meet through it.
QWidget *AppearancePane::spacingRow(const QString &rowTitle, double (Preferences::*get)() const,
    void (Preferences::*set)(double), void (Preferences::*changed)(), const QString &objectName)
{
    DSSlider *slider
        = PaneBindings::slider(m_preferences, get, set, changed, spacing.lowest, spacing.highest, rowTitle);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setAccessibleName(rowTitle);
    field->setFixedWidth(52);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(DS::body());
    // Shows whole pixels, so a stored 12.4 appears as 12. A value that is not finite appears as a
    // dash.
    auto show = [this, field, get] {
        const double value = (m_preferences.*get)();
        field->setText(std::isfinite(value) ? QLocale().toString(value, 'f', 0) : QStringLiteral("—"));
    };
    show();
    connect(&m_preferences, changed, field, show);
    // editingFinished comes on Return or when the field loses focus, so half-typed numbers are not
    // stored.
    connect(field, &QLineEdit::editingFinished, this, [this, field, set, show] {
        commitSpacing(m_preferences, set, field->text(), QLocale());
        // Needed even after a refused entry: no change signal comes then, and the field would keep
        // the bad text. It also replaces an out-of-range number with the one actually stored.
        show();
    });
    auto *unit = new DSLabel(L10n::text("px"), DS::helper(), DSLabel::Tone::Secondary);
    return new DSFormRow(rowTitle, std::nullopt, PaneCard::controlBox({slider, field, unit}));
}
