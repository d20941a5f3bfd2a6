#pragma once
// Typed reads and writes and small utilities for code that works on bare C stdio streams
// (slice-file formats, STL and mesh code).
//
// The Stream* helpers take their arguments in the order of fread and fwrite, ignore the
// element size and go through a binary file attached to the stream with byte order 7/7: the
// items are moved as they are (machine order, little-endian) and the stream stays open.
// They return the number of whole items moved.
#include <cstddef>
#include <cstdint>
#include <cstdio>

int32_t StreamRead16(int16_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamRead16(uint16_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamRead32(int32_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamRead32(uint32_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamRead32(float* buffer, size_t size, size_t count, FILE* stream);

int32_t StreamWrite16(const int16_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamWrite16(const uint16_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamWrite32(const int32_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamWrite32(const uint32_t* buffer, size_t size, size_t count, FILE* stream);
int32_t StreamWrite32(const float* buffer, size_t size, size_t count, FILE* stream);

// Length of the file at `path` in bytes; 0 when it cannot be opened (or is a directory).
int32_t GetFileSizeByName(const char* path);

// Length of the stream's file; the position is restored. -1 when it cannot be found.
int32_t GetStreamSize(FILE* stream);

// fopen(path, mode). When that fails, prints the console error "Unable to open <path>" and
// ends the program (FatalError); it never returns null.
FILE* OpenOrDie(const char* path, const char* mode);
