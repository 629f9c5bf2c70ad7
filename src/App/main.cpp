#include "App/AppDelegate.h"
#include "App/Appearance.h"
#include "App/EntryCheck.h"
#include "App/InterimParts.h"
#include "App/MainBundle.h"
#include "App/QtApplicationHost.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Platform/Scheduler.h"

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
    if (const std::optional<int> status = EntryCheck::run(bundle, ::getpid(), EntryCheck::isDebuggerAttached, writeStandardError))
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

    QtScheduler scheduler;
    DesktopColorScheme desktopScheme;
    QtApplicationHost host(&desktopScheme);
    host.setActivationPolicy(ActivationPolicy::Accessory);

    InterimPreferences preferences;
    InterimTrust permission;
    InterimWindows windows;
    InterimControllers controllers;

    AppDelegate delegate({host, preferences, permission, windows, controllers, scheduler, nullptr, bundle,
                          QStringLiteral(PANELOOM_VERSION), QStringLiteral("0")});
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::reopenRequested);
    TerminationSignals terminationSignals;
    delegate.endWith(terminationSignals);

    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
