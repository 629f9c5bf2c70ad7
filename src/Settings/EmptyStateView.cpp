/*
 * Builds a placeholder column of symbol, heading and wrapped explanation, and hands it back as one
 * widget that `parent` owns, or the caller if `parent` is null.
 */
#include "Settings/EmptyStateView.h"

#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "Settings/SymbolView.h"

#include <QVBoxLayout>
#include <QWidget>

namespace EmptyStateView {

QWidget *make(Symbol symbol, const QString &title, const QString &text, QWidget *parent)
{
    auto *state = new QWidget(parent);
    auto *column = new QVBoxLayout(state);
    column->setContentsMargins(40, 24, 40, 24);
    column->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the block in
    // the vertical middle.
    column->addStretch(1);
    column->addWidget(new SymbolView(symbol, 36, DSLabel::Tone::Tertiary, state), 0, Qt::AlignHCenter);
    auto *heading = new DSLabel(title, DS::headline(), DSLabel::Tone::Primary, state);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto *explanation = new DSLabel(text, DS::callout(), DSLabel::Tone::Secondary, state);
    explanation->setAlignment(Qt::AlignHCenter);
    explanation->setWrapping(true);
    column->addWidget(explanation);
    column->addStretch(1);
    return state;
}

} // namespace EmptyStateView
