#include "App/AppAssembly.h"
#include "App/ApplicationAccessible.h"
#include "App/Appearance.h"
#include "App/CommandLine.h"
#include "App/EntryCheck.h"
#include "App/QtApplicationHost.h"
#include "App/SingleInstance.h"
#include "App/StatusItem.h"
#include "App/TerminationSignals.h"
#include "Apps/AppIdentity.h"
#include "Logging/Diagnostics.h"
#include "Persistence/DataFolder.h"
#include "Platform/Platform.h"
#include "Platform/Scheduler.h"
#include "Platform/X11/X11DisplayCheck.h"
#include "Platform/X11/X11Platform.h"
#include "Platform/X11/X11SelectionOwner.h"
#include "Platform/X11/X11TrayColors.h"
#include "Settings/DSButtonAccessible.h"
#include "Settings/DSPickerAccessible.h"
#include "Settings/MainBundle.h"
#include "Settings/UserDefaults.h"
#include "Settings/WheelPolicy.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace {

void writeAll(int fd, const QByteArray &text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, std::size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

void writeStandardError(const QByteArray &text)
{
    writeAll(STDERR_FILENO, text);
}

void writeStandardOutput(const QByteArray &text)
{
    writeAll(STDOUT_FILENO, text);
}

// libdbus starts a private bus (dbus-launch and a dbus-daemon that outlive the program) when no
// session bus is known. Without one, the program and Qt simply find none.
void neverAutolaunchASessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The bus a systemd user session provides, which libdbus would find by itself.
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// The toolkit aborts on a display it cannot open; say why in one line instead, before anything
// (the single-instance lock among it) is made. Only the X platform needs a display.
std::optional<QString> displayProblem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    return X11DisplayCheck::problem();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        // A core application only, so --help needs no display.
        QCoreApplication parsing(argc, argv);
        if (const std::optional<int> status
            = CommandLine::handle(QCoreApplication::arguments(), Diagnostics::shortVersion(), writeStandardOutput))
            return *status;
    }
    const BundleInfo bundle = MainBundle::current();
    if (const std::optional<int> status
        = EntryCheck::run(bundle, ::getpid(), EntryCheck::isDebuggerAttached, writeStandardError))
        return *status;

    if (const std::optional<QString> problem = displayProblem()) {
        writeStandardError(QStringLiteral("Paneloom cannot start: %1.\n").arg(*problem).toLocal8Bit());
        return 1;
    }

    SingleInstance instance;
    if (instance.acquire() == SingleInstance::Role::Secondary) {
        if (instance.primaryAnswered())
            writeStandardOutput("Paneloom is already running; showing its window.\n");
        else
            writeStandardError("Paneloom is already running but did not answer.\n");
        return 0;
    }
    neverAutolaunchASessionBus();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paneloom"));
    QApplication::setApplicationVersion(QStringLiteral(PANELOOM_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("orvaneapp.com"));
    QGuiApplication::setDesktopFileName(bundle.identifier.value_or(QStringLiteral("com.orvaneapp.paneloom")));
    QApplication::setWindowIcon(QIcon(bundle.path + QStringLiteral("/icons/com.orvaneapp.paneloom.svg")));
    // The program lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    DSButtonAccessible::installFactory();
    DSPickerAccessible::installFactory();
    ApplicationAccessible::install();
    WheelPolicy::install();
    QtScheduler scheduler;
    instance.listen(scheduler);

    // The desktop the assembly hands its objects: the X server of $DISPLAY (none: an empty
    // desktop, no window manager, so nothing is trusted).
    X11Platform x11;
    Platform::Backend backend = x11.backend(scheduler);
    backend.appIds = AppIdentity::resolver();

    DesktopColorScheme desktopScheme;
    QtApplicationHost host(&desktopScheme);
    host.setActivationPolicy(ActivationPolicy::Accessory);
    // The tray icon follows the tray's colours, else the desktop's scheme.
    X11TrayColors trayColors(x11.connection(), x11.trayManager());

    int status = 0;
    {
        AppAssembly assembly({host, bundle, Diagnostics::shortVersion(), Diagnostics::build(),
            UserDefaults::defaultFilePath(), DataFolder::libraryFile(), DataFolder::sessionsFile(), backend,
            &trayColors, &desktopScheme});
        AppDelegate &delegate = assembly.delegate();
        QObject::connect(
            &x11.trayManager(), &X11SelectionOwner::ownerChanged, &assembly.statusItem(), &StatusItem::trayChanged);
        QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::reopenRequested);
        TerminationSignals terminationSignals;
        delegate.endWith(terminationSignals);

        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
        status = app.exec();
    }
    return status;
}
