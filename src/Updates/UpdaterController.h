#pragma once

#include <QObject>
#include <QString>

// The program never updates itself: it looks for, downloads and runs nothing, and a newer version
// is one built from newer sources. The wrapper keeps the place where an in-app updater would sit,
// and a manual check tells the user so.
class UpdaterController : public QObject
{
    Q_OBJECT
public:
    // The name the log entries give the update mechanism.
    static constexpr const char *frameworkName = "package-manager";

    explicit UpdaterController(QObject *parent = nullptr);

    // Says where a newer version comes from, in a message that does not block the program.
    // `sender` is the menu item (or none); no mechanism here needs it.
    void checkForUpdates(QObject *sender);

    // The title and text of the answer to a manual check.
    static QString checkTitle();
    static QString checkText();
};
