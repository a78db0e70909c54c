#pragma once
// How hard a board is for a person: it is solved with the techniques one uses on paper, in tiers,
// and the grade is the highest tier the solution needed. Every deduction is about the board's
// edges (the step between two neighbouring dots): used by the path, or closed.
//
//  0 "walkable"     the local rules alone: a dot with one open neighbour is an end (its edge is
//                   used); a dot used on two sides is done (its other edges close); once both ends
//                   are known, every other dot with exactly two ways left uses both. Drawn from an
//                   end with no real choice.
//  1 "deduction"    besides those, rules that look at the whole board: no edge may close a loop or
//                   join two known ends before every dot is on the path; the chequered colouring
//                   (a path alternates colours, so the colour counts fix which colours the ends
//                   may have, and every other dot is a middle dot); the open dots must stay one
//                   connected region, and an edge that is the only passage between two parts
//                   (a bridge) must be used.
//  2 "one what-if"  trials one deep: assume an edge used (or closed), deduce; a contradiction
//                   settles the opposite.
//  3 "nested"       a trial inside a trial; or not solved by the tiers at all.
//
// The solve goes tier by tier: the lowest tier that settles anything is applied, and the solve goes
// back to the lowest tier after each step, as a person would go back to plain deduction.
//
// Boards with several covering paths. Deductions and trials settle only what holds in every
// covering path that agrees with what is fixed so far, so on such a board they stall with choices
// left. When the rules and the one-deep trials settle nothing more, the first undecided edge (in
// edge order) is tested against the exact search: when both "used" and "closed" still complete,
// it is a free choice, not a guess: it is fixed as used, counted in `freeChoices`, and does not
// raise the grade. When only one of them completes (or the exact search cannot tell within 4096
// branchings), the edge is forced but not yet seen: nested trials are tried (on the 24 most
// constrained edges), and if they settle nothing either, the edge is fixed from the exact search,
// counted in `beyond`, and the grade is 3. Within its work budget (below) the solve always ends
// with a whole covering path; every step holds in every covering path that agrees with the free
// choices made before it.
//
// The score orders boards within and across grades: grade * 1000 + work, work from 0 to 999, a
// raw figure pressed into that range as 999 * raw / (raw + k), so it rises with the work and never
// reaches the next grade:
//  grade 0: raw = the number of dots (a longer corridor takes longer to draw, nothing more), k 100;
//  grade 1: 10 per moment the local rules stalled and a whole-board rule was needed, plus up to
//           200 for the share of edges those rules settled; k 100;
//  grade 2: 20 per edge a trial settled, an eighth of the trials tried, 2 per whole-board moment;
//           k 300;
//  grade 3: 50 per edge a nested trial settled, 100 per edge fixed beyond the tiers, a sixteenth
//           of the nested trials tried, 10 per edge a one-deep trial settled; k 500.
// All integers, ordered loops, no threads: the same board gives the same figures on every platform.
//
// Engine-free; only the standard library and the solver's board record.
#include <cstdint>
#include <memory>
#include <vector>

#include "puzzle/solver.h"

namespace solver {

inline constexpr int kGradeWalkable = 0;
inline constexpr int kGradeDeduction = 1;
inline constexpr int kGradeWhatIf = 2;
inline constexpr int kGradeNested = 3;
inline constexpr int kGradeNoPath = -1;  // the board has no covering path
inline constexpr int kGradeCount = 4;

struct Grade {
    int grade = kGradeNoPath;
    int score = -1;  // grade * 1000 + work; -1 with no covering path

    int cells = 0;
    int edges = 0;            // edges between dots with no wall, all undecided at the start
    int localSettled = 0;     // edges settled by the local rules
    int globalSettled = 0;    // by the whole-board rules
    int globalMoments = 0;    // times the local rules stalled and a whole-board rule went on
    int whatIfMoments = 0;    // times a one-deep trial was needed (and settled something)
    int whatIfTrials = 0;     // assumptions tried one deep, on the main line of the solve
    int whatIfSettled = 0;    // edges settled by a one-deep contradiction
    int nestedMoments = 0;    // times a nested trial was needed
    int nestedTrials = 0;     // outer assumptions tried with trials inside them
    int nestedSettled = 0;    // edges settled by a nested contradiction
    int freeChoices = 0;      // edges fixed as free choices (several covering paths)
    int beyond = 0;           // edges fixed from the exact search, beyond the tiers
    bool unfinished = false;  // the solve stopped at its work budget (or the board was too big to
                              // search): graded 3, the open edges counted in `beyond`
};

// Grades the board. Boards up to a few hundred dots are meant; any size works. The work is bounded:
// past a fixed budget of deductions (the same on every platform) the solve stops and the board is
// graded 3, `unfinished`; boards of more than 400 dots get the deduction tiers only. Only boards
// with very many covering paths and free choices (open boards from about 18 x 18) reach it.
Grade GradeBoard(const Board& board);

// One step of a graded solve, for checking and display.
struct GradeStep {
    enum class How : uint8_t { Local, Global, WhatIf, Nested, Free, Beyond };
    int a = 0, b = 0;  // the edge's dots (cells r * width + c), a < b
    bool used = false;
    How how = How::Local;
};
// The same grade, and every edge the solve settled, in order. On a board with a covering path the
// used edges of the trace form one covering path.
Grade GradeBoard(const Board& board, std::vector<GradeStep>* trace);

// The same solve a turn at a time, for callers that must not wait for a whole grading (a turn
// takes about a millisecond at most on the shipped boards). The result equals GradeBoard's.
class GradeRun {
public:
    explicit GradeRun(const Board& board, std::vector<GradeStep>* trace = nullptr);
    ~GradeRun();
    GradeRun(GradeRun&&) noexcept;
    GradeRun& operator=(GradeRun&&) noexcept;

    // One turn of the solve; true once the grade is known (and on every call after).
    bool Step();
    bool Done() const;
    const Grade& Result() const;  // final once Done()

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "walkable", "deduction", "one what-if", "nested"; "no path" for kGradeNoPath.
const char* GradeName(int grade);
// The grade in the player's words: "Warm-up", "Thinking", "Tricky", "Fiendish"; "None".
const char* GradeWord(int grade);

}  // namespace solver
