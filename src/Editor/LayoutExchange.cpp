#include "Editor/LayoutExchange.h"

#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/LayoutExport.h"
#include "Editor/LayoutImport.h"
#include "Editor/ZoneDragSession.h"
#include "Persistence/LayoutStore.h"

LayoutExchange::LayoutExchange(
    LayoutStore &store, EditorHistory &history, EditorSelection &selection, ZoneDragSession &drag, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_history(history)
    , m_selection(selection)
    , m_drag(drag)
{ }

void LayoutExchange::setExportTarget(std::optional<ExportTarget> target)
{
    if (target == m_exportTarget)
        return;
    m_exportTarget = target;
    Q_EMIT changed();
}

void LayoutExchange::requestExportSelected()
{
    if (m_selection.currentIndex())
        setExportTarget(ExportTarget::selected);
}

void LayoutExchange::setImporting(bool importing)
{
    if (importing == m_isImporting)
        return;
    if (importing)
        m_drag.interrupt();
    m_isImporting = importing;
    Q_EMIT changed();
}

void LayoutExchange::setImportErrorMessage(std::optional<QString> message)
{
    setError(std::move(message), false);
}

void LayoutExchange::setError(std::optional<QString> message, bool fromExport)
{
    fromExport = fromExport && message;
    if (message == m_importErrorMessage && fromExport == m_errorFromExport)
        return;
    m_importErrorMessage = std::move(message);
    m_errorFromExport = fromExport;
    Q_EMIT changed();
}

QString LayoutExchange::exportFilename() const
{
    return LayoutExport::filename(m_exportTarget, m_store.layouts(), m_selection.currentIndex());
}

LayoutBundle LayoutExchange::exportDocument() const
{
    return LayoutExport::document(m_exportTarget, m_store.layouts(), m_selection.currentIndex());
}

void LayoutExchange::finishExport(const QString &path)
{
    const LayoutBundle document = exportDocument();
    setExportTarget(std::nullopt);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> error = LayoutExport::write(path, document))
        setError(*error, true);
}

void LayoutExchange::finishImport(const QString &path)
{
    setImporting(false);
    if (path.isEmpty())
        return;
    m_drag.interrupt();
    const LayoutImport::Result result
        = LayoutImport::importFile(path, m_store, [this] { m_history.snapshotBeforeChange(); });
    if (!result.error.isEmpty()) {
        setImportErrorMessage(result.error);
        return;
    }
    m_selection.selectLayout(result.addedIDs.first());
}
