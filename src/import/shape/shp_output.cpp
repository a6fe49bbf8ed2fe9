// The F20S file set the converter writes: header, object records, the sheet frame
// object and the passport. Numbers are little-endian, written through the record
// codecs at absolute offsets.

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "geodesy/geodetic.h"
#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "import/shape/shp_f20s.h"
#include "import/toutputset.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/f20sfiles.h"
#include "model/userfiles.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tf20spassportrec.h"
#include "model/tsethold.h"
#include "model/tuserprompter.h"

namespace {

// A number as two characters, a blank before a single digit.
void TwoDigits(int v, char* out) {
    // A value of 100 or more keeps only its last two digits, so years are passed as year % 100. 7
    // gives " 7" and 24 gives "24". Callers that need a leading zero put it over the blank
    // themselves.
    out[0] = v < 10 ? ' ' : char('0' + (v / 10) % 10);
    out[1] = char('0' + v % 10);
}

// Eight decimal digits of the scale, right-aligned, '0'-filled.
void ScaleDigits(int scale, char* out) {
    // Exactly eight characters are written with no terminator, so callers copy them by length.
    // 200000 becomes "00200000"; a zero or negative scale becomes eight zeros.
    unsigned v = scale > 0 ? unsigned(scale) : 0u;
    for (int i = 7; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
}

// WriteRamka asks this before it tries to outline the sheet from its name. A scale outside the
// list never gets a nomenclature frame.
bool IsNomenclatureScale(int scale) {
    switch (scale) {
        case 10000:
        case 25000:
        case 50000:
        case 100000:
        case 200000:
        case 500000:
        case 1000000:
            return true;
        default:
            return false;
    }
}

}  // namespace

// pwrite goes to the descriptor and bypasses the stream's own buffer and position, so bytes for
// these files should go through this path and not through fwrite. A short write is continued from
// where it stopped; n of zero succeeds without touching the file.
bool shp_f20s::WriteOut(FILE* f, long offset, const void* data, std::size_t n) {
    if (f == nullptr || offset < 0) return false;
    const int fd = fileno(f);
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, p, n, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        // A result of zero counts as failure too, since retrying a write that makes no progress
        // could loop for ever.
        if (done <= 0) return false;
        p += done;
        offset += long(done);
        n -= std::size_t(done);
    }
    return true;
}

// This sees only what has reached the file. Bytes still gathered in outBuffers_ are invisible to
// it, so FlushOut or FlushAll must come first. Reaching the end of the file before n bytes are
// read is a failure, not a short success.
bool shp_f20s::ReadOut(FILE* f, long offset, void* data, std::size_t n) {
    if (f == nullptr || offset < 0) return false;
    const int fd = fileno(f);
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t done = ::pread(fd, p, n, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        offset += long(done);
        n -= std::size_t(done);
    }
    return true;
}

// The caller's pointer is set to null, so closing twice does no harm. The result of fclose is not
// reported here, which is why CommitOutFiles closes its files itself.
void shp_f20s::CloseOut(FILE*& f) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
}

QString shp_f20s::OutputName(const QString& chosen) {
    return F20SSetNames(chosen, QStringLiteral("16")).Records();
}

QString shp_f20s::OutputCompanion(const QString& recordsPath, char letter) {
    return F20SSetNames(recordsPath, QStringLiteral("16")).Path(letter);
}

// Success means the bytes were accepted, not that they are on disk: a small block stays in memory
// until a later Put or a flush writes it. A disk error may therefore show up on a later call than
// the one that supplied the data.
bool shp_f20s::Put(FILE* f, long offset, const void* data, std::size_t n) {
    if (f == nullptr || offset < 0) return false;
    if (writeLimit) {
        const qint64 allowed = writeLimit(qint64(n));
        // When the limit grants only a part, that part is written straight to the file and the
        // call still fails: with 40 of 100 bytes allowed, 40 are written and false is returned.
        if (allowed < qint64(n)) {
            if (allowed > 0) WriteOut(f, offset, data, std::size_t(allowed));
            return false;
        }
    }
    // The set is written front to back: what follows the file's last write is gathered
    // and written in large blocks; anything else writes out what was gathered first.
    OutBuffer* buffer = nullptr;
    // Each stream has its own gathering buffer, found by the FILE pointer and added on the first
    // write to that stream.
    for (OutBuffer& b : outBuffers_)
        if (b.file == f) buffer = &b;
    if (buffer == nullptr) {
        outBuffers_.push_back(OutBuffer{f, offset, {}});
        buffer = &outBuffers_.back();
    }
    // With start at 1000 and 200 bytes gathered, only a write at offset 1200 continues the block;
    // one at 0 forces a flush and begins a new block there. A write that does continue but would
    // pass kOutBufferSize also flushes first, which keeps the gathered bytes within that limit.
    if (offset != buffer->start + long(buffer->bytes.size()) || buffer->bytes.size() + n > kOutBufferSize) {
        if (!FlushOut(f)) return false;
        buffer->start = offset;
    }
    // The buffer is empty at this point, because any gathered byte added to such a large n would
    // have forced the flush above. The block can go directly to the file without overtaking
    // earlier data, and start moves on so that the next write can follow it.
    if (n >= kOutBufferSize) {
        if (!WriteOut(f, offset, data, n)) return false;
        buffer->start = offset + long(n);
        return true;
    }
    buffer->bytes.append(static_cast<const char*>(data), n);
    return true;
}

// Needed before anything looks at the files themselves, as WriteRamka does when it reads records
// back and takes file sizes. A file that is not open has no buffer and passes as flushed. The
// first failure is reported by the file's final name and ends the loop.
bool shp_f20s::FlushAll() {
    FILE* files[] = {recFile, metricFile, semFile, pasportFile};
    const QString* names[] = {&recFileName, &metricFileName, &semFileName, &pasportFileName};
    for (int i = 0; i < 4; ++i) {
        if (!FlushOut(files[i])) {
            ErrorMessage(kWriteError, *names[i]);
            return false;
        }
    }
    return true;
}

// The gathered bytes are dropped whether or not the write worked, so a failed block is not tried
// again and the caller must act on the false result. Having nothing gathered counts as success.
bool shp_f20s::FlushOut(FILE* f) {
    for (OutBuffer& b : outBuffers_) {
        if (b.file != f || b.bytes.empty()) continue;
        const bool ok = WriteOut(f, b.start, b.bytes.data(), b.bytes.size());
        b.start += long(b.bytes.size());
        b.bytes.clear();
        return ok;
    }
    return true;
}

// Returns 0 with four open files, -1 when no name was given or the replacement was not agreed to,
// and -2 when the set is refused, with the reason in outputRefusal. Any set still open from an
// earlier call is closed and discarded first. The name goes in as the suggestion for the dialog
// and comes out as the path of the records file.
int shp_f20s::CreateOutFiles(QString& name) {
    recFileName.clear();
    metricFileName.clear();
    semFileName.clear();
    pasportFileName.clear();
    outputRefusal.clear();
    CloseOutFiles();

    const QString filter = tr("Файл справки цм ") + "(*.s**);;" + tr("Все файлы") + "(*.*)";
    // The set follows the answer in any of its four suffixes, or none; another suffix
    // stays part of its name ("roads.shp" gives roads.shp.s16). The question before a
    // replacement names the set's files as they lie on disk, not the name typed, and
    // none is asked about for a set that is then refused.
    const auto filesOf = [this](const QString& chosen) {
        const QString records = F20SSetNames(chosen, QStringLiteral("16")).Records();
        const std::string path = QFile::encodeName(records).toStdString();
        if (HasNoBaseName(records) || (refuseOutput && refuseOutput(records) != 0) ||
            TSetHold::RefuseReplacing(path, nullptr) != 0)
            return QStringList();
        QStringList files;
        for (const char letter : {'s', 'm', 'h', 'p'})
            files << QFile::decodeName(QByteArray::fromStdString(SetMemberOnDisk(path, letter)));
        return files;
    };
    QStringList agreed;
    const QString answer =
        prompter_ != nullptr
            ? prompter_->SaveFileNameOf(tr("Сохранить файл справки ЦМ как"), name, filter, filesOf, &agreed)
            : QString();
    // Without a prompter the answer is empty as well, so that case ends here like a cancelled
    // dialog.
    if (answer.isEmpty()) return -1;
    const TF20SSetNames names = F20SSetNames(answer, QStringLiteral("16"));
    name = names.Records();
    Protocol({tr("\r\n   Выходная цифровая модель в формате F20S:  "), name});

    // The new set is written under temporary names beside the final ones; an old set of
    // the same names stays as it is until the new one is whole (CommitOutFiles).
    // A set that cannot be made is told with its file and the reason (a set a map window
    // holds, a folder not to be written); the caller ends the run with it.
    const auto refused = [&](const QString& file, const QString& reason) {
        outputRefusal = tr(" Файл %1: %2").arg(file, reason);
        CloseOutFiles();
        return -2;
    };
    // A set of hidden files with no name of their own (".s16") is not made.
    if (HasNoBaseName(names.Records())) return refused(answer, tr("не задано имя файла"));
    // The check is made on the plain records name first and again below on each member's name as
    // it lies on disk, since the two can differ in letter case.
    if (refuseOutput)
        if (const int code = refuseOutput(names.Records()); code != 0)
            return refused(RefusedFile(names.Records()), RefusalReason(code, names.Records()));
    // A set there is replaced under the names it has, whatever their case, and the files
    // of it that the dialog's question did not name only after a question naming them.
    QStringList finals;
    const std::string records = QFile::encodeName(names.Records()).toStdString();
    for (const char letter : {'s', 'm', 'h', 'p'})
        finals << QFile::decodeName(QByteArray::fromStdString(SetMemberOnDisk(records, letter)));
    // Nor over a file a window shows that is no set's (a region's passport, a raster's
    // world file, a document).
    for (const QString& file : finals)
        if (const int code = refuseOutput ? refuseOutput(file) : RefuseWritingOverHeldFile(file); code != 0)
            return refused(RefusedFile(file), RefusalReason(code, file));
    // The agreed list was filled during the dialog. A second question is asked only if the final
    // list holds a file that the first one did not name.
    if (!AllAgreed(finals, agreed) && !ConfirmReplacing(prompter_, finals)) {
        CloseOutFiles();
        return -1;
    }
    // From here on the name has the spelling found on disk, which may differ from the one written
    // to the protocol above.
    name = finals.front();
    if (!outputs.Create(finals)) return refused(outputs.ErrorFile(), outputs.ErrorText());
    FILE** files[] = {&recFile, &metricFile, &semFile, &pasportFile};
    QString* fileNames[] = {&recFileName, &metricFileName, &semFileName, &pasportFileName};
    // Mode "r+b" neither creates nor empties a file, so outputs.Create must already have made the
    // temporary ones. It also allows reading, which WriteRamka needs for the records file. The
    // member names are set to the final paths, not the temporary ones, so that error messages show
    // what the user chose.
    for (int i = 0; i < 4; ++i) {
        *files[i] = std::fopen(QFile::encodeName(outputs.Temp(i)).constData(), "r+b");
        if (*files[i] == nullptr) return refused(finals[i], QString::fromLocal8Bit(std::strerror(errno)));
        *fileNames[i] = finals[i];
    }
    return 0;
}

// All four files are flushed and closed before the set is put in place, because fclose can still
// report a write error. One failure in any file keeps the whole set from being committed, and only
// the first failure is told to the user.
int shp_f20s::CommitOutFiles() {
    FILE** files[] = {&recFile, &metricFile, &semFile, &pasportFile};
    const QString* fileNames[] = {&recFileName, &metricFileName, &semFileName, &pasportFileName};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        if (*files[i] == nullptr) continue;
        if ((!FlushOut(*files[i]) || std::fclose(*files[i]) != 0) && ok) {
            ErrorMessage(kWriteError, *fileNames[i]);
            ok = false;
        }
        *files[i] = nullptr;
    }
    // Buffers are found by FILE pointer, and a stream opened later may get the same address, so
    // none may outlive the closed files.
    outBuffers_.clear();
    if (ok && !outputs.Commit()) {
        ErrorMessage(kWriteError, outputs.ErrorFile());
        ok = false;
    }
    outputs.Discard();
    return ok ? 0 : -1;
}

// Writes the part of the header known at the start. The last object number, the file sizes and the
// "201" mark depend on the finished set and are patched in by WriteRamka.
int shp_f20s::WriteHeader() {
    const QDate date = RunDate();
    TF20SHeader header;
    SetFixed(header.SheetName, std::string_view(sheetName, strnlen(sheetName, 16)), '\0');
    SetFixed(header.SetSuffix, "06", '0');
    SetFixed(header.FormatTag, "F20S", ' ');
    // The year gets its leading zero back while month and day keep the blank: 5 March 2007 is
    // stored as "2007 3 5".
    char day[8] = {'2', '0'};
    TwoDigits(date.year() % 100, day + 2);
    if (date.year() % 100 < 10) day[2] = '0';
    TwoDigits(date.month(), day + 4);
    TwoDigits(date.day(), day + 6);
    std::memcpy(header.Date.data(), day, 8);
    SetFixed(header.Version, "06", '0');
    header.Scale = mapScale;
    header.Byte52 = 3;
    // Ellipsoid 9 selects one group of codes here and in the two fields below; any other value
    // selects the second group. WritePasport makes the same test but writes different projection
    // digits, so a change has to be checked in both places.
    header.CoordSystem = outEllipsoid == 9 ? '7' : '6';
    header.Reserved54 = {0, 0};
    header.Creator = {0, '2', '1', '1'};
    header.Factor60 = 0.0f;
    SetFixed(header.Reserved68, "00", '0');
    SetFixed(header.Ellipsoid, outEllipsoid == 9 ? "09" : "01", '0');
    SetFixed(header.Projection, outEllipsoid == 9 ? "06" : "01", '0');
    header.Byte74 = '0';
    header.InUse = 0;
    SetFixed(header.Reserved76, "0000", '0');
    header.AxialMeridian = axialMeridian;

    // Cosine 1, sine 0 and a zero origin mean that the map frame is neither turned nor shifted.
    // WriteRamka passes these same values to its coordinate conversions.
    mapFrameCos = 1.0;
    mapFrameSin = 0.0;
    mapFrameX0 = 0.0;
    mapFrameY0 = 0.0;
    recPos = 0;

    unsigned char bytes[TF20SHeader::kSize];
    header.ToBytes(bytes);
    if (!Put(recFile, 0, bytes, sizeof bytes)) {
        ErrorMessage(kWriteError, recFileName);
        return -1;
    }
    return 0;
}

// Writes the record of one object from the current member fields. Its metric and semantics are
// taken to lie at metricPos and semPos with the lengths metricLen and semLen. WriteRamka later
// looks for record n at n record sizes from the start of the file, so recPos and objNumber must
// stay in step.
int shp_f20s::WriteObjRecord() {
    TF20SObjRec rec;
    rec.Number = objNumber;
    bool ok = false;
    const uint number = objCode.toUInt(&ok);
    // A code that does not parse as an unsigned number, an empty one included, is stored as 0 and
    // does not stop the run.
    rec.Code = ok ? number : 0;
    rec.SecondCode = 0;
    rec.Kind = xarLoc[0];
    rec.Pad13 = {0, areaFlag, 0};
    rec.ColourIndex = 0;
    SetFixed(rec.Pad17, "020", '0');
    rec.LinkStatus = holesFlag;
    rec.LinkFlags = contourType;
    rec.LinkNumber = linkNumber;
    rec.Extra = linkAux;
    for (int i = 0; i < 4; ++i) rec.Bounds[i] = objBounds[i];
    rec.MetricOffset = uint32_t(metricPos);
    rec.MetricLength = uint32_t(metricLen);
    rec.SemOffset = uint32_t(semPos);
    rec.SemLength = uint32_t(semLen);
    rec.FirstPoint[0] = firstPoint[0];
    rec.FirstPoint[1] = firstPoint[1];
    rec.LastPoint[0] = lastPoint[0];
    rec.LastPoint[1] = lastPoint[1];
    rec.SignNumber = 1;

    unsigned char bytes[TF20SObjRec::kSize];
    rec.ToBytes(bytes);
    if (!Put(recFile, long(recPos), bytes, sizeof bytes)) {
        ErrorMessage(kWriteError, recFileName);
        return -1;
    }
    // The counters move only after the record has been accepted. With metricPos 1000 and metricLen
    // 48, the next object's metric starts at 1048.
    recPos += TF20SObjRec::kSize;
    metricPos += metricLen;
    semPos += semLen;
    ++objNumber;
    return 0;
}

// Returns the text length, which WriteFrameObject uses to append exactly that many characters. The
// buffer must hold 48 bytes.
int shp_f20s::AngleToText(double angle, char* buffer) {
    int d = 0, m = 0, s = 0, t = 0;
    RadToDms(angle, d, m, s, t);
    // The last part is a fraction written without a point, so its leading zeros matter: 5 becomes
    // "005" and 42 becomes "042". Zero stays a single "0". Degrees 55, minutes 30, seconds 7 and
    // fraction 42 give "55g30m7c042".
    const char* pad = "";
    if (t >= 1 && t <= 9)
        pad = "00";
    else if (t >= 10 && t <= 99)
        pad = "0";
    return std::snprintf(buffer, 48, "%dg%dm%dc%s%d", d, m, s, pad, t);
}

// Both vectors hold the same points as pairs, xy in the map frame and geo as angles, and there
// must be at least one point. Metric, semantics and record go to the current positions, but no
// position or number is advanced, so this has to be the last object of the set.
int shp_f20s::WriteFrameObject(const std::vector<double>& xy, const std::vector<double>& geo) {
    const int count = int(xy.size() / 2);
    double bounds[4] = {xy[0], xy[1], xy[0], xy[1]};
    for (int i = 1; i < count; ++i) {
        bounds[0] = std::min(bounds[0], xy[2 * i]);
        bounds[1] = std::min(bounds[1], xy[2 * i + 1]);
        bounds[2] = std::max(bounds[2], xy[2 * i]);
        bounds[3] = std::max(bounds[3], xy[2 * i + 1]);
    }

    // Each point takes 16 bytes, two 8-byte numbers, so a closed ring of five points gives 80
    // bytes.
    std::vector<unsigned char> metric(std::size_t(count) * 16);
    for (std::size_t i = 0; i < xy.size(); ++i) bytecodec::PutF64(metric.data() + 8 * i, xy[i]);
    if (!Put(metricFile, metricPos, metric.data(), metric.size())) {
        ErrorMessage(kWriteError, metricFileName);
        return -1;
    }

    // The corners are also stored as text: pairs of angles split by a blank, points split by
    // commas, with the last comma replaced by a slash. One point would read "19:55g0m0c0
    // 37g30m0c0/".
    std::string sem = "19:";
    char text[48];
    for (int i = 0; i < count; ++i) {
        sem.append(text, std::size_t(AngleToText(geo[2 * i], text)));
        sem += ' ';
        sem.append(text, std::size_t(AngleToText(geo[2 * i + 1], text)));
        sem += ',';
    }
    sem.pop_back();
    sem += '/';
    // The record keeps the length returned here, while the file receives the string at the size it
    // has after this call.
    const int semLength = PadSemText(sem, int(sem.size()));
    if (!Put(semFile, semPos, sem.data(), sem.size())) {
        ErrorMessage(kWriteError, semFileName);
        return -1;
    }

    TF20SObjRec rec;
    rec.Number = objNumber;
    rec.Code = 14000000;
    rec.SecondCode = 0;
    rec.Kind = '2';
    rec.Pad13 = {'2', '1', 0};
    rec.ColourIndex = 15;
    rec.Pad17 = {' ', '2', '0'};
    rec.LinkStatus = '0';
    rec.LinkFlags = 0;
    rec.ShadeIndex = '0';
    rec.TextStyle = '0';
    for (int i = 0; i < 4; ++i) rec.Bounds[i] = bounds[i];
    rec.MetricOffset = uint32_t(metricPos);
    rec.MetricLength = uint32_t(metric.size());
    rec.SemOffset = uint32_t(semPos);
    rec.SemLength = uint32_t(semLength);
    // Both callers pass a closed ring, so the first point is the last one too.
    rec.FirstPoint[0] = rec.LastPoint[0] = xy[0];
    rec.FirstPoint[1] = rec.LastPoint[1] = xy[1];
    rec.SignNumber = 0;
    rec.FontCode = '0';
    rec.StyleFlags = '0';
    unsigned char bytes[TF20SObjRec::kSize];
    rec.ToBytes(bytes);
    if (!Put(recFile, long(recPos), bytes, sizeof bytes)) {
        ErrorMessage(kWriteError, recFileName);
        return -1;
    }
    return 0;
}

// Must run after the last object record, since it uses objNumber and may read every record back.
// The frame is either the sheet outlined from its name or the rectangle around all objects. Some
// names and scales give no frame at all, yet the header is completed all the same.
int shp_f20s::WriteRamka() {
    const int projectionOut = outEllipsoid == 9 ? 15 : 1;
    const char c5 = sheetName[4];
    const char c6 = sheetName[5];
    bool nomenclature = IsNomenclatureScale(mapScale) && c5 != 'S';
    // With 'S' as the fifth character, scale 200000 needs 'A' as the sixth to get the extent
    // frame, while 2000000 gets it whatever the sixth is. A scale such as 5000 without the 'S'
    // gets neither frame.
    bool extent = c5 == 'S' && ((mapScale <= 1000000 && c6 == 'A') || mapScale > 1000000);
    bool written = false;

    if (nomenclature) {
        char name[kSheetCodeSize] = {};
        std::memcpy(name, sheetName, 16);
        const int scale = ScaleFromNomenclature(name);
        int count = 0;
        double points[2 * kMaxSheetCornerPoints] = {};
        double meridian = 0.0;
        if (scale > 0 && SheetCornersFromNomenclature(name, scale, count, points, meridian) == 0 &&
            count > 0 && count <= kMaxSheetCornerPoints) {
            // The ring closed by its first point, run in the opposite direction.
            std::vector<double> geo;
            // For four corners the indices run 0, 3, 2, 1, 0.
            for (int i = count; i >= 0; --i) {
                const int k = i == count ? 0 : i;
                geo.push_back(points[2 * k]);
                geo.push_back(points[2 * k + 1]);
            }
            std::vector<double> xy(geo.size());
            for (std::size_t i = 0; i < geo.size(); i += 2)
                GeoToMapFrame(geo[i], geo[i + 1], axialMeridian, projectionOut, outEllipsoid, mapFrameX0,
                              mapFrameY0, mapFrameSin, mapFrameCos, xy[i], xy[i + 1]);
            if (WriteFrameObject(xy, geo) != 0) return -1;
            written = true;
        } else {
            // A name the nomenclature cannot outline gets the frame of the extent.
            extent = true;
        }
    }
    // The extent branch reads records through ReadOut, so those still gathered in memory must be
    // in the file first.
    if (!FlushAll()) return -1;
    if (extent && !written) {
        double rect[4] = {0, 0, 0, 0};
        // The records written so far, read back in blocks of many records.
        constexpr int kBlock = 8192;
        std::vector<unsigned char> block;
        // Slot 0 belongs to the header, so objects start at 1, and objNumber is the next free
        // number. With 20000 objects the blocks start at 1, 8193 and 16385, and the last one holds
        // 3616 records.
        for (int first = 1; first < objNumber; first += kBlock) {
            const int count = std::min(kBlock, objNumber - first);
            block.resize(std::size_t(count) * TF20SObjRec::kSize);
            if (!ReadOut(recFile, long(first) * TF20SObjRec::kSize, block.data(), block.size())) {
                ErrorMessage(kReadError, recFileName);
                return -1;
            }
            for (int i = 0; i < count; ++i) {
                const unsigned char* bytes = block.data() + std::size_t(i) * TF20SObjRec::kSize;
                // The four bounds are taken straight from the record bytes: minimum x and y, then
                // maximum x and y. These offsets must follow the layout that TF20SObjRec writes.
                const double x1 = bytecodec::GetF64(bytes + 32), y1 = bytecodec::GetF64(bytes + 40);
                const double x2 = bytecodec::GetF64(bytes + 48), y2 = bytecodec::GetF64(bytes + 56);
                // The first record sets the rectangle, so the initial zeros do not stretch it.
                // Without any objects it stays at zero and the frame shrinks to a single point.
                if (first + i == 1) {
                    rect[0] = x1, rect[1] = y1, rect[2] = x2, rect[3] = y2;
                } else {
                    rect[0] = std::min(rect[0], x1);
                    rect[1] = std::min(rect[1], y1);
                    rect[2] = std::max(rect[2], x2);
                    rect[3] = std::max(rect[3], y2);
                }
            }
        }
        // For a rectangle from 0, 0 to 10, 20 the ring is 0 0, 0 20, 10 20, 10 0, 0 0.
        const std::vector<double> xy = {rect[0], rect[1], rect[0], rect[3], rect[2],
                                        rect[3], rect[2], rect[1], rect[0], rect[1]};
        std::vector<double> geo(xy.size(), 0.0);
        for (std::size_t i = 0; i < xy.size(); i += 2)
            MapFrameToGeo(xy[i], xy[i + 1], axialMeridian, projectionOut, outEllipsoid, mapFrameX0,
                          mapFrameY0, mapFrameSin, mapFrameCos, geo[i], geo[i + 1]);
        if (WriteFrameObject(xy, geo) != 0) return -1;
        written = true;
    }

    // Complete the header: scale, last object number, file sizes and the mark "201".
    if (!FlushAll()) return -1;
    // The header is read back and patched in place, so the fields set by WriteHeader that are not
    // touched here are kept.
    unsigned char head[TF20SHeader::kSize];
    if (!ReadOut(recFile, 0, head, sizeof head)) {
        ErrorMessage(kReadError, recFileName);
        return -1;
    }
    // The frame takes objNumber without advancing it. After ten objects objNumber is 11, so the
    // last number is 11 with a frame and 10 without.
    const int32_t last = written ? objNumber : objNumber - 1;
    bytecodec::PutI32(head + 32, mapScale);
    bytecodec::PutI32(head + 36, last);
    bytecodec::PutI32(head + 64, last);
    bytecodec::PutI32(head + 40, int32_t(FileSizeOf(recFile)));
    bytecodec::PutI32(head + 44, int32_t(FileSizeOf(metricFile)));
    bytecodec::PutI32(head + 48, int32_t(FileSizeOf(semFile)));
    head[56] = 0;
    std::memcpy(head + 57, "201", 3);
    // This overwrites bytes that already exist, so the records size just stored remains right. The
    // patched header may still be only gathered in memory when the method returns; CommitOutFiles
    // flushes it.
    if (!Put(recFile, 0, head, sizeof head)) {
        ErrorMessage(kWriteError, recFileName);
        return -1;
    }
    return 0;
}

// Writes two records of equal size, the first through its codec and the second byte by byte. It
// sets recPos back to 0, so no object record may be written after it.
int shp_f20s::WritePasport() {
    recPos = 0;
    const QDate date = RunDate();
    const bool wgs = outEllipsoid == 9;
    const std::string_view name(sheetName, strnlen(sheetName, 16));
    char scale[8];
    ScaleDigits(mapScale, scale);

    TF20SPassportRec first;
    SetFixed(first.Date, "00000000", '0');
    SetFixed(first.Flag8, "00", '0');
    SetFixed(first.SheetName, name, '\0');
    first.SetScale(mapScale);
    SetFixed(first.Code34, "01", '0');
    first.Value36 = 0;
    SetFixed(first.Ellipsoid, wgs ? "09" : "01", '0');
    SetFixed(first.Code40, "01", '0');
    SetFixed(first.Projection, wgs ? "15" : "01", '0');
    SetFixed(first.Code44, "01", '0');
    first.Number46 = 1;
    SetFixed(first.Digits48, "020400000111", '0');
    SetFixed(first.Digits60, "0000", '0');
    first.Value64 = 2;
    SetFixed(first.FormatTag, "0000", '0');
    SetFixed(first.Version, "06", '0');
    first.Byte74 = '0';
    first.Byte75 = '1';
    SetFixed(first.Reserved76, "0000", '0');
    SetFixed(first.Title, "", ' ');
    first.Values120[0] = first.Values120[1] = 0.0;
    SetFixed(first.Reserved136, "00000000", '0');
    unsigned char one[TF20SPassportRec::kSize];
    first.ToBytes(one);

    unsigned char two[TF20SPassportRec::kSize];
    // Bytes not set below stay zero, including the tail of a sheet name shorter than 16
    // characters.
    std::memset(two, 0, sizeof two);
    // The year has two digits here, unlike the header's four: 5 March 2007 is stored as "07 3 5".
    TwoDigits(date.year() % 100, reinterpret_cast<char*>(two));
    if (date.year() % 100 < 10) two[0] = '0';
    TwoDigits(date.month(), reinterpret_cast<char*>(two) + 2);
    TwoDigits(date.day(), reinterpret_cast<char*>(two) + 4);
    std::memcpy(two + 8, name.data(), name.size());
    // The eight scale digits appear twice in this record, here and at offset 72, and both must
    // come from the same value.
    std::memcpy(two + 24, scale, 8);
    std::memcpy(two + 32, "01", 2);
    bytecodec::PutI16(two + 34, 0);
    std::memcpy(two + 36, wgs ? "090000" : "010101", 6);
    bytecodec::PutI16(two + 42, 1);
    std::memcpy(two + 44, "01", 2);
    std::memcpy(two + 46, "02", 2);
    two[53] = wgs ? '7' : '6';
    std::memcpy(two + 54, "2001110000", 10);
    std::memcpy(two + 64, "F20M", 4);
    std::memcpy(two + 68, "0601", 4);
    std::memcpy(two + 72, scale, 8);
    // Fills offsets 80 to 143 with the character '0', not with zero bytes.
    std::memset(two + 80, '0', 64);

    if (!Put(pasportFile, 0, one, sizeof one) ||
        !Put(pasportFile, TF20SPassportRec::kSize, two, sizeof two)) {
        ErrorMessage(kWriteError, pasportFileName);
        return -1;
    }
    return 0;
}

// Gathered bytes are thrown away unwritten, so this is the way to abandon a set; CommitOutFiles is
// the way to keep one. It may be called with some or all of the files not open, as CreateOutFiles
// does on entry and on refusal.
void shp_f20s::CloseOutFiles() {
    outBuffers_.clear();
    CloseOut(recFile);
    CloseOut(metricFile);
    CloseOut(semFile);
    CloseOut(pasportFile);
    // A set not put in place leaves nothing behind.
    outputs.Discard();
}
