#pragma once

#include <QWidget>

class AccessibilityPermission;
class DSLabel;
class QLabel;

// The Permissions settings page: whether a window manager the program can work with is running,
// with a button that checks again at once.
class PermissionsPane : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsPane(AccessibilityPermission &permission, QWidget *parent = nullptr);

    // The colour of the status (green when trusted, orange when not), as last shown.
    QColor statusColor() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();

    AccessibilityPermission &m_permission;
    QWidget *m_badge;
    DSLabel *m_title;
    DSLabel *m_detail;
};
