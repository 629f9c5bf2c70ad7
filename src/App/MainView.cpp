/*
 * Shows one page at a time below the header and builds it anew whenever the section changes. Both
 * the navigation signal and a reopened window lead to showSection, which deletes the old page
 * before makePage creates the next. A change made by a click on the header cross-fades, with a
 * picture standing in for the deleted page. Closing the window only marks the page as used up, and
 * the next showEvent replaces it. State that must survive a page change therefore cannot live in
 * the page's widgets.
 */
#include "App/MainView.h"

#include "App/MainHeader.h"
#include "Editor/LayoutEditorView.h"
#include "Localization/L10n.h"
#include "Settings/DSAnimation.h"
#include "Settings/SettingsSidebar.h"
#include "Settings/SettingsSidebarRow.h"
#include "Settings/SettingsView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int transitionMilliseconds = 350;
constexpr int transitionRise = 4;

} // namespace

QWidget *makeLayoutEditor(
    LayoutStore &store, DisplayManager &displays, Scheduler &scheduler, MainView::PreviewLayout onPreviewLayout)
{
    return new LayoutEditorView(store, displays, scheduler, std::move(onPreviewLayout));
}

MainView::MainView(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("mainView"));
    setMinimumSize(1000, 660);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new MainHeader(m_inputs.nav, m_inputs.permission, this);
    column->addWidget(m_header);
    m_pageArea = new QWidget(this);
    m_pageLayout = new QVBoxLayout(m_pageArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pageArea, 1);

    connect(&m_inputs.nav, &MainNavigation::sectionChanged, this, &MainView::showSection);
    // Runs last because it needs the header, to ask about a click, and the page layout, to put the
    // page in.
    showSection();
}

MainView::~MainView() = default;

// Creates the page without a parent, which showSection then gives it, and notes in m_startFocus
// the widget to focus when a window opens.
QWidget *MainView::makePage(MainSection section)
{
    switch (section) {
    case MainSection::layouts: {
        // The cast is unchecked and holds only as long as makeLayoutEditor returns a
        // LayoutEditorView.
        auto *editor = static_cast<LayoutEditorView *>(makeLayoutEditor(
            m_inputs.store, m_inputs.displayManager, m_inputs.scheduler, m_inputs.onPreviewLayout));
        m_startFocus = editor->layoutList();
        return editor;
    }
    case MainSection::settings: {
        auto *settings = new SettingsView(SettingsView::Inputs{m_inputs.preferences, m_inputs.permission,
            m_inputs.hotkeys, m_inputs.store, m_inputs.displayManager, m_inputs.sessions, m_inputs.spaceTracker,
            m_inputs.nav, m_inputs.scheduler, m_inputs.windows, m_inputs.onCaptureSession, m_inputs.onRestoreSession, {}, {},
            m_inputs.keyboardLayout, m_inputs.appIds});
        m_startFocus = settings->sidebar()->sectionRow(m_inputs.nav.settingsSection());
        return settings;
    }
    }
    return nullptr;
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Close events go to the top-level window, not to this child, so that window is watched. If
    // the view has moved to another window, the filter moves with it.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // Must be read before showSection, which clears m_pageClosed. Showing the same page again, as
    // after minimizing, is not fresh and leaves the focus where the user had it.
    const bool fresh = !m_shownBefore || m_pageClosed;
    m_shownBefore = true;
    if (m_pageClosed)
        showSection();
    // A window that opens starts the user on the page, not on the header's switcher (the first
    // stop of the Tab chain). Taken before the window is active, it applies on activation.
    if (fresh && m_startFocus)
        m_startFocus->setFocus(Qt::OtherFocusReason);
}

bool MainView::eventFilter(QObject *watched, QEvent *event)
{
    // The page may be what asked the window to close ("Done"), so it is replaced on the next
    // showing rather than now.
    if (watched == m_watchedWindow && event->type() == QEvent::Close)
        m_pageClosed = true;
    return QWidget::eventFilter(watched, event);
}

void MainView::showSection()
{
    m_pageClosed = false;
    // The first page has nothing to fade from, and a change from a menu or the tray switches at
    // once.
    const bool animated = m_page && m_header->isSwitchingByClick() && DSAnimation::enabled();
    // Stopped before its picture and page are deleted, since its steps work on both.
    if (m_transition)
        m_transition->stop();
    delete m_outgoing;
    if (animated) {
        // The old page leaves as a picture of itself, so it can be deleted now.
        auto *outgoing = new QLabel(m_pageArea);
        // Must happen before the page is deleted below.
        outgoing->setPixmap(m_page->grab());
        outgoing->setGeometry(m_page->geometry());
        outgoing->setGraphicsEffect(new QGraphicsOpacityEffect(outgoing));
        m_outgoing = outgoing;
    }
    delete m_page;

    QWidget *page = makePage(m_inputs.nav.section());
    page->setParent(m_pageArea);
    m_page = page;
    m_pageLayout->addWidget(page);
    page->show();
    if (!animated) {
        // A transition cut short can leave a top margin of up to 4 px, which would keep the page
        // shifted.
        m_pageLayout->setContentsMargins(0, 0, 0, 0);
        return;
    }
    auto *incoming = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(incoming);
    m_outgoing->show();
    m_outgoing->raise();
    // Each step offsets from this fixed origin; moving from the current position would add the
    // steps up.
    const QPoint outgoingOrigin = m_outgoing->pos();
    // Halfway, at t = 0.5, both are at half opacity: the old picture has sunk by 2 px and the new
    // page sits 2 px below its final place.
    m_transition = DSAnimation::run(this, 0, 1, transitionMilliseconds, QEasingCurve(QEasingCurve::OutCubic),
        [this, incoming, outgoingOrigin](double t) {
            if (m_outgoing) {
                static_cast<QGraphicsOpacityEffect *>(m_outgoing->graphicsEffect())->setOpacity(1 - t);
                m_outgoing->move(outgoingOrigin + QPoint(0, qRound(transitionRise * t)));
            }
            const int rise = qRound(transitionRise * (1 - t));
            m_pageLayout->setContentsMargins(0, rise, 0, 0);
            // The page owns its effect and deletes it along with itself, so the captured pointer
            // is used only while the current page still carries it.
            if (m_page && m_page->graphicsEffect() == incoming)
                incoming->setOpacity(t);
            if (t >= 1) {
                delete m_outgoing;
                // Removing the effect also deletes it, and the page paints directly again instead
                // of through an offscreen picture.
                if (m_page && m_page->graphicsEffect() == incoming)
                    m_page->setGraphicsEffect(nullptr);
            }
        });
}
