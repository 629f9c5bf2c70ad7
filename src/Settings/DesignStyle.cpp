/*
 * Gives the toolkit's widgets the design system's look by standing in front of the Fusion style:
 * chosen elements are measured and painted here, and the rest goes on to Fusion. Fusion calls back
 * through proxy() for the parts it composes, so a control drawn by the base can still get its
 * panel from here. The size and rectangle methods settle the geometry that the drawing methods
 * then fill, which is why constants such as the scroll bar's least handle and the icon gap serve
 * both sides. Colours are taken from the option's palette at each call, and painter state changed
 * on the way is put back.
 */
#include "Settings/DesignStyle.h"

#include "Settings/DSFocusRing.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DesignSystem.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

constexpr qreal controlRadius = 6;
constexpr int scrollBarExtent = 10;
// Used by scrollBarSlider and reported by pixelMetric, so the handle that is drawn and the one the
// toolkit asks about have the same least length.
constexpr int scrollBarMinimumHandle = 28;
// Between a button's symbol and its words; the toolkit's own 4 px leaves the symbol touching them.
constexpr int iconTextGap = 7;
// What the toolkit reserves between the two when it sizes a button.
constexpr int toolkitIconTextGap = 4;

QColor controlFill(const QPalette &p)
{
    return DesignStyle::buttonFill(p);
}

QColor controlBorder(const QPalette &p)
{
    return DS::primary(p, DS::isDark(p) ? 0.09 : 0.18);
}

// How a button's body is edged: a push button's fill tells it from the page, and its faint border
// only finishes it; a picker is told from a button only by its edge and chevron, so its edge is the
// control edge.
enum class Edge { faint, control };

void fillShape(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.fillPath(DS::Shape::rounded(radius).path(rect), color);
}

// A button's body: its fill, stepped while hovered and further while pressed, its border, and the
// focus ring while it has the keyboard. A flat button shows its body only while hovered or pressed.
void paintButtonPanel(QPainter &painter, const QStyleOption &option, bool sunken, bool checked, const QWidget *widget,
    bool flat = false, Edge edge = Edge::faint)
{
    const QPalette &p = option.palette;
    // The half-pixel inset puts the outline on pixel centres: a rect 100 px wide runs from 0.5 to
    // 99.5, so a 1 px line fills one row of pixels instead of smearing over two. crispEdge is
    // handed the whole-pixel rect instead.
    const QRectF bounds = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const DS::Shape shape = DS::Shape::rounded(controlRadius);
    const QColor rest = checked ? DesignStyle::selectedFill(p) : controlFill(p);
    // Hover counts only on an enabled button, so a disabled one keeps its resting fill under the
    // pointer.
    const bool hovered = option.state & QStyle::State_MouseOver && option.state & QStyle::State_Enabled;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A checked flat button keeps its body too, or a selected segment would vanish at rest.
    // Pressed wins over hovered, and both step from `rest`, so a checked button answers the
    // pointer from its selected fill.
    if (!flat || sunken || hovered || checked) {
        fillShape(painter, bounds, controlRadius,
            sunken ? DS::pressedFill(rest, p) : (hovered ? DS::hoverFill(rest, p) : rest));
        // Checked comes first: the accent outline replaces either kind of edge, including the
        // control edge a picker asks for.
        if (checked)
            DS::strokeBorder(painter, bounds, shape, 1, DS::accent(p, 0.9));
        else if (edge == Edge::control)
            DS::crispEdge(painter, QRectF(option.rect), shape, DS::controlEdge(p));
        else
            DS::strokeBorder(painter, bounds, shape, 1, controlBorder(p));
    }
    // Kept outside the body's condition, so a flat button without a body can still show its ring.
    // Both flags are needed: focus alone, as after a click, draws none.
    if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_KeyboardFocusChange) {
        if (widget)
            DSFocusRing::paint(painter, bounds, shape, *widget);
        else
            DS::paintFocusRing(painter, bounds, shape, p);
    }
    painter.restore();
}

void paintFieldPanel(QPainter &painter, const QStyleOption &option)
{
    const QPalette &p = option.palette;
    const QRectF bounds = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillShape(painter, bounds, controlRadius, DesignStyle::fieldFill(p));
    // Focus is passed on however it was gained; unlike the buttons, a field does not ask whether
    // the keyboard brought it.
    DS::paintFieldEdge(painter, QRectF(option.rect), DS::Shape::rounded(controlRadius), p,
        option.state & QStyle::State_HasFocus);
    painter.restore();
}

// A small chevron pointing down (or up), centred in `rect`.
void paintChevron(QPainter &painter, const QRectF &rect, bool up, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = rect.center();
    const qreal w = 3.5;
    // The sign of `h` flips the whole figure. Pointing down, the ends lie 1 px above the centre
    // and the tip 2 px below; pointing up, the ends lie 1 px below and the tip 2 px above. Either
    // way it is 7 px wide and 3 px tall.
    const qreal h = up ? -2 : 2;
    QPainterPath path;
    path.moveTo(c.x() - w, c.y() - h / 2);
    path.lineTo(c.x(), c.y() + h);
    path.lineTo(c.x() + w, c.y() - h / 2);
    painter.drawPath(path);
    painter.restore();
}

QRect scrollBarSlider(const QStyleOptionSlider &bar)
{
    // The one source of the handle's geometry: drawComplexControl paints it and subControlRect
    // reports it for hit testing, so a change here moves both together.
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // The handle takes the share of the bar that one page has of the whole content. With a length
    // of 200, a range of 300 and a page of 100 it is 200 * 100 / 400 = 50. With no range to scroll
    // it fills the bar. The product is taken in 64 bits because a long document could overflow an
    // int.
    const int range = bar.maximum - bar.minimum;
    int handle = length;
    if (range > 0)
        handle = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
    // A range of 1900 with the same page would give 10, raised here to 28. The lower limit shrinks
    // with a bar shorter than 28, since qBound needs its limits in order.
    handle = qBound(qMin(scrollBarMinimumHandle, length), handle, length);
    // The travel is the length less the handle, not the full length: with a handle of 28 in 200,
    // the last position starts at 172 and ends exactly at the bar's end.
    const int start = QStyle::sliderPositionFromValue(
        bar.minimum, bar.maximum, bar.sliderPosition, length - handle, bar.upsideDown);
    return horizontal ? QRect(bar.rect.left() + start, bar.rect.top(), handle, bar.rect.height())
                      : QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), handle);
}

} // namespace

QColor DesignStyle::buttonFill(const QPalette &palette)
{
    // In dark the card's colour with a faint tint of the text colour, so a button stands above the
    // page and the cards alike; white on the grey window in light.
    return DS::isDark(palette) ? DS::mix(DS::controlBackground(palette), DS::primary(palette), 0.07)
                               : DS::controlBackground(palette);
}

QColor DesignStyle::fieldFill(const QPalette &palette)
{
    // The same recipe as buttonFill, so an editable picker and a plain one stand on the same
    // ground; change the two together.
    return DS::isDark(palette) ? DS::mix(DS::controlBackground(palette), DS::primary(palette), 0.07)
                               : DS::controlBackground(palette);
}

QColor DesignStyle::selectedFill(const QPalette &palette)
{
    // Mixed from the button's own fill rather than laid over it, with more accent in dark, 45%
    // against 22%.
    return DS::mix(buttonFill(palette), DS::accent(palette), DS::isDark(palette) ? 0.45 : 0.22);
}

DesignStyle::DesignStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("design"));
}

void DesignStyle::install()
{
    // Calling this again keeps the style already in place; setting a new one would delete it and
    // polish the widgets anew. The application takes ownership of the style it is given. The focus
    // ring's own install runs at each call.
    if (!qobject_cast<DesignStyle *>(QApplication::style()))
        QApplication::setStyle(new DesignStyle);
    DSFocusRing::install();
}

void DesignStyle::polish(QWidget *widget)
{
    // The base goes first, so what is set below has the last word over Fusion's own preparation.
    QProxyStyle::polish(widget);
    // Hover looks need hover events.
    if (qobject_cast<QScrollBar *>(widget) || qobject_cast<QComboBox *>(widget) || qobject_cast<QCheckBox *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (DSMenuLook::isPopup(widget))
        DSMenuLook::polish(widget);
}

void DesignStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QPalette &p = option->palette;
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
        paintButtonPanel(*painter, *option, option->state & State_Sunken, option->state & State_On, widget);
        return;
    // The property is read by name, so any widget can be passed: one without `autoRaise` yields an
    // invalid value, which reads as false, and a null widget counts as not flat.
    case PE_PanelButtonTool:
        // Tool buttons rest flat; a checked one is a selected segment.
        paintButtonPanel(*painter, *option, option->state & State_Sunken, option->state & State_On, widget,
            widget && widget->property("autoRaise").toBool());
        return;
    // paintButtonPanel has already drawn the edge with the body; handing these frames to the base
    // would lay Fusion's border over it.
    case PE_FrameDefaultButton:
    case PE_FrameButtonBevel:
    case PE_FrameButtonTool:
        return;
    case PE_FrameFocusRect:
        // The panels draw their own ring.
        return;
    case PE_PanelLineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            // A line width of 0 marks a frameless editor. Inside a spin box or combo box it paints
            // nothing, because the parent has drawn the field around it; elsewhere, or with no
            // widget to ask, it gets a plain Base fill.
            if (frame->lineWidth > 0)
                paintFieldPanel(*painter, *option);
            else if (!widget
                || !(qobject_cast<const QAbstractSpinBox *>(widget->parentWidget())
                    || qobject_cast<const QComboBox *>(widget->parentWidget())))
                painter->fillRect(option->rect, p.brush(QPalette::Base));
            // The text part of a number field or a picker one types into lies on the field's own
            // fill.
            return;
        }
        break;
    // The border came with PE_PanelLineEdit, through paintFieldPanel.
    case PE_FrameLineEdit:
        return;
    case PE_Frame:
        // A framed list (the file panel's) is edged as a field is.
        painter->save();
        DS::crispEdge(*painter, QRectF(option->rect), DS::Shape::rounded(0), DS::controlEdge(p));
        painter->restore();
        return;
    case PE_IndicatorCheckBox: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        // A partly checked box counts as on for its fill, so the white dash below has the accent
        // behind it just as the tick has.
        const bool on = option->state & (State_On | State_NoChange);
        QColor fill = on ? DS::accent(p) : controlFill(p);
        // Tested before hover, so a disabled box fades and never steps. The fade applies to the
        // fill alone.
        if (!(option->state & State_Enabled))
            fill = DS::withOpacity(fill, 0.45);
        else if (option->state & State_MouseOver)
            // A box that is on deepens, as the filled buttons do, so its white tick keeps reading.
            fill = on ? DS::stepped(fill, Qt::black, DS::hoverStep) : DS::hoverFill(fill, p);
        fillShape(*painter, box, 4, fill);
        if (!on)
            DS::crispEdge(*painter, box, DS::Shape::rounded(4), DS::controlEdge(p));
        if (option->state & State_On) {
            QPen pen(Qt::white, 1.8);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            QPainterPath tick;
            // The tick is placed in fractions of the box so that it scales. The 16 px indicator
            // leaves a box of 14, where the strokes run from about (3.5, 7.3) through (6, 9.8) to
            // (10.6, 4.5).
            tick.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
            tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
            painter->drawPath(tick);
        } else if (option->state & State_NoChange) {
            // The dash for a partly checked box: 3 px in from either side, so 8 px long in a box
            // of 14, and 2 px thick about the middle.
            painter->fillRect(QRectF(box.left() + 3, box.center().y() - 1, box.width() - 6, 2), Qt::white);
        }
        if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange) {
            if (widget)
                DSFocusRing::paint(*painter, box, DS::Shape::rounded(4), *widget);
            else
                DS::paintFocusRing(*painter, box, DS::Shape::rounded(4), p);
        }
        painter->restore();
        return;
    }
    case PE_FrameGroupBox:
        return;
    case PE_IndicatorHeaderArrow:
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
            // A column that is not sorted draws nothing but still returns, so the base cannot add
            // an arrow of its own.
            if (header->sortIndicator != QStyleOptionHeader::None)
                paintChevron(*painter, QRectF(option->rect), header->sortIndicator == QStyleOptionHeader::SortUp,
                    DS::secondary(p));
            return;
        }
        break;
    case PE_PanelMenu:
        DSMenuLook::paintSurface(*painter, *option, widget);
        return;
    case PE_FrameMenu:
        DSMenuLook::paintEdge(*painter, *option, widget);
        return;
    // A menu asks for its surface and its edge as two elements; a tooltip asks only for this one,
    // so both are painted here.
    case PE_PanelTipLabel:
        DSMenuLook::paintSurface(*painter, *option, widget);
        DSMenuLook::paintEdge(*painter, *option, widget);
        return;
    default:
        break;
    }
    // Reached by elements not handled above, and by handled ones whose option turned out to be of
    // another type, so a failed cast falls back to Fusion's drawing.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DesignStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QPalette &p = option->palette;
    switch (element) {
    case CE_PushButtonBevel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const bool flat = button->features & QStyleOptionButton::Flat;
            paintButtonPanel(*painter, *option, button->state & State_Sunken, button->state & State_On, widget, flat);
            // The chevron's box stops short of the right edge. With an indicator of 12 in a button
            // 100 px wide it starts at 83 and covers 83 to 94. Asking through proxy() lets a style
            // wrapped around this one answer instead.
            if (button->features & QStyleOptionButton::HasMenu) {
                const int indicator = proxy()->pixelMetric(PM_MenuButtonIndicator, button, widget);
                const QRect arrow(button->rect.right() - indicator - 4, button->rect.top(), indicator, button->rect.height());
                paintChevron(*painter, arrow, false, DS::secondary(p));
            }
            return;
        }
        break;
    case CE_PushButtonLabel:
        // Only a label with both an icon and words is laid out here; one with a single part needs
        // no gap and goes to the base.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            button && !button->icon.isNull() && !button->text.isEmpty()) {
            // The symbol and the words as one block in the middle of the button.
            const bool enabled = button->state & State_Enabled;
            const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
            const QIcon::State state = button->state & State_On ? QIcon::On : QIcon::Off;
            // On a screen of ratio 2 a 16 px icon comes back as 32 device pixels. The layout below
            // works in logical pixels, hence the device-independent size, which also follows an
            // icon that comes out smaller than asked for.
            const QPixmap pixmap = button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode, state);
            const QSize iconSize = pixmap.deviceIndependentSize().toSize();
            // The same flags measure and draw the words. Without the mnemonic flag in the
            // measurement, the `&` of a shortcut would count as width and push the block off
            // centre.
            const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
            const int textWidth = button->fontMetrics.boundingRect(button->rect, flags, button->text).width();
            const QRect &area = button->rect;
            // With a button 120 wide, an icon of 16 and words of 57, the block takes 80 and starts
            // 20 in, the words at 43. When it does not fit, qMax starts it at the left edge, so
            // the icon stays visible and the words lose room.
            const int left = area.left() + qMax(0, (area.width() - iconSize.width() - iconTextGap - textWidth) / 2);
            painter->drawPixmap(QPoint(left, area.top() + (area.height() - iconSize.height()) / 2), pixmap);
            // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the
            // true edge; the width is held at 0 when the icon uses up the room.
            const QRect words(left + iconSize.width() + iconTextGap, area.top(),
                qMax(0, area.right() + 1 - (left + iconSize.width() + iconTextGap)), area.height());
            proxy()->drawItemText(painter, words, flags, button->palette, enabled, button->text, QPalette::ButtonText);
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // Only a separator without text becomes a bare line, 8 px short of either side; a
            // titled one is painted as an item below.
            if (item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty()) {
            const int y = item->rect.center().y();
            painter->fillRect(QRect(item->rect.left() + 8, y, item->rect.width() - 16, 1), DS::primary(p, 0.18));
            return;
        }
            DSMenuLook::paintItem(*baseStyle(), *item, *painter, widget);
            return;
        }
        break;
    case CE_HeaderSection:
        if (const auto *section = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
            // A list's column titles sit on the list's own ground over a hairline, with a short
            // hairline between two columns: no raised, shaded bar.
            const QRect r = section->rect;
            painter->fillRect(r, p.brush(QPalette::Base));
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), DS::separator(p));
            // The last column, or a single one, gets no divider, as nothing follows it. The
            // divider keeps 5 px clear above and below, and a header lower than 10 px gets a
            // height of 0 instead of a negative one.
            if (section->position != QStyleOptionHeader::End && section->position != QStyleOptionHeader::OnlyOneSection)
                painter->fillRect(QRect(r.right(), r.top() + 5, 1, qMax(0, r.height() - 10)), DS::separator(p));
            return;
        }
        break;
    case CE_HeaderLabel:
        if (const auto *label = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
            // The option is const and belongs to the caller, so the text colour is changed in a
            // copy and the base lays out the label from that.
            QStyleOptionHeader quiet = *label;
            quiet.palette.setColor(QPalette::ButtonText, DS::secondary(p, widget ? widget->font() : QFont()));
            QProxyStyle::drawControl(element, &quiet, painter, widget);
            return;
        }
        break;
    case CE_MenuEmptyArea:
        // The surface under the rows is already drawn, in the menu's shape.
        return;
    case CE_MenuBarItem:
    case CE_ItemViewItem:
        // Only a selected or pressed item needs the changed highlight; the others go to the base
        // with their option untouched.
        if (option->state & (State_Selected | State_Sunken)) {
            // White on the accent, as a fill that carries white text.
            if (const auto *view = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                // Copied as its full type, not as a plain QStyleOption: the base casts the option
                // back to read its text and icon, and a sliced copy would lose them.
                QStyleOptionViewItem legible = *view;
                legible.palette.setColor(QPalette::Highlight, DS::accentFill(p));
                QProxyStyle::drawControl(element, &legible, painter, widget);
                return;
            }
            if (const auto *bar = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem legible = *bar;
                legible.palette.setColor(QPalette::Highlight, DS::accentFill(p));
                QProxyStyle::drawControl(element, &legible, painter, widget);
                return;
            }
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void DesignStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const QPalette &p = option->palette;
    switch (control) {
    case CC_ScrollBar:
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // A thin capsule on the page's own ground, with no arrows: the wheel and a drag move it.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // With nothing to scroll, neither handle nor groove is drawn, yet the case returns, so
            // Fusion's bar does not show through.
            if (bar->maximum > bar->minimum) {
                // The handle darkens while pressed or with the pointer on the handle itself;
                // hovering over the empty groove leaves it as it is.
                const bool active = bar->state.testFlag(State_Sunken)
                    || (bar->state.testFlag(State_MouseOver) && bar->activeSubControls.testFlag(SC_ScrollBarSlider));
                // The inset is for the eye only. Of the bar's 10 px a capsule of 5 is painted,
                // while subControlRect still reports the full rectangle, so the handle is easier
                // to grab than it looks.
                const QRectF handle = QRectF(scrollBarSlider(*bar)).adjusted(2.5, 2.5, -2.5, -2.5);
                painter->fillPath(
                    DS::Shape::capsule().path(handle), DS::primary(p, active ? 0.45 : (DS::isDark(p) ? 0.30 : 0.26)));
            }
            painter->restore();
            return;
        }
        break;
    case CC_ToolButton:
        if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            QStyleOptionToolButton plain = *tool;
            // A symbol-only button that opens a menu ("More actions") says so by its symbol;
            // the toolkit's arrow in its corner would only stray under the symbol.
            if (tool->features & QStyleOptionToolButton::HasMenu
                && !(tool->features & QStyleOptionToolButton::MenuButtonPopup)
                && tool->toolButtonStyle == Qt::ToolButtonIconOnly)
                plain.features &= ~QStyleOptionToolButton::HasMenu;
            // The base composes the button and asks this style for PE_PanelButtonTool when it
            // wants a body, which leads back to paintButtonPanel.
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
            // A flat button at rest draws no body, and so no ring with it; a Tab stop still shows.
            if (widget && tool->state & State_HasFocus && tool->state & State_KeyboardFocusChange)
                DSFocusRing::paint(*painter, QRectF(tool->rect).adjusted(0.5, 0.5, -0.5, -0.5),
                    DS::Shape::rounded(controlRadius), *widget);
            return;
        }
        break;
    case CC_ComboBox:
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            // A picker one can also type into is a field with the picker's chevron.
            if (combo->editable)
                paintFieldPanel(*painter, *option);
            else
                paintButtonPanel(*painter, *option, combo->state & State_Sunken, false, widget, false, Edge::control);
            // Only the body and chevron belong to this element; the combo box draws its current
            // text afterwards as a separate label.
            const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            paintChevron(*painter, arrow, false, DS::secondary(p));
            return;
        }
        break;
    case CC_SpinBox:
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            // One field panel spans the editor and the arrows; the frameless editor inside leaves
            // it uncovered, see PE_PanelLineEdit.
            paintFieldPanel(*painter, *spin);
            const QColor arrows = DS::secondary(p);
            if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
                const QRect up = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget);
                const QRect down = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget);
                // Each arrow dims on its own: at the maximum of a range that does not wrap, the
                // upper one turns tertiary while the lower keeps its colour.
                paintChevron(*painter, up, true,
                    spin->stepEnabled.testFlag(QAbstractSpinBox::StepUpEnabled) ? arrows : DS::tertiary(p));
                paintChevron(*painter, down, false,
                    spin->stepEnabled.testFlag(QAbstractSpinBox::StepDownEnabled) ? arrows : DS::tertiary(p));
            }
            return;
        }
        break;
    case CC_GroupBox:
        if (const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
            // A titled section without a box: the title over a hairline.
            const QRect title = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
            painter->save();
            painter->setPen(DS::primary(p));
            painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, group->text);
            const QRect frame = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxFrame, widget);
            painter->fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), DS::separator(p));
            painter->restore();
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect DesignStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl subControl, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            switch (subControl) {
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                // Empty rectangles take the arrow buttons out of hit testing, which lets the
                // groove have the whole bar.
                return {};
            case SC_ScrollBarGroove:
                return bar->rect;
            case SC_ScrollBarSlider:
                return scrollBarSlider(*bar);
            // The two page areas fill what the handle leaves. With a bar of 200 and a handle on
            // pixels 50 to 99, this one covers 0 to 49 and the other 100 to 199. These QRect
            // corners are inclusive, hence the 1 taken off or added; a handle at the very start
            // leaves an empty area here.
            case SC_ScrollBarSubPage: {
                const QRect slider = scrollBarSlider(*bar);
                return bar->orientation == Qt::Horizontal
                    ? QRect(bar->rect.topLeft(), QPoint(slider.left() - 1, bar->rect.bottom()))
                    : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), slider.top() - 1));
            }
            case SC_ScrollBarAddPage: {
                const QRect slider = scrollBarSlider(*bar);
                return bar->orientation == Qt::Horizontal
                    ? QRect(QPoint(slider.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                    : QRect(QPoint(bar->rect.left(), slider.bottom() + 1), bar->rect.bottomRight());
            }
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize DesignStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &contents, const QWidget *widget) const
{
    // The base measures first and the additions go on top, so fonts and icons are already
    // accounted for.
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_MenuItem) {
        // Rows with room to aim at; separators stay thin.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && item->menuItemType != QStyleOptionMenuItem::Separator)
            size = QSize(size.width() + 8, qMax(size.height(), 26));
        return size;
    }
    // Room around a button's words, as the design system's buttons have.
    if (type == CT_PushButton) {
        // A base size of 80 by 24 becomes 92 by 28. With both icon and words the width gains 3
        // more, the difference between the gap CE_PushButtonLabel draws and the one the base has
        // counted; without it the words would run short.
        size = QSize(size.width() + 12, qMax(size.height(), 28));
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            button && !button->icon.isNull() && !button->text.isEmpty())
            size.rwidth() += iconTextGap - toolkitIconTextGap;
    }
    return size;
}

int DesignStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollBarMinimumHandle;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return 16;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 5;
    case PM_ToolTipLabelFrameWidth:
        return 5;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int DesignStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    switch (hint) {
    // Keeps scroll bars in place permanently instead of letting them appear and fade while
    // scrolling.
    case SH_ScrollBar_Transient:
        return 0;
    // Turns off the toolkit's own right-click menu on scroll bars.
    case SH_ScrollBar_ContextMenu:
        return 0;
    case SH_Menu_Mask:
    case SH_ToolTip_Mask:
        // Menus and tooltips are square where corners cannot be see-through.
        return 0;
    case SH_UnderlineShortcut:
        // The toolkit's file panel names its buttons and fields with mnemonics; the program's
        // words carry no underlines, and Alt with the letter still works.
        if (widget && widget->window() && widget->window()->inherits("QFileDialog"))
            return 0;
        break;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        // A button says what it does in words; no stock pictures beside them.
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
