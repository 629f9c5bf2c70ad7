#include "Settings/NativeTiling.h"

#include "Localization/L10n.h"
#include "Logging/Log.h"

#include <QProcess>
#include <QStandardPaths>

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
    refresh();
}

NativeTiling::~NativeTiling() = default;

bool NativeTiling::hasCounterpart(Setting setting) const
{
    return m_backend->isAvailable() && !m_backend->key(setting).isEmpty();
}

void NativeTiling::refresh()
{
    QMap<Setting, bool> next;
    if (m_backend->isAvailable()) {
        for (Setting setting : allSettings) {
            // Only a stored false turns a feature off; one the desktop lacks is off anyway.
            next.insert(setting, m_backend->key(setting).isEmpty() ? false : m_backend->read(setting).value_or(true));
        }
    }
    if (next == m_values)
        return;
    m_values = next;
    Q_EMIT valuesChanged();
}

void NativeTiling::set(Setting setting, bool enabled)
{
    if (!hasCounterpart(setting))
        return;
    const QString key = m_backend->key(setting);
    if (m_backend->write(setting, enabled)) {
        Log::app().info(QStringLiteral("Set %1 %2 = %3").arg(m_backend->domain(), key, Log::boolean(enabled)));
    } else {
        Log::app().error(QStringLiteral("Failed to write %1 %2").arg(m_backend->domain(), key));
    }
    refresh();
}

QList<NativeTiling::Setting> NativeTiling::conflicts(SnapModifier snap, SnapModifier span) const
{
    QList<Setting> result;
    if (!m_backend->isAvailable())
        return result;
    for (Setting setting : allSettings) {
        // Before the first refresh every setting counts as on.
        if (!m_values.isEmpty() && !m_values.value(setting, true))
            continue;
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

struct ProcessResult
{
    bool ok = false;
    QString output;
};

// Runs a program with an argument list (never through a shell) and waits briefly for it.
ProcessResult run(const QString &program, const QStringList &arguments)
{
    ProcessResult result;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(2000))
        return result;
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

QString controlCenter()
{
    return QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
}

} // namespace

bool MutterTilingBackend::isAvailable()
{
    if (!m_available) {
        const ProcessResult schemas = run(QStringLiteral("gsettings"), {QStringLiteral("list-schemas")});
        m_available = schemas.ok && schemas.output.split(QLatin1Char('\n')).contains(mutterSchema);
    }
    return *m_available;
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

std::optional<bool> MutterTilingBackend::read(NativeTiling::Setting setting)
{
    const QString name = key(setting);
    if (name.isEmpty())
        return std::nullopt;
    const ProcessResult value = run(QStringLiteral("gsettings"), {QStringLiteral("get"), mutterSchema, name});
    const QString text = value.output.trimmed();
    if (!value.ok || (text != QLatin1String("true") && text != QLatin1String("false")))
        return std::nullopt;
    return text == QLatin1String("true");
}

bool MutterTilingBackend::write(NativeTiling::Setting setting, bool enabled)
{
    const QString name = key(setting);
    if (name.isEmpty())
        return false;
    return run(QStringLiteral("gsettings"),
        {QStringLiteral("set"), mutterSchema, name, enabled ? QStringLiteral("true") : QStringLiteral("false")})
        .ok;
}

bool MutterTilingBackend::hasSettingsProgram() const
{
    return !controlCenter().isEmpty();
}

void MutterTilingBackend::openSettings()
{
    const QString program = controlCenter();
    if (!program.isEmpty())
        QProcess::startDetached(program, {QStringLiteral("multitasking")});
}
