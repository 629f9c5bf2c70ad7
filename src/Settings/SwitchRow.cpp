/*
 * Builds one settings row, with a title and wrapped detail text on the left and a caller-supplied
 * switch on the right.
 */
#include "Settings/SwitchRow.h"

#include "Settings/DSLabel.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QWidget *switchRow(DSToggle *toggle, const QString &title, const QString &detail, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new DSLabel(title, DS::body(), DSLabel::Tone::Primary, row));
    auto *detailLabel = new DSLabel(detail, DS::caption(), DSLabel::Tone::Secondary, row);
    detailLabel->setWrapping(true);
    texts->addWidget(detailLabel);
    // The stretch of 1 gives the texts all spare width, which pushes the switch to the trailing
    // edge.
    layout->addLayout(texts, 1);
    // The row takes ownership here, so the switch is deleted with it.
    toggle->setParent(row);
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(detail);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}
