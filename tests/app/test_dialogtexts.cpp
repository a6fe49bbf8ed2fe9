// Dialogs show their texts whole with the fonts of the system they run on.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "route/ui/qtypeobject.h"
#include "support/testapp.h"

namespace test_dialogtexts_cases {

// "Тип объекта препятствия": each choice, the buttons and the title fit.
TEST(DialogTexts, ObstacleTypeShowsItsTextsWhole) {
    TestApp();
    QTypeObject dialog(3);
    dialog.show();
    QApplication::processEvents();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             dialog.radioButton, dialog.radioButton_2, dialog.radioButton_3, dialog.OKPushButton,
             dialog.CancelPushButton}) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_TRUE(
            dialog.rect().contains(b->geometry().translated(b->parentWidget()->mapTo(&dialog, QPoint(0, 0)))))
            << b->text().toStdString();
    }
    EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
    EXPECT_TRUE(dialog.radioButton_3->isChecked());
}

}  // namespace test_dialogtexts_cases
