#pragma once

#include <QWidget>

class AccessibilityPermission;
class DSSectionHeader;

// The Permissions settings page: one settings card whose heading says whether a window manager
// the program can work with is running, with a button that checks again at once.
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
    DSSectionHeader *m_header = nullptr;
};
