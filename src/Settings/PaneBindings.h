#pragma once

#include "Settings/Preferences.h"

#include <QString>

class DSPill;
class DSSlider;
class DSToggle;

// Controls bound both ways to a preference: a change of the control writes the preference at once
// through its setter, and a change of the preference (from anywhere) shows in the control.
namespace PaneBindings {

using BoolGetter = bool (Preferences::*)() const;
using BoolSetter = void (Preferences::*)(bool);
using DoubleGetter = double (Preferences::*)() const;
using DoubleSetter = void (Preferences::*)(double);
using Signal = void (Preferences::*)();

// A switch named `name` (the row's title, which is the only label it has).
DSToggle *toggle(Preferences &preferences, BoolGetter get, BoolSetter set, Signal changed, const QString &name);

// A 200 wide slider over `minimum`…`maximum`, named `name`.
DSSlider *slider(Preferences &preferences, DoubleGetter get, DoubleSetter set, Signal changed, double minimum,
    double maximum, const QString &name);

// A pill showing the preference through `format`, kept current.
DSPill *pill(Preferences &preferences, DoubleGetter get, Signal changed, QString (*format)(double));

// "0.5s": one decimal and the letter s; "—" for a value that is not a finite number.
QString seconds(double value);
// "85%": the value times 100, truncated towards zero; "—" for a value that is not finite or too
// large to count.
QString percent(double value);

} // namespace PaneBindings
