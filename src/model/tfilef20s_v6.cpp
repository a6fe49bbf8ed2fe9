#include "model/tfilef20s_v6.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geodesy/nomenclature.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/limitedstream.h"
#include "model/loadmap.h"
#include "model/pathtext.h"
#include "model/regionreport.h"
#include "model/regularfile.h"
#include "model/replacedfile.h"
#include "model/scratchfolder.h"
#include "model/semantics.h"
#include "model/tclassstyleindex.h"
#include "model/tf20map.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tobjarena.h"
#include "model/totomap.h"
#include "model/totoobj.h"
#include "model/tparammap.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresf.h"
#include "model/tresfstore.h"
#include "model/tsethold.h"
#include "model/tsetjournal.h"
#include "model/tvobj.h"

namespace {

// Records read and written back at a time.
constexpr int kChunkRecords = 1000;
// A plane list of this many codes or more is refused.
constexpr int kMaxPlaneCodes = 150;
constexpr uint32_t kFrameCode = 14000000;
// A semantics file up to this size is read whole for styling; a larger one is read
// object by object.
constexpr long kMaxSemanticsInMemory = 64L << 20;
const char* const kDashes = "--------------------------------------------";

std::mutex& FontOfTypeLock() {
    static std::mutex m;
    return m;
}
TFileF20S_v6::FontOfTypeFn& FontOfTypeHook() {
    static TFileF20S_v6::FontOfTypeFn fn;
    return fn;
}

// The display attributes an object gives its record.
void StyleToRecord(const TVObj& obj, TF20SObjRec& r) {
    const TSignStyle& s = obj.Style;
    r.LibraryKind = s.LibraryKind;
    r.ColourIndex = s.ColourIndex;
    r.ShadeIndex = s.ShadeIndex;
    r.TextStyle = s.CaptionBox;
    r.AuxCode = uint8_t(s.AuxCode);
    r.PenWidth = s.PenWidth;
    r.SignNumber = s.SignNumber;
    r.Order = obj.Order;
    r.MinDetail = s.MinDetail;
    r.FontCode = s.FontCode;
    r.StyleFlags = s.StyleFlags;
    r.SetUserStyle(s.ChangeMark == kStyleChanged, s.SizeStep);
}

// Gives an object styled from the classifier back the style its record carries, which
// the user set: the classifier gives only what the record does not hold (the font name,
// the opacity).
void KeepUserStyle(const TSignStyle& stored, uint8_t storedOrder, bool storedStep, TVObj& obj) {
    TSignStyle& s = obj.Style;
    s.SignNumber = stored.SignNumber;
    s.AuxCode = stored.AuxCode;
    s.ColourIndex = stored.ColourIndex;
    s.ShadeIndex = stored.ShadeIndex;
    s.LibraryKind = stored.LibraryKind;
    s.MinDetail = stored.MinDetail;
    s.StyleFlags = stored.StyleFlags;
    s.PenWidth = stored.PenWidth;
    s.CaptionBox = stored.CaptionBox;
    s.FontCode = stored.FontCode;
    s.ChangeMark = stored.ChangeMark;
    if (storedStep) s.SizeStep = stored.SizeStep;
    obj.Order = storedOrder;
}

// Gives a caption back the text attributes its record carries: text type (font code),
// weight, italics, size and box. The table's default style for an object without a row
// is a sign's and holds none of them; without this a caption of no row would reach the
// font hook with type 0 and be drawn at height 0.
void KeepRecordTextFields(const TSignStyle& stored, TSignStyle& style) {
    style.SignNumber = stored.SignNumber;
    style.AuxCode = stored.AuxCode;
    style.PenWidth = stored.PenWidth;
    style.CaptionBox = stored.CaptionBox;
    style.FontCode = stored.FontCode;
}

// Plane order and antialiasing flag by the first character of the plane code.
void OrderPlane(TPlane& plane) {
    const char c = plane.Code.empty() ? '\0' : plane.Code[0];
    uint8_t order = 8;
    bool antialias = false;
    switch (c) {
    case '1':
    case '9': order = 8; antialias = true; break;
    case '2': order = 5; break;
    case '3': order = 2; antialias = true; break;
    case '4': order = 3; antialias = true; break;
    case '5': order = 4; antialias = true; break;
    case '6': order = 6; antialias = true; break;
    case '7': order = 1; break;
    case '8': order = 7; antialias = true; break;
    case 'T': order = 9; antialias = true; break;
    default: break;
    }
    if (!antialias) plane.Style.PlaneFlags() &= uint8_t(~TPlaneStyle::kAntialias);
    plane.Order = order;
}

// Localisation digit of the tactical object table for an object kind.
QChar Localisation(char kind) {
    switch (kind) {
    case '1': return QChar('1');
    case 'U': return QChar('2');
    case '2': return QChar('3');
    case '3': return QChar('4');
    case '4': return QChar('5');
    default: return QChar();
    }
}

int FieldInt(const QString& s) { return s.trimmed().toInt(); }

// The kind whose classifier table styles an object: a caption laid out by a template is
// styled, and drawn, as a text.
char StyleKind(char kind) {
    return kind == kKindTemplateText ? kKindText : kind;
}

// A private copy of an open file in a file of no name, gone when it is closed: the metric
// of a sheet is carried to the region's meridian in such a copy. It lies in the system's
// temporary folder, else beside the sheet (`besideFolder`), on its own disk: a full or
// read-only temporary folder stops no carry. Null when neither folder takes it: *why then
// says, one line each, which folder and why; *unread tells a read of `f` that failed.
FILE* PrivateCopy(FILE* f, const QString& besideFolder, QString* why, bool* unread) {
    *unread = false;
    QStringList failures;
    std::vector<char> buf(std::size_t(1) << 20);
    for (const QString& folder : {QDir::tempPath(), besideFolder}) {
        const int fd = OpenUnnamedFile(folder);
        int error = fd < 0 ? errno : 0;
        FILE* copy = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
        if (fd >= 0 && copy == nullptr) {
            error = errno;
            ::close(fd);
        }
        if (copy != nullptr) {
            if (std::fseek(f, 0, SEEK_SET) != 0) *unread = true;
            while (!*unread && error == 0) {
                const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
                if (n > 0 && std::fwrite(buf.data(), 1, n, copy) != n) error = errno != 0 ? errno : EIO;
                if (n < buf.size()) break;
            }
            if (std::ferror(f)) *unread = true;
            if (!*unread && error == 0 && std::fflush(copy) != 0) error = errno != 0 ? errno : EIO;
            if (!*unread && error == 0) return copy;
            std::fclose(copy);
            if (*unread) return nullptr;
        }
        failures << folder + QStringLiteral(": ") + SystemErrorText(error);
    }
    *why = failures.join(QLatin1Char('\n'));
    return nullptr;
}

// What reading a sheet has to write into its set: records given their classifier
// styles or carried to the region's meridian, the metric blocks carried with them, and
// the header marking the sheet as loaded. Written only once the whole sheet is read and
// has something to show, so that a set refused is left as it was.
struct LoadWrites {
    // Runs of whole records: their offset in the records file and their bytes.
    std::vector<std::pair<long, std::vector<unsigned char>>> records;
    // The blocks carried to the region's meridian lie in the map's private copy of its
    // metric file from here (the size of the metric file copied) to the copy's end, in
    // the order of their records, which point at them.
    long tailStart = -1;
    // The records pointing into that tail, by their index in the records file.
    std::vector<int> carried;
    bool reprojected = false;
    bool writeHeader = false;
    TF20SHeader header;

    bool Empty() const { return records.empty() && !writeHeader && !reprojected; }
};

enum class WriteResult { Written, KeptInMemory, Failed };

// A file of the set opened for reading and writing at the moment of a write: its writes
// pass the tests' limit and go down at once, without a buffer that could be written
// later. *fd is the descriptor under it (the stream closes it); *error takes the first
// failure.
FILE* OpenForWriting(const std::string& name, int* fd, int* error) {
    *fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (*fd < 0) {
        *error = errno;
        return nullptr;
    }
    FILE* f = OpenLimitedStream(*fd, "r+", FileWriteLimit(), error);
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    else if (*error == 0) *error = EIO;
    return f;
}

// The size of a file by its name, or -1.
long SizeOfFile(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Writes the records of a load in place, the header last: where the folder takes no new
// file, as sets were written before. A cut leaves records styled and the sheet marked
// not loaded, so the next load styles them again.
bool WriteRecordsInPlace(const LoadWrites& w, const std::string& recordsName, int* error) {
    int fd = -1;
    FILE* f = OpenForWriting(recordsName, &fd, error);
    if (f == nullptr) return false;
    bool ok = true;
    for (const auto& [offset, bytes] : w.records)
        if (ok) ok = WriteFileAt(f, offset, bytes.data(), bytes.size());
    if (ok && w.writeHeader) {
        unsigned char head[TF20SHeader::kSize];
        w.header.ToBytes(head);
        ok = WriteFileAt(f, 0, head, sizeof head);
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok && *error == 0) *error = EIO;
    return ok;
}

// Writes what the load changed into the set of `path`, all or nothing: the carried
// metric blocks are appended to the metric file (the blocks they were carried from
// stay) and synced, then the records file, with the header naming the new meridian and
// the records pointing at the new blocks, is written whole beside the old one and put
// in its place in one rename. A cut before the rename leaves the old set, with a tail of
// bytes in its metric file that no record points at; after it, the whole carried set.
// The map then reads its own files again. On a failure *failedFile and *reason say
// which file and why.
// The load's own writes into a set are made only by a map that holds the set alone, in
// this program and among its copies, and is up to date with it: the rewrite that keeps
// the set from every other writer until it is done. Null without a hold (nothing to keep).
std::unique_ptr<TSetHold::Rewrite> BeginLoadRewrite(TF20Map& map, int* refused) {
    *refused = 0;
    return map.Hold ? map.Hold->BeginRewrite(refused) : nullptr;
}

// Why a sheet carried in memory takes no edit: held elsewhere as it was opened, it stays
// so until opened again, whether or not the other holder still holds it.
int32_t CarryRefusal(int refused) {
    if (refused == kErrMapHeldElsewhere) return kErrCarriedWhileHeldElsewhere;
    if (refused == kErrMapHeldByOtherProgram) return kErrCarriedWhileHeldByOtherProgram;
    return refused;
}

// Gives each of `members` a copy of its own in place of the shared file, written whole
// and renamed over its name: the other names keep the old file. False, with the file and
// the reason, when one cannot be copied; those copied stay (each is whole).
std::function<void(int)>& PartingStep() {
    static std::function<void(int)> step;
    return step;
}

bool PartMembers(const std::vector<std::string>& members, QString* failedFile, QString* reason) {
    // Each member goes apart whole, one at a time: cut between two, the set is still one
    // set's files in both folders (copies are byte for byte the shared file), partly
    // shared, and the next opening parts the rest.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string& name = members[i];
        if (PartingStep()) PartingStep()(int(i));
        TReplacedFile copy(PathText(name));
        FILE* out = copy.Open();
        const bool ok = out != nullptr && CopyFileInto(name, out) && copy.Commit();
        if (!ok) {
            *failedFile = PathText(name);
            *reason = copy.Reason().isEmpty() ? SystemErrorText(EIO) : copy.Reason();
            copy.Discard();
            return false;
        }
    }
    return true;
}

WriteResult WriteLoadWrites(const LoadWrites& w, const std::string& path, TF20Map& map,
                            TSetHold::Rewrite* rewrite, QString* failedFile, QString* reason) {
    const std::string recordsName = FindCompanion(path, 's');
    const std::string metricName = FindCompanion(path, 'm');
    auto fail = [&](const std::string& name, const QString& why) {
        *failedFile = PathText(name);
        *reason = why.isEmpty() ? SystemErrorText(EIO) : why;
        return WriteResult::Failed;
    };

    // The records file as it is, with what the load changed in it.
    const long recordsSize = FileSizeOf(map.RecFile);
    if (recordsSize < TF20SHeader::kSize) return fail(recordsName, SystemErrorText(EIO));
    std::vector<unsigned char> records(static_cast<std::size_t>(recordsSize));
    if (!ReadFileAt(map.RecFile, 0, records.data(), records.size())) return fail(recordsName, SystemErrorText(EIO));
    for (const auto& [offset, bytes] : w.records) {
        if (offset < 0 || std::size_t(offset) + bytes.size() > records.size())
            return fail(recordsName, SystemErrorText(EIO));
        std::copy(bytes.begin(), bytes.end(), records.begin() + offset);
    }
    TF20SHeader header = w.header;

    TReplacedFile replaced(PathText(recordsName));
    FILE* out = replaced.Open();
    if (out == nullptr) {
        if (!replaced.RefusedByFolder()) return fail(recordsName, replaced.Reason());
        // A folder that takes no new file: a carry cannot be made whole there, the sheet
        // is carried in memory only; styles and the loaded mark go in place.
        if (w.reprojected) return WriteResult::KeptInMemory;
        int error = 0;
        return WriteRecordsInPlace(w, recordsName, &error) ? WriteResult::Written
                                                           : fail(recordsName, SystemErrorText(error));
    }

    long metricStart = -1, metricEnd = -1;
    if (w.reprojected) {
        const long copyEnd = FileSizeOf(map.MetricFile);
        int fd = -1, error = 0;
        FILE* own = OpenForWriting(metricName, &fd, &error);
        if (own == nullptr) return fail(metricName, SystemErrorText(error));
        metricStart = FileSizeOf(own);
        const long tail = copyEnd - w.tailStart;
        bool ok = metricStart >= 0 && copyEnd >= 0 && tail >= 0 &&
                  (unsigned long long)(metricStart) + (unsigned long long)(tail) <= 0x7FFFFFFFull;
        if (!ok && error == 0) error = EFBIG;
        std::vector<unsigned char> buf(std::size_t(std::min(tail > 0 ? tail : 1L, 1L << 20)));
        for (long done = 0; ok && done < tail;) {
            const std::size_t n = std::size_t(std::min<long>(long(buf.size()), tail - done));
            ok = ReadFileAt(map.MetricFile, w.tailStart + done, buf.data(), n) &&
                 WriteFileAt(own, metricStart + done, buf.data(), n);
            done += long(n);
        }
        if (ok && ::fsync(fd) != 0) {
            error = errno;
            ok = false;
        }
        if (std::fclose(own) != 0) ok = false;
        if (!ok) {
            // The bytes appended go again: nothing points at them. A file that grew
            // beyond them meanwhile is another writer's and is left as it is.
            const long now = SizeOfFile(metricName);
            if (metricStart >= 0 && now > metricStart && now <= metricStart + tail)
                (void)::truncate(metricName.c_str(), metricStart);
            return fail(metricName, SystemErrorText(error != 0 ? error : EIO));
        }
        metricEnd = metricStart + tail;
        // Another writer may have appended to the file since it was copied: the blocks
        // lie that much further on.
        const long delta = metricStart - w.tailStart;
        if (delta != 0)
            for (const int index : w.carried) {
                unsigned char* field = records.data() + std::size_t(index) * kF20SRecordSize + 64;
                bytecodec::PutU32(field, uint32_t(long(bytecodec::GetU32(field)) + delta));
            }
        header.MetricSize = int32_t(metricEnd);
    }
    if (w.writeHeader || w.reprojected) header.ToBytes(records.data());

    // The new records file is locked against other copies before it takes the name.
    const bool written = std::fwrite(records.data(), 1, records.size(), out) == records.size() &&
                         replaced.Finish() && (!rewrite || rewrite->LockNewRecords(replaced.Fd())) &&
                         replaced.Place();
    if (!written) {
        const QString why = replaced.Reason();
        replaced.Discard();
        if (w.reprojected) {
            const long now = SizeOfFile(metricName);
            if (now == metricEnd) (void)::truncate(metricName.c_str(), metricStart);
        }
        return fail(recordsName, why);
    }

    // The records file is the set's own now: so are the members it writes in place. A
    // member that cannot be parted leaves the set whole but shared, and the map takes no
    // edit (the next opening parts it).
    const std::vector<std::string> shared = PartlySharedMembers(path);
    QString partFile, partReason;
    if (!PartMembers(shared, &partFile, &partReason)) return WriteResult::KeptInMemory;
    const bool parted = !shared.empty();

    // From now on the map reads, and appends to, its own files. Should they not open
    // again, the set is whole on disk all the same, and the map, shown from what it
    // read, takes no edit.
    FILE* rec = OpenMapFile(path, "s", "r");
    FILE* own = w.reprojected || parted ? OpenMapFile(path, "m", "r") : nullptr;
    FILE* sem = parted ? OpenMapFile(path, "h", "r") : nullptr;
    if (rec == nullptr || ((w.reprojected || parted) && own == nullptr) || (parted && sem == nullptr)) {
        for (FILE* f : {rec, own, sem})
            if (f != nullptr) std::fclose(f);
        return WriteResult::KeptInMemory;
    }
    map.CloseFiles(true, false, false);
    map.RecFile = rec;
    if (parted) {
        map.CloseFiles(false, false, true);
        map.SemFile = sem;
    }
    if (w.reprojected || parted) {
        map.CloseFiles(false, true, false);
        map.MetricFile = own;
        const long delta = metricStart - w.tailStart;
        if (delta != 0)
            for (int i = 0; i < map.Size(); ++i)
                if (auto* plane = dynamic_cast<TPlane*>(map.At(i)))
                    for (int k = 0; k < plane->Size(); ++k)
                        if (auto* obj = dynamic_cast<TVObj*>(plane->At(k));
                            obj && !obj->Deleted && obj->MetricLength > 0 &&
                            long(obj->MetricOffset) >= w.tailStart)
                            obj->MetricOffset = uint32_t(long(obj->MetricOffset) + delta);
    }
    return WriteResult::Written;
}

// Takes the runs of `count` records of `now` that differ from `before`, the records
// starting at `offset` of the records file, into the writes of the load. Records that
// came out as they were are not written, so an unchanged file keeps its contents and its
// modification time.
void TakeChangedRecords(LoadWrites& writes, long offset, const unsigned char* now, const unsigned char* before,
                        std::size_t count) {
    const std::size_t size = kF20SRecordSize;
    std::size_t i = 0;
    while (i < count) {
        if (std::memcmp(now + i * size, before + i * size, size) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < count && std::memcmp(now + end * size, before + end * size, size) != 0) ++end;
        writes.records.emplace_back(offset + long(i * size),
                                    std::vector<unsigned char>(now + i * size, now + end * size));
        i = end;
    }
}

}  // namespace

uint8_t TFileF20S_v6::WidthOfLineKind(int v) {
    switch (v % 256) {
    case 3: return 10;
    case 4: return 5;
    case 5: return 11;
    case 6: return 13;
    case 7: return 14;
    default: return 0;
    }
}

void TFileF20S_v6::SetTableFields(TVObj& obj, const QStringList& f) {
    obj.Style.PenWidth = 1;
    obj.Style.LibraryKind = uint8_t(FieldInt(f[5]));
    obj.Style.AuxCode = int16_t(FieldInt(f[6]));
    obj.Style.SignNumber = int16_t(FieldInt(f[7]));
    obj.Style.ColourIndex = uint8_t(FieldInt(f[8]));
    obj.Style.MinDetail = uint8_t(FieldInt(f[9]));
    obj.Order = uint8_t(FieldInt(f[10]));
    obj.FontName = ToCp1251(f[11]);
    obj.Style.FontCode = uint8_t(obj.Style.SignNumber & 0xFF);
}

QString TFileF20S_v6::tr(const char* text) { return QCoreApplication::translate("TFileF20S_v6", text); }

void TFileF20S_v6::SetPartingStepForTest(std::function<void(int)> step) { PartingStep() = std::move(step); }

void TFileF20S_v6::SetFontOfType(FontOfTypeFn fn) {
    std::lock_guard<std::mutex> guard(FontOfTypeLock());
    FontOfTypeHook() = std::move(fn);
}

TFileF20S_v6::TFileF20S_v6() = default;

TFileF20S_v6::TFileF20S_v6(const std::string& mapPath)
    : log_(std::make_unique<RegionReport>(QFileInfo(PathText(mapPath)).absolutePath())) {
    if (log_->IsOpen()) {
        Log("********************************************");
        Log(tr("Загрузка картографического района"));
        Log(kDashes);
    }
}

TFileF20S_v6::~TFileF20S_v6() = default;

bool TFileF20S_v6::LogOpen() const { return log_ && log_->IsOpen(); }

void TFileF20S_v6::Log(const QString& line) {
    if (!LogOpen()) return;
    // One write of the whole line, so that lines of several workers never interleave.
    std::lock_guard<std::mutex> guard(lock_);
    log_->Line(line);
    if (log_->Failed() && !logFailureNoted_) {
        logFailureNoted_ = true;
        writeFailures_ << WriteFailureText(log_->Path(), log_->Reason());
    }
}

void TFileF20S_v6::NoteWriteFailure(const QString& text) {
    std::lock_guard<std::mutex> guard(lock_);
    writeFailures_ << text;
}

QStringList TFileF20S_v6::WriteFailures() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writeFailures_;
}

int TFileF20S_v6::Open(const std::string& path, TF20Map& map) {
    const QString p = PathText(path);
    // A set that cannot be written (a read-only folder or medium) is opened for reading:
    // it is shown, and the map refuses every write into it.
    map.ReadOnly = false;
    map.ReadOnlyReason = kErrReadOnlyMap;
    // A whole write of the set cut between its renames (a kill, a crash, a power cut) is
    // undone before a byte of the set is read. Where it cannot be, the set is not shown
    // half old, half new.
    // Another copy of the program between its renames past the wait: the set is not
    // shown part old, part new. What an undo did is told.
    const TSetRecovery left = RecoverSetWrites(path);
    if (left.error != 0) {
        const QString text = SetRecoveryFailureText(left);
        Log(tr("Ошибка") + " " + text);
        NoteWriteFailure(text);
        return kErrCutWriteNotUndone;
    }
    if (left.busy) {
        Log(tr("Ошибка") + " " + GetErrorText(kErrSetBeingWritten) + " " + p);
        return kErrSetBeingWritten;
    }
    for (const QString& text : SetRecoveryTexts(left)) {
        Log(text);
        NoteWriteFailure(text);
    }
    // The set is held before a byte of it is read: a write by another window from here
    // on leaves this map out of date. A set that does not open is not held.
    map.Hold = TSetHold::Take(path);
    // Another copy of the program kept rewriting the set past the wait: the map is shown
    // as read, and takes no edit.
    if (map.Hold && map.Hold->Refused() != 0) {
        map.ReadOnly = true;
        map.ReadOnlyReason = map.Hold->Refused() == kErrMapHeldByOtherProgram ? kErrOpenedWhileRewrittenElsewhere
                                                                             : map.Hold->Refused();
    }
    // A set that an earlier opening gave a records file of its own while a member it
    // writes in place stayed hard-linked to another folder's set is parted before it is
    // read, when this map holds it alone.
    if (!map.IsMemoryOnly() && map.Hold && map.Hold->Refused() == 0) {
        const std::vector<std::string> shared = PartlySharedMembers(path);
        int refused = 0;
        std::unique_ptr<TSetHold::Rewrite> rewrite;
        if (!shared.empty()) rewrite = map.Hold->BeginRewrite(&refused);
        if (rewrite) {
            QString file, reason;
            if (!PartMembers(shared, &file, &reason))
                Log(tr("Ошибка") + " " + tr("Файл не записывается ") + file + " " + reason);
            rewrite->Done();
        }
    }
    struct ReleaseUnlessOpen {
        TF20Map& map;
        bool open = false;
        ~ReleaseUnlessOpen() {
            if (!open) map.Hold.reset();
        }
    } release{map};
    // A map that lives in memory only never writes into its set: it is read only.
    const bool readOnly = map.IsMemoryOnly();
    TOpenRefusal refusal;
    auto open = [&](const char* letter) {
        if (readOnly) return OpenMapFile(path, letter, "ro", &refusal);
        FILE* f = OpenMapFile(path, letter, "r", &refusal);
        if (f == nullptr && (f = OpenMapFile(path, letter, "ro", &refusal)) != nullptr) map.ReadOnly = true;
        return f;
    };
    // A member at whose name lies something that is no file (a folder, a pipe, a device)
    // is not opened, as a missing one: the load report and the user are told which file it
    // is and why. The text for the report's line.
    auto notAFile = [&](char letter) -> QString {
        if (!refusal.notAFile) return QString();
        const QString member = PathText(FindCompanion(path, letter));
        NoteWriteFailure(ReadFailureText(member, refusal.why));
        return " " + member + ": " + refusal.why;
    };
    // A set that does not open from a file that is no passport at all (a text, any other
    // file named like one) is no map sheet: the user is told so rather than which of the
    // set's files is missing.
    auto notSheet = [&] {
        if (!IsNoPassportFile(path)) return false;
        map.CloseFiles(true, true, true);
        Log(tr("Ошибка") + " " + tr("Файл не является паспортом листа карты ") + p);
        return true;
    };
    map.RecFile = open("s");
    if (map.RecFile == nullptr) {
        if (notSheet()) return kErrNotSheet;
        Log(tr("Ошибка") + " " + tr("Не открывается файл справки ") + p + notAFile('s'));
        return kErrOpenRecords;
    }
    map.MetricFile = open("m");
    if (map.MetricFile == nullptr) {
        map.CloseFiles(true, false, false);
        Log(tr("Ошибка") + " " + tr("Не открывается файл метрики ") + p + notAFile('m'));
        return kErrOpenMetric;
    }
    map.SemFile = open("h");
    if (map.SemFile == nullptr) {
        map.CloseFiles(true, true, false);
        Log(tr("Ошибка") + " " + tr("Не открывается файл семантики ") + p + notAFile('h'));
        return kErrOpenSemantics;
    }
    unsigned char head[32];
    errno = 0;
    if (!ReadFileAt(map.RecFile, 0, head, sizeof head)) {
        const int error = errno;
        if (notSheet()) return kErrNotSheet;
        // The records file itself is named, as it lies (through a symbolic link), with
        // why it gave no header.
        const QString records = PathText(FindCompanion(path, 's'));
        const long size = FileSizeOf(map.RecFile);
        const QString why = error != 0 ? SystemErrorText(error)
                                       : tr("в файле %1 байт, меньше заголовка").arg(size < 0 ? 0 : size);
        Log(tr("Ошибка") + " " + tr("Файл не читается!") + records + ": " + why);
        NoteWriteFailure(tr("Файл не читается!") + " " + records + ": " + why);
        return kErrReadFile;
    }
    if (head[30] != '0' || head[31] != '6') {
        if (notSheet()) return kErrNotSheet;
        Log(tr("Ошибка") + " " + tr("Не соответствует формату V.6") + p);
        return kErrFormat;
    }
    release.open = true;
    return 1;
}

int TFileF20S_v6::ReadPlaneList(const TResFStore& store, bool tactical, PlaneLists& out) {
    const TResF* res = tactical ? store.Find("TABLIBQOR", "PlaneQor TextFile") : store.Find("TABLIB", "Plane TextFile");
    if (res == nullptr || res->Data == nullptr || res->Size <= 0) return 0;
    const QString text = QString::fromUtf8(res->Data, int(strnlen(res->Data, std::size_t(res->Size))));
    const int dollar = text.indexOf('$');
    if (dollar < 0) return 0;
    const int at = text.indexOf('@', dollar + 1);
    if (at < 0) return 0;
    const QStringList fields = text.mid(dollar + 1, at - dollar - 1).split(QRegularExpression("[:\\n]"));

    // Made per call: workers of a region load read plane lists at the same time, and a
    // regular expression object is only reentrant.
    const QRegularExpression code("[0-9A-Z]{8}");
    const QRegularExpression name(QString::fromUtf8("[А-Яа-я]{2}"));
    const QRegularExpression ident("[A-Za-z|_]{2}");
    PlaneLists lists;
    for (const QString& f : fields) {
        if (code.match(f).hasMatch()) lists.Codes.push_back(f.toStdString());
        if (name.match(f).hasMatch()) lists.Names.push_back(ToCp1251(f));
        if (ident.match(f).hasMatch()) lists.Idents.push_back(f.toStdString());
    }
    out = std::move(lists);
    const int n = int(out.Codes.size());
    return n < kMaxPlaneCodes ? n : 0;
}

int TFileF20S_v6::ReadPlaneList(TResFStore& store, bool tactical) {
    PlaneLists lists;
    const int n = ReadPlaneList(store, tactical, lists);
    std::lock_guard<std::mutex> guard(lock_);
    lists_ = std::move(lists);
    return n;
}

TFileF20S_v6::PlaneLists TFileF20S_v6::LastPlaneLists() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lists_;
}

QStringList TFileF20S_v6::ReadTacticalTable(const TResF* table) {
    if (table == nullptr || table->Data == nullptr || table->Size <= 0) return {};
    const QString text = QString::fromUtf8(table->Data, int(strnlen(table->Data, std::size_t(table->Size))));
    const int dollar = text.indexOf('$');
    if (dollar < 0) return {};
    const int at = text.indexOf('@', dollar + 1);
    if (at < 0) return {};
    return text.mid(dollar + 1, at - dollar - 1).split('\n', Qt::SkipEmptyParts);
}

bool TFileF20S_v6::ApplyClassifierStyle(TVObj& obj, const QStringList& rows) {
    obj.Style.Init(1);
    if (obj.Kind == '1' || obj.Kind == 'U') {
        obj.Style.LibraryKind = 11;
        obj.Style.SignNumber = 225;
    } else {
        obj.Style.LibraryKind = 12;
        obj.Style.SignNumber = 2;
    }
    obj.Style.AuxCode = 1;
    obj.Style.ColourIndex = 13;

    std::string sem;
    if (obj.SemLength != 0 && obj.ReadSem(sem) <= 0) sem.clear();
    const QString code = QString::fromStdString(obj.Code);
    const QChar loc = Localisation(obj.Kind);

    bool result = false;
    for (const QString& row : rows) {
        const QStringList f = (row + '\t').split('\t', Qt::SkipEmptyParts);
        if (f.size() < 12) continue;
        const bool match = f[1] == code && !f[2].isEmpty() && !loc.isNull() && f[2][0] == loc;
        if (!match) {
            if (result) return true;
            continue;
        }
        result = true;
        SetTableFields(obj, f);
        std::string condition = ToCp1251(f[3]);
        std::replace(condition.begin(), condition.end(), ',', '/');
        std::string wanted, have;
        GetSemValue(condition, "19:", &wanted);
        if (!wanted.empty() && !sem.empty()) {
            GetSemValue(sem, "19:", &have);
            if (have == wanted) {
                obj.Style.ShadeIndex = WidthOfLineKind(QString::fromStdString(wanted).toInt());
                SetTableFields(obj, f);
                return true;
            }
        }
    }
    return result;
}

const TClassStyleIndex* TFileF20S_v6::IndexOf(const TResF* table) {
    if (table == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    auto& slot = indexes_[table];
    if (!slot) slot = std::make_unique<TClassStyleIndex>(table);
    return slot.get();
}

int TFileF20S_v6::ReadMap(const std::string& path, TF20Map& map, double* regionMeridian, bool restyle) {
    const QString base = QFileInfo(PathText(path)).baseName();
    const double meridian = regionMeridian ? *regionMeridian : -1.0;

    double sheetMeridian = 0.0;
    bool inUse = false, headerMustWrite = false;
    TF20SHeader header;
    const int n = map.ReadHeader(meridian, sheetMeridian, inUse, &header, &headerMustWrite);
    if (n <= 0) {
        Log(kDashes);
        Log(tr("Ошибка") + " " + tr("Нет доступа к файлам карты ") + base);
        return kErrReadFile;
    }
    map.DeclaredObjects = std::max<int32_t>(0, header.LastNumber);
    map.UnreadObjects = 0;
    map.BareObjects = 0;
    int damaged = 0;
    int bare = 0;
    const bool styled = restyle || !inUse;
    const bool reproject = meridian > 0 && sheetMeridian != meridian;
    if (reproject)
        Log(tr("Информация") + " " + tr("Значение осевого меридиана карты не соответствует Крн ") + base + " " +
            QString::number(sheetMeridian, 'g', 6));

    TResFStore* store = map.Store;
    if (store == nullptr) {
        Log(tr("Ошибка при получении доступа к ресурсам ") + " ");
        return kResFPlaneText;
    }
    const bool userMap = map.Type == kObjUserMap;
    PlaneLists lists;
    if (ReadPlaneList(*store, userMap, lists) == 0) {
        Log(tr("Ошибка при определении кодов слоев ") + " ");
        return kResFPlaneText;
    }
    QStringList rows;
    if (userMap) rows = ReadTacticalTable(store->GetTextResource('1', true));
    FontOfTypeFn fontOfType;
    if (userMap) {
        std::lock_guard<std::mutex> guard(FontOfTypeLock());
        fontOfType = FontOfTypeHook();
    }

    // The set stays as it is on disk when it could only be opened for reading, and when
    // the map lives in memory only (a user map: its files hold what was saved).
    const bool keepFiles = map.ReadOnly || map.IsMemoryOnly();

    int projection = 1, ellipsoid = 1;
    if (map.Param) {
        projection = map.Param->Projection;
        ellipsoid = map.Param->Ellipsoid;
    } else {
        projection = header.GetProjection();
        ellipsoid = header.GetEllipsoid();
    }

    // What the read has to write into the set, written once it is whole.
    LoadWrites writes;
    // Before any block is carried, every block to be carried over must be in the metric
    // file: a sheet left partly on each meridian could not be told apart.
    const long metricSize = FileSizeOf(map.MetricFile);
    std::vector<unsigned char> chunk(std::size_t(kChunkRecords) * kF20SRecordSize);
    // The records from `first` on, at most a chunk of them, into `chunk`: their count, or
    // 0 (logged) when the records file does not hold them.
    auto readChunk = [&](int first) -> int {
        const int count = std::min(kChunkRecords, n - first + 1);
        if (!ReadFileAt(map.RecFile, long(first) * kF20SRecordSize, chunk.data(),
                        std::size_t(count) * kF20SRecordSize)) {
            Log(tr("Ошибка") + " " + tr("Файл не читается!") + PathText(path));
            return 0;
        }
        return count;
    };
    if (reproject) {
        for (int first = 1; first <= n; first += kChunkRecords) {
            const int count = readChunk(first);
            if (count == 0) return kErrReadFile;
            for (int i = 0; i < count; ++i) {
                TF20SObjRec rec;
                rec.FromBytes(chunk.data() + std::size_t(i) * kF20SRecordSize);
                if (rec.Number <= 0 || rec.MetricLength == 0) continue;
                if (metricSize < 0 || uint64_t(rec.MetricOffset) + rec.MetricLength > uint64_t(metricSize)) {
                    Log(tr("Ошибка") + " " + tr("Метрика объекта не читается ") + base + " " +
                        QString::number(first + i));
                    return kErrReadFile;
                }
            }
        }
        // The metric is carried over in a private copy that the map reads from instead:
        // a read-only sheet stays as it is on disk, and a writable one gets the blocks
        // only once the load has accepted it.
        QString why;
        bool unread = false;
        FILE* copy =
            PrivateCopy(map.MetricFile, PlacedFolder(PathText(FindCompanion(path, 'm'))), &why, &unread);
        const long copied = FileSizeOf(copy);
        if (copy == nullptr && !unread) {
            // No folder took the copy: which and why are told, not a read error.
            Log(tr("Ошибка") + " " + tr("Метрика объекта не переведена ") + base + " " +
                QString(why).replace(QLatin1Char('\n'), QStringLiteral("; ")));
            NoteWriteFailure(tr("Метрика объекта не переведена ") + base + QStringLiteral("\n") + why);
            return kErrWriteFile;
        }
        if (copy == nullptr || copied != metricSize) {
            if (copy != nullptr) std::fclose(copy);
            Log(tr("Ошибка") + " " + tr("Метрика объекта не переведена ") + base);
            return kErrReadFile;
        }
        map.CloseFiles(false, true, false);
        map.MetricFile = copy;
        writes.tailStart = copied;
    }

    // Plane of a record: plane-code index -> plane index of the map.
    std::array<int, kMaxPlaneCodes> planeOf;
    planeOf.fill(-1);
    std::array<int, 256> codeOfLetter;
    codeOfLetter.fill(-2);
    std::unordered_map<std::string, int> codeOfSecond;
    std::unordered_map<std::string, int> codeOfLayer;
    auto codeIndex = [&](const TF20SObjRec& rec, const std::string& c) {
        if (userMap) {
            const std::string key = TF20SObjRec::NumberToCode(rec.SecondCode).substr(0, 8);
            auto it = codeOfSecond.find(key);
            if (it != codeOfSecond.end()) return it->second;
            int found = 0;
            for (std::size_t k = 0; k < lists.Codes.size(); ++k)
                if (lists.Codes[k].find(key) != std::string::npos) {
                    found = int(k);
                    break;
                }
            codeOfSecond.emplace(key, found);
            return found;
        }
        // An object the editor put into a layer (a transfer into the active layer, a
        // paste, an object made there) carries that layer's code as its second code and
        // is read back into it; converted sheets write 0 there, and an object whose
        // second code names no layer goes by the first character of its code.
        if (rec.SecondCode != 0) {
            const std::string layer = TF20SObjRec::NumberToCode(rec.SecondCode);
            auto it = codeOfLayer.find(layer);
            if (it == codeOfLayer.end()) {
                const auto named = std::find(lists.Codes.begin(), lists.Codes.end(), layer);
                it = codeOfLayer
                         .emplace(layer, named == lists.Codes.end() ? -1 : int(named - lists.Codes.begin()))
                         .first;
            }
            if (it->second >= 0) return it->second;
        }
        int& slot = codeOfLetter[static_cast<unsigned char>(c[0])];
        if (slot == -2) {
            slot = 0;
            for (std::size_t k = 0; k < lists.Codes.size(); ++k)
                if (lists.Codes[k].find(c[0]) != std::string::npos) {
                    slot = int(k);
                    break;
                }
        }
        return slot;
    };

    std::array<const TClassStyleIndex*, 256> styleIndex{};
    std::array<bool, 256> styleIndexSet{};
    auto indexFor = [&](char kind) -> const TClassStyleIndex* {
        const unsigned char k = static_cast<unsigned char>(kind);
        if (!styleIndexSet[k]) {
            styleIndexSet[k] = true;
            styleIndex[k] = IndexOf(store->GetTextResource(kind, false));
        }
        return styleIndex[k];
    };

    // The semantics of the objects whose style depends on them come from one read of
    // the whole file rather than from a seek and a read per object.
    std::string semanticsFile;
    const std::string* semantics = nullptr;
    if (styled && !userMap) {
        const long semSize = FileSizeOf(map.SemFile);
        if (semSize >= 0 && semSize <= kMaxSemanticsInMemory) {
            semanticsFile.resize(std::size_t(semSize));
            if (ReadFileAt(map.SemFile, 0, semanticsFile.data(), semanticsFile.size())) semantics = &semanticsFile;
        }
    }

    const long semFileSize = FileSizeOf(map.SemFile);

    // The plane of a plane-code index, made on first use.
    auto planeFor = [&](int ci) -> TPlane* {
        if (planeOf[std::size_t(ci)] < 0) {
            auto* plane = new TPlane;
            if (userMap) {
                const auto& user = static_cast<TOtoMap&>(map);
                plane->Attr1 = user.Attr1;
                plane->Attr2 = user.Attr2;
            }
            plane->Code = lists.Codes[std::size_t(ci)];
            plane->Name = std::size_t(ci) < lists.Names.size() ? lists.Names[std::size_t(ci)] : std::to_string(ci);
            map.Insert(plane, -1);
            planeOf[std::size_t(ci)] = map.IndexOf(plane);
        }
        return static_cast<TPlane*>(map.At(planeOf[std::size_t(ci)]));
    };

    // The planes first, in the order of their first records, each with room for all
    // its records: a plane's vector grown by doubling left a quarter of it unused on
    // average, and every doubling copied it.
    {
        std::array<int, kMaxPlaneCodes> records{};
        for (int first = 1; first <= n; first += kChunkRecords) {
            const int count = readChunk(first);
            if (count == 0) return kErrReadFile;
            for (int i = 0; i < count; ++i) {
                TF20SObjRec rec;
                rec.FromBytes(chunk.data() + std::size_t(i) * kF20SRecordSize);
                const int ci = codeIndex(rec, TF20SObjRec::NumberToCode(rec.Code));
                planeFor(ci);
                ++records[std::size_t(ci)];
            }
        }
        for (std::size_t ci = 0; ci < records.size(); ++ci)
            if (TPlane* plane = planeOf[ci] >= 0 ? static_cast<TPlane*>(map.At(planeOf[ci])) : nullptr)
                plane->Children->reserve(plane->Children->size() + std::size_t(records[ci]));
    }

    bool frameSeen = false;
    std::vector<unsigned char> original(chunk.size());
    for (int first = 1; first <= n; first += kChunkRecords) {
        const int count = readChunk(first);
        if (count == 0) return kErrReadFile;
        const long offset = long(first) * kF20SRecordSize;
        const std::size_t bytes = std::size_t(count) * kF20SRecordSize;
        if (styled || reproject) std::copy(chunk.begin(), chunk.begin() + long(bytes), original.begin());
        bool reprojected = false;
        for (int i = 0; i < count; ++i) {
            unsigned char* raw = chunk.data() + std::size_t(i) * kF20SRecordSize;
            TF20SObjRec rec;
            rec.FromBytes(raw);
            const std::string c = TF20SObjRec::NumberToCode(rec.Code);

            const int ci = codeIndex(rec, c);
            auto* plane = planeFor(ci);
            if (plane == nullptr) continue;

            char cls = c[0];
            if (userMap && rec.Kind == '4') {
                const int hundred = int(double(rec.Code) * 1e-7);
                if (hundred >= 400 && hundred <= 403) cls = '9';
            }

            TVObj* obj = userMap ? objarena::New<TOtoObj>() : objarena::New<TVObj>();
            TNodeRef held(obj);
            // A non-empty placeholder: a plane recomputes its bounds over all its objects
            // for every object inserted without bounds, which would make the load
            // quadratic. The planes' bounds are recomputed once at the end.
            obj->Bounds = TRectD(1.0, 1.0, 1.0, 1.0);
            plane->InsertHeld(std::move(held), -1);
            obj->Bounds.SetZero();
            if (cls == '9') {
                if (rec.Number <= 0) {
                    obj->Deleted = 1;
                    continue;
                }
                TF20SObjRec::ToObject(rec, *obj);
            } else {
                TF20SObjRec::ToObject(rec, *obj);
                if (rec.Number <= 0) {
                    obj->Deleted = 1;
                    continue;
                }
            }

            const bool metricFits = F20SBlockFits(rec.MetricOffset, rec.MetricLength, metricSize);
            const bool semanticsFit = F20SBlockFits(rec.SemOffset, rec.SemLength, semFileSize);
            if (!metricFits || (!semanticsFit && !userMap)) {
                // A record claiming bytes its files do not hold is damaged: it keeps its
                // place among the records but claims nothing and is not shown.
                Log(tr("Ошибка") + " " +
                    (metricFits ? tr("Семантика объекта не читается ") : tr("Метрика объекта не читается ")) +
                    base + " " + QString::number(first + i));
                obj->MetricOffset = obj->MetricLength = obj->SemOffset = obj->SemLength = 0;
                obj->Deleted = 1;
                ++damaged;
                continue;
            }
            if (!semanticsFit) {
                // A sign of a user map is its code and its points: with its characteristics
                // beyond the end of their file it is shown without them.
                Log(tr("Ошибка") + " " + tr("Семантика объекта не читается ") + base + " " +
                    QString::number(first + i));
                obj->SemOffset = obj->SemLength = 0;
                ++bare;
            }
            plane->MaxMetric = std::max<int32_t>(plane->MaxMetric, int32_t(rec.MetricLength));
            if (reproject) {
                const int r = TF20Map::ReprojectMetric(map, rec, sheetMeridian, projection, ellipsoid, meridian);
                if (r < 0) {
                    Log(tr("Ошибка") + " " + tr("Метрика объекта не переведена ") + base + " " +
                        QString::number(first + i));
                    return r;
                }
                obj->Extent = TRectD(rec.Bounds[0], rec.Bounds[1], rec.Bounds[2], rec.Bounds[3]);
                obj->FirstPnt = TPnt(rec.FirstPoint[0], rec.FirstPoint[1]);
                obj->LastPnt = TPnt(rec.LastPoint[0], rec.LastPoint[1]);
                // The object reads its carried block where the record now points.
                obj->MetricOffset = rec.MetricOffset;
                if (rec.MetricLength != 0 && long(rec.MetricOffset) >= writes.tailStart)
                    writes.carried.push_back(first + i);
                reprojected = true;
            }
            if (styled) {
                const TSignStyle recordStyle = obj->Style;
                const uint8_t recordOrder = obj->Order;
                if (userMap) {
                    if (!rows.isEmpty()) {
                        const bool hasRow = ApplyClassifierStyle(*obj, rows);
                        if (cls == '9') {
                            if (!hasRow) KeepRecordTextFields(recordStyle, obj->Style);
                            if (fontOfType) fontOfType(obj->Style.FontCode, obj->Style);
                        }
                    }
                } else if (const TClassStyleIndex* index = indexFor(StyleKind(obj->Kind))) {
                    if (cls == '9')
                        obj->ApplyTextStyle(*index, semantics);
                    else
                        obj->ApplyClassStyle(*index, semantics);
                }
                if (rec.HasUserStyle()) KeepUserStyle(recordStyle, recordOrder, rec.UserSizeStep() != 0, *obj);
                StyleToRecord(*obj, rec);
            }
            if (styled || reprojected) rec.ToBytes(raw);
            obj->ExtendBounds(TRectD(rec.Bounds[0], rec.Bounds[1], rec.Bounds[2], rec.Bounds[3]), true);

            if (cls != '9') {
                if (rec.Code == kFrameCode && !frameSeen) {
                    frameSeen = true;
                    if (rec.SemLength != 0) {
                        const long semSize = FileSizeOf(map.SemFile);
                        if (semSize >= 0 && uint64_t(rec.SemOffset) + rec.SemLength <= uint64_t(semSize)) {
                            std::string text(rec.SemLength, '\0');
                            if (ReadFileAt(map.SemFile, long(rec.SemOffset), text.data(), text.size())) {
                                double a = 0, b = 0, cc = 0, d = 0;
                                if (ParseCornerSemantics(text.c_str(), int(text.size()), a, b, cc, d) == 1) {
                                    const double corners[8] = {a, b, a, d, cc, b, cc, d};
                                    std::copy(corners, corners + 8, map.Corners);
                                }
                            }
                        }
                    }
                    map.SheetRect = TRectD(rec.Bounds[0], rec.Bounds[1], rec.Bounds[2], rec.Bounds[3]);
                }
                if (c.size() >= 2 && c[0] == '7' && c[1] == '9') obj->Visible = 0;
            }
        }
        // The styles and carried records of a read-only sheet are kept in memory only;
        // of a writable one only the records whose bytes changed go back, so a sheet whose
        // records carry their styles already is left as it is on disk, time stamp included.
        if ((styled || reprojected) && !keepFiles)
            TakeChangedRecords(writes, offset, chunk.data(), original.data(), std::size_t(count));
    }

    writes.reprojected = reproject;
    writes.writeHeader = headerMustWrite;
    writes.header = header;

    for (int i = 0; i < map.Size(); ++i) {
        auto* plane = dynamic_cast<TPlane*>(map.At(i));
        if (plane == nullptr) continue;
        plane->Style.PlaneFlags() |= TPlaneStyle::kAntialias;
        // From its live objects only: a plane whose objects are all deleted has no
        // bounds, not the placeholder its objects were inserted with.
        plane->ClearBounds();
        plane->RecalcBounds();
        OrderPlane(*plane);
    }

    int identIndex = 0;
    for (std::size_t k = 0; k < lists.Idents.size(); ++k)
        if (lists.Idents[k] == "PLANE_IDENT") {
            identIndex = int(k);
            break;
        }
    auto* ident = new TPlane;
    if (std::size_t(identIndex) < lists.Codes.size()) ident->Code = lists.Codes[std::size_t(identIndex)];
    if (std::size_t(identIndex) < lists.Names.size()) ident->Name = lists.Names[std::size_t(identIndex)];
    ident->Visible = 0;
    ident->Order = uint8_t(identIndex);
    map.Insert(ident, -1);

    map.ClearBounds();
    map.RecalcBounds();
    map.SortPlanes();

    // Written only into a set the window accepts: one with something to show. A sheet
    // carried to the region's meridian in memory alone is not edited, its edits would be
    // written on another meridian than its files'.
    if (!keepFiles && !writes.Empty()) {
        int refused = 0;
        if (!HasDrawnExtent(map)) {
            if (writes.reprojected) map.ReadOnly = true;
        } else if (std::unique_ptr<TSetHold::Rewrite> rewrite = BeginLoadRewrite(map, &refused);
                   refused != 0) {
            // Another window or copy of the program holds the set, or has written into it
            // while it was read: its model would not match a set rewritten under it (a
            // carried one would take its next edit on the old meridian). Styles stay in
            // memory; a carried sheet is shown as carried and takes no edit, saying why
            // and how to make it editable.
            if (writes.reprojected) {
                map.ReadOnly = true;
                map.ReadOnlyReason = CarryRefusal(refused);
            }
        } else {
            QString file, reason;
            const WriteResult written = WriteLoadWrites(writes, path, map, rewrite.get(), &file, &reason);
            // Noted once the files are as they will stay: a window that began reading the
            // set meanwhile is out of date. A write that failed left the set as it was.
            if (rewrite && written != WriteResult::Failed) rewrite->Done();
            switch (written) {
            case WriteResult::Written: break;
            case WriteResult::KeptInMemory: map.ReadOnly = true; break;
            case WriteResult::Failed:
                // The set is as it was; the map is dropped.
                map.ReadOnly = true;
                Log(tr("Ошибка") + " " + tr("Файл не записывается ") + file + " " + reason);
                NoteWriteFailure(WriteFailureText(file, reason));
                return kErrWriteFile;
            }
        }
    }
    // A map that writes nothing into its set still holds it: no whole write or carry
    // goes under a picture of the set that a window shows.

    // Records cut off the end of the file and damaged records: what the user is told is
    // missing.
    map.UnreadObjects = std::max(0, map.DeclaredObjects - n) + damaged;
    map.BareObjects = bare;

    std::lock_guard<std::mutex> guard(lock_);
    lists_ = std::move(lists);
    return n;
}

int TFileF20S_v6::WriteBackMap(TF20Map& map) {
    if (map.IsMemoryOnly() || map.ReadOnly) return 1;
    if ((map.StorageFlags & 0x01) == 0 || (map.StorageFlags & 0x04) == 0) return 1;
    if (map.RecFile != nullptr) return 1;
    // A map out of date with its set writes nothing: its records may be another
    // window's objects by now.
    if (map.WriteRefusal() != 0) return 1;
    // Noted as a write into the set once the first record changes.
    std::optional<TSetWrite> write;
    FILE* f = OpenMapFile(map.FileName, "s", "r");
    if (f == nullptr) return kErrOpenRecords;
    for (int i = 0; i < map.Size(); ++i) {
        auto* plane = dynamic_cast<TPlane*>(map.At(i));
        if (plane == nullptr) continue;
        for (int k = 0; k < plane->Size(); ++k) {
            auto* obj = dynamic_cast<TVObj*>(plane->At(k));
            if (obj == nullptr || obj->Style.ChangeMark != kStyleChanged || obj->Number == 0) continue;
            TF20SObjRec rec;
            if (rec.ReadAt(f, obj->Number) < 0) continue;
            unsigned char before[TF20SObjRec::kSize], after[TF20SObjRec::kSize];
            rec.ToBytes(before);
            StyleToRecord(*obj, rec);
            rec.ToBytes(after);
            // A record that carries the style already stays untouched.
            if (std::memcmp(before, after, sizeof before) != 0) {
                if (!write) write.emplace(&map);
                // Refused at its start (another copy wrote since the check above): the
                // records stay as the files have them.
                if (write->Refused() != 0) break;
                rec.WriteAt(f, obj->Number);
            }
        }
    }
    std::fclose(f);
    return 1;
}

int TFileF20S_v6::WriteBackAttributes(TObj& node) {
    if (node.Type == kObjVectorMap || node.Type == kObjUserMap) {
        auto* map = dynamic_cast<TF20Map*>(&node);
        return map ? WriteBackMap(*map) : 1;
    }
    if (node.Type == kObjRegion) {
        auto* region = dynamic_cast<TReg*>(&node);
        if (region == nullptr) return 1;
        // Every sheet is tried; a sheet whose records do not open is reported.
        int result = 1;
        for (int i = 0; i < region->Size(); ++i) {
            auto* sheet = dynamic_cast<TF20Map*>(region->At(i));
            if (sheet == nullptr) continue;
            const int r = WriteBackMap(*sheet);
            if (r < 0 && result > 0) result = r;
        }
        return result;
    }
    return 1;
}
