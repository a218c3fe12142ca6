#pragma once
// A failing device for the catalogue files, in process: a file layer of our
// own put in front of SQLite's default one counts every write, sync and
// truncate on catalogue files (*.mdb and their journals) and makes the Nth of
// them fail, as a device that fails writes (EIO) or a full disc (ENOSPC).

#include <atomic>

namespace mv::test {

class FaultyDisc {
public:
    enum class Fault {
        IoError, // this one operation fails, later ones succeed
        Full,    // this one and every later write, sync or truncate fails
    };

    // Becomes SQLite's default file layer until destroyed; connections
    // opened meanwhile write through it.
    FaultyDisc();
    ~FaultyDisc();
    FaultyDisc(const FaultyDisc &) = delete;
    FaultyDisc &operator=(const FaultyDisc &) = delete;

    // Counts from zero again; operation number n (1-based) fails. 0 fails none.
    void failAt(long n, Fault fault);
    // Nothing fails any more; count() and fired() still tell about the last failAt().
    void heal() { failAt_ = 0; }
    // Operations counted since the last failAt().
    long count() const { return count_; }
    bool fired() const { return fired_; }

    // For the file layer's functions.
    int next(int ioErrorCode);

private:
    std::atomic<long> count_{0}, failAt_{0};
    std::atomic<bool> fired_{false};
    Fault fault_ = Fault::IoError;
};

} // namespace mv::test
