#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A search field on a glass capsule: a magnifying glass, the text and, while there is text, a
// clear button. Escape empties it.
class DSSearchField : public QWidget
{
    Q_OBJECT
public:
    explicit DSSearchField(const QString &placeholder, const QString &clearButtonName, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);
    void returnPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateIcons();

    QLineEdit *m_edit;
    QToolButton *m_clear;
};
