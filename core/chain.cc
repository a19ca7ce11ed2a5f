// core/chain.cc
#include "core/chain.h"

chain_guard::chain_guard() {
  for (auto& s : stamp_) s = 0;
}

// Until the first start, chain_ equals the zeroed stamps and first_visit answers false everywhere;
// hence 0 is never a chain's number.
void chain_guard::start() {
  if (++chain_ == 0) {  // after 2^32 chains the stamps start over
    for (auto& s : stamp_) s = 0;
    chain_ = 1;
  }
}

bool chain_guard::first_visit(int position) {
  std::uint32_t& s = stamp_[position & 32767];
  if (s == chain_) return false;
  s = chain_;
  return true;
}
