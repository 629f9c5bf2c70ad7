#pragma once

#include "Models/Zone.h"

#include <QAbstractButton>
#include <QList>

// One starter in the templates bar: its shape in miniature and its name on a glass lozenge, which
// darkens under the pointer and more while pressed. The zones shown are only a picture; what a
// press applies is read afresh by the bar.
class TemplateButton : public QAbstractButton
{
    Q_OBJECT
public:
    TemplateButton(const QString &name, QList<Zone> zones, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Set by the bar while the starter lies outside its view or under a cover at one of its ends:
    // such a starter is off the screen for a screen reader too.
    void setCovered(bool covered);
    bool isCovered() const { return m_covered; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Zone> m_zones;
    bool m_covered = false;
};
