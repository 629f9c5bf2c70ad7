#pragma once

#include "Settings/MainNavigation.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class AccessibilityPermission;
class QAbstractButton;
class QLabel;
class QVariantAnimation;

// The band over the main window's page: the brand, the switcher between the two pages and, while
// no window manager is running, a warning pill. A click on a segment slides the selection
// capsule across; a page change made elsewhere (a menu, the tray) moves it at once.
class MainHeader : public QWidget
{
    Q_OBJECT
public:
    MainHeader(MainNavigation &nav, AccessibilityPermission &permission, QWidget *parent = nullptr);

    QAbstractButton *segment(MainSection section) const { return m_segments.value(section); }
    // True while a segment click is being applied, so the page can play its transition.
    bool isSwitchingByClick() const { return m_switchingByClick; }
    bool isCapsuleMoving() const { return !m_capsuleAnimation.isNull(); }
    // The warning (shown while untrusted) and the empty filler that takes its place.
    QLabel *statusPill() const { return m_pill; }
    QWidget *statusFiller() const { return m_filler; }
    // The selection capsule in header coordinates.
    QRectF capsuleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(MainSection section);
    void followSection();
    void followTrust();
    QRectF segmentRectInSwitcher(qreal position) const;

    MainNavigation &m_nav;
    AccessibilityPermission &m_permission;
    QWidget *m_switcher = nullptr;
    QMap<MainSection, QAbstractButton *> m_segments;
    qreal m_capsulePosition = 0;
    QPointer<QVariantAnimation> m_capsuleAnimation;
    bool m_switchingByClick = false;
    QWidget *m_pillBox = nullptr;
    QLabel *m_pill = nullptr;
    QWidget *m_filler = nullptr;

    friend class MainSwitcherTrack;
};
