#include "Editor/TemplatesBar.h"

#include "Editor/LayoutEditorState.h"
#include "Editor/TemplateButton.h"
#include "Localization/L10n.h"
#include "Models/LayoutTemplates.h"

#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int fadeWidth = 44;

// One end of the bar while more starters lie beyond it: the page's ground fading in over the
// starters, and a chevron pointing on. A click there moves the row on by most of its width.
class EdgeFade : public QWidget
{
public:
    EdgeFade(bool trailing, QScrollBar *bar, QWidget *parent)
        : QWidget(parent)
        , m_trailing(trailing)
        , m_bar(bar)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ground = DS::windowBackground(palette());
        QLinearGradient fade(m_trailing ? QPointF(width(), 0) : QPointF(0, 0),
            m_trailing ? QPointF(0, 0) : QPointF(width(), 0));
        fade.setColorAt(0, ground);
        fade.setColorAt(0.45, DS::withOpacity(ground, 0.92));
        fade.setColorAt(1, DS::withOpacity(ground, 0));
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
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        const int step = qMax(1, m_bar->pageStep() * 3 / 4);
        m_bar->setValue(m_bar->value() + (m_trailing ? step : -step));
    }

private:
    bool m_trailing;
    QScrollBar *m_bar;
};

} // namespace

TemplatesBar::TemplatesBar(LayoutEditorState &state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("templatesBar"));
    setAccessibleName(L10n::text("Templates"));
    setFrameShape(QFrame::NoFrame);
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
    row->setSpacing(10);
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

    m_leadingFade = new EdgeFade(false, horizontalScrollBar(), this);
    m_trailingFade = new EdgeFade(true, horizontalScrollBar(), this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TemplatesBar::updateFades);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TemplatesBar::updateFades);
    updateFades();
}

void TemplatesBar::updateFades()
{
    const QScrollBar *bar = horizontalScrollBar();
    const QRect area = viewport()->geometry();
    m_leadingFade->setGeometry(area.left(), area.top(), fadeWidth, area.height());
    m_trailingFade->setGeometry(area.right() + 1 - fadeWidth, area.top(), fadeWidth, area.height());
    m_leadingFade->setVisible(bar->value() > bar->minimum());
    m_trailingFade->setVisible(bar->value() < bar->maximum());
    m_leadingFade->raise();
    m_trailingFade->raise();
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
