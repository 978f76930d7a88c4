// Compiled with floating-point contraction off: the getSum step is one single-precision divide and multiply.

#include "game/battle/my_random.h"

#include <cmath>

#include "engine/exception.h"
#include "engine/number_text.h"
#include "game/tables/text_split.h"

namespace {

// Pairs of round and value; getRoundArgs tries these before its formulas, so a changed entry
// alters the sequence.
constexpr const char* kRoundTable =
    "1:981*2:42*3:566612*4:104*5:3040*6:340*7:56221*8:3405*9:4023*10:2467*11:5320*12:5*13:972*14:15*15:52*16:10976*"
    "17:97*18:3782921*19:342*20:78862*22:89*38:692*50:3*90:309*234:33*3245:348";

// Wrapping int32 arithmetic, as the runtime's unchecked int does.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// Shifts as unsigned, so high bits drop off without signed overflow.
int32_t ShiftLeft(int32_t v, int bits) { return Wrap(static_cast<int64_t>(static_cast<uint32_t>(v) << bits)); }

}  // namespace

MyRandom::MyRandom(int64_t seed_, int32_t min_, int32_t max_)
    : seed(seed_), min(min_), max(max_), dicSetup(kRoundTable) {
  for (std::string_view piece : Framework::Customer::SplitViews(dicSetup, '*')) {
    auto pair = Framework::Customer::SplitViews(piece, ':');
    dicSetupObject.emplace(*Engine::ParseInt(pair.at(0)), *Engine::ParseInt(pair.at(1)));
  }
}

// Takes long strides while getSum is below a third of the range, then a 64th of the range at a
// time. For a range of 100 the third is 33: getSum goes 0, 27, 54, then 55, as 1.5625 is cut to 1.
void MyRandom::changeGetSum() {
  const int32_t diff = Wrap(static_cast<int64_t>(max) - min);
  const int32_t third = diff / 3;
  float step;
  if (getSum < third) {
    step = static_cast<float>(diff) / 28.9f * 8.0f;
  } else {
    step = static_cast<float>(diff) * 0.015625f;
  }
  getSum += static_cast<int64_t>(std::trunc(step));
}

int64_t MyRandom::getRoundArgs() const {
  if (auto it = dicSetupObject.find(roundInt); it != dicSetupObject.end()) return it->second;
  const int64_t r = roundInt;
  // Rounds absent from the table choose a formula by remainder: round 31 gives 31 * 25 - 75850 =
  // -75075, and round 21 gives itself.
  switch (r % 30) {
    case 0: return 488474;
    case 1:
    case 3: return r * 25 - 75850;
    case 2:
    case 23: return (r % 24) * 10 - 3430;
    case 4:
    case 29: return (r % 85) / 3;
    case 5:
    case 20:
    case 25: return ((r % 33) * 3) % 90;
    case 6: return seed % 37;
    case 8:
    case 11:
    case 15: return seed % 31 + (r % 37) * 3;
    case 10:
    case 18: return seed / 245 - r % 33 + 345;
    case 12:
    case 16:
    case 22: return (seed / 8) % 21;
    case 17:
    case 24: return (seed % 1000) * ((r / 234) % 63);
    case 26:
    // The remainder of r by 30 is 26 or 27 here, so r cannot be 0 as a divisor.
    case 27: return ((seed / r) % 23) * 358;
    default: return r;
  }
}

int64_t MyRandom::nextInt() {
  changeGetSum();
  // Must come before getRoundArgs, which reads roundInt; the first draw therefore belongs to round
  // 1.
  if (pool.empty()) {
    for (int64_t v = min; v < max; ++v) pool.push_back(static_cast<int32_t>(v));
    roundInt = roundInt + 1 > 2147483646 ? 0 : roundInt + 1;
  }
  const int64_t r = getRoundArgs();
  const int64_t n = static_cast<int64_t>(pool.size());
  if (n == 0)
    throw Engine::Exception("System.ArgumentOutOfRangeException", "The range [min, max) holds no number to draw.");
  const int64_t range = Wrap(static_cast<int64_t>(max) - min);
  // Every product wraps as the runtime's int64 does; only the low 32 bits are kept.
  const uint64_t e64 = static_cast<uint64_t>((seed % 100)) * static_cast<uint64_t>(range) * static_cast<uint64_t>(n) +
                       static_cast<uint64_t>(getSum) * static_cast<uint64_t>(r) +
                       static_cast<uint64_t>(n / 8) * static_cast<uint64_t>(range / 2);
  int32_t e = Wrap(static_cast<int64_t>(e64));
  // The shifts keep bits 7 to 18 as a signed value and multiply it by 1024: e = 1000 becomes 7,
  // then 7168, and with 10 numbers left picks index 8.
  e = ShiftLeft(e, 13);
  e = e >> 17;
  e = e >> 3;
  e = ShiftLeft(e, 10);
  const int64_t index = (e < 0 ? -static_cast<int64_t>(e) : static_cast<int64_t>(e)) % n;
  const int32_t value = pool[static_cast<std::size_t>(index)];
  // Erasing keeps the remaining numbers in order; swapping in the last one would change later
  // draws.
  pool.erase(pool.begin() + index);
  return value;
}
