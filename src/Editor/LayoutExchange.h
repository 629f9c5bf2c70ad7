#pragma once

#include "Editor/ExportTarget.h"
#include "Editor/LayoutBundle.h"

#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <optional>

class EditorHistory;
class EditorSelection;
class LayoutStore;
class ZoneDragSession;

// The page's export and import requests; the page opens the file panels while they are set and
// the alert while a message is.
class LayoutExchange : public QObject
{
    Q_OBJECT
public:
    LayoutExchange(LayoutStore &store, EditorHistory &history, EditorSelection &selection, ZoneDragSession &drag,
        QObject *parent = nullptr);

    const std::optional<ExportTarget> &exportTarget() const { return m_exportTarget; }
    void setExportTarget(std::optional<ExportTarget> target);
    // Ctrl+Shift+E: export the current layout; nothing without one.
    void requestExportSelected();
    bool isImporting() const { return m_isImporting; }
    // Opening the import panel ends a drag.
    void setImporting(bool importing);
    // The alert's message, after a failed import or export.
    const std::optional<QString> &importErrorMessage() const { return m_importErrorMessage; }
    // Sets the message of a failed import (or clears it).
    void setImportErrorMessage(std::optional<QString> message);
    // The message is an export's, so the alert says export.
    bool errorFromExport() const { return m_errorFromExport; }

    // What the export panel proposes and writes for the current exportTarget.
    QString exportFilename() const;
    LayoutBundle exportDocument() const;
    // The export panel closed: writes there (nothing for an empty path, a cancelled panel); a
    // failure becomes the alert's message. The request ends either way.
    void finishExport(const QString &path);
    // The import panel closed: imports the file (nothing for an empty path). The file is read,
    // parsed and checked on a worker, so the window goes on answering; the result is taken in
    // on this thread on a later turn of the event loop. A good file is one undo step, saved
    // once, with its first layout selected; a bad one changes nothing but the alert's message.
    void finishImport(const QString &path);
    // An import's file is still being read and checked.
    bool isImportRunning() const { return !m_imports.empty(); }

Q_SIGNALS:
    void changed();
    // An import was taken in: its layouts were added, or its message set.
    void importFinished();

public:
    ~LayoutExchange() override;

private:
    struct Import;
    void setError(std::optional<QString> message, bool fromExport);
    void importChecked(Import *job);

    LayoutStore &m_store;
    EditorHistory &m_history;
    EditorSelection &m_selection;
    ZoneDragSession &m_drag;
    std::optional<ExportTarget> m_exportTarget;
    bool m_isImporting = false;
    std::optional<QString> m_importErrorMessage;
    bool m_errorFromExport = false;
    // Imports whose worker has not been taken in yet.
    std::list<std::unique_ptr<Import>> m_imports;
};
