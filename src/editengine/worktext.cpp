/*
 * Cuts semantics to working form, looks items up in it, and measures or clears what an object
 * holds.
 */
#include "editengine/worktext.h"

#include "model/tvobj.h"

std::string MakeWorkingText(const std::string& sem) {
    const size_t last = sem.rfind('/');
    std::string cut = last == std::string::npos ? std::string() : sem.substr(0, last + 1);
    // "98:5/" followed by blanks is cut to "98:5/" and becomes "/98:5/".
    if (cut.empty() || cut[0] != '/') cut.insert(cut.begin(), '/');
    return cut;
}

int SemLengthOf(const TVObj& obj) {
    if (obj.InMemoryOnlyMap()) return int(obj.SemText.size());
    return int(obj.SemLength);
}

void ClearSem(TVObj& obj) {
    obj.SemLength = 0;
    obj.SemOffset = 0;
    obj.SemText.clear();
}

bool HasItem(const std::string& working, const char* code) { return working.find(code) != std::string::npos; }
