#pragma once
// The stored line tables of a count set aside on disk while the count runs, for boards whose
// tables would not fit the memory limit otherwise: written once as each line ends, read back
// whole for the kept-path walk once the count's own tables are gone.
#include <cstdio>
#include <memory>
#include <vector>

#include "puzzle/frontier_tables.h"

namespace solver::frontier {

class Spill {
public:
    // Writes the table out and frees it; `line` is its place among the stored tables.
    void Put(size_t line, Frozen& table);
    // Reads every table written back into its place.
    void TakeBack(std::vector<Frozen>& tables);
    size_t Tables() const { return put_.size(); }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct Written {
        size_t line, states;
        bool wide;
    };
    std::unique_ptr<std::FILE, Closer> file_;  // a file of its own, gone when closed
    std::vector<Written> put_;
};

}  // namespace solver::frontier
