/*
 * Shares the library's file name, a sample layout, a builder for file texts and the names of the
 * default layouts between the store tests.
 */
#pragma once

#include "Persistence/LayoutStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The layout library's file as the store tests write and read it.
namespace LayoutLibraryFile {

inline const QString kLibrary = QStringLiteral("library.json");

inline const char *const kLayoutA = R"({"id":"11111111-1111-4111-8111-111111111111","name":"Mine","zones":[
    {"id":"11111111-1111-4111-8111-1111111111A1","rect":[[0,0],[1,1]],"name":"All"}],"autoFill":true})";

// Only adds the outer braces, so a caller can also build texts that a QJsonObject could not hold,
// such as one with a key given twice.
inline QByteArray library(const QByteArray &members)
{
    return "{" + members + "}";
}

inline QStringList layoutNames(const LayoutStore &store)
{
    QStringList names;
    for (const Layout &layout : store.layouts())
        names.append(layout.name);
    return names;
}

inline const QStringList kDefaultNames{QStringLiteral("Three Columns"), QStringLiteral("Halves"),
    QStringLiteral("Main + Sidebar"), QString::fromUtf8("2×2 Grid")};

} // namespace LayoutLibraryFile
