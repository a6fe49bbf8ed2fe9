// The SXF head and passport: the edition of a file (4.0 or 3.0), the passport and
// descriptor read into their 4.0 layout, the format constants of an edition, and the
// comparison of the passport's mathematical basis with the map type it declares.

#include <cstdlib>
#include <cstring>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/bytecodec.h"
#include "model/tuserprompter.h"

namespace {

// The kAbort and kReadError texts go to AbortConversion; the Box texts hold the same message
// broken into lines for ShowWarning.
const QString kAbort = QStringLiteral("Прерван процесс конвертирования: ");
const QString kReadError = QStringLiteral("Прерван процесс конвертирования: Ошибка чтения исходного файла!");
const QString kBox40 = QStringLiteral("   Нарушена структура файла\n (несоответствие формату SXF 4.0)!");
const QString kAbort40 = QStringLiteral(
    "Прерван процесс конвертирования: Нарушена структура файла (несоответствие формату SXF 4.0)!");
const QString kBox30 = QStringLiteral("   Нарушена структура файла\n (несоответствие формату SXF 3.0)!");
const QString kAbort30 = QStringLiteral(
    "Прерван процесс конвертирования: Нарушена структура файла (несоответствие формату SXF 3.0)!");
const QString kNotProcessedBox = QStringLiteral(" Данные файла SXF\n не подлежат обработке!");
const QString kNotProcessed =
    QStringLiteral("Прерван процесс конвертирования: Данные файла SXF не подлежат обработке!");

// Text bytes of a slot up to its first zero byte.
std::string SlotText(const unsigned char* p, size_t width) {
    // The width bounds the scan, so a slot filled to its last byte needs no zero: 24 characters in
    // a 24-byte slot all come back.
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A date of 8 characters into a 12-byte field: the characters, then zero bytes.
void PutDate(FixedField<12>& field, const unsigned char* p) {
    // SetFixed first lays out the whole field with a placeholder of eight zeros, then the copy
    // replaces just those eight characters. The source needs 8 readable bytes and is not searched
    // for a terminator.
    SetFixed(field, "00000000", '\0');
    std::memcpy(field.data(), p, 8);
}

// Projections whose real coordinates the converter can place on a sheet.
bool SupportedProjection(int p) {
    // 255 is not in the list, so CheckPasport has to replace an undeclared projection before it
    // asks here.
    switch (p) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 11:
        case 17:
        case 22:
        case 29:
        case 30:
        case 36:
            return true;
        default:
            return false;
    }
}

}  // namespace

// With no parentWindow the box is dropped; the failure still reaches the caller through the return
// code and the text given to AbortConversion.
void QKonvSXF_F20M::ShowWarning(const QString& title, const QString& text) {
    if (parentWindow) parentWindow->Message(TUserPrompter::Icon::Warning, title, text);
}

// Returns 4 or 3, the value SetFormatConstants and ReadPasport take, or a negative code after
// AbortConversion: -2 for a failed read, -10 for a head that fits no accepted edition. The
// passport length picks the layout first, and only then is the edition compared, because the two
// layouts test that word differently.
int QKonvSXF_F20M::CheckHead() {
    unsigned char head[12];
    if (!ReadSource(0, head, 12)) {
        AbortConversion(kReadError);
        return -2;
    }
    const uint32_t ident = bytecodec::GetU32(head);
    const int32_t length = bytecodec::GetI32(head + 4);
    const uint32_t edition = bytecodec::GetU32(head + 8);
    if (ident != kSxfFileIdent) {
        ShowWarning(QStringLiteral("Ошибка!"),
                    QStringLiteral("   Нарушена структура файла\n (неверен идентификатор файла)!"));
        AbortConversion(kAbort + QStringLiteral("Нарушена структура файла (неверен идентификатор файла!)"));
        return -10;
    }
    if (length == 400) {
        if (int32_t(edition) == kSxfEdition40) return 4;
        ShowWarning(QStringLiteral("Ошибка!"), kBox40);
        AbortConversion(kAbort40);
        return -10;
    }
    if (length == 256) {
        // Files of edition 3.0 in the wild carry bits above the low word; only the low
        // word names the edition.
        const uint16_t low = uint16_t(edition & 0xFFFF);
        // A word of 0x00010300 gives 0x0300 here and is accepted as edition 3.0.
        if (low == 0x0300) return 3;
        // The older editions are told apart only to choose the message; they are refused with -10
        // like an unknown one.
        const bool older = low == 0x0201 || low == 0x0202 || low == 0x0203 || low == 0x0231;
        const QString box =
            older ? QStringLiteral("   Формат SXF редакции ниже 3.0) не поддерживается!") : kBox30;
        ShowWarning(QStringLiteral("Ошибка!"), box);
        AbortConversion(kAbort30 + box);
        return -10;
    }
    ShowWarning(QStringLiteral("Ошибка!"),
                QStringLiteral("   Нарушена структура файла\n (неверна длина паспорта!)"));
    AbortConversion(kAbort + QStringLiteral("Нарушена структура файла (неверна длина паспорта!)"));
    return -10;
}

// Any other argument, such as a negative result of CheckHead, leaves the constants as they were.
// ConvertLabelMetric relies on lenRecordHead to find the text behind a record's metric.
void QKonvSXF_F20M::SetFormatConstants(int version) {
    if (version != 3 && version != 4) return;
    lenPasport = version == 3 ? 256 : 400;
    lenDescriptor = version == 3 ? 44 : 52;
    versionSxf = version == 3 ? 0x300 : 0x40000;
    lenRecordHead = 32;
    identSxf = int32_t(kSxfFileIdent);
    identDat = int32_t(kSxfDataIdent);
}

// Returns 0, -2 for a failed read, -10 for a wrong structure or -11 for data whose state is not 3.
// Any format but 4 takes the 3.0 path. Both structures are cleared first, so a refused file does
// not leave the values of the one before.
int QKonvSXF_F20M::ReadPasport(int format) {
    pasport.Clear();
    descriptor.Clear();
    if (!fileSxf) {
        AbortConversion(kReadError);
        return -2;
    }
    if (format == 4) {
        unsigned char p[TSxfPassport::kSize];
        if (!ReadSource(0, p, sizeof p)) {
            ShowWarning(QStringLiteral("Ошибка!"), QStringLiteral("Ошибка чтения исходного файла!"));
            AbortConversion(kReadError);
            return -2;
        }
        pasport.FromBytes(p);
        // The identifier, length and edition are tested again because this method reads the file
        // anew and does not depend on what CheckHead saw. The fields are filled by then, so after
        // -10 the passport holds the refused values.
        if (pasport.Identifier != kSxfFileIdent || pasport.Length != 400 ||
            pasport.Edition != kSxfEdition40) {
            ShowWarning(QStringLiteral("Ошибка!"), kBox40);
            AbortConversion(kAbort40);
            return -10;
        }
        unsigned char d[TSxfDescriptor::kSize];
        // The descriptor follows the passport without a gap, so the passport's size is its offset.
        if (!ReadSource(TSxfPassport::kSize, d, sizeof d)) {
            ShowWarning(QStringLiteral("Ошибка!"), QStringLiteral("Ошибка чтения исходного файла!"));
            AbortConversion(kReadError);
            return -2;
        }
        descriptor.FromBytes(d);
        if (descriptor.Identifier != kSxfDataIdent || descriptor.Length != 52) {
            ShowWarning(QStringLiteral("Ошибка!"), kBox40);
            AbortConversion(kAbort40);
            return -10;
        }
        // The structure is sound at this point, hence a code of its own, -11 instead of -10.
        if (descriptor.DataState() != 3) {
            ShowWarning(QStringLiteral("Внимание!"), kNotProcessedBox);
            AbortConversion(kNotProcessed);
            return -11;
        }
        return 0;
    }

    // Edition 3.0: 256 bytes of passport in its own layout, mapped onto the 4.0 fields;
    // every field 3.0 does not carry stays 0.
    unsigned char p[256];
    if (!ReadSource(0, p, sizeof p)) {
        AbortConversion(kReadError);
        return -2;
    }
    using namespace bytecodec;
    // Only the identifier and the length are compared here; the edition word is stored below
    // without a test.
    if (GetU32(p) != kSxfFileIdent || GetI32(p + 4) != 256) {
        ShowWarning(QStringLiteral("Ошибка!"), kBox30);
        AbortConversion(kAbort30);
        return -10;
    }
    pasport.Identifier = GetU32(p);
    pasport.Length = 256;
    pasport.Edition = GetU16(p + 8);
    PutDate(pasport.CreationDate, p + 14);
    // The 3.0 texts are in DOS 866. They are cut at the first zero byte and then recoded, so both
    // editions give Windows-1251 bytes from here on.
    SetFixed(pasport.Nomenclature, Dos866ToWin1251(SlotText(p + 24, 24)), '\0');
    pasport.Scale = GetI32(p + 48);
    SetFixed(pasport.SheetName, Dos866ToWin1251(SlotText(p + 52, 26)), '\0');
    // The flags are a 16-bit word in 3.0 but one byte in the 4.0 layout; the high byte is dropped.
    pasport.Flags = uint8_t(GetU16(p + 78) & 0xFF);
    // ConvertLabelMetric recodes label texts from DOS 866 when this value is 0.
    pasport.TextEncoding = 0;
    pasport.Byte98 = 0;
    pasport.ClassifierCode = GetU16(p + 84);
    for (int i = 0; i < 8; ++i) {
        // Coordinates are stored as scaled integers: a raw 60000005 becomes 6000000.5 in
        // RectCorners, and a raw 50000000 becomes 0.5 in GeoCorners. The blocks adjoin their
        // neighbours: eight 4-byte values from 94 end at 126, eight more end at 158 where
        // Ellipsoid lies, and eight 2-byte values from 216 end at 232, the place of FrameCode.
        pasport.RectCorners[i] = GetI32(p + 94 + 4 * i) / 10.0;
        pasport.GeoCorners[i] = GetI32(p + 126 + 4 * i) / 100000000.0;
        pasport.DeviceCorners[i] = GetI16(p + 216 + 2 * i);
    }
    pasport.Ellipsoid = p[158];
    pasport.HeightSystem = p[159];
    pasport.Projection = p[160];
    pasport.CoordSystem = p[161];
    pasport.PlanUnit = p[162];
    pasport.HeightUnit = p[163];
    pasport.FrameKind = p[164];
    pasport.MapKind = p[165];
    PutDate(pasport.SurveyDate, p + 166);
    pasport.Source252 = p[176];
    pasport.Source253 = p[177];
    // The angles from here on use the same divisor as GeoCorners.
    pasport.Declination = GetI32(p + 178) / 100000000.0;
    pasport.Convergence = GetI32(p + 182) / 100000000.0;
    pasport.ReliefHeight = GetI16(p + 186);
    pasport.AnnualChange = GetI32(p + 188) / 100000000.0;
    PutDate(pasport.DeclinationDate, p + 192);
    pasport.DeviceResolution = GetI32(p + 212);
    pasport.FrameCode = GetI32(p + 232);
    pasport.Parallel1 = GetI32(p + 236) / 100000000.0;
    pasport.Parallel2 = GetI32(p + 240) / 100000000.0;
    pasport.AxialMeridian = GetI32(p + 244) / 100000000.0;
    pasport.MainPointLatitude = GetI32(p + 248) / 100000000.0;

    unsigned char d[44];
    // As in 4.0 the descriptor starts where the passport ends, here at byte 256.
    if (!ReadSource(256, d, sizeof d)) {
        AbortConversion(kReadError);
        return -2;
    }
    if (GetU32(d) != kSxfDataIdent || GetI32(d + 4) != 44) {
        ShowWarning(QStringLiteral("Ошибка!"), kBox30);
        AbortConversion(kAbort30);
        return -10;
    }
    const uint16_t flags = GetU16(d + 36);
    // Both low bits must be set: 0x0103 passes, 0x0102 is refused.
    if ((flags & 0x03) != 3) {
        ShowWarning(QStringLiteral("Ошибка!"), kNotProcessedBox);
        AbortConversion(kNotProcessed);
        return -11;
    }
    descriptor.Identifier = kSxfDataIdent;
    descriptor.Length = 44;
    // The sheet's nomenclature is taken from the passport, where it is already recoded, and not
    // from the descriptor's bytes.
    descriptor.Nomenclature = pasport.Nomenclature;
    descriptor.RecordCount = GetI32(d + 32);
    // The test above has shown both low bits set, so the result equals the word read: 0x0103 stays
    // 0x0103.
    descriptor.Flags = uint16_t((flags & 0xFF) | 0x03 | (flags & 0xFF00));
    descriptor.Reserved = 0;
    descriptor.Value48 = GetI16(d + 40);
    descriptor.Value50 = GetI16(d + 42);
    return 0;
}

// Runs after ReadPasport and changes what it filled: Flags, Projection and MapKind may be
// rewritten for the later steps. Most disagreements only show a warning and return 0; -11 comes
// back solely for a projection that cannot be placed.
int QKonvSXF_F20M::CheckPasport() {
    const QString title = QStringLiteral("Внимание!");
    // Cleared at the start, so a refusal of one passport does not carry over to the next.
    projectionRefused = false;
    scale = pasport.Scale;
    // mapKind is the working kind and may part from the declared pasport.MapKind below;
    // DeviceOffset reads the working one.
    mapKind = pasport.MapKind;
    TSxfPassport& p = pasport;

    if (p.MapKind != 255) {
        // The date is compared as a plain number, so "20150930" falls below the limit and
        // "20151001" does not. An empty date reads as 0 and counts as early too. With flag 0x04
        // clear such a file gets the working kind 255 and its declared kind is not checked.
        const long date = std::strtol(FixedUntilZero(p.CreationDate).c_str(), nullptr, 10);
        if ((p.Flags & 0x04) == 0 && date < 20151000) {
            mapKind = 255;
        } else {
            bool fits = true;
            const bool base = p.Ellipsoid == 1 && p.HeightSystem == 1;
            // Each kind has its own set of allowed values. Kinds 1 and 4, for example, both need
            // projection 1 and coordinate system 1 and differ only in FrameKind: 1 or 2 against 3.
            // A kind without a case passes unchecked.
            switch (p.MapKind) {
                case 1:
                    fits = base && p.Projection == 1 && p.CoordSystem == 1 &&
                           (p.FrameKind == 1 || p.FrameKind == 2);
                    break;
                case 2:
                    fits = base && p.Projection != 1 && p.CoordSystem == 6 && p.FrameKind < 5;
                    break;
                case 3:
                    fits = base && p.Projection == 3 && p.CoordSystem == 255 && p.FrameKind == 3;
                    break;
                case 4:
                    fits = base && p.Projection == 1 && p.CoordSystem == 1 && p.FrameKind == 3;
                    break;
                case 5:
                    fits = base && (p.Projection == 255 || p.Projection == 1) &&
                           (p.CoordSystem == 4 || p.CoordSystem == 1) && p.FrameKind == 3;
                    break;
                case 6:
                    fits = base && (p.Projection == 2 || p.Projection == 11) && p.CoordSystem == 4 &&
                           p.FrameKind == 2;
                    break;
                default:
                    break;
            }
            if (!fits) ShowWarning(title, QStringLiteral("Несоответствие паспортных данных типу карты!"));
        }
    } else if ((p.Flags & 0x04) != 0) {
        // No declared kind: it is derived from the projection and frame. At most one of the four
        // conditions can hold, since the first two differ in FrameKind and the last two in
        // CoordSystem. If none holds, mapKind stays 255; the passport's own MapKind is left at 255
        // either way.
        if (p.Projection == 1 && (p.FrameKind == 1 || p.FrameKind == 2)) mapKind = 1;
        if (p.Projection == 1 && p.FrameKind == 3) mapKind = 4;
        if (p.Projection >= 2 && p.Projection <= 15 && p.CoordSystem == 6) mapKind = 2;
        if ((p.Projection == 2 || p.Projection == 11) && p.CoordSystem == 4 &&
            (p.Scale == 2000000 || p.Scale == 4000000))
            mapKind = 6;
    }
    // This comes after the date rule and so overrides a working kind of 255; it also comes before
    // the projection is filled in, which then treats these kinds as 1.
    if (p.MapKind == 14 || p.MapKind == 15) {
        p.MapKind = 1;
        mapKind = 1;
    }

    const int32_t* d = p.DeviceCorners;
    // Device coordinates with at least one of these four corner values set need no further checks.
    // If all four are 0, the file goes on below and is marked as holding real coordinates.
    if (!p.HasRealCoordinates() && (d[0] != 0 || d[1] != 0 || d[4] != 0 || d[5] != 0)) return 0;

    // Sets 0x08 and clears 0x10, leaving the other bits: 0x13 becomes 0x0B.
    p.Flags = uint8_t((p.Flags | 0x08) & ~0x10);
    const int unit = p.PlanUnit;
    // This and the two unit tests end the check with a warning and 0, so the projection is neither
    // filled in nor tested after them.
    if (p.Byte98 == 0) {
        ShowWarning(title, QStringLiteral("Не определен флаг точности координат!"));
        return 0;
    }
    if (unit >= 128) {
        ShowWarning(title, QStringLiteral("Не определена единица измерения в плане!"));
        return 0;
    }
    if (unit != 0 && unit != 64 && unit != 65) {
        ShowWarning(title, QStringLiteral("Не определен тип представления метрической информации!"));
        return 0;
    }
    // An undeclared projection follows from the declared kind, with the same pairs the comparison
    // above expects: kinds 1 and 4 give 1, kind 3 gives 3. With another kind it stays 255 and is
    // refused next.
    if (p.Projection == 255) {
        if (p.MapKind == 1 || p.MapKind == 4) p.Projection = 1;
        if (p.MapKind == 3) p.Projection = 3;
    }
    if (!SupportedProjection(p.Projection)) {
        ShowWarning(QStringLiteral("Vantro"),
                    QStringLiteral("Не поддерживается тип проекции метрической информации!"));
        // Real coordinates of such a projection cannot be placed on a sheet: the
        // conversion pass refuses the file instead of writing unusable coordinates.
        projectionRefused = true;
        return -11;
    }
    return 0;
}
