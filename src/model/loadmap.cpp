/*
 * Loads a single sheet or a whole region of sheets, and words the messages on what could not be
 * read or written. LoadSheet works on the calling thread and gives out a map only when it was
 * read. LoadRegion fills a shared state, lets OpenMP workers run LoadRegionSheet on one sheet
 * each, and after they finish removes the sheets marked as deleted, writes the report and settles
 * the result. The workers share the region, the reader and a few atomic counters, and take a lock
 * to extend the region's bounds.
 */
#include "model/loadmap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <omp.h>

#include "model/cp1251.h"
#include "model/errortext.h"
#include "model/f20sfiles.h"
#include "model/pathtext.h"
#include "model/regionreport.h"
#include "model/sheetshortfall.h"
#include "model/tf20map.h"
#include "model/tfilef20s_v6.h"
#include "model/tmapstyle.h"
#include "model/tparammap.h"
#include "model/tpasportreg0.h"
#include "model/tpasportreg1.h"
#include "model/treg.h"
#include "model/usersettings.h"

namespace {

// Translations are looked up under this context name, so changing it would leave the messages
// untranslated.
QString tr(const char* text) { return QCoreApplication::translate("MyThreadLoadW", text); }

bool ReadRestyleFlag(const TLoadHost& host) {
    // Without a settings file the answer is the same as for a missing key: restyle.
    if (host.SettingsPath.empty()) return true;
    QSettings settings(PathText(host.SettingsPath), QSettings::IniFormat);
    return settings.value(kRestyleKey, true).toBool();
}

void ClearRestyleFlag(const TLoadHost& host) {
    if (host.SettingsPath.empty()) return;
    ChangeUserSettings(PathText(host.SettingsPath),
                       [](QSettings& settings) { settings.setValue(kRestyleKey, false); });
}

// The file name a sheet record holds (Windows-1251, as the passport was written on any
// system), as this system's file names are written; at most 64 characters.
std::string SheetFileName(const TF20Map& sheet) {
    // The cut comes before decoding: Windows-1251 has one byte per character, so 64 bytes are 64
    // characters. A sheet without a passport gives an empty name, which RegionSheetPath refuses.
    if (!sheet.Passport) return {};
    return QFile::encodeName(FromCp1251(sheet.Passport->GetFileName().substr(0, 64))).toStdString();
}

// What the workers of one region load share.
struct RegionLoadState {
    TReg* region = nullptr;
    TFileF20S_v6* reader = nullptr;
    const TLoadHost* host = nullptr;
    std::string folder;
    double meridian = 0.0;
    bool restyle = true;
    // Set to the number of sheets before the workers start and counted down at each failure, so it
    // means "loaded" only once all of them are done.
    std::atomic<int> loaded{0};
    // Counts the sheets whose reading has ended, well or badly. Sheets that did not open are left
    // out, so the last value can stay below the number of sheets.
    std::atomic<int> progress{0};
    std::atomic<long long> objects{0};
    // Stays 1 while nothing fails; otherwise holds the code of whichever failure was stored last,
    // which depends on the timing of the workers.
    std::atomic<int> result{1};
    std::mutex boundsLock;
};

// The body every worker runs on its own sheet.
void LoadRegionSheet(RegionLoadState& s, int index) {
    auto* sheet = dynamic_cast<TF20Map*>(s.region->At(index));
    if (sheet == nullptr) {
        s.result.store(kErrFormat);
        s.loaded.fetch_sub(1);
        return;
    }
    // Asked once for each sheet, on the worker's thread. A sheet already being read is finished,
    // while those not yet begun are passed over quickly.
    if (s.host->Interrupted && s.host->Interrupted()) {
        // Left empty, as a sheet whose files do not open.
        s.result.store(kErrReadFile);
        s.loaded.fetch_sub(1);
        return;
    }
    const std::string name = SheetFileName(*sheet);
    const std::string path = RegionSheetPath(s.folder, name);
    int rc = kErrOpenFile;
    if (path.empty())
        s.reader->Log(tr("Ошибка") + " " + tr("Недопустимое имя файла листа ") + PathText(name));
    else
        rc = s.reader->Open(path, *sheet);
    if (rc < 0) {
        // The sheet stays in the region without objects.
        sheet->CloseFiles(true, true, true);
        s.result.store(rc);
        s.loaded.fetch_sub(1);
        return;
    }
    sheet->FileName = path;
    // ReadMap gets a pointer, so each sheet has its own copy and the value shared by the workers
    // stays as it was.
    double meridian = s.meridian;
    rc = s.reader->ReadMap(path, *sheet, &meridian, s.restyle);
    const int progress = s.progress.fetch_add(1) + 1;
    // Called from the worker threads, so the host must cope with calls at the same time and with
    // numbers that arrive out of order.
    if (s.host->Progress) s.host->Progress(progress);
    if (rc < 0) {
        s.result.store(rc);
        // Only marked here: removing the sheet now would shift the indices the other workers go
        // by. LoadRegion takes it out after the loop.
        sheet->Deleted = 1;
        s.loaded.fetch_sub(1);
        sheet->CloseFiles(true, true, true);
        return;
    }
    sheet->CloseFiles(true, false, false);
    s.objects.fetch_add(sheet->LastNumber);
    // An empty rectangle would make the region recompute its bounds from sheets other
    // workers are still filling.
    if (sheet->SheetRect.IsEmpty()) return;
    std::lock_guard<std::mutex> guard(s.boundsLock);
    s.region->ExtendBounds(sheet->SheetRect, true);
}

// Tells the window of every file the load could not write, each once.
void TellUnwritten(const TLoadHost& host, QStringList texts) {
    texts.removeDuplicates();
    if (host.Unwritten)
        for (const QString& text : texts) host.Unwritten(text);
}

// The sheet indices by the size of their records files, largest first (ties and
// sheets whose files cannot be sized keep their order).
std::vector<int> SheetsLargestFirst(const RegionLoadState& s, int declared) {
    std::vector<std::pair<long long, int>> sized;
    sized.reserve(std::size_t(declared));
    for (int i = 0; i < declared; ++i) {
        // A sheet that cannot be sized sorts behind all others, even behind an empty file of 0
        // bytes. It still gets its place in the order, so no sheet is skipped.
        long long bytes = -1;
        if (auto* sheet = dynamic_cast<TF20Map*>(s.region->At(i)); sheet && sheet->Passport) {
            const std::string path = RegionSheetPath(s.folder, SheetFileName(*sheet));
            const std::string records = path.empty() ? std::string() : FindCompanion(path, 's');
            if (!records.empty()) {
                const QFileInfo info(PathText(records));
                if (info.exists()) bytes = info.size();
            }
        }
        sized.emplace_back(bytes, i);
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> order;
    order.reserve(sized.size());
    for (const auto& e : sized) order.push_back(e.second);
    return order;
}

}  // namespace

QStringList SheetShortfallLines(const TF20Map& sheet, const QString& path) {
    if (sheet.UnreadObjects <= 0) return {};
    QStringList lines;
    if (!path.isEmpty()) lines << path;
    // With 120 objects declared and 5 unread, the lines say 120 declared and 115 loaded.
    return lines << ObjectCountLines(sheet.DeclaredObjects, sheet.DeclaredObjects - sheet.UnreadObjects);
}

QStringList ObjectCountLines(int declared, int loaded) {
    return {tr("Объявлено количество объектов  ") + QString::number(declared),
            tr("Загружено количество объектов  ") + QString::number(loaded), tr("Не все объекты загружены  ")};
}

QStringList SetDamageLines(const TSheetShortfall& d, bool bareShown) {
    QStringList lines;
    // The file name and the number are filled into separate strings before these are joined, so a
    // "%1" within a file name is not replaced by the number. The checks below are independent, and
    // one set can yield several lines.
    const QString damaged = tr("Файл %1 поврежден: ");
    if (d.headerCut)
        lines << damaged.arg(PathText(d.records)) +
                     tr("заголовок обрезан (%1 байт из %2)").arg(std::max(0L, d.recordsSize)).arg(kF20SRecordSize);
    if (d.recordsMissing > 0)
        lines << damaged.arg(PathText(d.records)) +
                     tr("обрезан, не хватает записей объектов: %1").arg(d.recordsMissing);
    if (d.metricBeyond > 0)
        lines << damaged.arg(PathText(d.metric)) + tr("обрезан, не хватает метрики объектов: %1").arg(d.metricBeyond);
    if (d.semanticsBeyond > 0)
        lines << damaged.arg(PathText(d.semantics)) +
                     tr("обрезан, не хватает характеристик объектов: %1").arg(d.semanticsBeyond) +
                     (bareShown ? tr("; эти объекты показаны без характеристик") : QString());
    return lines;
}

QStringList DamagedSetLines(const std::string& path, bool bareShown) {
    const TSheetShortfall damage = CheckSheetFiles(path);
    QStringList lines = SetDamageLines(damage, bareShown);
    // Objects that lack only their characteristics still count as loaded. With 100 declared, 10
    // records missing and 3 objects without metric, 87 are reported as loaded.
    if (!lines.isEmpty() && damage.declared > 0)
        lines << ObjectCountLines(damage.declared, damage.declared - damage.recordsMissing - damage.metricBeyond);
    return lines;
}

QString RegionMissingRecordsLine(const TReg& region) {
    // Counted from the sheets made, not those left: the loader removes sheets it fails
    // to read.
    const int present = region.HeldSheets;
    if (region.DeclaredSheets <= present) return {};
    // With 3 sheets held, 4 declared gives the line for map 4 alone, and 6 declared gives the
    // range 4 - 6.
    if (region.DeclaredSheets == present + 1)
        return tr("Нет записи карты %1 в паспорте района").arg(present + 1);
    return tr("Нет записей карт %1 - %2 в паспорте района").arg(present + 1).arg(region.DeclaredSheets);
}

std::string RegionSheetPath(const std::string& regionFolder, const std::string& sheetName) {
    std::string name = sheetName;
    // Separators are unified first, so that the checks below see names written with backslashes
    // too: "..\a" is refused just like "../a". A refused name gives an empty path, which callers
    // must test for.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name[0] == '/') return {};
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Only a whole component ".." is refused; a name such as "a..b" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return {};
        start = end + 1;
    }
    if (name.back() == '/') return {};
    return regionFolder + "/" + name;
}

// Raises the soft limit towards wanted, at most to the hard limit, and never lowers it. With a
// soft limit of 1024 and wanted 2048, a hard limit of 4096 gives 2048 and one of 1500 gives 1500.
// Returns the limit then in force, wanted itself when there is no limit, or -1 when it cannot be
// read.
long RaiseOpenFileLimit(long wanted) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < rlim_t(wanted)) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : std::min(rlim_t(wanted), lim.rlim_max);
        // Taken over only on success, so a refused change returns the old limit.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
    }
    return lim.rlim_cur == RLIM_INFINITY ? wanted : long(lim.rlim_cur);
}

// Both sides must have a length: a single point or an exactly horizontal or vertical line has no
// drawn extent.
bool HasDrawnExtent(const TObj& map) {
    return map.Bounds.Width() >= 1e-12 && map.Bounds.Height() >= 1e-12;
}

// On success the caller owns the returned map. On failure the result is null, the map made here is
// destroyed, and result holds the error code.
TF20Map* LoadSheet(const TLoadHost& host, const std::string& fileName, TResFStore* store, int& result) {
    result = -1;
    auto map = std::make_unique<TF20Map>();
    TFileF20S_v6 reader(fileName);
    // Whatever the load's end, the files it could not write are told.
    struct Tell {
        const TLoadHost& host;
        const TFileF20S_v6& reader;
        // Runs on every return below. Being declared after the reader, this object is destroyed
        // before it, so the list of failures can still be read.
        ~Tell() { TellUnwritten(host, reader.WriteFailures()); }
    } tell{host, reader};
    result = reader.Open(fileName, *map);
    if (result < 0) return nullptr;

    map->Param->Flags |= kParamActiveMap;
    map->Param->Flags |= kParamMainMap;
    // When the load succeeds, this value is what the caller finds in result; the number ReadMap
    // returns is used only to detect failure.
    result = map->ReadCoordSystem();
    if (result < 0) return nullptr;

    map->Store = store;
    map->Style->Init(store);
    map->FileName = fileName;
    double meridian = -1.0;
    const int n = reader.ReadMap(fileName, *map, &meridian, true);
    map->CloseFiles(true, false, false);
    if (n <= 0) {
        // A sheet that opens but cannot be read is a failed load, not an empty success.
        result = n < 0 ? n : kErrReadFile;
        return nullptr;
    }
    map->Param->NominalScale = map->Scale;
    map->Param->Extent = map->SheetRect;
    for (const QString& line : SheetShortfallLines(*map, PathText(fileName))) reader.Log(line);
    // Reached only after a successful read, so a failed load leaves the flag as it was.
    ClearRestyleFlag(host);
    return map.release();
}

// Returns the region it was given, or null on failure. It does not delete the region in either
// case, so that stays with the caller.
TReg* LoadRegion(const TLoadHost& host, TReg* region, const std::string& fileName, TResFStore* store, int& result) {
    const bool restyle = ReadRestyleFlag(host);
    result = -1;
    if (region == nullptr || region->Passport == nullptr) return nullptr;

    const QString folder = QFileInfo(PathText(fileName)).absolutePath();
    RegionReport report(folder);
    report.Line("********************************************");
    report.Line(tr("Загрузка картографического района"));
    report.Line("--------------------------------------------");

    TFileF20S_v6 reader(fileName);

    RegionLoadState s;
    // The sheets the region holds; the region record may declare more than the passport
    // holds records for.
    const int present = region->Size();
    // Never below the number of sheets present, even if the region record declares fewer.
    const int declared = std::max(present, region->DeclaredSheets);
    s.region = region;
    s.reader = &reader;
    s.host = &host;
    s.folder = QFile::encodeName(folder).toStdString();
    s.restyle = restyle;
    s.loaded = present;
    s.meridian = region->Passport->AxialMeridian;
    QElapsedTimer timer;
    timer.start();

    // Done before the workers begin to open files. The answer is not needed: if the limit stays
    // too low, a sheet that cannot be opened is counted as failed by its worker.
    RaiseOpenFileLimit(2048);
    for (int i = 0; i < present; ++i)
        if (auto* sheet = dynamic_cast<TF20Map*>(region->At(i)); sheet && sheet->Store == nullptr) sheet->Store = store;

    report.Line(tr("Имя файла :") + " " + PathText(region->FileName));
    report.Line(tr("Масштаб:  1 : ") + " " + QString::number(region->Param.NominalScale));
    report.Line(tr("Значение осевого меридиана: ") + " " + QString::number(s.meridian, 'g', 6));
    if (region->Param.Projection == 1) report.Line(tr("Проекция Гаусса-Крюгера"));
    if (region->Param.Projection == 15) report.Line(tr("UTM проекция"));
    if (region->Param.Ellipsoid == 1) report.Line(tr("Эллипсоид Красовского"));
    if (region->Param.Ellipsoid == 9) report.Line(tr("Эллипсоид WGS-84"));

    if (present > 0) {
        int threads = host.Threads > 0 ? host.Threads : omp_get_num_procs();
        // No more workers than sheets, and at least one: 16 processors and 3 sheets give 3
        // threads.
        threads = std::max(1, std::min(threads, present));
        // Largest sheets first, handed out one at a time: a large sheet begun last would
        // keep one worker busy while the others wait.
        const std::vector<int> order = SheetsLargestFirst(s, present);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        // The order holds each index once, so no two workers fill the same sheet.
        for (int k = 0; k < present; ++k) LoadRegionSheet(s, order[std::size_t(k)]);
    }

    // The parallel loop ends only when all its workers have finished, so the counters are final
    // from here on.
    const int loaded = s.loaded.load();
    if (loaded != present) {
        // Runs from the end, so that a removal does not shift the sheets still to be looked at.
        // Sheets that failed to open are not marked and stay.
        for (int i = region->Size() - 1; i >= 0; --i) {
            TObj* sheet = region->At(i);
            if (sheet != nullptr && sheet->Deleted) region->Remove(i, true);
        }
    }
    // Taken before the closing lines of the report, so the time covers loading and removal but not
    // the writing of those lines.
    const qint64 elapsed = timer.elapsed();

    report.Line("--------------------------------------------");
    report.Line(tr("Объявлено количество карт  ") + QString::number(declared) + " ");
    report.Line(tr("Загружено количество карт  ") + QString::number(loaded) + " ");
    if (loaded != declared) report.Line(tr("Не все карты загружены  "));
    if (const QString missing = RegionMissingRecordsLine(*region); !missing.isEmpty()) report.Line(missing);
    // Sheets read only in part: which, and how many objects are missing.
    for (int i = 0; i < region->Size(); ++i)
        if (auto* sheet = dynamic_cast<TF20Map*>(region->At(i)))
            for (const QString& line : SheetShortfallLines(*sheet, PathText(sheet->FileName)))
                report.Line(line);
    report.Line("::::::::::::::::::::::::::::::::::::::::::::::");
    report.Line("");
    report.Line(tr("Время загрузки (мс) ") + QString::number(elapsed));
    report.Line("::::::::::::::::::::::::::::::::::::::::::::::");
    report.Line("");
    report.Line(tr(" Общее количество объектов ") + QString::number(s.objects.load()));
    report.Close();
    QStringList unwritten;
    if (report.Failed()) unwritten << WriteFailureText(report.Path(), report.Reason());
    TellUnwritten(host, unwritten + reader.WriteFailures());

    // A region in which no sheet could be read is a failed load, whether its sheets
    // failed in reading (and were removed) or did not even open (and stayed empty).
    if (declared > 0 && loaded <= 0) {
        result = s.result.load();
        // No worker stored an error if, for instance, the region declares sheets but holds none.
        // The initial 1 would then look like success, so it is replaced.
        if (result > 0) result = kErrReadFile;
        if (host.Critical) host.Critical(tr("ТЕРВАН"), tr("Не выполнено\n,Район не загружен"));
        return nullptr;
    }
    // One loaded sheet is enough to get here, so 1 does not mean a complete region; what is
    // missing stands in the report.
    result = 1;
    region->ApplyPasport();
    ClearRestyleFlag(host);
    return region;
}
