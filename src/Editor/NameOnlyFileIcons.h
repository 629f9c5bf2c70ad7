#pragma once

#include <QFileIconProvider>

// The icons and kinds a file panel shows, told from each file's name and type alone. The
// toolkit's own look into a file's first bytes when its name says nothing, and reading a file of
// /proc (kmsg) or a device waits until it has something to say: the panel, and the program with
// it, would stop answering while the user merely looks through a folder.
class NameOnlyFileIcons : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};
