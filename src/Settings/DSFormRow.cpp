/*
 * Gives the words all the spare width and keeps the control at its own width against the right
 * edge, 16 pixels away.
 */
#include "Settings/DSFormRow.h"

#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DSFormRow::DSFormRow(const QString &title, const std::optional<QString> &helper, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(new DSLabel(title, DS::systemFont(13, QFont::Medium), DSLabel::Tone::Primary, this))
    , m_trailing(trailing)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(m_title);
    // An empty but present helper still gets a label; only an absent one leaves m_helper null.
    if (helper) {
        m_helper = new DSLabel(*helper, DS::helper(), DSLabel::Tone::Secondary, this);
        m_helper->setWrapping(true);
        texts->addWidget(m_helper);
    }
    row->addLayout(texts, 1);
    row->addSpacing(16);
    if (trailing) {
        // The row becomes the control's parent and so deletes it; without a control the words
        // stand alone.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
