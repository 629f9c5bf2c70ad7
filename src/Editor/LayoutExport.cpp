/*
 * Picks the layouts an export holds, proposes a name for its file, and encodes and writes the
 * result. document() and filename() look up the current layout in the same way, so given the same
 * arguments the contents and the name agree. write() takes the finished bundle and turns a refused
 * path, an encoding error or a write error into one message.
 */
#include "Editor/LayoutExport.h"

#include "Editor/ExportDestination.h"
#include "Localization/L10n.h"
#include "Persistence/AtomicFile.h"

namespace LayoutExport {
namespace {

// The pointer leads into the caller's list, so it holds only as long as that list is left
// unchanged.
const Layout *current(const QList<Layout> &layouts, std::optional<qsizetype> index)
{
    if (!index || *index < 0 || *index >= layouts.size())
        return nullptr;
    return &layouts.at(*index);
}

// QString::trimmed() would also strip line breaks and other white space. A text of blanks alone
// ends with begin equal to end and gives an empty one.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString failed(const QString &error)
{
    return L10n::text("Export failed: %1").arg(error);
}

} // namespace

LayoutBundle document(
    std::optional<ExportTarget> target, const QList<Layout> &layouts, std::optional<qsizetype> currentIndex)
{
    // An empty optional equals no value, so a missing target takes this branch too.
    if (target != ExportTarget::selected)
        return LayoutBundle{1, layouts};
    const Layout *layout = current(layouts, currentIndex);
    return LayoutBundle{1, layout ? QList<Layout>{*layout} : QList<Layout>{}};
}

QString filename(
    std::optional<ExportTarget> target, const QList<Layout> &layouts, std::optional<qsizetype> currentIndex)
{
    if (target != ExportTarget::selected)
        return L10n::text("Paneloom Layouts");
    if (const Layout *layout = current(layouts, currentIndex)) {
        QString name = layout->name;
        // A slash would split the name into folders; " a/b " ends up as "a-b".
        name.replace(u'/', u'-');
        name = trimmedOfSpacesAndTabs(name);
        if (!name.isEmpty())
            return name;
    }
    return L10n::text("Layout");
}

std::optional<QString> write(const QString &path, const LayoutBundle &bundle)
{
    if (const std::optional<QString> refused = ExportDestination::refusal(path))
        return failed(*refused);
    QString error;
    const std::optional<QByteArray> bytes = bundle.encoded(&error);
    if (!bytes)
        return failed(error);
    // Replaced only once every byte reached the disk: a full disk keeps the old file whole. The
    // user's umask and an existing file's mode say who may read it, not we.
    if (const std::optional<QString> writeError = AtomicFile::writeKeepingMode(path, *bytes))
        return failed(*writeError);
    return std::nullopt;
}

} // namespace LayoutExport
