#pragma once
// The files the program shows other than map sets (TSetHold keeps those): a region's
// passport, a raster's or photo's image with the world or transform file that placed it,
// a height matrix, a text document. Each is held for as long as it is shown; a writer of
// a file the user names asks here before it replaces one (RefuseWritingOverShownSet):
// written over by a profile or a picture, the file would be lost to the window that shows
// it, and the next start would not open it.
//
// A file is known by its device and inode where it exists, so that any spelling of its
// path, a hard link and a symbolic link to it are the one file; one that is not on disk
// by its canonical path. Holds are taken and dropped on any thread (the load thread takes
// a region's).

#include <memory>
#include <string>
#include <vector>

class THeldFile {
public:
    // What the file is shown as: a writer refused it is told so.
    enum class Kind { Passport, Raster, Photo, Matrix, Document };

    // Holds the file at `path` for `owner` (what shows it: a map node, a window's map
    // stack, a document window) as `kind` until the hold is dropped. Null for an empty
    // path.
    static std::shared_ptr<THeldFile> Take(const std::string& path, const void* owner, Kind kind);

    // One hold on a file: who holds it, as what, and the file by the name it was held
    // (canonical: a link the user types leads here to the file shown).
    struct Holder {
        const void* owner = nullptr;
        Kind kind = Kind::Document;
        std::string path;
    };
    // The holds on the file at `path` now, in the order they were taken.
    static std::vector<Holder> HoldersOf(const std::string& path);
    // The owners of the holds on the file at `path` now, one a hold.
    static std::vector<const void*> OwnersOf(const std::string& path);

    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    ~THeldFile();

private:
    THeldFile() = default;
    std::string path_;  // canonical, as it was when the hold was taken
    const void* owner_ = nullptr;
    Kind kind_ = Kind::Document;
};
