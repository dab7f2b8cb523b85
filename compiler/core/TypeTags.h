// TypeTags: the type tags (one int per type; the compiler switches on them everywhere).
#pragma once

namespace kavo::TypeTags {

constexpr int kAny = 0;  // "<any>": the type of erroneous trees
constexpr int kByte = 2;
constexpr int kChar = 4;
constexpr int kShort = 5;
constexpr int kInt = 6;
constexpr int kLong = 7;
constexpr int kFloat = 8;
constexpr int kDouble = 9;
constexpr int kBoolean = 10;
constexpr int kClass = 11;  // also string constants
constexpr int kVoid = 12;
constexpr int kArray = 13;
constexpr int kMethod = 14;
constexpr int kNull = 15;
constexpr int kAnything = 19;  // "<anything>": supertype of every type, subtype of none
constexpr int kPackage = 20;
constexpr int kCount = 21;

}  // namespace kavo::TypeTags
