#pragma once

// What the editor's export writes: the current layout only, or every layout of the library.
enum class ExportTarget { selected, all };
