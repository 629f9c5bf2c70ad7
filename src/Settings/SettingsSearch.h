#pragma once

#include "Settings/MainNavigation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One place the settings search can lead to: a section, optionally a control on its page (the
// anchor) and, for the Shortcuts page, a filter text.
struct SettingsSearchEntry
{
    QString id;
    QString title;
    SettingsSection section = SettingsSection::general;
    // English, not translated.
    QStringList keywords;
    std::optional<QString> anchor;
    std::optional<QString> shortcutQuery;

    friend bool operator==(const SettingsSearchEntry &, const SettingsSearchEntry &) = default;
};

// A request to bring a marked control into view and highlight it. The token makes a second
// request for the same anchor a change of its own.
struct SettingsFocusRequest
{
    QString anchor;
    QUuid token;

    friend bool operator==(const SettingsFocusRequest &, const SettingsFocusRequest &) = default;
};

// The settings index and its matching rule. The tables are built on first use, in the language
// of that moment, and never change afterwards.
namespace SettingsSearch {

// The fixed index of settings, in the order hits are listed.
const QList<SettingsSearchEntry> &entries();

// Hits for a typed query: the query is lowercased and split at every kind of white space; an
// entry matches when its title, its section's title and its keywords together contain every
// word. Settings come first, then at most 6 keyboard shortcuts. No words, no hits.
QList<SettingsSearchEntry> results(const QString &query);

} // namespace SettingsSearch
