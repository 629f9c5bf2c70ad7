/*
 * Mirrors the desktop's tiling switches in a cached map and writes changes through a backend that
 * runs `gsettings` as a child process. refresh() asks the backend to read, apply() turns the
 * answer into the map, and a write ends in another refresh, so the cache changes by reading alone.
 * The mutter backend first checks that its schema is listed, remembers the result, then gets its
 * single key. Answers may come before the call returns or later from the event loop, and the state
 * flags are ordered to allow both.
 */
#include "Settings/NativeTiling.h"

#include "Localization/L10n.h"
#include "Logging/Log.h"

#include <QProcess>
#include <QStandardPaths>

#include <utility>

QString NativeTiling::rawValue(Setting setting)
{
    switch (setting) {
    case Setting::edgeDrag:
        return QStringLiteral("EnableTilingByEdgeDrag");
    case Setting::topEdgeDrag:
        return QStringLiteral("EnableTopTilingByEdgeDrag");
    case Setting::optionAccelerator:
        return QStringLiteral("EnableTilingOptionAccelerator");
    }
    return {};
}

QString NativeTiling::title(Setting setting)
{
    switch (setting) {
    case Setting::edgeDrag:
        return L10n::text("Drag windows to screen edges to tile");
    case Setting::topEdgeDrag:
        return L10n::text("Drag windows to menu bar to fill screen");
    case Setting::optionAccelerator:
        return L10n::text("Hold Option key while dragging windows to tile");
    }
    return {};
}

QString NativeTiling::helper(Setting setting)
{
    switch (setting) {
    case Setting::edgeDrag:
        return L10n::text("Competes with Paneloom's drag-to-snap and edge snapping.");
    case Setting::topEdgeDrag:
        return L10n::text("Competes with Paneloom's top-edge snap.");
    case Setting::optionAccelerator:
        return L10n::text("Conflicts when Option is your snap or span modifier.");
    }
    return {};
}

NativeTiling::NativeTiling(QObject *parent)
    : NativeTiling(std::make_unique<MutterTilingBackend>(), parent)
{ }

NativeTiling::NativeTiling(std::unique_ptr<NativeTilingBackend> backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
    // A backend that answers at once emits valuesChanged here, before anyone can connect, so a new
    // owner should also look at values().
    refresh();
}

NativeTiling::~NativeTiling() = default;

bool NativeTiling::hasCounterpart(Setting setting) const
{
    return m_available.value_or(false) && !m_backend->key(setting).isEmpty();
}

void NativeTiling::refresh()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    // Set before read(), which may answer before it returns; setting it afterwards would leave it
    // true for good and block later refreshes.
    m_reading = true;
    m_backend->read([this](bool available, const QMap<Setting, std::optional<bool>> &stored) {
        // Cleared before the repeat below, as refresh() would otherwise only set m_readAgain again
        // and start no read.
        m_reading = false;
        apply(available, stored);
        if (std::exchange(m_readAgain, false))
            refresh();
    });
}

void NativeTiling::apply(bool available, const QMap<Setting, std::optional<bool>> &stored)
{
    QMap<Setting, bool> next;
    if (available) {
        // Each setting gets an entry, so with mutter and an unreadable key the result is edgeDrag
        // on and the other two off.
        for (Setting setting : allSettings) {
            // Only a stored false turns a feature off; one the desktop lacks is off anyway.
            next.insert(setting, m_backend->key(setting).isEmpty() ? false : stored.value(setting).value_or(true));
        }
    }
    // An unset m_available equals neither true nor false, so the first answer signals even when
    // the desktop has no such settings and both maps are empty.
    if (next == m_values && m_available == available)
        return;
    m_values = next;
    m_available = available;
    Q_EMIT valuesChanged();
}

void NativeTiling::set(Setting setting, bool enabled)
{
    // Also drops writes made before the first answer, when no counterpart is known yet.
    if (!hasCounterpart(setting))
        return;
    m_backend->write(setting, enabled, [this, setting, enabled](bool ok) {
        const QString key = m_backend->key(setting);
        if (ok)
            Log::app().info(QStringLiteral("Set %1 %2 = %3").arg(m_backend->domain(), key, Log::boolean(enabled)));
        else
            Log::app().error(QStringLiteral("Failed to write %1 %2").arg(m_backend->domain(), key));
        // Runs after a failed write too, so the cache follows what the desktop holds rather than
        // what was asked for.
        refresh();
    });
}

QList<NativeTiling::Setting> NativeTiling::conflicts(SnapModifier snap, SnapModifier span) const
{
    QList<Setting> result;
    if (!m_available.value_or(false))
        return result;
    for (Setting setting : allSettings) {
        if (!m_values.value(setting, true))
            continue;
        // The accelerator matters only if Option is the snap or the span modifier; the two drag
        // settings compete whatever the modifiers are.
        if (setting == Setting::optionAccelerator && snap != SnapModifier::option && span != SnapModifier::option)
            continue;
        result.append(setting);
    }
    return result;
}

bool NativeTiling::canOpenSystemSettings() const
{
    return m_backend->hasSettingsProgram();
}

void NativeTiling::openSystemSettings()
{
    m_backend->openSettings();
}

namespace {

const QString mutterSchema = QStringLiteral("org.gnome.mutter");

QString controlCenter()
{
    return QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
}

} // namespace

MutterTilingBackend::MutterTilingBackend()
    : m_processes(std::make_unique<QObject>())
{ }

MutterTilingBackend::~MutterTilingBackend()
{
    // Nothing answers once the backend is gone: a process still running is stopped unheard.
    for (QProcess *process : m_processes->findChildren<QProcess *>()) {
        // Disconnecting comes first because kill() and the wait can deliver finished(), whose
        // callback would reach into objects being destroyed. The wait is limited to one second for
        // each process.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

void MutterTilingBackend::run(const QStringList &arguments, std::function<void(bool ok, const QString &output)> done)
{
    const QString path = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (path.isEmpty()) {
        // Answers before run() returns, so callers must have their state ready beforehand.
        done(false, {});
        return;
    }
    auto *process = new QProcess(m_processes.get());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        // Deletion is deferred because the process is still emitting this signal, and its output
        // is read on the next line.
        process->deleteLater();
        // A crash arrives here with CrashExit and counts as failure, whatever the exit code says.
        done(status == QProcess::NormalExit && code == 0, QString::fromUtf8(process->readAllStandardOutput()));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        // A process that ran ends with finished(); one that never started only says this.
        if (error != QProcess::FailedToStart)
            return;
        // Dropping both connections makes sure `done` is called once for this process.
        process->disconnect();
        process->deleteLater();
        done(false, {});
    });
    process->start(path, arguments, QIODevice::ReadOnly);
}

void MutterTilingBackend::read(ReadDone done)
{
    if (m_available) {
        readValues(std::move(done));
        return;
    }
    run({QStringLiteral("list-schemas")}, [this, done = std::move(done)](bool ok, const QString &output) {
        // Whole lines are compared, so a longer name such as org.gnome.mutter.keybindings does not
        // count as the schema. A failed listing is stored as false as well, and later reads then
        // answer without running anything.
        m_available = ok && output.split(QLatin1Char('\n')).contains(mutterSchema);
        readValues(done);
    });
}

void MutterTilingBackend::readValues(ReadDone done)
{
    // Needs m_available to be set, which both paths in read() see to before calling.
    if (!*m_available) {
        done(false, {});
        return;
    }
    // mutter keeps the one switch only.
    const NativeTiling::Setting setting = NativeTiling::Setting::edgeDrag;
    run({QStringLiteral("get"), mutterSchema, key(setting)},
        [setting, done = std::move(done)](bool ok, const QString &output) {
            const QString text = output.trimmed();
            QMap<NativeTiling::Setting, std::optional<bool>> stored;
            // Other output, or a failed command, leaves the map empty while the answer still says
            // available; apply() then takes the setting as on.
            if (ok && (text == QLatin1String("true") || text == QLatin1String("false")))
                stored.insert(setting, text == QLatin1String("true"));
            done(true, stored);
        });
}

QString MutterTilingBackend::domain() const
{
    return mutterSchema;
}

// mutter's one switch covers dragging to the side edges and to the top edge alike; it has no
// separate top-edge switch and no modifier that tiles while dragging.
QString MutterTilingBackend::key(NativeTiling::Setting setting) const
{
    return setting == NativeTiling::Setting::edgeDrag ? QStringLiteral("edge-tiling") : QString();
}

void MutterTilingBackend::write(NativeTiling::Setting setting, bool enabled, WriteDone done)
{
    const QString name = key(setting);
    if (name.isEmpty()) {
        done(false);
        return;
    }
    // For edgeDrag and true this runs `gsettings set org.gnome.mutter edge-tiling true`; success
    // means that it exited normally with code 0.
    run({QStringLiteral("set"), mutterSchema, name, enabled ? QStringLiteral("true") : QStringLiteral("false")},
        [done = std::move(done)](bool ok, const QString &) { done(ok); });
}

bool MutterTilingBackend::hasSettingsProgram() const
{
    return !controlCenter().isEmpty();
}

void MutterTilingBackend::openSettings()
{
    // Looked up again at each call, since the program may have been removed after
    // hasSettingsProgram() was asked.
    const QString program = controlCenter();
    if (!program.isEmpty())
        QProcess::startDetached(program, {QStringLiteral("multitasking")});
}
