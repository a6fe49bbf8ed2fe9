#pragma once
// The program's own readers of the technological ini file and of section OPTIONS of the
// options file, and the file reading they share with the classifier resource store.
//
// The ini files are searched as plain text: the first occurrence of the section word
// anywhere in the file, then the first occurrence of the key from there on (sections
// have no ends), then the first "=" from the key on; the value is the rest of that
// line, untrimmed. Files may come from Windows: a CR LF pair reads as one newline, as
// the files were read in text mode there.

#include <string>

namespace iniread {

// Result of the file readers.
enum ReadResult : int {
    kReadOk = 1,
    kReadNotOpen = -1,    // missing, unreadable, not a regular file, or too large
};

// The whole file, opened read-only, every CR LF pair turned into one newline (a lone
// CR stays). Only regular files are read: a special file has no length to go by and
// could block.
int ReadTextFile(const std::string& path, std::string& text);
// The whole file's bytes, opened read-only; only regular files.
int ReadBinaryFile(const std::string& path, std::string& bytes);

// The value of key in section of an ini text (see above); false when the section, the
// key after it or an "=" after the key is missing.
bool FindValue(const std::string& text, const std::string& section, const std::string& key, std::string& value);

// The value of key in section OPTIONS of an options text: the first line of that
// section (up to the next line that starts with "[") that starts with the whole key
// followed by blanks or "="; the value runs from the "=" to the first tab, newline,
// blank or backslash. False when no line defines the key; the value may be empty.
// A key missing from the section is never taken from another section, and a key never
// matches the beginning of a longer one.
bool FindOption(const std::string& text, const std::string& key, std::string& value);

// The longest leading part of s that reads as a decimal number (sign, digits, point,
// exponent), 0 when there is none. Independent of the process locale.
double LeadingDecimal(const std::string& s);

}  // namespace iniread
