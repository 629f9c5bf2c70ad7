#pragma once

#include <QObject>

class Preferences;
class QWidget;

// Gives one of the program's own windows the user's accent: the window's palette is the
// application's palette with Highlight set to the custom accent while that preference is on.
// The palette is built again whenever the accent, its switch or the application palette (the
// light or dark look) changes, and before every showing, since a hidden window does not pick up
// a changed application palette by itself.
class WindowTint : public QObject
{
    Q_OBJECT
public:
    // Tints `window` for as long as it lives; the tint is a child of the window.
    static WindowTint *attach(QWidget &window, const Preferences &preferences);

    // Sets `window`'s palette from the application's and the preferences once.
    static void apply(QWidget &window, const Preferences &preferences);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowTint(QWidget &window, const Preferences &preferences);
    void reapply();

    QWidget &m_window;
    const Preferences &m_preferences;
};
