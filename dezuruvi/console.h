// dezuruvi/console.h
// The console: standard output, buffered by us and written out whenever
// a person needs to see it, and the report of a file that cannot be used.
#ifndef DEZURUVI_DEZURUVI_CONSOLE_H
#define DEZURUVI_DEZURUVI_CONSOLE_H

#include <cstddef>
#include <cstring>

void console_write(const char* text, std::size_t n);
// The length of a literal is known when compiled.
inline void console_write(const char* text) { console_write(text, std::strlen(text)); }
void console_number(long long value);

// Shows everything written so far.
void console_flush();

// Called after each progress line. The lines end in "\r" and overwrite
// each other, so showing one every few hundredths of a second looks the
// same as showing every one, and costs far fewer system calls.
void console_progress();

// Reports a file that cannot be opened, read or written: `message`, ": ",
// the error text and a line break on standard error; then ends the
// process with the error number as exit status.
[[noreturn]] void fail(const char* message, int error);

#endif
