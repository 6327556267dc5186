#pragma once

#include <cstdint>

namespace Work
{
/** Writes n zero bytes at p. */
void ZeroBytes (void* p, uint32_t n);

/** Copies n bytes from src to dst; the ranges must not overlap. */
void CopyBytes (void* dst, const void* src, uint32_t n);

/** Copies at most size - 1 characters of src into dst, zero-fills the rest and
    always terminates dst (byte size - 1 is 0). A size of 0 writes nothing. */
char* CopyStringBounded (char* dst, uint32_t size, const char* src);
} // namespace Work
