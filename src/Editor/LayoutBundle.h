#pragma once

#include "Models/Layout.h"
#include "Persistence/StoreFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The content of a layout exchange file: a format version and layouts, each in the same JSON
// form as in the library file. Written as {"layouts": [...], "version": 1}, indented, with the
// keys of every object sorted. Read from such an object (any whole-number version) or from a
// bare array of layouts, which counts as version 1.
struct LayoutBundle
{
    qint64 version = 1;
    QList<Layout> layouts;

    // The file's bytes (UTF-8), or none when a layout cannot be written (a number JSON cannot
    // hold); `error` then says where. A file whose indentation would take it past `readLimit`
    // bytes, more than an import reads, is written without it, so that every export imports.
    std::optional<QByteArray> encoded(QString *error = nullptr, qint64 readLimit = StoreFile::maxBytes) const;

    // Reads a file's bytes. The error names where reading failed, in the form the top level
    // has ("layouts[3].zones[1].rect: expected a rectangle ...", "[0].name: missing", "illegal
    // number at offset 17"). Rectangles are taken as they are; judging them is the importer's.
    // `bareArray` tells which of the two forms the file has, for further messages.
    static std::optional<LayoutBundle> decode(
        const QByteArray &bytes, QString *error = nullptr, bool *bareArray = nullptr);
};
