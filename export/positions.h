// export/positions.h
// A run of record positions in a table: the families' children, a
// person's spouses, the note lines kept on a person.
#ifndef DEZURUVI_EXPORT_POSITIONS_H
#define DEZURUVI_EXPORT_POSITIONS_H

template <class Position>
struct positions {
  const Position* begin_;
  const Position* end_;
  const Position* begin() const { return begin_; }
  const Position* end() const { return end_; }
  bool empty() const { return begin_ == end_; }
};

#endif
