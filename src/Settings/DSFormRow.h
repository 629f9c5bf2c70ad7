#pragma once

#include <QWidget>

#include <optional>

class DSLabel;

// One setting: its title and optional helper text on the left, the control on the right. A long
// helper wraps and the row grows; the control stays centred on the row.
class DSFormRow : public QWidget
{
    Q_OBJECT
public:
    DSFormRow(const QString &title, const std::optional<QString> &helper, QWidget *trailing, QWidget *parent = nullptr);

    DSLabel *titleLabel() const { return m_title; }
    // Null without a helper.
    DSLabel *helperLabel() const { return m_helper; }
    QWidget *trailing() const { return m_trailing; }

private:
    DSLabel *m_title;
    DSLabel *m_helper = nullptr;
    QWidget *m_trailing;
};
