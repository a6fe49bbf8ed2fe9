#pragma once
// Working texts: an object's semantics as the engine edits them, cut after the last
// "/" (dropping the blank padding of storage) with a "/" in front, so that every item,
// the first included, is found as "/", code, ":".

#include <string>

class TVObj;

// The working text of a stored semantics text ("/" for an empty one).
std::string MakeWorkingText(const std::string& sem);
// The length of an object's semantics: the stored length, or the text kept in memory
// for an object of a memory-only map.
int SemLengthOf(const TVObj& obj);
// Forgets an object's semantics (length, offset and the text kept in memory).
void ClearSem(TVObj& obj);
// Whether a working text holds the item (code given as "/98:").
bool HasItem(const std::string& working, const char* code);
