#include "Settings/SettingsView.h"

#include "Permissions/AccessibilityPermission.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSearchField.h"
#include "Settings/DesignSystem.h"
#include "Settings/NativeTiling.h"
#include "Settings/PageScrollArea.h"
#include "Settings/Preferences.h"
#include "Settings/SettingAnchor.h"
#include "Settings/SettingsPages.h"
#include "Settings/SettingsSidebar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QUuid>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

constexpr auto focusDelay = 80ms;
constexpr auto highlightDuration = 1600ms;
constexpr int scrollMilliseconds = 300;
constexpr int columnMaximumWidth = 820;

// The line between the sidebar and the page.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DS::withOpacity(DS::separator(palette()), 0.6));
    }
};

// The page's ground: the window colour with a faint accent wash from the top-trailing corner.
class PaneBackground : public QWidget
{
public:
    explicit PaneBackground(QWidget *parent = nullptr)
        : QWidget(parent)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &p = palette();
        painter.fillRect(rect(), DS::windowBackground(p));
        const QRect wash(0, 0, width(), qMin(320, height()));
        if (wash.isEmpty())
            return;
        // The tint runs from the top-trailing corner towards the centre; towards the bottom of
        // its band it also fades out, so it ends nowhere in an edge.
        const qreal ratio = devicePixelRatioF();
        QImage layer(wash.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter tint(&layer);
        QLinearGradient towardsCentre(QPointF(wash.topRight()), QRectF(wash).center());
        towardsCentre.setColorAt(0, DS::accent(p, 0.05));
        towardsCentre.setColorAt(1, DS::accent(p, 0));
        tint.fillRect(QRectF(wash), towardsCentre);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(QPointF(0, 0), QPointF(0, wash.height()));
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        tint.fillRect(QRectF(wash), fade);
        tint.end();
        painter.drawImage(QPointF(0, 0), layer);
    }
};

} // namespace

SettingsView::SettingsView(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_nativeTiling(m_inputs.makeNativeTiling ? m_inputs.makeNativeTiling() : std::make_unique<NativeTiling>())
{
    setObjectName(QStringLiteral("settingsView"));
    setMinimumSize(860, 560);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new SettingsSidebar(m_inputs.nav, this);
    row->addWidget(m_sidebar);
    row->addWidget(new Divider(this));

    m_scroll = new PageScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsPageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab brings each control of the page into view; the area itself would be a stop that shows
    // nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *canvas = new PaneBackground;
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addStretch(1);
    m_column = new QWidget(canvas);
    m_column->setMaximumWidth(columnMaximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(36, 28, 36, 48);
    m_columnLayout->setSpacing(24);
    m_title = new DSLabel(QString(), DS::pageTitle(), DSLabel::Tone::Primary, m_column);
    m_columnLayout->addWidget(m_title);
    m_columnLayout->addStretch(1);
    centring->addWidget(m_column, 100);
    centring->addStretch(1);
    m_scroll->setWidget(canvas);
    // The area is no stop of its own, so Tab comes into the page from the sidebar or the header,
    // to a control that may lie below what shows: whatever takes the focus there comes into view.
    connect(qApp, &QApplication::focusChanged, m_scroll, [this](QWidget *, QWidget *now) {
        if (now && m_scroll->widget() && m_scroll->widget()->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now);
    });
    row->addWidget(m_scroll, 1);

    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // Anywhere in the window while this page is shown, as after Ctrl+, the focus stays in the header.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this,
        [this] { m_sidebar->searchField()->lineEdit()->setFocus(Qt::ShortcutFocusReason); });

    connect(m_sidebar, &SettingsSidebar::openRequested, this, &SettingsView::open);
    connect(&m_inputs.nav, &MainNavigation::settingsSectionChanged, this, &SettingsView::showSection);
    connect(m_nativeTiling.get(), &NativeTiling::valuesChanged, this, &SettingsView::updateBadges);
    connect(&m_inputs.preferences, &Preferences::snapModifierChanged, this, &SettingsView::updateBadges);
    connect(&m_inputs.preferences, &Preferences::spanModifierChanged, this, &SettingsView::updateBadges);
    connect(&m_inputs.permission, &AccessibilityPermission::isTrustedChanged, this, &SettingsView::updateBadges);
    updateBadges();
    showSection();
}

SettingsView::~SettingsView() = default;

void SettingsView::updateBadges()
{
    const QString attention = QStringLiteral("!");
    const bool conflict
        = !m_nativeTiling->conflicts(m_inputs.preferences.snapModifier(), m_inputs.preferences.spanModifier())
               .isEmpty();
    m_sidebar->setBadge(SettingsSection::general, conflict ? attention : QString());
    m_sidebar->setBadge(SettingsSection::permissions, m_inputs.permission.isTrusted() ? QString() : attention);
}

void SettingsView::showSection()
{
    const SettingsSection section = m_inputs.nav.settingsSection();
    m_title->setText(SettingsSections::title(section));
    // The page area is a Tab stop of its own (it scrolls by keys): it reads as the section shown.
    m_scroll->setAccessibleName(SettingsSections::title(section));
    // Hidden first, so a card repaints what its shadow covered while it is still itself.
    if (m_page)
        m_page->hide();
    delete m_page;
    const QList<SettingsPage> &pages = m_inputs.pages ? *m_inputs.pages : SettingsPages::table();
    const auto found = std::find_if(
        pages.cbegin(), pages.cend(), [section](const SettingsPage &page) { return page.section == section; });
    if (found == pages.cend() || !found->make)
        return;

    QWidget *page = found->make(*this);
    m_page = page;
    m_columnLayout->insertWidget(1, page);
    // The scroll area sizes its content only when asked; a page built while the view is hidden
    // would otherwise be squeezed into the viewport's height.
    QCoreApplication::postEvent(m_scroll, new QEvent(QEvent::LayoutRequest));
    // A section opens at its top; a search hit's anchor scrolls on from there.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    m_scroll->verticalScrollBar()->setValue(0);
    // The old page's card casts a shadow outside its own bounds, which the toolkit does not
    // repaint when the card goes; so the whole page is painted afresh.
    m_scroll->viewport()->update();
    if (m_highlight)
        SettingAnchor::setHighlight(*page, m_highlight);
}

void SettingsView::open(const SettingsSearchEntry &entry)
{
    m_inputs.nav.setSettingsSection(entry.section);
    if (entry.section == SettingsSection::shortcuts) {
        const QString seed = entry.shortcutQuery.value_or(QString());
        if (seed != m_shortcutsSeed) {
            m_shortcutsSeed = seed;
            Q_EMIT shortcutsSeedChanged(m_shortcutsSeed);
        }
    }
    if (entry.anchor)
        focus(SettingsFocusRequest{*entry.anchor, QUuid::createUuid()});
}

void SettingsView::focus(const SettingsFocusRequest &request)
{
    // Every request runs its own sequence to the end; a later one is not cancelled by an earlier
    // one's clearing, since each clears only its own anchor.
    const QPointer<SettingsView> self(this);
    Scheduler &scheduler = m_inputs.scheduler;
    scheduler.after(focusDelay, [self, request, &scheduler] {
        if (!self)
            return;
        self->scrollTo(request.anchor);
        self->setHighlight(request.anchor);
        scheduler.after(highlightDuration, [self, request] {
            if (self && self->m_highlight == request.anchor)
                self->setHighlight(std::nullopt);
        });
    });
}

void SettingsView::scrollTo(const QString &anchor)
{
    QWidget *target = m_page ? SettingAnchor::find(*m_page, anchor) : nullptr;
    if (!target)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int centre = m_scroll->scrollTop(target) + target->height() / 2;
    const int value = qBound(bar->minimum(), centre - m_scroll->viewport()->height() / 2, bar->maximum());
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    const QPointer<QScrollBar> guard(bar);
    m_scrollAnimation = DSAnimation::run(
        this, bar->value(), value, scrollMilliseconds, QEasingCurve(QEasingCurve::InOutQuad), [guard](double position) {
            if (guard)
                guard->setValue(qRound(position));
        });
}

void SettingsView::setHighlight(const std::optional<QString> &anchor)
{
    m_highlight = anchor;
    if (m_page)
        SettingAnchor::setHighlight(*m_page, anchor);
}
