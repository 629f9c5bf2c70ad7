#pragma once

#include "Persistence/StoreFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>

// The application's user defaults: a typed key-value store kept as one JSON object in
// $XDG_CONFIG_HOME/Paneloom/com.orvaneapp.paneloom.json. Booleans, numbers, strings, arrays and
// dictionaries keep their types; a typed read of a value of another type answers "absent", so
// a caller falls back to its default. Every write saves the whole file atomically.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // A store backed by `filePath`; an empty path keeps everything in memory (tests).
    explicit UserDefaults(QString filePath, QObject *parent = nullptr);
    // As above; a save that finds the file's lock held tries it again on `scheduler`'s timers
    // (StoreFile), which must outlive the store.
    UserDefaults(QString filePath, Scheduler &scheduler, QObject *parent = nullptr);

    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    const QJsonObject &all() const { return m_values; }

    std::optional<bool> boolValue(const QString &key) const;
    // Finite numbers only: a stored number that is not finite reads as absent.
    std::optional<double> doubleValue(const QString &key) const;
    // Whole numbers only (a stored 1.5 is absent).
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QJsonObject> dictionaryValue(const QString &key) const;
    std::optional<QJsonArray> arrayValue(const QString &key) const;

    // Stores `value` and saves (StoreFile: once the file's lock is free); a value equal to the
    // saved one writes nothing. A number that is not finite is refused (logged) and nothing
    // changes. Returns whether the value is now stored and saved, or on its way to the file.
    bool set(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    // The file is about to lose something it held that a reader of it could not use (`why`):
    // keeps a copy of the file first, once (StoreFile::keepOriginal). Values are only replaced
    // by set() and remove(), so the copy still holds what the reader could not use.
    void keepOriginal(const QString &why);

Q_SIGNALS:
    void valueChanged(const QString &key);
    // A save did not reach the file (`why`); the values in memory stay and the next save writes
    // them all.
    void saveFailed(const QString &why);

private:
    UserDefaults(QString filePath, Scheduler *scheduler, QObject *parent);
    void load(Scheduler *scheduler);
    bool save();

    QString m_filePath;
    QJsonObject m_values;
    std::optional<StoreFile> m_file; // none for a store kept in memory
    // The last save failed, so the file lags behind the values.
    bool m_unsaved = false;
};
