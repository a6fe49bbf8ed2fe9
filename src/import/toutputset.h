#pragma once
// What both converters write over files the user may already have: an F20S file set
// (records, metric, semantics and passport) and, for SXF, its protocol, written whole
// through the program's one set writer (TOutputSet), each file through a buffered file
// of its own that passes the converter's write limit.
//
// The names of the set follow the name a save dialog returned, in any of the set's
// four suffixes or none (see F20SSetNames).
//
// Header only: the Shapefile and the SXF converter are libraries of their own.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>


#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/toutputset.h"

// The four files of an F20S set, named from what a save dialog returned: a name whose
// suffix is the set's letter ('s', 'm', 'h' or 'p', either case) and a set suffix (two
// digits, "vc" or "pc": "N3701.p06", "roads.S16", "user.ppc") keeps that set suffix; a
// name with no suffix, or with only the letter (a dialog's filter "*.s**" makes
// "roads.s"), gets `setSuffix`; any other suffix stays part of the base name ("a.b.x"
// gives "a.b.x.s16", and "roads.shp" never overwrites the layer). The letters take the
// case of the letter the user typed.
struct TF20SSetNames {
    QString base;    // up to and including the dot
    QString suffix;  // the two characters behind the letter
    bool upper = false;
    QString Path(char letter) const {
        const QChar l = QLatin1Char(letter);
        return base + (upper ? l.toUpper() : l) + suffix;
    }
    QString Records() const { return Path('s'); }
    QString Metric() const { return Path('m'); }
    QString Semantics() const { return Path('h'); }
    QString Passport() const { return Path('p'); }
    // The set's protocol: the base with "txt".
    QString Protocol() const { return base + QStringLiteral("txt"); }
};

inline TF20SSetNames F20SSetNames(const QString& chosen, const QString& setSuffix) {
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const auto isLetter = [](QChar c) {
        const QChar l = c.toLower();
        return l == QLatin1Char('s') || l == QLatin1Char('m') || l == QLatin1Char('h') ||
               l == QLatin1Char('p');
    };
    TF20SSetNames names;
    names.suffix = setSuffix;
    if (dot <= slash || dot + 1 == chosen.size()) {
        names.base = (dot > slash ? chosen.left(dot) : chosen) + QLatin1Char('.');
        return names;
    }
    const QString ext = chosen.mid(dot + 1);
    // The two characters of a set suffix: digits ("06", "16"), or those of the user maps.
    const auto isSetSuffix = [](const QString& two) {
        const QString l = two.toLower();
        return (two[0].isDigit() && two[1].isDigit()) || l == QLatin1String("vc") || l == QLatin1String("pc");
    };
    if ((ext.size() == 1 || (ext.size() == 3 && isSetSuffix(ext.mid(1)))) && isLetter(ext[0])) {
        names.base = chosen.left(dot + 1);
        names.upper = ext[0].isUpper();
        if (ext.size() == 3) names.suffix = ext.mid(1);
        return names;
    }
    names.base = chosen + QLatin1Char('.');
    return names;
}

// The converters' writes pass a TWriteLimit (model/limitedstream.h), the test seam that
// makes a disk fill up after any number of bytes.

// A file of an output set, opened unbuffered with a write buffer of its own: the
// bytes written front to back are gathered and go to the disk in blocks of
// `bufferSize`, when the file seeks, is read, flushed (Flush) or closed. Every block
// passes the converter's write limit (the seam above) where it goes to the disk, so a
// full disk shows where it really shows: at a write that fills the buffer, at a seek or
// a read that writes it out first, and at Flush. A buffer of 0 sends every write to the
// disk as it comes.
class TLimitedFile : public QFile {
public:
    static constexpr qint64 kDefaultBuffer = 256 * 1024;
    TLimitedFile(const QString& name, const TWriteLimit* limit, qint64 bufferSize = kDefaultBuffer)
        : QFile(name), limit_(limit), bufferSize_(std::max<qint64>(0, bufferSize)) {}
    ~TLimitedFile() override { close(); }

    using QFile::open;
    bool open(OpenMode mode) override { return QFile::open(mode | QIODevice::Unbuffered); }
    void close() override {
        if (isOpen()) Flush();
        QFile::close();
    }
    bool seek(qint64 pos) override { return Flush() && QFile::seek(pos); }
    qint64 size() const override { return std::max(QFile::size(), bufferStart_ + qint64(buffer_.size())); }

    // Writes out what the buffer holds: false (with the error string set) when the
    // disk does not take it all; the bytes it refused are dropped.
    bool Flush() {
        if (buffer_.empty()) return true;
        const bool ok = Put(buffer_.data(), qint64(buffer_.size()));
        buffer_.clear();  // the block stays allocated for the next bytes
        bufferStart_ = 0;
        return ok;
    }

protected:
    qint64 readData(char* data, qint64 len) override {
        if (!Flush()) return -1;
        return QFile::readData(data, len);
    }
    qint64 writeData(const char* data, qint64 len) override {
        if (!buffer_.empty() && qint64(buffer_.size()) + len > bufferSize_ && !Flush()) return -1;
        if (len >= bufferSize_) return Put(data, len) ? len : -1;
        if (buffer_.empty()) {
            buffer_.reserve(size_t(bufferSize_));
            bufferStart_ = pos();
        }
        buffer_.insert(buffer_.end(), data, data + len);
        return len;
    }

private:
    // Writes at the file's position: all of it, or false with the error string set.
    bool Put(const char* data, qint64 len) {
        if (limit_ != nullptr && *limit_) {
            const qint64 allowed = (*limit_)(len);
            if (allowed < len) {
                if (allowed > 0) QFile::writeData(data, allowed);
                setErrorString(QString::fromLocal8Bit(std::strerror(ENOSPC)));
                return false;
            }
        }
        return QFile::writeData(data, len) == len;
    }

    const TWriteLimit* limit_;
    qint64 bufferSize_;
    std::vector<char> buffer_;
    qint64 bufferStart_ = 0;  // the file position of the buffer's first byte
};

// Writes out what a file's buffers hold (a TLimitedFile's own or QFile's): false with
// the file's error string set when the disk refuses it.
inline bool FlushFile(QFile* f) {
    if (auto* limited = dynamic_cast<TLimitedFile*>(f)) return limited->Flush();
    return f->flush();
}
