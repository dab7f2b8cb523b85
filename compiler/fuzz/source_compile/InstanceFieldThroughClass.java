class InstanceFieldThroughClass {
    int x;
    int f() {
        return InstanceFieldThroughClass.x; // error 312
    }
}
