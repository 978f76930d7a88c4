#pragma once
// A deterministic shuffle bag for the battle logic: built from a seed and the range [min, max), it hands out
// every integer of the range once per round, in an order fixed by the seed and by how many numbers were
// drawn before. The same arguments give the same sequence on every device: all arithmetic is integer
// arithmetic on fixed widths (truncating division, remainders with the dividend's sign, int32 wrap-around)
// except the single-precision getSum step.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MyRandom {
 public:
  MyRandom(int64_t seed, int32_t min, int32_t max);

  // The next number. Throws Engine::Exception (System.ArgumentOutOfRangeException) for an empty range
  // (min >= max), where the pool has nothing to draw.
  int64_t nextInt();
  void changeGetSum();
  int64_t getRoundArgs() const;

  int64_t seed;
  int32_t min, max;
  std::vector<int32_t> pool;
  int64_t roundInt = 0;
  int64_t getSum = 0;
  std::string dicSetup;
  std::map<int64_t, int64_t> dicSetupObject;
};
