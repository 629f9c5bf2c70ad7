/*
 * Builds the bar once in the constructor and lets refresh() bring it up to date. Signals from the
 * store, the display manager and the editor state all lead to refresh(), which reads everything
 * anew. Clicks write to the editor state, not to the widgets, so what the bar shows comes back
 * from there. The chips and their display UUIDs are two lists matched by position, and refresh()
 * keeps them in step.
 */
#include "Editor/ApplyBar.h"

#include "Display/DisplayManager.h"
#include "Editor/DisplayBindingChip.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/ProminentButton.h"
#include "Editor/SwitchCheckBox.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

ApplyBar::ApplyBar(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("applyBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 14, 22, 14);
    row->setSpacing(10);

    auto *title = new DSLabel(L10n::text("Apply to"), DS::callout(), DSLabel::Tone::Secondary, this);
    row->addWidget(title);
    row->addSpacing(2);
    // The chips get a layout of their own, so ones added later still land between the title and
    // the stretch.
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(10);
    row->addLayout(m_chipRow);
    row->addStretch(1);

    m_autoFill = new SwitchCheckBox(L10n::text("Auto-fill empty zones"), this);
    const QString autoFillHelp
        = L10n::text("New windows on a display using this layout drop into the first empty zone.");
    m_autoFill->setToolTip(PlainText::toolTip(autoFillHelp));
    m_autoFill->setAccessibleDescription(autoFillHelp);
    row->addWidget(m_autoFill);
    row->addSpacing(6);

    m_done = new ProminentButton(L10n::text("Done"), this);
    m_done->setObjectName(QStringLiteral("applyBarDone"));
    // The page presses it on Return; outside a dialog the flag only gives it the default look.
    m_done->setDefault(true);
    m_done->setAutoDefault(false);
    row->addWidget(m_done);

    connect(m_autoFill, &QCheckBox::clicked, this, [this](bool on) {
        if (const auto idx = m_state.currentIndex())
            m_state.setAutoFill(*idx, on);
        // The check box has already flipped itself by now. Reading the state again puts it right
        // when no layout is current and nothing was stored.
        refresh();
    });
    connect(m_done, &QPushButton::clicked, this, &ApplyBar::doneRequested);

    LayoutStore &store = m_state.store();
    connect(&store, &LayoutStore::layoutsChanged, this, &ApplyBar::refresh);
    connect(&store, &LayoutStore::profilesChanged, this, &ApplyBar::refresh);
    connect(&store, &LayoutStore::activeProfileIDChanged, this, &ApplyBar::refresh);
    connect(&m_state.displayManager(), &DisplayManager::screensChanged, this, &ApplyBar::refresh);
    connect(&m_state, &LayoutEditorState::selectionChanged, this, &ApplyBar::refresh);
    // m_chips is still empty here, so this first call creates the chips.
    refresh();
}

void ApplyBar::refresh()
{
    const std::optional<qsizetype> idx = m_state.currentIndex();
    const QList<LayoutEditorState::DisplayChip> chips = m_state.displayChips(idx.value_or(-1));
    // Chips are rebuilt only when their number changes. Otherwise the same widgets are relabelled
    // below, which keeps the keyboard focus on them.
    if (chips.size() != m_chips.size()) {
        qDeleteAll(m_chips);
        m_chips.clear();
        for (qsizetype i = 0; i < chips.size(); ++i) {
            auto *chip = new DisplayBindingChip(chips[i].index, chips[i].name, chips[i].isActive, this);
            m_chipRow->addWidget(chip);
            m_chips.append(chip);
            // The position is captured, not the UUID, because a chip can come to stand for another
            // display. If one of two displays is swapped, the count stays 2, the chip stays, and
            // the click looks up the new UUID.
            connect(chip, &QAbstractButton::clicked, this, [this, i] {
                const std::optional<qsizetype> shown = m_state.currentIndex();
                if (!shown || i >= m_chipUUIDs.size())
                    return;
                m_state.toggleBinding(m_chipUUIDs[i], m_state.store().layouts()[*shown].id);
            });
        }
        // Tab follows the row from leading to trailing, new chips included.
        QWidget *previous = nullptr;
        // With two chips this links first to second, second to the switch, and the switch to
        // "Done".
        for (QWidget *next :
            QList<QWidget *>(m_chips.cbegin(), m_chips.cend()) + QList<QWidget *>{m_autoFill, m_done}) {
            if (previous)
                setTabOrder(previous, next);
            previous = next;
        }
    }
    m_chipUUIDs.clear();
    for (qsizetype i = 0; i < chips.size(); ++i) {
        m_chips[i]->setState(chips[i].index, chips[i].name, chips[i].isActive);
        m_chipUUIDs.append(chips[i].displayUUID);
    }
    // Setting the box from the state is no user action, so its signals are held back until
    // refresh() returns.
    const QSignalBlocker blocker(m_autoFill);
    m_autoFill->setChecked(m_state.autoFill(idx.value_or(-1)));
}

void ApplyBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), DS::primary(pal, 0.025));
    QLinearGradient wash(QPointF(0, 0), QPointF(width(), 0));
    wash.setColorAt(0, DS::accent(pal, 0.04));
    wash.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), wash);
}
