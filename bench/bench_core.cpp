// Engine core: the per-frame cost of components and the cost of template copies.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace platform;

namespace {

// The empty body leaves only the engine's own cost per component to measure.
class Idle : public Behaviour<Idle> {
public:
    void Update() override {}
};

void BM_FrameOverIdleComponents(benchmark::State& state) {
    log::SetQuiet(true);
    Engine engine;
    // Ten components go on each object, so 10000 makes 1000 objects. Keep n a multiple of 10, or
    // the counter divides by more components than exist.
    const int n = int(state.range(0));
    engine.RegisterScene("S", [n](Scene& s) {
        for (int i = 0; i < n / 10; ++i) {
            GameObject* g = s.CreateObject("g");
            for (int k = 0; k < 10; ++k) g->AddComponent<Idle>();
        }
    });
    engine.LoadSceneNow("S");
    // One frame runs untimed, so work done only in the first frame stays out of the figure.
    engine.Tick(1.0 / 60);
    for (auto _ : state) engine.Tick(1.0 / 60);
    // The rate is components per second; inverted, it is seconds per component. A 50 microsecond
    // tick over 10000 components gives 5e-9.
    state.counters["ns_per_component"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOverIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CopyAndDestroyTemplate(benchmark::State& state) {
    log::SetQuiet(true);
    Engine engine;
    GameObject* tmpl = nullptr;
    engine.RegisterScene("S", [&](Scene& s) {
        tmpl = s.CreateTemplate("t");
        tmpl->AddComponent<Idle>();
        // With the root this makes 100 objects, each with one Idle.
        for (int i = 0; i < 99; ++i) tmpl->CreateChild("c")->AddComponent<Idle>();
    });
    engine.LoadSceneNow("S");
    for (auto _ : state) {
        GameObject* copy = engine.Instantiate(*tmpl, nullptr);
        engine.Destroy(copy);
        // Timed as well: the figure covers copy, destruction and one frame.
        engine.Tick(1.0 / 60);
    }
}
BENCHMARK(BM_CopyAndDestroyTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
