#include "App/StatusItem.h"

#include "App/BrandMark.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

StatusItem::StatusItem(QObject *parent)
    : QObject(parent)
{
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

StatusItem::~StatusItem()
{
    // The icon refers to the menu; it goes first.
    delete m_icon;
    m_icon = nullptr;
}

void StatusItem::install()
{
    if (m_icon)
        return;
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("statusMenu"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItem::rebuild);

    m_icon = new QSystemTrayIcon(this);
    m_icon->setIcon(BrandMark::icon(QApplication::palette().color(QPalette::WindowText)));
    setToolTip(m_toolTip.isEmpty() ? QStringLiteral("Paneloom") : m_toolTip);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click opens the same menu as a right click.
        if (reason == QSystemTrayIcon::Trigger && m_menu)
            m_menu->popup(QCursor::pos());
    });

    if (trayAvailable && trayAvailable()) {
        m_icon->show();
        return;
    }
    m_trayCheck = new QTimer(this);
    m_trayCheck->setInterval(trayCheckIntervalMs);
    connect(m_trayCheck, &QTimer::timeout, this, &StatusItem::checkForTray);
    m_trayCheck->start();
}

void StatusItem::checkForTray()
{
    if (!trayAvailable || !trayAvailable())
        return;
    m_trayCheck->stop();
    m_trayCheck->deleteLater();
    m_trayCheck = nullptr;
    m_icon->show();
    Q_EMIT shown();
}

bool StatusItem::isShown() const
{
    return m_icon && m_icon->isVisible() && !m_trayCheck;
}

void StatusItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    if (!m_icon)
        return;
    // Tool tips take what looks like markup as markup; a name is shown as written.
    if (Qt::mightBeRichText(text))
        m_icon->setToolTip(
            QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
    else
        m_icon->setToolTip(text);
}

QString StatusItem::toolTip() const
{
    return m_toolTip;
}

void StatusItem::rebuild()
{
    if (!m_menu)
        return;
    StatusMenu::fill(*m_menu, model ? model() : QList<MenuEntry>(), [this](const MenuEntry &entry) {
        if (trigger)
            trigger(entry);
    });
}
