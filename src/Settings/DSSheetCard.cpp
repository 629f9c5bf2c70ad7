/*
 * Builds a dialog's whole layout around the card: the constructor gives the sheet its root layout,
 * places the card in it and puts a row of buttons below. Extra widgets and buttons go in first and
 * fitSheet() comes last, since it fixes the height from what the layouts hold at that moment.
 */
#include "Settings/DSSheetCard.h"

#include "Settings/DSBrandMark.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int sheetMargin = 20;
constexpr int cardPadding = 20;

} // namespace

DSSheetCard::DSSheetCard(QDialog *sheet, const QString &heading, const QString &text)
    : DSCard(cardPadding, sheet)
    , m_sheet(sheet)
    , m_root(new QVBoxLayout(sheet))
    , m_words(new QVBoxLayout)
    , m_heading(new DSLabel(heading, DS::title2(), DSLabel::Tone::Primary, this))
    , m_text(new DSLabel(text, DS::body(), DSLabel::Tone::Secondary, this))
    , m_buttons(new QHBoxLayout)
{
    m_root->setContentsMargins(sheetMargin, sheetMargin, sheetMargin, sheetMargin);
    m_root->setSpacing(16);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new DSBrandMark(markSize, this), 0, Qt::AlignTop);
    m_words->setSpacing(6);
    m_heading->setWrapping(true);
    m_words->addWidget(m_heading);
    m_text->setWrapping(true);
    m_text->setVisible(!text.isEmpty());
    m_words->addWidget(m_text);
    m_words->addStretch(1);
    row->addLayout(m_words, 1);
    contentLayout()->addLayout(row);
    m_root->addWidget(this);

    m_buttons->setSpacing(10);
    m_buttons->addStretch(1);
    m_root->addLayout(m_buttons);
}

void DSSheetCard::addUnderWords(QWidget *widget)
{
    // Before the stretch that keeps the words at the top beside the mark.
    m_words->insertSpacing(m_words->count() - 1, 6);
    // The index is worked out again because the spacing has raised the count. With heading, text
    // and stretch, the spacing goes in at 2 and the widget at 3, still ahead of the stretch.
    m_words->insertWidget(m_words->count() - 1, widget);
}

void DSSheetCard::addButton(QPushButton *button)
{
    button->setMinimumWidth(buttonMinimumWidth);
    m_buttons->addWidget(button);
}

void DSSheetCard::fitSheet()
{
    m_sheet->setFixedWidth(sheetWidth);
    // Wrapped labels grow taller as they get narrower, so the height is asked for at the fixed
    // width.
    m_sheet->setFixedHeight(m_root->totalHeightForWidth(sheetWidth));
}
