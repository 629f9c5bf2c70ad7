/*
 * A line edit drawn in one of three looks, which look() works out from focus and hover at each
 * paint, so no look is stored that could go stale. Hover and focus events only ask for a repaint,
 * and a text change only asks for a new layout, which then reads the width from sizeHint.
 */
#include "Editor/LayoutTitleField.h"

#include "Settings/DesignSystem.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int frameRadius = 8;
// Room for the cursor after the last letter, and for a name still to be typed.
constexpr int cursorRoom = 8;
constexpr int emptyWidth = 120;

} // namespace

LayoutTitleField::LayoutTitleField(QWidget *parent)
    : QLineEdit(parent)
{
    // QLineEdit paints after our own frame; with its frame off and its base colour clear, it adds
    // only the text and the cursor.
    setFrame(false);
    setAttribute(Qt::WA_Hover);
    setTextMargins(padding, 0, padding, 0);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

LayoutTitleField::Look LayoutTitleField::look() const
{
    // Focus wins over the pointer: a focused field stays a field while hovered. A disabled one
    // gets no frame from hovering.
    if (hasFocus())
        return Look::Field;
    if (underMouse() && isEnabled())
        return Look::Framed;
    return Look::Title;
}

QSize LayoutTitleField::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const int words = fontMetrics().horizontalAdvance(shown);
    // A name 200 pixels wide gives 200 + 16 + 8 = 224; one of 50 gives 74, so the 120 applies.
    const int width = std::max(emptyWidth, words + 2 * padding + cursorRoom);
    return QSize(width, base.height() + 8);
}

QSize LayoutTitleField::minimumSizeHint() const
{
    // A long name may be squeezed down to this width, but the height never shrinks.
    return QSize(emptyWidth, sizeHint().height());
}

bool LayoutTitleField::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void LayoutTitleField::paintEvent(QPaintEvent *event)
{
    const Look now = look();
    if (now != Look::Title) {
        QPainter painter(this);
        if (now == Look::Field) {
            // The look of every other text field: its fill, its edge and the focus ring.
            QStyleOptionFrame option;
            initStyleOption(&option);
            option.lineWidth = 1;
            option.midLineWidth = 0;
            option.features = QStyleOptionFrame::None;
            // Our own ground is clear so the title sits on the header; the field's is not.
            if (parentWidget())
                option.palette.setColor(QPalette::Base, parentWidget()->palette().color(QPalette::Base));
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            DS::strokeBorder(painter, bounds, DS::Shape::rounded(frameRadius), 1, DS::tertiary(palette()));
        }
    }
    // Last, so that the name and the cursor lie on top of the frame.
    QLineEdit::paintEvent(event);
}
