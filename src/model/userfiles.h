#pragma once
// What the writers of files the user names share (a profile, a road graph, a region
// passport, a transformed raster, a fragment picture, a search report, an imported set):
// the existing files a write will replace, found in whatever letter case they lie on
// disk, the question that names every one of them, and the refusal of a file the program
// shows: a member of a map set a map shows, or a file a window holds (THeldFile).
//
// A writer of a single file knows nothing of map sets nor of what windows show: written
// over a member of a set that a window shows (a sheet's "N3701.s06" chosen as the name of
// a picture), or over a region's passport, a raster's world file, a height matrix or an
// open document, it leaves that window on files that are no longer what it shows, and
// the map no longer opens. The hold's reason is told instead, as the writers of whole
// sets tell it.

#include <QString>
#include <QStringList>
#include <QVector>

#include <string>

#include <vector>

class TObj;
class TSetHold;
class TUserPrompter;

// Whether a writer may put a file at `path`: 0, or the code refusing it when `path` is
// a member of a set (see IsF20SSetMember) that a map holds, or a file a window holds
// (RefuseWritingOverHeldFile): kErrMapShownHere when the window the writer works for
// shows it (one of `here`, its maps with regions and their sheets, or `window`, the
// holder of the window's other files), else kErrMapHeldElsewhere, or
// kErrMapHeldByOtherProgram as a set's hold says.
int RefuseWritingOverShownSet(const QString& path, const QVector<TObj*>& here = {}, const void* window = nullptr,
                              const void* own = nullptr);

// Whether a writer may put a file at `path` as far as the files the windows hold go
// (THeldFile, map sets aside): 0, kErrMapShownHere when a holder is one of `here` or is
// `window`, else kErrMapHeldElsewhere. The hold of `own` (a document writing its own
// file) is no refusal. The writers of whole sets ask this of each file they write; the
// sets themselves are their hold's (TSetHold).
int RefuseWritingOverHeldFile(const QString& path, const QVector<TObj*>& here = {}, const void* window = nullptr,
                              const void* own = nullptr);

// Whether a plain file of this user's lies at `path`: not followed when it is a symbolic
// link, so a link is none.
bool PlainFileOfThisUser(const QString& path);

// Whether the program may put, of its own accord, a file it keeps beside others (a saved
// picture of a map, a workspace's map list or legend) at `path`: no window holds the name
// (RefuseWritingOverShownSet), and nothing lies there or a plain file of this user's does.
// A name a window holds stays its own whether its file is still there or not (moved away
// or deleted while the window shows it): the window goes on by that name. A symbolic link
// (the write would land where it leads), a folder, a pipe, a device or another user's
// file stays as it is. The choice of such a name and the check just before its write both
// ask this.
bool MayWriteKeptFile(const QString& path);

// Whether a picture the program keeps of its own accord, which it always writes as PNG
// (the overview beside a map), may be put at `path` or removed from it: MayWriteKeptFile,
// and what lies there, if anything, begins as a PNG file does. A file of any other kind
// at that name is no picture the program wrote, and stays.
bool MayWriteKeptPicture(const QString& path);

// The first of `files` a write may not replace (RefuseWritingOverHeldFile), and why:
// the code, *which naming the file; 0 when every one may be written.
int RefuseWritingOverHeldFiles(const QStringList& files, QString* which, const QVector<TObj*>& here = {},
                               const void* window = nullptr);

// Whether `maps` (a window's maps, regions with their sheets) show, read only or not, the
// set whose key is `key` (TSetHold::KeyOf). Memory-only maps are of no set.
bool ShowsSet(const QVector<TObj*>& maps, const std::string& key);

// What the user is told of such a refusal: "Не выполнено", the reason (RefusalReason)
// and the file (RefusedFile), one to a line, as every writer of a set tells it.
QString ShownSetRefusalText(int code, const QString& path);

// Why a writer was refused `path` with `code`, in the user's words. A file the program
// shows (kErrMapHeldElsewhere, kErrMapShownHere) is told by what shows it: a map set
// by the code's own text (another window's, or this window's), any other file by what
// it is open as (a region's passport, a raster or a photo with the file that placed it,
// a height matrix, a document). Any other code is told by its text. Every writer that
// tells such a refusal takes its reason from here.
QString RefusalReason(int code, const QString& path);

// The file a refusal of `path` names: the file the program shows when `path` is another
// name of it (a hard or symbolic link, another letter case), else `path` as it lies on
// disk.
QString RefusedFile(const QString& path);

// `path` as it lies on disk: itself when it exists, else a file of its folder whose name
// differs from it in letter case only (files copied from Windows), else itself.
QString FileOnDisk(const QString& path);

// The files among `files` that exist as files (a folder in the way is no file to replace).
QStringList ExistingFiles(const QStringList& files);

// The question put before `existing` (not empty) are replaced: each file named.
QString ReplaceFilesQuestion(const QStringList& existing);

// The member `letter` ('p', 's', 'm', 'h') of the map set of `path` as it lies on disk, in
// any spelling (a set copied from Windows, or a name typed in other letters than the
// files have: "U2.PPC" over u2.ppc): for `path`'s own letter `path` itself when it exists;
// else the file of the folder matching the member's name whatever its case; else the name
// it would have (`path` itself for its own letter). Empty for a path that names no set.
// A set is replaced under the names it has, never beside itself.
std::string SetMemberOnDisk(const std::string& path, char letter);

// Adds `suffix` to `*name` when it has none (a chooser that added none: the file must
// have it to be found again). The completed name is one nobody was asked about: when a
// file of that name exists the user is asked now, with every existing file named; false
// for "no" (nothing is to be written). True, the name unchanged, when it has a suffix.
bool CompleteChosenName(TUserPrompter* ask, QString* name, const QString& suffix);

// Whether every file of `files` that exists is among `agreed`: the files a save chooser's
// question named and the user agreed to replace (TUserPrompter::SaveFileNameOf). A file
// that has come since is not among them, and is asked about.
bool AllAgreed(const QStringList& files, const QStringList& agreed);

// Whether the file name of `path` has nothing before its first dot (".ppc", ".s16") or
// is empty: the set of such a name would be hidden files with no name of their own.
bool HasNoBaseName(const QString& path);
// What the user is told of such a name, typed as `typed`: "Не выполнено", then "Не
// задано имя файла: " and the name.
QString NoBaseNameText(const QString& typed);

// Asks before `files` are written over what exists of them: true when none exists, or
// when the user answers "Да" to the question that names every existing one. `confirmed`,
// when given, is the name a save dialog (or the caller's own question) has just asked
// about: when it lies on disk it is not asked again, nor are the other members of the map
// set it names (the set that name opens is what the user agreed to); any other existing
// file is, and the question then names them all. Without `ask` a question counts as "no".
bool ConfirmReplacing(TUserPrompter* ask, const QStringList& files, const QString& confirmed = QString());

// The files a command is about to replace, kept as they are before it writes them, to be
// put back when what it made cannot be used (a new user map that does not open): those
// that were there are written back whole, as one group through the set writer
// (TOutputSet), those that were not are removed.
class TFilesBefore {
public:
    TFilesBefore() = default;
    explicit TFilesBefore(const QStringList& files);
    bool IsEmpty() const { return files_.empty(); }
    // Puts the files back as they were, the set written by a writer holding `own` (the
    // map whose set it is, or null): empty when done, else the file that could not be put
    // back and the system's reason, one to a line. Nothing is changed when a file that was
    // there could not be read when it was kept.
    QString PutBack(TSetHold* own) const;

private:
    struct File {
        QString name;
        bool existed = false;
        QByteArray bytes;
    };
    std::vector<File> files_;
    QString unread_;  // a file that was there and could not be read, with the reason
};
