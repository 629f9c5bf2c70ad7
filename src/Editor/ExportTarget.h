#pragma once

// What the file exporter writes: the current layout alone or every layout.
enum class ExportTarget { selected, all };
