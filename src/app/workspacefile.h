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

struct WorkspacePlan {
    QVector<WorkspaceChild> children;  // groups in index order; missing groups have an empty type
    WorkspaceDocks docks;
    // The files beside the ini that saves of it gave names to and that were still there at
    // its last save (group "SavedFiles"), as that save spelt them.
    QStringList savedFiles;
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
    // legend whose file exists and is none of the files saves of `iniPath` gave names to
    // (those its last save named, and those it recorded as given by earlier saves and
    // still there, SavedFiles) belongs to another workspace or profile, or to the user,
    // and is passed over for the next free one ("_2", "_3" ...). A name of this ini's own
    // is written again in place, so that its files keep their names whatever windows come
    // and go. The pictures and legend of a map whose name a save gave (one of them is
    // this ini's) are its own all three. Whatever lies at a name, only a plain file of
    // this user's that no window shows is ever written over: a symbolic link, a folder, a
    // pipe, another user's file or a file a window shows moves the name on. The ini itself
    // is never a name of its files. Call before the names are taken.
    void KeepFilesOfOthers(const QString& iniPath);
    // The files a saved workspace names beside its ini: its map lists and the images and
    // legends they list. A map list that is not read (ReadMapList) names nothing more.
    static QStringList NamedFiles(const QString& iniPath);
    // Sets the keys of group "SavedFiles": the files of this ini's own names (in the ini's
    // folder, of its file prefix and one of the endings of its files) that this save
    // names, and those earlier saves gave that are still there as plain files of this
    // user's. Nothing is ever removed by a save: a copy of the ini, in any folder, names
    // the same files and finds them after any number of saves of the original; what a
    // save no longer names waits under its name for the next window that takes it. Call
    // once every file of the save is added.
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
    // written (a file beside the ini that a window has come to show since its name was
    // given included): then no file of the previous save is replaced, and *errorFile and
    // *errorText (when given) name the file and say why. pngQuality as QImageWriter takes it (higher
    // is faster and larger).
    int Write(const QString& iniPath, int pngQuality, QString* errorFile = nullptr,
              QString* errorText = nullptr) const;
    // Writes one file whole through the program's writer of single files; false when any
    // step failed (the old file is then untouched).
    static bool WriteFileAtomic(const QString& path, const QByteArray& bytes);
    // The ini of the snapshot's keys, as QSettings writes it and checked (SettingsFileBytes),
    // for the file `iniPath`, beside which the check is made when the temporary folder fails.
    bool IniBytes(QByteArray* bytes, QString* reason, const QString& iniPath = QString()) const;

    QVector<std::pair<QString, QVariant>> values;
    QVector<std::pair<QString, QImage>> images;
    QVector<std::pair<QString, QStringList>> mapLists;
    QVector<std::pair<QString, QByteArray>> files;

private:
    // `free` tells whether a new stem's files may be written (KeepFilesOfOthers).
    static QString TakeStem(QHash<QString, QString>& taken, const QString& stem, const QString& owner,
                            const std::function<bool(const QString&)>& free);
    // Whether the file `path` may be written by this save; `ownStem`: it is a picture or
    // legend of a map whose name the previous save gave.
    bool Writable(const QString& path, bool ownStem = false) const;
    // Whether `path` is a name this save's rule gives a file of its own (RecordOwnFiles).
    bool OwnFileName(const QString& path) const;
    QHash<QString, QString> imageStems_;  // stem -> owner
    QHash<QString, QString> listStems_;
    QString filePrefix_;
    bool keepOthers_ = false;
    QString ownIni_;
    QString ownFolder_;        // the ini's folder, canonical
    QStringList ownNamed_;     // the files saves of the ini gave names to, as they named them
    QSet<QString> ownFiles_;   // and by their names in the ini's real folder
};
