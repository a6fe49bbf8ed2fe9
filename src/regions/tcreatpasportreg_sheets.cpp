// Attaching sheets to a region passport and removing them.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/tf20sheader.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/tsetjournal.h"
#include "model/tuserprompter.h"
#include "model/userfiles.h"
#include "regions/tcreatpasportreg.h"
#include "regions/tnamelistinput.h"
#include "regions/tpassportfile.h"

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TCreatPasportReg", text);
}

std::string Local8(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool HasCorners(const TPasportReg1& record) {
    for (double v : record.GeoCorners)
        if (v != 0.0) return true;
    return false;
}

// The system's words for the last failed call.
QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString TCreatPasportReg::FailureText(int result) const {
    // A file the program shows is told by what shows it.
    QString text = FailedFile.isEmpty() ? GetErrorText(result) : RefusalReason(result, FailedFile);
    if (!FailedFile.isEmpty()) text += "\n" + FailedFile;
    if (!FailReason.isEmpty()) text += "\n" + FailReason;
    return text;
}

void TCreatPasportReg::ShowResult(int result) {
    // -1 is the user's cancelled choice of the passport, not a failure.
    if (result >= 0 || result == kErrOpenFile || !Prompter) return;
    Prompter->Message(TUserPrompter::Icon::Critical, tr("Ошибка"), FailureText(result));
}

QString TCreatPasportReg::ChoosePasportFile() {
    if (!Prompter) return {};
    QSettings settings(NameSetParam, QSettings::IniFormat);
    const QString remembered = settings.value(QStringLiteral("NameMap"), QStringLiteral("NoMap")).toString();
    return Prompter->OpenFileName(tr("Открыть файл паспорта района"), QFileInfo(remembered).path(),
                                  tr("Файл паспорта района ") + QStringLiteral(" (*.rag)"));
}

bool TCreatPasportReg::GetZapNames(std::vector<std::string>& names) {
    if (!PasportReg || !FileReg) return false;
    for (int i = 1; i <= PasportReg->SheetCount; ++i) {
        TPasportReg1 record;
        if (!record.Read(FileReg, i)) return false;
        names.push_back(record.GetFileName());
    }
    return true;
}

int TCreatPasportReg::ReloadSheetFrame(const TPasportReg1& record) {
    const QString folder = FromCp1251(record.GetFolder()) + "/";
    const std::string sheet = Local8(folder + FromCp1251(SheetKey(record.GetFileName())));
    // A whole write of the set that was cut is undone before it is read.
    if (const int refused = TakeBackCutWrite(sheet)) return refused;
    FILE* records = OpenMapFile(sheet, "s", "ro");
    if (!records) return kErrOpenRecords;
    const std::string metricName = FixedUntilZero(record.MetricName);
    const std::string semName = FixedUntilZero(record.SemName);
    FILE* metric =
        metricName.empty() ? nullptr : std::fopen(Local8(folder + FromCp1251(metricName)).c_str(), "rb");
    if (!metric) {
        std::fclose(records);
        return kErrOpenMetric;
    }
    FILE* semantics =
        semName.empty() ? nullptr : std::fopen(Local8(folder + FromCp1251(semName)).c_str(), "rb");
    if (!semantics) {
        std::fclose(records);
        std::fclose(metric);
        return kErrOpenSemantics;
    }
    TF20SHeader header;
    int result = 1;
    if (header.Read(records) < 0) {
        result = kErrReadFile;
    } else {
        TPasportReg1 scratch;
        ReadSheetFrame(records, metric, semantics, nullptr, header.LastNumber, header.AxialMeridian, scratch);
    }
    std::fclose(records);
    std::fclose(metric);
    std::fclose(semantics);
    return result;
}

int TCreatPasportReg::AddZapReg() {
    CountMaps = 0;
    CloseRegionFile();
    FrameList.clear();
    FolderListings.clear();
    NoteFailure(QString(), QString());
    delete PasportReg;
    PasportReg = new TPasportReg0();
    auto finish = [this](int result) {
        CloseRegionFile();
        delete PasportReg;
        PasportReg = nullptr;
        return result;
    };

    const QString passport = ChoosePasportFile();
    if (passport.isEmpty()) return finish(kErrOpenFile);
    // Read only: the old passport is never written, only replaced whole.
    FileReg = std::fopen(Local8(passport).c_str(), "rb");
    if (!FileReg) {
        NoteFailure(passport, SystemReason());
        return finish(kErrOpenPassport);
    }
    // A file that is no region passport is neither extended nor replaced.
    if (const int read = PasportReg->ReadRegion(FileReg); read != 1) {
        if (read == kErrNotRegion) NoteFailure(passport, QString());
        return finish(read);
    }
    const int heldCount = PasportReg->SheetCount;
    CountMaps = heldCount;
    SetCodesFromRegion();
    RegionCornersSet = false;
    for (double v : PasportReg->Corners)
        if (v != 0.0) RegionCornersSet = true;

    // The records files of the folder that the passport does not hold yet and that can
    // be a sheet: those of a set with its passport beside them. User maps (".svc" user
    // data, ".spc" tactical, in any case) are sets of the same form but no sheets, and
    // an SXF source or a Shapefile beside the sheets has no passport.
    std::vector<std::string> held;
    GetZapNames(held);
    std::set<std::string> heldKeys;
    for (const std::string& n : held) heldKeys.insert(SheetKey(n));
    const QString folder = QFileInfo(passport).absolutePath();
    QDir dir(folder);
    QSet<QString> present;
    for (const QString& name : dir.entryList(QDir::Files)) present.insert(name.toLower());
    const QStringList listed =
        dir.entryList({QStringLiteral("*.s*")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList offered;
    for (const QString& name : listed) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix.size() != 3 || suffix == QLatin1String("svc") || suffix == QLatin1String("spc")) continue;
        const QString passportName = name.left(name.size() - 3) + QLatin1Char('p') + suffix.mid(1);
        if (!present.contains(passportName.toLower())) continue;
        if (heldKeys.count(SheetKey(ToCp1251(name))) > 0) continue;
        offered << name;
    }

    QStringList chosen;
    if (!Names || !Names->ChooseNames(tr("Выбор файлов для присоединения"), offered, chosen)) chosen.clear();
    chosen.removeAll(QString());
    if (chosen.isEmpty()) return finish(1);  // the passport stays as it is

    // The new passport: the old one's bytes, the new sheet records after them.
    FILE* old = FileReg;
    FileReg = nullptr;
    const int started = StartNewPassport(passport, old);
    std::fclose(old);
    if (started < 0) return finish(started);
    for (const QString& name : chosen) {
        const QString path = folder + "/" + name;
        const int rc = AddZap(path);
        if (rc == kErrWriteFile) {
            // The passport cannot take the record: no sheet is attached.
            NoteFailure(passport, NewPassport->Reason());
            return finish(kErrWriteFile);
        }
        if (rc < 1 && Prompter)
            Prompter->Message(TUserPrompter::Icon::Warning, tr("Сообщение"), GetErrorText(rc) + "\n" + path);
    }
    if (CountMaps == heldCount) return finish(1);  // every sheet refused: nothing changed
    PasportReg->SheetCount = CountMaps;
    if (!FrameList.empty()) SetLosqk(1);
    return finish(CommitNewPassport() ? 1 : kErrWriteFile);
}

int TCreatPasportReg::DeleteZapReg() {
    CountMaps = 0;
    CloseRegionFile();
    FrameList.clear();
    NoteFailure(QString(), QString());
    delete PasportReg;
    PasportReg = new TPasportReg0();
    FILE* old = nullptr;
    auto finish = [&](int result) {
        if (old) std::fclose(old);
        CloseRegionFile();
        delete PasportReg;
        PasportReg = nullptr;
        FrameList.clear();
        return result;
    };

    const QString passport = ChoosePasportFile();
    if (passport.isEmpty()) return finish(kErrOpenFile);
    // Read only: the old passport is never written, only replaced whole.
    FileReg = std::fopen(Local8(passport).c_str(), "rb");
    if (!FileReg) {
        NoteFailure(passport, SystemReason());
        return finish(kErrOpenPassport);
    }
    if (const int read = PasportReg->ReadRegion(FileReg); read != 1) {
        if (read == kErrNotRegion) NoteFailure(passport, QString());
        return finish(read);
    }
    SetCodesFromRegion();

    std::vector<std::string> names;
    if (!GetZapNames(names)) return finish(kErrReadFile);
    QStringList shown;
    for (const std::string& n : names) shown << FromCp1251(n);
    QStringList chosen;
    if (!Names || !Names->ChooseNames(tr("Выбор файлов для удаления"), shown, chosen) || chosen.isEmpty())
        return finish(1);
    std::set<std::string> dropped;
    for (const QString& n : chosen) dropped.insert(ToCp1251(n));

    // The new passport under a name of its own: no file of the folder is touched until
    // it takes the passport's place.
    old = FileReg;
    FileReg = nullptr;
    if (const int started = StartNewPassport(passport); started < 0) return finish(started);

    // The kept sheets alone give the region its corners.
    std::fill(PasportReg->Corners, PasportReg->Corners + 8, 0.0);
    RegionCornersSet = false;
    int kept = 0;
    for (int i = 1; i <= PasportReg->SheetCount; ++i) {
        if (dropped.count(names[std::size_t(i - 1)]) > 0) continue;
        TPasportReg1 record;
        if (!record.Read(old, i)) return finish(kErrReadFile);
        if (kept == 0 && !PasportReg->Write(FileReg)) {
            NoteFailure(passport, NewPassport->Reason());
            return finish(kErrWriteFile);
        }
        // Records without corners (frames without "19:") leave the region's corners alone.
        if (HasCorners(record)) WidenRegionCorners(record);
        ReloadSheetFrame(record);
        record.Position = ++kept;
        if (!record.Append(FileReg)) {
            NoteFailure(passport, NewPassport->Reason());
            return finish(kErrWriteFile);
        }
    }

    if (kept == 0) {
        // Every sheet removed: no passport is left.
        std::fclose(old);
        old = nullptr;
        CloseRegionFile();
        if (std::remove(Local8(passport).c_str()) != 0) {
            NoteFailure(passport, SystemReason());
            return finish(kErrWriteFile);
        }
        return finish(1);
    }
    PasportReg->SheetCount = kept;
    SetLosqk(2);
    std::fclose(old);
    old = nullptr;
    return finish(CommitNewPassport() ? 1 : kErrWriteFile);
}
