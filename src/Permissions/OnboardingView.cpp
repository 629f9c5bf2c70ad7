/*
 * Builds a fixed-width window that explains the need for a window manager and shows whether one
 * has been found. The state comes from the permission object: Recheck asks it to look again, and
 * its change signal leads to updateStatus(), which redraws the symbols and the status text. A
 * foldable section holds the technical requirements, and opening or closing it sizes the window
 * anew through fitHeight().
 */
#include "Permissions/OnboardingView.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Permissions/AccessibilityPermission.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int viewWidth = 520;

DSLabel *wrapped(const QString &text, const QFont &font, DSLabel::Tone tone, QWidget *parent)
{
    auto *label = new DSLabel(text, font, tone, parent);
    label->setWrapping(true);
    return label;
}

} // namespace

OnboardingView::OnboardingView(AccessibilityPermission &permission, Preferences &, QWidget *parent)
    : QWidget(parent)
    , m_permission(permission)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(28, 28, 28, 28);
    root->setSpacing(20);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    m_headerSymbol = new QLabel(this);
    m_headerSymbol->setFixedSize(44, 44);
    header->addWidget(m_headerSymbol);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QFont title2 = DS::title2();
    title2.setBold(true);
    titles->addWidget(new DSLabel(L10n::text("Welcome to Paneloom"), title2, DSLabel::Tone::Primary, this));
    titles->addWidget(wrapped(L10n::text("Snap windows into a custom grid by holding Shift while dragging."),
        DS::body(), DSLabel::Tone::Secondary, this));
    header->addLayout(titles, 1);
    root->addLayout(header);
    root->addWidget(new DSHairline(this));

    auto *explanation = new QVBoxLayout;
    explanation->setSpacing(8);
    explanation->addWidget(
        new DSLabel(L10n::text("Window manager required"), DS::headline(), DSLabel::Tone::Primary, this));
    explanation->addWidget(wrapped(L10n::text("Paneloom moves and resizes other applications' windows through your "
                                              "window manager. It needs one that follows the EWMH standard on X11, "
                                              "and none is running right now."),
        DS::body(), DSLabel::Tone::Secondary, this));
    root->addLayout(explanation);

    auto *actions = new QHBoxLayout;
    // The window's one action, so the prominent one.
    m_recheck = new ProminentButton(L10n::text("Recheck"), this);
    m_recheck->setMinimumHeight(32);
    actions->addWidget(m_recheck);
    actions->addStretch(1);
    m_statusIcon = new QLabel(this);
    m_statusIcon->setFixedSize(14, 14);
    actions->addWidget(m_statusIcon);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    actions->addWidget(m_status);
    root->addLayout(actions);

    m_disclosure = new QToolButton(this);
    m_disclosure->setText(L10n::text("Still waiting?"));
    m_disclosure->setCheckable(true);
    m_disclosure->setChecked(false);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    root->addWidget(m_disclosure);
    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 6, 0, 0);
    details->setSpacing(10);
    details->addWidget(wrapped(L10n::text("Paneloom needs a window manager that supports "
                                          "_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW, _NET_MOVERESIZE_WINDOW, "
                                          "_NET_FRAME_EXTENTS and _NET_WM_STATE. Wayland sessions are not supported."),
        DS::callout(), DSLabel::Tone::Secondary, m_details));
    // Hidden before the constructor's fitHeight() call, so the first height leaves no room for the
    // folded section.
    m_details->setVisible(false);
    root->addWidget(m_details);

    root->addWidget(wrapped(L10n::text("This window closes by itself once a window manager is found."), DS::footnote(),
        DSLabel::Tone::Secondary, this));

    // The returned answer can be ignored: a changed one comes back through isTrustedChanged, and
    // an unchanged one needs no redraw.
    connect(m_recheck, &QPushButton::clicked, this, [this] { m_permission.refresh(); });
    // The arrow and the section follow the button's checked state. The height comes last because
    // the layout skips hidden widgets, so the section's visibility has to be settled before
    // measuring.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) {
        m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_details->setVisible(open);
        fitHeight();
    });
    connect(&m_permission, &AccessibilityPermission::isTrustedChanged, this, &OnboardingView::updateStatus);
    // The signal reports only changes, so the state that already holds has to be shown once by
    // hand.
    updateStatus();
    fitHeight();
}

// The pixmaps and the status colour are computed from the palette at drawing time and would keep
// the old colours after a theme change, so they are made again here.
void OnboardingView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateStatus();
}

void OnboardingView::updateStatus()
{
    // A nested call returns at once, so a palette event that reaches this window while the labels
    // below are being changed cannot start the update over. The flag must be cleared on every way
    // out after it is set.
    if (m_updating)
        return;
    m_updating = true;
    const QPalette &p = palette();
    m_headerSymbol->setPixmap(Symbols::pixmap(Symbol::Rectangle3GroupFill, DS::accent(p), 44, devicePixelRatioF()));
    const bool found = m_permission.isTrusted();
    const QColor color = found ? DS::greenText(p) : DS::secondary(p);
    m_status->setText(found ? L10n::text("Found") : L10n::text("Waiting…"));
    // Starts from the label's own palette and replaces just the text colour, so its other colours
    // stay as they are. The icon is drawn in the same colour.
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, color);
    m_status->setPalette(statusPalette);
    m_statusIcon->setPixmap(
        Symbols::pixmap(found ? Symbol::CheckmarkCircleFill : Symbol::Hourglass, color, 14, devicePixelRatioF()));
    m_updating = false;
}

// The wrapped labels make the height depend on the width, so it is measured at viewWidth. The
// window cannot grow by itself afterwards; whatever changes the visible content has to call this
// again.
void OnboardingView::fitHeight()
{
    setFixedWidth(viewWidth);
    setFixedHeight(
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(viewWidth) : layout()->totalSizeHint().height());
}
