// system/keyboard.h
// Keystrokes from standard input. At a terminal they are read without
// echo and without waiting for Enter, and the bytes that one key sends
// together (the escape sequence of a cursor or function key, the bytes of
// one UTF-8 character) count as one key. From redirected input a key is
// one byte.
#ifndef DEZURUVI_SYSTEM_KEYBOARD_H
#define DEZURUVI_SYSTEM_KEYBOARD_H

// While a keyboard exists the terminal does not echo, so a key pressed
// before its prompt shows does not appear either. Its end puts the
// terminal's settings back, and so does every way out, Ctrl-C included.
class keyboard {
 public:
  keyboard();
  ~keyboard();
  keyboard(const keyboard&) = delete;
  keyboard& operator=(const keyboard&) = delete;

  // The key's first byte, or -1 at the end of input.
  int read_key();
};

#endif
