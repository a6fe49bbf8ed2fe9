// A second copy of the program, as far as the map files see one: it opens sheets and
// regions with the program's own loader and edits them through the program's own
// write path, in a process of its own, on commands the tests send one line at a time.
//
//   open <path>                       a sheet, or a region (".rag"); answers
//                                     "opened <result> <sheets>", then per sheet
//                                     "sheet <i> <read only 0/1> <reason>"
//   move <sheet> <number> <dx> <dy>   the object's points moved; "result <code>"
//   delete <sheet> <number>           the object deleted; "result <code>"
//   close                             the map let go; "closed"
//   kill-parting-at <k>               the next opening that parts a partly shared set
//                                     kills this copy with SIGKILL before its member k
//                                     gets a copy of its own; "armed"
//   write-and-hang <passport>         a whole rewrite of the set begun and its temporaries
//                                     written, then nothing more ("writing"): the tests
//                                     kill it there
//   quit
//
// Each answer is one line (flushed); an unknown command answers "?".
//
// Started with arguments instead, it writes one set whole and is stopped in the middle,
// as a copy is that a kill, a crash or a power cut ends:
//
//   write-set <passport> <source passport> <point> <n> [kill|wait]
//
// writes the set of <passport> whole (its members in the order a layer save writes them:
// passport, records, metric, semantics) with the bytes of the set of <source passport>,
// and at the commit's point (TOutputSet::Point, by its number) with number n it kills
// itself with SIGKILL ("kill"), or says "stopped" and goes on once a line comes on its
// input ("wait"). It says "written" when the set is in place, "failed <text>" else.
//
//   write-files <point> <n> [kill|wait] <final> <source> [<final> <source> ...]
//
// writes the files whole as one group, as the raster transform writes its image with its
// transform and world files, each final with the bytes of its source, and stops at the
// point as write-set does. A final whose source is "--remove" is removed with the group
// (TOutputSet::RemoveWith), as a save of the workspace removes what it no longer names.
//
//   load <path>
//
// opens the sheet with the program's loader and says "opened <result>", then each text
// the user is told of its files ("told <text>", a line break in it written as "\n"),
// then "end".
//
//   remember <settings file> <key> <value>
//
// sets the key in the per-user settings file through the program's one writer of it and
// says "written", or "failed <reason>".

#include <QCoreApplication>
#include <QFile>
#include <QVector>
#include <QSettings>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/loadmap.h"
#include "model/tf20map.h"
#include "model/tfilef20s_v6.h"
#include "model/toutputset.h"
#include "model/tplane.h"
#include "model/treg.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "model/usersettings.h"

namespace {

std::vector<TF20Map*> SheetsOf(TObj* map) {
    std::vector<TF20Map*> out;
    if (auto* region = dynamic_cast<TReg*>(map)) {
        for (int i = 0; i < region->Size(); ++i)
            if (auto* s = dynamic_cast<TF20Map*>(region->At(i))) out.push_back(s);
    } else if (auto* sheet = dynamic_cast<TF20Map*>(map)) {
        out.push_back(sheet);
    }
    return out;
}

TVObj* ObjectOf(TF20Map* sheet, int number) {
    for (int i = 0; sheet && i < sheet->Size(); ++i)
        if (auto* plane = dynamic_cast<TPlane*>(sheet->At(i)))
            for (int k = 0; k < plane->Size(); ++k)
                if (auto* o = dynamic_cast<TVObj*>(plane->At(k)); o && !o->Deleted && o->Number == number) return o;
    return nullptr;
}

bool EndsWithRag(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".rag";
}

QByteArray FileBytes(const std::string& path) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `finals` whole with `contents`, `removed` removed with them, stopped at the
// point of the commit.
int WriteAndStop(const QStringList& finals, const QVector<QByteArray>& contents, int point, int at, bool wait,
                 const QStringList& removed = {}) {
    TOutputSet set;
    set.atPoint = [&](TOutputSet::Point p, int n) {
        if (int(p) != point || n != at) return;
        if (!wait) ::kill(::getpid(), SIGKILL);
        std::cout << "stopped" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    };
    if (set.WriteWhole(finals, contents, nullptr, {}, removed)) {
        std::cout << "written" << std::endl;
        return 0;
    }
    std::cout << "failed " << set.ErrorFile().toStdString() << ": " << set.ErrorText().toStdString() << std::endl;
    return 1;
}

int WriteSetAndStop(char** argv) {
    const std::string path = argv[2], source = argv[3];
    const std::string stem = path.substr(0, path.size() - 3), suffix = path.substr(path.size() - 2);
    const std::string sourceStem = source.substr(0, source.size() - 3);
    QStringList finals;
    QVector<QByteArray> contents;
    for (char letter : {'p', 's', 'm', 'h'}) {
        finals << QFile::decodeName(QByteArray::fromStdString(stem + letter + suffix));
        contents.append(FileBytes(sourceStem + letter + suffix));
    }
    return WriteAndStop(finals, contents, std::atoi(argv[4]), std::atoi(argv[5]), std::strcmp(argv[6], "wait") == 0);
}

int WriteFilesAndStop(int argc, char** argv) {
    QStringList finals, removed;
    QVector<QByteArray> contents;
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i + 1], "--remove") == 0) {
            removed << QFile::decodeName(argv[i]);
            continue;
        }
        finals << QFile::decodeName(argv[i]);
        contents.append(FileBytes(argv[i + 1]));
    }
    return WriteAndStop(finals, contents, std::atoi(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "wait") == 0,
                        removed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "write-set") == 0) return WriteSetAndStop(argv);
    if (argc >= 7 && argc % 2 == 1 && std::strcmp(argv[1], "write-files") == 0) return WriteFilesAndStop(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "remember") == 0) {
        const QString key = QString::fromUtf8(argv[3]), value = QString::fromUtf8(argv[4]);
        QString reason;
        const bool written = ChangeUserSettings(QFile::decodeName(argv[2]),
                                                [&](QSettings& s) { s.setValue(key, value); }, &reason);
        std::cout << (written ? std::string("written") : "failed " + reason.toStdString()) << std::endl;
        return written ? 0 : 1;
    }
    fixtures::ScratchDir classifierDir("secondcopy_classifier_" + std::to_string(::getpid()));
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(classifierDir.Path());
    TResFStore store(set.iniPath, set.optionsPath);
    if (store.LoadMain() != 0) {
        std::cout << "no classifier" << std::endl;
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
        std::vector<std::string> told;
        TLoadHost host;
        host.Unwritten = [&told](const QString& text) {
            told.push_back(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString());
        };
        int result = 0;
        std::unique_ptr<TObj> sheet(LoadSheet(host, argv[2], &store, result));
        std::cout << "opened " << result << "\n";
        for (const std::string& text : told) std::cout << "told " << text << "\n";
        std::cout << "end" << std::endl;
        return 0;
    }
    std::unique_ptr<TObj> map;
    std::unique_ptr<TOutputSet> hanging;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "open") {
            std::string path;
            std::getline(in >> std::ws, path);
            int result = 0;
            map.reset();
            if (EndsWithRag(path)) {
                FILE* f = std::fopen(path.c_str(), "rb");
                auto region = std::make_unique<TReg>(f, &store, path);
                if (f) std::fclose(f);
                region->PassportFile = nullptr;
                if (LoadRegion(TLoadHost(), region.get(), path, &store, result) == region.get())
                    map = std::move(region);
            } else {
                map.reset(LoadSheet(TLoadHost(), path, &store, result));
            }
            const std::vector<TF20Map*> sheets = SheetsOf(map.get());
            std::cout << "opened " << result << " " << sheets.size() << "\n";
            for (std::size_t i = 0; i < sheets.size(); ++i)
                std::cout << "sheet " << i << " " << (sheets[i]->ReadOnly ? 1 : 0) << " "
                          << (sheets[i]->ReadOnly ? sheets[i]->ReadOnlyReason : sheets[i]->WriteRefusal()) << "\n";
            std::cout << std::flush;
        } else if (command == "move" || command == "delete") {
            std::size_t index = 0;
            int number = 0;
            double dx = 0, dy = 0;
            in >> index >> number;
            if (command == "move") in >> dx >> dy;
            const std::vector<TF20Map*> sheets = SheetsOf(map.get());
            TVObj* o = index < sheets.size() ? ObjectOf(sheets[index], number) : nullptr;
            int code = -7;
            if (o && command == "delete") {
                code = o->SetRecordActive(0);
                if (code == 1) o->Deleted = true;
            } else if (o) {
                std::vector<unsigned char> raw(o->MetricLength);
                const int got = o->ReadMetric(raw.data(), int(raw.size()));
                std::vector<double> xy(std::size_t(std::max(got, 0)) / 8);
                std::memcpy(xy.data(), raw.data(), xy.size() * 8);
                for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
                    xy[k] += dx;
                    xy[k + 1] += dy;
                }
                o->SetMetricInfo(xy.data(), int(xy.size()));
                code = o->WriteMetric(xy.data(), int(xy.size() * 8));
            }
            std::cout << "result " << code << std::endl;
        } else if (command == "kill-parting-at") {
            int at = -1;
            in >> at;
            TFileF20S_v6::SetPartingStepForTest([at](int k) {
                if (k == at) ::kill(::getpid(), SIGKILL);
            });
            std::cout << "armed" << std::endl;
        } else if (command == "close") {
            map.reset();
            std::cout << "closed" << std::endl;
        } else if (command == "write-and-hang") {
            std::string path;
            std::getline(in >> std::ws, path);
            const std::string stem = path.substr(0, path.size() - 3);
            const std::string suffix = path.substr(path.size() - 2);
            QStringList finals;
            for (char letter : {'s', 'm', 'h', 'p'})
                finals << QFile::decodeName(QByteArray::fromStdString(stem + letter + suffix));
            hanging = std::make_unique<TOutputSet>();
            if (!hanging->Create(finals)) {
                std::cout << "refused " << hanging->Refusal() << std::endl;
                continue;
            }
            for (int i = 0; i < hanging->Count(); ++i)
                if (FILE* f = hanging->Open(i)) std::fputs("half", f), std::fflush(f);
            std::cout << "writing" << std::endl;
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
        } else if (command == "quit") {
            break;
        } else {
            std::cout << "?" << std::endl;
        }
    }
    return 0;
}
