// NativeLowering's expressions over small classes: conversions, operators, names, array accesses,
// calls, creation, type tests, strings and the compound assignments computed in another type.
#include "LoweringHarness.h"

namespace kavo {
namespace {

class LoweringExpressions : public test::LoweringHarness {};

const char* const kOperators =
    "class T {\n"
    "  static final int K = 4;\n"
    "  static long widen(int i, short s) { long a = i; return s; }\n"
    "  static int shifts(int x) { int u = x >>> 2; return x >> 2; }\n"
    "  static long longShift(long l) { return l >>> 1; }\n"
    "  static int steps(int x, long l) { l++; --x; return x++; }\n"
    "  static int arrays(byte[] b, char[] c, int[] i, long[] l, double[] d, Object[] o) {\n"
    "    return b[0] + c[1] + i[2] + (int) l[3] + (int) d[4] + o.length;\n"
    "  }\n"
    "  static int constants() { return K + 1; }\n"
    "  static void toConstant() { int k = K; }\n"
    "  static int pick(boolean b, int x) { return b ? x : -x; }\n"
    "  static boolean logic(boolean a, int x) { return !a && ~x != 0 || x == 3; }\n"
    "  static double mixed(int i, double d) { return i * d; }\n"
    "}\n";

TEST_F(LoweringExpressions, OperatorsNamesAndConversions) {
    lowerClass(kOperators);
    expectBodies({
        // int to long: one cast; short to long: to int first.
        {"widen", "{ASG_LONG(a, CAST:long(i)); RETURN(CAST:long(CAST:int(s)))}"},
        // >>> shifts the non-negative subrange type; >> the type itself.
        {"shifts", "{ASG_ORDPTR(u, SHR_ORD:nnint(x, 2)); RETURN(SHR_ORD:int(x, 2))}"},
        {"longShift", "{RETURN(SHR_LONG:nnlong(l, 1))}"},
        // ++ and -- as statements and as a value; a long's amount is a long constant.
        {"steps", "{ASG_ADD_LONG(l, 1L:long); ASG_ADD_ORDPTR(x, -1); RETURN(PINC_ORDPTR(x, 1))}"},
        // Elements from offset 8 scaled by the element size; the length at offset 4.
        {"arrays",
         "{RETURN(ADD_ORDPTR(ADD_ORDPTR(ADD_ORDPTR(ADD_ORDPTR(ADD_ORDPTR("
         "CAST:int(INDEX@8(INDIR@0(b), 0, <<0)), CAST:int(INDEX@8(INDIR@0(c), 1, <<1))), "
         "INDEX@8(INDIR@0(i), 2, <<2)), CAST:int(INDEX@8(INDIR@0(l), 3, <<3))), "
         "CAST:int(INDEX@8(INDIR@0(d), 4, <<3))), INDIR@4(o)))}"},
        {"constants", "{RETURN(5)}"},
        {"toConstant", "{ASG_ORDPTR(k, 4)}"},
        {"pick", "{RETURN(QUES(b, ARG(x, NEG_ORD(x))))}"},
        {"logic",
         "{RETURN(OR_BOOL(AND_BOOL(NOT_BOOL(a), NE_ORDPTR(NOT_ORD(x), 0)), EQ_ORDPTR(x, 3)))}"},
        {"mixed", "{RETURN(MUL_REAL(CAST:double(i), d))}"},
    });
}

const char* const kCalls =
    "class Base { void over() {} static void stat(int a) {} }\n"
    "class T extends Base {\n"
    "  private int hidden() { return 1; }\n"
    "  void over() { super.over(); }\n"
    "  long big() { return 1L; }\n"
    "  int small() { return hidden(); }\n"
    "  void calls(T t) { big(); small(); t.hidden(); Base.stat(2); t.over(); }\n"
    "  static Object arrays(int n) {\n"
    "    Object a = new int[2][3]; a = new double[n]; a = new char[n]; a = new byte[1];\n"
    "    a = new String[n]; a = new int[n][]; return a;\n"
    "  }\n"
    "  static Object inits() { int[] i = {1, 2, 3}; String[] s = {\"a\", null, \"c\"}; return s; }\n"
    "  static String text(Object o) { return \"x\" + null + 'c' + o; }\n"
    "  static boolean tests(Object o) { return o instanceof String && ((T) o).small() > 0; }\n"
    "}\n";

TEST_F(LoweringExpressions, CallsCreationAndStrings) {
    lowerClass(kCalls);
    expectBodies({
        // super. and private calls are direct (the procedure), others through the table.
        {"over", "{CALL over(this)}"},
        // A long call as a statement drops its value; an int call is a call statement.
        {"calls",
         "{DROPVALUE(CALL ~big(this)); CALL ~small(this); CALL hidden(t); CALL stat(2); "
         "CALL ~over(t)}"},
        {"small", "{RETURN(CALL hidden(this))}"},
        // The entry point by dimension count and element: references 'a', then b h w d.
        {"arrays",
         "{ASG_ORDPTR(a, CALL java_alloc_array_2a(2, 3)); ASG_ORDPTR(a, CALL "
         "java_alloc_array_1d(n)); ASG_ORDPTR(a, CALL java_alloc_array_1h(n)); ASG_ORDPTR(a, "
         "CALL java_alloc_array_1b(1)); ASG_ORDPTR(a, CALL java_alloc_array_1a(n)); "
         "ASG_ORDPTR(a, CALL java_alloc_array_1a(n)); RETURN(a)}"},
        // Primitive elements: count, element size, constructor; references: count, constructor.
        {"inits",
         "{ASG_ORDPTR(i, CALL java_alloc_array_constr(3, 4, "
         "ARRAY_CONSTRUCTOR:int[12](1, 2, 3))); ASG_ORDPTR(s, CALL "
         "java_alloc_obj_array_constr(3, ARRAY_CONSTRUCTOR:obj[12](CALL valueOf(\"a\"), 0:obj, "
         "CALL valueOf(\"c\")))); RETURN(s)}"},
        // Concatenation converts each side with valueOf (null by the Object overload, an
        // inner concatenation's String too).
        {"text",
         "{RETURN(CALL ~concat(CALL valueOf(CALL ~concat(CALL valueOf(CALL ~concat(CALL "
         "valueOf(CALL valueOf(\"x\")), CALL valueOf(0:obj))), CALL valueOf(99:char))), CALL "
         "valueOf(o)))}"},
        {"tests",
         "{RETURN(AND_BOOL(IS_CLASS(o, .java_lang_String), GT_ORDPTR(CALL ~small(AS_CLASS(o, "
         ".T)), 0)))}"},
    });
}

const char* const kCompound =
    "class T {\n"
    "  String s; int[] ia; static T t() { return null; }\n"
    "  static void strings(String[] a, int i, T o) { a[i++] += \"x\"; o.s += 1; t().s += i; }\n"
    "  static void narrowing(byte b, int i, float f, double d, double[] da, short[] sa) {\n"
    "    b /= 256; i += 1.5; f += d; da[0] %= 1; sa[i++] -= 2.5;\n"
    "  }\n"
    "  static int unsigned(int x, byte b, long l) { x >>>= 1; b >>>= 1; l >>>= 3; return x; }\n"
    "  static void same(int i, byte b, long l, char c) { i += 2; b += 1; l -= i; c <<= 2; }\n"
    "  static int value(int[] a, int i) { return a[i++] += 1.5; }\n"
    "}\n";

TEST_F(LoweringExpressions, CompoundAssignmentsInAnotherType) {
    lowerClass(kCompound);
    expectBodies({
        // String +=: x = x.concat(...); a[i++] evaluates i++ once, into a local of its own.
        {"strings",
         "{ASG_ORDPTR(tmp$1, PINC_ORDPTR(i, 1)); ASG_ORDPTR(INDEX@8(INDIR@0(a), tmp$1, <<2), "
         "CALL ~concat(CALL valueOf(INDEX@8(INDIR@0(a), tmp$1, <<2)), CALL "
         "valueOf(CALL valueOf(\"x\")))); ASG_ORDPTR(INDIR@4(o), CALL ~concat(CALL "
         "valueOf(INDIR@4(o)), CALL valueOf(1))); ASG_ORDPTR(tmp$2, CALL t()); "
         "ASG_ORDPTR(INDIR@4(tmp$2), CALL ~concat(CALL valueOf(INDIR@4(tmp$2)), CALL "
         "valueOf(i)))}"},
        // Computed in int, float or double, then narrowed: b / 256 is not b / (byte) 256.
        {"narrowing",
         "{ASG_ORDPTR(b, CAST:byte(DIV_ORD(CAST:int(b), 256))); ASG_ORDPTR(i, "
         "CAST:int(ADD_REAL(CAST:double(i), 1.500000d:double))); ASG_REAL(f, "
         "CAST:float(ADD_REAL(CAST:double(f), d))); ASG_REAL(INDEX@8(INDIR@0(da), 0, <<3), "
         "MOD_REAL(INDEX@8(INDIR@0(da), 0, <<3), CAST:double(1))); ASG_ORDPTR(tmp$1, "
         "PINC_ORDPTR(i, 1)); ASG_ORDPTR(INDEX@8(INDIR@0(sa), tmp$1, <<1), "
         "CAST:short(SUB_REAL(CAST:double(INDEX@8(INDIR@0(sa), tmp$1, <<1)), "
         "2.500000d:double)))}"},
        // >>>= shifts logically in the operator's type, then narrows.
        {"unsigned",
         "{ASG_ORDPTR(x, SHR_ORD:nnint(x, 1)); ASG_ORDPTR(b, CAST:byte(SHR_ORD:nnint(CAST:int(b), "
         "1))); ASG_LONG(l, SHR_LONG:nnlong(l, 3)); RETURN(x)}"},
        // Same type, or integral + - << where narrowing first gives the same bits: op-assign.
        {"same",
         "{ASG_ADD_ORDPTR(i, 2); ASG_ADD_ORDPTR(b, CAST:byte(1)); ASG_SUB_LONG(l, CAST:long(i)); "
         "ASG_SHL_ORD(c, 2)}"},
        // As a value, the index's local is assigned where the value first reads it.
        {"value",
         "{RETURN(ASG_ORDPTR(INDEX@8(INDIR@0(a), tmp$1, <<2), CAST:int(ADD_REAL(CAST:double("
         "INDEX@8(INDIR@0(a), ASG_ORDPTR(tmp$1, PINC_ORDPTR(i, 1)), <<2)), 1.500000d:double))))}"},
    });
}

const char* const kStaticThroughExpression =
    "class T {\n"
    "  static int count; static String s; static final int K = 4; T next;\n"
    "  static T make() { return null; }\n"
    "  static int m() { return 1; }\n"
    "  static int reads(T r, T[] a) {\n"
    "    return make().count + r.next.count + a[0].K + r.count + T.count + r.K;\n"
    "  }\n"
    "  static void writes(T r) {\n"
    "    make().count = 1; r.next.count++; make().count += 2; make().s += \"x\"; make().m();\n"
    "  }\n"
    "  static int values(T r) { return (make().count = 3) + r.next.m() + --make().count; }\n"
    "}\n";

TEST_F(LoweringExpressions, StaticMemberThroughExpressionEvaluatesIt) {
    lowerClass(kStaticThroughExpression);
    expectBodies({
        // A call, a field or an element in front of a static member is evaluated and its value
        // dropped; a name, this or a class is not.
        {"reads",
         "{RETURN(ADD_ORDPTR(ADD_ORDPTR(ADD_ORDPTR(ADD_ORDPTR(ADD_ORDPTR(SEQ(CALL make(), count), "
         "SEQ(INDIR@4(r), count)), SEQ(INDEX@8(INDIR@0(a), 0, <<2), K)), count), count), K))}"},
        // As a statement the qualifier's value is dropped by a statement of its own, once, also
        // for ++, += and a string +=.
        {"writes",
         "{DROPVALUE(CALL make()); ASG_ORDPTR(count, 1); DROPVALUE(INDIR@4(r)); "
         "ASG_ADD_ORDPTR(count, 1); DROPVALUE(CALL make()); ASG_ADD_ORDPTR(count, 2); "
         "DROPVALUE(CALL make()); ASG_ORDPTR(s, CALL ~concat(CALL valueOf(s), CALL valueOf(CALL "
         "valueOf(\"x\")))); DROPVALUE(CALL make()); CALL m()}"},
        // Inside an expression: the qualifier first, then the member (NK_SEQ).
        {"values",
         "{RETURN(ADD_ORDPTR(ADD_ORDPTR(SEQ(CALL make(), ASG_ORDPTR(count, 3)), SEQ(INDIR@4(r), "
         "CALL m())), SEQ(CALL make(), ASG_ADD_ORDPTR(count, -1))))}"},
    });
}

const char* const kOuterNullCheck =
    "class T {\n"
    "  class In { }\n"
    "  static class Sub extends In { Sub(T o) { o.super(); } }\n"
    "  static T pick() { return null; }\n"
    "  static Object named(T o) { return o.new In(); }\n"
    "  static Object picked() { return pick().new In(); }\n"
    "  Object own() { return this.new In(); }\n"
    "}\n";

TEST_F(LoweringExpressions, OuterInstanceIsCheckedForNull) {
    lowerClass(kOuterNullCheck);
    expectBodies({
        // The outer instance's method-table word is read before it is passed on: a null one
        // faults, which the runtime raises as NullPointerException.
        {"named", "{RETURN(CALL ~<init>(CALL java_alloc(.T$In), SEQ(INDIR@0(o), o)))}"},
        // An outer instance that is no name is evaluated once, into a local of its own.
        {"picked",
         "{RETURN(CALL ~<init>(CALL java_alloc(.T$In), SEQ(INDIR@0(ASG_ORDPTR(tmp$1, CALL "
         "pick())), tmp$1)))}"},
        // this is never null.
        {"own", "{RETURN(CALL ~<init>(CALL java_alloc(.T$In), this))}"},
        // o.super() in Sub's constructor checks o alike.
        {"<init>", "{CALL ~<init>(this, SEQ(INDIR@0(o), o)); RETURN(this)}"},
    });
}

TEST_F(LoweringExpressions, UnsafeCastAndArrayTypeTest) {
    options().unsafe = true;
    std::string out;
    Console::captureOutput(&out);
    lowerClass(
        "class T {\n"
        "  static boolean test(Object o) { return o instanceof int[] || o instanceof T[]; }\n"
        "  static T cast(Object o) { return (T) o; }\n"
        "}\n");
    Console::captureOutput(nullptr);
    // One warning per test against an array type, and still a class test.
    EXPECT_EQ(out,
              "warning: implementation restriction: cannot typetest wrt array\n"
              "warning: implementation restriction: cannot typetest wrt array\n");
    EXPECT_EQ(body("test"),
              "{RETURN(OR_BOOL(IS_CLASS(o, .int__Array), IS_CLASS(o, .T__Array)))}");
    // With -unsafe a cast to a class type makes no node of its own.
    EXPECT_EQ(body("cast"), "{RETURN(o)}");
}

}  // namespace
}  // namespace kavo
