#pragma once

#include <QList>
#include <QLocale>
#include <QWidget>

class AccentSwatch;
class Preferences;
class QLineEdit;

// The Appearance settings page: theme and custom accent, the zone overlay, the spacing between
// zones and at the screen edges, snap animations and Focus Mode dimming.
class AppearancePane : public QWidget
{
    Q_OBJECT
public:
    explicit AppearancePane(Preferences &preferences, QWidget *parent = nullptr);

    // The row of swatches and the free colour button; shown while the custom accent is on.
    QWidget *accentRow() const { return m_accentRow; }
    const QList<AccentSwatch *> &swatches() const { return m_swatches; }

    // Stores a committed spacing entry: parsed in the user's locale, kept to 0…40; an entry that
    // is not a finite number changes nothing. Answers whether it stored.
    static bool commitSpacing(
        Preferences &preferences, void (Preferences::*set)(double), const QString &entry, const QLocale &locale);

private:
    QWidget *spacingRow(const QString &title, double (Preferences::*get)() const, void (Preferences::*set)(double),
        void (Preferences::*changed)(), const QString &objectName);
    QWidget *makeAccentRow();
    void followAccent();

    Preferences &m_preferences;
    QWidget *m_accentRow = nullptr;
    QWidget *m_accentRule = nullptr;
    QList<AccentSwatch *> m_swatches;
};
