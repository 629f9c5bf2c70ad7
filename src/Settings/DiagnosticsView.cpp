/*
 * Builds the page's three cards and carries one export cycle through a small set of shared
 * members. A click on either export button leads to performExport, which marks the export as
 * running and hands the work to the actions object; the outcome comes back through a callback to
 * apply. These two methods change m_exporting, m_exportError and m_lastExport, and render turns
 * those members into enabled buttons and visible rows, so a change to them shows only after a
 * render.
 */
#include "Settings/DiagnosticsView.h"

#include "Localization/L10n.h"
#include "Permissions/AccessibilityPermission.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/DSFormRow.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/DiagnosticsActions.h"
#include "Settings/MainBundle.h"
#include "Settings/PaneCard.h"
#include "Settings/SymbolIcon.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

DSLabel *footnote(const QString &text, QWidget *parent)
{
    auto *label = new DSLabel(text, DS::footnote(), DSLabel::Tone::Secondary, parent);
    // Wrapping lets a long summary or error message grow downwards instead of widening the page.
    label->setWrapping(true);
    return label;
}

// Serves both the feature button and the end of a bug report's export. Each title prefix ends in a
// space, so what the user types follows it directly.
QUrl issueURL(bool bug)
{
    return bug ? Diagnostics::newIssueURL(QStringLiteral("bug.yml"), QStringLiteral("[Bug] "))
               : Diagnostics::newIssueURL(QStringLiteral("feature.yml"), QStringLiteral("[Feature] "));
}

} // namespace

// The stores, permission, defaults and actions are kept as references, so they must outlive the
// page. The widgets are built first because paintSymbols and render, called last, use the member
// pointers without checking them.
DiagnosticsView::DiagnosticsView(LayoutStore &layoutStore, SessionStore &sessions, AccessibilityPermission &permission,
    const UserDefaults &defaults, DiagnosticsActions &actions, QWidget *parent)
    : QWidget(parent)
    , m_layoutStore(layoutStore)
    , m_sessions(sessions)
    , m_permission(permission)
    , m_defaults(defaults)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("diagnosticsView"));
    QVBoxLayout *cards = PaneCard::pageColumn(this);

    auto *about = new PaneCard(Symbol::InfoCircleFill, L10n::text("About"));
    // Joins version and build: 1.4 and 210 would read "1.4 (210)".
    const QString version
        = Diagnostics::shortVersion() + QStringLiteral(" (") + Diagnostics::build() + QStringLiteral(")");
    // Only a missing identifier becomes a dash; an empty one would be shown as it is.
    const QString appId = MainBundle::current().identifier.value_or(QStringLiteral("\u2014"));
    const QList<std::pair<QString, QString>> facts = {
        {L10n::text("Version"), version},
        {L10n::text("Application ID"), appId},
        {L10n::text("System"), Diagnostics::operatingSystemVersion()},
    };
    for (qsizetype row = 0; row < facts.size(); ++row) {
        auto *value = new DSLabel(facts[row].second, DS::body(), DSLabel::Tone::Primary);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Row 1 is the application ID, the one value that can be selected and copied. The test
        // goes by position in `facts`, so it has to move along when rows are added or reordered.
        if (row == 1)
            value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        about->addRow(new DSFormRow(facts[row].first, std::nullopt, value));
    }
    cards->addWidget(about);

    auto *feedback = new PaneCard(Symbol::BubbleLeftFill, L10n::text("Feedback"),
        L10n::text("Open a prefilled issue report. Bug reports first export a diagnostics folder you can drag into "
                   "the issue."));
    m_reportBug = new QPushButton(L10n::text("Report a Bug…"), this);
    m_requestFeature = new QPushButton(L10n::text("Request a Feature…"), this);
    SymbolIcon::follow(m_reportBug, Symbol::ExclamationmarkTriangle, 14, &SymbolIcon::primaryInk);
    SymbolIcon::follow(m_requestFeature, Symbol::WandAndStars, 14, &SymbolIcon::primaryInk);
    feedback->addRow(PaneCard::buttonRow({m_reportBug, m_requestFeature}));
    cards->addWidget(feedback);

    auto *exporting = new PaneCard(Symbol::SquareAndArrowDown, L10n::text("Diagnostic Export"),
        L10n::text("Bundles the last 24 hours of Paneloom log entries together with your saved layouts, sessions, "
                   "and preferences. Attach the resulting folder to a bug report — nothing leaves your machine "
                   "until you do."));
    auto *exportActions = new QWidget(this);
    auto *actionsColumn = new QVBoxLayout(exportActions);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->setSpacing(10);
    m_export = new QPushButton(L10n::text("Export Diagnostics…"), exportActions);
    m_openLog = new QPushButton(L10n::text("Open Log Folder"), exportActions);
    SymbolIcon::follow(m_export, Symbol::SquareAndArrowDown, 14, &SymbolIcon::primaryInk);
    SymbolIcon::follow(m_openLog, Symbol::Folder, 14, &SymbolIcon::primaryInk);
    m_progressRow = new QWidget(exportActions);
    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressRow);
    // Equal bounds of 0 put a QProgressBar into its busy state. That suits an export that reports
    // its outcome once and no steps in between.
    m_progress->setRange(0, 0);
    m_progress->setFixedSize(80, 8);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(L10n::text("Exporting…"));
    progress->addWidget(m_progress);
    progress->addWidget(footnote(L10n::text("Exporting…"), m_progressRow));
    actionsColumn->addWidget(PaneCard::buttonRow({m_export, m_openLog, m_progressRow}));

    // Result and error each get a row widget of their own, so render can hide icon, text and
    // button with one call.
    m_resultRow = new QWidget(exportActions);
    auto *result = new QHBoxLayout(m_resultRow);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(6);
    m_resultIcon = new QLabel(m_resultRow);
    m_resultIcon->setFixedSize(14, 14);
    result->addWidget(m_resultIcon);
    m_resultText = footnote(QString(), m_resultRow);
    // The stretch of 1 gives the text the spare width, which pushes the button to the right edge.
    result->addWidget(m_resultText, 1);
    m_showInFolder = new QPushButton(L10n::text("Show in Folder"), m_resultRow);
    result->addWidget(m_showInFolder);
    actionsColumn->addWidget(m_resultRow);

    m_errorRow = new QWidget(exportActions);
    auto *error = new QHBoxLayout(m_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(6);
    m_errorIcon = new QLabel(m_errorRow);
    m_errorIcon->setFixedSize(14, 14);
    error->addWidget(m_errorIcon);
    m_errorText = footnote(QString(), m_errorRow);
    error->addWidget(m_errorText, 1);
    actionsColumn->addWidget(m_errorRow);
    exporting->addRow(exportActions);
    cards->addWidget(exporting);
    cards->addStretch(1);

    connect(m_reportBug, &QPushButton::clicked, this, &DiagnosticsView::reportBug);
    connect(m_requestFeature, &QPushButton::clicked, this, [this] { m_actions.openURL(issueURL(false)); });
    connect(m_export, &QPushButton::clicked, this, &DiagnosticsView::runExport);
    connect(m_openLog, &QPushButton::clicked, this, [this] {
        // Asked at each click rather than once at construction, so the answer is current. Without
        // a log folder the click does nothing.
        const QString folder = m_actions.logFolder();
        if (!folder.isEmpty())
            m_actions.openFolder(folder);
    });
    connect(m_showInFolder, &QPushButton::clicked, this, [this] {
        // render hides this button's row while there is no result; the check also covers a click
        // triggered from code.
        if (m_lastExport)
            m_actions.showInFolder(m_lastExport->url.toLocalFile());
    });
    paintSymbols();
    render();
}

void DiagnosticsView::runExport()
{
    // A cancelled picker returns before any state changes, so an earlier result or error stays on
    // view.
    const QString folder = m_actions.chooseExportFolder(this);
    if (!folder.isEmpty())
        performExport(folder, false);
}

void DiagnosticsView::reportBug()
{
    // No picker here: the actions object names the folder, and `true` asks performExport for the
    // follow-up with the folder and the form.
    performExport(m_actions.bugReportFolder(), true);
}

void DiagnosticsView::performExport(const QString &destination, bool openBugReport)
{
    // Read now: the export reports the trust of the moment it was asked for.
    const bool trusted = m_permission.isTrusted();
    // The old error goes at once, but m_lastExport stays, so an earlier result can still be opened
    // until the new outcome replaces or clears it. Rendering before the hand-over disables both
    // export buttons, which keeps further clicks from starting a second export.
    m_exporting = true;
    m_exportError.reset();
    render();

    // The page may be gone when the export ends (the user left the section). Its state is then
    // dropped, but a bug report still shows the folder and opens the form, so that follow-up is
    // tied to the long-lived actions, not to the page.
    const QPointer<DiagnosticsView> page(this);
    DiagnosticsActions *actions = &m_actions;
    // A plain export uses the page as context, so its callback is dropped together with the page.
    // The cast gives both branches of the conditional the same type.
    QObject *context = openBugReport ? static_cast<QObject *>(actions) : this;
    m_actions.exportInBackground(context, destination, m_layoutStore.fileURL(), m_sessions.fileURL(), trusted,
        m_defaults, [page, actions, openBugReport](const Diagnostics::ExportOutcome &outcome) {
            if (page)
                page->apply(outcome, openBugReport);
            if (!openBugReport)
                return;
            // A failed export has no folder to show, but the form below opens all the same.
            if (outcome.result)
                actions->showInFolder(outcome.result->url.toLocalFile());
            actions->openURL(issueURL(true));
        });
}

void DiagnosticsView::apply(const Diagnostics::ExportOutcome &outcome, bool openBugReport)
{
    m_exporting = false;
    // The error was cleared when the export began, so success only stores the result. A failure
    // also drops the earlier result, so an old folder isn't offered beside the new error.
    if (outcome.result) {
        m_lastExport = outcome.result;
    } else {
        m_lastExport.reset();
        // The longer text for a bug report announces what performExport's callback does next: it
        // opens the form even though the export failed.
        m_exportError = openBugReport ? QStringLiteral("Could not export diagnostics: ") + outcome.error
                + QStringLiteral(". Opening issue tracker without an attachment.")
                                      : QStringLiteral("Export failed: ") + outcome.error;
    }
    render();
}

void DiagnosticsView::render()
{
    // Sets each state-dependent widget from the members alone, so it can be called at any time and
    // repeatedly. The feature and log folder buttons aren't touched and stay usable during an
    // export.
    m_reportBug->setEnabled(!m_exporting);
    m_export->setEnabled(!m_exporting);
    m_progressRow->setVisible(m_exporting);
    // Depends on m_lastExport and not on m_exporting, so an earlier result can stand below the
    // progress row while a new export runs.
    m_resultRow->setVisible(m_lastExport.has_value());
    if (m_lastExport)
        m_resultText->setText(m_lastExport->summary);
    m_errorRow->setVisible(m_exportError.has_value());
    if (m_exportError)
        m_errorText->setText(*m_exportError);
}

void DiagnosticsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The two icons are fixed images drawn in palette colours, so they have to be made again when
    // the palette changes.
    if (event->type() == QEvent::PaletteChange)
        paintSymbols();
}

void DiagnosticsView::paintSymbols()
{
    // The size of 14 matches the labels' fixed size, so change them together. The pixel ratio is
    // read on each call and not stored.
    const qreal ratio = devicePixelRatioF();
    m_resultIcon->setPixmap(Symbols::pixmap(Symbol::CheckmarkCircleFill, DS::green(palette()), 14, ratio));
    m_errorIcon->setPixmap(Symbols::pixmap(Symbol::ExclamationmarkTriangleFill, DS::orange(palette()), 14, ratio));
}
