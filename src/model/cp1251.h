#pragma once
// The one place where map text changes encoding.
//
// Model strings hold the bytes the map files hold: 8-bit Windows-1251 text. They are
// converted to Qt strings only at the user-interface edge, and back when the user
// types a name or a caption. SXF files of the DOS era use CP866.

#include <QString>
#include <string>

// Windows-1251 bytes to a Qt string.
QString FromCp1251(const std::string& bytes);
QString FromCp1251(const char* bytes, int len);
// A Qt string to Windows-1251 bytes; characters the code page lacks become '?'.
std::string ToCp1251(const QString& text);
// The characters of a text that Windows-1251 lacks (a character outside the basic
// plane counts once).
int Cp1251Lacks(const QString& text);

// The same for CP866 (DOS Cyrillic).
QString FromCp866(const std::string& bytes);
QString FromCp866(const char* bytes, int len);
std::string ToCp866(const QString& text);

// A UTF-8 source literal as Windows-1251 bytes, for the system's own 8-bit texts.
std::string Cp1251(const char* utf8);
