// For the tests of reads on a worker: pages deliver their results through the event loop as in the
// program (not before the call returns), and a gate holds a read until the test opens it, so the
// order in which results arrive is the test's, not the machine's.
#pragma once
#include "views/widgets/page_worker.h"

#include <QSemaphore>
#include <memory>

namespace orva::testing {

// How long a test waits for a read on a worker: far beyond what it takes, so a loaded machine that
// is slow to schedule the worker still passes; only a read that never comes fails.
inline constexpr int kReadWaitMs = 30000;

// Pages show their results when they arrive, for as long as this lives.
struct AsyncReads {
    AsyncReads() : was_(views::PageWorker::wait_for_results()) { views::PageWorker::set_wait_for_results(false); }
    ~AsyncReads() { views::PageWorker::set_wait_for_results(was_); }
    bool was_;
};

// A read passes once the gate is opened for it. Declare the gate after the page: it opens for every
// read still held when it goes, before the page waits for its reads.
class Gate {
public:
    std::shared_ptr<QSemaphore> pass = std::make_shared<QSemaphore>(0);
    void open_one() { pass->release(); }
    ~Gate() { pass->release(1000); }
};

}  // namespace orva::testing
