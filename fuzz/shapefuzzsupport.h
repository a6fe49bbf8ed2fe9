#pragma once
// Shared by the Shapefile fuzz targets: a prompter that answers nothing and shows
// nothing, and the layer files written into a per-process scratch folder (the
// converter's reader works on files).

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>

#include <unistd.h>

#include "silentprompter.h"

inline QString FuzzLayerBase() {
    const QString dir = QDir::tempPath() + "/tervan_fuzz_shape_" + QString::number(getpid());
    QDir().mkpath(dir);
    return dir + "/layer";
}

inline void FuzzWrite(const QString& path, const char* data, qint64 size) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data, size);
}

// A shape file of only its 100-byte header (type 3) and a dBASE table of one
// character field of 10 bytes and no records.
inline QByteArray EmptyShapeFile() {
    QByteArray b(100, '\0');
    b[3] = char(0x27), b[2] = char(0x0a);  // file code 9994, big-endian
    b[27] = 50;                            // file length in 16-bit words
    b[28] = char(0xe8), b[29] = 3;         // version 1000
    b[32] = 3;
    return b;
}

inline QByteArray OneFieldTable() {
    QByteArray b(65, '\0');
    b[0] = 3;
    b[8] = 65;  // header length
    b[10] = 11; // record length
    std::memcpy(b.data() + 32, "NAME", 4);
    b[43] = 'C';
    b[48] = 10;
    b[64] = 0x0d;
    return b;
}
