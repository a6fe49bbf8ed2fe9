#pragma once
// Scratch space of the program's own: folders where work is done before its result goes
// where it belongs (a settings file checked before it replaces the old one, a print before
// it takes the chosen name, the report of the matrix builder), and unnamed files (the
// private copy of a sheet's metric carried to a region's meridian).
//
// Scratch goes first into the system's temporary folder (TMPDIR) and, when that folder
// does not serve (full, read-only, not a folder at all), beside the file the work is for,
// on that file's own disk, under a hidden name that no file dialog of the program offers:
// ".tervan~<kind>-XXXXXX". A scratch folder is locked (flock on the folder itself) for as
// long as it is in use; one that a copy of the program left when it was killed is locked
// by nobody, and goes at the next work of its kind in that folder
// (RemoveLeftScratchFolders). Only folders of this user's go, each looked at, locked and
// emptied through its own handle, never through a symbolic link: a name swapped for a
// link meanwhile changes nothing elsewhere.

#include <QString>

#include <memory>

class TScratchFolder {
public:
    // Made from `pattern` (ending in six X, for mkdtemp) by the system call itself, so
    // that a folder that cannot be made says why; locked while this lives.
    explicit TScratchFolder(const QString& pattern);
    // Removes the folder with everything in it.
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    bool Made() const { return fd_ >= 0; }
    // The system's error number when no folder was made.
    int Error() const { return error_; }
    const QString& Path() const { return path_; }
    QString FilePath(const char* name) const { return path_ + QLatin1Char('/') + QLatin1String(name); }

private:
    QString path_;
    int fd_ = -1;
    int error_ = 0;
};

// The pattern of a scratch folder of `kind` in the system's temporary folder:
// "<TMPDIR>/tervan-<kind>-XXXXXX".
QString TemporaryScratchPattern(const char* kind);
// The pattern of a hidden scratch folder of `kind` in `folder`: "<folder>/.tervan~<kind>-XXXXXX".
QString HiddenScratchPattern(const QString& folder, const char* kind);

// Removes the hidden scratch folders of `kind` in `folder` that no copy of the program
// uses any more (none holds its lock): those a killed copy left. A folder of another
// user's, a symbolic link or anything but a folder under such a name stays as it lies,
// and so does whatever in a folder of this user's is not this user's.
void RemoveLeftScratchFolders(const QString& folder, const char* kind);

// A scratch folder of `kind` for work whose result belongs in `besideFolder`: one of the
// system's temporary folder when it can be made there and its disk has room, else a hidden
// one in `besideFolder` (those of its kind left there go first). Null when neither serves:
// *reason then says, one line each, which folder and why.
std::unique_ptr<TScratchFolder> ScratchFolderFor(const QString& besideFolder, const char* kind,
                                                 QString* reason);

// A file with no name in `folder`, open for reading and writing, gone with its last
// descriptor: the descriptor, or -1 (errno set). Where the file system makes no unnamed
// file, a hidden one of a unique name is made and its name removed at once.
int OpenUnnamedFile(const QString& folder);

// Why the disk of `folder` does not keep what is written there: ENOSPC when it is full
// (less than a few blocks left), else the error a file written and synced there now
// meets; 0 when it takes one. Nothing of the folder is touched: the file has no name.
int DiskErrorAt(const QString& folder);

// Why a write into `folder` failed when the writer keeps no error number of its own (a
// printer, an image library): its disk's reason (DiskErrorAt), else an input/output error.
int WriteFailureCauseAt(const QString& folder);
