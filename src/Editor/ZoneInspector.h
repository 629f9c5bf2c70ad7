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
// X, Y, W and H in percent or in points of the reference display, with Add Zone and Delete.
// Without a selected zone it shows a usage hint beside Add Zone. It shows the first arrangement
// that fits its width: one row, else two rows. Commits go to the editor state.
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
    // The width the single row needs.
    int singleRowWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyIcons();
    void refresh();
    void arrange();
    Arrangement wantedArrangement() const;
    void commit(RectField field);
    void updateTitleText();

    LayoutEditorState &m_state;
    QPushButton *m_add = nullptr;
    QWidget *m_divider = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_unitPicker = nullptr;
    QButtonGroup *m_units = nullptr;
    std::array<QWidget *, 4> m_fieldBoxes{};
    std::array<QLineEdit *, 4> m_fields{};
    std::array<QLabel *, 4> m_suffixes{};
    QPushButton *m_delete = nullptr;
    QLabel *m_hint = nullptr;
    Arrangement m_arrangement = Arrangement::hint;
    bool m_arranged = false;
    QString m_fullTitle;
    // What the fields showed when last drawn; a commit is read against these.
    qsizetype m_layoutIdx = -1;
    QUuid m_zoneID;
    InspectorUnit m_shownUnit = InspectorUnit::percent;
    QSizeF m_shownReference;
};
