#include "Hotkeys/HotkeyRecorder.h"

#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Localization/L10n.h"
#include "Logging/Log.h"
#include "Platform/KeyboardLayout.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DSMessage.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int spacing = 6;
constexpr int verticalPadding = 5;
constexpr int horizontalPadding = 10;
constexpr qreal cornerRadius = 6;
constexpr int warningSize = 12;
constexpr int warningGap = 4;

// The field: the label centred in a rounded box, in the accent colour while recording. A chord
// another program holds is drawn in the warning colour after a warning sign, with a warning
// outline: it looks like what it is, a chord that does nothing.
class RecorderField final : public QAbstractButton
{
    Q_OBJECT

public:
    // `refusal`: the refused chord and why, while the field shows one.
    RecorderField(std::function<QString()> label, std::function<bool()> recording, std::function<bool()> held,
        std::function<std::optional<std::pair<QString, QString>>()> refusal, const KeyboardLayout *layout,
        QWidget *parent)
        : QAbstractButton(parent)
        , m_label(std::move(label))
        , m_recording(std::move(recording))
        , m_held(std::move(held))
        , m_refusal(std::move(refusal))
        , m_layout(layout)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reachable by Tab and started with Space, like any button; a click does not take the
        // focus from where the user was typing.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Wide enough for the longest chord the recorder can make, after the warning sign, so that
    // every field has the same width and shows any chord whole.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        if (!m_widestText)
            m_widestText = widestChordWidth(metrics);
        // A refusal takes a second line for its reason, for as long as it shows.
        if (const auto refusal = m_refusal()) {
            const int text = std::max({*m_widestText, metrics.horizontalAdvance(refusal->first),
                metrics.horizontalAdvance(refusal->second) - warningSize - warningGap});
            return {warningSize + warningGap + text + 2 * horizontalPadding,
                metrics.height() + metrics.lineSpacing() + 2 * verticalPadding};
        }
        const int text = std::max(*m_widestText, metrics.horizontalAdvance(m_label()));
        return {warningSize + warningGap + text + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool recording = m_recording();
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = recording ? accent : palette().color(QPalette::Base);
        if (recording)
            fill.setAlphaF(0.15);
        const qreal lineWidth = recording ? 1.5 : 1.0;
        const bool warning = showsWarning();
        const QColor warningColor = DS::orangeText(palette());
        // The outline is drawn inside the edge.
        const QRectF box = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        painter.setPen(
            QPen(recording ? accent : (warning ? warningColor : DS::controlEdge(palette())), lineWidth));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        DSFocusRing::paint(painter, box, DS::Shape::rounded(cornerRadius), *this);
        const QRect content = rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
        if (const auto refusal = m_refusal()) {
            paintRefusal(painter, content, refusal->first, refusal->second, warningColor);
            return;
        }
        if (!warning) {
            // The prompt is words in the accent on the accent's own tint, which lets a card or the
            // window show through: moved as far as it takes to read on either.
            painter.setPen(recording ? DS::legible(accent,
                                           {DS::over(fill, palette().color(QPalette::Base)),
                                               DS::over(fill, palette().color(QPalette::Window))},
                                           DS::textContrast + 0.1)
                                     : palette().color(QPalette::WindowText));
            painter.drawText(content, Qt::AlignCenter, m_label());
            return;
        }
        // The sign and the chord, centred together; the chord is elided rather than pushed out.
        const QFontMetrics metrics(font());
        const int room = std::max(0, content.width() - warningSize - warningGap);
        const QString text = metrics.elidedText(m_label(), Qt::ElideRight, room);
        const int width = warningSize + warningGap + metrics.horizontalAdvance(text);
        const int left = content.left() + std::max(0, (content.width() - width) / 2);
        const QRect sign(left, content.center().y() - warningSize / 2 + 1, warningSize, warningSize);
        painter.drawPixmap(sign,
            Symbols::pixmap(Symbol::ExclamationmarkTriangleFill, warningColor, warningSize, devicePixelRatioF()));
        painter.setPen(warningColor);
        painter.drawText(QRect(sign.right() + 1 + warningGap, content.top(), room, content.height()),
            Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_widestText.reset();
            updateGeometry();
        }
        QAbstractButton::changeEvent(event);
    }

private:
    bool showsWarning() const { return !m_recording() && m_held(); }

    // The refused chord after a warning sign in the warning colour, and below it why; both lines
    // in the text colour, which keeps its contrast on the recording tint in either appearance,
    // each centred and elided rather than pushed out.
    void paintRefusal(QPainter &painter, const QRect &content, const QString &chord, const QString &reason,
        const QColor &warningColor) const
    {
        const QFontMetrics metrics(font());
        const QRect first(content.left(), content.top(), content.width(), metrics.height());
        const QRect second(content.left(), content.top() + metrics.lineSpacing(), content.width(), metrics.height());
        const int room = std::max(0, content.width() - warningSize - warningGap);
        const QString text = metrics.elidedText(chord, Qt::ElideRight, room);
        const int width = warningSize + warningGap + metrics.horizontalAdvance(text);
        const int left = content.left() + std::max(0, (content.width() - width) / 2);
        const QRect sign(left, first.center().y() - warningSize / 2 + 1, warningSize, warningSize);
        painter.drawPixmap(sign,
            Symbols::pixmap(Symbol::ExclamationmarkTriangleFill, warningColor, warningSize, devicePixelRatioF()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(sign.right() + 1 + warningGap, first.top(), room, first.height()),
            Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.drawText(second, Qt::AlignCenter, metrics.elidedText(reason, Qt::ElideRight, second.width()));
    }

    // The widest text of a chord with every modifier held and any key the keyboard names.
    int widestChordWidth(const QFontMetrics &metrics) const
    {
        constexpr std::uint32_t everyModifier
            = Hotkey::controlMask | Hotkey::optionMask | Hotkey::shiftMask | Hotkey::commandMask;
        constexpr std::uint32_t keyNumbers = 128;
        int widest = 0;
        for (std::uint32_t key = 0; key < keyNumbers; ++key)
            widest = std::max(widest, metrics.horizontalAdvance(Hotkey(key, everyModifier).displayString(m_layout)));
        return widest;
    }

    std::function<QString()> m_label;
    std::function<bool()> m_recording;
    std::function<bool()> m_held;
    std::function<std::optional<std::pair<QString, QString>>()> m_refusal;
    const KeyboardLayout *m_layout;
    mutable std::optional<int> m_widestText;
};

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The key of a press as its keycap names it without modifiers.
QString keyName(const QKeyEvent &event, const KeyboardLayout *layout)
{
    if (layout) {
        if (std::optional<QString> name = layout->keyName(event.nativeScanCode()); name && !name->isEmpty())
            return *name;
    }
    const QString name = QKeySequence(event.key()).toString(QKeySequence::NativeText);
    return name.isEmpty() ? L10n::text("This key") : name;
}

// Why a refused chord cannot be used, short enough for the field.
QString refusalReason(const QString &key)
{
    return L10n::text("%1 can't be in a shortcut").arg(key);
}

void presentAlert(QWidget *parent, const QString &title, const QString &message, const QString &destructiveTitle,
    std::function<void(bool)> done)
{
    auto *box = new DSMessage(title, title, message,
        {{destructiveTitle, DSMessage::Role::Destructive}, {L10n::text("Cancel"), DSMessage::Role::Cancel}}, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QDialog::finished, box,
        [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    box->open();
}

} // namespace

HotkeyRecorder::HotkeyRecorder(
    HotkeyBindings &bindings, const HotkeyAction &action, const KeyboardLayout *keyboardLayout, QWidget *parent)
    : QWidget(parent)
    , m_bindings(bindings)
    , m_action(action)
    , m_layout(keyboardLayout)
    , m_presentAlert(presentAlert)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter);

    m_field = new RecorderField([this] { return label(); }, [this] { return m_isRecording; },
        [this] { return m_bindings.heldElsewhere().contains(m_action); },
        [this]() -> std::optional<std::pair<QString, QString>> {
            if (!m_isRecording || !m_refusedChord)
                return std::nullopt;
            return std::make_pair(*m_refusedChord, refusalReason(m_refusedKey));
        },
        m_layout, this);
    connect(m_field, &QAbstractButton::clicked, this, [this] { setRecording(!m_isRecording); });
    layout->addWidget(m_field);

    m_clearButton = new QToolButton(this);
    m_clearButton->setAutoRaise(true);
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    m_clearButton->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-clear"), style()->standardIcon(QStyle::SP_LineEditClearButton)));
    m_clearButton->setToolTip(L10n::text("Clear shortcut"));
    m_clearButton->setAccessibleName(L10n::text("Clear shortcut"));
    // Its place stays while it is hidden, so every field of a column has one width, bound or not.
    QSizePolicy keepPlace = m_clearButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_clearButton->setSizePolicy(keepPlace);
    connect(m_clearButton, &QToolButton::clicked, this, [this] { m_bindings.clear(m_action); });
    layout->addWidget(m_clearButton);

    connect(&m_bindings, &HotkeyBindings::assignmentsChanged, this, &HotkeyRecorder::refresh);
    connect(&m_bindings, &HotkeyBindings::heldElsewhereChanged, this, &HotkeyRecorder::refresh);
    refresh();
}

HotkeyRecorder::~HotkeyRecorder()
{
    removeMonitor();
}

QString HotkeyRecorder::label() const
{
    if (m_isRecording && m_refusedChord)
        return L10n::text("%1 can't be used: a shortcut's key is a letter, a digit, a punctuation mark, a function "
                          "key, an arrow or an editing key, and %2 is none of these. Type another shortcut.")
            .arg(*m_refusedChord, m_refusedKey);
    if (m_isRecording)
        return L10n::text("Type a shortcut…");
    if (std::optional<Hotkey> chord = m_bindings.hotkey(m_action))
        return chord->displayString(m_layout);
    return QString(QChar(0x2014));
}

QString HotkeyRecorder::useAnywayLabel(const HotkeyConflict &conflict)
{
    return conflict.kind() == HotkeyConflict::Kind::bindingCollision ? L10n::text("Reassign")
                                                                     : L10n::text("Use Anyway");
}

void HotkeyRecorder::setRecording(bool recording)
{
    if (recording == m_isRecording)
        return;
    m_isRecording = recording;
    m_refusedChord.reset();
    m_refusedKey.clear();
    if (recording)
        startMonitor();
    else
        removeMonitor();
    refresh();
    Q_EMIT recordingChanged(recording);
}

void HotkeyRecorder::startMonitor()
{
    if (m_monitorInstalled || !qApp)
        return;
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
    followActivation();
    // A chord another program held may be free by now; recording one of them should find out.
    m_bindings.askAgainForHeldChords();
}

void HotkeyRecorder::removeMonitor()
{
    if (!m_monitorInstalled)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    m_monitorInstalled = false;
    followActivation();
}

void HotkeyRecorder::followActivation()
{
    // Global hot keys, ours and other programs' alike, are passive grabs on the root window that
    // would take their chords before this window sees them. An active grab of the keyboard wins
    // over every passive one, so the chord typed comes here, whoever else wants it. But an active
    // grab also takes every key typed into any other window, so it is held only while this
    // window is the one the user types into. The server ends the grab by itself when the window is
    // unmapped (minimised, or on a workspace not shown), whatever the focus does; so a window off
    // the screen counts as let go of, and the grab is taken anew once it is back and active.
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    const bool wanted
        = m_monitorInstalled && isVisible() && top->isActiveWindow() && handle && handle->isExposed();
    if (wanted == holdsKeyboard())
        return;
    if (!wanted) {
        m_keyboardGrab->setKeyboardGrabEnabled(false);
        m_keyboardGrab.clear();
        Log::hotkeys().debug(QStringLiteral("The shortcut recorder lets the keyboard go"));
        return;
    }
    if (handle->setKeyboardGrabEnabled(true)) {
        m_keyboardGrab = handle;
        Log::hotkeys().debug(QStringLiteral("The shortcut recorder holds the keyboard"));
    } else {
        Log::hotkeys().info(
            QStringLiteral("The keyboard could not be taken for recording; chords held by hot keys are not recorded"));
    }
}

bool HotkeyRecorder::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The window's activation reaches every visible widget in it.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        followActivation();
    return handled;
}

void HotkeyRecorder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back on the screen while still recording (its window was closed and opened again): it
    // records again, and holds the keyboard once its window is active.
    if (m_isRecording)
        startMonitor();
}

void HotkeyRecorder::hideEvent(QHideEvent *event)
{
    // Keys work normally again as soon as the recorder is gone from the screen.
    removeMonitor();
    QWidget::hideEvent(event);
}

bool HotkeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_monitorInstalled)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Expose:
        // The window was mapped or unmapped; what it shows now is already known.
        if (watched == window()->windowHandle())
            followActivation();
        return false;
    case QEvent::ShortcutOverride:
        // Claimed, so no shortcut or menu acts on the key; the key press that follows comes here.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handle(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        return isModifierKey(static_cast<QKeyEvent *>(event)->key());
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void HotkeyRecorder::handle(QKeyEvent *event)
{
    // Holding a modifier previews nothing.
    if (isModifierKey(event->key()))
        return;
    const std::optional<std::uint32_t> keyCode
        = m_layout ? m_layout->macKeyCode(event->nativeScanCode()) : std::nullopt;
    constexpr std::uint32_t escape = 53;
    if (keyCode == escape || event->key() == Qt::Key_Escape) {
        setRecording(false);
        return;
    }
    const std::optional<Hotkey> chord = HotkeyRecorder::chord(*event, m_layout);
    if (!chord) {
        // A key alone is no chord and passes in silence; a chord with a key no chord can hold is
        // answered, or the user would wait for a field that never changes.
        if (std::optional<QString> refused = refusedChordText(*event, m_layout)) {
            m_refusedChord = std::move(refused);
            m_refusedKey = keyName(*event, m_layout);
            Log::hotkeys().info(QStringLiteral("The recorder refused %1: no chord can hold its key").arg(*m_refusedChord));
            refresh();
        }
        return;
    }
    setRecording(false);
    if (std::optional<HotkeyConflict> conflict = m_bindings.assignmentConflict(*chord, m_action)) {
        m_pendingAssignment = PendingAssignment{QUuid::createUuid(), *chord, *conflict};
        confirm(*m_pendingAssignment);
        return;
    }
    m_bindings.assign(*chord, m_action);
}

std::optional<Hotkey> HotkeyRecorder::chord(const QKeyEvent &event, const KeyboardLayout *layout)
{
    if (isModifierKey(event.key()))
        return std::nullopt;
    const std::optional<std::uint32_t> keyCode = layout ? layout->macKeyCode(event.nativeScanCode()) : std::nullopt;
    if (!keyCode)
        return std::nullopt; // a key that no chord can name
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return Hotkey::fromEvent(*keyCode, modifiers.testFlag(Qt::MetaModifier), modifiers.testFlag(Qt::AltModifier),
        modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
}

std::optional<QString> HotkeyRecorder::refusedChordText(const QKeyEvent &event, const KeyboardLayout *layout)
{
    if (isModifierKey(event.key()) || chord(event, layout))
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    QStringList parts;
    // In the order and with the names every chord is shown with.
    if (modifiers.testFlag(Qt::ControlModifier))
        parts << QStringLiteral("Ctrl");
    if (modifiers.testFlag(Qt::AltModifier))
        parts << QStringLiteral("Alt");
    if (modifiers.testFlag(Qt::ShiftModifier))
        parts << QStringLiteral("Shift");
    if (modifiers.testFlag(Qt::MetaModifier))
        parts << QStringLiteral("Super");
    if (parts.isEmpty())
        return std::nullopt;
    parts << keyName(event, layout);
    return parts.join(QLatin1Char('+'));
}

void HotkeyRecorder::confirm(const PendingAssignment &pending)
{
    const QUuid id = pending.id;
    QPointer<HotkeyRecorder> self(this);
    m_presentAlert(this, L10n::text("Shortcut Conflict"), pending.conflict.humanDescription(),
        useAnywayLabel(pending.conflict), [self, id](bool confirmed) {
            if (!self || !self->m_pendingAssignment || self->m_pendingAssignment->id != id)
                return;
            const PendingAssignment assignment = *self->m_pendingAssignment;
            self->m_pendingAssignment.reset();
            if (confirmed)
                self->m_bindings.assign(assignment.hotkey, self->m_action);
            self->refresh();
        });
}

void HotkeyRecorder::refresh()
{
    m_clearButton->setVisible(!m_isRecording && m_bindings.hotkey(m_action).has_value());
    m_field->setAccessibleName(label());
    m_field->setToolTip(m_isRecording && m_refusedChord ? label() : QString());
    const bool held = !m_isRecording && m_bindings.heldElsewhere().contains(m_action);
    m_field->setAccessibleDescription(held ? HotkeyConflict::heldElsewhereText() : QString());
    m_field->updateGeometry();
    m_field->update();
}

#include "HotkeyRecorder.moc"
