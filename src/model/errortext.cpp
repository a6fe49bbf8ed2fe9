/*
 * Turns the negative result codes into messages for the user. GetErrorText looks a code up in a
 * constant table of source texts and translates the match at the moment of the call, and the read
 * and write failure texts build on it by adding the file and the reason. Table entries and lookups
 * must share the context "QObject", or a translation would not be found. A source text is both the
 * key of its translation and what is shown when no translation is installed, so changing even one
 * blank in it cuts it off from its translation.
 */
#include "model/errortext.h"

#include <QCoreApplication>

namespace {

// One row of the table. The text is a pointer to a literal, marked for the translation tools but
// not yet translated, which lets the whole table be a compile-time constant.
struct ErrorText {
    int code;
    const char* text;
};

// The texts are the system's own, character for character (trailing and double
// blanks included).
constexpr ErrorText kTexts[] = {
    {-1, QT_TRANSLATE_NOOP("QObject", "Ошибка открытия файла ")},
    {-2, QT_TRANSLATE_NOOP("QObject", "Ошибка чтения файла")},
    {-3, QT_TRANSLATE_NOOP("QObject", "Ошибка записи в файл")},
    {-4, QT_TRANSLATE_NOOP("QObject", "Ошибка выделения памяти")},
    {-5, QT_TRANSLATE_NOOP("QObject", "Не найдены элементы ориентирования карты")},
    {-6, QT_TRANSLATE_NOOP("QObject", "Значение осевого меридиана карты \nне совпадает с значением района")},
    {-7, QT_TRANSLATE_NOOP("QObject", "Не выбран объект")},
    {-8, QT_TRANSLATE_NOOP("QObject", "Не найдена главная карта")},
    {-9, QT_TRANSLATE_NOOP("QObject", "Ошибка определения формата данных")},
    {-10, QT_TRANSLATE_NOOP("QObject", "Геообъекты в карте отсутствуют ")},
    {-11, QT_TRANSLATE_NOOP("QObject", "Объект не в габаритах листа карты")},
    {-23, QT_TRANSLATE_NOOP("QObject", "Операция не производится над данным типом объекта")},
    {-24, QT_TRANSLATE_NOOP("QObject", "Объект уже замкнут")},
    {-25, QT_TRANSLATE_NOOP("QObject", "Площадной объект не замкнут")},
    {-26, QT_TRANSLATE_NOOP("QObject", "Точка на объекте не найдена")},
    {-27, QT_TRANSLATE_NOOP("QObject", "Соединяемые объекты разных ЭС")},
    {-28, QT_TRANSLATE_NOOP("QObject", "Обьединяемые объекты уже в группе")},
    {-29, QT_TRANSLATE_NOOP("QObject", "Обьединяемые объекты в разных слоях")},
    {-30, QT_TRANSLATE_NOOP("QObject", "У объекта отсутствует 9 характеристика")},
    {-31, QT_TRANSLATE_NOOP("QObject", "У объекта ошибка в 9 характеристике")},
    {-32, QT_TRANSLATE_NOOP("QObject", "Количество точек метрики не соответствует типу ( объекта)")},
    {-33, QT_TRANSLATE_NOOP("QObject", "Не найден слой Идентификации")},
    {-34, QT_TRANSLATE_NOOP("QObject", "Не указан  активный слой ")},
    {-35, QT_TRANSLATE_NOOP("QObject", "Ошибка открытия файла справки")},
    {-36, QT_TRANSLATE_NOOP("QObject", "Ошибка открытия файла метрики")},
    {-37, QT_TRANSLATE_NOOP("QObject", "Ошибка открытия файла семантики")},
    {-38, QT_TRANSLATE_NOOP("QObject", "Ошибка открытия файла паспорта")},
    {-39, QT_TRANSLATE_NOOP("QObject", "Карта данного формата не обрабатывается")},
    {-40, QT_TRANSLATE_NOOP("QObject", "Нет матрицы высот рельефа")},
    {-41, QT_TRANSLATE_NOOP("QObject", "Координата точки вне матрицы или содержит псевдокод")},
    {-42, QT_TRANSLATE_NOOP("QObject", "Карта данной системы координат не обрабатывается")},
    {-43, QT_TRANSLATE_NOOP("QObject", "Матрицы с разным шагом дискретизации")},
    {-44, QT_TRANSLATE_NOOP("QObject", "Не создан контур зоны затопления")},
    {-45, QT_TRANSLATE_NOOP("QObject", "Слишком мал выделенный фрагмент")},
    {-46, QT_TRANSLATE_NOOP("QObject", "Карта уже загружена")},
    {-47, QT_TRANSLATE_NOOP("QObject", "Объект данного типа не обрабатывается")},
    {-48, QT_TRANSLATE_NOOP("QObject", "Операция выполняется для пользовательской карты")},
    {-49, QT_TRANSLATE_NOOP("QObject", "Недостаточно точек для сглаживания")},
    {-66, QT_TRANSLATE_NOOP("QObject", "Объект в группе - функция не поддерживается")},
    {-67, QT_TRANSLATE_NOOP("QObject", "Файлы карты доступны только для чтения, изменение карты невозможно")},
    {-68, QT_TRANSLATE_NOOP("QObject", "Файл не является паспортом листа карты")},
    {-69, QT_TRANSLATE_NOOP("QObject", "Файл не является паспортом района")},
    {-70, QT_TRANSLATE_NOOP("QObject", "Объект изменен после операции, отмена невозможна")},
    {-71, QT_TRANSLATE_NOOP("QObject", "Карта открыта для редактирования в другом окне")},
    {-72, QT_TRANSLATE_NOOP("QObject", "Карта изменена в другом окне: откройте ее заново")},
    {-73, QT_TRANSLATE_NOOP("QObject", "Карта изменена другой программой: откройте ее заново")},
    {-74, QT_TRANSLATE_NOOP("QObject", "Карта открыта для редактирования в другой программе")},
    {-75, QT_TRANSLATE_NOOP("QObject",
                            "Лист открыт только для чтения: при открытии района он был открыт в другом окне. "
                            "Чтобы его править, откройте район заново")},
    {-76, QT_TRANSLATE_NOOP("QObject",
                            "Лист открыт только для чтения: при открытии района он был открыт в другой программе. "
                            "Чтобы его править, откройте район заново")},
    {-77, QT_TRANSLATE_NOOP("QObject", "Карта показана в этом окне: ее файлы не заменяются")},
    {-78, QT_TRANSLATE_NOOP("QObject",
                            "Карта открыта только для чтения: при открытии ее переписывала другая программа. "
                            "Чтобы ее править, откройте ее заново")},
    {-79, QT_TRANSLATE_NOOP("QObject", "Файлы карты записывает другая программа: откройте карту, когда запись закончится")},
    {-80, QT_TRANSLATE_NOOP("QObject", "Прерванная запись файлов карты не отменена: карта не открыта")},
    {-81, QT_TRANSLATE_NOOP("QObject",
                            "Часть файлов карты связана жесткими ссылками с файлами другой папки: "
                            "изменение невозможно. Откройте карту заново, чтобы разделить наборы")},
};

}  // namespace

// Translation happens on each call and nothing is cached, so a translator installed later takes
// effect from the next call.
QString GetErrorText(int code) {
    const char* text = "";
    // The bounds are the first and last codes of the table. An entry added below -81 needs the
    // lower bound moved too, or its text would never be looked up. Success counts and 0 skip the
    // search.
    if (code >= -81 && code <= -1) {
        // The codes have gaps (-12 to -22 and -50 to -65), so a code cannot serve as an index and
        // the rows are compared one by one. For -12 the loop runs to its end and the text stays
        // empty; for -23 it stops at the row after -11.
        for (const auto& e : kTexts) {
            if (e.code == code) {
                text = e.text;
                break;
            }
        }
    }
    return QCoreApplication::translate("QObject", text);
}

// The parts are joined by plain concatenation, so a percent sign in a file name or reason is kept
// as it is. An empty reason leaves the message ending in a line break.
QString WriteFailureText(const QString& file, const QString& reason) {
    return GetErrorText(kErrWriteFile) + QStringLiteral("\n") + file + QStringLiteral("\n") + reason;
}

QString ReadFailureText(const QString& file, const QString& reason) {
    return GetErrorText(kErrReadFile) + QStringLiteral("\n") + file + QStringLiteral("\n") + reason;
}

QString FileNotWrittenText(const QString& file, const QString& reason) {
    // The reason is added after arg() has filled in the file name; were it part of the string
    // earlier, a "%1" inside it would be replaced as well. The line break belongs to the
    // translated text, so a translation has to keep both it and the %1.
    return QCoreApplication::translate("QObject", "Запись не выполнена -  файл  %1:\n").arg(file) + reason;
}
