#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DisplayBindingChip;
class LayoutEditorState;
class QHBoxLayout;
class QPushButton;
class SwitchCheckBox;

// The last row of the layout detail: a chip per connected display that binds the shown layout to
// it (or unbinds it) in the active profile, the layout's auto-fill switch and "Done". It keeps no
// state: it follows the store, the active profile, the screens and the selection.
class ApplyBar : public QWidget
{
    Q_OBJECT
public:
    explicit ApplyBar(LayoutEditorState &state, QWidget *parent = nullptr);

    const QList<DisplayBindingChip *> &chips() const { return m_chips; }
    SwitchCheckBox *autoFillSwitch() const { return m_autoFill; }
    QPushButton *doneButton() const { return m_done; }

Q_SIGNALS:
    // "Done" was pressed: the host decides what closes.
    void doneRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    LayoutEditorState &m_state;
    QHBoxLayout *m_chipRow = nullptr;
    QList<DisplayBindingChip *> m_chips;
    QStringList m_chipUUIDs;
    SwitchCheckBox *m_autoFill = nullptr;
    QPushButton *m_done = nullptr;
};
