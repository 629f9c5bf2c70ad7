#pragma once

#include "Models/Zone.h"

#include <QColor>
#include <QList>
#include <QWidget>

// The layout HUD's card: a 96 × 60 map of the layout's zones above the layout's name, on a
// rounded card (where no compositor runs, cut pixel by pixel: small corners inside an edge line).
// To a screen reader it is one element, "Switched to <name>". It can also carry a
// short notice alone, which a screen reader reads as it stands.
class LayoutHUDView : public QWidget
{
    Q_OBJECT

public:
    explicit LayoutHUDView(QWidget *parent = nullptr);

    void setContent(const QString &layoutName, const QList<Zone> &zones, const QColor &accent);
    // A line of text in place of a layout, without the map.
    void setNotice(const QString &text);
    bool isNotice() const { return m_notice; }
    QString layoutName() const { return m_layoutName; }
    // The name as the card shows it: shortened in the middle when it does not fit.
    QString shownName() const;

    // The card never grows wider than this; a longer name is shortened in the middle.
    void setMaximumCardWidth(int width);
    QSize sizeHint() const override;

    // Whether the card may blend with what lies beneath (a compositor runs).
    void setTranslucent(bool translucent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_layoutName;
    QList<Zone> m_zones;
    QColor m_accent;
    bool m_notice = false;
    int m_maximumWidth = QWIDGETSIZE_MAX;
    bool m_translucent = false;
};
