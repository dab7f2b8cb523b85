// TreeTags: the tree tags, one small integer per kind of syntax-tree node, fixed across the
// compiler.
#pragma once

namespace kavo::TreeTags {

constexpr int kError = 0;
constexpr int kIdent = 1;
constexpr int kSelect = 2;
constexpr int kVarDecl = 3;
constexpr int kConditional = 4;
constexpr int kCall = 5;
constexpr int kIndex = 6;
constexpr int kNewInstance = 7;
constexpr int kNewArray = 8;
constexpr int kDoWhile = 9;
constexpr int kArrayInit = 10;
constexpr int kWhile = 11;
constexpr int kFor = 12;
constexpr int kReturn = 13;
constexpr int kThrow = 14;
constexpr int kLabelled = 15;
constexpr int kClassDecl = 16;
constexpr int kBlock = 17;
constexpr int kTry = 18;
constexpr int kCase = 19;
constexpr int kSynchronized = 20;
constexpr int kSwitch = 21;
constexpr int kArrayType = 22;
constexpr int kBreak = 23;
constexpr int kContinue = 24;
constexpr int kPackage = 25;
constexpr int kImport = 26;
constexpr int kExprStatement = 27;
constexpr int kIf = 28;
constexpr int kCompilationUnit = 29;

// Binary operators.
constexpr int kOr = 30;   // ||
constexpr int kAnd = 31;  // &&
constexpr int kEq = 32;
constexpr int kNe = 33;
constexpr int kLt = 34;
constexpr int kGt = 35;
constexpr int kLe = 36;
constexpr int kGe = 37;
constexpr int kBitOr = 38;
constexpr int kBitXor = 39;
constexpr int kBitAnd = 40;
constexpr int kShl = 41;
constexpr int kShr = 42;
constexpr int kUshr = 43;
constexpr int kPlus = 44;
constexpr int kMinus = 45;
constexpr int kMul = 46;
constexpr int kDiv = 47;
constexpr int kMod = 48;

// Assignments: plain, and compound ones at their operator's tag + 12 (50 "|=" .. 60 "%=").
constexpr int kAssign = 49;
constexpr int kAssignOpOffset = 12;
constexpr int kFirstAssignOp = 50;
constexpr int kLastAssignOp = 60;

constexpr int kInstanceOf = 61;
constexpr int kCast = 62;
constexpr int kMethodDecl = 65;
constexpr int kCatch = 66;

// Unary operators.
constexpr int kPos = 71;
constexpr int kNeg = 72;
constexpr int kNot = 73;
constexpr int kCompl = 74;
constexpr int kPreInc = 75;
constexpr int kPreDec = 76;
constexpr int kPostInc = 77;
constexpr int kPostDec = 78;

constexpr int kThis = 80;
constexpr int kSuper = 81;

// Literals.
constexpr int kIntLiteral = 90;
constexpr int kLongLiteral = 91;
constexpr int kFloatLiteral = 92;
constexpr int kDoubleLiteral = 93;
constexpr int kCharLiteral = 94;
constexpr int kStringLiteral = 95;

constexpr int kCount = 96;

// The source text of an operator tag (binary, compound assignment or unary), "" for others.
const char* operatorText(int tag);

}  // namespace kavo::TreeTags
