// Label fonts reach the texts of user maps through the sheet reader's hook.

#include <gtest/gtest.h>

#include <memory>

#include "fixtures/classifierfixture.h"
#include "fixtures/f20sfixture.h"
#include "model/tfilef20s_v6.h"
#include "model/totomap.h"
#include "model/tplane.h"
#include "model/tresfstore.h"
#include "model/tvobj.h"
#include "tactical/labelfonts.h"

namespace {

// Reads a user map of one live caption (code 4000000000, kind '4') whose table row gives
// text type 28 on colour 24; answers the caption's style.
TSignStyle CaptionStyleAfterRead(const std::string& tag) {
    fixtures::ScratchDir dir(tag);
    const fixtures::ClassifierSet set = fixtures::WriteClassifierSet(dir.Path() + "/set");
    std::string table = fixtures::ObjQorTable();
    table.insert(table.rfind('@'), "104\t4000000000\t5\t9:\t9\t14\t0\t28\t24\t0\t12\tПодпись\n");
    EXPECT_TRUE(fixtures::WriteBytes(set.files.at("TABLIBQOR/ObjQor TextFile"), table));
    TResFStore store(set.iniPath, set.optionsPath);
    EXPECT_EQ(store.LoadMain(), 0);
    EXPECT_EQ(store.LoadOtoTexts(), 1);

    fixtures::F20SSheetSpec spec;
    spec.Folder = dir.Path();
    spec.Suffix = "pc";
    fixtures::F20SObjectSpec caption;
    caption.Number = 1;
    caption.Code = "4000000000";
    caption.Code2 = "10400000";
    caption.Kind = '4';
    caption.Points = {0, 0, 10, 0};
    caption.Sem = "9:abc/";
    spec.Objects.push_back(caption);
    const auto files = fixtures::WriteF20SSheet(spec);

    TFileF20S_v6 reader(files.Passport);
    TOtoMap map;
    EXPECT_EQ(reader.Open(files.Passport, map), 1);
    map.ReadCoordSystem();
    map.Store = &store;
    map.FileName = files.Passport;
    double meridian = -1.0;
    EXPECT_EQ(reader.ReadMap(files.Passport, map, &meridian, true), 1);
    map.CloseFiles(true, true, true);
    for (int i = 0; i < map.Size(); ++i)
        if (auto* p = dynamic_cast<TPlane*>(map.At(i)))
            for (int k = 0; k < p->Size(); ++k) {
                auto* o = static_cast<TVObj*>(p->At(k));
                if (o->Number == 1) return o->Style;
            }
    ADD_FAILURE() << "caption not read";
    return {};
}

TEST(ReaderFonts, UserMapCaptionsTakeTheFontOfTheirTextType) {
    TFileF20S_v6::SetFontOfType({});
    const TSignStyle plain = CaptionStyleAfterRead("fonts_plain");
    EXPECT_EQ(plain.SignNumber, 28);  // the table's sign number, not yet a weight

    RegisterFontOfTypeForReader();
    const TSignStyle styled = CaptionStyleAfterRead("fonts_hooked");
    TFileF20S_v6::SetFontOfType({});
    EXPECT_EQ(styled.FontCode, 28);
    EXPECT_EQ(styled.SignNumber, 75);   // weight
    EXPECT_EQ(styled.AuxCode, 1);       // italic
    EXPECT_EQ(styled.PenWidth, 240);    // 6 x 40
    EXPECT_EQ(styled.CaptionBox, 2);    // the boxed row on colour 24
    EXPECT_EQ(styled.ColourIndex, 24);
}

}  // namespace
