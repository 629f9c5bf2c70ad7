#pragma once

#include "Models/DisplayProfile.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class DisplayManager;
class LayoutStore;
class SessionStore;

// The card of one display profile on the Profiles page: its name with "Active" or "Activate",
// rename and delete buttons, a layout picker for each connected display, the auto-restore scene
// and a warning when its bindings name displays that are not connected. Layout and scene choices
// are written into the store at once; activate, rename and delete go to the page as signals.
class ProfileRow : public QWidget
{
    Q_OBJECT

public:
    ProfileRow(const DisplayProfile &profile, bool isActive, bool isOnlyProfile, LayoutStore &store,
        DisplayManager &displayManager, SessionStore &sessions, QWidget *parent = nullptr);

    // Shows the profile (the same one, as the store holds it now) with the current displays,
    // layouts and scenes. A control that had the focus keeps it.
    void setProfile(const DisplayProfile &profile, bool isActive, bool isOnlyProfile);
    const DisplayProfile &profile() const { return m_profile; }
    bool isActive() const { return m_isActive; }

    // The profile's displays that are not connected, sorted.
    static QStringList knownDisplays(const DisplayProfile &profile, const DisplayManager &displayManager);
    // The binding list after choosing `layoutID` (none: "Default") for a display: its bindings
    // removed, and a new one appended at the end for a layout.
    static QList<DisplayBinding> rebound(
        const QList<DisplayBinding> &bindings, const QString &displayUUID, const std::optional<QUuid> &layoutID);

Q_SIGNALS:
    // The user asked to activate, rename or delete the profile.
    void activateRequested();
    void renameRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QWidget *buildBody();

    DisplayProfile m_profile;
    bool m_isActive;
    bool m_isOnlyProfile;
    LayoutStore &m_store;
    DisplayManager &m_displayManager;
    SessionStore &m_sessions;
    QWidget *m_body = nullptr;
};
