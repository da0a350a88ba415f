// The renderer's CPU side per frame: a full picture of connected strokes added and its joins built.
#include <benchmark/benchmark.h>

#include <cmath>

#include "render/vector_draw.h"

namespace {

void BM_AddAndJoin(benchmark::State& state) {
  const int strokes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    beam_reset();
    float x = -400, y = -300;
    for (int i = 0; i < strokes; ++i) {
      const float nx = -400 + static_cast<float>((i * 37) % 800);
      const float ny = -300 + static_cast<float>((i * 53) % 600);
      beam_add_line(x, y, nx, ny, 255, 0xFF20C0FFu, 1.0f);
      x = nx;
      y = ny;
    }
    beam_build_joins();
    benchmark::DoNotOptimize(beam_state().joins.count);
  }
  state.SetItemsProcessed(state.iterations() * strokes);
}
BENCHMARK(BM_AddAndJoin)->Arg(1024)->Arg(16384)->Arg(6 * 16384);

}  // namespace
