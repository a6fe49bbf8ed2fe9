#include "route/ui/qcalc.h"

// Qt's wait on a thread orders the thread's writes before the waiter's reads, but
// ThreadSanitizer does not see inside Qt's libraries: the thread's end and the wait's
// return are told to it as a release and an acquire on the thread object.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TERVAN_TSAN_JOIN 1
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif
#endif

void QCalc::run() {
    result = TRoadGraph::Instance().MakeGraph(sources);
#ifdef TERVAN_TSAN_JOIN
    __tsan_release(this);
#endif
}

void QCalc::Join() {
    wait();
#ifdef TERVAN_TSAN_JOIN
    __tsan_acquire(this);
#endif
}
