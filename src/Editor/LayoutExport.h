#pragma once

#include "Editor/ExportTarget.h"
#include "Editor/LayoutBundle.h"

#include <QList>
#include <QString>

#include <optional>

// What the editor's export writes and under which name it proposes to write it. `target` none
// stands for a closed export panel and is treated like `all`; `currentIndex` is the current
// layout's index in `layouts`, checked before use.
namespace LayoutExport {

// Version 1 with every layout in library order, or with the current layout alone (no layout
// without a current one).
LayoutBundle document(
    std::optional<ExportTarget> target, const QList<Layout> &layouts, std::optional<qsizetype> currentIndex);

// The proposed file name without its extension: "Paneloom Layouts" for all layouts; for the
// current one its name with "/" turned into "-" and spaces and tabs trimmed from both ends,
// else "Layout".
QString filename(
    std::optional<ExportTarget> target, const QList<Layout> &layouts, std::optional<qsizetype> currentIndex);

// Writes the bundle to `path` in one step, so a failure leaves no file and an existing file
// whole; an existing file keeps its mode, a new one gets the user's umask. A path that is no
// place for it (ExportDestination::refusal) is not written. Returns the message for the alert
// ("Export failed: ..."), or nothing on success.
std::optional<QString> write(const QString &path, const LayoutBundle &bundle);

} // namespace LayoutExport
