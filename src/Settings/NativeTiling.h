#pragma once

#include "Settings/SnapModifier.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class NativeTilingBackend;

// The desktop's own window-tiling settings, which compete with drag snapping. The General
// settings page shows them as switches, warns about the ones that conflict with the user's
// modifiers and offers to turn them off. Where the desktop has no such settings, `values` stays
// empty, nothing conflicts and `set` is ignored.
class NativeTiling : public QObject
{
    Q_OBJECT
public:
    enum class Setting { edgeDrag, topEdgeDrag, optionAccelerator };
    static constexpr std::array<Setting, 3> allSettings{
        Setting::edgeDrag, Setting::topEdgeDrag, Setting::optionAccelerator};

    // The setting's identifier ("EnableTilingByEdgeDrag", ...).
    static QString rawValue(Setting setting);
    static QString title(Setting setting);
    static QString helper(Setting setting);

    // Against the desktop's settings (GNOME mutter's where its schema is installed).
    explicit NativeTiling(QObject *parent = nullptr);
    explicit NativeTiling(std::unique_ptr<NativeTilingBackend> backend, QObject *parent = nullptr);
    ~NativeTiling() override;

    // true = the desktop's feature is on. Settings the desktop has no counterpart for read as
    // off. Empty where the desktop has no tiling settings.
    const QMap<Setting, bool> &values() const { return m_values; }
    // Whether the desktop has a counterpart for `setting` (the page shows switches only for these).
    bool hasCounterpart(Setting setting) const;

    void refresh();
    // Writes the setting, logs the outcome, then refreshes.
    void set(Setting setting, bool enabled);
    // The settings, in declared order, that are on and compete with drag snapping.
    QList<Setting> conflicts(SnapModifier snap, SnapModifier span) const;
    // Whether the desktop has a settings program to open (the page hides its button otherwise).
    bool canOpenSystemSettings() const;
    // Opens the desktop's settings page for these settings, where there is one.
    void openSystemSettings();

Q_SIGNALS:
    void valuesChanged();

private:
    std::unique_ptr<NativeTilingBackend> m_backend;
    QMap<Setting, bool> m_values;
};

// Where the tiling settings live. The real one runs GNOME's `gsettings`; tests simulate one.
class NativeTilingBackend
{
public:
    virtual ~NativeTilingBackend() = default;

    // False where the desktop has no tiling settings at all.
    virtual bool isAvailable() = 0;
    // The settings' home and a setting's key there, as the log names them. An empty key: the
    // desktop has no counterpart for that setting.
    virtual QString domain() const = 0;
    virtual QString key(NativeTiling::Setting setting) const = 0;
    // The stored state; no value when it is missing or not a Boolean.
    virtual std::optional<bool> read(NativeTiling::Setting setting) = 0;
    // Stores the state; false when the desktop did not take it.
    virtual bool write(NativeTiling::Setting setting, bool enabled) = 0;
    // Whether the desktop's settings program is installed.
    virtual bool hasSettingsProgram() const = 0;
    virtual void openSettings() = 0;
};

// GNOME mutter's `edge-tiling` (dragging to the left, right and top edges), read and written with
// the `gsettings` program. Available only where `gsettings list-schemas` lists org.gnome.mutter.
class MutterTilingBackend : public NativeTilingBackend
{
public:
    bool isAvailable() override;
    QString domain() const override;
    QString key(NativeTiling::Setting setting) const override;
    std::optional<bool> read(NativeTiling::Setting setting) override;
    bool write(NativeTiling::Setting setting, bool enabled) override;
    // GNOME's control centre.
    bool hasSettingsProgram() const override;
    void openSettings() override;

private:
    std::optional<bool> m_available;
};
