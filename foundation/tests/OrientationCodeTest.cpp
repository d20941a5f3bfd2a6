#include "foundation/OrientationCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/MTransform.h"
#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// A four-character code buffer as the program keeps them.
struct Code {
  char text[4];
  explicit Code(const char* letters) { std::memcpy(text, letters, 4); }
  std::string str() const { return std::string(text, 3); }
};

// The fatal exit, intercepted: it unwinds back into the test instead of ending the process.
struct FatalEnd {
  int exitCode;
};

void ThrowFatalEnd(int exitCode) { throw FatalEnd{exitCode}; }

class OrientationCodes : public testing::Test {
 protected:
  void SetUp() override { previous_ = vx::platform::SetFatalExitHandler(ThrowFatalEnd); }
  void TearDown() override { vx::platform::SetFatalExitHandler(previous_); }

  // Whether `call` ended the program.
  template <typename Call>
  bool EndsTheProgram(Call call) {
    try {
      call();
    } catch (const FatalEnd&) {
      return true;
    }
    return false;
  }

  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink use_{sink_};
  vx::platform::FatalExitHandler previous_ = nullptr;
};

// The 48 complete upper-case codes: a letter of each axis at each position, in any order.
std::vector<std::string> CompleteCodes() {
  const char* pairs[3] = {"LR", "TB", "AP"};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::vector<std::string> codes;
  for (const auto& order : orders)
    for (int signs = 0; signs < 8; ++signs) {
      std::string code;
      for (int i = 0; i < 3; ++i) code += pairs[order[i]][(signs >> i) & 1];
      codes.push_back(code);
    }
  return codes;
}

float Determinant(const float m[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

TEST(OrientationLetters, OppositeUpperCasesAndMarksEverythingElseX) {
  const struct {
    char in, out;
  } cases[] = {{'A', 'P'}, {'a', 'P'}, {'P', 'A'}, {'p', 'A'}, {'B', 'T'}, {'t', 'B'},
               {'L', 'R'}, {'r', 'L'}, {'X', 'X'}, {'x', 'X'}, {'?', 'X'}, {'\0', 'X'}};
  for (const auto& c : cases) EXPECT_EQ(OrientationOpposite(c.in), c.out) << "letter " << int(c.in);
}

TEST(OrientationLetters, OppositeMarkTurnsAnInvalidLetterIntoX) {
  char out = '-';
  char letter = 'r';
  OrientationOppositeMark(out, letter);
  EXPECT_EQ(out, 'L');
  EXPECT_EQ(letter, 'r');
  letter = 'q';
  OrientationOppositeMark(out, letter);
  EXPECT_EQ(out, 'X');
  EXPECT_EQ(letter, 'X');
}

TEST(OrientationLetters, AxisSignAndPlaceInAReference) {
  const struct {
    char letter;
    int axis, sign;
  } letters[] = {{'L', 0, -1}, {'R', 0, 1}, {'T', 1, -1}, {'B', 1, 1},
                 {'A', 2, -1}, {'P', 2, 1}, {'X', -1, 1}, {'r', -1, 1}};
  for (const auto& c : letters) {
    EXPECT_EQ(OrientationAxis(c.letter), c.axis) << c.letter;
    EXPECT_EQ(OrientationSign(c.letter), c.sign) << c.letter;
  }

  const struct {
    char letter;
    const char* reference;
    int axisIn, signIn;
  } placed[] = {
      {'R', "RBP", 0, 1},
      {'L', "RBP", 0, -1},
      {'T', "RBP", 1, -1},
      {'A', "RBP", 2, -1},
      {'P', "PRB", 0, 1},
      {'X', "RBP", -1, 0},
      {'X', "XBP", -1, 1},
      {'A', "RBX", -1, 0},
      // Compared exactly: a lower-case letter matches neither R nor the opposite L.
      {'r', "RBP", -1, 0},
      {'q', "RBP", -1, 0},
  };
  for (const auto& c : placed) {
    SCOPED_TRACE(testing::Message() << c.letter << " in " << c.reference);
    EXPECT_EQ(OrientationAxisIn(c.letter, c.reference), c.axisIn);
    EXPECT_EQ(OrientationSignIn(c.letter, c.reference), c.signIn);
  }
}

TEST_F(OrientationCodes, ResolveConflictsMarksRepeatsAndOpposites) {
  const struct {
    const char* in;
    int position;
    const char* out;
  } cases[] = {
      {"RLP", 0, "RXP"},
      {"RRP", 0, "RXP"},
      {"RBR", 0, "RBX"},
      {"RBT", 1, "RBX"},
      {"TBP", 1, "XBP"},
      {"qBP", 0, "XBP"},
      {"RBP", 1, "RBP"},
      // The other letters are compared exactly with the letter and its upper-case opposite.
      {"rRP", 0, "rRP"},
      {"rLP", 0, "rXP"},
      {"RrP", 0, "RrP"},
  };
  for (const auto& c : cases) {
    Code code(c.in);
    OrientationResolveConflicts(code.text, c.position);
    EXPECT_EQ(code.str(), c.out) << c.in << " at " << c.position;
  }
}

TEST_F(OrientationCodes, WellFormedLooksAtLettersAndExactRepeatsOnly) {
  const struct {
    const char* code;
    bool wellFormed;
  } cases[] = {
      {"APL", true}, {"RRB", false}, {"XXR", true}, {"XXX", true}, {"rbp", true},  {"xXx", true},
      {"rRB", true}, {"RBQ", false}, {"RB", false}, {"", false},   {"R?P", false}, {"PBP", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OrientationIsWellFormed(c.code), c.wellFormed) << c.code;
}

TEST_F(OrientationCodes, IsValidResolvesConflictsInPlace) {
  const struct {
    const char* in;
    bool valid;
    const char* after;
  } cases[] = {
      {"RLP", false, "RXP"}, {"RAB", true, "RAB"},  {"rbp", true, "rbp"},  {"rlp", true, "rlp"},
      {"RBP", true, "RBP"},  {"PRB", true, "PRB"},  {"XBP", false, "XBP"}, {"RBx", false, "RBx"},
      {"RBQ", false, "RBQ"}, {"RRB", false, "RXB"}, {"RTL", false, "RTX"}, {"qBP", false, "XBP"},
  };
  for (const auto& c : cases) {
    Code code(c.in);
    EXPECT_EQ(OrientationIsValid(code.text), c.valid) << c.in;
    EXPECT_EQ(code.str(), c.after) << c.in;
  }
}

TEST_F(OrientationCodes, HandednessOfSpecialAndPartialCodes) {
  const struct {
    const char* code;
    bool rightHanded;
  } cases[] = {
      {"RBP", true},  {"RAB", true},  {"PRB", true}, {"LBP", false},
      {"RTP", false}, {"LTA", false}, {"XXX", true}, {"RXX", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OrientationIsRightHanded(c.code), c.rightHanded) << c.code;
  EXPECT_TRUE(sink_.Boxes().empty());
}

TEST_F(OrientationCodes, HandednessOfEveryCompleteCodeIsTheSignOfItsDeterminant) {
  for (const std::string& code : CompleteCodes()) {
    float m[9];
    OrientationMatrix(m, code.c_str());
    EXPECT_EQ(OrientationIsRightHanded(code.c_str()), Determinant(m) > 0.0f) << code;
  }
}

TEST_F(OrientationCodes, AnImpossibleCodeEndsTheProgramThroughTheFatalBox) {
  for (const char* code : {"RBX", "XBP", "RBQ", "lBP"}) {
    sink_ = ScriptMessageBoxSink();
    EXPECT_TRUE(EndsTheProgram([&] { OrientationIsRightHanded(code); })) << code;
    ASSERT_EQ(sink_.Boxes().size(), 1u) << code;
    EXPECT_EQ(sink_.Boxes()[0].text, "IMPOSSIBLE ORIENTATION 1 !");
    EXPECT_EQ(sink_.Boxes()[0].icon, MB_ICONHAND);
  }
}

TEST_F(OrientationCodes, UsableCodes) {
  const struct {
    const char* code;
    bool usable;
  } cases[] = {
      {"RBP", true},  {"PRB", true},  {"XXX", true},  {"RXX", true},  {"XBX", true}, {"RLP", false},
      {"RBX", false}, {"XBP", false}, {"rbp", false}, {"RBQ", false}, {"RB", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OrientationIsUsable(c.code), c.usable) << c.code;
  EXPECT_FALSE(OrientationIsUsable(nullptr));
  for (const std::string& code : CompleteCodes())
    EXPECT_TRUE(OrientationIsUsable(code.c_str())) << code;
}

TEST_F(OrientationCodes, NoFunctionEndsTheProgramForAUsableCode) {
  const char letters[] = "ABLPRTXablprtxQ";
  int usable = 0;
  for (char c0 : letters)
    for (char c1 : letters)
      for (char c2 : letters) {
        const char text[4] = {c0, c1, c2, '\0'};
        const bool fatal = EndsTheProgram([&] { OrientationIsRightHanded(text); });
        if (fatal) {
          EXPECT_FALSE(OrientationIsUsable(text)) << text;
        }
        if (!OrientationIsUsable(text)) continue;
        ++usable;
        SCOPED_TRACE(text);
        char made[4];
        EXPECT_FALSE(EndsTheProgram([&] { MakeOrientation(made, text, 0); }));
        EXPECT_FALSE(EndsTheProgram([&] { MakeOrientation(made, text, 1); }));
        Code normalized(text);
        EXPECT_FALSE(EndsTheProgram([&] { OrientationNormalize(normalized.text); }));
        Code completed(text);
        EXPECT_FALSE(EndsTheProgram([&] { OrientationComplete(completed.text); }));
        EXPECT_TRUE(OrientationIsUsable(completed.text)) << completed.str();
      }
  EXPECT_GT(usable, 0);
}

TEST_F(OrientationCodes, MakeOrientationCopiesAndMayFlipTheSecondLetter) {
  const struct {
    const char* code;
    uint8_t flip;
    const char* made;
    bool rightHanded;
  } cases[] = {
      {"RBP", 1, "RTP", false}, {"RBP", 0, "RBP", true}, {"LBP", 1, "LTP", true},
      {"PRB", 1, "PLB", false}, {"XXX", 1, "XXX", true},
  };
  for (const auto& c : cases) {
    char made[4] = {'-', '-', '-', '-'};
    EXPECT_EQ(MakeOrientation(made, c.code, c.flip), c.rightHanded) << c.code;
    EXPECT_STREQ(made, c.made);
  }
  Code inPlace("RBP");
  EXPECT_FALSE(MakeOrientation(inPlace.text, inPlace.text, 1));
  EXPECT_STREQ(inPlace.text, "RTP");
}

TEST_F(OrientationCodes, DirectionMatrices) {
  const struct {
    const char* code;
    const char* reference;
    float m[9];
  } cases[] = {
      {"RBP", "RBP", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"LBP", "RBP", {-1, 0, 0, 0, 1, 0, 0, 0, 1}},
      // Columns (0, 0, 1), (1, 0, 0), (0, 1, 0).
      {"PRB", "RBP", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      // The R takes axis 0; the X columns take axes 1 and 2 in order.
      {"XRX", "RBP", {0, 1, 0, 1, 0, 0, 0, 0, 1}},
      {"XXX", "RBP", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"ABX", "RBP", {0, 0, 1, 0, 1, 0, -1, 0, 0}},
      {"RBP", "LTA", {-1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {"RBP", "PRB", {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      // A letter without opposite counts like X.
      {"QBP", "RBP", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    float m[9];
    OrientationMatrix(m, c.code, c.reference);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(m[i], c.m[i]) << c.code << " in " << c.reference << ", element " << i;
  }
  float byDefault[9];
  OrientationMatrix(byDefault, "LBP");
  EXPECT_EQ(byDefault[0], -1.0f);
}

TEST_F(OrientationCodes, GetMatrixFillsTheRotationOnly) {
  MTransform t;
  t.SetScaling(2, 2, 2, 5, 5, 5);
  t.SetValid(0);
  MOrientation::GetMatrix(t, "PRB");
  const float expected[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  const float transpose[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t.Matrix()[i], expected[i]) << i;
    EXPECT_EQ(t.Inverse()[i], transpose[i]) << i;
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Translation()[i], 0.0f);
  EXPECT_EQ(t.IsValid(), 0);
  // Image x of a PRB series points posterior: reference axis 2.
  float x = 1, y = 0, z = 0;
  t.Apply(x, y, z);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 1.0f);
}

TEST_F(OrientationCodes, NormalizeMakesAValidCodeRightHanded) {
  const struct {
    const char* in;
    bool result;
    const char* out;
  } cases[] = {
      {"LBP", true, "LTP"}, {"RBP", true, "RBP"},  {"PRB", true, "PRB"},
      {"LTA", true, "LBA"}, {"RLP", false, "RXP"}, {"XXX", false, "XXX"},
  };
  for (const auto& c : cases) {
    Code code(c.in);
    EXPECT_EQ(OrientationNormalize(code.text), c.result) << c.in;
    EXPECT_EQ(code.str(), c.out) << c.in;
  }
}

TEST_F(OrientationCodes, CompleteFillsMissingAxesRightHanded) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"XXX", "RPT"},
      {"LXX", "LPB"},
      {"XXR", "PTR"},
      {"XBX", "RBP"},
      // A valid code is left alone, a left-handed one too.
      {"RBP", "RBP"},
      {"LBP", "LBP"},
      // The conflict test leaves RXP, whose X takes the free axis.
      {"RLP", "RBP"},
      // No X: nothing is replaced, nothing more changes.
      {"RBQ", "RBQ"},
      {"XTX", "RTA"},
      {"XXB", "RAB"},
      {"RXX", "RPT"},
      {"XRX", "PRB"},
  };
  for (const auto& c : cases) {
    Code code(c.in);
    OrientationComplete(code.text);
    EXPECT_EQ(code.str(), c.out) << c.in;
  }
}

TEST_F(OrientationCodes, EveryCompletedUpperCaseCodeIsCompleteAndRightHanded) {
  const char letters[] = "ABLPRTX";
  for (int i = 0; i < 7 * 7 * 7; ++i) {
    Code code("XXX");
    code.text[0] = letters[i % 7];
    code.text[1] = letters[i / 7 % 7];
    code.text[2] = letters[i / 49];
    const std::string before = code.str();
    Code valid = code;
    if (OrientationIsValid(valid.text)) continue;
    OrientationComplete(code.text);
    Code check = code;
    SCOPED_TRACE(before + " -> " + code.str());
    EXPECT_TRUE(OrientationIsValid(check.text));
    EXPECT_TRUE(OrientationIsRightHanded(code.text));
  }
}

}  // namespace
