/*
 * Places a frameless line edit between a glyph and a clear button, and paints the field's ground
 * and edge behind them. The line edit holds the text; its textChanged signal shows or hides the
 * button and is passed on, so typing, Escape, the button and setText() all take one path. An event
 * filter on the edit catches Escape and focus changes.
 */
#include "Settings/DSSearchField.h"

#include "Localization/PlainText.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int glyphSide = 14;
}

DSSearchField::DSSearchField(const QString &placeholder, const QString &clearButtonName, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_clear(new QToolButton(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_edit);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(6);

    auto *glass = new QLabel(this);
    glass->setObjectName(QStringLiteral("searchGlyph"));
    glass->setFixedSize(glyphSide, glyphSide);
    row->addWidget(glass);

    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(DS::body());
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette editPalette = m_edit->palette();
    // The edit's own ground must be clear, or it would cover the capsule that paintEvent() draws
    // beneath it.
    editPalette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(editPalette);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);

    m_clear->setAccessibleName(clearButtonName);
    m_clear->setToolTip(PlainText::toolTip(clearButtonName));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::StrongFocus);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setIconSize(QSize(glyphSide, glyphSide));
    m_clear->setFixedSize(glyphSide + 8, glyphSide + 8);
    // The edit starts empty and sends no textChanged for that, so the button is hidden by hand.
    m_clear->setVisible(false);
    row->addWidget(m_clear);

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &DSSearchField::returnPressed);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_edit->clear();
        // Clearing hides the button that was just pressed, so focus is moved to the edit
        // explicitly.
        m_edit->setFocus(Qt::OtherFocusReason);
    });
    updateIcons();
}

QString DSSearchField::text() const
{
    return m_edit->text();
}

void DSSearchField::setText(const QString &text)
{
    m_edit->setText(text);
}

QSize DSSearchField::sizeHint() const
{
    // The 8 is the row's top and bottom margins: an edit 24 high gives 32, while one 20 high gives
    // the minimum of 30.
    return QSize(220, qMax(30, m_edit->sizeHint().height() + 8));
}

bool DSSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // Escape is consumed while there is text to clear. In an empty field it passes on, so a
        // dialog around the field can still close.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && !m_edit->text().isEmpty()) {
            m_edit->clear();
            return true;
        }
        // This widget paints the edge, but the focus belongs to the edit, so the edit's focus
        // changes must trigger the repaint.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
    }
    return QWidget::eventFilter(watched, event);
}

void DSSearchField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons are pixmaps with their colour drawn in, so a new palette needs new ones.
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void DSSearchField::updateIcons()
{
    // The label is found by the object name given in the constructor; the two strings must match
    // or the glyph stays blank.
    if (auto *glass = findChild<QLabel *>(QStringLiteral("searchGlyph")))
        glass->setPixmap(
            Symbols::pixmap(Symbol::MagnifyingGlass, DS::secondary(palette()), glyphSide, devicePixelRatioF()));
    m_clear->setIcon(
        QIcon(Symbols::pixmap(Symbol::XmarkCircleFill, DS::tertiary(palette()), glyphSide, devicePixelRatioF())));
}

void DSSearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const DS::Shape shape = DS::Shape::rounded(10);
    DS::paintGlass(painter, bounds, shape, DS::primary(palette(), 0.06), palette());
    DS::paintFieldEdge(painter, bounds, shape, palette(), m_edit->hasFocus());
}
