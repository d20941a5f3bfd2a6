#pragma once

// Which element types MBuffer and MArray may hold. Those containers move elements by their raw
// bytes (growth, shrinking, insertion and removal never call a copy or move constructor), so an
// element type must stay valid when its bytes land at another address: it may own separately
// allocated data, but must not point into itself or be registered anywhere by its address.
//
// IsRelocatable<T> is true for
// - trivially copyable types (numbers, pointers, plain records);
// - class types that declare `using RelocatableByBytes = void;` (the handles, MBuffer, MArray,
//   MNdArray; a class derived from one of them inherits the declaration, so a derived class
//   that adds a member pointing into the object must not be stored in these containers);
// - types specialised below or beside their own definition with
//   `template <> struct IsRelocatable<X> : std::true_type {};` (records built from relocatable
//   members, such as a record of an MString and a handle).
//
// MString and MFileName are specialised here: they keep their text on the heap (a file name
// also a path buffer inline) and hold no pointer into themselves.

#include <type_traits>

template <class T, class = void>
struct IsRelocatable : std::is_trivially_copyable<T> {};

template <class T>
struct IsRelocatable<T, std::void_t<typename T::RelocatableByBytes>> : std::true_type {};

class MString;
class MFileName;

template <>
struct IsRelocatable<MString> : std::true_type {};

template <>
struct IsRelocatable<MFileName> : std::true_type {};
