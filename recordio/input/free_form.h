// The free-form grammar for one double item, over any record source.
#pragma once

#include <cstddef>

#include "recordio/input/record_source.h"

namespace depthseries {

// Reads one value from the source, starting with its next record. Returns 0
// (item set, or left unchanged by a null value, a slash or r*), kStatusEof
// when the source ends before a value or inside a quoted text that may run
// on, or a condition: 59, 64, or one the source gave.
int scan_free_form(RecordSource* source, double* item);

// Whether a number token keeps the token rules (characters, signs, point,
// exponent letter, final digit).
bool number_token_valid(const char* p, std::size_t n);

// convert_free_form without its quick road: every text through the grammar.
int convert_free_form_full(const char* text, std::size_t length, double* item);

}  // namespace depthseries
