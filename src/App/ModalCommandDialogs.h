#pragma once

#include "App/CommandDialogs.h"

// The commands' questions as Qt dialogs, each modal until answered.
class ModalCommandDialogs final : public CommandDialogs
{
public:
    std::optional<QString> askForName(const NamePrompt &prompt) override;
    void warn(const QString &message, const QString &informative) override;
};
