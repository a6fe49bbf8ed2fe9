#pragma once
// One demo base folder for the tests of this program that only read it: writing the demo
// data takes seconds under the sanitizers. Written on first use, removed at exit.

#include <memory>

#include "demodata.h"
#include "fixtures/f20sfixture.h"

struct SharedDemo {
    fixtures::ScratchDir dir{"demo_shared"};
    DemoData demo = WriteDemoData(dir.Path());
};

inline const SharedDemo& TheSharedDemo() {
    static const std::unique_ptr<SharedDemo> shared = std::make_unique<SharedDemo>();
    return *shared;
}
