#pragma once

#include <QAccessibleWidget>

class QComboBox;
class QLabel;

// The accessibility tree's view of every picker (combo box). It is announced by what it picks,
// its label, and shows its choice as its value and as its text, so a screen reader says "Layout
// for Workspace 3, combo box, Use display default". (Qt's own interface on this desktop names a
// combo box by its current text and leaves the label to a relation only a sibling label gets, so
// every picker read as its value.)
//
// The label is the accessible name set on the picker, else the text of a label whose buddy it
// is, anywhere in its window; a picker with neither is named by its choice, as before.
class DSPickerAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DSPickerAccessible(QComboBox *picker);

    // Installs the factory for the process; later calls do nothing.
    static void installFactory();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;

    // The list the picker opens, and its line edit when it has one.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // The choice as read-only text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QComboBox *picker() const;
    QString value() const;
    // A label anywhere in the window whose buddy is the picker.
    QLabel *label() const;
};
