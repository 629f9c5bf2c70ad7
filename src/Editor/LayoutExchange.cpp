/*
 * Keeps the pending export and import requests and the last error, and signals a change only when
 * one of them really differs. An export is written at once when its panel closes. An import has
 * two halves: a worker thread checks the file against a copy of the library, then a queued call
 * returns to this object's thread, which joins the worker and applies the result to the store.
 */
#include "Editor/LayoutExchange.h"

#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/LayoutExport.h"
#include "Editor/LayoutImport.h"
#include "Editor/ZoneDragSession.h"
#include "Persistence/LayoutStore.h"

#include <QMetaObject>

#include <algorithm>

#include <thread>

// Allocated on the heap because the worker and its queued report hold a raw pointer to it. No lock
// guards the result: the worker writes it before reporting, and it is read only after the join.
struct LayoutExchange::Import
{
    std::thread worker;
    LayoutImport::Checked checked; // the worker's, until it is joined
};

LayoutExchange::LayoutExchange(
    LayoutStore &store, EditorHistory &history, EditorSelection &selection, ZoneDragSession &drag, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_history(history)
    , m_selection(selection)
    , m_drag(drag)
{ }

// Joining may wait for a file check to end, but it is required: destroying a joinable std::thread
// terminates the program, and the worker still uses this object to post its report.
LayoutExchange::~LayoutExchange()
{
    // A worker reads nothing of the page's; its report, still queued, goes with the page.
    for (const std::unique_ptr<Import> &job : m_imports)
        job->worker.join();
}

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
    // The drag ends before the signal, so listeners that open the panel find none under way.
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
    // The export mark holds only together with a message, so clearing an already cleared error
    // compares equal and emits nothing.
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
    // Built first, because it depends on the target that the next line clears.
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
    // The worker gets plain copies; the store is changed on this thread only, once it is done.
    auto job = std::make_unique<Import>();
    Import *running = job.get();
    running->worker = std::thread([this, running, path, library = m_store.library()]() mutable {
        running->checked = LayoutImport::check(path, std::move(library));
        QMetaObject::invokeMethod(this, [this, running] { importChecked(running); }, Qt::QueuedConnection);
    });
    // Adding the job after its thread has started is in time: the queued report cannot run before
    // control returns to the event loop.
    m_imports.push_back(std::move(job));
}

void LayoutExchange::importChecked(Import *job)
{
    const auto found = std::find_if(m_imports.begin(), m_imports.end(),
        [job](const std::unique_ptr<Import> &running) { return running.get() == job; });
    if (found == m_imports.end())
        return;
    job->worker.join();
    const std::unique_ptr<Import> done = std::move(*found);
    // Taken off the list before the store changes, so listeners no longer see this import as
    // running; the local pointer keeps the job alive until the end.
    m_imports.erase(found);
    const LayoutImport::Result result = LayoutImport::apply(
        std::move(done->checked), m_store, [this] { m_history.snapshotBeforeChange(); });
    // A result without an error must carry at least one added ID, since first() needs a non-empty
    // list.
    if (!result.error.isEmpty())
        setImportErrorMessage(result.error);
    else
        m_selection.selectLayout(result.addedIDs.first());
    Q_EMIT importFinished();
}
