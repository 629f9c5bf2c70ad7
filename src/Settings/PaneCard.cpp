/*
 * Lays a card out as one column: an optional heading with its rule, then the rows, each row after
 * the first with a hairline of its own above it. The heading constructor delegates to the plain
 * one, so both share the inset and the spacing. addRow() records which rule belongs to which row
 * and watches the row, and eventFilter() uses that record to show or hide the two together. The
 * static helpers build the page column and the small control boxes that callers hand to addRow().
 */
#include "Settings/PaneCard.h"

#include "Settings/DSHairline.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/SettingAnchor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 12;
constexpr int cardSpacing = 24;

} // namespace

PaneCard::PaneCard(Symbol icon, const QString &title, const std::optional<QString> &subtitle, QWidget *parent)
    : PaneCard(parent)
{
    m_header = new DSSectionHeader(icon, title, subtitle);
    contentLayout()->addWidget(m_header);
    auto *rule = new QWidget;
    auto *ruleLayout = new QVBoxLayout(rule);
    ruleLayout->setContentsMargins(0, 2, 0, 2);
    ruleLayout->addWidget(new DSHairline);
    contentLayout()->addWidget(rule);
}

PaneCard::PaneCard(QWidget *parent)
    : DSCard(inset, parent)
{
    contentLayout()->setSpacing(rowSpacing);
}

void PaneCard::addRow(QWidget *row, const QString &anchor)
{
    // The count goes up on every call, so three rows get two rules, and the first row is neither
    // recorded nor watched.
    if (m_rows++ > 0) {
        // The rule above a row comes and goes with it, so a row the page hides (a note shown
        // only at times) leaves no doubled rule behind.
        auto *rule = new DSHairline;
        contentLayout()->addWidget(rule);
        // A new widget counts as hidden until it is first shown; the explicit flag singles out a
        // row on which hide() or show() was really called.
        if (row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden())
            rule->hide();
        m_rules.insert(row, rule);
        row->installEventFilter(this);
    }
    contentLayout()->addWidget(row);
    if (!anchor.isEmpty())
        SettingAnchor::mark(*row, anchor);
}

QVBoxLayout *PaneCard::pageColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(cardSpacing);
    return column;
}

PaneCard *PaneCard::onlyCardOf(
    QWidget *page, Symbol icon, const QString &title, const std::optional<QString> &subtitle)
{
    auto *card = new PaneCard(icon, title, subtitle);
    QVBoxLayout *column = pageColumn(page);
    column->addWidget(card);
    column->addStretch(1);
    return card;
}

QWidget *PaneCard::controlBox(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *widget : widgets)
        row->addWidget(widget, 0, Qt::AlignVCenter);
    return box;
}

QWidget *PaneCard::pillBox(QWidget *pill)
{
    auto *box = new QWidget;
    box->setMinimumWidth(48);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(pill, 0, Qt::AlignVCenter);
    return box;
}

QWidget *PaneCard::buttonRow(std::initializer_list<QWidget *> buttons, int spacing)
{
    QWidget *box = controlBox(buttons, spacing);
    static_cast<QHBoxLayout *>(box->layout())->addStretch(1);
    return box;
}

bool PaneCard::eventFilter(QObject *watched, QEvent *event)
{
    // These two events tell of the row's own show or hide, not of its page's, so switching pages
    // leaves the rules alone.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        if (auto *row = qobject_cast<QWidget *>(watched); row && m_rules.contains(row))
            m_rules.value(row)->setVisible(event->type() == QEvent::ShowToParent);
    }
    return DSCard::eventFilter(watched, event);
}
