#pragma once

#include "Hotkeys/ShortcutsView.h"

#include <QAbstractButton>

class ShortcutChevron;

// A group card's header on the Shortcuts page: the whole row is one flat button named by the
// group's title, with the group's icon, its row count and a chevron that turns as it opens.
class ShortcutGroupHeader : public QAbstractButton
{
public:
    ShortcutGroupHeader(const ShortcutsView::Group &group, qsizetype rowCount, bool expanded, QWidget *parent);

    void setExpanded(bool expanded, bool animated);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ShortcutChevron *m_chevron;
};
