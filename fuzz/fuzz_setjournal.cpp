// The journal a whole write of a set leaves beside it, as the next opening of the set
// reads it: a file anyone can put in a map folder. The first byte of the input holds
// flags, the rest is the journal:
//   bit 0  its length and check sum are made right, so that what lies behind them is
//          reached;
//   bit 1  it is also acted on, as a journal of the set N3701 of a scratch folder that
//          holds the set, another set, another file and files beside the folder;
//   bit 2  (with bit 1) the inode of each file it names is put in it, as a writer does;
//   bit 3  (with bit 1) it lies there in the done state;
//   bit 4  (with bit 1) it is acted on as the journal of a group of other files (an image
//          "scan.tif" with its transform and world files) of that folder;
//   bit 5  (with bit 1, run as root) it belongs to another user, whose files none of the
//          folder's are.
// A journal that reads is written again byte for byte; acting on a set's journal never
// touches a file of another set, another file of the folder, or anything outside it;
// acting on a group's never touches anything outside the folder; acting on another
// user's never touches a file that is not his.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "model/bytecodec.h"
#include "model/replacedfile.h"
#include "model/tsetjournal.h"

namespace {

const char* const kMembers[] = {"N3701.p06", "N3701.s06", "N3701.m06", "N3701.h06"};
const char* const kGroup[] = {"scan.tif", "scan.itt", "scan.tfw"};
// Files recovery must leave as they are: (path under the scratch folder, content).
const std::pair<const char*, const char*> kUntouchable[] = {
    {"outside.s06", "beside the folder"},
    {"other/N3701.s06", "another folder's set"},
    {"set/N3702.s06", "another set"},
    {"set/N3701.dat", "another file of the set's name"},
};

std::string Root() {
    return fuzzsupport::ScratchFolder();
}
std::string SetFolder() {
    return Root() + "/set";
}

std::string Side(const char* member, const char* unique, const char* suffix) {
    return SideNamePrefix(member).toStdString() + unique + suffix;
}

void Reset() {
    std::error_code ec;
    std::filesystem::remove_all(SetFolder(), ec);
    std::filesystem::remove_all(Root() + "/other", ec);
    std::filesystem::create_directories(SetFolder());
    std::filesystem::create_directories(Root() + "/other");
    for (const char* m : kGroup) {
        fuzzsupport::WriteFile(SetFolder() + "/" + m, std::string("old ") + m);
        fuzzsupport::WriteFile(SetFolder() + "/" + Side(m, "abcdef", ".old"), std::string("kept ") + m);
        fuzzsupport::WriteFile(SetFolder() + "/" + Side(m, "ghijkl", ".tmp"), std::string("new ") + m);
    }
    for (const char* m : kMembers) {
        fuzzsupport::WriteFile(SetFolder() + "/" + m, std::string("old ") + m);
        fuzzsupport::WriteFile(SetFolder() + "/" + Side(m, "abcdef", ".old"), std::string("kept ") + m);
        fuzzsupport::WriteFile(SetFolder() + "/" + Side(m, "ghijkl", ".tmp"), std::string("new ") + m);
    }
    for (const auto& [path, content] : kUntouchable) fuzzsupport::WriteFile(Root() + "/" + path, content);
}

uint64_t CheckSum(const std::string& bytes, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void MakeWhole(std::string& bytes) {
    if (bytes.size() < 22) return;
    auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
    bytecodec::PutU32(raw + 8, uint32_t(bytes.size()));
    bytecodec::PutU64(raw + bytes.size() - 8, CheckSum(bytes, bytes.size() - 8));
}

QByteArray Sample(bool kept, bool group, int version) {
    TSetJournal j;
    j.version = version;
    j.kind = group ? TSetJournal::Kind::Group : TSetJournal::Kind::Set;
    j.lead = group ? "scan.tif" : "N3701.s06";
    for (const char* m : group ? std::vector<const char*>(std::begin(kGroup), std::end(kGroup))
                               : std::vector<const char*>(std::begin(kMembers), std::end(kMembers))) {
        TSetJournal::Entry e;
        e.final = m;
        e.temp = QByteArray::fromStdString(Side(m, "ghijkl", ".tmp"));
        if (kept) e.kept = QByteArray::fromStdString(Side(m, "abcdef", ".old"));
        e.newInode = 1;
        j.entries.push_back(e);
    }
    return EncodeSetJournal(j);
}

std::vector<std::string> SampleInputs() {
    std::vector<std::string> inputs;
    for (const char flags : {'\x00', '\x01', '\x06', '\x0E', '\x07'})
        for (const bool kept : {true, false})
            for (const int version : {1, 2}) inputs.push_back(std::string(1, flags) + Sample(kept, false, version).toStdString());
    for (const char flags : {'\x16', '\x1E', '\x17', '\x26', '\x2E', '\x36'})
        for (const bool kept : {true, false})
            inputs.push_back(std::string(1, flags) + Sample(kept, flags & 16, 2).toStdString());
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > size_t(kSetJournalMaxBytes) + 1) return 0;
    const uint8_t flags = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (flags & 1) MakeWhole(bytes);
    TSetJournal journal;
    const bool read = DecodeSetJournal(QByteArray::fromStdString(bytes), &journal);
    if (read && EncodeSetJournal(journal).toStdString() != bytes) __builtin_trap();
    if (!(flags & 2)) return 0;

    Reset();
    if (read && (flags & 4)) {
        for (TSetJournal::Entry& e : journal.entries) {
            struct stat st {};
            if (::lstat((SetFolder() + "/" + e.final.toStdString()).c_str(), &st) == 0) NoteNewFile(&e, st);
        }
        bytes = EncodeSetJournal(journal).toStdString();
    }
    const bool group = (flags & 16) != 0;
    std::string name =
        SetJournalPattern(QString::fromStdString(SetFolder()), group ? "scan.tif" : "N3701.s06").toStdString();
    name.replace(name.size() - 10, 6, "fuzzed");
    if (flags & 8) name = SetJournalDoneName(QByteArray::fromStdString(name)).toStdString();
    fuzzsupport::WriteFile(name, bytes);
    // Another user's journal: every file of the folder but the journal stays as it was.
    const bool foreign = (flags & 32) != 0 && ::geteuid() == 0 && ::chown(name.c_str(), 54321, 54321) == 0;
    std::map<std::string, std::string> before;
    if (foreign)
        for (const auto& entry : std::filesystem::directory_iterator(SetFolder()))
            if (entry.path().string() != name)
                before[entry.path().string()] = fuzzsupport::ReadFile(entry.path().string());
    const auto untouched = [&] {
        for (const auto& [path, content] : before)
            if (fuzzsupport::ReadFile(path) != content) return false;
        return true;
    };
    if (group) {
        RecoverGroupWrites(QString::fromStdString(SetFolder() + "/scan.tif"), 0);
        // A group's journal names files of its folder only.
        for (const auto& [path, content] : kUntouchable)
            if (std::string(path).rfind("set/", 0) != 0 && fuzzsupport::ReadFile(Root() + "/" + path) != content)
                __builtin_trap();
        if (!untouched()) __builtin_trap();
        return 0;
    }
    RecoverSetWrites(SetFolder() + "/N3701.p06", 0);
    for (const auto& [path, content] : kUntouchable)
        if (fuzzsupport::ReadFile(Root() + "/" + path) != content) __builtin_trap();
    if (!untouched()) __builtin_trap();
    return 0;
}
