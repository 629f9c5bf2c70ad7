#pragma once

#include <QObject>
#include <QString>

// Software updates on Linux come from the package manager (or whatever channel installed the
// program), never from the program itself: it downloads and runs nothing. The wrapper keeps
// the place where an in-app updater would sit, and a manual check tells the user where updates
// come from.
class UpdaterController : public QObject
{
    Q_OBJECT
public:
    // The name the log entries give the update mechanism.
    static constexpr const char *frameworkName = "package-manager";

    explicit UpdaterController(QObject *parent = nullptr);

    // Shows where updates come from, in a message box that does not block the program. `sender`
    // is the menu item (or none); no mechanism here needs it.
    void checkForUpdates(QObject *sender);

    // The title and text of the answer to a manual check.
    static QString checkTitle();
    static QString checkText();
};
