// Reading a layer: the shape file header and records, the dBASE header, field
// descriptors and records. Every number is read little-endian at an absolute offset,
// and every count is checked against the bytes really in the file before it is used.

#include <QDir>
#include <QFileInfo>

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "import/shape/shp_f20s.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"

namespace {

// The file itself when it exists, else a file of the same folder whose name differs
// only in case (a layer copied from Windows may be "ROADS.SHP" beside "roads.dbf"),
// else the path unchanged.
QString FindIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return path;
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return path;
}

// The file length in a shape file header's bytes 24-27: 16-bit words, big-endian.
qint64 HeaderLength(const unsigned char* p) {
    return 2 * qint64((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

}  // namespace

shp_f20s::InputView& shp_f20s::ViewOf(QFile* f) {
    InputView& view = f == dbfFile.get() ? dbfView_ : shpView_;
    if (view.file != f) {
        view = InputView{};
        view.file = f;
        if (f != nullptr) {
            view.size = f->size();
            // Records are read at absolute offsets from the mapped bytes; a file that
            // cannot be mapped is read with a seek before every read.
            if (view.size > 0) view.data = f->map(0, view.size);
        }
    }
    return view;
}

qint64 shp_f20s::InputSize(QFile* f) {
    return f == nullptr ? 0 : ViewOf(f).size;
}

bool shp_f20s::ReadIn(QFile* f, qint64 offset, void* buf, qint64 n) {
    if (f == nullptr || offset < 0 || n < 0) return false;
    if (n == 0) return true;
    const InputView& view = ViewOf(f);
    if (offset > view.size || n > view.size - offset) return false;
    if (view.data != nullptr) {
        std::memcpy(buf, view.data + offset, std::size_t(n));
        return true;
    }
    if (!f->seek(offset)) return false;
    return f->read(static_cast<char*>(buf), n) == n;
}

int shp_f20s::OpenShapeFiles(const QString& path) {
    shpName.clear();
    shxName.clear();
    dbfName.clear();
    // The type of a layer that cannot be read is not known: never another layer's.
    shapeType = 0;
    dbfRefusal.clear();
    CloseShapeFiles();

    shpFile = std::make_unique<QFile>(path);
    if (!shpFile->open(QIODevice::ReadOnly)) {
        ErrorMessage(kOpenError, path);
        CloseShapeFiles();
        return -1;
    }
    shpName = path;

    QString shx = path;
    if (!shx.isEmpty()) shx[shx.size() - 1] = QChar('x');
    shx = FindIgnoringCase(shx);
    shxFile = std::make_unique<QFile>(shx);
    if (!shxFile->open(QIODevice::ReadOnly)) {
        ErrorMessage(kOpenError, shx);
        CloseShapeFiles();
        return -1;
    }
    shxName = shx;

    if (OpenDbfTable(path, true) != 0) {
        CloseShapeFiles();
        return -1;
    }

    unsigned char type[4];
    if (!ReadIn(shpFile.get(), 32, type, 4)) {
        ErrorMessage(kReadError, shpName);
        CloseShapeFiles();
        return -1;
    }
    shapeType = bytecodec::GetI32(type);
    return 0;
}

int shp_f20s::OpenDbfTable(const QString& shpPath, bool report) {
    dbfName.clear();
    dbfPos = 0;
    dbfDataStart = 0;
    dbfFieldCount = 0;
    dbfRecordLength_ = 0;
    dbfFields.fill(TDbfField{});
    dbfFieldNames.clear();
    dbfCodec = nullptr;
    cpgPath.clear();
    cpgName.clear();
    cpgKnown = false;
    dbfRefusal.clear();
    dbfView_ = InputView{};
    nullFlagsAt_ = -1;
    nullFlagsLength_ = 0;
    // The table closed, with its error shown when asked.
    const auto refuse = [&](int kind, const QString& file) {
        if (report) ErrorMessage(kind, file);
        dbfView_ = InputView{};
        if (dbfFile) dbfFile->close();
        dbfFile.reset();
        return -1;
    };

    QString stem = shpPath;
    stem.chop(3);
    const QString dbf = FindIgnoringCase(stem + "dbf");
    dbfFile = std::make_unique<QFile>(dbf);
    if (!dbfFile->open(QIODevice::ReadOnly)) return refuse(kOpenError, dbf);
    dbfName = dbf;

    if (!ReadIn(dbfFile.get(), dbfPos, dbfHeader, 32)) return refuse(kReadError, dbfName);
    dbfPos += 32;

    // The code page: the layer's code page file when it names one, else the language
    // driver byte; neither gives the set's own Windows-1251. A code page file that names
    // none, or cannot be read, is kept to be told: its text is read in a code page
    // guessed.
    const QString cpg = FindIgnoringCase(stem + "cpg");
    if (QFileInfo::exists(cpg)) {
        cpgPath = cpg;
        QFile cpgFile(cpg);
        QByteArray text;
        if (cpgFile.open(QIODevice::ReadOnly)) text = cpgFile.read(kMaxCpgBytes);
        dbfCodec = CodePageFromCpg(text);
        cpgKnown = dbfCodec != nullptr;
        // The name as the file has it on its first line, fit to be shown.
        for (const QChar c : QString::fromUtf8(CpgFirstLine(text)).trimmed())
            cpgName += c.isPrint() ? c : QChar('?');
    }
    if (dbfCodec == nullptr) dbfCodec = CodePageFromLdid(dbfHeader[29]);
    if (dbfCodec == nullptr) dbfCodec = CodePageFromLdid(0xC9);

    // The header, as long as its bytes 8-9 say: these 32 bytes, a 32-byte descriptor per
    // field, the byte 0x0D that ends them, then whatever its writer keeps there (Visual
    // FoxPro's 263-byte backlink, spare bytes) up to the first record. A header longer
    // than the file belongs to a file that was cut.
    const int headerLength = bytecodec::GetU16(dbfHeader + 8);
    std::vector<unsigned char> header(std::size_t(std::max(0, headerLength - 32)));
    if (!ReadIn(dbfFile.get(), dbfPos, header.data(), qint64(header.size())))
        return refuse(kReadError, dbfName);
    const auto refuseFor = [&](const QString& reason) {
        dbfRefusal = reason;
        return refuse(kReadError, dbfName);
    };
    const QString disagrees =
        tr("заголовок файла dBASE %1 не согласуется с описаниями его полей").arg(dbfName);
    // The descriptors are those in front of the 0x0D; without one inside the header there
    // is no telling where the field table ends.
    std::size_t end = 0;
    while (end < header.size() && header[end] != 0x0D) end += 32;
    if (end >= header.size()) return refuseFor(disagrees);
    const int count = int(end / 32);
    // The field table holds kMaxDbfFields descriptors; a table of more is refused whole
    // rather than read without its last fields.
    if (count > kMaxDbfFields)
        return refuseFor(tr("в файле dBASE %1 полей: %2, а читается не более %3")
                             .arg(dbfName)
                             .arg(count)
                             .arg(kMaxDbfFields));
    // Each record is the deletion flag and the fields in descriptor order, and is as long
    // as the header says (bytes 10-11); bytes behind the last field are spare. Fields that
    // do not fit it would run into the next record.
    const int recordLength = bytecodec::GetU16(dbfHeader + 10);
    int fieldBytes = 0;
    for (int i = 0; i < count; ++i) fieldBytes += header[32 * std::size_t(i) + 16];
    if (1 + fieldBytes > recordLength) return refuseFor(disagrees);
    // Visual FoxPro's tables (version byte 0x30, 0x31 with an autoincrementing field, 0x32
    // with Varchar and Varbinary fields) flag each field in descriptor byte 18; in the
    // tables of other writers the byte is reserved.
    const bool foxPro = dbfHeader[0] >= 0x30 && dbfHeader[0] <= 0x32;
    for (int i = 0; i < count; ++i) {
        std::memcpy(dbfDesc, header.data() + 32 * i, 32);
        TDbfField& field = dbfFields[std::size_t(i)];
        std::memcpy(field.name, dbfDesc, 11);
        field.name[11] = 0;
        field.type[0] = char(dbfDesc[11]);
        field.type[1] = 0;
        field.length = dbfDesc[16];
        field.decimals = dbfDesc[17];
        field.code = 0;
        field.flags = foxPro ? dbfDesc[18] : 0;
    }
    // A record's nulls are the bits of its system field "_NullFlags" (type '0'), given
    // in field order, as Visual FoxPro gives them: first one to each Varchar and
    // Varbinary field (set when its value is shorter than the field), then one to each
    // field that may hold null (set when it holds null). Without the field no value is
    // null and every Varchar is as long as its field.
    int offset = 0, bits = 0;
    for (int i = 0; i < count; ++i) {
        TDbfField& field = dbfFields[std::size_t(i)];
        if (field.type[0] == '0' && nullFlagsAt_ < 0) {
            nullFlagsAt_ = offset;
            nullFlagsLength_ = field.length;
        }
        offset += field.length;
        if (!foxPro || KindOf(field) == FieldKind::kSystem) continue;
        if (field.type[0] == 'V' || field.type[0] == 'Q') field.lengthBit = int16_t(bits++);
        if ((field.flags & 0x02) != 0) field.nullBit = int16_t(bits++);
    }
    dbfFieldCount = count;
    dbfRecordLength_ = recordLength;
    for (int i = 0; i < count; ++i) {
        const TDbfField& field = dbfFields[std::size_t(i)];
        dbfFieldNames << DecodeDbfText(field.name, int(strnlen(field.name, 11)));
    }
    // The records start where the header ends.
    dbfPos = uint32_t(headerLength);
    dbfDataStart = dbfPos;
    return 0;
}

void shp_f20s::CloseShapeFiles() {
    shpView_ = InputView{};
    dbfView_ = InputView{};
    for (std::unique_ptr<QFile>* f : {&shpFile, &shxFile, &dbfFile}) {
        if (*f) (*f)->close();
        f->reset();
    }
}

int shp_f20s::ReadShapeRecord(TShpShape& shape) {
    shape.type = 0;
    shape.parts.clear();
    shape.xy.clear();
    QFile* f = shpFile.get();
    const qint64 size = InputSize(f);

    const uint32_t recordStart = shpPos;
    unsigned char head[12];
    if (!ReadIn(f, qint64(recordStart), head, 12)) {
        ErrorMessage(kReadError, shpName);
        return -1;
    }
    shape.type = bytecodec::GetI32(head + 8);
    shpPos = recordStart + 12;

    if (shape.type == 1) {
        unsigned char point[16];
        if (!ReadIn(f, shpPos, point, 16)) {
            ErrorMessage(kReadError, shpName);
            return -1;
        }
        shape.xy = {bytecodec::GetF64(point), bytecodec::GetF64(point + 8)};
        shape.parts = {0, 1};
        shpPos += 16;
        return 0;
    }
    if (shape.type == 3 || shape.type == 5) {
        // Box (skipped), NumParts and NumPoints, then part starts and points in one read.
        unsigned char fixed[40];
        if (!ReadIn(f, shpPos, fixed, 40)) {
            ErrorMessage(kReadError, shpName);
            return -1;
        }
        const int32_t numParts = bytecodec::GetI32(fixed + 32);
        const int32_t numPoints = bytecodec::GetI32(fixed + 36);
        const qint64 bytes = 4 * qint64(numParts) + 16 * qint64(numPoints);
        const qint64 at = qint64(shpPos) + 40;
        if (numParts < 0 || numPoints < 0 || bytes > size - at) {
            ErrorMessage(kReadError, shpName);
            return -1;
        }
        // A record of more parts than the converter takes is whole in the file: it is
        // stepped over, not a damaged file.
        if (numParts > kMaxParts) {
            shpPos = uint32_t(at + bytes);
            return kTooManyParts;
        }
        std::vector<unsigned char> block(static_cast<std::size_t>(bytes));
        if (!ReadIn(f, at, block.data(), bytes)) {
            ErrorMessage(kReadError, shpName);
            return -1;
        }
        shape.parts.resize(std::size_t(numParts) + 1);
        for (int k = 0; k < numParts; ++k) {
            const int32_t start = bytecodec::GetI32(block.data() + 4 * k);
            // Parts follow each other from point 0: starts never decrease and never
            // pass NumPoints.
            const int32_t previous = k == 0 ? 0 : shape.parts[std::size_t(k) - 1];
            if (start < previous || start > numPoints) {
                ErrorMessage(kReadError, shpName);
                shape.parts.clear();
                return -1;
            }
            shape.parts[std::size_t(k)] = k == 0 ? 0 : start;
        }
        shape.parts[std::size_t(numParts)] = numPoints;
        shape.xy.resize(std::size_t(numPoints) * 2);
        const unsigned char* p = block.data() + 4 * qint64(numParts);
        for (std::size_t i = 0; i < shape.xy.size(); ++i) shape.xy[i] = bytecodec::GetF64(p + 8 * i);
        shpPos = uint32_t(at + bytes);
        return 0;
    }
    // Any other type converts nothing; a Null shape holds only its type. Other types
    // are stepped over by the record's own content length (16-bit words, big-endian)
    // when it is sane, so that the records behind them stay readable.
    if (shape.type != 0) {
        const qint64 content = HeaderLength(head + 4);
        const qint64 end = qint64(recordStart) + 8 + content;
        if (content >= 4 && end <= size) shpPos = uint32_t(end);
    }
    return 0;
}

qint64 shp_f20s::AnnouncedLength() {
    unsigned char head[4];
    if (!ReadIn(shpFile.get(), 24, head, 4)) return -1;
    return HeaderLength(head);
}

qint64 shp_f20s::AnnouncedLength(const QString& shpPath) {
    QFile f(shpPath);
    unsigned char head[4];
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24) || f.read(reinterpret_cast<char*>(head), 4) != 4)
        return -1;
    return HeaderLength(head);
}

bool shp_f20s::RecordCutOff(qint64 at, qint64 announced) {
    const qint64 size = InputSize(shpFile.get());
    if (announced <= size) return false;
    // The record's header: its number and its content length in 16-bit words.
    unsigned char head[8];
    if (!ReadIn(shpFile.get(), at, head, 8)) return true;
    return at + 8 + HeaderLength(head + 4) > size;
}

int shp_f20s::DbfFieldBytes() const {
    int length = 0;
    for (int i = 0; i < dbfFieldCount; ++i) length += dbfFields[std::size_t(i)].length;
    return length;
}

qint64 shp_f20s::DbfRecordValues(qint64 index) const {
    return qint64(dbfDataStart) + 1 + index * dbfRecordLength_;
}

bool shp_f20s::DbfRecordMisread(qint64 valuesAt) {
    QFile* f = dbfFile.get();
    char flag = 0;
    if (f == nullptr || !ReadIn(f, valuesAt - 1, &flag, 1)) return false;
    if (flag != ' ' && flag != '*') return true;
    const qint64 from = valuesAt + DbfFieldBytes();
    const qint64 spare = valuesAt - 1 + dbfRecordLength_ - from;
    if (spare <= 0) return false;
    const InputView& view = ViewOf(f);
    if (from > view.size || spare > view.size - from) return false;
    std::vector<char> bytes(static_cast<std::size_t>(spare));
    if (!ReadIn(f, from, bytes.data(), spare)) return false;
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != ' '; });
}

bool shp_f20s::DbfRecordDeleted(qint64 index) {
    char flag = 0;
    return dbfFile && index >= 0 && ReadIn(dbfFile.get(), DbfRecordValues(index) - 1, &flag, 1) &&
           flag == '*';
}

bool shp_f20s::DbfRecordHasValues(qint64 index) {
    QFile* f = dbfFile.get();
    if (f == nullptr || index < 0) return false;
    const qint64 valuesAt = DbfRecordValues(index);
    if (valuesAt > InputSize(f) - DbfFieldBytes() || valuesAt > qint64(UINT32_MAX)) return false;
    dbfPos = uint32_t(valuesAt);
    QStringList values;
    if (ReadDbfRecord(values) != 0) return false;
    for (int i = 0; i < dbfFieldCount && i < values.size(); ++i)
        if (KindOf(dbfFields[std::size_t(i)]) != FieldKind::kSystem && !values[i].isEmpty()) return true;
    return false;
}

int shp_f20s::ReadDbfRecord(QStringList& values) {
    values.clear();
    // The fields' bytes; the spare bytes behind them, when the record has any, are not read.
    const int bytes = DbfFieldBytes();
    // The record's bytes where the file is mapped, else a copy.
    const char* record = nullptr;
    const InputView& view = ViewOf(dbfFile.get());
    if (view.data != nullptr && bytes >= 0 && dbfPos <= view.size && bytes <= view.size - qint64(dbfPos)) {
        record = reinterpret_cast<const char*>(view.data) + dbfPos;
    } else {
        dbfRecord_.assign(std::size_t(std::max(0, bytes)) + 1, 0);
        if (!ReadIn(dbfFile.get(), dbfPos, dbfRecord_.data(), bytes)) {
            ErrorMessage(kReadError, dbfName);
            return -1;
        }
        record = dbfRecord_.data();
    }
    // Each value ends at its first zero byte and is simplified. The blanks around it
    // (ASCII white space, the same in Windows-1251) go before it is decoded, which
    // simplifying would drop anyway; most of a padded field never gets decoded.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // A bit of the record's "_NullFlags" field (none when the table has no such field or
    // the field is too short for the bit).
    const auto flagged = [&](int bit) {
        if (bit < 0 || nullFlagsAt_ < 0 || bit / 8 >= nullFlagsLength_) return false;
        return ((static_cast<unsigned char>(record[nullFlagsAt_ + bit / 8]) >> (bit % 8)) & 1) != 0;
    };
    int at = 0;
    for (int i = 0; i < dbfFieldCount; ++i) {
        const TDbfField& field = dbfFields[std::size_t(i)];
        const int length = field.length;
        const char* value = record + at;
        // Binary values are numbers in their bytes, never text. A field not read (a memo's
        // block number, a binary kind in a length not its own: UnreadFieldsLine names it),
        // a system field, and a null hold no value, whatever their bytes.
        const FieldKind kind = KindOf(field);
        if (kind != FieldKind::kText || flagged(field.nullBit)) {
            values << (kind == FieldKind::kBinary && !flagged(field.nullBit) ? BinaryValue(field.type[0], value)
                                                                            : QString());
            at += length;
            continue;
        }
        // A Varchar shorter than its field keeps its length in the field's last byte.
        int available = std::max(0, length);
        if (flagged(field.lengthBit) && length > 0)
            available = std::min(int(static_cast<unsigned char>(value[length - 1])), length - 1);
        const void* zero = available > 0 ? std::memchr(value, '\0', std::size_t(available)) : nullptr;
        int n = zero != nullptr ? int(static_cast<const char*>(zero) - value) : available;
        int from = 0;
        while (from < n && blank(value[from])) ++from;
        // The padding of a field is blanks: eight at a time, then the rest.
        while (n - from >= 8 && std::memcmp(value + n - 8, "        ", 8) == 0) n -= 8;
        while (n > from && blank(value[n - 1])) --n;
        // A number of '*' is dBASE's empty (or overflowed) number, and a date of zeros
        // the empty date GDAL and others write: GDAL reads both as null.
        const char type = field.type[0];
        if ((type == 'N' || type == 'F') && from < n && value[from] == '*') n = from;
        if (type == 'D' && std::all_of(value + from, value + n, [](char c) { return c == '0'; })) n = from;
        values << DecodeDbfText(value + from, n - from).simplified();
        at += length;
    }
    dbfPos += uint32_t(dbfRecordLength_);
    return 0;
}

shp_f20s::FieldKind shp_f20s::KindOf(const TDbfField& field) {
    // Visual FoxPro's "_NullFlags" (type '0') and any field it flags a system field.
    if (field.type[0] == '0' || (field.flags & 0x01) != 0) return FieldKind::kSystem;
    // Visual FoxPro's integer (I), currency (Y), double (B) and date-time (T) hold their
    // values in 4 or 8 bytes. dBASE's own B, in ten digits, is the block number of a
    // binary memo, as M (dBASE and Visual FoxPro), G and P are of theirs, and W of a
    // blob: the memo file is not read, and the number is no value of the record.
    switch (field.type[0]) {
        case 'C':
        case 'V':
        case 'N':
        case 'F':
        case 'D':
        case 'L':
            return FieldKind::kText;
        case 'I':
            return field.length == 4 ? FieldKind::kBinary : FieldKind::kUnread;
        case 'Y':
        case 'T':
        case 'B':
            return field.length == 8 ? FieldKind::kBinary : FieldKind::kUnread;
        default:
            return FieldKind::kUnread;
    }
}

QString shp_f20s::BinaryValue(char type, const char* bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    switch (type) {
        case 'I':
            return QString::number(bytecodec::GetI32(p));
        case 'Y': {
            // Ten-thousandths in a signed 64-bit number: written exactly, without the
            // zeros behind the last significant decimal.
            const uint64_t u = bytecodec::GetU64(p);
            const bool negative = (u >> 63) != 0;
            const uint64_t magnitude = negative ? ~u + 1 : u;
            QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000);
            QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
            while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
            if (!fraction.isEmpty()) text += QLatin1Char('.') + fraction;
            return text;
        }
        case 'B': {
            const double v = bytecodec::GetF64(p);
            return std::isfinite(v) ? QString::number(v, 'g', QLocale::FloatingPointShortest) : QString();
        }
        case 'T': {
            // The Julian day and the milliseconds since midnight; day 0 is the empty
            // date-time. The value is kept to the second, as Visual FoxPro shows it, and
            // written as dates are ("yyyyMMdd"), then the time.
            const int32_t day = bytecodec::GetI32(p);
            const int32_t ms = bytecodec::GetI32(p + 4);
            if (day <= 0 || ms < 0 || ms >= 24 * 3600 * 1000) return {};
            const int seconds = (ms + 500) / 1000;  // 86400 rounds to the next day
            const QDate date = QDate::fromJulianDay(day).addDays(seconds / 86400);
            if (!date.isValid()) return {};
            const QTime time = QTime::fromMSecsSinceStartOfDay(seconds % 86400 * 1000);
            return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
                   time.toString(QStringLiteral("hh:mm:ss"));
        }
        default:
            return {};
    }
}
