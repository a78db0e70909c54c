// The count's stored line tables on disk: a temporary file the system removes when it is closed,
// even when the process ends early.
#include "puzzle/frontier_count_spill.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace solver::frontier {

namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("the solver could not ") + what +
                             " its tables set aside on disk: " + std::strerror(errno));
}

}  // namespace

void Spill::Put(size_t line, Frozen& table) {
    if (!file_) {
        errno = 0;
        file_.reset(std::tmpfile());
        if (!file_) Fail("make a file for");
    }
    const size_t n = table.keys.size();
    if (std::fwrite(table.keys.Data(), table.keys.KeyBytes(), n, file_.get()) != n ||
        std::fwrite(table.turns.data(), sizeof(uint16_t), n, file_.get()) != n)
        Fail("write");
    put_.push_back({line, n, table.keys.Wide()});
    table = Frozen{};
}

void Spill::TakeBack(std::vector<Frozen>& tables) {
    if (put_.empty()) return;
    if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) Fail("read");
    for (const Written& p : put_) {
        Frozen& t = tables.at(p.line);
        t = Frozen{};
        t.keys.Reset(p.states, p.wide);
        t.turns.resize(p.states);
        if (std::fread(t.keys.Data(), t.keys.KeyBytes(), p.states, file_.get()) != p.states ||
            std::fread(t.turns.data(), sizeof(uint16_t), p.states, file_.get()) != p.states)
            Fail("read");
    }
    put_.clear();
    file_.reset();
}

}  // namespace solver::frontier
