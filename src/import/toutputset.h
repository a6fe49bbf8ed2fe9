#pragma once
// What both converters write over files the user may already have: an F20S file set
// (records, metric, semantics and passport) and, for SXF, its protocol.
//
// Every file of a run is written under a unique temporary name in the folder of its
// final name and put in place only when the whole set is written and on the disk: the
// temporaries are renamed over the final names one by one, the old files kept under a
// second name until the last rename succeeded. A failure before that leaves the old
// set byte for byte and removes the temporaries, so a full disk or a folder the user
// may not write never costs a good set, nor leaves an empty or partial file behind.
//
// The names of the set follow the name a save dialog returned, in any of the set's
// four suffixes or none (see F20SSetNames).
//
// Header only: the Shapefile and the SXF converter are libraries of their own.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/errortext.h"
#include "model/limitedstream.h"
#include "model/tsethold.h"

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

class TOutputSet {
public:
    TOutputSet() = default;
    TOutputSet(const TOutputSet&) = delete;
    TOutputSet& operator=(const TOutputSet&) = delete;
    ~TOutputSet() { Discard(); }

    // One empty temporary file per final name, in the final name's folder. False when
    // one cannot be made, a final name is taken by something other than a file, or
    // names a set that a map of a window holds (a set is written over only by the map
    // that holds it, `own`, while it is up to date with it: see TSetHold); nothing is
    // then left behind and ErrorFile/ErrorText say which file and why.
    bool Create(const QStringList& finals, TSetHold* own = nullptr) {
        Discard();
        own_ = own;
        for (const QString& final : finals) {
            if (const int refused = TSetHold::RefuseReplacing(QFile::encodeName(final).toStdString(), own)) {
                errorFile_ = final;
                errorText_ = GetErrorText(refused);
                Discard();
                return false;
            }
        }
        for (const QString& final : finals) {
            QFileInfo info(final);
            if (info.exists() && !info.isFile()) {
                Fail(final, EISDIR);
                Discard();
                return false;
            }
            QString temp;
            int fd = -1;
            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
                temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                       QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 36) +
                       QStringLiteral(".tmp");
                fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0 && errno != EEXIST) break;
            }
            if (fd < 0) {
                Fail(final, errno);
                Discard();
                return false;
            }
            ::close(fd);
            finals_ << final;
            temps_ << temp;
            placed_.push_back(false);
        }
        return true;
    }

    int Count() const { return int(finals_.size()); }
    bool IsActive() const { return !temps_.isEmpty(); }
    // The name file i is written under until the set is put in place.
    QString Temp(int i) const { return temps_.value(i); }
    QString Final(int i) const { return finals_.value(i); }
    // The final name of the file that failed and the system's reason.
    const QString& ErrorFile() const { return errorFile_; }
    const QString& ErrorText() const { return errorText_; }

    // Puts the files `which` (all when empty) in place; the writers have closed them.
    // Each is synced to the disk first. False when one cannot be: every file already
    // put in place is then rolled back to the old one (or removed when there was none)
    // and nothing of the set is left. The files not put in place are discarded in any case.
    bool Commit(std::vector<int> which = {}) {
        if (which.empty())
            for (int i = 0; i < Count(); ++i) which.push_back(i);
        bool ok = true;
        for (int i : which) {
            const int fd = ::open(QFile::encodeName(temps_[i]).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) {
                Fail(finals_[i], errno);
                if (fd >= 0) ::close(fd);
                ok = false;
                break;
            }
            ::close(fd);
        }
        struct Backup {
            int index;
            QByteArray name;
            bool linked;  // a second link: the old file stayed in place
        };
        std::vector<Backup> backups;
        std::vector<int> done;
        if (ok) {
            for (int i : which) {
                const QByteArray final = QFile::encodeName(finals_[i]);
                struct stat old;
                if (::stat(final.constData(), &old) != 0) continue;
                // The new file takes the old one's permissions.
                ::chmod(QFile::encodeName(temps_[i]).constData(), old.st_mode & 07777);
                const QByteArray backup = QFile::encodeName(temps_[i]) + ".old";
                if (::link(final.constData(), backup.constData()) == 0) {
                    backups.push_back({i, backup, true});
                } else if (::rename(final.constData(), backup.constData()) == 0) {
                    backups.push_back({i, backup, false});
                } else {
                    Fail(finals_[i], errno);
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            for (int i : which) {
                const bool refused = renameFault && !renameFault(int(done.size()));
                if (refused || ::rename(QFile::encodeName(temps_[i]).constData(),
                                        QFile::encodeName(finals_[i]).constData()) != 0) {
                    Fail(finals_[i], refused ? EIO : errno);
                    ok = false;
                    break;
                }
                done.push_back(i);
                placed_[size_t(i)] = true;
            }
        }
        if (!ok) {
            // Back to the old set: the new files put in place go, the old ones return.
            for (int i : done) {
                const Backup* b = nullptr;
                for (const Backup& x : backups)
                    if (x.index == i) b = &x;
                const QByteArray final = QFile::encodeName(finals_[i]);
                if (b != nullptr)
                    ::rename(b->name.constData(), final.constData());
                else
                    ::unlink(final.constData());
                placed_[size_t(i)] = false;
            }
            for (const Backup& b : backups) {
                bool restored = false;
                for (int i : done) restored = restored || i == b.index;
                if (restored) continue;
                if (b.linked)
                    ::unlink(b.name.constData());
                else
                    ::rename(b.name.constData(), QFile::encodeName(finals_[b.index]).constData());
            }
        } else {
            for (const Backup& b : backups) ::unlink(b.name.constData());
            SyncFolders(which);
            // The windows holding a set written here are out of date with it from now
            // on; the writer holding it is not.
            for (int i : which) {
                const std::string final = QFile::encodeName(finals_[i]).toStdString();
                if (own_ != nullptr && own_->Key() == TSetHold::KeyOf(final))
                    own_->NoteWrite();
                else
                    TSetHold::NoteWrittenElsewhere(final);
            }
        }
        Discard();
        return ok;
    }

    // Removes every temporary not put in place and forgets the set.
    void Discard() {
        for (int i = 0; i < temps_.size(); ++i)
            if (!placed_[size_t(i)]) ::unlink(QFile::encodeName(temps_[i]).constData());
        finals_.clear();
        temps_.clear();
        placed_.clear();
    }

    // Test seam: asked before the n-th rename of a commit (from 0); false refuses it.
    std::function<bool(int n)> renameFault;

private:
    void Fail(const QString& file, int error) {
        errorFile_ = file;
        errorText_ = QString::fromLocal8Bit(std::strerror(error));
    }
    void SyncFolders(const std::vector<int>& which) {
        QStringList folders;
        for (int i : which) {
            const QString folder = QFileInfo(finals_[i]).absolutePath();
            if (folders.contains(folder)) continue;
            folders << folder;
            const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    }

    TSetHold* own_ = nullptr;
    QStringList finals_;
    QStringList temps_;
    std::vector<bool> placed_;
    QString errorFile_;
    QString errorText_;
};
