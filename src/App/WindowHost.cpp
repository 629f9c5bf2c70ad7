/*
 * Makes, shows and drops the program's own top-level windows. Each show function builds its window
 * if there is none, lets windowMade receivers finish it, sizes and centres it, and ends in
 * present(), which does the showing. The shared menu actions are attached during building, so the
 * menus have to be installed before a window's first showing. The visibility and ownership queries
 * and hideAll() all go through ownedWindows(), so a dropped onboarding window no longer counts.
 */
#include "App/WindowHost.h"

#include "Localization/L10n.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel *placeholder(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Works from the available area, which leaves out panels. A 1000x700 window in a 1920x1040 area at
// the origin has its centre at (959, 519) and so moves to (459, 169). Without a screen the window
// stays where it is.
void centre(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = window.frameSize().isValid() ? window.frameSize() : window.size();
    window.move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

WindowHost::WindowHost(ApplicationHost &application, MainNavigation &navigation, Contents contents, QObject *parent)
    : QObject(parent)
    , m_application(application)
    , m_navigation(navigation)
    , m_contents(std::move(contents))
{ }

// Runs before the members are destroyed, so the contents still exist while these windows go.
// Windows whose deferred deletion has already happened read as null here, and deleting null does
// nothing.
WindowHost::~WindowHost()
{
    for (const QPointer<QWidget> &window : std::as_const(m_dropped))
        delete window.data();
}

void WindowHost::installMenus(const MainMenu::Menus &menus)
{
    m_menus = menus;
}

QList<QAction *> WindowHost::sharedActions() const
{
    return m_menus.application + m_menus.edit + m_menus.window + m_menus.help + m_menus.unlisted;
}

// Receivers of aboutToPresent() run while the window is still in its earlier state, and the
// activation policy is regular before the window appears.
void WindowHost::present(QWidget &window)
{
    Q_EMIT aboutToPresent();
    if (m_application.activationPolicy() != ActivationPolicy::Regular)
        m_application.setActivationPolicy(ActivationPolicy::Regular);
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowHost::showMainWindow(MainSection section)
{
    // Set on every call, not just the first, so a window that already exists also turns to the
    // requested section.
    m_navigation.setSection(section);
    if (!m_main) {
        m_main = std::make_unique<QMainWindow>();
        m_main->setObjectName(QStringLiteral("mainWindow"));
        m_main->setCentralWidget(m_contents.main ? m_contents.main() : placeholder(L10n::text("Paneloom"), nullptr));
        // Before the main menu is installed, the window has no menu bar.
        if (!sharedActions().isEmpty())
            MainMenu::fill(*m_main->menuBar(), m_menus);
        // Adding the actions to the window itself also covers the unlisted ones.
        m_main->addActions(sharedActions());
        Q_EMIT windowMade(m_main.get());
        // The menu bar is part of this window, so the window is taller by it and the content
        // keeps its intended size.
        const int menuHeight = m_main->menuWidget() ? m_main->menuWidget()->sizeHint().height() : 0;
        // With a menu bar whose hint is 24 high, the window becomes 1000x704 and 680 remain for
        // the content. The height is 0 when no menu bar was made.
        m_main->resize(1000, 680 + menuHeight);
        centre(*m_main);
    }
    m_main->setWindowTitle(L10n::text("Paneloom"));
    present(*m_main);
}

void WindowHost::showOnboarding()
{
    if (!m_onboarding) {
        QWidget *content = m_contents.onboarding
            ? m_contents.onboarding()
            : placeholder(L10n::text("This window closes by itself once a window manager is found."), nullptr);
        // The content is itself the top-level window, with no frame window around it as in the
        // main window's case. The host takes ownership, and the content function must not return
        // null.
        m_onboarding.reset(content);
        m_onboarding->setObjectName(QStringLiteral("onboardingWindow"));
        m_onboarding->setWindowTitle(L10n::text("Welcome to Paneloom"));
        m_onboarding->addActions(sharedActions());
        Q_EMIT windowMade(m_onboarding.get());
        // Sized after windowMade(), so that what the receivers changed counts towards the size,
        // and centred only once that size is known.
        m_onboarding->adjustSize();
        centre(*m_onboarding);
    }
    present(*m_onboarding);
}

void WindowHost::dismissTour()
{
    // Marked first, then closed; the window stays for the next showing.
    Q_EMIT tourDismissed();
    if (m_tour)
        m_tour->close();
}

void WindowHost::showFirstRunTour()
{
    if (!m_tour) {
        // The callback is handed to the tour content, which may keep it; the guarded pointer turns
        // a call after the host's end into a no-op.
        const QPointer<WindowHost> self(this);
        auto dismiss = [self] {
            if (self)
                self->dismissTour();
        };
        if (m_contents.tour) {
            m_tour.reset(m_contents.tour(dismiss));
        } else {
            m_tour = std::make_unique<QWidget>();
            auto *layout = new QVBoxLayout(m_tour.get());
            layout->addWidget(placeholder(L10n::text("Tips & Shortcuts"), m_tour.get()));
            auto *gotIt = new QPushButton(L10n::text("Got it"), m_tour.get());
            connect(gotIt, &QPushButton::clicked, this, dismiss);
            layout->addWidget(gotIt, 0, Qt::AlignRight);
        }
        m_tour->setObjectName(QStringLiteral("tourWindow"));
        m_tour->setWindowTitle(L10n::text("Paneloom — Tips & Shortcuts"));
        m_tour->addActions(sharedActions());
        Q_EMIT windowMade(m_tour.get());
        m_tour->adjustSize();
        centre(*m_tour);
    }
    present(*m_tour);
}

bool WindowHost::isOnboardingVisible() const
{
    return m_onboarding && m_onboarding->isVisible();
}

void WindowHost::dropOnboarding()
{
    if (!m_onboarding)
        return;
    m_onboarding->close();
    // Deleted once the close has been delivered; the next showing builds a new one.
    m_dropped.removeAll(nullptr);
    // Noted before release(), since get() would return null afterwards. From then on the host
    // counts the window as not made, while this list can still delete it if the host ends before
    // the deferred deletion runs.
    m_dropped << m_onboarding.get();
    m_onboarding.release()->deleteLater();
}

QList<QWidget *> WindowHost::ownedWindows() const
{
    QList<QWidget *> windows;
    if (m_main)
        windows << m_main.get();
    if (m_onboarding)
        windows << m_onboarding.get();
    if (m_tour)
        windows << m_tour.get();
    return windows;
}

// A minimised window, or one covered by others, still counts as visible to Qt.
bool WindowHost::hasVisibleOwnedWindow() const
{
    for (const QWidget *window : ownedWindows()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

// Compares identity with the top-level windows only: a child widget inside one of them gives
// false, and so does null.
bool WindowHost::isOwnedWindow(const QObject *window) const
{
    for (const QWidget *owned : ownedWindows()) {
        if (owned == window)
            return true;
    }
    return false;
}

// Hiding sends no close event and keeps the windows, so the next showing reuses them.
void WindowHost::hideAll()
{
    for (QWidget *window : ownedWindows())
        window->hide();
}
