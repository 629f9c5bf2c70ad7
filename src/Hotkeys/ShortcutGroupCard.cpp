#include "Hotkeys/ShortcutGroupCard.h"

#include "Hotkeys/HotkeyRecorder.h"
#include "Hotkeys/ShortcutGroupHeader.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int recorderWidth = 220;
}

ShortcutGroupCard::ShortcutGroupCard(
    const ShortcutsView::Group &group, bool expanded, HotkeyBindings &bindings, const KeyboardLayout *layout,
    QWidget *parent)
    : PaneCard(parent)
    , m_title(group.title)
    , m_rowCount(group.rows.size())
    , m_header(new ShortcutGroupHeader(group, group.rows.size(), expanded, this))
    , m_body(new QWidget(this))
{
    setObjectName(QStringLiteral("group-") + group.title);
    // The folding heading is the card's own; its rows follow close below it.
    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(m_header);
    auto *body = new QVBoxLayout(m_body);
    // As on every card: a rule under the heading, then the rows (which pad themselves by 5).
    body->setContentsMargins(0, 12, 0, 0);
    body->setSpacing(0);
    body->addSpacing(2);
    body->addWidget(new DSHairline(m_body));
    body->addSpacing(7);
    if (group.rows.isEmpty() && group.emptyMessage) {
        auto *message = new DSLabel(*group.emptyMessage, DS::systemFont(12), DSLabel::Tone::Secondary, m_body);
        message->setWrapping(true);
        body->addWidget(message);
        body->addSpacing(6);
    }
    for (qsizetype i = 0; i < group.rows.size(); ++i) {
        const ShortcutsView::Row &row = group.rows.at(i);
        if (i > 0) {
            body->addSpacing(2);
            body->addWidget(new DSHairline(m_body));
            body->addSpacing(2);
        }
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 5, 0, 5);
        line->setSpacing(16);
        auto *label = new DSLabel(row.label, DS::systemFont(13, QFont::Medium), DSLabel::Tone::Primary, m_body);
        // The chord is bound but never arrives: say so where the user looks for it.
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(label);
        auto *note
            = new DSLabel(HotkeyConflict::heldElsewhereText(), DS::systemFont(11), DSLabel::Tone::Secondary, m_body);
        note->setObjectName(QStringLiteral("heldElsewhere-") + row.id);
        note->setWrapping(true);
        note->setVisible(bindings.heldElsewhere().contains(row.action));
        column->addWidget(note);
        m_heldNotes.emplace_back(row.action, note);
        line->addLayout(column, 1);
        line->addSpacing(16);
        auto *recorder = new HotkeyRecorder(bindings, row.action, layout, m_body);
        recorder->setObjectName(QStringLiteral("recorder-") + row.id);
        // At least the column's width; wider where the longest chord needs it, the same for
        // every row, since every field makes room for that chord.
        recorder->setMinimumWidth(recorderWidth);
        recorder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        recorder->setAccessibleName(row.label);
        line->addWidget(recorder);
        body->addLayout(line);
    }
    contentLayout()->addWidget(m_body);
    m_body->setVisible(expanded);
    connect(&bindings, &HotkeyBindings::heldElsewhereChanged, this, [this, &bindings] {
        for (const auto &[action, note] : m_heldNotes)
            note->setVisible(bindings.heldElsewhere().contains(action));
    });
}

bool ShortcutGroupCard::isExpanded() const
{
    return m_body->isVisibleTo(this);
}

void ShortcutGroupCard::setExpanded(bool expanded)
{
    if (expanded == isExpanded())
        return;
    m_header->setExpanded(expanded, true);
    m_body->setVisible(expanded);
}
