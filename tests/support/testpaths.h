#pragma once
// Folders and programs of the checkout and the build that the tests read or run.
//
// They are written into one small generated source per test program instead of the
// compiler's command line, so that the objects of every other test source are the same
// for every clone and a compiler cache serves them all.

#include <string>

namespace testpaths {

// The test program's own folder of sources, tests/<name>.
const std::string& SourceDir();
// The checkout's root.
const std::string& ProjectDir();
// ../shared/data beside the checkout (the real SXF sheet).
const std::string& SharedDataDir();
// The matrix builder the build writes (tools/formmtr).
const std::string& FormmtrProgram();
// A second copy of the program as the map files see one (tests/secondcopy).
const std::string& SecondCopyProgram();

}  // namespace testpaths
