/*
 * Shows the window manager status in the heading of a single card and keeps it current. The
 * constructor builds the card from the present state, and follow() rewrites the title, detail,
 * colours and icon when the permission signals a change or the palette changes. Showing the page
 * and clicking Recheck only ask the permission to refresh; the heading then changes through the
 * signal.
 */
#include "Settings/PermissionsPane.h"

#include "Localization/L10n.h"
#include "Permissions/AccessibilityPermission.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/DesignSystem.h"
#include "Settings/PaneCard.h"
#include "Settings/SettingAnchor.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QPushButton>

namespace {

QColor statusColorFor(bool trusted, const QPalette &palette)
{
    return trusted ? DS::green(palette) : DS::orange(palette);
}

Symbol statusSymbol(bool trusted)
{
    return trusted ? Symbol::CheckmarkShieldFill : Symbol::ExclamationmarkShieldFill;
}

QString statusTitle(bool trusted)
{
    return trusted ? L10n::text("Window manager found") : L10n::text("No window manager");
}

QString statusDetail(bool trusted)
{
    return trusted ? L10n::text("Paneloom can move and resize windows.")
                   : L10n::text("Snapping and shortcuts won't work until a compatible window manager is running.");
}

} // namespace

PermissionsPane::PermissionsPane(AccessibilityPermission &permission, QWidget *parent)
    : QWidget(parent)
    , m_permission(permission)
{
    // The card's heading is the status itself: the shield in the status colour, what was found
    // and what follows from it, in the heading every settings card has.
    PaneCard *card = PaneCard::onlyCardOf(this, statusSymbol(permission.isTrusted()),
        statusTitle(permission.isTrusted()), statusDetail(permission.isTrusted()));
    // Never null here, since onlyCardOf() makes a card with a heading; follow() relies on it, so
    // it must be set before the first call.
    m_header = card->header();
    m_header->setObjectName(QStringLiteral("accessibilityStatus"));
    m_header->iconTile()->setObjectName(QStringLiteral("statusBadge"));
    m_header->titleLabel()->setObjectName(QStringLiteral("statusTitle"));
    m_header->subtitleLabel()->setObjectName(QStringLiteral("statusDetail"));
    // The heading is no row, so addRow() cannot mark it and the anchor is set by hand.
    SettingAnchor::mark(*m_header, QStringLiteral("accessibility"));

    auto *help = new DSLabel(L10n::text("Paneloom works with window managers that follow the EWMH standard on X11, "
                                        "such as Openbox, Xfwm, KWin or Mutter. It notices one that starts within two "
                                        "seconds; Recheck looks at once."),
        DS::helper(), DSLabel::Tone::Secondary);
    help->setObjectName(QStringLiteral("help"));
    help->setWrapping(true);
    card->addRow(help);

    auto *recheck = new QPushButton(L10n::text("Recheck"));
    recheck->setObjectName(QStringLiteral("recheck"));
    // In a dialog, an auto-default button could be pressed by Enter.
    recheck->setAutoDefault(false);
    connect(recheck, &QPushButton::clicked, this, [this] { m_permission.refresh(); });
    card->addRow(PaneCard::buttonRow({recheck}));

    connect(&permission, &AccessibilityPermission::isTrustedChanged, this, &PermissionsPane::follow);
    // The card already has its texts and symbol; this first call adds the status colours and the
    // tile's "symbol" property.
    follow();
}

// Worked out from the permission and the palette at each call; nothing is stored.
QColor PermissionsPane::statusColor() const
{
    return statusColorFor(m_permission.isTrusted(), palette());
}

void PermissionsPane::showEvent(QShowEvent *event)
{
    // Looks again at each showing, so the page does not depend on what was found when it was
    // built.
    QWidget::showEvent(event);
    m_permission.refresh();
}

void PermissionsPane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        follow();
}

void PermissionsPane::follow()
{
    const bool trusted = m_permission.isTrusted();
    m_header->titleLabel()->setText(statusTitle(trusted));
    m_header->subtitleLabel()->setText(statusDetail(trusted));
    // This colour is computed from the palette of the moment, which is why changeEvent() has to
    // run follow() again; the icon below is given the colour function instead.
    m_header->titleLabel()->setCustomColor(trusted ? DS::greenText(palette()) : DS::orangeText(palette()));
    m_header->setIcon(statusSymbol(trusted), trusted ? &DS::green : &DS::orange);
    m_header->iconTile()->setProperty("symbol", Symbols::name(statusSymbol(trusted)));
}
