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

    // Where the set is damaged, file by file: the files as found on disk, the records
    // file's size (-1 when it does not open), whether it ends inside its 120-byte header
    // (nothing else is then known), how many declared records it does not hold whole, and
    // how many live records claim metric, or only characteristics, past the end of those
    // files.
    std::string records, metric, semantics;
    long recordsSize = -1;
    bool headerCut = false;
    int recordsMissing = 0;
    int metricBeyond = 0;
    int semanticsBeyond = 0;  // with their metric whole
    bool Damaged() const { return headerCut || recordsMissing > 0 || metricBeyond > 0 || semanticsBeyond > 0; }
};

// Checks the file set of the sheet passport `path` (any member's path will do).
TSheetShortfall CheckSheetFiles(const std::string& path);
