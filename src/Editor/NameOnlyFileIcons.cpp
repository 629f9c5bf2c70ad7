/*
 * Finds a file's icon and kind by matching its name in the MIME database, without opening it;
 * folders are answered before any lookup.
 */
#include "Editor/NameOnlyFileIcons.h"

#include "Localization/L10n.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Whatever the name says, or nothing for a folder or anything that is not a regular file.
QMimeType byName(const QFileInfo &info)
{
    if (!info.isFile())
        return QMimeType();
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QIcon NameOnlyFileIcons::icon(const QFileInfo &info) const
{
    if (info.isDir())
        return icon(QAbstractFileIconProvider::Folder);
    const QIcon plain = icon(QAbstractFileIconProvider::File);
    const QMimeType mime = byName(info);
    return mime.isValid() ? QIcon::fromTheme(mime.iconName(), plain) : plain;
}

QString NameOnlyFileIcons::type(const QFileInfo &info) const
{
    if (info.isDir())
        return L10n::text("Folder");
    const QMimeType mime = byName(info);
    // An unknown extension still gives a valid type, the database's default
    // application/octet-stream, so this answer is for what is not a regular file.
    if (!mime.isValid())
        return L10n::text("File");
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
