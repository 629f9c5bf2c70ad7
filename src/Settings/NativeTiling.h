#pragma once

#include "Settings/SnapModifier.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class NativeTilingBackend;

// The desktop's own window-tiling settings, which compete with drag snapping. The General
// settings page shows them as switches, warns about the ones that conflict with the user's
// modifiers and offers to turn them off. Where the desktop has no such settings, `values` stays
// empty, nothing conflicts and `set` is ignored.
//
// The desktop may take seconds to answer, so reads and writes never wait for it: `values` holds
// the last states read (empty until the first answer) and valuesChanged says when an answer
// changed them or whether the desktop has such settings at all.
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
    // False until the desktop first answered.
    bool hasCounterpart(Setting setting) const;

    // Reads the states again; a refresh asked for while one is under way runs once it ends.
    void refresh();
    // Writes the setting, logs the outcome once the desktop answered, then refreshes.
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
    void apply(bool available, const QMap<Setting, std::optional<bool>> &stored);

    std::unique_ptr<NativeTilingBackend> m_backend;
    QMap<Setting, bool> m_values;
    std::optional<bool> m_available; // unknown until the desktop first answered
    bool m_reading = false;
    bool m_readAgain = false;
};

// Where the tiling settings live. The real one runs GNOME's `gsettings`; tests simulate one.
// Reads and writes answer through their callback, at once or later on the event loop; never
// after the backend is destroyed.
class NativeTilingBackend
{
public:
    virtual ~NativeTilingBackend() = default;

    // Whether the desktop has tiling settings at all, and the stored state of each setting that
    // has a key (no value when it is missing or not a Boolean).
    using ReadDone = std::function<void(bool available, QMap<NativeTiling::Setting, std::optional<bool>> stored)>;
    // Whether the desktop took the state.
    using WriteDone = std::function<void(bool ok)>;

    // The settings' home and a setting's key there, as the log names them. An empty key: the
    // desktop has no counterpart for that setting.
    virtual QString domain() const = 0;
    virtual QString key(NativeTiling::Setting setting) const = 0;
    virtual void read(ReadDone done) = 0;
    virtual void write(NativeTiling::Setting setting, bool enabled, WriteDone done) = 0;
    // Whether the desktop's settings program is installed.
    virtual bool hasSettingsProgram() const = 0;
    virtual void openSettings() = 0;
};

// GNOME mutter's `edge-tiling` (dragging to the left, right and top edges), read and written with
// the `gsettings` program. Available only where `gsettings list-schemas` lists org.gnome.mutter.
class MutterTilingBackend : public NativeTilingBackend
{
public:
    MutterTilingBackend();
    ~MutterTilingBackend() override;

    QString domain() const override;
    QString key(NativeTiling::Setting setting) const override;
    void read(ReadDone done) override;
    void write(NativeTiling::Setting setting, bool enabled, WriteDone done) override;
    // GNOME's control centre.
    bool hasSettingsProgram() const override;
    void openSettings() override;

private:
    // Runs `gsettings` with `arguments` (never through a shell) and calls `done` when it ended.
    void run(const QStringList &arguments, std::function<void(bool ok, const QString &output)> done);
    void readValues(ReadDone done);

    std::optional<bool> m_available;
    // The running `gsettings` processes are its children.
    std::unique_ptr<QObject> m_processes;
};
