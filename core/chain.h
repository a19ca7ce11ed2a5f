// core/chain.h
// Keeps every chain finite: note, spouse and sibling chains are followed
// through links that a damaged database can point back at an earlier
// record. Each position is stamped with the number of the chain that
// visited it, so starting a chain costs nothing and a visit is one
// comparison, however long the chain.
#ifndef DEZURUVI_CORE_CHAIN_H
#define DEZURUVI_CORE_CHAIN_H

#include <cstdint>

class chain_guard {
 public:
  chain_guard();

  // Begins a new chain: no position is visited yet.
  void start();

  // True the first time `position` (0 to 32767) is visited in this chain.
  bool first_visit(int position);

 private:
  std::uint32_t chain_ = 0;
  std::uint32_t stamp_[32768];
};

#endif
