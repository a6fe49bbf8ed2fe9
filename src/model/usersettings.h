#pragma once
// The per-user settings file "SetParam.ini" of the user folder: the technological and
// options files in use, the file and folder each command remembers, the remembered
// height matrices and the reader's restyle flag. Every part of the program that sets a
// key there goes through ChangeUserSettings.
//
// QSettings' own save is not safe on a full disk (see settingsfile.h): it may put a short
// or empty file in place of the old one and report nothing, and the file then loses
// what was remembered before (NAMEINI, NAMEOPTION ...). A change is therefore made on
// the settings as the file holds them, and the file is written whole through the
// program's writer of settings files (ReplaceSettingsFile): a failed write leaves the old
// file byte for byte. Keys, format and codec stay those QSettings reads and writes; a file
// edited by hand that QSettings reads takes the change as QSettings' own save makes it
// (ChangedSettingsBytes).
//
// The user hears of a failed write from whoever listens to the file (the main window):
// the layers below it that remember files (the loader, the region passports, the
// imports) know nothing of windows.

#include <QString>

#include <functional>

class QSettings;

// Reads and sets (or removes) keys of the settings as the file holds them.
using TUserSettingsChange = std::function<void(QSettings&)>;

// Applies `change` to the settings file `path` and writes the file whole when it changed
// anything. True when the file holds the change (nothing written when nothing changed);
// false, the old file byte for byte, when it could not be written or the old file could
// not be read (*reason, when given, says why). Changes made by any thread of the process
// follow one another: none is lost to another made at the same time.
bool ChangeUserSettings(const QString& path, const TUserSettingsChange& change, QString* reason = nullptr);

// Hears of each write of a settings file that was tried: whether it was written, and if
// not why. It is called on the thread that wrote, under a lock of its own: it only passes
// the news on (to its own thread), never waits, and never changes settings itself.
using TUserSettingsListener = std::function<void(bool written, const QString& reason)>;

// Makes `listener` hear of the writes of `path` until RemoveUserSettingsListener is
// called with the number returned.
int AddUserSettingsListener(const QString& path, TUserSettingsListener listener);
void RemoveUserSettingsListener(int id);
