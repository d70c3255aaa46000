// Writes the solutions of the build's own extended precision (solver::solve) on the cases the
// extended ways are compared on (extended_cases.h): x87's in a native build on x86, Boost's in the
// page's. web/test/arithmetic.test.mjs runs both and compares what they write, so that the page's
// way is compared with x87 in wasm too.
//
//   extended_solutions             a hash of the solutions' bits for each block of cases
//   extended_solutions --block N   each case of block N and its solution, a line each
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arithmetic.h"
#include "extended_cases.h"

namespace {

using testing_support::Coefficients;
using testing_support::Generator;

constexpr int cases_per_block = 10'000;

// The cases in order: of every kind, beside ties, and with a + a beyond the single range.
class Cases {
 public:
  Coefficients next() {
    ++taken_;
    if (taken_ <= 2'000'000) {
      float a = random_.of_any_kind();
      if (a == 0) {
        a = 1;
      }
      return {a, random_.of_any_kind(), random_.of_any_kind()};
    }
    if (taken_ <= 2'500'000) {
      return testing_support::beside_a_tie(random_);
    }
    return {random_.scaled_significand(127, 127), random_.scaled_significand(60, 127),
            random_.scaled_significand(-40, 0)};
  }
  static constexpr int count = 2'700'000;

 private:
  Generator random_;
  int taken_ = 0;
};

// FNV-1a over the solution's bits.
std::uint64_t hashed(std::uint64_t hash, std::uint32_t word) {
  for (int byte = 0; byte < 4; ++byte) {
    hash = (hash ^ ((word >> (8 * byte)) & 0xFFU)) * 0x100000001b3ULL;
  }
  return hash;
}

std::uint64_t hashed(std::uint64_t hash, const solver::Solution& s) {
  using testing_support::bits;
  hash = hashed(hash, static_cast<std::uint32_t>(s.roots));
  for (const float value :
       {s.D, s.minus_b, s.two_a, s.s, s.plus_numerator, s.minus_numerator, s.x, s.x2}) {
    hash = hashed(hash, bits(value));
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  const bool one_block = argc == 3 && std::strcmp(argv[1], "--block") == 0;
  if (argc != 1 && !one_block) {
    std::fputs("usage: extended_solutions [--block N]\n", stderr);
    return 2;
  }
  const int shown_block = one_block ? std::atoi(argv[2]) : -1;
  Cases cases;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (int i = 0; i < Cases::count; ++i) {
    const Coefficients k = cases.next();
    const solver::Solution solution = solver::solve(k.a, k.b, k.c);
    const int block = i / cases_per_block;
    if (one_block) {
      if (block == shown_block) {
        std::printf("%s\n  %s\n", testing_support::shown(k).c_str(),
                    testing_support::shown(solution).c_str());
      }
      continue;
    }
    hash = hashed(hash, solution);
    if ((i + 1) % cases_per_block == 0 || i + 1 == Cases::count) {
      std::printf("block %d %016llx\n", block, static_cast<unsigned long long>(hash));
      hash = 0xcbf29ce484222325ULL;
    }
  }
  return 0;
}
