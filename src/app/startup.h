#pragma once
// The file side of start-up: the program's folders, the user's working copy of the
// options file, and the search for the technological ini file. The main window shows
// the messages; these functions only decide.

#include <QByteArray>
#include <QString>

struct StartupFolders {
    QString appDir;   // the program's folder, absolute
    QString baseDir;  // the folder that holds the program's folder
    QString userDir;  // base folder + "/" + user name + "/"
    QString masterOptions;
    QString workingOptions;
};

// The folders for a program file and a user name. An empty program path (no
// arguments) leaves the application and base folders empty.
StartupFolders ComputeStartupFolders(const QString& programPath, const QString& userName);

// Takes a base folder started from a new place along (RelocateBaseFolder), creates the
// user folder (one level) when missing and copies the master options
// file into it when the working copy does not exist yet; an existing working copy is
// never overwritten. Returns false when the master options file is missing.
bool PrepareUserFolder(const StartupFolders& folders);

// The technological ini file recorded under NAMEINI of the settings file, else
// "tervanw.ini" beside the program's folder (then written to NAMEINI), else "NoINI".
// A recorded file that no longer exists is returned unchanged.
QString FindTechnologicalFile(const QString& settingsPath, const QString& appDir);

// The settings file of the user: appDir + "/../" + user + "/SetParam.ini".
QString SettingsPathFor(const QString& appDir, const QString& userName);

// The record of the base folder that the files in it were written for:
// "<base folder>/tervan_base.ini", key Base/Folder (written by the demo writer and kept
// up to date here).
QString BaseRecordPath(const QString& baseDir);

// A base folder copied or moved elsewhere still names its old place in its files. When
// the record names another folder than baseDir, the paths under the old folder are
// rewritten to lie under baseDir in the files that hold them: the technological ini
// file "tervanw.ini" of the base folder, the settings "SetParam.ini" and workspace
// "UserSaveParam.ini" of each user folder with the map lists the workspace names, and
// the sheet folders of the region passports (".rag") in the base folder's subfolders.
// Each file is replaced whole, never rewritten in place; the record is updated only
// when every file was rewritten, so a start that failed tries again. Returns the number
// of files rewritten, 0 when there was nothing to do, -1 when a file could not be
// rewritten.
int RelocateBaseFolder(const QString& baseDir);

// The sheet folders of a region passport's bytes that lie under `from`, moved under `to`
// (Windows-1251, zero-terminated in their field): the number of sheet records changed,
// or -1, the bytes unchanged, when a new folder does not fit its field. Only the records
// the bytes really hold are looked at.
int RebasePassportFolders(QByteArray* bytes, const QString& from, const QString& to);
