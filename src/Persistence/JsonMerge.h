#pragma once

#include <QJsonValue>

// Joins two sets of changes made to one JSON document: `base` is what both started from,
// `ours` and `theirs` what each made of it. What only one side changed is taken from that side;
// where both changed the same value differently, `ours` wins. Objects are joined key by key.
// Lists of records are joined record by record, a record known by its "id" (or, for the
// bindings of displays, by its "displayUUID"): records added on either side are kept, a record
// removed on one side goes unless the other side changed it. Other lists are single values.
// A missing value is QJsonValue::Undefined, in and out.
namespace JsonMerge {

QJsonValue threeWay(const QJsonValue &base, const QJsonValue &ours, const QJsonValue &theirs);

} // namespace JsonMerge
