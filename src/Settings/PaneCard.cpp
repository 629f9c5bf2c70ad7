#include "Settings/PaneCard.h"

#include "Settings/DSHairline.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/SettingAnchor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PaneCard::PaneCard(Symbol icon, const QString &title, QWidget *parent)
    : DSCard(16, parent)
{
    contentLayout()->setSpacing(12);
    contentLayout()->addWidget(new DSSectionHeader(icon, title));
    auto *rule = new QWidget;
    auto *ruleLayout = new QVBoxLayout(rule);
    ruleLayout->setContentsMargins(0, 2, 0, 2);
    ruleLayout->addWidget(new DSHairline);
    contentLayout()->addWidget(rule);
}

void PaneCard::addRow(QWidget *row, const QString &anchor)
{
    if (m_rows++ > 0)
        contentLayout()->addWidget(new DSHairline);
    contentLayout()->addWidget(row);
    if (!anchor.isEmpty())
        SettingAnchor::mark(*row, anchor);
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
