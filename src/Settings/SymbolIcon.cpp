/*
 * Keeps a button's symbol in step with the button's palette. follow() attaches a small helper
 * object to the button, which sets the icon at once and then watches the button's events to draw
 * it again; the ink functions choose the colour at each drawing.
 */
#include "Settings/SymbolIcon.h"

#include "Settings/DesignSystem.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>

namespace {

constexpr char followerName[] = "symbolIconFollower";

// Lives as a child of its button and paints the icon afresh on each palette change.
class IconFollower : public QObject
{
public:
    IconFollower(QAbstractButton *button, Symbol symbol, int pixels, SymbolIcon::Ink ink)
        : QObject(button)
        , m_button(button)
        , m_symbol(symbol)
        , m_pixels(pixels)
        , m_ink(std::move(ink))
    {
        setObjectName(QLatin1String(followerName));
        button->installEventFilter(this);
        // Sets the first icon now, since no palette change may ever come.
        apply();
    }

    void apply()
    {
        m_button->setIcon(QIcon(
            Symbols::pixmap(m_symbol, m_ink(m_button->palette()), m_pixels, m_button->devicePixelRatioF())));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::PaletteChange)
            apply();
        // The event is passed on, so the button still handles its own palette change.
        return false;
    }

private:
    QAbstractButton *m_button;
    Symbol m_symbol;
    int m_pixels;
    SymbolIcon::Ink m_ink;
};

} // namespace

namespace SymbolIcon {

// The old follower is found by its object name among the button's direct children. It has to go
// before the new one is made, or both would answer palette changes with different symbols.
void follow(QAbstractButton *button, Symbol symbol, int pixels, Ink ink)
{
    // One follower per button: a later call replaces the symbol.
    delete button->findChild<QObject *>(QLatin1String(followerName), Qt::FindDirectChildrenOnly);
    new IconFollower(button, symbol, pixels, std::move(ink));
}

QColor primaryInk(const QPalette &palette)
{
    return DS::primary(palette, 0.85);
}

QColor secondaryInk(const QPalette &palette)
{
    return DS::secondary(palette);
}

QColor destructiveInk(const QPalette &palette)
{
    return DS::destructive(palette);
}

} // namespace SymbolIcon
