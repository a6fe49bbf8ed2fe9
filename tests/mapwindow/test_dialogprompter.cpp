// The Qt prompter's save chooser adds the chosen filter's suffix to a name typed without
// one, as the platform dialogs on Windows do (Qt's own dialog on Linux does not).

#include <gtest/gtest.h>

#include "model/ui/tdialogprompter.h"

namespace test_dialogprompter_cases {

TEST(DialogPrompter, SaveNameTakesTheFiltersSuffix) {
    const struct {
        const char* name;
        const char* filter;
        const char* expected;
    } rows[] = {
        {"/maps/region", "Граф дорожной сети (*.grf)", "/maps/region.grf"},
        {"/maps/region.grf", "Граф дорожной сети (*.grf)", "/maps/region.grf"},
        {"/maps/region.GRF", "Граф дорожной сети (*.grf)", "/maps/region.GRF"},
        {"/maps/scan", "Images (*.tif *.bmp)", "/maps/scan.tif"},
        {"/maps/scan.bmp", "Images (*.tif *.bmp)", "/maps/scan.bmp"},
        {"/maps/any", "All files (*)", "/maps/any"},
        {"/maps.d/any", "", "/maps.d/any"},
        {"", "Граф дорожной сети (*.grf)", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(TDialogPrompter::WithFilterSuffix(QString::fromUtf8(r.name), QString::fromUtf8(r.filter)),
                  QString::fromUtf8(r.expected));
    }
}

}  // namespace test_dialogprompter_cases
