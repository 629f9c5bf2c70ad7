#pragma once

#include "Models/Layout.h"
#include "Persistence/LayoutLibrary.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/StoreFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

// Turns a layout exchange file into new layouts of the library. A file is taken whole or not at
// all: every layout must read, every zone must lie on the display (so that no canvas, frame or
// percentage computed from it overflows), no layout may exceed the bounds below, and the library
// must still fit in its file afterwards, else nothing changes.
namespace LayoutImport {

// Larger files are refused before they are read: the library file may hold no more, so such a
// file could never be kept. An export of a thousand twelve-zone layouts takes about 4 MB.
inline constexpr qint64 maxFileSize = StoreFile::maxBytes;

// Bounds no layout made for real use comes near: a grid of zones a thirtieth of the display
// wide and high is 900 zones (a few dozen pixels each), and a layout's or zone's name is one
// line in a list. Past them a file is something else (generated, damaged or hostile), and every
// view that draws or names each zone would stall on it.
inline constexpr qsizetype maxZonesPerLayout = 1000;
inline constexpr qsizetype maxNameLength = 1000;

// Whether a zone rectangle is a part of the display, allowing for a little rounding in files
// that other programs wrote: x, y >= -0.001, width and height > 0, right and bottom edges at
// most 1.001. Refuses NaN.
bool isDisplayFraction(const QRectF &rect);

// The whole content of a regular file of at most maxFileSize bytes, or the reason it cannot be
// read. A FIFO, a device or a folder is refused without reading, so it can never block.
struct FileRead
{
    QByteArray bytes;
    QString error; // empty on success
};
FileRead readFile(const QString &path);

// Names a batch apart from the names given and from each other. take() gives `name` when it
// is not taken yet, else the first of "name (2)", "name (3)", ... that is not, and takes it.
// Each name's search goes on from where the last one for it stopped, so a batch of thousands
// of equal names costs no more than as many different ones.
class UniqueNames
{
public:
    explicit UniqueNames(QSet<QString> taken);
    QString take(const QString &name);

private:
    QSet<QString> m_taken;
    QHash<QString, qint64> m_nextSuffix;
};

// The layouts of a file, made ready to be appended to a library that holds `library`: new
// identifiers for layouts and zones, names made unique against the library and each other in
// file order, auto-fill off; zone order, rectangles and names as in the file. Exactly one of
// the two fields is filled; `error` is the message to show.
struct Prepared
{
    QList<Layout> layouts;
    QString error;
    QStringList fileNames; // the layouts' names as the file gives them
};
Prepared prepare(const QByteArray &bytes, const QString &fileName, const QList<Layout> &library);

// What an import did: the identifiers of the added layouts in file order, or the message to
// show (then nothing changed).
struct Result
{
    QList<QUuid> addedIDs;
    QString error;
};

// The long part of an import, which touches nothing but its arguments and so may run on a worker:
// reads, parses and checks the file at `path`, makes its layouts ready for `library` (a
// snapshot of the store, LayoutStore::library()) and writes out the library with them, to
// check that it fits in its file. Exactly one of `layouts` and `error` is filled.
struct Checked
{
    QString fileName;
    LayoutLibrary madeFrom;
    QList<Layout> layouts;
    QStringList fileNames;
    LayoutStore::Encoded library;
    QString error;
};
Checked check(const QString &path, LayoutLibrary library);

// The rest, on the store's thread: a good file runs `beforeChange` once (the editor records its
// undo step there), then appends all layouts and saves once. Where the store changed since the
// snapshot, the names are made unique again and the size checked again first.
Result apply(Checked checked, LayoutStore &store, const std::function<void()> &beforeChange = {});

// Both in turn, on the store's thread.
Result importFile(const QString &path, LayoutStore &store, const std::function<void()> &beforeChange = {});

} // namespace LayoutImport
