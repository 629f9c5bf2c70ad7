#pragma once

#include <QString>

#include <string>

// A text as a test's failure message prints it.
inline std::string text(const QString &value)
{
    return value.toStdString();
}
