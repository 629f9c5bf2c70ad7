#pragma once

#include "App/Appearance.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Checks every widget test runs on its views: screenshots in both looks, and the faults a user
// would meet (cut-off text, controls a screen reader cannot name or the keyboard cannot reach,
// labels that would read user content as markup). The finders answer one line per fault.
namespace UiCheck {

// The application font every widget test runs with, so sizes and screenshots do not depend on
// the machine's fonts: DejaVu Sans, 13 px.
void pinFont();

// Gives `widget` (and everything in it) the palette of `scheme`.
void applyScheme(QWidget *widget, Appearance::Scheme scheme);

// The program's own style (the design style, installed as the program installs it) while it
// lives; the style the tests otherwise run with comes back afterwards. Nested ones leave the
// outermost to restore it.
class AppStyle
{
public:
    AppStyle();
    ~AppStyle();
    AppStyle(const AppStyle &) = delete;
    AppStyle &operator=(const AppStyle &) = delete;

private:
    QString m_previous;
};

struct Shots
{
    QImage light;
    QImage dark;
};

// Shows `widget` at `size` in the light and then the dark look and writes
// <build>/ui-shots/<name>-light.png and -dark.png. Fails the running test when the widget does not
// take that size or when the dark shot is not darker than the light one.
Shots screenshot(QWidget *widget, const QSize &size, const QString &name);

// The mean grey level (0 to 255) of every fourth pixel of every fourth row: how light a shot
// reads, to compare the two looks or two states of a view.
double meanLuminance(const QImage &image);

// How well the ink within `box` of `image` reads: the contrast ratio (WCAG 2) of the box's
// commonest colour, its ground, against the colour that stands out from it most.
double inkContrast(const QImage &image, const QRect &box);

// The folder the screenshots go to.
QString shotsFolder();

// Visible texts that do not fit the room their widget has (labels, buttons, combo boxes, pills).
QStringList clippedTexts(QWidget *root);

// Visible controls without an accessible name. A combo box needs a label that names it (a buddy)
// or a name of its own, other than its current value.
QStringList unnamedControls(QWidget *root);

// Visible, enabled controls that pressing Tab from the first one never reaches. An unchecked
// button of an exclusive group counts as reached when its group was (arrow keys move within it).
// Shows the window and gives it the focus.
QStringList unreachableByTab(QWidget *root);

// Visible labels that would read their text as markup.
QStringList richTextLabels(QWidget *root);

// Visible controls drawn in the toolkit's own look where the design style draws them (push
// buttons, combo boxes, check boxes, text and number fields, selected tool buttons, group boxes,
// scroll bars): each is read back from a fresh rendering of `root` at the places the design style
// fills, and compared with the design system's colours for the control's palette.
QStringList defaultDrawnControls(QWidget *root);

// How a text in `place` of `shot` stands out: the strongest pixel there against the most common one
// (its ground), as a contrast ratio.
struct TextReading
{
    QColor ink;
    QColor ground;
    double ratio = 1;
};
TextReading readText(const QImage &shot, const QRect &place);

// Visible texts of `root` that do not stand out from the ground they are drawn on, read from the
// pixels of `shot` (a picture of `root` as shown): the strongest pixel of the text's place against
// the most common colour there. Text must reach 4.5:1; disabled text and a field's placeholder
// 3:1. Labels, buttons (a check box's words, a custom button's whole face), combo boxes, empty
// fields' placeholders and pills are read. One line per fault, with the colours found.
QStringList lowContrastTexts(QWidget *root, const QImage &shot);

// All four finders at once, for a test's single check.
QStringList allFaults(QWidget *root);

} // namespace UiCheck
