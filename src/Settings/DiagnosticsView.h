#pragma once

#include "Logging/Diagnostics.h"

#include <QWidget>

#include <optional>

class AccessibilityPermission;
class DiagnosticsActions;
class DSLabel;
class LayoutStore;
class QLabel;
class QProgressBar;
class QPushButton;
class SessionStore;
class UserDefaults;

// The Diagnostics settings page: what a support request needs to know about this copy, links to
// new bug and feature reports, and an export of a diagnostics folder. The export runs off the
// main thread; the page shows its progress, then its result or error. A bug report exports to
// the Desktop first, then shows the folder and opens the report form.
class DiagnosticsView : public QWidget
{
    Q_OBJECT
public:
    DiagnosticsView(LayoutStore &layoutStore, SessionStore &sessions, AccessibilityPermission &permission,
        const UserDefaults &defaults, DiagnosticsActions &actions, QWidget *parent = nullptr);

    // The "Export Diagnostics…" action: asks for a folder, then exports there.
    void runExport();
    // The "Report a Bug…" action.
    void reportBug();
    // Starts an export to `destination` and returns at once.
    void performExport(const QString &destination, bool openBugReport);

    bool isExporting() const { return m_exporting; }
    const std::optional<Diagnostics::ExportResult> &lastExport() const { return m_lastExport; }
    const std::optional<QString> &exportError() const { return m_exportError; }

    QPushButton *reportBugButton() const { return m_reportBug; }
    QPushButton *requestFeatureButton() const { return m_requestFeature; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *openLogFolderButton() const { return m_openLog; }
    QPushButton *showInFolderButton() const { return m_showInFolder; }
    QWidget *progressRow() const { return m_progressRow; }
    QWidget *resultRow() const { return m_resultRow; }
    QWidget *errorRow() const { return m_errorRow; }
    QLabel *resultText() const { return m_resultText; }
    QLabel *errorText() const { return m_errorText; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void apply(const Diagnostics::ExportOutcome &outcome, bool openBugReport);
    void render();
    void paintSymbols();

    LayoutStore &m_layoutStore;
    SessionStore &m_sessions;
    AccessibilityPermission &m_permission;
    const UserDefaults &m_defaults;
    DiagnosticsActions &m_actions;

    std::optional<Diagnostics::ExportResult> m_lastExport;
    std::optional<QString> m_exportError;
    bool m_exporting = false;

    QPushButton *m_reportBug = nullptr;
    QPushButton *m_requestFeature = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_openLog = nullptr;
    QWidget *m_progressRow = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_resultRow = nullptr;
    QLabel *m_resultIcon = nullptr;
    QLabel *m_resultText = nullptr;
    QPushButton *m_showInFolder = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorText = nullptr;
};
