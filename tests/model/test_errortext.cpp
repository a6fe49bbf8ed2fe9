// The shared table of result texts.

#include <gtest/gtest.h>

#include "model/errortext.h"

namespace test_errortext_cases {

namespace {

// Texts are compared in full, including the double blank in -34 and the line break in -6. Codes in
// the gaps, such as -12 or -50, as well as 0, positive codes and those below -72, must give an
// empty string.
TEST(ErrorText, Table) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {-1, "Ошибка открытия файла "},
        {-6, "Значение осевого меридиана карты \nне совпадает с значением района"},
        {-9, "Ошибка определения формата данных"},
        {-11, "Объект не в габаритах листа карты"},
        {-23, "Операция не производится над данным типом объекта"},
        {-34, "Не указан  активный слой "},
        {-41, "Координата точки вне матрицы или содержит псевдокод"},
        {-49, "Недостаточно точек для сглаживания"},
        {-66, "Объект в группе - функция не поддерживается"},
        {-67, "Файлы карты доступны только для чтения, изменение карты невозможно"},
        {0, ""},
        {1, ""},
        {-12, ""},
        {-22, ""},
        {-50, ""},
        {-65, ""},
        {-68, "Файл не является паспортом листа карты"},
        {-69, "Файл не является паспортом района"},
        {-70, "Объект изменен после операции, отмена невозможна"},
        {-71, "Карта открыта для редактирования в другом окне"},
        {-72, "Карта изменена в другом окне: откройте ее заново"},
        {-73, ""},
        {-1000, ""},
    };
    // The code is added to the message because the loop alone would not show which entry failed.
    for (const auto& c : cases) EXPECT_EQ(GetErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST(ErrorText, FortyFiveCodesHaveTexts) {
    int withText = 0;
    // The range runs one past the lowest code with a text, -72, and up to 1. Giving a text to
    // another code within it changes the total, so the 45 below has to be raised along with the
    // table.
    for (int code = -73; code <= 1; ++code)
        if (!GetErrorText(code).isEmpty()) ++withText;
    EXPECT_EQ(withText, 45);
    EXPECT_EQ(GetErrorText(-6).count(QChar('\n')), 1);
}

}  // namespace

}  // namespace test_errortext_cases
