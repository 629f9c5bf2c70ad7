#include "Settings/PermissionsPane.h"

#include "Localization/L10n.h"
#include "Permissions/AccessibilityPermission.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/PaneCard.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor statusColorFor(bool trusted, const QPalette &palette)
{
    return trusted ? DS::green(palette) : DS::orange(palette);
}

// The status badge: the shield on a pale disc of the status colour.
class StatusBadge : public QWidget
{
public:
    explicit StatusBadge(AccessibilityPermission &permission)
        : m_permission(permission)
    {
        setFixedSize(56, 56);
        setObjectName(QStringLiteral("statusBadge"));
    }

    Symbol symbol() const
    {
        return m_permission.isTrusted() ? Symbol::CheckmarkShieldFill : Symbol::ExclamationmarkShieldFill;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = statusColorFor(m_permission.isTrusted(), palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::withOpacity(colour, 0.16));
        painter.drawEllipse(rect());
        const int side = 26;
        painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
            Symbols::pixmap(symbol(), colour, side, devicePixelRatioF()));
    }

private:
    AccessibilityPermission &m_permission;
};

} // namespace

PermissionsPane::PermissionsPane(AccessibilityPermission &permission, QWidget *parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_badge(new StatusBadge(permission))
    , m_title(new DSLabel(QString(), DS::systemFont(17, QFont::DemiBold)))
    , m_detail(new DSLabel(QString(), DS::helper(), DSLabel::Tone::Secondary))
{
    QVBoxLayout *outer = PaneCard::pageColumn(this);
    // The status row says what the card is about, so the card has no heading of its own.
    auto *card = new PaneCard;
    outer->addWidget(card);
    outer->addStretch(1);

    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("accessibilityStatus"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(16);
    statusRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title->setObjectName(QStringLiteral("statusTitle"));
    m_detail->setObjectName(QStringLiteral("statusDetail"));
    m_detail->setWrapping(true);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addStretch(1);
    statusRow->addLayout(texts, 1);
    statusRow->addSpacing(16);
    auto *recheck = new QPushButton(L10n::text("Recheck"));
    recheck->setObjectName(QStringLiteral("recheck"));
    recheck->setFlat(true);
    connect(recheck, &QPushButton::clicked, this, [this] { m_permission.refresh(); });
    statusRow->addWidget(recheck, 0, Qt::AlignVCenter);
    card->addRow(status, QStringLiteral("accessibility"));

    auto *help = new DSLabel(L10n::text("Paneloom works with window managers that follow the EWMH standard on X11, "
                                        "such as Openbox, Xfwm, KWin or Mutter. It notices one that starts within two "
                                        "seconds; Recheck looks at once."),
        DS::helper(), DSLabel::Tone::Secondary);
    help->setObjectName(QStringLiteral("help"));
    help->setWrapping(true);
    card->addRow(help);

    connect(&permission, &AccessibilityPermission::isTrustedChanged, this, &PermissionsPane::follow);
    follow();
}

QColor PermissionsPane::statusColor() const
{
    return statusColorFor(m_permission.isTrusted(), palette());
}

void PermissionsPane::showEvent(QShowEvent *event)
{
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
    m_title->setText(trusted ? L10n::text("Window manager found") : L10n::text("No window manager"));
    m_detail->setText(trusted ? L10n::text("Paneloom can move and resize windows.")
                              : L10n::text("Snapping and shortcuts won't work until a compatible window manager "
                                           "is running."));
    m_title->setCustomColor(trusted ? DS::greenText(palette()) : DS::orangeText(palette()));
    m_badge->setProperty("symbol", Symbols::name(static_cast<StatusBadge *>(m_badge)->symbol()));
    m_badge->update();
}
