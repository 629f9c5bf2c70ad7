#include "App/CommandLine.h"

#include "Localization/L10n.h"

#include <QCommandLineParser>

namespace CommandLine {

std::optional<int> handle(const QStringList &arguments, const QString &version,
    const std::function<void(const QByteArray &)> &writeStandardOutput)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        L10n::text("Arranges the windows of other applications into the zones of your layouts."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    // Qt's own options (-platform, -display, ...) are not ours to refuse; whatever does not parse
    // is handed on as it stands.
    if (!parser.parse(arguments))
        return std::nullopt;
    if (parser.isSet(help)) {
        writeStandardOutput(parser.helpText().toUtf8());
        return 0;
    }
    if (parser.isSet(showVersion)) {
        writeStandardOutput(QStringLiteral("Paneloom %1\n").arg(version).toUtf8());
        return 0;
    }
    return std::nullopt;
}

} // namespace CommandLine
