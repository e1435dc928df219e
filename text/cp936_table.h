// The measured code page 936 table (generated; see tools/gen_cp936_table.py).
#pragma once

// Unit of each single byte; 0 for lead bytes 81-FE, which never stand alone.
extern const char16_t kCp936Singles[256];
// Unit of each pair, lead 81-FE by second byte 40-7E then 80-FE (190 a lead).
extern const char16_t kCp936Pairs[126 * 190];
