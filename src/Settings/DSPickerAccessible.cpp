/*
 * Answers accessibility queries about a combo box, working out each answer from the live widget,
 * so there is no stored state to keep in step. installFactory() registers factory() with
 * QAccessible, which then calls it when an object needs an interface. The name, the value and the
 * text interface all draw on value(), and label() supplies both the fallback name and the label
 * relation. The popup's list is child 0 and an editable picker's line edit is child 1, an order
 * that childCount(), child() and indexOfChild() must share.
 */
#include "Settings/DSPickerAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

namespace {

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // The cast decides, not the class name, so subclasses of QComboBox get this interface too.
    // Null for other objects lets Qt go on to its other factories.
    auto *picker = qobject_cast<QComboBox *>(object);
    return picker ? new DSPickerAccessible(picker) : nullptr;
}

// "&Layout" reads as "Layout", "A && B" as "A & B".
QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The mark is skipped and the character after it is copied unexamined, which is how "&&"
        // leaves one "&". A single "&" at the very end marks nothing and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

} // namespace

DSPickerAccessible::DSPickerAccessible(QComboBox *picker)
    : QAccessibleWidget(picker, QAccessible::ComboBox)
{ }

void DSPickerAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QComboBox *DSPickerAccessible::picker() const
{
    return static_cast<QComboBox *>(widget());
}

void *DSPickerAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base class, so its part of the object can lie at another
    // address. The cast adjusts the pointer before it becomes a void pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role DSPickerAccessible::role() const
{
    return QAccessible::ComboBox;
}

QAccessible::State DSPickerAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Expanded means the list is on screen, the same test doAction() uses to choose between
    // opening and closing.
    state.expanded = picker()->view() && picker()->view()->isVisible();
    state.hasPopup = true;
    state.editable = picker()->isEditable();
    state.readOnly = !picker()->isEditable();
    return state;
}

QString DSPickerAccessible::value() const
{
    return picker()->isEditable() && picker()->lineEdit() ? picker()->lineEdit()->text() : picker()->currentText();
}

QLabel *DSPickerAccessible::label() const
{
    const QWidget *window = picker()->window();
    // Each call searches the window's labels afresh, and the first one whose buddy is this picker
    // wins.
    for (QLabel *candidate : window->findChildren<QLabel *>()) {
        if (candidate->buddy() == picker())
            return candidate;
    }
    return nullptr;
}

QString DSPickerAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // The set name, else a sibling label (Qt's reading of both).
        QString name = QAccessibleWidget::text(t);
        // Reached for a buddy label that Qt's own lookup does not find, such as one in another
        // container.
        if (name.isEmpty()) {
            if (const QLabel *l = label())
                name = withoutMnemonic(l->text());
        }
        return name.isEmpty() ? value() : name;
    }
    case QAccessible::Value:
        return value();
    case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(t);
    }
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> DSPickerAccessible::relations(
    QAccessible::Relation match) const
{
    auto found = QAccessibleWidget::relations(match);
    // The argument is a set of flags; when Label is not among them the base class's answer is
    // complete.
    if (!(match & QAccessible::Label))
        return found;
    QLabel *l = label();
    if (!l)
        return found;
    QAccessibleInterface *labelInterface = QAccessible::queryAccessibleInterface(l);
    // Qt may already have reported this label, and a second entry would list the same relation
    // twice.
    for (const auto &relation : std::as_const(found)) {
        if (relation.first == labelInterface && relation.second == QAccessible::Label)
            return found;
    }
    if (labelInterface)
        found.append({labelInterface, QAccessible::Label});
    return found;
}

int DSPickerAccessible::childCount() const
{
    return picker()->isEditable() && picker()->lineEdit() ? 2 : 1;
}

QAccessibleInterface *DSPickerAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(picker()->view());
    if (index == 1 && picker()->isEditable())
        return QAccessible::queryAccessibleInterface(picker()->lineEdit());
    return nullptr;
}

int DSPickerAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Children are matched by the widget behind the interface, not by the interface pointer.
    if (child->object() == picker()->view())
        return 0;
    if (picker()->isEditable() && child->object() == picker()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface *DSPickerAccessible::childAt(int x, int y) const
{
    QLineEdit *edit = picker()->isEditable() ? picker()->lineEdit() : nullptr;
    if (edit && edit->isVisible()) {
        // The point arrives in screen coordinates, so the edit's rectangle is mapped there first.
        // An edit at x = 100 and 120 wide takes 100 to 219.
        const QRect onScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        if (onScreen.contains(x, y))
            return child(1);
    }
    return nullptr;
}

QStringList DSPickerAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void DSPickerAccessible::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The calls below go straight to the popup and not through mouse or key events, so the
    // disabled state has to be tested here.
    if (!picker()->isEnabled())
        return;
    // Both actions toggle: either one closes a list that is open.
    if (picker()->view() && picker()->view()->isVisible())
        picker()->hidePopup();
    else
        picker()->showPopup();
}

QStringList DSPickerAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return {text(QAccessible::Accelerator)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void DSPickerAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString DSPickerAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = value();
    const int start = qBound(0, startOffset, int(shown.size()));
    // A negative end means the end of the text, and other offsets are clamped. With "Auto", (2,
    // 99) gives "to", (-3, -1) gives "Auto" and (3, 1) gives an empty string, as the end cannot
    // fall before the start.
    const int end = endOffset < 0 ? int(shown.size()) : qBound(start, endOffset, int(shown.size()));
    return shown.mid(start, end - start);
}

int DSPickerAccessible::characterCount() const
{
    return int(value().size());
}

// The whole text is reported as a single run without attributes, whatever offset is asked for.
QString DSPickerAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
