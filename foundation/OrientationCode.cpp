#include "foundation/OrientationCode.h"

#include <cstring>

#include "foundation/MTransform.h"
#include "foundation/MessageBoxes.h"

namespace {

char UpperCase(char letter) {
  return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
}

// One of the six direction letters, upper case.
bool IsDirectionLetter(char letter) {
  return letter != '\0' && std::strchr("ABLPRT", letter) != nullptr;
}

// The home pair of code positions 0, 1, 2: L/R, T/B, A/P.
bool IsOnHomePair(int position, char letter) {
  switch (position) {
    case 0:
      return letter == 'L' || letter == 'R';
    case 1:
      return letter == 'T' || letter == 'B';
    default:
      return letter == 'A' || letter == 'P';
  }
}

// The number of positions whose letter lies off the position's home pair.
int OffHomeCount(const char* code) {
  int d = 0;
  for (int i = 0; i < 3; ++i)
    if (!IsOnHomePair(i, code[i])) ++d;
  return d;
}

// The letters of a position that count towards the parity of the handedness rule.
bool CountsTowardsParity(int position, char letter) {
  switch (position) {
    case 0:
      return letter == 'L' || letter == 'A' || letter == 'T';
    case 1:
      return letter == 'T' || letter == 'A' || letter == 'L';
    default:
      return letter == 'A' || letter == 'L' || letter == 'T';
  }
}

}  // namespace

char OrientationOpposite(char letter) {
  switch (UpperCase(letter)) {
    case 'A':
      return 'P';
    case 'P':
      return 'A';
    case 'B':
      return 'T';
    case 'T':
      return 'B';
    case 'L':
      return 'R';
    case 'R':
      return 'L';
    default:
      return 'X';
  }
}

void OrientationOppositeMark(char& out, char& letter) {
  out = OrientationOpposite(letter);
  if (out == 'X') letter = 'X';
}

void OrientationResolveConflicts(char* code, int position) {
  char opposite;
  OrientationOppositeMark(opposite, code[position]);
  for (int j = 0; j < 3; ++j)
    if (j != position && (code[j] == code[position] || code[j] == opposite)) code[j] = 'X';
}

bool OrientationIsWellFormed(const char* code) {
  for (int i = 0; i < 3; ++i) {
    const char upper = UpperCase(code[i]);
    if (!IsDirectionLetter(upper) && upper != 'X') return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (UpperCase(code[i]) == 'X') continue;
    for (int j = i + 1; j < 3; ++j)
      if (code[j] == code[i]) return false;
  }
  return true;
}

bool OrientationIsValid(char* code) {
  OrientationResolveConflicts(code, 0);
  OrientationResolveConflicts(code, 1);
  for (int i = 0; i < 3; ++i)
    if (!IsDirectionLetter(UpperCase(code[i]))) return false;
  return true;
}

bool OrientationIsUsable(const char* code) {
  if (code == nullptr) return false;
  for (int i = 0; i < 3; ++i)
    if (!IsDirectionLetter(code[i]) && code[i] != 'X') return false;
  return OffHomeCount(code) != 1;
}

bool OrientationIsRightHanded(const char* code) {
  const int d = OffHomeCount(code);
  if (d == 1) FatalErrorBox("IMPOSSIBLE ORIENTATION %d !", 1);
  int r = d == 2 ? 1 : 0;
  for (int i = 0; i < 3; ++i)
    if (CountsTowardsParity(i, code[i])) ++r;
  return r % 2 == 0;
}

bool MakeOrientation(char* destination, const char* code, uint8_t flipSecond) {
  std::memmove(destination, code, 3);
  destination[3] = '\0';
  if (flipSecond) destination[1] = OrientationOpposite(destination[1]);
  return OrientationIsRightHanded(destination);
}

int OrientationAxis(char letter) {
  switch (letter) {
    case 'L':
    case 'R':
      return 0;
    case 'B':
    case 'T':
      return 1;
    case 'A':
    case 'P':
      return 2;
    default:
      return -1;
  }
}

int OrientationSign(char letter) {
  return letter == 'A' || letter == 'L' || letter == 'T' ? -1 : 1;
}

int OrientationAxisIn(char letter, const char* reference) {
  const char opposite = OrientationOpposite(letter);
  if (opposite == 'X') return -1;
  for (int i = 0; i < 3; ++i)
    if (reference[i] == letter || reference[i] == opposite) return i;
  return -1;
}

int OrientationSignIn(char letter, const char* reference) {
  const char opposite = OrientationOpposite(letter);
  for (int i = 0; i < 3; ++i)
    if (reference[i] == letter) return 1;
  for (int i = 0; i < 3; ++i)
    if (reference[i] == opposite) return -1;
  return 0;
}

void OrientationMatrix(float matrix[9], const char* code, const char* reference) {
  bool used[3] = {false, false, false};
  for (int i = 0; i < 9; ++i) matrix[i] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const int a = OrientationAxisIn(code[i], reference);
    if (a != -1) {
      used[a] = true;
      matrix[3 * a + i] = float(OrientationSignIn(code[i], reference));
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (OrientationAxisIn(code[i], reference) != -1) continue;
    int k = 0;
    while (k < 3 && used[k]) ++k;
    // Three positions can use at most three axes, so an axis is always left for a column
    // without a letter.
    if (k < 3) {
      used[k] = true;
      matrix[3 * k + i] = 1.0f;
    }
  }
}

void MOrientation::GetMatrix(MTransform& transform, const char* code, const char* reference) {
  float matrix[9];
  float transpose[9];
  OrientationMatrix(matrix, code, reference);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) transpose[3 * c + r] = matrix[3 * r + c];
  transform.SetMatrixPair(matrix, transpose);
}

bool OrientationNormalize(char* code) {
  if (!OrientationIsValid(code)) return false;
  if (!OrientationIsRightHanded(code)) code[1] = OrientationOpposite(code[1]);
  return true;
}

void OrientationComplete(char* code) {
  if (OrientationIsValid(code)) return;
  bool holdsLR = false;
  bool holdsAP = false;
  for (int i = 0; i < 3; ++i) {
    holdsLR = holdsLR || code[i] == 'L' || code[i] == 'R';
    holdsAP = holdsAP || code[i] == 'A' || code[i] == 'P';
  }
  int lastReplaced = -1;
  for (int i = 0; i < 3; ++i) {
    if (code[i] != 'X') continue;
    if (!holdsLR) {
      code[i] = 'R';
      holdsLR = true;
    } else if (!holdsAP) {
      code[i] = 'P';
      holdsAP = true;
    } else {
      code[i] = 'B';
    }
    lastReplaced = i;
  }
  if (lastReplaced != -1 && !OrientationIsRightHanded(code))
    code[lastReplaced] = OrientationOpposite(code[lastReplaced]);
}
