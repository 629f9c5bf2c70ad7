#pragma once

#include <QString>

#include <optional>

// The modal questions the tray menu's commands ask: a name for what they create, and a warning
// when there is nothing to create it from.
class CommandDialogs
{
public:
    struct NamePrompt
    {
        QString message;
        QString informative;
        QString text;
        QString placeholder;
        QString confirm;
    };

    virtual ~CommandDialogs() = default;
    // Asks for a name; none when cancelled.
    virtual std::optional<QString> askForName(const NamePrompt &prompt) = 0;
    // A warning with one button.
    virtual void warn(const QString &message, const QString &informative) = 0;
};
