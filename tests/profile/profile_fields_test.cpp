// The free-form quick road against the grammar alone, on the field texts that
// dominate real work: every real column of a generated profile file (the
// depth, the temperature, the contents in 0.DDDDE+XX form), each also cut
// short at a random length and with one character changed, so that
// half-typed exponents and stray characters of those shapes are met too.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "profile/row_fields.h"
#include "profile_model.h"
#include "recordio/input/free_form.h"
#include "recordio/input/input.h"

using namespace depthseries;

namespace {

constexpr double UNCHANGED = 4242.0;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Status and bits of both roads agree; returns whether a value was taken.
bool agree(const char* text, std::size_t n) {
  double quick = UNCHANGED, grammar = UNCHANGED;
  int sq = convert_free_form(text, n, &quick);
  int sg = convert_free_form_full(text, n, &grammar);
  EXPECT_EQ(sq, sg) << "[" << std::string(text, n) << "]";
  EXPECT_EQ(bits(quick), bits(grammar)) << "[" << std::string(text, n) << "]";
  return sq == 0 && quick != UNCHANGED;
}

TEST(ProfileFields, QuickRoadAgreesWithGrammarOnProfileColumns) {
  static ProfileModel model;
  model_start(&model, 100, 30.0, 1, "\r\n");
  std::mt19937_64 rng(5);
  static const char CHANGES[] = " ,/*+-.0159eEdD\tx";
  char line[512];
  long values = 0;
  // A year of time steps, one in eleven hours, so every season and every
  // hour of the day is met.
  for (int t = 0; t < 8784 / 11; ++t) {
    for (int i = 0; i < model.nodes; ++i) {
      model_row(model, i, line, sizeof line);
      for (const RowField<double>& c : kRowRealFields) {
        const char* text = line + c.first - 1;
        std::size_t n = static_cast<std::size_t>(c.width());
        ASSERT_TRUE(agree(text, n));
        ++values;
        std::size_t cut = 1 + rng() % (n - 1);
        agree(text, cut);
        char changed[16];
        std::memcpy(changed, text, n);
        changed[rng() % n] = CHANGES[rng() % (sizeof CHANGES - 1)];
        agree(changed, n);
        if (::testing::Test::HasFailure()) return;
      }
    }
    for (int k = 0; k < 11; ++k) model_next_hour(&model);
  }
  EXPECT_GT(values, 400000);
}

}  // namespace
