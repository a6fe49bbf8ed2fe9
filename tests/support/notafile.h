#pragma once
// What a test puts at a file's name in place of the file, as a user or another program
// may leave it there: a named pipe or a folder, with the reason the program gives for it.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "model/replacedfile.h"

namespace notafile {

enum class Kind { Pipe, Folder };

// A kind with its name in a test's trace and the reason the user is told.
struct KindRow {
    const char* name;
    Kind kind;
    QString reason;
};

inline std::vector<KindRow> Kinds() {
    return {{"a named pipe", Kind::Pipe, NotAFileText(S_IFIFO)}, {"a folder", Kind::Folder, NotAFileText(S_IFDIR)}};
}

// Puts a pipe or a folder at `path`, where nothing lies: false when it could not.
inline bool PutAt(const QString& path, Kind kind) {
    return kind == Kind::Pipe ? ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0 : QDir().mkdir(path);
}

// What lies at `path`, not followed when it is a link: "pipe", "folder", "a file" or "nothing".
inline std::string KindAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "nothing";
    if (S_ISFIFO(st.st_mode)) return "pipe";
    if (S_ISDIR(st.st_mode)) return "folder";
    return "a file";
}

}  // namespace notafile
