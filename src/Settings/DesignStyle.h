#pragma once

#include <QProxyStyle>

// The application's style: Fusion's metrics and behaviour, with the controls the pages take from
// the toolkit (push and tool buttons, check boxes, combo boxes, number and text fields, group
// boxes, scroll bars, menu separators) drawn in the design system's shapes and colours, read from
// the palette so both looks follow it.
class DesignStyle : public QProxyStyle
{
    Q_OBJECT
public:
    DesignStyle();

    // Makes the design style the application's style, unless it is already; widgets shown
    // afterwards take its look.
    static void install();

    // The opaque fills of a push button, combo box or check box at rest, and of a text or number
    // field.
    static QColor buttonFill(const QPalette &palette);
    static QColor fieldFill(const QPalette &palette);
    // The fill of a checked tool button: the selected segment of a choice.
    static QColor selectedFill(const QPalette &palette);

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
        const QWidget *widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption *option, const QSize &contents, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    int styleHint(
        StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override;
    void polish(QWidget *widget) override;
};
