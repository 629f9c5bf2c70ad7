/*
 * Checks the tour window from two sides: the rich text that its static functions build for the
 * drag and hotkey tips, and the behaviour of a shown window. The text tests pass the settings
 * straight in and compare the result with its markup removed, so they need no window. The window
 * tests pin the font first, build the tour over a ViewStores and show it, and then press its
 * button, look for clipped or unnamed controls, or measure contrast in screenshots.
 */
#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Permissions/FirstRunTourView.h"
#include "Platform/KeyboardLayout.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

// Digits on their usual keys, and two keys whose text is markup.
class TourKeyboard : public KeyboardLayout
{
public:
    // The hotkey tip is rich text, so the key texts "<" and "&" have to be escaped on their way
    // into it; a raw "<" could be read as the start of a tag and swallow what follows.
    std::optional<QString> keyText(std::uint32_t code) const override
    {
        switch (code) {
        case 18:
            return QStringLiteral("1");
        case 25:
            return QStringLiteral("9");
        case 43:
            return QStringLiteral("<");
        case 44:
            return QStringLiteral("&");
        }
        return std::nullopt;
    }
    std::optional<std::uint32_t> macKeyCode(std::uint32_t) const override { return std::nullopt; }
};

// Parses the text as HTML and gives back what a reader sees, with tags dropped and entities
// decoded. The expectations therefore don't depend on which tags the tips use.
QString plainText(const QString &richText)
{
    return QTextDocumentFragment::fromHtml(richText).toPlainText();
}

// Both masks together, which the tip spells "Ctrl+Alt+": key code 18 with this mask reads
// "Ctrl+Alt+1".
constexpr std::uint32_t controlOption = Hotkey::controlMask | Hotkey::optionMask;

} // namespace

TEST(FirstRunTourView, DragSnapDetail)
{
    const QString first = " while dragging a window to reveal the zone overlay; release to snap into the highlighted "
                          "zone.";
    struct Case
    {
        SnapModifier snap;
        SnapModifier span;
        QString text;
    };
    // Two sentences are optional, each tied to one modifier: span none drops the "Add ..."
    // sentence, and snap none drops the hint about window managers. The option modifier is shown
    // as Alt and command as Super.
    const QList<Case> cases = {
        {SnapModifier::shift, SnapModifier::control,
            "Hold Shift" + first + " Add Control to span multiple zones in one snap."
                + " If your window manager doesn't move a window dragged with Shift held, press it after the drag "
                  "starts."},
        {SnapModifier::option, SnapModifier::none,
            "Hold Alt" + first
                + " If your window manager doesn't move a window dragged with Alt held, press it after the drag "
                  "starts."},
        {SnapModifier::none, SnapModifier::command,
            "Hold None" + first + " Add Super to span multiple zones in one snap."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plainText(FirstRunTourView::detailForDragSnap(c.snap, c.span)), c.text);
}

TEST(FirstRunTourView, HotkeysDetail)
{
    const TourKeyboard keyboard;

    const QString range = "Send the focused window to a zone with Ctrl+Alt+1 through Ctrl+Alt+9 (matches the zone "
                          "numbers in the editor).";
    const QString shortcutsTab
        = "Use the Shortcuts tab in Settings to assign chords for moving the focused window between zones.";
    const QString customize = " Customize every chord in Settings, Shortcuts.";
    const Hotkey zone1(18, controlOption);
    const Hotkey zone9(25, controlOption);
    struct Case
    {
        const char *name;
        std::optional<Hotkey> zone1;
        std::optional<Hotkey> zone9;
        std::optional<Hotkey> cycle;
        QString text;
    };
    // The range sentence needs zone 1 and zone 9 both bound with equal modifiers: 18 and 25 under
    // controlOption give "Ctrl+Alt+1 through Ctrl+Alt+9", while 25 under control alone falls back
    // to the Shortcuts tab sentence. The cycle sentence depends only on its own hotkey and can
    // follow either form.
    const QList<Case> cases = {
        {"same modifiers, with cycle", zone1, zone9, Hotkey(43, Hotkey::controlMask),
            range + " Cycle a display’s layout with Ctrl+<." + customize},
        {"different modifiers", zone1, Hotkey(25, Hotkey::controlMask), std::nullopt, shortcutsTab + customize},
        {"zone 1 unbound", std::nullopt, zone9, std::nullopt, shortcutsTab + customize},
        {"zone 9 unbound, & key", zone1, std::nullopt, Hotkey(44, Hotkey::commandMask),
            shortcutsTab + " Cycle a display’s layout with Super+&." + customize},
        {"key codes are not compared", zone1, Hotkey(43, controlOption), std::nullopt,
            "Send the focused window to a zone with Ctrl+Alt+1 through Ctrl+Alt+< (matches the zone numbers in "
            "the editor)."
                + customize},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plainText(FirstRunTourView::detailForHotkeys(c.zone1, c.zone9, c.cycle, &keyboard)), c.text) << c.name;
}

TEST(FirstRunTourView, GotItAndReturnDismissButClosingDoesNot)
{
    UiCheck::pinFont();
    ViewStores s;
    int dismissed = 0;
    // The callback holds a reference to the counter, so the counter is declared first and outlives
    // the tour.
    FirstRunTourView tour(s.preferences, s.hotkeys, nullptr, [&] { ++dismissed; });
    tour.show();
    EXPECT_EQ(tour.width(), 540);
    EXPECT_TRUE(tour.gotItButton()->isDefault());

    QTest::mouseClick(tour.gotItButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // The callback only counts, so the same tour can be dismissed again: the button brought the
    // count to 1, and Return sent to the window itself brings it to 2.
    QTest::keyClick(&tour, Qt::Key_Return);
    EXPECT_EQ(dismissed, 2);
    tour.close();
    EXPECT_EQ(dismissed, 2);

    // The window follows the settings it shows.
    s.preferences.setSpanModifier(SnapModifier::none);
    // The closed tour still exists as an object, so its label can be read. With span none the
    // detail has no sentence starting with "Add", as in the second case of DragSnapDetail.
    EXPECT_FALSE(plainText(tour.dragSnapDetail()->text()).contains("Add"));
}

TEST(FirstRunTourView, Screenshot)
{
    UiCheck::pinFont();
    ViewStores s;
    FirstRunTourView tour(s.preferences, s.hotkeys, nullptr, [] {});
    tour.show();
    const QSize size = tour.size();
    EXPECT_EQ(UiCheck::clippedTexts(&tour), QStringList());
    EXPECT_EQ(UiCheck::unnamedControls(&tour), QStringList());
    UiCheck::screenshot(&tour, size, QStringLiteral("tour-defaults"));
}

TEST(FirstRunTourView, EveryTextReadsInBothLooks)
{
    UiCheck::pinFont();
    // A named object, so that it lives until the end of the test; an unnamed temporary would be
    // gone before the tour is built.
    const UiCheck::AppStyle style;
    ViewStores s;
    FirstRunTourView tour(s.preferences, s.hotkeys, nullptr, [] {});
    tour.show();
    const UiCheck::Shots shots = UiCheck::screenshot(&tour, tour.size(), QStringLiteral("tour-contrast"));
    // The tips, the footnote under them and the button, measured from the pixels of each look.
    for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
        const QStringList faults = UiCheck::lowContrastTexts(&tour, shot);
        EXPECT_TRUE(faults.isEmpty()) << look << ":\n" << faults.join(u'\n').toStdString();
    }
}
