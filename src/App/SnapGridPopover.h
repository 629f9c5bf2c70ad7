#pragma once

#include <QWidget>

class SnapGridView;

// The snap grid as a pop-up under the tray item: it closes when the user clicks elsewhere, and
// the view it carries is its own.
class SnapGridPopover final : public QWidget
{
    Q_OBJECT

public:
    explicit SnapGridPopover(SnapGridView *view, QWidget *parent = nullptr);

    // Opens below the tray icon `icon` (above it when the tray sits low on the screen), or at
    // `pointer` when the tray does not say where its icon is.
    void popUp(const QRect &icon, const QPoint &pointer);

protected:
    void paintEvent(QPaintEvent *event) override;
};
