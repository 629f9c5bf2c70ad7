#pragma once

#include <QWidget>

// A small monospaced value or tag in a rounded lozenge; a prominent pill is white on the accent.
// Disabled, it shows the value of a setting that is off: quieter, still legible.
class DSPill : public QWidget
{
    Q_OBJECT
public:
    explicit DSPill(const QString &text, bool prominent = false, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);
    QColor textColor() const;
    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_prominent;
};
