#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// A row of mutually exclusive segments on a capsule track, the chosen one on a raised pill that
// slides to a new choice. Each segment is a button named by its title; arrow keys move the choice.
class DSSegmented : public QWidget
{
    Q_OBJECT
public:
    explicit DSSegmented(const QStringList &titles, QWidget *parent = nullptr);

    int count() const { return int(m_segments.size()); }
    int currentIndex() const { return m_current; }
    // From code: shows the choice at once and reports nothing.
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user chose another segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(int index);
    void followChoiceInTabChain();
    QRectF segmentRect(qreal index) const;

    QList<QAbstractButton *> m_segments;
    int m_current = -1;
    qreal m_selection = 0; // the pill's position in segments, animated
    QPointer<QVariantAnimation> m_animation;
};
