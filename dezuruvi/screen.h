// dezuruvi/screen.h
// The introductory screen: two pages of explanation, a key between them,
// and a last chance to stop before any file is touched.
#ifndef DEZURUVI_DEZURUVI_SCREEN_H
#define DEZURUVI_DEZURUVI_SCREEN_H

// Returns 2 when the user stops with X (or x), 0 to start the conversion.
int message();

#endif
