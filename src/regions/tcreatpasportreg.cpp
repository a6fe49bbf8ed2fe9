#include "regions/tcreatpasportreg.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "geodesy/nomenclature.h"
#include "geodesy/projections.h"
#include "model/bytecodec.h"
#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/regionreport.h"
#include "model/tf20sheader.h"
#include "model/tf20sobjrec.h"
#include "model/tf20spassportrec.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/tsetjournal.h"
#include "model/tuserprompter.h"
#include "model/userfiles.h"
#include "model/usersettings.h"
#include "regions/tmeridianinput.h"
#include "regions/tpassportfile.h"

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TCreatPasportReg", text);
}

constexpr uint32_t kFrameCode = 14000000;
// Records read at a time while the frame object is searched: converters write the frame
// last, so the search usually reads the whole records file.
constexpr int64_t kBlockRecords = 8192;

const char* const kStarLine = "********************************************";

std::string Local8(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// True when Windows-1251 holds every character of the text.
bool Cp1251Holds(const QString& text) {
    return FromCp1251(ToCp1251(text)) == text;
}

// The name of a file of `folder` that is `name`, exactly or else ignoring case (sets
// copied from Windows); empty when there is none. `byLowerName` maps the folder's
// file names in lower case to the names as they are.
QString FindInFolder(const QString& folder, const QString& name, const QHash<QString, QString>& byLowerName) {
    if (QFileInfo::exists(folder + "/" + name)) return name;
    return byLowerName.value(name.toLower());
}

// The four open files of one sheet, closed together.
struct SheetFiles {
    FILE* records = nullptr;
    FILE* passport = nullptr;
    FILE* semantics = nullptr;
    FILE* metric = nullptr;
    ~SheetFiles() {
        for (FILE* f : {records, passport, semantics, metric})
            if (f) std::fclose(f);
    }
};

}  // namespace

std::string SheetKey(const std::string& name) {
    std::string key = name;
    const std::size_t dot = key.rfind('.');
    if (dot != std::string::npos && dot + 1 < key.size()) key[dot + 1] = 's';
    return key;
}

QString SheetBaseName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

TCreatPasportReg::TCreatPasportReg(const QString& settingsPath, TUserPrompter* prompter,
                                   TMeridianInput* meridian, TNameListInput* names)
    : NameSetParam(settingsPath), Prompter(prompter), Meridian(meridian), Names(names) {}

TCreatPasportReg::~TCreatPasportReg() {
    CloseRegionFile();
    delete PasportReg;
}

void TCreatPasportReg::CloseRegionFile() {
    if (NewPassport) {
        // FileReg is the new passport's stream: it goes with the unfinished passport.
        NewPassport->Discard();
        NewPassport.reset();
        FileReg = nullptr;
    }
    if (FileReg) std::fclose(FileReg);
    FileReg = nullptr;
}

void TCreatPasportReg::NoteFailure(const QString& file, const QString& reason) {
    FailedFile = file;
    FailReason = reason;
}

int TCreatPasportReg::TakeBackCutWrite(const std::string& sheet) {
    const TSetRecovery left = RecoverSetWrites(sheet);
    QString told;
    if (!RecoveredWhole(left, &told)) {
        NoteFailure(QFile::decodeName(QByteArray::fromStdString(sheet)), told);
        return left.error != 0 ? kErrCutWriteNotUndone : kErrSetBeingWritten;
    }
    if (!told.isEmpty() && Prompter) Prompter->Message(TUserPrompter::Icon::Warning, tr("Создание паспорта района"), told);
    return 0;
}

int TCreatPasportReg::StartNewPassport(const QString& target, FILE* old) {
    CloseRegionFile();
    NewPassport = std::make_unique<TPassportFile>(target, PassportWriteLimit);
    FileReg = NewPassport->Open();
    if (!FileReg) {
        NoteFailure(target, NewPassport->Reason());
        NewPassport.reset();
        return kErrOpenPassport;
    }
    if (old && !NewPassport->CopyFrom(old)) {
        NoteFailure(target, NewPassport->Reason());
        CloseRegionFile();
        return kErrWriteFile;
    }
    return 1;
}

bool TCreatPasportReg::CommitNewPassport() {
    if (!NewPassport || !FileReg || !PasportReg) return false;
    if (!PasportReg->Write(FileReg)) {
        NoteFailure(NewPassport->Target(), NewPassport->Reason());
        CloseRegionFile();
        return false;
    }
    FileReg = nullptr;  // closed by the commit
    const bool committed = NewPassport->Commit();
    if (!committed) NoteFailure(NewPassport->Target(), NewPassport->Reason());
    NewPassport.reset();
    return committed;
}

void TCreatPasportReg::SetCodesFromRegion() {
    if (!PasportReg) return;
    CodeEllipsoid = PasportReg->Ellipsoid[1] == '9' ? 9 : 1;
    CodeProjection = PasportReg->Projection[0] == '1' && PasportReg->Projection[1] == '5' ? 15 : 1;
}

// ---------------------------------------------------------------------------------------
// Creation.

void TCreatPasportReg::CreateReg() {
    CountMaps = 0;
    NoteFailure(QString(), QString());
    FolderListings.clear();
    CloseRegionFile();
    RegionCornersSet = false;
    const QString remembered = QSettings(NameSetParam, QSettings::IniFormat)
                                   .value(QStringLiteral("NameMap"), QStringLiteral("NoMap"))
                                   .toString();

    const QString filter = tr("Топографические карты ") + QStringLiteral("(*.p06 *.P06)") +
                           QStringLiteral(";;") + tr("Карты формата F20S ") + QStringLiteral("(*.p** *.P**)");
    const QStringList files =
        Prompter ? Prompter->OpenFileNames(tr("Открыть файл"), QFileInfo(remembered).path(), filter)
                 : QStringList();
    if (files.isEmpty()) {
        if (Prompter)
            Prompter->Message(TUserPrompter::Icon::Warning, tr("Создание паспорта района"),
                              tr("Не выбраны Файлы для создания паспорта района"));
        return;
    }

    const QString first = QFileInfo(files.first()).absoluteFilePath();
    ChangeUserSettings(
        NameSetParam, [&first](QSettings& settings) { settings.setValue(QStringLiteral("NameMap"), first); });
    const QString logFolder = QFileInfo(first).absolutePath();

    FrameList.clear();
    delete PasportReg;
    PasportReg = new TPasportReg0();
    const int created = CreatePasportFile(first);
    if (created == 0) {
        delete PasportReg;
        PasportReg = nullptr;
        if (Prompter)
            Prompter->Message(TUserPrompter::Icon::Warning, tr("Создание паспорта района"),
                              tr("Отмена создания района"));
        return;
    }

    RegionReport log(logFolder);
    log.Line(kStarLine);
    log.Line(tr("Создание Атласа"));
    if (created < 0) {
        delete PasportReg;
        PasportReg = nullptr;
        // Logged against the sheet, or against the passport when that was what failed.
        log.Line((FailedFile.isEmpty() ? first : FailedFile) + "  " + GetErrorText(created));
        log.Close();
        if (Prompter) Prompter->Message(TUserPrompter::Icon::Critical, tr("Ошибка"), FailureText(created));
        return;
    }

    // Sheets refused are left out of the region and told to the user; a sheet record the
    // new passport cannot take (a full disk) ends the creation, the old passport kept.
    QStringList leftOut;
    bool written = true;
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = i == 0 ? first : files[i];
        const int rc = AddZap(file);
        log.Line(SheetBaseName(file) + "  " + (rc >= 1 ? QStringLiteral(" ") : GetErrorText(rc)));
        if (rc == kErrWriteFile) {
            NoteFailure(NameReg, NewPassport ? NewPassport->Reason() : QString());
            written = false;
            break;
        }
        if (rc < 1) leftOut << GetErrorText(rc) + "\n" + file;
    }
    if (written) {
        PasportReg->SheetCount = CountMaps;
        SetLosqk(0);
        written = CommitNewPassport();
    }
    CloseRegionFile();
    delete PasportReg;
    PasportReg = nullptr;
    if (!written) {
        log.Line(NameReg + "  " + GetErrorText(kErrWriteFile));
        log.Line(kStarLine);
        log.Close();
        if (Prompter)
            Prompter->Message(TUserPrompter::Icon::Critical, tr("Ошибка"), FailureText(kErrWriteFile));
        return;
    }
    log.Line(tr("Сформирован паспорт региона \n") + NameReg);
    log.Line(kStarLine);
    log.Close();

    // A thumbnail the map window kept for an earlier map of this name would show the old
    // region; the window names it "_tmp_nav.PNG", so any case of the name goes. Only a
    // picture the window could have written goes: a file of the user's at that name (no
    // PNG, a link, another user's) or a picture a window shows stays.
    const QFileInfo reg(NameReg);
    const QString thumb =
        QFileInfo(NameReg.left(NameReg.size() - 4) + QStringLiteral("_tmp_nav.png")).fileName();
    const QDir regDir = reg.absoluteDir();
    for (const QString& entry : regDir.entryList(QDir::Files | QDir::System | QDir::Hidden))
        if (entry.compare(thumb, Qt::CaseInsensitive) == 0 && MayWriteKeptPicture(regDir.filePath(entry)))
            QFile::remove(regDir.filePath(entry));

    if (!leftOut.isEmpty() && Prompter)
        Prompter->Message(TUserPrompter::Icon::Warning, tr("Создание паспорта района"), leftOut.join("\n"));
}

int TCreatPasportReg::CreatePasportFile(const QString& firstSheet) {
    const std::string path = Local8(firstSheet);
    if (QFileInfo(firstSheet).fileName().indexOf('.') < 0) return kErrOpenRecords;
    // Nothing here writes into a sheet: its files are opened for reading only, so sheets
    // in read-only folders serve as well. A whole write of the set that was cut is undone
    // before it is read.
    if (const int refused = TakeBackCutWrite(path)) return refused;
    FILE* records = OpenMapFile(path, "s", "ro");
    if (!records) return kErrOpenRecords;
    TF20SHeader header;
    if (header.Read(records) < 0) {
        std::fclose(records);
        return kErrReadFile;
    }
    if (!header.IsVersionOk()) {
        std::fclose(records);
        return kErrMapFormat;
    }
    FILE* passportFile = OpenMapFile(path, "p", "ro");
    if (!passportFile) {
        std::fclose(records);
        return kErrOpenPassport;
    }
    TF20SPassportRec passport;
    const int read = passport.Read(passportFile);
    std::fclose(passportFile);
    if (read < 0) {
        std::fclose(records);
        return kErrReadFile;
    }

    const QString folder = QFileInfo(firstSheet).absolutePath();
    const QString proposed = folder + "/" + QString::asprintf("%2d", header.Scale) + QStringLiteral(".rag");
    QString chosen = Prompter
                         ? Prompter->SaveFileName(tr("Сохранить файл как..."), proposed,
                                                  tr("Файл паспорта района ") + QStringLiteral("  (*.rag)"))
                         : QString();
    // A chooser that adds no extension: without it the passport would not be offered
    // when regions are opened (an existing passport by that name is asked about).
    if (chosen.isEmpty() || !CompleteChosenName(Prompter, &chosen, QStringLiteral("rag"))) {
        std::fclose(records);
        return 0;
    }
    NameReg = chosen;
    std::fclose(records);
    // Not over a member of a map set that a window shows.
    if (const int refused = RefuseWritingOverShownSet(NameReg)) {
        NoteFailure(RefusedFile(NameReg), QString());
        return refused;
    }

    FillRegionRecord(header, passport);

    // The passport is written beside an existing one of that name, which stays until the
    // new one is complete (its thumbnail goes only then).
    const int started = StartNewPassport(NameReg);
    if (started < 0) return started;
    if (!PasportReg->Write(FileReg)) {
        NoteFailure(NameReg, NewPassport->Reason());
        CloseRegionFile();
        return kErrWriteFile;
    }
    return 1;
}

void TCreatPasportReg::FillRegionRecord(const TF20SHeader& header, const TF20SPassportRec& passport) {
    if (!PasportReg) PasportReg = new TPasportReg0();
    TPasportReg0& r = *PasportReg;
    r.RecordSize = TPasportReg0::kSize;
    r.SheetCount = 0;
    r.SheetRecordSize = TPasportReg1::kSize;
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd ")).remove('.');
    SetFixed(r.Date, date.toLatin1().toStdString(), '\0');
    r.CoordSystem = header.CoordSystem;
    r.Scale = header.Scale;
    r.Ellipsoid = passport.Ellipsoid;
    r.Projection = passport.Projection;
    r.Code72 = passport.Code44;
    r.Number74 = passport.Number46;
    r.Byte76 = char(passport.Byte75);
    r.Byte77 = 1;
    r.AxialMeridian = header.AxialMeridian;
    r.OriginX = header.OriginX;
    r.OriginY = header.OriginY;
    SetCodesFromRegion();
}

// ---------------------------------------------------------------------------------------
// Sheet records.

int TCreatPasportReg::AddZap(const QString& sheetFile) {
    const QFileInfo info(sheetFile);
    const QString fileName = info.fileName();
    if (sheetFile.isEmpty() || fileName.indexOf('.') < 0) return kErrObjectType;
    const QString folder = info.absolutePath();
    // The record's fields hold Windows-1251 text with its zero byte: a text they cannot
    // hold whole is refused rather than cut.
    const std::string folder1251 = ToCp1251(folder);
    const std::string name1251 = ToCp1251(fileName);
    if (!Cp1251Holds(folder) || !Cp1251Holds(fileName) || folder1251.size() > std::size_t(kMaxFolderBytes) ||
        name1251.size() > std::size_t(kMaxNameBytes))
        return kErrObjectType;

    const std::string path = Local8(sheetFile);
    if (const int refused = TakeBackCutWrite(path)) return refused;
    SheetFiles f;
    if (!(f.records = OpenMapFile(path, "s", "ro"))) return kErrOpenRecords;
    if (!(f.passport = OpenMapFile(path, "p", "ro"))) return kErrOpenPassport;
    if (!(f.semantics = OpenMapFile(path, "h", "ro"))) return kErrOpenSemantics;
    if (!(f.metric = OpenMapFile(path, "m", "ro"))) return kErrOpenMetric;

    TF20SHeader header;
    if (header.Read(f.records) < 0) return kErrReadFile;
    if (!PasportReg || header.CoordSystem != PasportReg->CoordSystem) return kErrCoordSystem;
    if (!header.IsVersionOk()) return kErrMapFormat;
    TF20SPassportRec passport;
    if (passport.Read(f.passport) < 0) return kErrReadFile;

    // The companions as they lie on disk (any case), and the height matrices present.
    QStringList names;
    names << QFileInfo(QFile::decodeName(FindCompanion(path, 'm').c_str())).fileName()
          << QFileInfo(QFile::decodeName(FindCompanion(path, 'h').c_str())).fileName();
    const QString base = SheetBaseName(sheetFile);
    // The folder is listed once per operation: a region's sheets usually share it.
    auto listed = FolderListings.find(folder);
    if (listed == FolderListings.end()) {
        QHash<QString, QString> byLowerName;
        for (const QString& entry : QDir(folder).entryList(QDir::Files, QDir::Unsorted))
            byLowerName.insert(entry.toLower(), entry);
        listed = FolderListings.emplace(folder, std::move(byLowerName)).first;
    }
    for (const char* ext : {".mvr", ".mvm", ".mvs", ".mvo"})
        names << FindInFolder(folder, "W" + base + ext, listed->second);
    for (const QString& n : names)
        if (!Cp1251Holds(n) || ToCp1251(n).size() > std::size_t(kMaxNameBytes)) return kErrObjectType;

    TPasportReg1 record;
    const unsigned char zeros[TPasportReg1::kSize] = {};
    record.FromBytes(zeros);
    record.ObjectCount = header.LastNumber;
    record.SheetName = header.SheetName;
    std::memcpy(record.Title.data(), passport.Title.data(), record.Title.size());
    SetZeroTerminated(record.Folder, folder1251);
    SetZeroTerminated(record.FileName, name1251);
    FixedField<64>* fields[] = {&record.MetricName, &record.SemName, &record.MvrName,
                                &record.MvmName,    &record.MvsName, &record.MvoName};
    for (int i = 0; i < 6; ++i) SetZeroTerminated(*fields[i], ToCp1251(names[i]));

    // A refused sheet leaves the region as it was.
    const std::size_t framesBefore = FrameList.size();
    double cornersBefore[8];
    std::copy(PasportReg->Corners, PasportReg->Corners + 8, cornersBefore);
    const bool cornersSetBefore = RegionCornersSet;

    bool hasCorners = false;
    if (!ReadSheetFrame(f.records, f.metric, f.semantics, f.passport, header.LastNumber, header.AxialMeridian,
                        record, &hasCorners))
        return kErrReadFile;
    // A frame without corners leaves the region's corners alone.
    if (hasCorners) WidenRegionCorners(record);

    record.Position = CountMaps + 1;
    const long sizeBefore = FileSizeOf(FileReg);
    if (sizeBefore < 0 || !record.Append(FileReg)) {
        // Not counted: cut a partly written record off again, so that the records after
        // it stay where the loader looks for them.
        if (FileReg) {
            std::clearerr(FileReg);
            if (sizeBefore >= 0 && ftruncate(fileno(FileReg), sizeBefore) != 0) std::clearerr(FileReg);
        }
        FrameList.resize(framesBefore);
        std::copy(cornersBefore, cornersBefore + 8, PasportReg->Corners);
        RegionCornersSet = cornersSetBefore;
        return kErrWriteFile;
    }
    ++CountMaps;
    return 1;
}

void TCreatPasportReg::WidenRegionCorners(const TPasportReg1& record) {
    double* c = PasportReg->Corners;
    const double* s = record.GeoCorners;
    if (!RegionCornersSet) {
        std::copy(s, s + 8, c);
        RegionCornersSet = true;
        return;
    }
    // South-west: lower B and L; north-west: higher B, lower L; north-east: higher B
    // and L; south-east: lower B, higher L.
    c[0] = std::min(c[0], s[0]);
    c[1] = std::min(c[1], s[1]);
    c[2] = std::max(c[2], s[2]);
    c[3] = std::min(c[3], s[3]);
    c[4] = std::max(c[4], s[4]);
    c[5] = std::max(c[5], s[5]);
    c[6] = std::min(c[6], s[6]);
    c[7] = std::max(c[7], s[7]);
}

bool TCreatPasportReg::ReadSheetFrame(FILE* records, FILE* metric, FILE* semantics, FILE*, int objectCount,
                                      double losqk, TPasportReg1& record, bool* hasCorners) {
    if (hasCorners) *hasCorners = false;
    if (objectCount <= 0 || !records) return false;
    const long recordsSize = FileSizeOf(records);
    if (recordsSize < kF20SRecordSize) return false;
    const int64_t present = (int64_t(recordsSize) - kF20SRecordSize) / kF20SRecordSize;
    const int64_t wanted = std::min<int64_t>(objectCount, present);

    // The first live record of code 14000000, read in large blocks.
    // One buffer for all sheets of an operation: a fresh one per sheet costs more in
    // page faults than the reading itself.
    std::vector<unsigned char>& block = RecordBlock;
    const std::size_t blockBytes = std::size_t(std::min(wanted, kBlockRecords)) * kF20SRecordSize;
    if (block.size() < blockBytes) block.resize(blockBytes);
    TF20SObjRec frame;
    bool found = false;
    for (int64_t done = 0; done < wanted && !found;) {
        const int64_t take = std::min(kBlockRecords, wanted - done);
        if (!ReadFileAt(records, long(kF20SRecordSize + done * kF20SRecordSize), block.data(),
                        std::size_t(take) * kF20SRecordSize))
            return false;
        for (int64_t i = 0; i < take; ++i) {
            const unsigned char* p = block.data() + i * kF20SRecordSize;
            if (bytecodec::GetI32(p) != 0 && bytecodec::GetU32(p + 4) == kFrameCode) {
                frame.FromBytes(p);
                found = true;
                break;
            }
        }
        done += take;
    }
    if (!found) return false;

    // Lengths and offsets come from the file: both blocks must lie wholly in their files
    // before anything is allocated or read.
    const int32_t semLength = int32_t(frame.SemLength);
    const int32_t metricLength = int32_t(frame.MetricLength);
    if (semLength < 0 || metricLength < 0) return false;
    std::string sem;
    if (semLength > 0) {
        const long size = FileSizeOf(semantics);
        if (size < 0 || uint64_t(frame.SemOffset) + uint64_t(semLength) > uint64_t(size)) return false;
        sem.resize(std::size_t(semLength));
        if (!ReadFileAt(semantics, long(frame.SemOffset), sem.data(), sem.size())) return false;
    }
    std::vector<double> points;
    if (metricLength > 0) {
        const long size = FileSizeOf(metric);
        if (size < 0 || uint64_t(frame.MetricOffset) + uint64_t(metricLength) > uint64_t(size)) return false;
        // Whole points only: a trailing part of a pair is not a point.
        const std::size_t count = std::size_t(metricLength) / 16;
        std::vector<unsigned char> bytes(count * 16);
        if (!ReadFileAt(metric, long(frame.MetricOffset), bytes.data(), bytes.size())) return false;
        points.resize(count * 2);
        for (std::size_t i = 0; i < count * 2; ++i) points[i] = bytecodec::GetF64(bytes.data() + 8 * i);
    }

    record.FrameNumber = frame.Number;
    std::copy(frame.Bounds, frame.Bounds + 4, record.SheetRect);
    double south = 0, west = 0, north = 0, east = 0;
    if (!sem.empty() && ParseCornerSemantics(sem.data(), int(sem.size()), south, west, north, east) > 0) {
        const double geo[8] = {south, west, north, west, north, east, south, east};
        std::copy(geo, geo + 8, record.GeoCorners);
        for (int i = 0; i < 4; ++i) {
            double easting = 0, northing = 0;
            GeoToGauss(geo[2 * i], geo[2 * i + 1], losqk, easting, northing, CodeEllipsoid, CodeProjection);
            record.FrameCorners[2 * i] = easting;
            record.FrameCorners[2 * i + 1] = northing;
        }
        if (hasCorners) *hasCorners = true;
    }
    FrameList.push_back({std::move(points), losqk});
    return true;
}

// ---------------------------------------------------------------------------------------
// Axial meridian and region rectangle.

bool TCreatPasportReg::SetLosqk(int mode) {
    if (FrameList.empty() || !PasportReg) return false;
    if (mode == 0) {
        double lo = FrameList.front().Losqk, hi = lo;
        for (const TSheetFrame& f : FrameList) {
            lo = std::min(lo, f.Losqk);
            hi = std::max(hi, f.Losqk);
        }
        const double proposal = (lo + hi) * 0.5;
        PasportReg->AxialMeridian = proposal;
        double answer = proposal;
        if (Meridian && Meridian->AskMeridian(answer)) {
            // Degrees read back from the dialog may miss a sheet's own meridian by a last
            // bit; taken as they are, the sheets of that meridian would be re-projected
            // for nothing (and rewritten by the loader), so such a value is the sheet's.
            for (const TSheetFrame& f : FrameList)
                if (std::fabs(answer - f.Losqk) <= 1e-12) answer = f.Losqk;
            PasportReg->AxialMeridian = answer;
        }
    }
    const double L0 = PasportReg->AxialMeridian;

    std::vector<std::array<double, 4>> rects;
    for (const TSheetFrame& f : FrameList) {
        const std::size_t n = f.Points.size() / 2;
        if (n == 0) continue;
        std::array<double, 4> r = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::lowest(),
                                   std::numeric_limits<double>::lowest()};
        for (std::size_t i = 0; i < n; ++i) {
            double x = f.Points[2 * i], y = f.Points[2 * i + 1];
            if (f.Losqk != L0) {
                double B = 0, L = 0;
                MapFrameToGeo(x, y, f.Losqk, CodeProjection, CodeEllipsoid, 0.0, 0.0, 0.0, 1.0, B, L);
                GeoToMapFrame(B, L, L0, CodeProjection, CodeEllipsoid, 0.0, 0.0, 0.0, 1.0, x, y);
            }
            r[0] = std::min(r[0], x);
            r[1] = std::min(r[1], y);
            r[2] = std::max(r[2], x);
            r[3] = std::max(r[3], y);
        }
        rects.push_back(r);
    }
    FrameList.clear();
    if (rects.empty()) return true;
    double* rect = PasportReg->Rect;
    if (mode != 1) std::copy(rects[0].begin(), rects[0].end(), rect);
    for (const auto& r : rects) {
        rect[0] = std::min(rect[0], r[0]);
        rect[1] = std::min(rect[1], r[1]);
        rect[2] = std::max(rect[2], r[2]);
        rect[3] = std::max(rect[3], r[3]);
    }
    return true;
}
