#pragma once
// How much of what a sheet's header declares its files really hold: records cut off
// the end of the records file, and live records whose metric or characteristics lie
// beyond the end of their files. A sheet read from damaged files opens with what is
// there; this is what the user is told is missing.

#include <string>

struct TSheetShortfall {
    int declared = 0;  // objects the header declares (its last object number)
    int unread = 0;    // of those, objects that cannot be read whole
    bool checked = false;  // false when the records file could not be opened or read
};

// Checks the file set of the sheet passport `path` (any member's path will do).
TSheetShortfall CheckSheetFiles(const std::string& path);
