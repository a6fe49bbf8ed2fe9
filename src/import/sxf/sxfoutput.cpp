// The F20S records the SXF converter writes: the fixed bytes and class digit of every
// object record, the plane bits of the header, one object with its metric and
// semantics, the header record and the two passport records.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"

namespace {

const QString kWriteError = QStringLiteral("Прерван процесс конвертирования: Ошибка записи выходного файла!");

// Copies a text up to its zero byte or `width` characters, the rest of the field zero.
void PutText(unsigned char* out, size_t width, const std::string& text) {
    // A text as long as the field fills it with no closing zero, so readers must go by the width.
    std::memset(out, 0, width);
    std::memcpy(out, text.data(), std::min(width, text.size()));
}

// A fixed-width text up to its first zero byte.
template <size_t N>
std::string UntilZero(const FixedField<N>& f) {
    size_t n = 0;
    while (n < N && f[n] != '\0') ++n;
    return std::string(f.data(), n);
}

// The upper bound is excluded here but included in Within; the ranges in SetClassDigit depend on
// that difference.
bool Between(uint32_t code, uint32_t from, uint32_t to) {
    return code >= from && code < to;
}
bool Within(uint32_t code, uint32_t from, uint32_t to) {
    return code >= from && code <= to;
}

// Decides the class digit for kinds '3' and 'W', which SetClassDigit answers in opposite ways.
bool GroupG(uint32_t c) {
    return Between(c, 22210000, 22230000) || c == 22241000 || c == 22250000 ||
           Between(c, 22420000, 22430000) || Between(c, 31100000, 31200000) ||
           Between(c, 31210000, 31250000) || Between(c, 31400000, 31500000) || c == 51111000 ||
           c == 62360000 || c == 71111112 || c == 71314000;
}

// 255 is written as '0', like code 0; codes 0 to 9 give their decimal digit.
char EllipsoidDigit(uint8_t code) {
    return code == 255 ? '0' : char('0' + code);
}

// The F20S projection code of an SXF projection.
void ProjectionCode(uint8_t projection, unsigned char out[2]) {
    // The two bytes carry no closing zero. An unlisted projection gives '0' and a zero byte, which
    // keeps it distinct from the "00" of 255.
    const char* text = nullptr;
    switch (projection) {
        case 1:
            text = "01";
            break;
        case 2:
        case 22:
            text = "10";
            break;
        case 8:
        case 36:
            text = "02";
            break;
        case 11:
        case 29:
            text = "08";
            break;
        case 17:
            text = "15";
            break;
        case 255:
            text = "00";
            break;
        default:
            out[0] = '0';
            out[1] = 0;
            return;
    }
    out[0] = static_cast<unsigned char>(text[0]);
    out[1] = static_cast<unsigned char>(text[1]);
}

}  // namespace

// Returns false on failure and leaves the abort to the caller. File and error text are noted when
// a seek or write fails, but not for a null or closed file.
bool QKonvSXF_F20M::WriteOutput(QFile* f, qint64 pos, const void* data, qint64 n) {
    if (!f || !f->isOpen()) return false;
    // The files are written front to back: a write where the last one ended needs no
    // seek, and the file's buffer gathers them into few system calls.
    if ((f->pos() == pos || f->seek(pos)) && f->write(static_cast<const char*>(data), n) == n) return true;
    NoteFailure(FinalNameOf(f), f->errorString());
    return false;
}

// The array order is the index order of outputs: CommitOutputs commits 0 to 3 as the data files
// and adds 4, the protocol, separately.
QString QKonvSXF_F20M::FinalNameOf(const QFile* f) const {
    const QFile* files[] = {fileS.get(), fileH.get(), fileM.get(), fileP.get(), fileProtocol.get()};
    for (int i = 0; i < 5; ++i)
        if (f != nullptr && f == files[i] && outputs.IsActive()) return outputs.Final(i);
    return f != nullptr ? f->fileName() : QString();
}

int QKonvSXF_F20M::CommitOutputs() {
    // Every buffered byte is written before anything is put in place: a full disk
    // shows here at the latest.
    for (std::unique_ptr<QFile>* f : {&fileS, &fileH, &fileM, &fileP}) {
        if (!*f || !(*f)->isOpen()) continue;
        if (!FlushFile(f->get())) {
            NoteFailure(FinalNameOf(f->get()), (*f)->errorString());
            // A message set earlier is kept, since it names the first cause.
            if (failureMessage.isEmpty()) failureMessage = kWriteError;
            return -3;
        }
        (*f)->close();
    }
    // Without an active output set, flushing and closing is all there is to do.
    if (!outputs.IsActive()) return 0;
    // A protocol that could not be written whole is left out; the set itself is whole.
    const bool protocolWhole = CloseProtocol();
    std::vector<int> which = {0, 1, 2, 3};
    if (protocolWhole) which.push_back(4);
    // The data files go in as one set; a failure here gives -3 just as a failed flush does.
    if (!outputs.Commit(which)) {
        NoteFailure(outputs.ErrorFile(), outputs.ErrorText());
        if (failureMessage.isEmpty()) failureMessage = kWriteError;
        return -3;
    }
    return 0;
}

// LinkStatus is the character '0' while the other fields are binary zeros. WriteObject later
// replaces AuxCode according to the kind.
void QKonvSXF_F20M::ClearRecordLinks() {
    recOut.LinkStatus = '0';
    recOut.LinkFlags = 0;
    recOut.ShadeIndex = 0;
    recOut.TextStyle = 0;
    recOut.LinkNumber = 0;
    recOut.Extra = 0;
    recOut.Order = 0;
    recOut.AuxCode = 0;
}

// Has to run after the metric conversion, whose end points and closed mark it reads, and before
// SetClassDigit, which starts from the digit set here in Pad13[0].
void QKonvSXF_F20M::SetRecordDefaults() {
    const bool frame = codeF20S == QLatin1String("14000000");
    recOut.SecondCode = 0;
    if (frame) recOut.Kind = '2';
    recOut.Pad13[0] = frame ? '2' : '0';
    // Read after the frame's kind has been forced to '2', so that the closed test sees the final
    // kind.
    const char kind = recOut.Kind;
    const bool endsEqual =
        recOut.FirstPoint[0] == recOut.LastPoint[0] && recOut.FirstPoint[1] == recOut.LastPoint[1];
    // Byte 14 holds the value 1 when the metric conversion found the contour closed.
    const bool closed = frame || (recHead.Flags1 & 0x0100) != 0 || recOut.Pad13[1] == 1 || kind == '3' ||
                        (kind == '2' && endsEqual);
    // From here on the byte holds a character, no longer the value 1 that the metric conversion
    // may have left.
    recOut.Pad13[1] = closed ? '1' : '0';
    // The frame would touch itself everywhere, so its contact bits are cleared.
    if (frame) recOut.Pad13[2] = 0;
    recOut.Pad17 = {'0', '3', '0'};
    ClearRecordLinks();
    recOut.SignNumber = frame ? 1 : 0;
    recOut.LibraryKind = 0;
    recOut.MinDetail = 0;
    recOut.PenWidth = 0;
    recOut.FontCode = 0;
    recOut.StyleFlags = 0;
}

// Refines the digit by kind and code. Within a kind the tests run in sequence and a later match
// overrides an earlier one: for kind '2', code 22211100 first gets '3' from its range and then '4'
// from the exact test, so the order of the tests matters.
void QKonvSXF_F20M::SetClassDigit() {
    const uint32_t c = recOut.Code;
    char d = recOut.Pad13[0];
    switch (recOut.Kind) {
        case 'U':
            if (Between(c, 31520000, 31530000)) d = '3';
            if (c == 51111000 || c == 62332000) d = '2';
            if (c == 32210000 || c == 42200000 || Between(c, 44000000, 45000000) || c == 51121100 ||
                c == 51140000 || c == 51210000 || Between(c, 51450000, 51470000) || c == 51500000 ||
                Between(c, 52000000, 54000000) || c == 61950000 || c == 61981000 || c == 62110000 ||
                c == 62120000 || c == 62132000 || c == 62135000 || Between(c, 62140000, 62150000) ||
                Within(c, 62210000, 62230000))
                d = '1';
            break;
        case '2':
            if (Between(c, 22110000, 22130000) || c == 22261000 || c == 22660000 || c == 32331000 ||
                c == 45280000 || c == 61211000 || c == 62319400 || c == 71611000 || c == 76100000 ||
                c == 81110000 || c == 81111000 || c == 81140000 || c == 81200000)
                d = '1';
            if (c == 14000000 || c == 22151000 || c == 22412100 || c == 22431100 || c == 22621000) d = '2';
            if (c == 22160000 || Between(c, 22211000, 22213000) || Between(c, 31410000, 31430000) ||
                Between(c, 31520000, 31530000) || c == 32120000 || c == 32122000 || c == 51340000 ||
                Between(c, 61910000, 61920000) || c == 62391300 || c == 72130000)
                d = '3';
            if (Within(c, 21100000, 21400000) || Between(c, 22150000, 22160000) || c == 22211100 ||
                c == 22212100 || c == 22222100 || c == 22412000 || c == 22631000 || c == 22650000 ||
                Between(c, 31100000, 31300000) || c == 31310000 || c == 31700000 ||
                Between(c, 32110000, 32120000) || Between(c, 32130000, 32160000) ||
                Between(c, 35000000, 36000000) || Between(c, 51110000, 51120000) || c == 62333000 ||
                c == 62351000 || c == 62380000)
                d = '4';
            break;
        case '3':
            // The same group gives opposite digits for the two kinds: 22241000 yields '2' for kind
            // '3' and '1' for kind 'W'.
            d = GroupG(c) ? '2' : '1';
            break;
        case 'W':
            d = GroupG(c) ? '1' : '2';
            break;
        // Other kinds keep the digit they came with.
        default:
            break;
    }
    recOut.Pad13[0] = d;
}

// Gathers in headOut one bit per leading code digit '1' to '8': "51121100" sets bit 4, that is
// 0x0010. Bits add up over the objects and WriteHeader copies them, so the header has to be
// written after the last object.
void QKonvSXF_F20M::MarkPlaneDigit() {
    if (codeF20S.isEmpty()) return;
    const QChar first = codeF20S.at(0);
    if (first < QLatin1Char('1') || first > QLatin1Char('8')) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(headOut.Reserved54.data());
    uint16_t flags = bytecodec::GetU16(p);
    flags = uint16_t(flags | (1u << (first.unicode() - '1')));
    bytecodec::PutU16(reinterpret_cast<unsigned char*>(headOut.Reserved54.data()), flags);
}

void QKonvSXF_F20M::NormalizeSemantics(std::string& text) {
    // The blanks are spelled out because isspace is undefined for negative values, which
    // Windows-1251 letters give where char is signed.
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    std::string out;
    out.reserve(text.size());
    bool pending = false;
    for (char c : text) {
        if (blank(c)) {
            // A blank run is only remembered and written as one space before the next character,
            // so leading and trailing blanks disappear: "  9:A  B / " becomes "9:A B /".
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out += c;
    }
    text.swap(out);
}

// Writes semantics, metric and record for the object in recOut, semOut and points. The sizes
// written so far, sizeHOut and sizeMOut, serve as the offsets of the new data. Returns 0, or -3
// after aborting.
int QKonvSXF_F20M::WriteObject() {
    const int number = recOut.Number;
    // An object outside the sheet stores number 0, but its place in the file still follows from
    // the real number, which is restored on both ways out.
    if (objOutsideSheet) recOut.Number = 0;

    int padded = 0;
    if (lenSemOut != 0) {
        semOut.resize(std::min(semOut.size(), size_t(std::max(0, lenSemOut))));
        NormalizeSemantics(semOut);
        while (semOut.size() % 4 != 0) semOut += ' ';
        // The length is a multiple of 4: the 7 characters "9:A B /" take 8. Text of nothing but
        // blanks ends up empty and is stored as no semantics.
        padded = int(semOut.size());
        lenSemOut = padded;
    }
    if (padded != 0) {
        recOut.SemOffset = uint32_t(sizeHOut);
        recOut.SemLength = uint32_t(padded);
    } else {
        recOut.SemOffset = 0;
        recOut.SemLength = 0;
    }

    std::vector<unsigned char> metric;
    if (lenMOut != 0) {
        // lenMOut counts bytes, so 4 points give 64 bytes and 8 values. A length that is no
        // multiple of 8 or exceeds points aborts before anything is written.
        const size_t values = size_t(std::max(0, lenMOut)) / 8;
        if (values > points.size() || lenMOut % 8 != 0) {
            recOut.Number = number;
            AbortConversion(kWriteError);
            return -3;
        }
        metric.resize(values * 8);
        for (size_t i = 0; i < values; ++i) bytecodec::PutF64(metric.data() + 8 * i, points[i]);
        recOut.MetricOffset = uint32_t(sizeMOut);
        recOut.MetricLength = uint32_t(lenMOut);
    } else {
        recOut.MetricOffset = 0;
        recOut.MetricLength = 0;
    }

    switch (recOut.Kind) {
        case '4':
        case '5':
        case '6':
            recOut.AuxCode = 'A';
            break;
        case 'U':
            recOut.AuxCode = '1';
            break;
        default:
            recOut.AuxCode = uint8_t(recOut.Kind);
            break;
    }

    unsigned char record[TF20SObjRec::kSize];
    recOut.ToBytes(record);
    // The record goes last, and the chain stops at the first failure, so no record is written for
    // data that did not reach its file.
    const bool ok =
        (padded == 0 || WriteOutput(fileH.get(), sizeHOut, semOut.data(), padded)) &&
        (metric.empty() || WriteOutput(fileM.get(), sizeMOut, metric.data(), qint64(metric.size()))) &&
        WriteOutput(fileS.get(), qint64(number) * TF20SObjRec::kSize, record, TF20SObjRec::kSize);
    recOut.Number = number;
    if (!ok) {
        AbortConversion(kWriteError);
        return -3;
    }
    // Advanced only after success, since the next object takes its offsets from here.
    sizeHOut += padded;
    sizeMOut += lenMOut;
    // The mark holds for a single record; left standing, it would give number 0 to a parameter
    // object written next.
    objOutsideSheet = 0;
    return 0;
}

int QKonvSXF_F20M::WriteHeader() {
    unsigned char h[TF20SHeader::kSize] = {};
    const std::string sheet(sheetCode.data(), ::strnlen(sheetCode.data(), sheetCode.size()));
    // The sheet code takes precedence; the passport's nomenclature fills in when it is empty.
    PutText(h, 16, sheet.empty() ? pasport.NomenclatureText() : sheet);
    const QByteArray path = pathOut.toLocal8Bit();
    // Takes the last two bytes of the output path; a shorter path leaves zeros.
    if (path.size() >= 2) {
        h[16] = static_cast<unsigned char>(path[path.size() - 2]);
        h[17] = static_cast<unsigned char>(path[path.size() - 1]);
    }
    std::memcpy(h + 18, "F20S", 4);
    PutText(h + 22, 8, UntilZero(pasport.CreationDate));
    std::memcpy(h + 30, "06", 2);
    bytecodec::PutI32(h + 32, pasport.Scale);
    // The number of the last record written serves as the object count, so the header must follow
    // the last WriteObject.
    const int last = recOut.Number;
    bytecodec::PutI32(h + 36, last);
    // Place 0 belongs to the header, hence the extra one: 3 objects occupy 4 record sizes.
    bytecodec::PutI32(h + 40, (last + 1) * TF20SObjRec::kSize);
    bytecodec::PutI32(h + 44, sizeMOut);
    bytecodec::PutI32(h + 48, sizeHOut);
    h[52] = 3;
    h[53] = '3';
    // The plane bits must be copied before FromBytes below replaces headOut with the new bytes.
    std::memcpy(h + 54, headOut.Reserved54.data(), 2);
    h[56] = 3;
    h[57] = '3';
    h[58] = '1';
    h[59] = '1';
    bytecodec::PutF32(h + 60, 1.0f);
    bytecodec::PutI32(h + 64, last);
    h[70] = '0';
    h[71] = static_cast<unsigned char>(EllipsoidDigit(pasport.Ellipsoid));
    ProjectionCode(pasport.Projection, h + 72);
    h[74] = '1';
    bytecodec::PutF64(h + 80, axialMeridian);
    // WritePasport takes its header bytes from headOut, so this has to be done before it runs.
    headOut.FromBytes(h);
    if (!WriteOutput(fileS.get(), 0, h, TF20SHeader::kSize)) {
        AbortConversion(kWriteError);
        return -3;
    }
    return 0;
}

// Writes two records with largely the same values at different places. WriteHeader must have run,
// because the sheet text, the projection code and several single bytes are copied from headOut.
int QKonvSXF_F20M::WritePasport() {
    unsigned char header[TF20SHeader::kSize];
    headOut.ToBytes(header);
    const std::string date = UntilZero(pasport.CreationDate);
    char scaleText[16];
    // Zeros fill the text up to eight characters, 50000 becoming "00050000"; the resize keeps the
    // eight-byte copies below within the string.
    std::snprintf(scaleText, sizeof scaleText, "%08d", pasport.Scale);
    std::string scale8(scaleText);
    scale8.resize(8);

    char mapType[2] = {'0', '0'};
    const std::string nomenclature = pasport.NomenclatureText();
    switch (pasport.MapKind) {
        case 1:
        case 4:
            mapType[1] = '2';
            break;
        case 5:
            mapType[1] = '1';
            break;
        case 2:
            // The first digit of the nomenclature picks the type: '3' gives "05". Without a digit
            // from 1 to 8 the type stays "00".
            if (!nomenclature.empty() && nomenclature[0] >= '1' && nomenclature[0] <= '8') {
                static const char* const kTypes[] = {"03", "04", "05", "06", "07", "08", "09", "10"};
                std::memcpy(mapType, kTypes[nomenclature[0] - '1'], 2);
            }
            break;
        default:
            break;
    }
    const char heightSystem = pasport.HeightSystem == 255 ? '0' : char('0' + pasport.HeightSystem);
    const int16_t coordSystem = pasport.CoordSystem == 255 ? 0 : int16_t(pasport.CoordSystem);
    char frameKind = char('0' + pasport.FrameKind);
    if (pasport.FrameKind == 255) frameKind = '0';
    // Kinds 2 and 3 change places. Both tests read the passport value, not frameKind, so the
    // second does not undo the first.
    if (pasport.FrameKind == 2) frameKind = '3';
    if (pasport.FrameKind == 3) frameKind = '2';
    char source = '0';
    if (pasport.Source252 == 2 || pasport.Source252 == 3) source = '1';
    if (pasport.Source252 == 1) source = '2';
    const char heightUnit = pasport.HeightUnit == 0 ? '1' : '0';
    char relief[32];
    // Values that are not finite become 0, and the limits keep the cast to long long defined. 7.6
    // is rounded to 8 and printed as "0008", of which four characters are copied.
    const double rounded = std::isfinite(pasport.ReliefHeight) ? std::round(pasport.ReliefHeight) : 0.0;
    std::snprintf(relief, sizeof relief, "%04lld",
                  static_cast<long long>(std::max(-1e15, std::min(1e15, rounded))));
    const std::string title = pasport.SheetNameText();

    unsigned char r1[TF20SPassportRec::kSize] = {};
    PutText(r1, 8, date);
    std::memcpy(r1 + 8, "11", 2);
    std::memcpy(r1 + 10, header, 16);
    std::memcpy(r1 + 26, scale8.data(), 8);
    std::memcpy(r1 + 34, "01", 2);
    bytecodec::PutI16(r1 + 36, 112);
    r1[38] = '0';
    r1[39] = static_cast<unsigned char>(EllipsoidDigit(pasport.Ellipsoid));
    std::memcpy(r1 + 40, mapType, 2);
    std::memcpy(r1 + 42, header + 72, 2);
    r1[44] = '0';
    r1[45] = static_cast<unsigned char>(heightSystem);
    bytecodec::PutI16(r1 + 46, coordSystem);
    r1[48] = '0';
    r1[49] = static_cast<unsigned char>(frameKind);
    r1[50] = '0';
    r1[51] = static_cast<unsigned char>(source);
    PutText(r1 + 52, 4, UntilZero(pasport.SurveyDate));
    std::memcpy(r1 + 56, "01", 2);
    r1[58] = '1';
    r1[59] = static_cast<unsigned char>(heightUnit);
    std::memcpy(r1 + 60, relief, 4);
    bytecodec::PutI32(r1 + 64, 2);
    std::memcpy(r1 + 68, "F20S", 4);
    std::memcpy(r1 + 72, "06", 2);
    r1[74] = '0';
    r1[75] = 1;
    PutText(r1 + 80, 40, title);

    unsigned char r2[TF20SPassportRec::kSize] = {};
    // The second record copies many fields from the first, so r1 has to be complete by now; its
    // frame pair at 48, for example, moves to 46.
    std::memcpy(r2, r1, 8);
    std::memcpy(r2 + 8, header, 16);
    std::memcpy(r2 + 24, scale8.data(), 8);
    std::memcpy(r2 + 32, "01", 2);
    bytecodec::PutI16(r2 + 34, 112);
    std::memcpy(r2 + 36, r1 + 38, 2);
    std::memcpy(r2 + 38, mapType, 2);
    std::memcpy(r2 + 40, r1 + 44, 2);
    bytecodec::PutI16(r2 + 42, coordSystem);
    std::memcpy(r2 + 44, header + 72, 2);
    std::memcpy(r2 + 46, r1 + 48, 2);
    r2[52] = header[52];
    r2[53] = header[53];
    // Bytes 57 and 58 of the header close up behind 52 and 53 here; 54 to 56 are not carried over.
    r2[54] = header[57];
    r2[55] = header[58];
    std::memcpy(r2 + 56, "01", 2);
    r2[58] = '1';
    r2[59] = static_cast<unsigned char>(heightUnit);
    std::memcpy(r2 + 60, relief, 4);
    std::memcpy(r2 + 64, "F20S", 4);
    std::memcpy(r2 + 68, "06", 2);
    r2[70] = '0';
    r2[71] = 1;
    std::memcpy(r2 + 72, scale8.data(), 8);
    PutText(r2 + 80, 40, title);

    // pasportOut keeps the first record only; the second exists just in the file.
    pasportOut.FromBytes(r1);
    if (!WriteOutput(fileP.get(), 0, r1, TF20SPassportRec::kSize) ||
        !WriteOutput(fileP.get(), TF20SPassportRec::kSize, r2, TF20SPassportRec::kSize)) {
        AbortConversion(kWriteError);
        return -3;
    }
    return 0;
}
