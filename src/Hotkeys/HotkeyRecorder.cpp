#include "Hotkeys/HotkeyRecorder.h"

#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Localization/L10n.h"
#include "Logging/Log.h"
#include "Platform/KeyboardLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int spacing = 6;
constexpr int verticalPadding = 5;
constexpr int horizontalPadding = 10;
constexpr qreal cornerRadius = 6;

// The field: the label centred in a rounded box, in the accent colour while recording.
class RecorderField final : public QAbstractButton
{
    Q_OBJECT

public:
    RecorderField(std::function<QString()> label, std::function<bool()> recording, QWidget *parent)
        : QAbstractButton(parent)
        , m_label(std::move(label))
        , m_recording(std::move(recording))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reachable by Tab and started with Space, like any button; a click does not take the
        // focus from where the user was typing.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_label()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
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
        // The outline is drawn inside the edge.
        const QRectF box = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        painter.setPen(QPen(recording ? accent : palette().color(QPalette::Mid), lineWidth));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        painter.setPen(recording ? accent : palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
            Qt::AlignCenter, m_label());
    }

private:
    std::function<QString()> m_label;
    std::function<bool()> m_recording;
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

void presentMessageBox(QWidget *parent, const QString &title, const QString &message, const QString &destructiveTitle,
    std::function<void(bool)> done)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *destructive = box->addButton(destructiveTitle, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box,
        [box, destructive, done = std::move(done)] { done(box->clickedButton() == destructive); });
    box->open();
}

} // namespace

HotkeyRecorder::HotkeyRecorder(HotkeyBindings &bindings, const HotkeyAction &action, QWidget *parent)
    : QWidget(parent)
    , m_bindings(bindings)
    , m_action(action)
    , m_presentAlert(presentMessageBox)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter);

    m_field = new RecorderField([this] { return label(); }, [this] { return m_isRecording; }, this);
    connect(m_field, &QAbstractButton::clicked, this, [this] { setRecording(!m_isRecording); });
    layout->addWidget(m_field);

    m_clearButton = new QToolButton(this);
    m_clearButton->setAutoRaise(true);
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    m_clearButton->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-clear"), style()->standardIcon(QStyle::SP_LineEditClearButton)));
    m_clearButton->setToolTip(L10n::text("Clear shortcut"));
    m_clearButton->setAccessibleName(L10n::text("Clear shortcut"));
    connect(m_clearButton, &QToolButton::clicked, this, [this] { m_bindings.clear(m_action); });
    layout->addWidget(m_clearButton);

    connect(&m_bindings, &HotkeyBindings::assignmentsChanged, this, &HotkeyRecorder::refresh);
    refresh();
}

HotkeyRecorder::~HotkeyRecorder()
{
    removeMonitor();
}

QString HotkeyRecorder::label() const
{
    if (m_isRecording)
        return L10n::text("Type a shortcut…");
    if (std::optional<Hotkey> chord = m_bindings.hotkey(m_action))
        return chord->displayString();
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
    // Global hot keys, ours and other programs' alike, are passive grabs on the root window that
    // would take their chords before this window sees them. An active grab of the keyboard wins
    // over every passive one, so the chord typed comes here, whoever else wants it.
    QWindow *window = this->window()->windowHandle();
    if (window && window->setKeyboardGrabEnabled(true))
        m_keyboardGrab = window;
    else
        Log::hotkeys().info(
            QStringLiteral("The keyboard could not be taken for recording; chords held by hot keys are not recorded"));
}

void HotkeyRecorder::removeMonitor()
{
    if (!m_monitorInstalled)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    m_monitorInstalled = false;
    if (m_keyboardGrab)
        m_keyboardGrab->setKeyboardGrabEnabled(false);
    m_keyboardGrab.clear();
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
    const KeyboardLayout *layout = KeyCodeMap::keyboardLayout();
    const std::optional<std::uint32_t> keyCode = layout ? layout->macKeyCode(event->nativeScanCode()) : std::nullopt;
    constexpr std::uint32_t escape = 53;
    if (keyCode == escape || event->key() == Qt::Key_Escape) {
        setRecording(false);
        return;
    }
    const std::optional<Hotkey> chord = HotkeyRecorder::chord(*event);
    if (!chord)
        return;
    setRecording(false);
    if (std::optional<HotkeyConflict> conflict = m_bindings.assignmentConflict(*chord, m_action)) {
        m_pendingAssignment = PendingAssignment{QUuid::createUuid(), *chord, *conflict};
        confirm(*m_pendingAssignment);
        return;
    }
    m_bindings.assign(*chord, m_action);
}

std::optional<Hotkey> HotkeyRecorder::chord(const QKeyEvent &event)
{
    if (isModifierKey(event.key()))
        return std::nullopt;
    const KeyboardLayout *layout = KeyCodeMap::keyboardLayout();
    const std::optional<std::uint32_t> keyCode = layout ? layout->macKeyCode(event.nativeScanCode()) : std::nullopt;
    if (!keyCode)
        return std::nullopt; // a key that no chord can name
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return Hotkey::fromEvent(*keyCode, modifiers.testFlag(Qt::MetaModifier), modifiers.testFlag(Qt::AltModifier),
        modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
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
    m_field->updateGeometry();
    m_field->update();
}

#include "HotkeyRecorder.moc"
