// run/keyboard.h
// One keystroke from standard input. At a terminal it is read without
// echo and without waiting for Enter, and the bytes that one key sends
// together (the escape sequence of a cursor or function key, the bytes of
// one UTF-8 character) count as one key. The terminal's settings are
// restored after the key and on every way out, Ctrl-C included. From
// redirected input a key is one byte.
#ifndef DEZURUVI_RUN_KEYBOARD_H
#define DEZURUVI_RUN_KEYBOARD_H

// The key's first byte, or -1 at the end of input.
int read_key();

#endif
