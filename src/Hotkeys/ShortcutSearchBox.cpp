/*
 * Wraps a line edit and a clear button in one painted field. The frame is drawn here from the
 * edit's focus state, so an event filter watches the edit and asks for a repaint when that
 * changes. What the button does is left to the caller.
 */
#include "Hotkeys/ShortcutSearchBox.h"

#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

ShortcutSearchBox::ShortcutSearchBox(QLineEdit *edit, QToolButton *clear, QWidget *parent)
    : QWidget(parent)
    , m_glass(new QLabel(this))
    , m_edit(edit)
    , m_clear(clear)
{
    edit->installEventFilter(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    row->addWidget(m_glass);
    edit->setParent(this);
    edit->setFrame(false);
    edit->setFont(DS::systemFont(13));
    row->addWidget(edit, 1);
    clear->setParent(this);
    clear->setAutoRaise(true);
    row->addWidget(clear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateIcons();
}

void ShortcutSearchBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DS::Shape::rounded(8).path(rect()), DS::controlBackground(palette()));
    DS::paintFieldEdge(painter, rect(), DS::Shape::rounded(8), palette(), m_edit->hasFocus());
}

bool ShortcutSearchBox::eventFilter(QObject *watched, QEvent *event)
{
    // update() only schedules the paint, so paintEvent() reads hasFocus() after the change has
    // taken effect. The event is passed on, and the edit still handles it.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void ShortcutSearchBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void ShortcutSearchBox::updateIcons()
{
    // The colour is fixed in the pixmaps when they are made, so a palette change needs new ones.
    m_glass->setPixmap(Symbols::pixmap(Symbol::MagnifyingGlass, DS::secondary(palette()), 12, devicePixelRatioF()));
    m_clear->setIcon(
        QIcon(Symbols::pixmap(Symbol::XmarkCircleFill, DS::secondary(palette()), 12, devicePixelRatioF())));
}
