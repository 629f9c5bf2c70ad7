#pragma once

#include <QAbstractButton>

// One display of the apply bar: its number in a circle, its name and, while the shown layout is
// bound to it, a check mark, all in the accent. Clicking it binds or unbinds; what it would do
// is its tooltip and also its accessible name, so a screen reader announces the action.
class DisplayBindingChip : public QAbstractButton
{
    Q_OBJECT
public:
    // `index` is the display's position among the screens, counted from 0.
    DisplayBindingChip(qsizetype index, QString name, bool isActive, QWidget *parent = nullptr);

    qsizetype index() const { return m_index; }
    const QString &name() const { return m_name; }
    bool isActive() const { return m_isActive; }
    bool isHovering() const { return m_isHovering; }
    void setState(qsizetype index, const QString &name, bool isActive);

    // "Unbind from display 1" or "Bind to display 1 (DELL U2720Q)".
    QString helpText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refreshHelp();

    qsizetype m_index;
    QString m_name;
    bool m_isActive;
    bool m_isHovering = false;
};
