#pragma once
// The file side of start-up: the program's folders, the user's working copy of the
// options file, and the search for the technological ini file. The main window shows
// the messages; these functions only decide.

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

// Creates the user folder (one level) when missing and copies the master options
// file into it when the working copy does not exist yet; an existing working copy is
// never overwritten. Returns false when the master options file is missing.
bool PrepareUserFolder(const StartupFolders& folders);

// The technological ini file recorded under NAMEINI of the settings file, else
// "tervanw.ini" beside the program's folder (then written to NAMEINI), else "NoINI".
// A recorded file that no longer exists is returned unchanged.
QString FindTechnologicalFile(const QString& settingsPath, const QString& appDir);

// The settings file of the user: appDir + "/../" + user + "/SetParam.ini".
QString SettingsPathFor(const QString& appDir, const QString& userName);
