/*
 * Draws the header band and keeps its page switcher and warning pill in step with the navigation
 * and permission objects. A click goes through choose to the navigation, whose sectionChanged
 * signal brings followSection to move the capsule; page changes from elsewhere enter at the same
 * signal. The capsule's place is one number, m_capsulePosition, counted in segments: 0 is the
 * first, 1 the second, and fractions lie between them. The track turns that number into a
 * rectangle at each paint, so whoever changes it must also call update on the track.
 */
#include "App/MainHeader.h"

#include "Localization/L10n.h"
#include "Permissions/AccessibilityPermission.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSBrandMark.h"
#include "Settings/DSLabel.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"
#include "Settings/SectionSymbol.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QVariantAnimation>

namespace {

constexpr int segmentMinimumWidth = 110;
constexpr int switcherInset = 4;
constexpr int segmentSpacing = 4;
constexpr int capsuleMilliseconds = 350;

// One page of the switcher: its symbol and title on a capsule-sized area that takes the click.
// The selection capsule behind it is painted by the switcher.
class SwitcherSegment : public QRadioButton
{
public:
    SwitcherSegment(MainSection section, QWidget *parent)
        : QRadioButton(parent)
        , m_symbol(sectionSymbol(MainSections::symbol(section)))
    {
        setText(MainSections::title(section));
        setAccessibleName(text());
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        setFont(titleFont());
        setCursor(Qt::PointingHandCursor);
    }

    static QFont titleFont() { return DS::systemFont(13, QFont::DemiBold); }

    // The content is a 12 px symbol, a 7 px gap and the title, with 28 px of side room in total. A
    // title 60 px wide gives 79 + 28 = 107 and is raised to the minimum of 110; one of 80 px gives
    // 127. These numbers must match those in paintEvent.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int label = 12 + 7 + metrics.horizontalAdvance(text());
        return QSize(qMax(segmentMinimumWidth, label + 28), qMax(metrics.height(), 16) + 12);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A radio button normally takes clicks only where the style would put its indicator and label.
    // This one paints itself, so the whole rectangle has to count.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    // Qt's exclusive buttons drop all but the focused one from the Tab chain; both pages stay
    // Tab stops here.
    void focusInEvent(QFocusEvent *event) override { QWidget::focusInEvent(event); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The checked segment lies on the accent capsule and needs white; the other lies on the
        // glass and takes the palette's text tone.
        const QColor color = isChecked() ? QColor(Qt::white) : DS::primary(palette(), 0.78);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(text());
        const int total = 12 + 7 + textWidth;
        // Centres symbol and title as one block. At a width of 127 with an 80 px title the block
        // is 99 wide and starts at 14, and the title starts 19 further on, at 33. A section
        // without a symbol still keeps the space for one.
        const int x = (width() - total) / 2;
        if (m_symbol) {
            const QPixmap symbol = Symbols::pixmap(*m_symbol, color, 12, devicePixelRatioF());
            painter.drawPixmap(QPoint(x, (height() - 12) / 2), symbol);
        }
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRect(x + 19, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::TextSingleLine, text());
        DSFocusRing::paint(painter, QRectF(rect()), DS::Shape::capsule(), *this);
    }

private:
    std::optional<Symbol> m_symbol;
};

// The orange status dot: a 7 px dot in a 16 px halo.
class StatusDot : public QWidget
{
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor orange = DS::orange(palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(orange);
        painter.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        // The halo goes over the dot in the same orange, so the dot stays solid while the ring
        // around it is translucent. The dot is centred: 4.5 + 7 + 4.5 = 16.
        painter.setBrush(DS::withOpacity(orange, 0.45));
        painter.drawEllipse(QRectF(0, 0, 16, 16));
    }
};

// The pill's capsule: orange 10 % with a 0.5 border in orange 35 %.
class PillBox : public QWidget
{
public:
    explicit PillBox(QWidget *parent)
        : QWidget(parent)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor orange = DS::orange(palette());
        const DS::Shape capsule = DS::Shape::capsule();
        painter.fillPath(capsule.path(QRectF(rect())), DS::withOpacity(orange, 0.10));
        DS::strokeBorder(painter, QRectF(rect()), capsule, 0.5, DS::withOpacity(orange, 0.35));
    }
};

} // namespace

// The switcher's track: the glass capsule and the sliding selection capsule under the segments.
class MainSwitcherTrack : public QWidget
{
public:
    MainSwitcherTrack(MainHeader &header, QWidget *parent)
        : QWidget(parent)
        , m_header(header)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette &p = palette();
        const DS::Shape capsule = DS::Shape::capsule();
        DS::paintGlass(painter, QRectF(rect()), capsule, DS::primary(p, 0.06), p);

        // Worked out afresh from the segments' geometry, so the capsule follows a relayout without
        // any stored rectangle to refresh.
        const QRectF selected = m_header.segmentRectInSwitcher(m_header.m_capsulePosition);
        // A soft accent shadow 2 px below the capsule.
        for (int ring = 3; ring >= 1; --ring) {
            // The rings spread by 4.5, 3 and 1.5 px and overlap, so the shadow is faintest at its
            // rim. Each has an opacity of 0.0875, which adds up to about 0.24 where all three lie
            // on each other.
            const qreal spread = ring * 1.5;
            painter.fillPath(capsule.path(selected.translated(0, 2).adjusted(-spread, -spread, spread, spread)),
                DS::accent(p, 0.35 / 4));
        }
        QLinearGradient fill(selected.topLeft(), selected.bottomLeft());
        // The accent as a fill under white words, fading a little towards the bottom.
        fill.setColorAt(0, DS::accentFill(p));
        fill.setColorAt(1, DS::accentFill(p).lighter(108));
        painter.fillPath(capsule.path(selected), fill);
    }

private:
    MainHeader &m_header;
};

// Builds brand, switcher and pill from left to right, with equal stretches on both sides of the
// switcher. The current section and trust are applied last, because that needs the segments, the
// pill and the filler to exist.
MainHeader::MainHeader(MainNavigation &nav, AccessibilityPermission &permission, QWidget *parent)
    : QWidget(parent)
    , m_nav(nav)
    , m_permission(permission)
{
    setObjectName(QStringLiteral("mainHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 12);
    row->setSpacing(0);

    auto *brand = new QHBoxLayout;
    brand->setSpacing(10);
    brand->addWidget(new DSBrandMark(26, this));
    auto *name = new QLabel(L10n::text("Paneloom"), this);
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = DS::systemFont(15, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    name->setFont(nameFont);
    brand->addWidget(name);
    row->addLayout(brand);
    row->addSpacing(16);
    row->addStretch(1);

    auto *track = new MainSwitcherTrack(*this, this);
    m_switcher = track;
    auto *segments = new QHBoxLayout(track);
    segments->setContentsMargins(switcherInset, switcherInset, switcherInset, switcherInset);
    segments->setSpacing(segmentSpacing);
    for (MainSection section : MainSections::allCases()) {
        auto *segment = new SwitcherSegment(section, track);
        // The map finds a segment by its section, while the capsule position goes by the index in
        // allCases. Both agree with the screen because the segments are laid out in that same
        // order.
        m_segments.insert(section, segment);
        segments->addWidget(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, section] { choose(section); });
    }
    row->addWidget(track);
    row->addStretch(1);
    row->addSpacing(16);

    m_pillBox = new PillBox(this);
    auto *pillRow = new QHBoxLayout(m_pillBox);
    pillRow->setContentsMargins(10, 5, 10, 5);
    pillRow->setSpacing(6);
    pillRow->addWidget(new StatusDot(m_pillBox));
    m_pill = new DSLabel(
        L10n::text("No window manager"), DS::systemFont(11, QFont::DemiBold), DSLabel::Tone::Secondary, m_pillBox);
    m_pill->setFocusPolicy(Qt::NoFocus);
    pillRow->addWidget(m_pill);
    const QString help
        = L10n::text("Paneloom needs a compatible window manager to move windows. See Settings, Permissions.");
    m_pill->setToolTip(help);
    m_pillBox->setToolTip(help);
    row->addWidget(m_pillBox);
    m_filler = new QWidget(this);
    // Holds a fixed width at the right end while the pill is hidden, so that the switcher is not
    // pushed over by the freed space.
    m_filler->setFixedSize(132, 1);
    row->addWidget(m_filler);

    connect(&m_nav, &MainNavigation::sectionChanged, this, &MainHeader::followSection);
    connect(&m_permission, &AccessibilityPermission::isTrustedChanged, this, &MainHeader::followTrust);
    // Set directly rather than through followSection, so the capsule starts in place without a
    // slide.
    m_capsulePosition = MainSections::allCases().indexOf(m_nav.section());
    m_segments.value(m_nav.section())->setChecked(true);
    followTrust();
}

void MainHeader::choose(MainSection section)
{
    // The flag is up only while setSection runs. Slots called within that time can tell a click
    // from a change made elsewhere, so they must not be queued.
    m_switchingByClick = true;
    m_nav.setSection(section);
    m_switchingByClick = false;
    // Auto-exclusive buttons uncheck on their own; a click on the shown page keeps it checked.
    m_segments.value(m_nav.section())->setChecked(true);
}

void MainHeader::followSection()
{
    const MainSection section = m_nav.section();
    m_segments.value(section)->setChecked(true);
    const qreal target = MainSections::allCases().indexOf(section);
    // A slide still under way would go on writing the position against the new target.
    if (m_capsuleAnimation)
        m_capsuleAnimation->stop();
    if (!m_switchingByClick) {
        m_capsulePosition = target;
        m_switcher->update();
        return;
    }
    // Starts from where the capsule is now, not from the segment it left. If a second click comes
    // at position 0.4 on the way to 1, the capsule runs back from 0.4 to 0 without a jump.
    m_capsuleAnimation = DSAnimation::run(this, m_capsulePosition, target, capsuleMilliseconds,
        QEasingCurve(QEasingCurve::OutCubic), [this](double value) {
            m_capsulePosition = value;
            m_switcher->update();
        });
}

void MainHeader::followTrust()
{
    const bool trusted = m_permission.isTrusted();
    // Exactly one of pill and filler is meant to show, so both are set from the same value.
    m_pillBox->setVisible(!trusted);
    m_filler->setVisible(trusted);
}

QRectF MainHeader::segmentRectInSwitcher(qreal position) const
{
    const QList<MainSection> sections = MainSections::allCases();
    const int lower = qBound(0, int(position), int(sections.size()) - 1);
    // On the last segment both indices are equal, so the blend has no next segment to reach for
    // and yields that segment's own rectangle.
    const int upper = qMin(lower + 1, int(sections.size()) - 1);
    const QRectF from = m_segments.value(sections.at(lower))->geometry();
    const QRectF to = m_segments.value(sections.at(upper))->geometry();
    const qreal t = position - lower;
    return QRectF(
        from.x() + (to.x() - from.x()) * t, from.y(), from.width() + (to.width() - from.width()) * t, from.height());
}

QRectF MainHeader::capsuleRect() const
{
    // The segments are placed relative to the track, and the track relative to the header, so
    // adding the track's position is enough.
    return segmentRectInSwitcher(m_capsulePosition).translated(m_switcher->pos());
}

void MainHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &p = palette();
    const QRectF bounds = rect();
    painter.fillRect(bounds, DS::ultraThinMaterial(p));
    QLinearGradient tint(bounds.topLeft(), bounds.bottomRight());
    tint.setColorAt(0, DS::accent(p, 0.06));
    tint.setColorAt(0.5, DS::accent(p, 0));
    tint.setColorAt(1, DS::accent(p, 0.04));
    painter.fillRect(bounds, tint);
    // The dividing line takes the bottom pixel row inside the band and is painted last, over the
    // tint.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), DS::primary(p, 0.08));
}
