#pragma once

// Orientation codes: three letters, one per axis x, y, z, each naming the patient direction
// that axis points to: A (anterior) and P (posterior), L (left) and R (right), T (top) and B
// (bottom) are opposite pairs; X marks an axis whose direction is not given. The pair L/R is
// patient axis 0, T/B axis 1, A/P axis 2, and is also the home pair of code position 0, 1, 2.
// The reference code is "RBP": x points right, y to the bottom, z posterior. A code is complete
// when it holds no X and its letters lie on three different axes.
//
// A code is held in a buffer of four characters, the three letters and a terminating zero;
// every function that takes a code reads its first three characters (OrientationIsWellFormed
// and OrientationIsUsable stop at an early terminator). Letters are compared case-insensitively
// only where a function says so; letters produced here are upper case.
//
// Codes from outside the program. OrientationIsRightHanded ends the program (fatal box
// "IMPOSSIBLE ORIENTATION 1 !") for a code with exactly one letter off its home pair, such as
// RBX, which no permutation of the axes can give; MakeOrientation, OrientationNormalize and
// OrientationComplete call it. A code read from a file, a header field or the user is tested
// with OrientationIsUsable first, and the caller reports a false result as bad input itself:
// no function of this header ends the program for a code that passes.

#include <cstdint>

class MTransform;

// The opposite of a letter, upper case: A↔P, B↔T, L↔R in either case; any other character
// gives X.
char OrientationOpposite(char letter);

// out = OrientationOpposite(letter); when that is X the letter itself becomes X.
void OrientationOppositeMark(char& out, char& letter);

// With o the opposite of code[position] (an invalid code[position] becoming X), every other
// position holding exactly code[position] or o becomes X.
void OrientationResolveConflicts(char* code, int position);

// True when each of the three letters is, in either case, one of A, B, L, P, R, T, X, and no
// letter other than X occurs again further on (compared exactly). Opposite letters on one axis
// are not looked at: APL passes.
bool OrientationIsWellFormed(const char* code);

// Resolves the conflicts of positions 0 and 1 in place, then is true when no X or x is left
// and each letter is one of A, B, L, P, R, T in either case. The conflict tests compare
// exactly, with the letter and its upper-case opposite: for an upper-case code true means
// complete, and a false result leaves the conflicting letters as X (RLP becomes RXP).
bool OrientationIsValid(char* code);

// True when the code has three characters, each an upper-case A, B, L, P, R, T or X, and not
// exactly one of them lies off its position's home pair. This is the test for codes from
// outside (see above): every function of this header takes such a code without ending the
// program. XXX, RXX and every complete upper-case code pass; RBX, rbp and RBQ do not.
bool OrientationIsUsable(const char* code);

// The handedness of an upper-case code: with d the number of positions whose letter lies off
// the position's home pair, and r the number of positions holding L, A or T (position 0),
// T, A or L (position 1), A, L or T (position 2), the code is right-handed when r, plus 1
// when d is 2, is even. For a complete code this is a direction matrix of determinant +1
// relative to "RBP". X lies off every home pair and adds nothing to r: XXX is right-handed,
// RXX is not. When d is 1 the program ends through the fatal box.
bool OrientationIsRightHanded(const char* code);

// destination = code (three letters and a terminator), its second letter replaced by its
// opposite when flipSecond is not 0; returns OrientationIsRightHanded(destination).
bool MakeOrientation(char* destination, const char* code, uint8_t flipSecond);

// The patient axis of an upper-case letter: L, R → 0; B, T → 1; A, P → 2; −1 for any other.
int OrientationAxis(char letter);

// A, L, T → −1; every other letter → +1 (B, P, R point along their axes).
int OrientationSign(char letter);

// −1 when the letter has no opposite (X or any other character); else the first position of
// the reference code holding the letter or its opposite (compared exactly), −1 when none does.
int OrientationAxisIn(char letter, const char* reference);

// +1 when the letter occurs in the reference code, else −1 when its opposite does, else 0.
int OrientationSignIn(char letter, const char* reference);

// The direction matrix of a code relative to a reference code: nine floats, element [r][c] at
// index 3r + c. Column i is the direction of the code's axis i in the reference axes: ±1 in
// the row of the reference axis carrying the same (+1) or the opposite (−1) letter. Columns
// of an X, or of a letter the reference does not hold, take the reference axes no letter used,
// in ascending order, pointing positively.
void OrientationMatrix(float matrix[9], const char* code, const char* reference = "RBP");

class MOrientation {
 public:
  // transform: matrix = OrientationMatrix(code, reference), inverse = its transpose,
  // translation = 0; its valid byte is left as it was.
  static void GetMatrix(MTransform& transform, const char* code, const char* reference = "RBP");
};

// False when OrientationIsValid(code) is false (its conflict marks stay in the code); else a
// code that is not right-handed gets its second letter replaced by its opposite, and true.
bool OrientationNormalize(char* code);

// Completes a code in place. Nothing more happens when OrientationIsValid(code) is true. Else,
// with L/R and A/P counted as held when an exact upper-case letter of theirs is in the code,
// each X in turn becomes R when L/R is not held, else P when A/P is not held, else B (each
// choice then counts as held); when that made a code that is not right-handed, the last
// replaced letter becomes its opposite. XXX gives RPT, LXX LPB, XXR PTR.
void OrientationComplete(char* code);
