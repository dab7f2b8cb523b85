// String concatenation needs an operand of type String; null converts to String but is none.
class ConcatWithoutString {
    String f(Object o) {
        String s = o + null; // error 300
        return null + null; // error 300
    }

    String g(Object o) {
        return o + "" + null;
    }
}
