#pragma once

#include "Settings/PaneCard.h"

#include <QPointer>
#include <QWidget>

class NativeTiling;
class Preferences;

class QComboBox;
class QLabel;
class QPushButton;
class DSPill;
class DSSlider;

// The General settings page: start-up, the snap and span keys, edge snapping, hold-to-preview
// and the seam handles, and, where the desktop has its own window tiling, a card that shows
// whether it competes with drag snapping and turns it off.
class GeneralPane : public QWidget
{
    Q_OBJECT
public:
    GeneralPane(Preferences &preferences, NativeTiling &tiling, QWidget *parent = nullptr);

    // Null while the desktop has no tiling settings.
    QWidget *tilingCard() const { return m_tilingCard; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *modifierRow(const QString &title, const QString &helper, bool offersNone, bool span);
    void rebuildTilingCard();
    void refreshTiling();

    Preferences &m_preferences;
    NativeTiling &m_tiling;
    QPointer<PaneCard> m_tilingCard;
    int m_tilingIndex = 2; // where the tiling card goes among the cards
};
