// What the user is told about a run of the matrix builder, from the lines it wrote.

#include <gtest/gtest.h>

#include "terrain/matrixbuildreport.h"

namespace test_matrixbuildreport_cases {

// Each row gives the builder's output to Read, and Message joins what was read with the map folder
// and the exit code. The expected texts fix the order of the parts, where present: an abnormal
// end, the count, the built files, the skipped ones with their reasons, then how many files were
// not rasters.
TEST(MatrixBuildReport, TellsWhatWasBuiltAndWhyNot) {
    struct Row {
        const char* name;
        // Files skipped as not rasters are only counted: in the first row the .p06 and .s06 files
        // give 2, while lonlat.tif is named with its reason. A reason without a translation, such
        // as "something new", is shown as written.
        const char* output;
        int exitCode;  // -1: the utility crashed
        // Without the closing count the number still comes out: one built line and exit code 3
        // give 1.
        const char* message;
        // No matrix built is a failure even with exit code 0, but a skipped raster beside two
        // built matrices is not.
        bool failed;
    } rows[] = {
        {"two built, one other raster and the map's files left out",
         "skipped N-36-029.p06: not a raster GDAL reads\n"
         "built a.mvr from a.tif: 12 x 17 cells of 30 m\n"
         "skipped lonlat.tif: not a transverse Mercator projection\n"
         "built b.mvr from b.tif: 12 x 17 cells of 25 m\n"
         "skipped N-36-029.s06: not a raster GDAL reads\n"
         "matrices built: 2\n",
         0,
         "Построено матриц высот рельефа: 2\na.mvr\nb.mvr\nНе построены:\n"
         "lonlat.tif: проекция растра не Гаусса-Крюгера и не UTM\n"
         "Файлов, которые не являются растрами, пропущено: 2",
         false},
        {"nothing in the folder but the map", "skipped N-36-029.p06: not a raster GDAL reads\nmatrices built: 0\n", 0,
         "Построено матриц высот рельефа: 0\nВ папке карты нет растров высот: /maps/north\n"
         "Файлов, которые не являются растрами, пропущено: 1",
         true},
        {"an empty folder", "matrices built: 0\n", 0,
         "Построено матриц высот рельефа: 0\nВ папке карты нет растров высот: /maps/north", true},
        {"every reason of its own and one not known",
         "skipped a.asc: no coordinate system\nskipped b.tif: cells not square\n"
         "skipped c.tif: cannot write /maps/north/c.mvr\nskipped d.tif: something new\nmatrices built: 0\n",
         0,
         "Построено матриц высот рельефа: 0\nНе построены:\na.asc: у растра нет системы координат\n"
         "b.tif: ячейки растра не квадратные\nc.tif: не удалось записать файл матрицы /maps/north/c.mvr\n"
         "d.tif: something new",
         true},
        {"no folder to read", "cannot read the folder /maps/north\n", 1,
         "Матрицы высот рельефа не построены: не удалось прочитать папку карты /maps/north", true},
        {"ended with an error before the count", "built a.mvr from a.tif: 2 x 2 cells of 1 m\n", 3,
         "Построение матриц высот рельефа не завершено: модуль завершился с кодом 3\n"
         "Построено матриц высот рельефа: 1\na.mvr",
         true},
        {"crashed", "", -1, "Построение матриц высот рельефа прервано: модуль завершился аварийно", true},
        {"ended without a count", "something else\n", 0,
         "Построение матриц высот рельефа не завершено: модуль не сообщил итога", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts opposite to the expected value, so a Message that leaves the flag unwritten fails
        // the last check.
        bool failed = !row.failed;
        EXPECT_EQ(TMatrixBuildReport::Read(QString::fromUtf8(row.output)).Message("/maps/north", row.exitCode, &failed),
                  QString::fromUtf8(row.message));
        EXPECT_EQ(failed, row.failed);
    }
}

}  // namespace test_matrixbuildreport_cases
