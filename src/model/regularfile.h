#pragma once
// Reading a file that a saved workspace or the user names without ever waiting on what
// lies at its name: only a regular file is opened, and anything else (a folder, a pipe, a
// device, a socket) is refused with the reason in the user's words. A pipe opened for
// reading waits in open() until some other program opens it for writing: a start that
// reopens the files of the last session would wait for ever.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdio>

class QFile;

// Why a file was not opened.
struct TOpenRefusal {
    QString why;            // in the user's words
    int error = 0;          // the system's cause (EISDIR for a folder, EINVAL for another kind)
    bool missing = false;   // nothing lies at the name (nor at a folder of its path)
    bool notAFile = false;  // something lies there that is no regular file
};

// Opens the file at `path` (its name as the system spells it) for reading (`flags`
// O_RDONLY), or for reading and writing (O_RDWR), only as a regular file: looked at
// before it is opened (a device is not opened at all, a pipe not waited on), opened
// without blocking and looked at again on the opened handle (something else may have
// come in its place), then made blocking again. The descriptor, closed on exec; or -1
// with *refusal (when given) saying why.
int OpenRegularFile(const QByteArray& path, int flags, TOpenRefusal* refusal = nullptr);
// The same as a stdio stream of `mode` "rb" or "r+b" (another mode is refused).
FILE* OpenRegularStream(const QByteArray& path, const char* mode, TOpenRefusal* refusal = nullptr);
// The same into `file` (closed first), opened in `mode` (ReadOnly, or ReadWrite, with Text
// where wanted) on the descriptor, which it then owns.
bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode,
                     TOpenRefusal* refusal = nullptr);
// Whether a regular file lies at `path` that can be opened for reading, for a reader that
// opens the file by its name itself: true, or false with *refusal (when given) saying why.
bool CheckRegularFile(const QString& path, TOpenRefusal* refusal = nullptr);

// Whether the file at `path` can be read: a regular file (through symbolic links; not a
// folder, a device, a pipe or a socket) of at most `maxBytes`, opened without blocking.
// Empty when it is, with *bytes (when given) its content; else the reason in the user's
// words, and *missing (when given) tells whether nothing lies at the name at all.
QString ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing = nullptr);
