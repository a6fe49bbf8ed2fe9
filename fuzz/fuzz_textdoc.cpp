// Text documents of the document windows: the input opened as a plain text file and as
// an HTML file (UTF-8, else Windows-1251), laid out and drawn as the window shows it,
// and written back and read again.

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "documents/textchild.h"
#include "fuzzsupport.h"

namespace {

std::vector<std::string> SampleInputs() {
    return {
        "\xd0\x9e\xd1\x82\xd1\x87\xd0\xb5\xd1\x82\n\tline two\r\n",
        "\xce\xf2\xf7\xe5\xf2 1251\n",
        "<html><body><h1>\xd0\x97\xd0\xb0\xd0\xbf\xd0\xb0\xd1\x81</h1><table border=1><tr><td>1</td>"
        "<td colspan=3>2</td></tr></table><p style=\"font-size:40pt\"><b>x</b></p></body></html>",
        "<img src=\"missing.png\" width=100 height=50><img src=\"/dev/zero\">",
    };
}

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tervan_fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureApplication();
    fuzzsupport::WriteInitialInputs(argc, argv, SampleInputs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    for (const char* name : {"document.txt", "document.html"}) {
        const QString path = QString::fromStdString(fuzzsupport::WriteInput(name, data, size));
        auto window = std::make_unique<TextChild>();
        window->resize(400, 300);
        if (!window->LoadFile(path)) std::abort();
        // Laid out and drawn at the window's width, as shown.
        window->document()->setTextWidth(380);
        (void)window->document()->size();
        (void)window->grab();
        const QString plain = window->toPlainText();
        if (!window->SaveFile(path)) std::abort();
        auto again = std::make_unique<TextChild>();
        if (!again->LoadFile(path)) std::abort();
        // Plain text comes back as it was written.
        if (QString(name).endsWith(".txt") && again->toPlainText() != plain) std::abort();
    }
    return 0;
}
