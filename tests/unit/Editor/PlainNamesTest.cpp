#include "EditorFixture.h"

#include "Editor/DisplayBindingChip.h"
#include "Editor/EditorGeometry.h"
#include "Editor/LayoutDetailHeader.h"
#include "Editor/QuickStartTile.h"
#include "Editor/TemplateButton.h"
#include "Localization/PlainText.h"
#include "Overlay/LayoutHUDView.h"
#include "Settings/DSButtonAccessible.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTextDocument>

#include <functional>

// A name is shown exactly as it was typed wherever it appears: tooltips, menu items, the
// accessibility tree, the layout HUD. Each place is read as the user meets it: a tooltip as the
// toolkit's tooltip renders it (markup when it looks like markup), a menu item as its menu draws
// it (without the "&" that marks a key) and with no key taken from the name.
namespace {

// What a tooltip with this text shows.
QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

QString accessibleName(QObject *object)
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(object);
    return view ? view->text(QAccessible::Name) : QStringLiteral("(no view)");
}

// What a menu item shows and is announced as; "(key …)" when its words give it a key.
QString shownMenuItem(QMenu &menu, qsizetype index)
{
    QAction *action = menu.actions().value(index);
    if (!action)
        return QStringLiteral("(no item)");
    if (const QKeySequence mnemonic = QKeySequence::mnemonic(action->text()); !mnemonic.isEmpty())
        return QStringLiteral("(key %1)").arg(mnemonic.toString());
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(&menu)->child(int(index));
    return item ? item->text(QAccessible::Name) : QStringLiteral("(no view)");
}

class PlainNames : public EditorFixture
{ };

} // namespace

TEST_F(PlainNames, ANameShowsAsTypedInEveryPlaceItAppears)
{
    DSButtonAccessible::installFactory();
    const QList<Zone> zones{Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}};
    struct Place
    {
        const char *where;
        // What the place shows for a name.
        std::function<QString(const QString &name)> shown;
        std::function<QString(const QString &name)> expected;
    };
    const QList<Place> places = {
        {"template chip tooltip",
            [&](const QString &name) { return shownToolTip(TemplateButton(name, zones).toolTip()); },
            [](const QString &name) {
                return QString::fromUtf8("Replace the layout with the “") + name + QString::fromUtf8("” template");
            }},
        {"template chip in the tree",
            [&](const QString &name) {
                TemplateButton chip(name, zones);
                return accessibleName(&chip);
            },
            [](const QString &name) { return name; }},
        {"quick-start tile tooltip",
            [&](const QString &name) { return shownToolTip(QuickStartTile(name, zones).toolTip()); },
            [](const QString &name) { return QStringLiteral("Create a new ") + name + QStringLiteral(" layout"); }},
        {"display chip tooltip",
            [](const QString &name) { return shownToolTip(DisplayBindingChip(1, name, false).toolTip()); },
            [](const QString &name) { return QStringLiteral("Bind to display 2 (") + name + QLatin1Char(')'); }},
        {"display chip in the tree",
            [](const QString &name) {
                DisplayBindingChip chip(1, name, false);
                return accessibleName(&chip);
            },
            [](const QString &name) { return QStringLiteral("Bind to display 2 (") + name + QLatin1Char(')'); }},
        {"export menu item",
            [&](const QString &name) {
                LayoutDetailHeader header(editor({layout(name, {QRectF(0, 0, 1, 1)})}));
                return shownMenuItem(*header.exchangeMenu(), 0);
            },
            [](const QString &name) { return QString::fromUtf8("Export “") + name + QString::fromUtf8("”…"); }},
        {"canvas in the tree", [](const QString &name) { return EditorGeometry::canvasAccessibleName(name); },
            [](const QString &name) { return QString::fromUtf8("Layout canvas — ") + name; }},
        {"layout HUD in the tree",
            [&](const QString &name) {
                LayoutHUDView hud;
                hud.setContent(name, zones, Qt::blue);
                return accessibleName(&hud);
            },
            [](const QString &name) { return QStringLiteral("Switched to ") + name; }},
        {"tray tooltip", [](const QString &name) { return shownToolTip(PlainText::toolTip(name)); },
            [](const QString &name) { return name; }},
    };
    const QStringList names = {QStringLiteral("A & <b>B</b> &amp; %1"), QStringLiteral("Top & Bottom"),
        QStringLiteral("&lt;i&gt; %2 %1"), QStringLiteral("Plain")};
    for (const Place &place : places) {
        for (const QString &name : names) {
            EXPECT_EQ(place.shown(name), place.expected(name)) << place.where << ", " << name.toStdString();
        }
    }
}
