#include "App/AppAssembly.h"
#include "App/Appearance.h"
#include "App/EntryCheck.h"
#include "App/MainBundle.h"
#include "App/QtApplicationHost.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Apps/AppIdentity.h"
#include "Logging/Diagnostics.h"
#include "Persistence/DataFolder.h"
#include "Platform/Platform.h"
#include "Platform/Scheduler.h"
#include "Platform/X11/X11Platform.h"
#include "Settings/UserDefaults.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace {

void writeStandardError(const QByteArray &text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.constData() + done, std::size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const BundleInfo bundle = MainBundle::current();
    if (const std::optional<int> status
        = EntryCheck::run(bundle, ::getpid(), EntryCheck::isDebuggerAttached, writeStandardError))
        return *status;

    SingleInstance instance;
    if (instance.acquire() == SingleInstance::Role::Secondary)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paneloom"));
    QApplication::setApplicationVersion(QStringLiteral(PANELOOM_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("orvaneapp.com"));
    QGuiApplication::setDesktopFileName(bundle.identifier.value_or(QStringLiteral("com.orvaneapp.paneloom")));
    QApplication::setWindowIcon(QIcon(bundle.path + QStringLiteral("/icons/com.orvaneapp.paneloom.svg")));
    // The program lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    instance.listen();

    // The desktop behind every platform call: the X server of $DISPLAY (none: an empty desktop,
    // no window manager, so nothing is trusted).
    QtScheduler scheduler;
    X11Platform x11;
    Platform::Backend backend = x11.backend(scheduler);
    backend.appIds = AppIdentity::resolver();
    Platform::install(backend);

    DesktopColorScheme desktopScheme;
    QtApplicationHost host(&desktopScheme);
    host.setActivationPolicy(ActivationPolicy::Accessory);

    int status = 0;
    {
        AppAssembly assembly({host, bundle, Diagnostics::shortVersion(), Diagnostics::build(),
            UserDefaults::defaultFilePath(), DataFolder::libraryFile(), DataFolder::sessionsFile()});
        AppDelegate &delegate = assembly.delegate();
        QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::reopenRequested);
        TerminationSignals terminationSignals;
        delegate.endWith(terminationSignals);

        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
        status = app.exec();
    }
    Platform::uninstall();
    return status;
}
