/*
 * Checks widgets as they are laid out and painted, so a test can assert on fit, colours,
 * accessible names and Tab order. The fault finders walk a root widget with its descendants and
 * return readable lines, an empty list meaning nothing was found. Some ask the widgets and their
 * style for sizes and names, others sample pixels of a grab, where widget coordinates have to be
 * scaled to image pixels. Font, palette and style all change the results, so they are set before
 * anything is measured. Several functions leave traces on the widget they are given: a palette, a
 * size, a shown window or a moved focus.
 */
#include "support/UiCheck.h"

#include "Settings/DesignStyle.h"
#include "Settings/DesignSystem.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QDir>
#include <QHash>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <optional>

namespace UiCheck {

namespace {

// Names a widget in a fault line by its class, object name and text: a QPushButton called "save"
// that reads "Save" becomes QPushButton#save "Save".
QString describe(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *combo = qobject_cast<const QComboBox *>(widget))
        text = combo->currentText();
    // A widget without text of its own, such as a button with only an icon, is told apart by its
    // accessible name.
    if (text.isEmpty())
        text = widget->accessibleName();
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    // Both values go into one arg() call, so a "%1" inside the widget's own text is not taken for
    // a placeholder.
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

bool isControl(const QWidget *widget)
{
    // A scroll bar is a QAbstractSlider too, so it has to be turned away before the slider test
    // below would accept it.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget);
}

// The line edit inside an editable combo box or spin box is part of that control.
bool isPartOfAnotherControl(const QWidget *widget)
{
    // Only the direct parent is looked at, which is where Qt puts the inner line edit.
    const QWidget *parent = widget->parentWidget();
    return parent && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent));
}

// The controls under `root`, itself included, that a user would meet as separate ones. Visibility
// is asked relative to `root`, so a page that is not on screen yet can be checked, while controls
// on its hidden parts are left out.
QList<QWidget *> visibleControls(QWidget *root)
{
    QList<QWidget *> controls;
    QList<QWidget *> candidates = root->findChildren<QWidget *>();
    // findChildren() gives descendants only, so a root that is itself a control would be missed
    // without this.
    candidates.prepend(root);
    for (QWidget *widget : candidates) {
        if (isControl(widget) && !isPartOfAnotherControl(widget) && (widget == root || widget->isVisibleTo(root)))
            controls.append(widget);
    }
    return controls;
}

// Average HSL lightness from 0 (black) to 1 (white).
double meanLightness(const QImage &image)
{
    // Smooth scaling blends neighbouring pixels, so at most 64 × 64 = 4096 of them stand for the
    // whole picture whatever its size. The proportions do not matter for an average.
    const QImage small
        = image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x)
            sum += QColor(small.pixel(x, y)).lightnessF();
    }
    return sum / (small.width() * small.height());
}

// Grabs the widget in one scheme. The palette and size come before show(), so the first layout and
// paint already use them; the widget stays shown, with this scheme, afterwards.
QImage shoot(QWidget *widget, const QSize &size, Appearance::Scheme scheme)
{
    applyScheme(widget, scheme);
    widget->resize(size);
    widget->show();
    // Layout, polish and the window's initial focus are settled by pending events, so they run
    // before the focus is looked up.
    QApplication::processEvents();
    // The resting look: no focus ring on whichever control the window gave the focus to.
    if (QWidget *focused = widget->focusWidget())
        focused->clearFocus();
    // Lets the repaint without the focus ring happen before the grab.
    QApplication::processEvents();
    return widget->grab().toImage();
}

} // namespace

// Gives every test the same text metrics, on which the size checks depend.
void pinFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not change with the screen's DPI.
    font.setPixelSize(13);
    // The hint steers Qt to another sans serif font when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

// Puts the scheme on this widget; children without a palette of their own inherit it.
void applyScheme(QWidget *widget, Appearance::Scheme scheme)
{
    widget->setPalette(Appearance::palette(scheme));
    // A child widget does not paint its background by default, so its parent's would show through
    // in place of the scheme's.
    widget->setAutoFillBackground(true);
}

// Holds the program's style for as long as the object lives, then puts the earlier one back.
AppStyle::AppStyle()
{
    // The name is noted only when another style is active. An AppStyle made inside another one
    // finds DesignStyle in place, keeps m_previous empty, and so leaves the style alone when it
    // ends.
    if (!qobject_cast<DesignStyle *>(QApplication::style()))
        m_previous = QApplication::style()->name();
    DesignStyle::install();
}

AppStyle::~AppStyle()
{
    // Qt builds a new style from the name, since setStyle() deletes the application's old style
    // object and a kept pointer to it would dangle.
    if (!m_previous.isEmpty())
        QApplication::setStyle(m_previous);
}

// Average grey value from 0 to 255, unlike meanLightness(), which runs from 0 to 1.
double meanLuminance(const QImage &image)
{
    double sum = 0;
    qint64 n = 0;
    // One pixel in sixteen is read: an 8 × 8 image gives four samples, at 0 and 4 in each
    // direction.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4, ++n)
            sum += qGray(image.pixel(x, y));
    }
    // An empty image has no samples and counts as black instead of dividing by zero.
    return n > 0 ? sum / double(n) : 0;
}

// `box` is in image pixels, so a caller with widget coordinates scales them by the device pixel
// ratio first.
double inkContrast(const QImage &image, const QRect &box)
{
    return readText(image, box).ratio;
}

QString shotsFolder()
{
    // The build defines this macro, and it has to be a string literal for QStringLiteral to accept
    // it.
    return QStringLiteral(PANELOOM_UI_SHOTS_DIR);
}

// Saves the widget in both schemes and returns the images. Its checks are EXPECTs, so a failure
// marks the test but the images still reach the caller for further checks.
Shots screenshot(QWidget *widget, const QSize &size, const QString &name)
{
    QDir().mkpath(shotsFolder());
    Shots shots;
    shots.light = shoot(widget, size, Appearance::Scheme::Light);
    // Taken second, so the widget keeps the dark palette after the call.
    shots.dark = shoot(widget, size, Appearance::Scheme::Dark);
    const qreal ratio = widget->devicePixelRatioF();
    // A grab is in device pixels: 400 × 300 at a ratio of 2 must give 800 × 600. A widget whose
    // minimum size is larger than asked fails here.
    EXPECT_EQ(shots.light.size(), size * ratio) << name.toStdString() << ": the view did not take the size";
    // Only the order is compared, which is enough to notice a view that ignores the palette and
    // looks the same twice.
    EXPECT_LT(meanLightness(shots.dark), meanLightness(shots.light))
        << name.toStdString() << ": the dark look is not darker";
    const QString base = shotsFolder() + QLatin1Char('/') + name;
    EXPECT_TRUE(shots.light.save(base + QStringLiteral("-light.png")));
    EXPECT_TRUE(shots.dark.save(base + QStringLiteral("-dark.png")));
    return shots;
}

// Compares the room each text has with the room it needs at the current size and font, so the
// layout must have run before the call.
QStringList clippedTexts(QWidget *root)
{
    QStringList faults;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            // The label's frame and margin are not room for text: contents of 100 × 20 with a
            // margin of 4 leave 92 × 12.
            const QRect room
                = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            const QFontMetrics metrics(label->font());
            if (label->wordWrap()) {
                // Wrapped text adapts to the width, so only the height can run short.
                // heightForWidth() includes the margins, hence the comparison with the label's
                // full height.
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    faults << QStringLiteral("%1 needs %2 px of height, has %3")
                                  .arg(describe(label))
                                  .arg(needed)
                                  .arg(label->height());
                continue;
            }
            // Without the single-line flag, line breaks in the text count: the width is that of
            // the longest line and the height that of all lines.
            const QSize needed = metrics.size(0, label->text());
            if (needed.width() > room.width() || needed.height() > room.height()) {
                faults << QStringLiteral("%1 needs %2×%3, has %4×%5")
                              .arg(describe(label))
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(room.width())
                              .arg(room.height());
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (combo->currentText().isEmpty())
                continue;
            // initFrom() copies only general widget state such as rectangle, font and palette.
            // Whether the box is editable is set by hand, as the style may place the text field
            // differently for it.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field
                = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
            if (needed > field.width())
                faults << QStringLiteral("%1 needs %2 px, has %3").arg(describe(combo)).arg(needed).arg(field.width());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->text().isEmpty())
                continue;
            // The size hint includes the style's padding and the icon, so a button squeezed below
            // it is reported even where the letters alone would still fit.
            const QSize needed = button->sizeHint();
            if (needed.width() > button->width() || needed.height() > button->height()) {
                faults << QStringLiteral("%1 needs %2×%3, has %4×%5")
                              .arg(describe(button))
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(button->width())
                              .arg(button->height());
            }
        } else if (widget->inherits("DSPill")) {
            // The pill is recognised by class name through inherits(), which needs no header for
            // its type.
            const QSize needed = widget->sizeHint();
            if (needed.width() > widget->width() || needed.height() > widget->height())
                faults << QStringLiteral("%1 needs %2 px, has %3")
                              .arg(describe(widget))
                              .arg(needed.width())
                              .arg(widget->width());
        }
    }
    return faults;
}

// Asks the accessibility interface, the same source a screen reader uses, so names Qt derives from
// a button's text or a label's buddy count as well.
QStringList unnamedControls(QWidget *root)
{
    QStringList faults;
    for (QWidget *control : visibleControls(root)) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
            const QString name = iface ? iface->text(QAccessible::Name).trimmed() : QString();
            // A name equal to the current choice tells the value but not what is being chosen: a
            // box showing "Left" and named "Left" is a fault, one named "Position" is not.
            if (name.isEmpty() || name == combo->currentText())
                faults << describe(combo) + QStringLiteral(" has no label naming it");
            continue;
        }
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        // A control with no accessibility interface at all is a fault too, and the null test keeps
        // it from being asked for a name.
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << describe(control) + QStringLiteral(" has no accessible name");
    }
    return faults;
}

// Presses Tab through the window as a user would and reports the enabled controls under `root`
// that never got the focus. The window is shown and activated, and the focus stays where the walk
// ended.
QStringList unreachableByTab(QWidget *root)
{
    QWidget *window = root->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Without an active window QApplication::focusWidget() is null and every control would look
    // unreachable, so this ends with a single fault that names the real cause.
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("the window could not be made active")};

    QSet<QWidget *> reached;
    QWidget *first = nullptr;
    // The focus chain is a ring through the window, so coming back to the window means no widget
    // takes Tab. Starting at the first one that does makes the walk independent of where the focus
    // was.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            first = w;
            break;
        }
    }
    if (first) {
        first->setFocus(Qt::TabFocusReason);
        // The walk ends when the focus is lost or returns to a widget already seen: with stops A,
        // B and C, the third press leads back to A. A widget that keeps Tab for itself ends it as
        // well, and the count is only an upper bound.
        for (int presses = 0; presses < 2000; ++presses) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || reached.contains(focused))
                break;
            reached.insert(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }

    auto isReached = [&](QWidget *control) {
        // A control with a focus proxy passes the focus on, so the proxy is what turns up among
        // the reached widgets.
        if (reached.contains(control) || (control->focusProxy() && reached.contains(control->focusProxy())))
            return true;
        auto *button = qobject_cast<QAbstractButton *>(control);
        // Tab enters a group of exclusive buttons at one of them and the arrow keys move on from
        // there. An unchecked button therefore counts as reached through a sibling, while the
        // checked one must be reached itself.
        if (button && button->autoExclusive() && button->isCheckable() && !button->isChecked()) {
            // Qt groups auto-exclusive buttons by their parent, so only direct children of the
            // same parent belong together.
            const QList<QAbstractButton *> group
                = button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
            for (QAbstractButton *other : group) {
                if (other->autoExclusive() && reached.contains(other))
                    return true;
            }
        }
        return false;
    };

    QStringList faults;
    for (QWidget *control : visibleControls(root)) {
        // Tab skips disabled controls, so they are not expected among the reached ones.
        if (control->isEnabled() && !isReached(control))
            faults << describe(control) + QStringLiteral(" is not reached by Tab");
    }
    return faults;
}

QStringList richTextLabels(QWidget *root)
{
    QStringList faults;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // Qt's default format, AutoText, guesses from the content, so a label that never chose
        // plain text is reported even if its present text holds no tags.
        if (label->isVisibleTo(root) && !label->text().isEmpty() && label->textFormat() != Qt::PlainText)
            faults << describe(label) + QStringLiteral(" may read its text as markup");
    }
    return faults;
}

namespace {

// Close enough for antialiasing and rounding, far from any other look.
bool near(const QColor &a, const QColor &b)
{
    // The differences of the three channels are added up: 3 in each gives 9 and passes, 10 in one
    // channel alone fails.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 9;
}

QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

// Samples single pixels of controls the application's style should have drawn and compares them
// with the colours DesignStyle gives for the widget's own palette. A mismatch shows that something
// else drew the control.
QStringList defaultDrawnControls(QWidget *root)
{
    QStringList faults;
    const QImage shot = root->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The colour `widget` shows at `at`, when that place is on screen.
    const auto read = [&](const QWidget *widget, const QPoint &at) -> std::optional<QColor> {
        // Parts scrolled away or covered by a child are not this widget's pixels, so nothing is
        // read there.
        if (!widget->visibleRegion().contains(at))
            return std::nullopt;
        // Positions are logical and the image is in device pixels: (10, 20) in `root` is read at
        // (20, 40) when the ratio is 2.
        const QPoint place = widget->mapTo(root, at) * ratio;
        if (!shot.rect().contains(place))
            return std::nullopt;
        return QColor(shot.pixel(place));
    };
    const auto expect = [&](const QWidget *widget, const QPoint &at, const QColor &wanted, const char *what) {
        const std::optional<QColor> found = read(widget, at);
        // A place that could not be read is passed over, so a control out of view yields no fault.
        if (found && !near(*found, wanted)) {
            faults << QStringLiteral("%1: %2 at (%3, %4) is %5, not %6")
                          .arg(describe(widget), QString::fromLatin1(what))
                          .arg(at.x())
                          .arg(at.y())
                          .arg(hex(*found), hex(wanted));
        }
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        const QPalette &p = widget->palette();
        const int middle = widget->height() / 2;
        // Only widgets the style draws: a class of the program's own paints itself.
        const QMetaObject *kind = widget->metaObject();
        // Comparing meta-objects accepts exactly this class, where a qobject_cast would also let
        // subclasses through.
        if (kind == &QPushButton::staticMetaObject) {
            auto *button = static_cast<QPushButton *>(widget);
            // Flat, pressed and checked buttons are left out, as the plain fill is expected only
            // of a button at rest.
            if (!button->isFlat() && !button->isDown() && !button->isChecked())
                expect(widget, QPoint(3, middle), DesignStyle::buttonFill(p), "fill");
        } else if (kind == &QComboBox::staticMetaObject) {
            if (!static_cast<QComboBox *>(widget)->isEditable())
                expect(widget, QPoint(3, middle), DesignStyle::buttonFill(p), "fill");
        } else if (kind == &QCheckBox::staticMetaObject) {
            auto *box = static_cast<QCheckBox *>(widget);
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            // The sample lies a little inside the indicator's corner, past its border, and the
            // wanted colour follows the check state.
            expect(widget, indicator.topLeft() + QPoint(4, 4),
                box->isChecked() ? DS::accent(p) : DesignStyle::buttonFill(p), "box");
        } else if (kind == &QLineEdit::staticMetaObject) {
            auto *edit = static_cast<QLineEdit *>(widget);
            // The field inside a combo box or spin box is judged with that control, not by itself.
            if (edit->hasFrame() && !isPartOfAnotherControl(edit))
                expect(widget, QPoint(3, middle), DesignStyle::fieldFill(p), "fill");
        } else if (qobject_cast<QAbstractSpinBox *>(widget)) {
            // Spin boxes are matched by cast because the concrete classes, such as QSpinBox,
            // derive from this base; subclasses are included here.
            expect(widget, QPoint(3, middle), DesignStyle::fieldFill(p), "fill");
        } else if (kind == &QToolButton::staticMetaObject) {
            auto *button = static_cast<QToolButton *>(widget);
            // Only the checked state has a fill to compare; an unchecked tool button is not
            // sampled.
            if (button->isChecked() && !button->isDown())
                expect(widget, QPoint(3, middle), DesignStyle::selectedFill(p), "selected fill");
        } else if (kind == &QGroupBox::staticMetaObject) {
            // No box around the group: its left edge shows what is inside it.
            if (const std::optional<QColor> inside = read(widget, QPoint(6, middle)))
                expect(widget, QPoint(1, middle), *inside, "edge");
        } else if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
            // No arrow buttons and no groove of its own: the end of the bar shows the same ground
            // as the free part of the track, and in the dark look that ground is dark.
            if (bar->orientation() != Qt::Vertical || bar->maximum() <= bar->minimum()
                || bar->value() != bar->minimum())
                continue;
            // Two places on one bar are compared, 3 and 24 pixels above its lower end: y = 197 and
            // y = 176 on a bar 200 high. With the value at the minimum the handle is at the top,
            // away from both.
            const QPoint end(bar->width() / 2, bar->height() - 3);
            const QPoint track(bar->width() / 2, bar->height() - 24);
            // The free part of the track is read below the handle; a page barely longer than its
            // window leaves none there.
            QStyleOptionSlider option;
            // initFrom() knows nothing of sliders. Without the range, position and page step
            // filled in, the style would place the handle for default values and not for this bar.
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.pageStep = bar->pageStep();
            option.singleStep = bar->singleStep();
            const QRect handle
                = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            if (handle.bottom() >= track.y())
                continue;
            const std::optional<QColor> ground = read(widget, track);
            if (!ground)
                continue;
            expect(widget, end, *ground, "end");
            // The comparison above passes when both places are equally light, so a light track in
            // a dark palette needs this test of its own.
            if (DS::isDark(p) && ground->lightnessF() > 0.4)
                faults << QStringLiteral("%1: a light track (%2) in the dark look").arg(describe(widget), hex(*ground));
        }
    }
    return faults;
}

// Finds background and text colour without knowing either: the most frequent colour is the ground,
// and the one with the most contrast against it is the ink. Antialiased edges are blends of the
// two, so they do not win over the full ink colour.
TextReading readText(const QImage &shot, const QRect &place)
{
    QHash<QRgb, int> counts;
    const QRect inside = place & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Alpha is forced to opaque so that one colour is not counted under several keys.
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000];
    }
    TextReading reading;
    // A place outside the image has no pixels, and the caller gets the reading's default values.
    if (counts.isEmpty())
        return reading;
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    reading.ground = QColor(ground);
    reading.ink = reading.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = DS::contrast(QColor(it.key()), reading.ground);
        if (ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.ink = QColor(it.key());
        }
    }
    return reading;
}

// `shot` has to be a grab of `root` in its present state, since positions come from the live
// widgets and colours from the image.
QStringList lowContrastTexts(QWidget *root, const QImage &shot)
{
    QStringList faults;
    const qreal ratio = shot.devicePixelRatio();
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        QRect place; // in the widget's coordinates
        // Disabled widgets are held to the quiet limit, as placeholder texts are further down.
        double minimum = widget->isEnabled() ? DS::textContrast : DS::quietContrast;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            place = label->contentsRect();
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            if (box->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            // Only the part beside the indicator is read; the box and its tick would otherwise be
            // taken for ink.
            place = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->text().isEmpty())
                continue;
            place = button->rect();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (combo->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            place = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // A line edit is read only while it shows its placeholder; typed text is not measured
            // here.
            if (!edit->text().isEmpty() || edit->placeholderText().isEmpty())
                continue;
            // The inset keeps the field's frame out of the reading, where a strong border could
            // pass for the ink and hide a faint text.
            place = edit->rect().adjusted(2, 2, -2, -2);
            minimum = DS::quietContrast;
        } else if (widget->inherits("DSPill")) {
            place = widget->rect().adjusted(4, 2, -4, -2);
        } else {
            continue;
        }
        // Clipped to what is on screen, because the image shows other widgets or nothing where
        // this one is cut off.
        const QRect visible = widget->visibleRegion().boundingRect() & place;
        if (visible.isEmpty())
            continue;
        const QRect onShot(widget->mapTo(root, visible.topLeft()) * ratio, visible.size() * ratio);
        const TextReading reading = readText(shot, onShot);
        // The allowance matches the two decimals of the message: against a limit of 4.5, a ratio
        // of 4.496 passes, so no fault reads "4.50:1, under 4.5:1".
        if (reading.ratio + 0.005 < minimum) {
            faults << QStringLiteral("%1: %2 on %3 is %4:1, under %5:1")
                          .arg(describe(widget), reading.ink.name(), reading.ground.name())
                          .arg(reading.ratio, 0, 'f', 2)
                          .arg(minimum, 0, 'f', 1);
        }
    }
    return faults;
}

// Joins the checks that need neither a screenshot nor the program's style. The two that judge
// colours are called separately, and the Tab walk among these shows the window and moves the
// focus.
QStringList allFaults(QWidget *root)
{
    return clippedTexts(root) + unnamedControls(root) + richTextLabels(root) + unreachableByTab(root);
}

} // namespace UiCheck
