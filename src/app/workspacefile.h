#pragma once
// The files of a saved workspace, without any window: the map-list files (".adm", a
// data stream of a count and strings), the workspace ini "UserSaveParam.ini" read back
// into a plan of sub windows, the names of the saved images, the auto-save period, and
// a snapshot of one save that is written to disk as a whole.
//
// A snapshot is gathered on the GUI thread and may be written on another: it holds
// copies of the images (shared, not deep) and plain values and bytes only. Writing puts
// the workspace ini, the map lists it names, the images and the legend files down as one
// set of files written whole (TOutputSet): each is written under a temporary name and
// checked, and they take their names together only when every one of them is whole, so
// a save that fails (a full disk) or stops half-way leaves the previous workspace, and an
// ini never names map lists of another save.

#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <utility>

// How a map of a window's list other than its main map was shown: the number of its
// group of five in the list, whether it was shown and its transparency byte.
struct WorkspaceMapView {
    int group = 0;
    bool bview = true;
    int transp = 255;
    bool operator==(const WorkspaceMapView& o) const {
        return group == o.group && bview == o.bview && transp == o.transp;
    }
};

// One sub window as the workspace ini describes it.
struct WorkspaceChild {
    int index = 0;              // N of group "child"N
    QString type;               // "map", "doc", or empty for a missing group
    QString fileName;           // the main map's file, or the document's
    QString admin;              // the map-list file
    QSize size;                 // of the sub window
    QPoint pos;                 // of the sub window
    double boundWind[4] = {};   // l, r, t, b: x1, x2, y1, y2 of the visible-world rectangle
    double boundWindP[4] = {};  // l, r, t, b of the offset rectangle
    double rectw[4] = {};       // l, r, t, b of the view's visible scene rectangle
    int transp = 0;
    bool bview = true;
    double scaleNav = 1.0;
    QStringList codes;     // shown layer and object codes
    uint windowState = 0;  // window-state flags of the sub window
    // Whether the group holds the sub window's place (its size and state flags): a
    // group without them leaves the window as it is made.
    bool placed = false;
    bool activ = false;
    // The other maps of the list ("map" groups), in group "maps/<group>".
    QVector<WorkspaceMapView> mapViews;
};

// The dock and tool-bar flags of group ChildWindow.
struct WorkspaceDocks {
    bool showLayers = false, showWindowLayers = false, showNavigator = false, showSpecsituation = false;
    bool checkLayers = false, checkWindowLayers = false, checkNavigator = false, checkSpecsituation = false;
    bool showEditBar = false, showEditItemsBar = false;
};

// A file of the record of a save (group "SavedFiles"): its name as the save spelt it and
// what the save that wrote it put there, its size and SHA-256. An entry without them (a
// record written before they were kept, an entry edited by hand, a name a save gave no
// file) names no file of the save's.
struct WorkspaceSavedFile {
    QString path;
    qint64 size = -1;
    QByteArray sha256;  // 32 bytes, or empty
    bool Written() const { return size >= 0 && sha256.size() == 32; }
    bool operator==(const WorkspaceSavedFile& o) const {
        return path == o.path && size == o.size && sha256 == o.sha256;
    }
};

struct WorkspacePlan {
    QVector<WorkspaceChild> children;  // groups in index order; missing groups have an empty type
    WorkspaceDocks docks;
    // The files beside the ini that saves of it gave names to and that were still there at
    // its last save (group "SavedFiles"), as that save spelt them.
    QVector<WorkspaceSavedFile> savedFiles;
};

class WorkspaceFile {
public:
    // The stream version the map-list files have always been written with.
    static constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_4_8;
    static constexpr int kGroupSize = 5;
    static constexpr const char* kUnName = "UnName";

    // The map list as bytes: a 32-bit count and the strings (big-endian, UTF-16).
    static QByteArray EncodeMapList(const QStringList& entries);
    // The number of strings, or -9 when the bytes are not a whole map list (a count or
    // a length that runs past the end, an odd byte length, bytes left over).
    static int DecodeMapList(const QByteArray& bytes, QStringList* entries);
    // The number of strings read, -1 when the file is not read (missing, not a regular
    // file, larger than kMaxMapListBytes), -9 for a malformed one; *reason (when given)
    // then says why in the user's words.
    static int ReadMapList(const QString& path, QStringList* entries, QString* reason = nullptr);

    // The most a map list or a workspace ini is read of. A window's map list holds five
    // strings a map, about a kilobyte with real paths; 16 MB are thousands of maps even
    // with paths of the greatest length the system takes, and an ini of a thousand
    // windows with hundreds of shown layer codes each stays far below 64 MB. A larger file
    // is no file of a workspace, and is not read into memory.
    static constexpr qint64 kMaxMapListBytes = qint64(16) << 20;
    static constexpr qint64 kMaxIniBytes = qint64(64) << 20;
    // Whether the file at `path` can be read as a file of a workspace: a regular file
    // (through symbolic links; not a folder, a device, a pipe or a socket) of at most
    // `maxBytes`, opened without blocking. Empty when it is, with *bytes (when given)
    // its content; else the reason in the user's words.
    static QString ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* bytes);

    // The workspace ini of a user folder ("UserSaveParam.ini").
    static QString WorkspacePath(const QString& appDir, const QString& userName);
    // A file's name without folder and without everything from the first dot on.
    static QString BaseName(const QString& path);
    // Milliseconds of the auto-save period for a SaveTimer value in minutes: whole
    // minutes, at least one (so that a zero, negative or unreadable value does not save
    // without pause), at most what a timer can hold.
    static int AutoSaveIntervalMs(double minutes);

    // One group of five of a map list: the kind ("main_map", "map", "img_map",
    // "user_map"), the map's file, its saved image and navigator image (imagePrefix +
    // ".png" and "_nav.png") and its legend file ("UnName" for none).
    static QStringList MapGroup(const QString& kind, const QString& file, const QString& imagePrefix,
                                const QString& legend);

    // Reads a workspace ini into a plan; the number of sub windows it names (numchild),
    // 0 for a missing file or key, and for a file that is not read (ReadWholeFile):
    // *reason (when given) then says why; it stays empty for a missing file.
    static int ReadPlan(const QString& iniPath, WorkspacePlan* plan, QString* reason = nullptr);

    // A stem not yet taken in this save by another owner (a map of a window): the stem
    // itself, or the stem followed by "_2", "_3" ... The same owner always gets the same
    // stem back.
    QString UniqueStem(const QString& stem, const QString& owner);
    // Same for map-list names, owned by windows: windows whose files share a base name
    // get lists of their own.
    QString UniqueListStem(const QString& stem, const QString& owner);

    // The prefix of the saved images of the map `file` in window `window`
    // ("<folder>/<stem>_tmp", the stem made unique), and the map-list file of a window
    // named after the window's file ("<folder>/<base name>.adm"), unique in this save.
    QString ImagePrefix(const QString& folder, const QString& stem, int window, const QString& file);
    QString MapListPath(const QString& folder, const QString& name, int window);
    // What the names of the map lists and images of this save begin with: empty for the
    // workspace of the user folder, the profile's whole file name and "_" for a profile
    // ("prof.ini_", "prof.txt_"), so that a profile does not share its files with the
    // workspace or with another profile in the same folder.
    void SetFilePrefix(const QString& prefix) { filePrefix_ = prefix; }
    // The prefix of a profile's files (SetFilePrefix).
    static QString ProfilePrefix(const QString& iniPath);

    // Keeps the files of others: a name this save would give to a map list, image or
    // legend is taken only when nothing lies there, or the very file a save of `iniPath`
    // wrote at that name, still what it wrote (its record, SavedFiles, keeps the size and
    // SHA-256 of each). Any other file there (another workspace's or profile's, the
    // user's, one put at a name of this ini's or named by a record edited by hand) belongs
    // to someone else, and the name is passed over for the next free one ("_2", "_3" ...);
    // so is a name a window holds, its file there or not, a symbolic link, a folder, a
    // pipe or another user's file (MayWriteKeptFile). A name of this ini's own is written
    // again in place, so that its files keep their names whatever windows come and go. A
    // map's pictures and legend take a stem only when each of the three may be written.
    // The ini itself is never a name of its files. Call before the names are taken.
    void KeepFilesOfOthers(const QString& iniPath);
    // The files a saved workspace names beside its ini: its map lists and the images and
    // legends they list. A map list that is not read (ReadMapList) names nothing more.
    static QStringList NamedFiles(const QString& iniPath);
    // Keeps for the keys of group "SavedFiles" (set when the snapshot is written, which
    // knows what each file holds): the files of this ini's own names (in the ini's folder,
    // of its file prefix and one of the endings of its files) that this save names, each
    // with the size and SHA-256 of what this save writes there, or of what an earlier save
    // wrote there and is still there; and those earlier saves wrote that are still there
    // as plain files of this user's, with what they wrote. Nothing is ever removed by a
    // save: a copy of the ini, in any folder, names the same files and finds them after
    // any number of saves of the original; what a save no longer names waits under its
    // name for the next window that takes it. Call once every file of the save is added.
    void RecordOwnFiles();

    // The keys of a save in the order they are written: the head (date and time, the
    // state of the windows' area and the number of sub windows), one group per sub
    // window as ReadPlan reads it back ("map" or "doc"), then the dock and tool-bar flags
    // with the end time.
    void SetHead(uint mdiAreaState, int windows);
    void SetChild(const WorkspaceChild& c);
    void SetTail(const WorkspaceDocks& docks);

    // The snapshot of one save.
    void SetValue(const QString& key, const QVariant& value) { values.append({key, value}); }
    void AddImage(const QString& path, const QImage& image) { images.append({path, image}); }
    void AddMapList(const QString& path, const QStringList& entries) { mapLists.append({path, entries}); }
    // A file of the save given as its bytes (a window's legend file).
    void AddFile(const QString& path, const QByteArray& bytes) { files.append({path, bytes}); }

    // Writes the snapshot as one set: the map lists, images and files, then the ini (all
    // keys, in order, replacing the whole file). 1, or -1 when a file could not be
    // written: then no file of the previous save is replaced, and *errorFile and
    // *errorText (when given) name the file and say why. Each file beside the ini is
    // looked at again by the rule its name was given by (a window that has come to hold
    // it, or something other than what was there put at its name since, stops the save;
    // the next one passes the name over). pngQuality as QImageWriter takes it (higher
    // is faster and larger).
    int Write(const QString& iniPath, int pngQuality, QString* errorFile = nullptr,
              QString* errorText = nullptr) const;
    // Writes one file whole through the program's writer of single files; false when any
    // step failed (the old file is then untouched).
    static bool WriteFileAtomic(const QString& path, const QByteArray& bytes);
    // The ini of the snapshot's keys, as QSettings writes it and checked (SettingsFileBytes),
    // for the file `iniPath`, beside which the check is made when the temporary folder fails.
    // The record of the save's own files (RecordOwnFiles) joins them as Write writes it.
    bool IniBytes(QByteArray* bytes, QString* reason, const QString& iniPath = QString()) const;

    QVector<std::pair<QString, QVariant>> values;
    QVector<std::pair<QString, QImage>> images;
    QVector<std::pair<QString, QStringList>> mapLists;
    QVector<std::pair<QString, QByteArray>> files;

    // A file as it lay on disk when this save found it to be what a save of its ini wrote
    // there: what tells whether it is still that file when it is written over.
    struct FileStamp {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modified = 0, changed = 0;  // nanoseconds
        bool operator==(const FileStamp& o) const {
            return device == o.device && inode == o.inode && size == o.size && modified == o.modified &&
                   changed == o.changed;
        }
    };

private:
    // `free` tells whether a new stem's files may be written (KeepFilesOfOthers).
    static QString TakeStem(QHash<QString, QString>& taken, const QString& stem, const QString& owner,
                            const std::function<bool(const QString&)>& free);
    // Whether this save may give the name `path` to a file of its own: the file a save of
    // the ini wrote there is looked at first (OwnFileAt), then the rule is asked (MayTake).
    bool Writable(const QString& path);
    // The rule a name is given by and a file written by: no window holds the name and
    // nothing but a plain file of this user's lies there (MayWriteKeptFile); keeping the
    // files of others, not the ini, and only the file found to be this ini's own, as it
    // was found. Reads only the snapshot: it serves the write on another thread.
    bool MayTake(const QString& path) const;
    // Finds whether the file at `path` is what a save of the ini wrote there (its record,
    // size and SHA-256), and keeps it as found (ownFiles_).
    void OwnFileAt(const QString& path);
    // Whether `path` is a name this save's rule gives a file of its own (RecordOwnFiles).
    bool OwnFileName(const QString& path) const;
    // The keys of group "SavedFiles" for what is written at `finals` with `contents`.
    QVector<std::pair<QString, QVariant>> RecordValues(const QStringList& finals,
                                                       const QVector<QByteArray>& contents) const;
    QHash<QString, QString> imageStems_;  // stem -> owner
    QHash<QString, QString> listStems_;
    QString filePrefix_;
    bool keepOthers_ = false;
    QString ownIni_;
    QString ownFolder_;  // the ini's folder, canonical
    // What earlier saves of the ini wrote, in the order of its record, and by their names
    // in the ini's real folder.
    QVector<WorkspaceSavedFile> recorded_;
    QHash<QString, WorkspaceSavedFile> recordedAt_;
    // The files found to be what a save of the ini wrote, as they lay on disk, by their
    // names in the ini's real folder; and the names looked at.
    QHash<QString, FileStamp> ownFiles_;
    QSet<QString> lookedAt_;
    // The record of this save, in order (RecordOwnFiles): each file with what an earlier
    // save wrote there when that is still there; what this save writes is added when it
    // is written.
    QVector<WorkspaceSavedFile> record_;
};
