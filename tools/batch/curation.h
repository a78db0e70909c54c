#pragma once
// The curation tool's work on a level list, as plain functions over a World: the two threshold
// removals, the sorts, append, keep, spread, and the same-solution cleaning as a stepper that can
// be resumed between frames. The LevelBuilder component and the command line both call these;
// nothing here lays out or draws anything.
#include <cstddef>
#include <functional>
#include <string>

#include "model/world.h"

namespace tools::curation {

// Largest board side the curation tool holds; a file with a bigger level is refused.
inline constexpr int kMaxSide = 64;
// "" when every level of the world fits, else the first offender.
std::string CheckSizes(const model::World& world);

// Every level with fewer turns than minCurves goes; the order of the others stays.
void RemoveMinCurves(model::World& world, int minCurves);
// Every level with more solutions than maxSolutions goes; the order of the others stays.
void RemoveMaxSolutions(model::World& world, int maxSolutions);
// The levels those two would take, without taking them.
int CountBelowMinCurves(const model::World& world, int minCurves);
int CountAboveMaxSolutions(const model::World& world, int maxSolutions);
void SortNatural(model::World& world);
void SortByMinCurvesAsc(model::World& world);
void SortByMinCurvesDesc(model::World& world);
// Easy to hard for a player: the more solutions a board has, the easier it is to stumble on one;
// among equals, fewer turns first, then the natural order.
void SortByDifficulty(model::World& world);
// By the grade a person needs (puzzle/grader.h), easiest first, then by score; equal scores keep
// their order. Each level is graded once.
void SortByGrade(model::World& world);
// Every level graded below (above) the grade goes; the order of the others stays.
void RemoveBelowGrade(model::World& world, int grade);
void RemoveAboveGrade(model::World& world, int grade);
// The levels of other go at the end, in their order.
void Append(model::World& world, const model::World& other);
// The first n levels stay (n >= 0).
void Keep(model::World& world, size_t n);
// n levels evenly spaced over the list stay, first and last included (n >= 1).
void Spread(model::World& world, size_t n);

// "Progress: {0:0}%" for outer step i of a list of n levels.
std::string ProgressLine(int i, int n);

// Removes every level whose solution repeats an earlier level's up to mirror images, turns and
// direction, after sorting by most turns first, so of each group the level with the most turns
// stays. One outer step (one kept level against every later one) per completed Step; the list is
// read afresh at every step, since the caller may change it in between.
class SameSolutionCleaner {
public:
    struct Progress {
        bool complete = false;  // "Clean Complete": nothing more to do
        bool stepped = false;   // an outer step ended in this call: report ProgressLine(step, count)
        int step = 0;           // the outer step that ended
        int count = 0;          // levels after it
    };

    // Sorts the list; the first Step does the first outer step.
    explicit SameSolutionCleaner(model::World& world);
    // Goes on where the last call stopped. pause, when given, is asked now and then during an outer
    // step; when it answers true the call returns early with neither flag set, and the next call goes
    // on from there.
    Progress Step(const std::function<bool()>& pause = {});

private:
    model::World& world_;
    size_t i_ = 0, j_ = 0;
    bool inStep_ = false;
};

// Every outer step of the cleaning at once, keeping exactly the levels the stepper keeps, in
// near-linear time: each level whose solution covers its board once gets a key of its solution
// under every symmetry and both directions, and only levels with one key are compared (any other
// solution is compared with every level kept). `progress`, when given, is told each outer step
// the stepper would have ended, with the count of levels after it, in order.
void ClearSameSolutions(model::World& world, const std::function<void(int step, int count)>& progress = {});

}  // namespace tools::curation
