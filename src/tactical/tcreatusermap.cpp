#include "tactical/tcreatusermap.h"

#include "model/errortext.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/userfiles.h"
#include "model/geometry.h"
#include "model/replacedfile.h"
#include "model/toutputset.h"
#include "model/tsethold.h"
#include "model/tf20sobjrec.h"
#include "model/tf20spassportrec.h"
#include "model/tmap.h"
#include "model/tparammap.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/treg.h"
#include "model/tvobj.h"
#include "model/tuserprompter.h"

namespace {

constexpr int kRecordSize = kF20SRecordSize;
constexpr int32_t kFrameCode = 14000000;
constexpr int32_t kFrameSecondCode = 10000000;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString Text(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The three companions a set is read through, in the order they are made.
const char* const kCompanions[] = {"s", "h", "m"};

// What the user is told of a set that could not be written: the file and the system's
// reason, under the text of a file that could not be made or of one that could not be
// written; a set the hold refuses with the text every writer of a set gives.
QString FailureText(const TOutputSet& set) {
    if (set.Refusal() != 0)
        return TCreatUserMap::RefusalText(set.Refusal(), set.ErrorFile());
    if (!set.CreateFailed()) return WriteFailureText(set.ErrorFile(), set.ErrorText());
    return GetErrorText(kErrOpenFile) + set.ErrorFile() + QLatin1Char('\n') + set.ErrorText();
}

// Whether `path` names a passport companion (its letter in either case).
bool NamesPassport(const std::string& path) {
    return !CompanionName(path, 'p').empty() &&
           std::tolower(static_cast<unsigned char>(path[path.rfind('.') + 1])) == 'p';
}

// The passport a new set of `path` is written with: the companion as it lies on disk in
// any spelling, else the name it would have. Empty for a path that names no set.
std::string PassportOf(const std::string& path) {
    return SetMemberOnDisk(path, 'p');
}

// Two decimal digits of a small code, as headers keep ellipsoid and projection.
void PutTwoDigits(FixedField<2>& field, int value) {
    field[0] = char('0' + (value / 10) % 10);
    field[1] = char('0' + value % 10);
}

// The ellipsoid and projection the frame is projected with, from the record's codes.
int EllipsoidOfRecord(const TPasportReg0& r) {
    return r.Ellipsoid[1] == '9' ? 9 : 1;
}
int ProjectionOfRecord(const TPasportReg0& r) {
    return r.Projection[0] == '1' && r.Projection[1] == '5' ? 15 : 1;
}

// The corner text of four geodetic corners (B, L pairs): "17:" with the zoned plane
// coordinates, "19:" with the geodetic ones.
std::string CornerText(const double geo[8], int ellipsoid, int projection) {
    double plane[8] = {};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        if (GeoToGaussZoned(geo[2 * i], geo[2 * i + 1], x, y, ellipsoid, projection) == 0) {
            plane[2 * i] = x;
            plane[2 * i + 1] = y;
        }
    }
    std::string text;
    FormatCornerSemantics(geo, plane, 8, text);
    return text;
}

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The five points (a closed outline) and the corner text of the first live frame object
// of a map; false when it has none of five points.
bool OwnFrameOf(const TMap& map, double p[10], std::string* text) {
    for (int i = 0; i < map.Size(); ++i) {
        const auto* plane = dynamic_cast<const TPlane*>(map.At(i));
        for (int k = 0; plane && k < plane->Size(); ++k) {
            const auto* obj = dynamic_cast<const TVObj*>(plane->At(k));
            if (!obj || obj->Deleted || TF20SObjRec::CodeToNumber(obj->Code) != uint32_t(kFrameCode)) continue;
            if (obj->MetricLength != 80) return false;
            unsigned char raw[80];
            if (obj->ReadMetric(raw, sizeof raw) != int(sizeof raw)) return false;
            for (int n = 0; n < 10; ++n) p[n] = bytecodec::GetF64(raw + 8 * n);
            text->clear();
            obj->ReadSem(*text);
            return AllFinite(p, 10);
        }
    }
    return false;
}

}  // namespace

void TCreatUserMap::Warn(const QString& text) {
    if (prompter_) prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral("Сообщение"), text);
}

QString TCreatUserMap::DerivedName(const QString& chosen, const QString& fallbackExtension, bool cutAtFirstDot) {
    const QFileInfo info(chosen);
    const QString file = info.fileName();
    const QString suffix = info.suffix();
    // A member of a user-map set, of either kind: its letter and "pc" or "vc".
    const bool ofSet = suffix.size() == 3 && QStringLiteral("psmh").contains(suffix[0].toLower()) &&
                       (suffix.mid(1).compare(QLatin1String("pc"), Qt::CaseInsensitive) == 0 ||
                        suffix.mid(1).compare(QLatin1String("vc"), Qt::CaseInsensitive) == 0);
    QString base = ofSet ? file.left(file.size() - suffix.size() - 1) : file;
    const QString extension =
        ofSet ? (suffix[0].isUpper() ? QStringLiteral("P") : QStringLiteral("p")) + suffix.mid(1) : fallbackExtension;
    if (cutAtFirstDot) base = base.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char('.'))) base.chop(1);
    if (base.isEmpty() || base.startsWith(QLatin1Char('.'))) return QString();
    return info.path() + QLatin1Char('/') + base + QLatin1Char('.') + extension;
}

QStringList TCreatUserMap::SetFilesOf(const QString& chosen, const QString& fallbackExtension, bool cutAtFirstDot) {
    const QString derived = DerivedName(chosen, fallbackExtension, cutAtFirstDot);
    if (derived.isEmpty()) return {};
    const std::string path = Bytes(derived);
    QStringList files;
    for (const char letter : {'p', 's', 'm', 'h'}) files << Text(SetMemberOnDisk(path, letter));
    return files;
}

QString TCreatUserMap::RefusalText(int code, const QString& file) {
    // The file named as it lies on disk: a set typed in other letters ("U2.PPC" for
    // u2.ppc) is refused by the name the user finds in the folder.
    return ShownSetRefusalText(code, FileOnDisk(file));
}

bool TCreatUserMap::IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

bool TCreatUserMap::WriteHeader(FILE* records, const TPasportReg0& region) {
    using namespace bytecodec;
    unsigned char h[kRecordSize] = {};
    std::memset(h, '0', 16);
    h[4] = 'S';
    std::memcpy(h + 16, "vc", 2);
    std::memcpy(h + 18, "F20S", 4);
    const QByteArray date =
        QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd ")).remove('.').left(8).toLatin1();
    std::memcpy(h + 22, date.constData(), size_t(std::min<qsizetype>(8, date.size())));
    std::memcpy(h + 30, "06", 2);
    PutI32(h + 32, region.Scale);
    PutU8(h + 52, 3);
    h[53] = '3';
    std::memcpy(h + 56, "3201", 4);
    PutFixed(h + 70, region.Ellipsoid);
    PutFixed(h + 72, region.Projection);
    PutU8(h + 75, 1);
    PutF64(h + 80, region.AxialMeridian);
    return WriteFileAt(records, 0, h, kRecordSize);
}

bool TCreatUserMap::WriteFrameRecord(FILE* records, FILE* metric, FILE* semantics, const double p[10],
                                     const std::string& cornerText) {
    using namespace bytecodec;
    if (!AllFinite(p, 10)) return false;
    double x1 = p[0], y1 = p[1], x2 = p[0], y2 = p[1];
    for (int i = 1; i < 4; ++i) {
        x1 = std::min(x1, p[2 * i]);
        x2 = std::max(x2, p[2 * i]);
        y1 = std::min(y1, p[2 * i + 1]);
        y2 = std::max(y2, p[2 * i + 1]);
    }

    unsigned char pts[80];
    for (int i = 0; i < 10; ++i) PutF64(pts + 8 * i, p[i]);
    uint32_t metricOffset = 0, metricEnd = 0;
    if (!AppendToFile(metric, pts, sizeof pts, &metricOffset, &metricEnd)) return false;
    // The corner text is written as it is, not filled up to a multiple of 4.
    const long semEnd = FileSizeOf(semantics);
    if (semEnd < 0) return false;
    uint32_t semOffset = uint32_t(semEnd), semAfter = 0;
    if (!cornerText.empty() &&
        !AppendToFile(semantics, cornerText.data(), cornerText.size(), &semOffset, &semAfter))
        return false;

    unsigned char r[kRecordSize] = {};
    PutI32(r + 0, 1);
    PutI32(r + 4, kFrameCode);
    PutI32(r + 8, kFrameSecondCode);
    r[12] = '2';
    r[13] = uint8_t(PolygonOrientation(p, 10));
    r[14] = p[0] == p[8] && p[1] == p[9] ? '1' : '0';
    PutU8(r + 30, 1);
    PutU8(r + 31, 2);
    PutF64(r + 32, x1);
    PutF64(r + 40, y1);
    PutF64(r + 48, x2);
    PutF64(r + 56, y2);
    PutU32(r + 64, metricOffset);
    PutI32(r + 68, 80);
    PutU32(r + 72, semOffset);
    PutI32(r + 76, int32_t(cornerText.size()));
    PutF64(r + 80, p[0]);
    PutF64(r + 88, p[1]);
    PutF64(r + 96, p[8]);
    PutF64(r + 104, p[9]);
    PutI16(r + 112, 1);
    PutU8(r + 114, 2);
    return WriteFileAt(records, kRecordSize, r, kRecordSize);
}

bool TCreatUserMap::WriteFrameObject(FILE* records, FILE* metric, FILE* semantics,
                                     const TPasportReg0& region) {
    frameRefused_ = false;
    const int ellipsoid = EllipsoidOfRecord(region);
    const int projection = ProjectionOfRecord(region);
    double p[10] = {};
    for (int i = 0; i < 4; ++i) {
        double u = 0, v = 0;
        if (GeoToMapFrame(region.Corners[2 * i], region.Corners[2 * i + 1], region.AxialMeridian, projection,
                          ellipsoid, 0.0, 0.0, 0.0, 1.0, u, v) != 0 ||
            !std::isfinite(u) || !std::isfinite(v)) {
            frameRefused_ = true;
            return false;
        }
        p[2 * i] = u;
        p[2 * i + 1] = v;
    }
    p[8] = p[0];
    p[9] = p[1];
    return WriteFrameRecord(records, metric, semantics, p, CornerText(region.Corners, ellipsoid, projection));
}

bool TCreatUserMap::FinishHeader(FILE* records, FILE* metric, FILE* semantics, const std::string& name,
                                 int lastNumber, int value1, int value2) {
    using namespace bytecodec;
    unsigned char h[kRecordSize];
    if (!ReadFileAt(records, 0, h, kRecordSize)) return false;
    const long recSize = FileSizeOf(records), metSize = FileSizeOf(metric), semSize = FileSizeOf(semantics);
    if (recSize < 0 || metSize < 0 || semSize < 0) return false;
    if (!name.empty()) std::memcpy(h, name.data(), std::min<size_t>(16, name.size()));
    PutI32(h + 36, lastNumber);
    PutI32(h + 40, int32_t(recSize));
    PutI32(h + 44, int32_t(metSize));
    PutI32(h + 48, int32_t(semSize));
    PutI32(h + 112, value1);
    PutI32(h + 116, value2);
    return WriteFileAt(records, 0, h, kRecordSize);
}

bool TCreatUserMap::WriteRegionSet(FILE* records, FILE* metric, FILE* semantics, const TPasportReg0& stored,
                                   int value1, int value2) {
    if (!WriteHeader(records, stored)) return false;
    // The region's name and common meridian come from its south-west and north-east
    // sheets, taken just inside the corners; the frame is projected on that meridian
    // while the header keeps the stored one.
    TPasportReg0 region = stored;
    const double b1 = region.Corners[0] + 0.001, l1 = region.Corners[1] + 0.001;
    const double b3 = region.Corners[4] - 0.001, l3 = region.Corners[5] - 0.001;
    char sw[kSheetCodeSize] = {}, ne[kSheetCodeSize] = {}, name[kSheetCodeSize] = {};
    std::string regionName;
    if (NomenclatureFromGeo(b1, l1, region.Scale, sw) == 0 &&
        NomenclatureFromGeo(b3, l3, region.Scale, ne) == 0) {
        double meridian = region.AxialMeridian;
        RegionNameFromSheets(sw, ne, meridian, name);
        region.AxialMeridian = meridian;
        regionName.assign(name, 16);
    }
    if (!WriteFrameObject(records, metric, semantics, region)) return false;
    return FinishHeader(records, metric, semantics, regionName, 1, value1, value2);
}

bool NeedsTacticalSignSet(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(".PPC|.ppc"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    return m.hasMatch() && m.capturedStart() > 0;
}

int LoadTacticalSignSet(TResFStore* store, QString* text) {
    if (text) text->clear();
    if (!store) return 0;
    // The texts are the main window's, where the map's opening has always told them.
    const auto tell = [text](const char* what, int rc) {
        if (text) *text = QCoreApplication::translate("Brevane", what) + QString::fromStdString(TResFStore::KindName(rc));
        return rc;
    };
    if (store->Count("LIBQOR") == 0)
        if (const int rc = store->LoadOtoLibs(); rc < 0) return tell("Не  найдена библиотека знаков ОТО  ", rc);
    if (store->Count("TABLIBQOR") == 0)
        if (const int rc = store->LoadOtoTexts(); rc < 0) return tell("Не  найдена таблица соответствия знаков ОТО  ", rc);
    return 0;
}

QString AppendChar(QString text, char c) {
    return text + FromCp1251(&c, 1);
}

QString PrependChar(char c, QString text) {
    return FromCp1251(&c, 1) + text;
}

bool TCreatUserMap::CreateFiles(QString passport, QString& name, int kind, int value1, int value2) {
    if (passport.isEmpty() || !passport.contains(QLatin1String("rag"))) return false;
    const QString derived = DerivedName(name, kind == 5 ? QStringLiteral("ppc") : QStringLiteral("pvc"));
    if (derived.isEmpty()) {
        Warn(NoBaseNameText(name));
        return false;
    }

    TPasportReg0 region;
    TPasportReg1 sheet;
    {
        FilePtr rag(std::fopen(Bytes(passport).c_str(), "rb"));
        if (!rag) {
            Warn(GetErrorText(kErrOpenFile) + passport);
            return false;
        }
        if (!region.Read(rag.get()) || !sheet.Read(rag.get(), 1)) {
            Warn(QStringLiteral("Ошибка при создании модели карты"));
            return false;
        }
    }

    // The passport companion comes from the passport's own folder: a sheet name that
    // reaches elsewhere is refused before anything is written.
    const std::string sheetFile = sheet.GetFileName();
    const std::string folder = Bytes(AppendChar(QFileInfo(passport).path(), '/'));
    const std::string source =
        IsPlainFileName(sheetFile) ? FindCompanion(folder + sheetFile, 'p') : std::string();
    const std::string path = Bytes(derived);
    // The new set replaces the files of the old one as they lie on disk, whatever the
    // case of their letters (a set copied from Windows).
    const std::string target = PassportOf(path);
    if (source.empty() || target.empty()) {
        Warn(QStringLiteral("Не создан файл паспорта"));
        return false;
    }
    std::string companions[3];
    for (int i = 0; i < 3; ++i) companions[i] = SetMemberOnDisk(path, kCompanions[i][0]);

    // Not over a set that a map of another window or of another copy of the program
    // holds, nor over a set of a map the window shows other than its own user map: told
    // why before anything is asked.
    if (!SetAllowed(companions[0])) return false;

    // A set named as the sheet's own passport keeps that passport.
    QStringList finals;
    for (const std::string& c : companions) finals << Text(c);
    if (source != target) finals << Text(target);
    // The derived name may differ from the one the save dialog confirmed ("my.map.ppc"
    // becomes "my.ppc", "u2.hpc" u2.ppc), and so may the spelling of the set on disk
    // ("U2.PPC" typed over u2.ppc): what lies there is replaced only when the user agrees,
    // to a question that named it or to one now that names every file of the set there.
    if (!AllAgreed(finals, agreed_) && !ReplacingAgreed(name == derived ? name : QString(), finals)) return false;
    TOutputSet set;
    // The temporaries go before the user is told: none is left while the box is open.
    auto fail = [&](const QString& text) {
        set.Discard();
        Warn(text);
        return false;
    };
    if (!set.Create(finals, own_)) return fail(FailureText(set));
    FILE* files[4] = {};
    for (int i = 0; i < set.Count(); ++i)
        if (!(files[i] = set.Open(i))) return fail(FailureText(set));
    if (source != target && !CopyFileInto(source, files[3]))
        return fail(set.NoteFailedWrite() ? FailureText(set) : QStringLiteral("Не создан файл паспорта"));
    // A set without a whole header and frame is of no use to any reader: it is not put
    // in place.
    if (!WriteRegionSet(files[0], files[2], files[1], region, value1, value2)) {
        if (set.NoteFailedWrite()) return fail(FailureText(set));
        return fail(frameRefused_ ? QStringLiteral("Ошибка при создании модели карты")
                                  : WriteFailureText(derived, SystemErrorText(EIO)));
    }
    if (!set.Commit()) return fail(FailureText(set));
    // The map opens by its passport as it lies on disk.
    name = Text(target);
    return true;
}

bool TCreatUserMap::CreateEmptyFiles(QString pathText, TObj* source, bool, QString* written) {
    if (!source) {
        Warn(QStringLiteral("Ошибка при создании модели карты"));
        return false;
    }
    // A source that gives no set leaves whatever lies at the path alone.
    const TPasportReg0* regionRecord = nullptr;
    const TMap* map = nullptr;
    if (!SourceOfSet(source, &regionRecord, &map)) return false;
    if (!QFileInfo(pathText).fileName().contains(QLatin1Char('.'))) return false;
    const std::string path = Bytes(pathText);
    const std::string passport = PassportOf(path);
    if (passport.empty()) return false;
    QStringList finals;
    for (const char* letter : kCompanions) finals << Text(SetMemberOnDisk(path, letter[0]));
    // The passport companion the user opens the set by (unless `path` names another
    // member of the set), in the spelling it has on disk.
    if (NamesPassport(path)) finals << Text(passport);
    if (!SetAllowed(Bytes(finals[0]))) return false;
    if (!AllAgreed(finals, agreed_) && !ReplacingAgreed(pathText, finals)) return false;

    // The new set is written whole beside the old one and replaces it only then; its
    // temporaries go before the user is told.
    TOutputSet set;
    auto fail = [&] {
        set.Discard();
        Warn(FailureText(set));
        return false;
    };
    if (!set.Create(finals, own_)) return fail();
    FILE* files[4] = {};
    for (int i = 0; i < set.Count(); ++i)
        if (!(files[i] = set.Open(i))) return fail();
    if (!WriteEmptySet(source, files[0], files[2], files[1], files[3])) {
        // A failure of the disk is told; a source that gives no frame is not.
        if (set.NoteFailedWrite()) return fail();
        return false;
    }
    if (!set.Commit()) return fail();
    if (written) *written = NamesPassport(path) ? Text(passport) : pathText;
    return true;
}

bool TCreatUserMap::ReplacingAgreed(const QString& confirmed, const QStringList& finals) {
    QString held;
    if (const int refused = RefuseWritingOverHeldFiles(finals, &held)) {
        if (prompter_)
            prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral("ТЕРВАН"), RefusalText(refused, held));
        return false;
    }
    return ConfirmReplacing(prompter_, finals, confirmed);
}

bool TCreatUserMap::SetAllowed(const std::string& records) {
    const int refused = TSetHold::RefuseReplacing(records, own_);
    if (refused == 0) return true;
    if (prompter_)
        prompter_->Message(TUserPrompter::Icon::Warning, QStringLiteral("ТЕРВАН"),
                           RefusalText(refused, Text(PassportOf(records))));
    return false;
}

bool TCreatUserMap::SourceOfSet(TObj* source, const TPasportReg0** region, const TMap** map) {
    *region = nullptr;
    *map = nullptr;
    if (auto* reg = dynamic_cast<TReg*>(source)) {
        auto* first = dynamic_cast<TMap*>(reg->At(0));
        if (!first || !first->Passport || first->Passport->GetFileName().empty()) return false;
        *region = reg->Passport;
        return *region != nullptr;
    }
    *map = dynamic_cast<TMap*>(source);
    return *map != nullptr;
}

bool TCreatUserMap::WriteEmptySet(TObj* source, FILE* s, FILE* m, FILE* h, FILE* passport) {
    if (!source) {
        Warn(QStringLiteral("Ошибка при создании модели карты"));
        return false;
    }
    const TPasportReg0* regionRecord = nullptr;
    const TMap* map = nullptr;
    if (!s || !m || !h || !SourceOfSet(source, &regionRecord, &map)) return false;

    bool written = false;
    std::string sheetName;
    int32_t scale = 0;
    int ellipsoid = 1, projection = 1;
    if (regionRecord) {
        written = WriteRegionSet(s, m, h, *regionRecord, 1, 3);
        scale = regionRecord->Scale;
        ellipsoid = regionRecord->GetEllipsoid();
        projection = regionRecord->GetProjection();
    } else {
        // A map gives the header its scale and coordinate system, and the frame object
        // its bounds with its geodetic corners as the corner text.
        TPasportReg0 record;
        scale = map->Scale;
        if (map->Param) {
            if (scale <= 0) scale = map->Param->NominalScale;
            ellipsoid = map->Param->Ellipsoid;
            projection = map->Param->Projection;
            record.AxialMeridian = map->Param->AxialMeridian;
        }
        record.Scale = scale;
        PutTwoDigits(record.Ellipsoid, ellipsoid);
        PutTwoDigits(record.Projection, projection);
        std::copy(map->Corners, map->Corners + 8, record.Corners);
        written = WriteHeader(s, record);
        if (written) {
            // The frame origin and rotation the map's coordinates are given in.
            unsigned char frame[24];
            bytecodec::PutF64(frame, map->Frame.X0);
            bytecodec::PutF64(frame + 8, map->Frame.Y0);
            bytecodec::PutF64(frame + 16, map->Frame.Angle);
            written = WriteFileAt(s, 88, frame, sizeof frame);
        }
        TRectD b = map->SheetRect;
        if (b.IsEmpty() || b.IsDegenerate()) b = map->Bounds;
        int last = 0;
        double own[10];
        std::string ownText;
        if (written && map->Type == kObjUserMap && OwnFrameOf(*map, own, &ownText)) {
            // A user map's own frame (the region's outline it was made over) goes on as
            // the frame of a set its layers are saved into.
            written = WriteFrameRecord(s, m, h, own, ownText);
            last = 1;
        } else if (written && !b.IsEmpty() && !b.IsDegenerate()) {
            const double p[10] = {b.x1, b.y1, b.x1, b.y2, b.x2, b.y2, b.x2, b.y1, b.x1, b.y1};
            bool corners = false;
            for (double c : map->Corners) corners = corners || c != 0.0;
            const int e = ellipsoid == 9 ? 9 : 1, pr = projection == 15 ? 15 : 1;
            written = WriteFrameRecord(s, m, h, p, corners ? CornerText(map->Corners, e, pr) : "");
            last = 1;
        }
        sheetName = map->GetName();
        if (written) written = FinishHeader(s, m, h, sheetName.substr(0, 16), last, 1, 3);
    }
    if (written && passport) {
        TF20SPassportRec rec;
        SetFixed(rec.SheetName, sheetName, '\0');
        rec.SetScale(scale);
        PutTwoDigits(rec.Ellipsoid, ellipsoid);
        PutTwoDigits(rec.Projection, projection);
        unsigned char second[TF20SPassportRec::kSize];
        EncodeSecondPassportRecord(second, sheetName, scale, "F20S");
        written = rec.Write(passport) == 1 && WriteFileAt(passport, TF20SPassportRec::kSize, second, sizeof second);
    }
    for (FILE* f : {s, m, h, passport})
        if (f && std::fflush(f) != 0) written = false;
    return written;
}
