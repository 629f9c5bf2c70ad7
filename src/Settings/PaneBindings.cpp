/*
 * Builds settings controls tied to a Preferences object through pointers to its getters, setters
 * and change signals. User input goes to the setter, and the change signal brings the stored value
 * back to the control, so several controls can follow one preference. The formatters at the end
 * turn numbers into short labels of the kind a pill shows.
 */
#include "Settings/PaneBindings.h"

#include "Settings/DSPill.h"
#include "Settings/DSSlider.h"
#include "Settings/DSToggle.h"

#include <cmath>
#include <cstdint>

namespace PaneBindings {

DSToggle *toggle(Preferences &preferences, BoolGetter get, BoolSetter set, Signal changed, const QString &name)
{
    auto *control = new DSToggle;
    control->setAccessibleName(name);
    control->setChecked((preferences.*get)());
    // clicked() fires for the user's action but not for setChecked(), so the update below cannot
    // write back and loop.
    QObject::connect(control, &QAbstractButton::clicked, &preferences,
        [&preferences, set](bool checked) { (preferences.*set)(checked); });
    // With the control as context, the connection ends when the control is destroyed, and the
    // captured pointer is not used after that.
    QObject::connect(
        &preferences, changed, control, [control, &preferences, get] { control->setChecked((preferences.*get)()); });
    return control;
}

DSSlider *slider(Preferences &preferences, DoubleGetter get, DoubleSetter set, Signal changed, double minimum,
    double maximum, const QString &name)
{
    auto *control = new DSSlider(minimum, maximum);
    control->setAccessibleName(name);
    control->setFixedWidth(200);
    // Set before the connections exist, so showing the initial value does not write it to the
    // preferences.
    control->setRealValue((preferences.*get)());
    QObject::connect(control, &DSSlider::realValueChanged, &preferences,
        [&preferences, set](double value) { (preferences.*set)(value); });
    QObject::connect(&preferences, changed, control, [control, &preferences, get] {
        // The slider's own write comes back here: leave the knob where the user holds it.
        if (!control->isSliderDown())
            control->setRealValue((preferences.*get)());
    });
    return control;
}

DSPill *pill(Preferences &preferences, DoubleGetter get, Signal changed, QString (*format)(double))
{
    auto *pill = new DSPill(format((preferences.*get)()));
    QObject::connect(&preferences, changed, pill,
        [pill, &preferences, get, format] { pill->setText(format((preferences.*get)())); });
    return pill;
}

QString seconds(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // One decimal is always shown: 2 gives "2.0s".
    return QString::asprintf("%.1fs", value);
}

QString percent(double value)
{
    const double scaled = value * 100.0;
    // Beyond ±2^63 the conversion to a whole number is undefined.
    if (!std::isfinite(scaled) || std::abs(scaled) >= 9.2e18)
        return QStringLiteral("—");
    // The fraction is cut, not rounded: 0.999 scales to 99.9 and shows as "99%".
    return QString::number(static_cast<std::int64_t>(std::trunc(scaled))) + QLatin1Char('%');
}

} // namespace PaneBindings
