#pragma once
// Reading a file that a saved workspace or the user names without ever waiting on what
// lies at its name: only a regular file of a bounded size is read, and anything else (a
// folder, a pipe, a device, a socket, a file too large) is refused with the reason in the
// user's words.

#include <QByteArray>
#include <QString>

// Whether the file at `path` can be read: a regular file (through symbolic links; not a
// folder, a device, a pipe or a socket) of at most `maxBytes`, opened without blocking.
// Empty when it is, with *bytes (when given) its content; else the reason in the user's
// words, and *missing (when given) tells whether nothing lies at the name at all.
QString ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing = nullptr);
