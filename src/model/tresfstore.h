#pragma once
// The classifier resource store: every file of the classifier in memory, by the section
// and key name under which the technological ini file names it.
//
// One store is built at start-up and shared by pointer with every map, window, reader
// and load thread. Load threads and the drawing look resources up while the GUI thread
// may add the tactical sets. Entries are never removed and their bytes never change, so
// pointers handed out stay valid for the store's lifetime; each section is a list that
// only grows at its end, appended under a lock and read without one (the drawing looks
// up a library for every object it draws).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/tresf.h"

// Codes the loaders return for the file that failed, one per classifier file.
enum ResFKindCode : int {
    kResFSignText = -12,
    kResFLineText = -13,
    kResFBrushText = -14,
    kResFTextText = -15,
    kResFSignLib = -16,
    kResFLineLib = -17,
    kResFBrushLib = -18,
    kResFPalette = -19,
    kResFClassText = -20,
    kResFPriznText = -21,
    kResFPlaneText = -22,
    kResFClassQorText = -50,
    kResFPriznQorText = -51,
    kResFObjQorText = -60,
    kResFSignQorLib = -61,
    kResFLineQorLib = -62,
    kResFBrushQorLib = -63,
    kResFPlaneQorText = -64,
    kResFPlaneSpecUz = -65,
    kResFKtiPlaneText = -70,
    kResFKtiObjText = -71,
    kResFKtiPriznText = -72,
};

class TResFStore {
public:
    // Keeps both paths (8-bit strings); reads nothing.
    TResFStore(std::string technologicalIniPath, std::string optionsPath);
    TResFStore(const TResFStore&) = delete;
    TResFStore& operator=(const TResFStore&) = delete;

    // The main set, fourteen files: 0, or the code of the first file that failed.
    int LoadMain();
    // The tactical sign, line and brush libraries: 1, or -61, -62, -63.
    int LoadOtoLibs();
    // The tactical text files: 1, or -64, -65, -60, -50, -51.
    int LoadOtoTexts();

    // 0 loaded (or already present), -1 the key has no value in the ini file, -2 the
    // named file could not be read. Kind 'T' reads a text file, anything else binary.
    int LoadResource(const std::string& iniPath, const std::string& section, const std::string& key, char kind);
    // Fill `out` with the file and Name = key. Text: -1 when the file does not open or
    // holds no character. Binary: -1 when it does not open, -2 when it is empty or
    // shorter than two bytes. 0 on success.
    static int ReadTextFile(const std::string& path, const std::string& key, TResF& out);
    static int ReadBinaryFile(const std::string& path, const std::string& key, TResF& out);

    // Stores a copy unless the section already holds one of the same Name; false only
    // for a section name that is not one of the seven.
    bool Add(const std::string& section, const TResF& resource);
    // The first resource of that Name in the section, or null.
    TResF* Find(const std::string& section, const std::string& key) const;
    // The first resource of a section, or null.
    TResF* First(const std::string& section) const;
    // The number of resources in a section (0 for an unknown name).
    int Count(const std::string& section) const;

    // The text table of an object kind character; "ObjQor TextFile" when tactical.
    TResF* GetTextResource(char kind, bool tactical) const;
    // The library of a library kind: 1 to 3 the map set, 11 to 13 the tactical set.
    TResF* GetLibResource(int libraryKind) const;

    // The key name a load code stands for, "NoFound" for any other code.
    static std::string KindName(int code);

    // The value of key in section of the ini file at path, or the default (see
    // model/iniread.h). The file is read anew at every call.
    static std::string ReadIniValue(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path);
    // A number of section OPTIONS of the options file, or the default.
    float ReadOption(const std::string& key, float defaultValue) const;

    // Folder in which relative resource names of the ini file are looked up; empty (the
    // default) means the process's current folder. The program sets its own folder, where
    // the Windows program found them when started there.
    void SetResourceFolder(const std::string& folder) { resourceFolder_ = folder; }
    const std::string& ResourceFolder() const { return resourceFolder_; }
    // The path under which a value of the ini file is opened: backslashes become '/', a
    // relative name is taken in the resource folder, "." and ".." are resolved by name.
    // Blanks stay.
    std::string ResolveResourcePath(const std::string& value) const;
    // The file or folder the ini file names under section and key (defaultValue when it
    // names none), blanks at its ends cut, found as the classifier's files are
    // (ResolveResourcePath) and made absolute from the current folder when no resource
    // folder is set. The converters' code tables are found this way.
    std::string ResolveIniPath(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const;

    const std::string& IniPath() const { return iniPath_; }
    const std::string& OptionsPath() const { return optionsPath_; }

private:
    // Appended to under lock_; read without it. A node is published (by the release
    // store of the link to it) only once it is complete.
    class SectionList {
    public:
        SectionList() = default;
        SectionList(const SectionList&) = delete;
        SectionList& operator=(const SectionList&) = delete;
        ~SectionList();
        struct Node {
            std::shared_ptr<TResF> res;
            std::atomic<Node*> next{nullptr};
        };
        const Node* Head() const { return head_.load(std::memory_order_acquire); }
        int Size() const { return size_.load(std::memory_order_acquire); }
        // Under the store's lock.
        void Append(std::shared_ptr<TResF> res);

    private:
        std::atomic<Node*> head_{nullptr};
        Node* tail_ = nullptr;
        std::atomic<int> size_{0};
    };
    struct LoadEntry {
        const char* section;
        const char* key;
        char kind;
        int code;
    };
    int LoadTable(const LoadEntry* entries, int count, int success);
    const SectionList* List(const std::string& section) const;
    SectionList* List(const std::string& section);

    std::string iniPath_;
    std::string optionsPath_;
    std::string resourceFolder_;
    mutable std::mutex lock_;
    SectionList tablib_, lib_, tablibQor_, libQor_, kti_, sprav_, palitra_;
};
