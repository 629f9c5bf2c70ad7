#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// JSON parsers keep only the last of two equal keys in one object, so a file with
// "layouts" twice silently loses the first list. Finds the first such key in a document that
// parses, as a path ("profiles[2].bindings"); nothing when every object's keys are distinct.
namespace JsonDuplicateKeys {

std::optional<QString> find(const QByteArray &json);

} // namespace JsonDuplicateKeys
