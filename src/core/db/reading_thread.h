// The mark of a thread that only reads (a page's worker): a write session asked for there is refused at
// once, so that a read cannot fight the interface thread's saves for the file's write lock.
#pragma once

namespace orva::database {

// Marks the calling thread for as long as it lives. While a mark is held, opening a write Session on
// the thread, outer or nested, throws std::logic_error before it queues for the write lock; read
// sessions open as before. Marks nest.
class ReadingThread {
public:
    ReadingThread();
    ~ReadingThread();
    ReadingThread(const ReadingThread&) = delete;
    ReadingThread& operator=(const ReadingThread&) = delete;
};

}  // namespace orva::database
