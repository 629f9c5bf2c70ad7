#pragma once

#include <QList>
#include <QScrollArea>

class LayoutEditorState;
class TemplateButton;

// The row of starters above the canvas, scrolling sideways without scroll bars. A press replaces
// the shown layout's zones with the starter's, as one undo step. The starter is read afresh at
// every press, so no two layouts (nor two presses) ever share a zone id.
class TemplatesBar : public QScrollArea
{
    Q_OBJECT
public:
    explicit TemplatesBar(LayoutEditorState &state, QWidget *parent = nullptr);

    const QList<TemplateButton *> &buttons() const { return m_buttons; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The covers at either end that show more starters lie that way; hidden at an end reached.
    // Each covers whole every starter that does not show whole at its end. Children of the
    // viewport, placed in its coordinates.
    QWidget *leadingFade() const { return m_leadingFade; }
    QWidget *trailingFade() const { return m_trailingFade; }
    // What a click on a cover does: the row moves on (or back) by whole starters, the first one
    // hidden at that end showing whole at the other.
    void step(bool onwards);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateFades();

    LayoutEditorState &m_state;
    QList<TemplateButton *> m_buttons;
    QWidget *m_leadingFade = nullptr;
    QWidget *m_trailingFade = nullptr;
};
