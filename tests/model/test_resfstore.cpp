// The classifier resource store: loading a generated classifier set, the failure codes
// and their names, the look-ups, and the file readers.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "fixtures/classifierfixture.h"
#include "model/tresfstore.h"

namespace test_resfstore_cases {

namespace {

// Runs TResFStore against classifier sets that the fixture generates into a temporary folder. A
// typical case writes a set, builds a store from the returned ini and options paths, calls
// LoadMain and, where needed, the two Oto loaders, then compares what the store holds by section
// and key. LoadMain reports success as 0 and the Oto loaders as 1; failures are negative codes
// that KindName turns into a name. The failure cases drop one ini key or one file from an
// otherwise whole set. The temporary folder must outlive the loads, because its destructor removes
// the files they read.
std::string Dir(const QTemporaryDir& d) { return d.path().toStdString(); }

// Reads Data up to its first zero byte, so it suits terminated text resources only; binary ones
// are compared through Size. A missing resource gives a marker string, so a failed look-up shows
// as a mismatch instead of a null dereference.
std::string Text(const TResF* r) { return r && r->Data ? std::string(r->Data) : std::string("<null>"); }

TEST(ResF, CopyIsDeepAndCloneOwnsItsBytes) {
    TResF a;
    EXPECT_EQ(a.Data, nullptr);
    EXPECT_EQ(a.Size, 0);
    char* bytes = new char[3]{'a', 'b', 'c'};
    // Adopt hands the buffer over to the resource: the test does not delete bytes afterwards. The
    // name is not part of the hand-over and is set separately.
    a.Adopt(bytes, 3);
    a.Name = "LogPal";
    TResF b(a);
    ASSERT_NE(b.Data, a.Data);
    EXPECT_EQ(std::string(b.Data, 3), "abc");
    EXPECT_EQ(b.Name, "LogPal");
    // With a shared buffer this write would show through a as well.
    b.Data[0] = 'x';
    EXPECT_EQ(a.Data[0], 'a');
    // Clone returns a heap object that the caller deletes; its bytes are separate from those of a.
    TResF* c = a.Clone();
    EXPECT_NE(c->Data, a.Data);
    EXPECT_EQ(c->Size, 3);
    delete c;
    // Assigning an empty resource must reset both the pointer and the size, not just copy over the
    // old bytes.
    a = TResF();
    EXPECT_EQ(a.Data, nullptr);
    EXPECT_EQ(a.Size, 0);
}

TEST(ResFStore, LoadsGeneratedSet) {
    QTemporaryDir dir;
    auto set = fixtures::WriteClassifierSet(Dir(dir));
    ASSERT_TRUE(set.ok);
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    // LoadMain brings in 14 files in all: 5 + 3 + 1 + 2 + 3 over the five sections.
    EXPECT_EQ(store.Count("TABLIB"), 5);
    EXPECT_EQ(store.Count("LIB"), 3);
    EXPECT_EQ(store.Count("PALITRA"), 1);
    EXPECT_EQ(store.Count("SPRAV"), 2);
    EXPECT_EQ(store.Count("KTI"), 3);
    EXPECT_EQ(store.Count("TABLIBQOR"), 0);
    // The same key name in two sections names two files.
    EXPECT_EQ(Text(store.Find("TABLIB", "Plane TextFile")), fixtures::PlaneTable());
    EXPECT_EQ(Text(store.Find("KTI", "Obj TextFile")), fixtures::ObjTable());
    const TResF* pal = store.First("PALITRA");
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->Name, "LogPal");
    // The palette is binary, so its length is checked first and the bytes are then compared by
    // Size, not up to a zero byte.
    EXPECT_EQ(pal->Size, 128);
    EXPECT_EQ(std::string(pal->Data, size_t(pal->Size)), fixtures::MapPalette());
    // The second argument differs from the expected number, so falling back to it would fail the
    // check.
    EXPECT_EQ(store.ReadOption("SaveTimer", 0.0f), 15.0f);
    EXPECT_EQ(store.ReadOption("FontHeightMin", 0.0f), 16.0f);
    EXPECT_EQ(TResFStore::ReadIniValue("SHABLON", "DirShablon", "NoFound", set.iniPath), Dir(dir) + "/Shablon");
    EXPECT_EQ(TResFStore::ReadIniValue("KTI_SHP_F20S", "SHP_PRIZN_XA", "NoFound", set.iniPath), Dir(dir) + "/SHP");

    // Success is 1 here, not the 0 of LoadMain; a caller that tests both loaders alike would
    // misread one of them.
    EXPECT_EQ(store.LoadOtoLibs(), 1);
    EXPECT_EQ(store.LoadOtoTexts(), 1);
    EXPECT_EQ(store.Count("LIBQOR"), 3);
    EXPECT_EQ(store.Count("TABLIBQOR"), 3);
    // The tactical class and characteristic lists share SPRAV with the main ones, hence 2 + 2.
    EXPECT_EQ(store.Count("SPRAV"), 4);
}

TEST(ResFStore, TextResourceCountsItsTerminator) {
    QTemporaryDir dir;
    TResF r;
    fixtures::WriteBytes(Dir(dir) + "/t.txt", "ab\r\n");
    ASSERT_EQ(TResFStore::ReadTextFile(Dir(dir) + "/t.txt", "Sign TextFile", r), 0);
    // The four file bytes fold to "ab\n", which is three, and the terminator makes four again. The
    // size alone would therefore also fit an unfolded text, so the bytes are compared next.
    EXPECT_EQ(r.Size, 4);
    // memcmp over all four bytes includes the terminator, which a string comparison would leave
    // out.
    EXPECT_EQ(std::memcmp(r.Data, "ab\n\0", 4), 0);
    EXPECT_EQ(r.Name, "Sign TextFile");

    fixtures::WriteBytes(Dir(dir) + "/empty.txt", "");
    // For text, an empty file, a missing file and a folder all give the same -1.
    EXPECT_EQ(TResFStore::ReadTextFile(Dir(dir) + "/empty.txt", "k", r), -1);
    EXPECT_EQ(TResFStore::ReadTextFile(Dir(dir) + "/missing.txt", "k", r), -1);
    EXPECT_EQ(TResFStore::ReadTextFile(Dir(dir), "k", r), -1);
}

TEST(ResFStore, BinaryResourceNeedsTwoBytes) {
    QTemporaryDir dir;
    TResF r;
    fixtures::WriteBytes(Dir(dir) + "/one.bin", "\x01");
    fixtures::WriteBytes(Dir(dir) + "/empty.bin", "");
    fixtures::WriteBytes(Dir(dir) + "/two.bin", std::string("\r\n", 2));
    // A file that opens but holds fewer than two bytes gives -2, while one that cannot be read as
    // a file gives -1. The text reader makes no such distinction.
    EXPECT_EQ(TResFStore::ReadBinaryFile(Dir(dir) + "/one.bin", "k", r), -2);
    EXPECT_EQ(TResFStore::ReadBinaryFile(Dir(dir) + "/empty.bin", "k", r), -2);
    EXPECT_EQ(TResFStore::ReadBinaryFile(Dir(dir) + "/missing.bin", "k", r), -1);
    EXPECT_EQ(TResFStore::ReadBinaryFile(Dir(dir), "k", r), -1);
    ASSERT_EQ(TResFStore::ReadBinaryFile(Dir(dir) + "/two.bin", "LogPal", r), 0);
    // Binary bytes are taken as they are: no CR LF folding.
    EXPECT_EQ(r.Size, 2);
    EXPECT_EQ(std::string(r.Data, 2), "\r\n");
}

// One broken entry in an otherwise whole set, with the loader that must notice it and the code and
// name that must come back.
struct FailCase {
    const char* entry;  // SECTION/Key
    bool keyMissing;    // left out of the ini (else: named, but the file is missing)
    int loader;         // 0 LoadMain, 1 LoadOtoLibs, 2 LoadOtoTexts
    int code;
    const char* kindName;
};

// The code tells which entry failed, not whether its key or its file was absent, so each row picks
// one of the two ways. Rows with "NoFound" are real failures whose codes have no name.
const FailCase kFailCases[] = {
    {"TABLIB/Sign TextFile", true, 0, -12, "Sign TextFile"},
    {"TABLIB/Line TextFile", false, 0, -13, "Line TextFile"},
    {"TABLIB/Brush TextFile", true, 0, -14, "Brush TextFile"},
    {"TABLIB/Text TextFile", false, 0, -15, "Text TextFile"},
    {"TABLIB/Plane TextFile", false, 0, -22, "Plane TextFile"},
    {"LIB/Sign LibFile", false, 0, -16, "Sign LibFile"},
    {"LIB/Line LibFile", true, 0, -17, "Line LibFile"},
    {"LIB/Brush LibFile", false, 0, -18, "Brush LibFile"},
    {"PALITRA/LogPal", false, 0, -19, "LogPal"},
    {"SPRAV/Class TextFile", false, 0, -20, "Class TextFile"},
    {"SPRAV/Prizn TextFile", false, 0, -21, "Prizn TextFile"},
    {"KTI/Plane TextFile", false, 0, -70, "NoFound"},
    {"KTI/Obj TextFile", false, 0, -71, "NoFound"},
    {"KTI/Prizn TextFile", false, 0, -72, "NoFound"},
    {"LIBQOR/SignQor LibFile", false, 1, -61, "SignQor LibFile"},
    {"LIBQOR/LineQor LibFile", true, 1, -62, "LineQor LibFile"},
    {"LIBQOR/BrushQor LibFile", false, 1, -63, "BrushQor LibFile"},
    {"TABLIBQOR/PlaneQor TextFile", false, 2, -64, "PlaneQor TextFile"},
    {"TABLIBQOR/Plane_SpecUz", false, 2, -65, "NoFound"},
    {"TABLIBQOR/ObjQor TextFile", true, 2, -60, "ObjQor TextFile"},
    {"SPRAV/ClassQor TextFile", false, 2, -50, "ClassQor TextFile"},
    {"SPRAV/PriznQor TextFile", false, 2, -51, "PriznQor TextFile"},
};

// Holds no state of its own; TEST_P needs a class to hang the parameter on.
class ResFStoreFailTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(ResFStoreFailTest, NamesTheFailingFile) {
    const FailCase& c = GetParam();
    QTemporaryDir dir;
    fixtures::ClassifierSetOptions opt;
    (c.keyMissing ? opt.omitKeys : opt.omitFiles).insert(c.entry);
    auto set = fixtures::WriteClassifierSet(Dir(dir), opt);
    TResFStore store(set.iniPath, set.optionsPath);
    // Only the loader under test runs. The tactical loaders must reach their codes without a
    // LoadMain before them.
    int rc = c.loader == 0 ? store.LoadMain() : c.loader == 1 ? store.LoadOtoLibs() : store.LoadOtoTexts();
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(TResFStore::KindName(rc), c.kindName);
}

// Test names may hold only letters, digits and underscores. "TABLIB/Sign TextFile" with its key
// left out becomes "TABLIB_Sign_TextFile_key", and the suffix shows how the entry was broken.
INSTANTIATE_TEST_SUITE_P(Files, ResFStoreFailTest, ::testing::ValuesIn(kFailCases), [](const auto& info) {
    std::string n = info.param.entry;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n + (info.param.keyMissing ? "_key" : "_file");
});

TEST(ResFStore, LoadStopsAtFirstFailureKeepingWhatCameBefore) {
    QTemporaryDir dir;
    fixtures::ClassifierSetOptions opt;
    opt.omitFiles.insert("PALITRA/LogPal");
    auto set = fixtures::WriteClassifierSet(Dir(dir), opt);
    TResFStore store(set.iniPath, set.optionsPath);
    EXPECT_EQ(store.LoadMain(), -19);
    // The 5 tables and 3 libraries read before the palette stay in the store: a failed load is not
    // rolled back. SPRAV comes after the palette and is not reached.
    EXPECT_EQ(store.Count("TABLIB") + store.Count("LIB"), 8);
    EXPECT_EQ(store.Count("PALITRA"), 0);
    EXPECT_EQ(store.Count("SPRAV"), 0);
}

TEST(ResFStore, KindNameTable) {
    // Besides the named codes, this pins those that give "NoFound": failures without a name (-65,
    // -70 to -72), success (0) and numbers outside the table (-1, -23).
    const std::pair<int, const char*> names[] = {
        {-12, "Sign TextFile"},  {-13, "Line TextFile"},     {-14, "Brush TextFile"},   {-15, "Text TextFile"},
        {-16, "Sign LibFile"},   {-17, "Line LibFile"},      {-18, "Brush LibFile"},    {-19, "LogPal"},
        {-20, "Class TextFile"}, {-21, "Prizn TextFile"},    {-22, "Plane TextFile"},   {-50, "ClassQor TextFile"},
        {-51, "PriznQor TextFile"}, {-60, "ObjQor TextFile"}, {-61, "SignQor LibFile"}, {-62, "LineQor LibFile"},
        {-63, "BrushQor LibFile"}, {-64, "PlaneQor TextFile"}, {-65, "NoFound"},        {-70, "NoFound"},
        {-71, "NoFound"},        {-72, "NoFound"},           {0, "NoFound"},            {-1, "NoFound"},
        {-23, "NoFound"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(TResFStore::KindName(code), name) << code;
}

TEST(ResFStore, WindowsSetWithRelativeNamesLoadsTheSameBytes) {
    QTemporaryDir unixDir, winDir;
    auto unixSet = fixtures::WriteClassifierSet(Dir(unixDir));
    fixtures::ClassifierSetOptions opt;
    opt.windowsFiles = true;  // CR LF everywhere, "Classif\Sign_F20S.txt" in the ini
    opt.relativeNames = true;
    opt.iniName = "tervanw.ini";
    auto winSet = fixtures::WriteClassifierSet(Dir(winDir), opt);

    TResFStore a(unixSet.iniPath, unixSet.optionsPath);
    TResFStore b(winSet.iniPath, winSet.optionsPath);
    // Must come before the load, since the ini of this set names its files relative to this
    // folder.
    b.SetResourceFolder(Dir(winDir));
    ASSERT_EQ(a.LoadMain(), 0);
    ASSERT_EQ(b.LoadMain(), 0);
    ASSERT_EQ(a.LoadOtoLibs(), 1);
    ASSERT_EQ(b.LoadOtoLibs(), 1);
    const std::pair<const char*, const char*> entries[] = {
        {"TABLIB", "Sign TextFile"}, {"TABLIB", "Line TextFile"}, {"TABLIB", "Brush TextFile"},
        {"TABLIB", "Text TextFile"}, {"TABLIB", "Plane TextFile"}, {"LIB", "Sign LibFile"},
        {"LIB", "Line LibFile"},     {"LIB", "Brush LibFile"},     {"PALITRA", "LogPal"},
        {"SPRAV", "Class TextFile"}, {"SPRAV", "Prizn TextFile"},  {"KTI", "Plane TextFile"},
        {"KTI", "Obj TextFile"},     {"KTI", "Prizn TextFile"},    {"LIBQOR", "SignQor LibFile"},
        {"LIBQOR", "LineQor LibFile"}, {"LIBQOR", "BrushQor LibFile"},
    };
    // Text must match after CR LF folding and binary files must match untouched. The entries are
    // the 14 of LoadMain and the 3 of LoadOtoLibs; the tactical texts are not loaded here.
    for (const auto& [sec, key] : entries) {
        const TResF* ra = a.Find(sec, key);
        const TResF* rb = b.Find(sec, key);
        // Stops the test before the null pointers would be dereferenced below.
        ASSERT_TRUE(ra && rb) << sec << " " << key;
        EXPECT_EQ(std::string(ra->Data, size_t(ra->Size)), std::string(rb->Data, size_t(rb->Size))) << sec << " " << key;
    }
    // The options file was written with CR LF too, so this shows that the line ending does not
    // spoil the number.
    EXPECT_FLOAT_EQ(b.ReadOption("FilteringCenz", 0.0f), 0.5f);
}

TEST(ResFStore, RelativeNamesWithoutAFolderAreTakenInTheCurrentFolder) {
    QTemporaryDir dir;
    fixtures::ClassifierSetOptions opt;
    opt.relativeNames = true;
    auto set = fixtures::WriteClassifierSet(Dir(dir), opt);
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString saved = QDir::currentPath();
    {
        TResFStore store(set.iniPath, set.optionsPath);
        // -12 belongs to the sign table, so the load already stops there.
        EXPECT_EQ(store.LoadMain(), -12);  // the process is not in the set's folder
    }
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TResFStore store(set.iniPath, set.optionsPath);
    // EXPECT and not ASSERT: a failed load must still reach the line that restores the current
    // folder.
    EXPECT_EQ(store.LoadMain(), 0);
    QDir::setCurrent(saved);
}

TEST(ResFStore, RelativeNamesAreTakenInTheResourceFolder) {
    // The program's folder beside the classifier, names such as "..\Classif\Sign_F20S.txt";
    // ".." is taken by name, so the folder need not exist.
    QTemporaryDir dir;
    fixtures::ClassifierSetOptions opt;
    opt.windowsFiles = true;
    opt.relativeNames = true;
    opt.relativeTo = Dir(dir) + "/bin";
    auto set = fixtures::WriteClassifierSet(Dir(dir), opt);
    // ReadIniValue gives the name as written, backslashes included; turning it into a path is left
    // to ResolveResourcePath.
    EXPECT_EQ(TResFStore::ReadIniValue("LIB", "Sign LibFile", "NoFound", set.iniPath), "..\\Classif\\Sign_F20S.lib");
    TResFStore store(set.iniPath, set.optionsPath);
    store.SetResourceFolder(Dir(dir) + "/bin");
    EXPECT_EQ(store.LoadMain(), 0);
    // The ".." cancels "bin" and the backslashes become slashes, which leaves Classif directly
    // under the temporary folder.
    EXPECT_EQ(store.ResolveResourcePath("..\\Classif\\Palette.pal"), Dir(dir) + "/Classif/Palette.pal");
    // An absolute name ignores the resource folder.
    EXPECT_EQ(store.ResolveResourcePath("/abs/x.lib"), "/abs/x.lib");
    EXPECT_EQ(store.ResolveResourcePath(" x.lib"), Dir(dir) + "/bin/ x.lib");
}

TEST(ResFStore, BlanksAroundTheNameAreKept) {
    QTemporaryDir dir;
    const std::string ini = Dir(dir) + "/tervan.ini";
    fixtures::WriteBytes(ini, "[TABLIB]\nSign TextFile= s.txt\n");
    fixtures::WriteBytes(Dir(dir) + "/s.txt", "plain name");
    TResFStore store(ini, "");
    store.SetResourceFolder(Dir(dir));
    // Only "s.txt" exists, but the ini names " s.txt". A trimmed name would load here; the kept
    // blank gives -2, the code for a key whose file cannot be read.
    EXPECT_EQ(store.LoadResource(ini, "TABLIB", "Sign TextFile", 'T'), -2);
    fixtures::WriteBytes(Dir(dir) + "/ s.txt", "blank first");
    EXPECT_EQ(store.LoadResource(ini, "TABLIB", "Sign TextFile", 'T'), 0);
    EXPECT_EQ(Text(store.Find("TABLIB", "Sign TextFile")), "blank first");
    // The ini has no such key, which is -1 and so differs from the missing file above.
    EXPECT_EQ(store.LoadResource(ini, "TABLIB", "Line TextFile", 'T'), -1);
}

TEST(ResFStore, ReadOnlyClassifierLoads) {
    QTemporaryDir dir;
    auto set = fixtures::WriteClassifierSet(Dir(dir));
    namespace fs = std::filesystem;
    // The permissions are replaced, not added to, so the files lose their write bit and any open
    // that asks for writing can fail. Folders keep theirs, which lets the temporary folder be
    // removed afterwards.
    for (const auto& e : fs::recursive_directory_iterator(Dir(dir)))
        if (e.is_regular_file()) fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read);
    TResFStore store(set.iniPath, set.optionsPath);
    EXPECT_EQ(store.LoadMain(), 0);
    EXPECT_EQ(store.LoadOtoTexts(), 1);
}

TEST(ResFStore, AddKeepsTheFirstOfAName) {
    TResFStore store("", "");
    TResF first, second;
    first.Adopt(new char[2]{'1', '\0'}, 2);
    first.Name = "LogPal";
    second.Adopt(new char[2]{'2', '\0'}, 2);
    second.Name = "LogPal";
    EXPECT_TRUE(store.Add("PALITRA", first));
    // A repeated name still returns true although the second resource is dropped: true means the
    // store holds that name, not that these bytes went in.
    EXPECT_TRUE(store.Add("PALITRA", second));
    // Only known section names are accepted, and their case counts, as the next line shows.
    EXPECT_FALSE(store.Add("PALETTE", first));
    EXPECT_FALSE(store.Add("palitra", first));
    EXPECT_EQ(store.Count("PALITRA"), 1);
    EXPECT_EQ(Text(store.Find("PALITRA", "LogPal")), "1");
    EXPECT_NE(store.Find("PALITRA", "LogPal")->Data, first.Data);  // a copy is stored
    EXPECT_EQ(store.Find("PALETTE", "LogPal"), nullptr);
    EXPECT_EQ(store.Find("PALITRA", "logpal"), nullptr);
}

TEST(ResFStore, RepeatedTacticalLoadsKeepOneOfEach) {
    QTemporaryDir dir;
    auto set = fixtures::WriteClassifierSet(Dir(dir));
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadOtoLibs(), 1);
    ASSERT_EQ(store.LoadOtoTexts(), 1);
    // Callers keep such pointers, so the second load must leave the same object in place; the
    // count alone would not reveal a replacement.
    const TResF* sign = store.Find("LIBQOR", "SignQor LibFile");
    ASSERT_EQ(store.LoadOtoLibs(), 1);
    ASSERT_EQ(store.LoadOtoTexts(), 1);
    EXPECT_EQ(store.Count("LIBQOR"), 3);
    EXPECT_EQ(store.Count("TABLIBQOR"), 3);
    // Just the two tactical lists, because LoadMain did not run on this store.
    EXPECT_EQ(store.Count("SPRAV"), 2);
    EXPECT_EQ(store.Find("LIBQOR", "SignQor LibFile"), sign);
}

TEST(ResFStore, LookUpsRunWhileResourcesAreAdded) {
    // A load thread looks resources up while the GUI thread adds a tactical set; the
    // list grows (and moves its storage) meanwhile.
    TResFStore store("", "");
    TResF r;
    r.Adopt(new char[2]{'x', '\0'}, 2);
    r.Name = "Class TextFile";
    ASSERT_TRUE(store.Add("SPRAV", r));
    std::thread adder([&store] {
        // The adder renames and passes the same object again and again, which works because Add
        // stores a copy.
        TResF more;
        more.Adopt(new char[2]{'y', '\0'}, 2);
        for (int i = 0; i < 3000; ++i) {
            more.Name = "Extra " + std::to_string(i);
            store.Add("SPRAV", more);
        }
    });
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        // The returned pointer is read after Find has returned, while the other thread goes on
        // adding. The resource itself must therefore stay where it is even when the list moves its
        // storage.
        const TResF* c = store.Find("SPRAV", "Class TextFile");
        found += c && c->Data[0] == 'x';
        // The result depends on timing and is ignored; the call searches for a name that is
        // usually not there yet.
        store.Find("SPRAV", "Extra 2999");
    }
    // The counts below are fixed only once the adder has finished: 3000 extras and the one added
    // first.
    adder.join();
    EXPECT_EQ(found, 3000);
    EXPECT_EQ(store.Count("SPRAV"), 3001);
    EXPECT_NE(store.Find("SPRAV", "Extra 2999"), nullptr);
}

TEST(ResFStore, ResourcesByKindAndLibrary) {
    QTemporaryDir dir;
    auto set = fixtures::WriteClassifierSet(Dir(dir));
    TResFStore store(set.iniPath, set.optionsPath);
    ASSERT_EQ(store.LoadMain(), 0);
    auto name = [](const TResF* r) { return r ? r->Name : std::string("null"); };
    // The second argument asks for the tactical table, which gives null until LoadOtoTexts has
    // run.
    EXPECT_EQ(name(store.GetTextResource('1', true)), "null");  // tactical set not loaded yet
    ASSERT_EQ(store.LoadOtoLibs(), 1);
    ASSERT_EQ(store.LoadOtoTexts(), 1);

    const std::pair<char, const char*> kinds[] = {
        {'1', "Sign TextFile"}, {'U', "Sign TextFile"}, {'u', "Sign TextFile"}, {'2', "Line TextFile"},
        {'3', "Brush TextFile"}, {'W', "Brush TextFile"}, {'4', "Text TextFile"}, {'5', "Text TextFile"},
        {'6', "Text TextFile"}, {'7', "null"}, {'w', "null"}, {'0', "null"},
    };
    for (const auto& [kind, key] : kinds) {
        EXPECT_EQ(name(store.GetTextResource(kind, false)), key) << kind;
        // With the tactical flag the kind no longer matters: even '7', 'w' and '0', which have no
        // main table, give the object table.
        EXPECT_EQ(name(store.GetTextResource(kind, true)), "ObjQor TextFile") << kind;
    }
    // The tactical libraries are the main numbers plus ten: 2 is the line library and 12 its
    // tactical counterpart. Numbers outside both groups give null.
    const std::pair<int, const char*> libs[] = {
        {1, "Sign LibFile"}, {2, "Line LibFile"}, {3, "Brush LibFile"}, {11, "SignQor LibFile"},
        {12, "LineQor LibFile"}, {13, "BrushQor LibFile"}, {0, "null"}, {4, "null"}, {14, "null"}, {-1, "null"},
    };
    for (const auto& [kind, key] : libs) EXPECT_EQ(name(store.GetLibResource(kind)), key) << kind;
    // The same pointer, so the look-up by kind hands out the stored resource and not a copy.
    EXPECT_EQ(store.GetTextResource('2', false), store.Find("TABLIB", "Line TextFile"));
}

}  // namespace

}  // namespace test_resfstore_cases
