#pragma once

#include "Editor/InspectorUnit.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/RectField.h"

#include <QSizeF>
#include <QWidget>

#include <array>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// The strip below the canvas: the selected zone of the shown layout as four whole-number fields
// X, Y, W and H in percent or in px of the reference display, with Add Zone and Delete.
// Without a selected zone it shows a usage hint beside Add Zone, on one line. It shows the first
// arrangement that fits its width: one row, else two rows. Commits go to the editor state.
//
// Its height follows its width only, never the selection: it is as tall as the tallest of the
// hint and the arrangement a selected zone takes at that width, so the canvas above keeps its
// size and place while zones are selected and deselected.
class ZoneInspector : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement { hint, singleRow, twoRows };

    explicit ZoneInspector(LayoutEditorState &state, QWidget *parent = nullptr);
    ~ZoneInspector() override;

    Arrangement arrangement() const { return m_arrangement; }
    QLineEdit *field(RectField field) const { return m_fields[size_t(field)]; }
    QAbstractButton *unitButton(InspectorUnit unit) const;
    QWidget *unitPicker() const { return m_unitPicker; }
    QPushButton *addZoneButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *titleLabel() const { return m_title; }
    // The width the single row needs, with room for a title at its longest.
    int singleRowWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyIcons();
    void refresh();
    void arrange();
    Arrangement wantedArrangement() const;
    Arrangement zoneArrangement() const;
    int arrangementHeight(Arrangement arrangement) const;
    int reservedHeight() const;
    void reserveHeight();
    void commit(RectField field);
    void updateTitleText();
    void updateHintText();
    // The fields' width and unit label for `unit`.
    void showUnit(InspectorUnit unit);
    // A field's box with the field and its unit label at their widest.
    int widestFieldBox(size_t i) const;

    LayoutEditorState &m_state;
    QPushButton *m_add = nullptr;
    QWidget *m_divider = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_unitPicker = nullptr;
    QButtonGroup *m_units = nullptr;
    std::array<QWidget *, 4> m_fieldBoxes{};
    std::array<QLabel *, 4> m_letters{};
    std::array<QLineEdit *, 4> m_fields{};
    std::array<QLabel *, 4> m_suffixes{};
    QPushButton *m_delete = nullptr;
    QLabel *m_hint = nullptr;
    QString m_hintText;
    Arrangement m_arrangement = Arrangement::hint;
    bool m_arranged = false;
    int m_reservedHeight = -1;
    QString m_fullTitle;
    // What the fields showed when last drawn; a commit is read against these.
    qsizetype m_layoutIdx = -1;
    QUuid m_zoneID;
    InspectorUnit m_shownUnit = InspectorUnit::percent;
    QSizeF m_shownReference;
};
