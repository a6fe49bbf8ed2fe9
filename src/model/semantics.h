#pragma once
// Semantics strings: an object's characteristics as one 8-bit (Windows-1251) text of
// items "code:value/", the code being digits or "X99"/"X101".
//
// Two kinds of search exist. FindSemItem, GetSemItem, AddSemValue and GetSemValue take a
// bare code ("9" or "9:") and match only at an item boundary. ReplaceSemValue,
// DeleteSemValue, SetSemValue and GetSemIntList search the code text exactly as given;
// callers pass it with its leading slash and colon ("/18:").

#include <string>
#include <vector>

// Position of the item's code, or -1; *len = the item's length up to and including its
// closing slash, or -1 (not found, or no closing slash).
int FindSemItem(const std::string& sem, std::string code, int* len);
// The whole item, or an empty string.
std::string GetSemItem(const std::string& sem, const std::string& code);
// Appends the item when the code is absent (true); false and sem unchanged otherwise.
bool AddSemValue(std::string& sem, std::string code, const std::string& value);
// Replaces the first item of code (that has oldValue, when given) by newCode:newValue,
// moved to the end of the string.
bool ReplaceSemValue(std::string& sem, const std::string& code, const std::string& oldValue,
                     std::string newCode, const std::string& newValue);
// Removes the first item of code, keeping the slash in front of it.
void DeleteSemValue(const std::string& code, std::string& sem);
// The value of the first item of code, or empty (also for an item without closing slash).
void GetSemValue(const std::string& sem, const std::string& code, std::string* value);
// Appends code+value+'/' after the last complete item (trailing blanks are dropped).
void AppendSemValue(std::string code, const std::string& value, std::string& sem);
// Removes the item of code if present and appends the new item at the end.
void SetSemValue(std::string code, const std::string& value, std::string& sem);
// Appends the comma-separated numbers of the item's value to out; returns out.size().
int GetSemIntList(const std::string& sem, const std::string& code, std::vector<int>& out);
