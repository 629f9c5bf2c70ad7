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

private:
    LayoutEditorState &m_state;
    QList<TemplateButton *> m_buttons;
};
