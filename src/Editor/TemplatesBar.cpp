#include "Editor/TemplatesBar.h"

#include "Editor/LayoutEditorState.h"
#include "Editor/TemplateButton.h"
#include "Localization/L10n.h"
#include "Models/LayoutTemplates.h"

#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

// The room a chevron takes at an end of the bar; a starter reaching into it is covered whole.
constexpr int chevronZone = 36;
// The soft edge of a cover, which lies in the gap before the starter it hides.
constexpr int softEdge = 5;
// Between two starters.
constexpr int chipSpacing = 10;

// One end of the bar while more starters lie beyond it: the page's ground over every starter that
// does not show whole at that end, so none is ever cut mid-word, and a chevron pointing on. A
// click there, Space on it, or its press from a screen reader, moves the row on by whole starters.
class EdgeFade : public QAbstractButton
{
public:
    EdgeFade(bool trailing, std::function<void()> onClick, QWidget *parent)
        : QAbstractButton(parent)
        , m_trailing(trailing)
    {
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab; a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        const QString name = trailing ? L10n::text("Next Templates") : L10n::text("Previous Templates");
        setAccessibleName(name);
        setToolTip(name);
        connect(this, &QAbstractButton::clicked, this, std::move(onClick));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ground = DS::windowBackground(palette());
        // Solid but for a short fade at the inner edge, which falls in the gap between starters.
        const qreal inner = m_trailing ? 0 : width();
        const qreal solid = m_trailing ? qMin<qreal>(softEdge, width()) : qMax<qreal>(0, width() - softEdge);
        QLinearGradient fade(QPointF(inner, 0), QPointF(solid, 0));
        fade.setColorAt(0, DS::withOpacity(ground, 0));
        fade.setColorAt(1, ground);
        painter.fillRect(rect(), fade);
        QPen pen(DS::secondary(palette()), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const qreal x = m_trailing ? width() - 14 : 14;
        const qreal y = height() / 2.0;
        const qreal reach = m_trailing ? -4.5 : 4.5;
        QPainterPath chevron;
        chevron.moveTo(x + reach, y - 7);
        chevron.lineTo(x, y);
        chevron.lineTo(x + reach, y + 7);
        painter.drawPath(chevron);
        // Ringed around the chevron, the part that looks like something to press.
        const QRectF mark(m_trailing ? x - 11 : x - 6.5, y - 12, 17.5, 24);
        DSFocusRing::paint(painter, mark, DS::Shape::rounded(6), *this);
    }

private:
    bool m_trailing;
};

} // namespace

TemplatesBar::TemplatesBar(LayoutEditorState &state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("templatesBar"));
    setAccessibleName(L10n::text("Templates"));
    setFrameShape(QFrame::NoFrame);
    // The starters and the chevrons are the stops, and Tab brings each starter into view; the bar
    // itself would be a stop that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar shows the page's background, not a viewport of its own.
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(chipSpacing);
    const QList<LayoutTemplates::Starter> starters = LayoutTemplates::starters();
    for (qsizetype i = 0; i < starters.size(); ++i) {
        auto *button = new TemplateButton(starters[i].name, starters[i].zones, content);
        row->addWidget(button);
        m_buttons.append(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            const auto idx = m_state.currentIndex();
            const QList<LayoutTemplates::Starter> fresh = LayoutTemplates::starters();
            if (idx && i < fresh.size())
                m_state.applyTemplate(*idx, fresh[i].zones);
        });
    }
    row->addStretch(1);
    setWidget(content);

    // On the viewport, beside the row it covers: the accessibility tree lists a scroll area's
    // viewport and scroll bars only, so covers of the area's own would be out of a reader's reach.
    // The row moves by its own position, so the covers stay where they are put.
    m_leadingFade = new EdgeFade(false, [this] { step(false); }, viewport());
    m_trailingFade = new EdgeFade(true, [this] { step(true); }, viewport());
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TemplatesBar::updateFades);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TemplatesBar::updateFades);
    updateFades();
}

void TemplatesBar::updateFades()
{
    const QScrollBar *bar = horizontalScrollBar();
    const QRect area = viewport()->rect();
    const bool leading = bar->value() > bar->minimum();
    const bool trailing = bar->value() < bar->maximum();
    int leadingEdge = chevronZone;
    int trailingEdge = area.width() - chevronZone;
    for (const TemplateButton *button : std::as_const(m_buttons)) {
        // The starter as the viewport shows it.
        const int left = button->x() - bar->value();
        const int right = left + button->width();
        if (leading && left < chevronZone && right > 0)
            leadingEdge = std::max(leadingEdge, right + softEdge);
        if (trailing && right > area.width() - chevronZone && left < area.width())
            trailingEdge = std::min(trailingEdge, left - softEdge);
    }
    m_leadingFade->setGeometry(area.left(), area.top(), leadingEdge, area.height());
    m_trailingFade->setGeometry(area.left() + trailingEdge, area.top(), area.width() - trailingEdge, area.height());
    m_leadingFade->setVisible(leading);
    m_trailingFade->setVisible(trailing);
    m_leadingFade->raise();
    m_trailingFade->raise();
    // What shows of the row between the covers.
    const int shownLeft = leading ? leadingEdge : 0;
    const int shownRight = trailing ? trailingEdge : area.width();
    for (TemplateButton *button : std::as_const(m_buttons)) {
        const int left = button->x() - bar->value();
        button->setCovered(left < shownLeft || left + button->width() > shownRight);
    }
}

void TemplatesBar::step(bool onwards)
{
    QScrollBar *bar = horizontalScrollBar();
    const int width = viewport()->width();
    const int clear = chevronZone + softEdge;
    if (onwards) {
        // The first starter the trailing end covers comes to the leading end, whole.
        for (const TemplateButton *button : std::as_const(m_buttons)) {
            if (button->x() + button->width() - bar->value() > width - chevronZone) {
                bar->setValue(button->x() - clear);
                return;
            }
        }
        bar->setValue(bar->maximum());
    } else {
        // The last starter the leading end covers comes to the trailing end, whole.
        for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
            if ((*it)->x() - bar->value() < chevronZone) {
                bar->setValue((*it)->x() + (*it)->width() + clear - width);
                return;
            }
        }
        bar->setValue(bar->minimum());
    }
}

void TemplatesBar::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateFades();
}

void TemplatesBar::wheelEvent(QWheelEvent *event)
{
    // The row has only one way to go; an ordinary wheel moves it along.
    const QPoint delta = event->angleDelta();
    const int along = delta.x() != 0 ? delta.x() : delta.y();
    if (along == 0)
        return QScrollArea::wheelEvent(event);
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() - along / 2);
    event->accept();
}

QSize TemplatesBar::sizeHint() const
{
    return QSize(widget()->sizeHint().width(), widget()->sizeHint().height());
}

QSize TemplatesBar::minimumSizeHint() const
{
    return QSize(0, widget()->sizeHint().height());
}
