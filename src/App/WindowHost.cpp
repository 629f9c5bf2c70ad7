#include "App/WindowHost.h"

#include "Localization/L10n.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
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

WindowHost::WindowHost(ApplicationHost &application, std::function<void()> markTourSeen, QObject *parent)
    : QObject(parent)
    , m_application(application)
    , m_markTourSeen(std::move(markTourSeen))
{ }

WindowHost::~WindowHost() = default;

void WindowHost::present(QWidget &window)
{
    if (applyAppearance)
        applyAppearance();
    if (m_application.activationPolicy() != ActivationPolicy::Regular)
        m_application.setActivationPolicy(ActivationPolicy::Regular);
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowHost::updateMainContent()
{
    if (!m_main)
        return;
    if (m_section == Section::Layouts && makeLayoutsPage) {
        if (m_layoutsPage)
            return;
        // A fresh page each time: its selection and history last only while it is shown.
        m_layoutsPage = makeLayoutsPage();
        m_main->setCentralWidget(m_layoutsPage); // deletes the placeholder
        return;
    }
    if (!m_mainPlaceholder) {
        m_mainPlaceholder = placeholder(QString(), m_main.get());
        m_main->setCentralWidget(m_mainPlaceholder); // deletes the Layouts page
    }
    m_mainPlaceholder->setText(m_section == Section::Layouts ? L10n::text("Layouts") : L10n::text("Settings"));
}

void WindowHost::showMainWindow(Section section)
{
    m_section = section;
    if (!m_main) {
        m_main = std::make_unique<QMainWindow>();
        m_main->setObjectName(QStringLiteral("mainWindow"));
        if (decorateMainWindow)
            decorateMainWindow(*m_main);
        m_main->addActions(sharedActions);
        m_main->resize(1000, 680);
        centre(*m_main);
    }
    updateMainContent();
    m_main->setWindowTitle(L10n::text("Paneloom"));
    present(*m_main);
}

void WindowHost::showOnboarding()
{
    if (!m_onboarding) {
        m_onboarding = std::make_unique<QWidget>();
        m_onboarding->setObjectName(QStringLiteral("onboardingWindow"));
        m_onboarding->setWindowTitle(L10n::text("Welcome to Paneloom"));
        auto *layout = new QVBoxLayout(m_onboarding.get());
        layout->addWidget(placeholder(L10n::text("Paneloom needs a running window manager to arrange windows. It "
                                                 "starts by itself as soon as one is running."),
            m_onboarding.get()));
        m_onboarding->addActions(sharedActions);
        m_onboarding->resize(520, 360);
        centre(*m_onboarding);
    }
    present(*m_onboarding);
}

void WindowHost::showFirstRunTour()
{
    if (!m_tour) {
        m_tour = std::make_unique<QWidget>();
        m_tour->setObjectName(QStringLiteral("tourWindow"));
        m_tour->setWindowTitle(L10n::text("Paneloom — Tips & Shortcuts"));
        auto *layout = new QVBoxLayout(m_tour.get());
        layout->addWidget(placeholder(L10n::text("Tips & Shortcuts"), m_tour.get()));
        auto *gotIt = new QPushButton(L10n::text("Got it"), m_tour.get());
        gotIt->setObjectName(QStringLiteral("tourDismiss"));
        connect(gotIt, &QPushButton::clicked, this, [this] {
            // Marked first, then closed; the window stays for the next showing.
            if (m_markTourSeen)
                m_markTourSeen();
            if (m_tour)
                m_tour->close();
        });
        layout->addWidget(gotIt, 0, Qt::AlignRight);
        m_tour->addActions(sharedActions);
        m_tour->resize(520, 420);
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

bool WindowHost::hasVisibleOwnedWindow() const
{
    for (const QWidget *window : ownedWindows()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

bool WindowHost::isOwnedWindow(const QObject *window) const
{
    for (const QWidget *owned : ownedWindows()) {
        if (owned == window)
            return true;
    }
    return false;
}

void WindowHost::hideAll()
{
    for (QWidget *window : ownedWindows())
        window->hide();
}
