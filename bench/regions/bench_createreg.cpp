// Speed of creating a region passport: 100 sheets of 20 000 records each, the frame
// object written last as the converters write it, so finding it reads each records file
// to its end. Prints the creation time against merely reading the same records files'
// bytes (the floor) in the same run; the aim is a ratio of 1.5 or less. The whole
// creation also pays costs that do not grow with the sheets (the settings file written
// under its lock, the new passport, the log); the second benchmark times the sheet
// records alone (AddZap of every sheet and the rectangle) against the same floor, and
// the third removing one sheet from the 100-sheet region, which re-reads the frames of
// the 99 kept sheets.

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/f20sfixture.h"
#include "model/f20sfiles.h"
#include "model/tpasportreg0.h"
#include "model/tuserprompter.h"
#include "regions/tcreatpasportreg.h"
#include "regions/tnamelistinput.h"

#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSheets = 100;
constexpr int kRecords = 20000;  // per sheet, the frame included

// Chooses every sheet and the passport name; shows nothing.
class BenchPrompter : public TUserPrompter {
public:
    QStringList sheets;
    QString rag;
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return sheets; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return rag; }
    QString ExistingFolder(const QString&, const QString&) override { return {}; }
    void Message(Icon, const QString&, const QString&) override {}
    bool Ask(const QString&, const QString&) override { return false; }
    bool InputText(const QString&, const QString&, QString&) override { return false; }
};

struct Setup {
    Setup() : dir("bench_createreg") {
        for (int i = 0; i < kSheets; ++i) {
            std::string name = "N";
            name += std::to_string(3000 + i);
            fixtures::F20SSheetSpec s =
                fixtures::SampleSheet(dir.Path(), name, 10000.0 * (i % 10), 10000.0 * (i / 10),
                                      55.0 + (i / 10) / 12.0, 37.0 + (i % 10) / 8.0);
            fixtures::F20SObjectSpec frame = s.Objects[0];
            s.Objects.clear();
            s.Objects.reserve(kRecords);
            for (int n = 1; n < kRecords; ++n) {
                fixtures::F20SObjectSpec o;
                o.Number = n;
                o.Points = {1.0 * n, 2.0 * n};
                s.Objects.push_back(o);
            }
            frame.Number = kRecords;
            s.Objects.push_back(frame);
            const auto files = fixtures::WriteF20SSheet(s);
            prompter.sheets << QString::fromStdString(files.Passport);
            records.push_back(files.Records);
        }
        prompter.rag = QString::fromStdString(dir.Path() + "/bench.rag");
    }
    fixtures::ScratchDir dir;
    BenchPrompter prompter;
    std::vector<std::string> records;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Reads every records file whole in large blocks: no passport can be made faster.
double ReadFloorSeconds(const Setup& s) {
    std::vector<unsigned char> block(1 << 20);
    const auto t0 = Clock::now();
    for (const std::string& path : s.records) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        while (std::fread(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }
    benchmark::DoNotOptimize(block.data());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_CreateRegion(benchmark::State& state) {
    Setup& s = TheSetup();
    double floor = 0, create = 0;
    ReadFloorSeconds(s);  // warm the page cache for both
    for (auto _ : state) {
        floor += ReadFloorSeconds(s);
        const auto t0 = Clock::now();
        TCreatPasportReg worker(QString::fromStdString(s.dir.Path() + "/SetParam.ini"), &s.prompter, nullptr);
        worker.CreateReg();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        create += seconds;
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["create_ms"] = 1000.0 * create / n;
    state.counters["floor_ms"] = 1000.0 * floor / n;
    state.counters["ratio_to_floor"] = floor > 0 ? create / floor : 0.0;
    state.counters["records_per_s"] =
        benchmark::Counter(double(kSheets) * kRecords * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateRegion)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_SheetRecords(benchmark::State& state) {
    Setup& s = TheSetup();
    double floor = 0, work = 0;
    ReadFloorSeconds(s);
    const std::string rag = s.dir.Path() + "/records.rag";
    for (auto _ : state) {
        floor += ReadFloorSeconds(s);
        TCreatPasportReg worker(QString(), nullptr, nullptr);
        worker.PasportReg = new TPasportReg0();
        worker.PasportReg->CoordSystem = '3';
        worker.FileReg = std::fopen(rag.c_str(), "w+b");
        worker.PasportReg->Write(worker.FileReg);
        const auto t0 = Clock::now();
        for (const QString& sheet : s.prompter.sheets) worker.AddZap(sheet);
        worker.SetLosqk(2);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        work += seconds;
        state.SetIterationTime(seconds);
        if (worker.CountMaps != kSheets) state.SkipWithError("a sheet was refused");
    }
    const double n = double(state.iterations());
    state.counters["records_ms"] = 1000.0 * work / n;
    state.counters["floor_ms"] = 1000.0 * floor / n;
    state.counters["ratio_to_floor"] = floor > 0 ? work / floor : 0.0;
}
BENCHMARK(BM_SheetRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Chooses one name for removal.
class OneName : public TNameListInput {
public:
    QString name;
    bool ChooseNames(const QString&, const QStringList&, QStringList& chosen) override {
        chosen = {name};
        return true;
    }
};

void BM_RemoveSheet(benchmark::State& state) {
    Setup& s = TheSetup();
    const std::string whole = s.dir.Path() + "/whole.rag";
    {
        BenchPrompter create = s.prompter;
        create.rag = QString::fromStdString(whole);
        TCreatPasportReg worker(QString::fromStdString(s.dir.Path() + "/SetParam.ini"), &create, nullptr);
        worker.CreateReg();
    }
    const std::string work = s.dir.Path() + "/remove.rag";
    BenchPrompter choose;
    choose.rag = QString::fromStdString(work);
    OneName names;
    names.name = QFileInfo(s.prompter.sheets[50]).fileName();
    double floor = 0, remove = 0;
    ReadFloorSeconds(s);
    for (auto _ : state) {
        std::filesystem::copy_file(whole, work, std::filesystem::copy_options::overwrite_existing);
        floor += ReadFloorSeconds(s);
        const auto t0 = Clock::now();
        // The passport is chosen through the open dialog, answered like the save dialog.
        struct Chooser : BenchPrompter {
            QString OpenFileName(const QString&, const QString&, const QString&) override { return rag; }
        } prompter;
        prompter.rag = choose.rag;
        TCreatPasportReg worker(QString::fromStdString(s.dir.Path() + "/SetParam.ini"), &prompter, nullptr,
                                &names);
        const int rc = worker.DeleteZapReg();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        remove += seconds;
        state.SetIterationTime(seconds);
        if (rc != 1) state.SkipWithError("removing failed");
    }
    const double n = double(state.iterations());
    state.counters["remove_ms"] = 1000.0 * remove / n;
    state.counters["floor_ms"] = 1000.0 * floor / n;
    state.counters["ratio_to_floor"] = floor > 0 ? remove / floor : 0.0;
}
BENCHMARK(BM_RemoveSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
