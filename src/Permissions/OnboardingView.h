#pragma once

#include <QWidget>

class AccessibilityPermission;
class DSLabel;
class Preferences;
class QLabel;
class QPushButton;
class QToolButton;

// The window shown while no window manager the program can work with is running: why one is
// needed, a button to check again and the state found. It never closes itself; the program
// closes it once a window manager is found.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    OnboardingView(AccessibilityPermission &permission, Preferences &preferences, QWidget *parent = nullptr);

    QPushButton *recheckButton() const { return m_recheck; }
    QLabel *statusLabel() const { return m_status; }
    QToolButton *disclosureButton() const { return m_disclosure; }
    QWidget *disclosureContent() const { return m_details; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateStatus();
    // 520 wide, as tall as the content at that width.
    void fitHeight();

    AccessibilityPermission &m_permission;
    QLabel *m_headerSymbol = nullptr;
    QPushButton *m_recheck = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_details = nullptr;
    bool m_updating = false;
};
