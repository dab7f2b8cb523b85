class InstanceofBasicType {
    boolean f(Object o) {
        return o instanceof int; // error 365
    }
}
