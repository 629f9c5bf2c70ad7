#include "Settings/DSFocusRing.h"

#include "Settings/DSFocusFrame.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace DSFocusRing {

namespace {

void recheck(QWidget *window)
{
    if (auto *frame = window ? window->findChild<DSFocusFrame *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        frame->recheck();
}

void mark(QWidget *window, bool byKeyboard)
{
    if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange) == byKeyboard)
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, byKeyboard);
    // The ring comes or goes on whatever holds the focus now.
    if (QWidget *focused = window->focusWidget())
        focused->update();
    recheck(window);
}

bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// A key the user typed, and not one the program sends itself. While a screen reader listens to the
// keyboard, the accessibility bridge holds each typed key back until the reader has seen it and
// then delivers it again as a posted event, no longer spontaneous; it keeps the key's scan code.
bool fromTheKeyboard(const QKeyEvent &key)
{
    return (key.spontaneous() || key.nativeScanCode() != 0) && !isModifier(key.key());
}

class Follower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                // A window that opens hands its first control the focus "by Tab" too; that is the
                // keyboard's doing only when a key opened it.
                mark(widget->window(), m_lastInputWasKey);
                break;
            case Qt::MouseFocusReason:
                mark(widget->window(), false);
                break;
            default:
                // A popup or window handing the focus back, or the program moving it: the last
                // input decides, as it did before.
                break;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (event->spontaneous()) {
                m_lastInputWasKey = false;
                mark(widget->window(), false);
            }
            break;
        case QEvent::KeyPress:
            if (fromTheKeyboard(*static_cast<QKeyEvent *>(event))) {
                m_lastInputWasKey = true;
                mark(widget->window(), true);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_lastInputWasKey = false;
};

QPointer<Follower> follower;

} // namespace

void install()
{
    if (follower || !qApp)
        return;
    follower = new Follower(qApp);
    qApp->installEventFilter(follower);
    // The ring leaves a control that lost the focus, whatever took it.
    QObject::connect(qApp, &QApplication::focusChanged, follower, [](QWidget *old, QWidget *now) {
        if (old)
            recheck(old->window());
        if (now && (!old || now->window() != old->window()))
            recheck(now->window());
    });
}

bool visible(const QWidget &widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter &painter, const QRectF &rect, const DS::Shape &shape, const QWidget &widget)
{
    if (!visible(widget))
        return;
    // The frame draws the ring over the control; the control only says where.
    if (DSFocusFrame *frame = DSFocusFrame::of(widget.window()))
        frame->place(const_cast<QWidget *>(&widget), painter.worldTransform().mapRect(rect), shape);
}

} // namespace DSFocusRing
